#pragma once
// The records of "output.sed": per reach, the sediment in and out in total and by class,
// bank and bed erosion, channel and floodplain deposition and the suspended solids.

namespace zelm {

struct State;

// Today's record of every reach.
void write_daily_sediment(State& s);
// One record per reach for the run's average year; `years` fills the period field.
void write_sediment_average_annual(State& s, float years);

}  // namespace zelm
