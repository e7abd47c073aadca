#pragma once
// Small stores for the routing commands, and command tables written row by row.
#include <memory>

#include "../support/small_store.hpp"
#include "state/state.hpp"

namespace zelm::testing {

// Eight slots, three reaches and subbasins, two reservoirs and `steps` sub-daily steps.
inline std::unique_ptr<State> routing_store(int steps = 24) {
  ModelDimensions d = unit_dimensions();
  d.subbasin_count = 3;
  d.hru_count = 3;
  d.reach_count = 3;
  d.reservoir_count = 2;
  d.hydrograph_count = 8;
  d.dated_file_count = 1;
  d.constant_record_count = 2;
  d.steps_per_day = steps;
  auto s = allocated_store(d);
  s->dim.steps_per_day = steps;  // the run's step count, which the master control file sets
  s->run_step_minutes = steps > 0 ? 1440 / steps : 0;
  s->month = 1;
  return s;
}

// One row of the command table.
struct CommandRow {
  int icode = 0, ic = 0, inum1 = 0, inum2 = 0, inum3 = 0;
  float rval = 0.0f;
  int aux_code = 0, aux_number = 0;
  int tile_apart = 1;
};

inline void set_commands(State& s, std::initializer_list<CommandRow> rows) {
  int i = 0;
  for (const CommandRow& r : rows) {
    ++i;
    s.icode(i) = r.icode;
    s.ic(i) = r.ic;
    s.inum1(i) = r.inum1;
    s.inum2(i) = r.inum2;
    s.inum3(i) = r.inum3;
    s.cmd_rval(i) = r.rval;
    s.cmd_aux_code(i) = r.aux_code;
    s.cmd_aux_number(i) = r.aux_number;
    s.cmd_tile_apart_flag(i) = r.tile_apart;
  }
  s.cmd_count = i;
}

// Makes the given command the current one, as the loop would.
inline void set_current(State& s, const CommandRow& r) {
  s.cmd_cur_icode = r.icode;
  s.cmd_cur_ic = r.ic;
  s.cmd_cur_inum1 = r.inum1;
  s.cmd_cur_inum2 = r.inum2;
  s.cmd_cur_inum3 = r.inum3;
  s.cmd_cur_rval = r.rval;
  s.cmd_cur_aux_code = r.aux_code;
  s.cmd_cur_aux_number = r.aux_number;
  s.cmd_cur_tile_apart = r.tile_apart;
}

}  // namespace zelm::testing
