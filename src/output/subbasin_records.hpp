#pragma once
// The subbasin result records of "output.sub" and "outputb.sub".

namespace zelm {

struct State;

// Today's record of the current HRU's subbasin.
void write_subbasin_daily_output(State& s);
// One record per subbasin for the run's average year; `years` fills the period field.
void write_subbasin_average_annual(State& s, float years);

}  // namespace zelm
