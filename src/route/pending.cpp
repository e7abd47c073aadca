// Routing steps whose bodies come with their own work; until then they do nothing, and the
// command loop runs only the subbasin commands.
#include "land/subbasin_command.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

void execute_routing_commands(State& s) {
  for (int row = 1; row <= s.cmd_count && row <= s.icode.upper(1); ++row) {
    const int code = s.icode(row);
    if (code == 0) break;
    s.cmd_cur_icode = code;
    s.cmd_cur_ic = s.ic(row);
    s.cmd_cur_inum1 = s.inum1(row);
    s.cmd_cur_inum2 = s.inum2(row);
    s.cmd_cur_inum3 = s.inum3(row);
    s.cmd_cur_rval = s.cmd_rval(row);
    s.cmd_cur_aux_code = s.cmd_aux_code(row);
    s.cmd_cur_aux_number = s.cmd_aux_number(row);
    s.cmd_cur_skip_lateral_flag = s.cmd_skip_lateral_flag(row);
    s.cmd_cur_skip_gw_flag = s.cmd_skip_gw_flag(row);
    s.cmd_cur_tile_apart_flag = s.cmd_tile_apart_flag(row);
    if (code == 1) execute_subbasin_command(s);
  }
}

void sum_hru_group_into_hydrograph(State&) {}
void apply_hydrograph_to_hru_group(State&, int) {}
void add_two_hydrographs(State&) {}
void accumulate_hydrograph_summary(State&) {}

}  // namespace zelm
