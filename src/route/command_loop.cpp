// The routing command loop: each day the commands run in the order of the configuration,
// each reading the slots that earlier commands wrote.
#include "io/file_table.hpp"
#include "io/format.hpp"
#include "route/parallel_days.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

// Commands receive only the State and read their arguments from these cmd_cur fields, so the row
// must be copied before its command runs. The sediment routing, for example, takes its reach from
// cmd_cur_inum1 and its inflow slot from cmd_cur_inum2.
void take_command_row(State& s, int row) {
  s.cmd_index = row;
  s.cmd_cur_icode = s.icode(row);
  s.cmd_cur_ic = s.ic(row);
  s.cmd_cur_inum1 = s.inum1(row);
  s.cmd_cur_inum2 = s.inum2(row);
  s.cmd_cur_inum3 = s.inum3(row);
  s.cmd_cur_rval = s.cmd_rval(row);
  s.cmd_cur_aux_code = s.cmd_aux_code(row);
  s.cmd_cur_aux_number = s.cmd_aux_number(row);
  s.cmd_cur_skip_lateral = s.cmd_skip_lateral_flag(row);
  s.cmd_cur_skip_gw = s.cmd_skip_gw_flag(row);
  s.cmd_cur_tile_apart = s.cmd_tile_apart_flag(row);
}

void execute_routing_commands(State& s) {
  // An empty configuration resets the index, so no row number from earlier work remains.
  if (s.cmd_count < 1) {
    s.cmd_index = 0;
    return;
  }
  for (int row = 1; row <= s.cmd_count; ++row) {
    take_command_row(s, row);
    // Code 0 ends the list for the day: later rows do not run, and neither probe is called for
    // this one.
    if (s.cmd_cur_icode == 0) return;
    if (s.cmd_cur_icode == 1 && s.parallel) {
      // Subbasin commands that share nothing run together, and leave what the serial loop leaves.
      const int last = parallel_group_end(s, row);
      // A group needs at least two rows; a lone subbasin command falls through to the serial path.
      if (last > row) {
        run_subbasin_group(s, row, last);
        // The loop's own increment then moves past the group: after rows 3 to 7 have run together,
        // row becomes 7 and the next turn takes row 8.
        row = last;
        continue;
      }
    }
    if (s.probes.before_command) s.probes.before_command(s, row);
    switch (s.cmd_cur_icode) {
      case 1:
        // The subbasin command adds its own slot into the run totals.
        execute_subbasin_command(s);
        print_subdaily_flow(s);
        break;
      case 2:
        route_reach(s);
        // Both pond steps come after the reach is routed and before the summary, so any change
        // they make to the slot is counted in the totals. With both flags set, the weir outlet
        // goes first.
        if (s.bmp_dp_flag(s.cmd_cur_inum1) == 1) route_reach_pond_with_weir_outlet(s);
        if (s.bmp_wp_flag(s.cmd_cur_inum1) == 1) route_reach_pond_with_pipe_outlet(s);
        accumulate_hydrograph_summary(s);
        print_subdaily_flow(s);
        break;
      case 3:
        route_through_reservoir(s);
        accumulate_hydrograph_summary(s);
        break;
      // This command and codes 9, 12, 13 and 14 add nothing to the run totals from here.
      case 4:
        transfer_water(s);
        break;
      case 5:
        add_two_hydrographs(s);
        accumulate_hydrograph_summary(s);
        print_subdaily_flow(s);
        break;
      case 6:
        read_subdaily_point_source(s);
        accumulate_hydrograph_summary(s);
        print_subdaily_flow(s);
        break;
      case 7:
        load_monthly_point_source(s);
        accumulate_hydrograph_summary(s);
        break;
      case 8:
        load_annual_point_source(s);
        accumulate_hydrograph_summary(s);
        break;
      case 9:
        save_hydrograph_loads(s);
        break;
      case 10:
        read_daily_point_source(s);
        accumulate_hydrograph_summary(s);
        break;
      case 11:
        load_constant_point_source(s);
        accumulate_hydrograph_summary(s);
        break;
      case 12:
        aerate_hydrograph_at_structure(s);
        break;
      case 13:
        read_dated_daily_inflow(s);
        break;
      case 14:
        save_hydrograph_concentrations(s);
        break;
      case 17:
        sum_hru_group_into_hydrograph(s);
        accumulate_hydrograph_summary(s);
        break;
      case 18:
        // The apply command always keeps tile flow apart, whatever its third flag reads.
        s.cmd_cur_tile_apart = 1;
        // The flag is forced in the working copy alone; the configuration row keeps its value, and
        // take_command_row reloads the field for the next command.
        apply_hydrograph_to_hru_group(s, s.cmd_cur_inum1);
        accumulate_hydrograph_summary(s);
        break;
      default:
        // 15 and 16 are rows that do nothing; other codes are refused by the configuration.
        break;
    }
    // Rows whose code does nothing still reach both probes.
    if (s.probes.after_command) s.probes.after_command(s, row);
  }
}

// Adds the day's loads of the current output slot to its running totals. Rows 1 to 8 of the totals
// follow the order of parts, not the hyd codes, so organic nitrogen at k = 2 lands in row 3. A
// second call for the same command and day would count its loads twice.
void accumulate_hydrograph_summary(State& s) {
  static constexpr int parts[8] = {hyd::water, hyd::sediment, hyd::orgn,   hyd::orgp,
                                   hyd::no3,   hyd::minp,     hyd::solpst, hyd::sorpst};
  const int slot = s.cmd_cur_ic;
  for (int k = 0; k < 8; ++k) s.hyd_run_totals(k + 1, slot) += s.hyd_day(parts[k], slot);
}

// Writes one line per time step for the current output slot, so the command must have filled its
// sub-daily water first.
void print_subdaily_flow(State& s) {
  if (s.run_print_hourq <= 0 || s.dim.steps_per_day <= 0) return;
  TextOutput* out = s.files.find_output(FileRole::hourq_out);
  if (out == nullptr) return;
  static const Format line("(4I6,1X,E10.5)");
  const int slot = s.cmd_cur_ic;
  for (int k = 1; k <= s.dim.steps_per_day; ++k)
    out->write(line, {s.calendar_year, s.day_loop_index, k, slot, s.hyd_step(hyd::water, slot, k)});
}

}  // namespace zelm
