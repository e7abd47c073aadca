#pragma once
// Water routing through the current command's reach: variable storage and Muskingum, once a
// day or step by step. Each fills the reach-day values and the reach's storage.

namespace zelm {

struct State;

void route_water_variable_storage_daily(State& s);
void route_water_variable_storage_subdaily(State& s);
void route_water_muskingum_daily(State& s);
void route_water_muskingum_subdaily(State& s);

// Muskingum coefficients of a routing step of `dt` hours for storage constant `k` hours and
// weighting factor `x`.
struct MuskingumCoefficients {
  double c1, c2, c3, d;
};
MuskingumCoefficients muskingum_coefficients(double k, double x, double dt);

// Routing steps of a day for the daily Muskingum routine: 1, 2, 4 or 24 by 2K(1 - X).
int muskingum_daily_steps(double two_k_one_minus_x);

}  // namespace zelm
