#pragma once
// The urban stormwater basins of a subbasin, routed on the step tables bmp_step_water_mm and
// bmp_step_sed_t (value 1 inflow, 2 outflow, 3 overflow or pumped water; step).

#include <algorithm>

namespace zelm {

struct State;

// The basin-wide impervious abstraction after a step of `p` mm in `dt` minutes: a wet step (over
// 0.017 mm a minute) fills it, a dry one lets it recover by the step's share of the day's PET.
inline float abstraction_after_step(float abstraction, float p, float dt, float most_mm, float pet, int steps) {
  if (p / dt > 0.017f) return std::max(0.0f, abstraction - p);
  return std::min(most_mm, abstraction + pet / static_cast<float>(steps));
}

// Discharge of a circular opening, m3/s, for its diameter and the head over it, both mm.
double orifice_discharge(double diameter_mm, double head_mm);
// Basin j of subbasin cmd_cur_inum1: its sedimentation pond, its sand filter, or a
// retention-irrigation basin, through the day's steps.
void route_sedfil_basin_simple(State& s, int j);
void route_sedfil_basin_full(State& s, int j);
void route_retention_irrigation_basin(State& s, int j);

}  // namespace zelm
