#pragma once
// The SCS curve numbers of an HRU and the retention parameters derived from them.

namespace zelm {

struct State;

// Derives CN1, CN3, the largest retention, the retention curve over the profile water and the
// plant-ET retention of HRU j from its curve number for average moisture, cn2 (below 100).
void set_curve_number(State& s, float cn2, int j);

// The curve number of the day of current_hru from its profile water (or, under the plant-ET
// method, from its plant-ET retention), with the frozen-soil rule; keeps the water it used.
void update_daily_curve_number(State& s);

}  // namespace zelm
