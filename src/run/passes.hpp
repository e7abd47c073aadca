#pragma once
// The saved initial state and its restoring between passes, and the time loop of a pass.

namespace zelm {

struct State;

void save_initial_state(State& s);
void restore_initial_state(State& s);
void step_through_years_and_days(State& s);

}  // namespace zelm
