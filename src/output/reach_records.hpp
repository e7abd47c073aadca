#pragma once
// The reach result records of "output.rch", "output2.rch" and "outputb.rch".

namespace zelm {

struct State;

// Today's records of every reach: daily (with the binary copy) or sub-daily.
void write_daily_reach(State& s);
// One record per reach for the run's average year; `years` fills the period field.
void write_reach_average_annual(State& s, float years);

}  // namespace zelm
