#pragma once
// The state that starts every simulated year and every simulated day afresh.

namespace zelm {

struct State;

// Clears the per-HRU values of one calendar year; at the start of the first counted year
// of a pass also the monthly result tables and the average-annual plant sums.
void reset_annual_state(State& s);
// Gives every basin-wide value of the day its starting value (0; the plant stress factors
// 1) and records the day's month in prev_month. The sub-daily tables are cleared over the
// run's steps (dim.steps_per_day) only: their slots beyond are never written; the reach
// step records only in runs that write them.
void reset_daily_state(State& s);

// True when the route commands fill rch_step_output: sub-daily routing (option 3) with
// sub-daily reach records (print code 3).
bool reach_step_records_written(const State& s);

}  // namespace zelm
