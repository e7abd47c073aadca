#pragma once
// The daily routing command list.

namespace zelm {

struct State;

// Runs the routing command list once for the day.
void execute_routing_commands(State& s);

// Hydrograph commands that the subbasin command also runs on its internal rows; they work
// on the current command values (cmd_cur_*).
void sum_hru_group_into_hydrograph(State& s);
void apply_hydrograph_to_hru_group(State& s, int group_mode);
void add_two_hydrographs(State& s);
void accumulate_hydrograph_summary(State& s);

}  // namespace zelm
