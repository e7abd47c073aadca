#pragma once
// The day's weather of every HRU, and the random streams of the weather generator.

namespace zelm {

struct State;

// Seeds every HRU's random streams from the seed code run_random_cycles.
void init_random_streams(State& s);
// Sets the day's weather of every HRU, measured or generated.
void set_daily_climate(State& s);

}  // namespace zelm
