#pragma once
// The saved initial state and its restoring between passes, and the time loop of a pass.

namespace zelm {

struct State;

// Saves the start-up state that every further pass starts from: the first calendar year,
// the weather input codes, the random-seed code, the start terms of the balance closures
// and every array declared `keep`. Called once, before the first pass of a run of several.
void save_initial_state(State& s);
// Between two passes: the saved state put back, the totals of the pass and the stores it
// carries from day to day cleared, the curve numbers, channel hydraulics and random streams
// derived again, and the input series repositioned at their first record. A restore
// without a saved state is a fault of the program (std::logic_error).
void restore_initial_state(State& s);
// Every daily record, dated inflow, measured weather and reservoir daily outflow file back
// behind its header lines, and the weather readers re-armed to seek the start date.
void rewind_input_files(State& s);
void step_through_years_and_days(State& s);

}  // namespace zelm
