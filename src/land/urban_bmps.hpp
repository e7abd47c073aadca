#pragma once
// The urban stormwater basins of a subbasin, routed on the step tables bmp_step_water_mm and
// bmp_step_sed_t (value 1 inflow, 2 outflow, 3 overflow or pumped water; step).

namespace zelm {

struct State;

// Discharge of a circular opening, m3/s, for its diameter and the head over it, both mm.
double orifice_discharge(double diameter_mm, double head_mm);
// Basin j of subbasin cmd_cur_inum1: its sedimentation pond, its sand filter, or a
// retention-irrigation basin, through the day's steps.
void route_sedfil_basin_simple(State& s, int j);
void route_sedfil_basin_full(State& s, int j);
void route_retention_irrigation_basin(State& s, int j);

}  // namespace zelm
