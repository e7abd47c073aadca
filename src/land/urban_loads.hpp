#pragma once
// Loads of solids and nutrients from the impervious share of an urban HRU.

namespace zelm {

struct State;

// Constituents of the storm-load regression.
namespace urban_load {
inline constexpr int suspended_solids = 2, total_nitrogen = 3, total_phosphorus = 4;
}  // namespace urban_load

// The storm load, kg, of constituent `c` (2 suspended solids, 3 total N, 4 total P) from the
// current HRU's impervious area and the day's net rain, by the regression set of its
// subbasin's rainfall region; 0 for any other constituent.
float evaluate_urban_regression(State& s, int c);

}  // namespace zelm
