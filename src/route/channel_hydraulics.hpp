#pragma once
// Trapezoidal channel sections: Manning flow and a reach's bankfull hydraulics.

namespace zelm {

struct State;

// Manning's flow rate (m3/s) of a section of the given area (m2), hydraulic radius (m),
// roughness and slope (m/m); with an area of 1 it is the velocity (m/s).
float compute_manning_flow(float area_m2, float radius_m, float manning_n, float slope);

// Reach j's main channel at bankfull depth and at a tenth of it, into rch_hydraulics(1..13, j):
// 1 area, 5 flow, 6 bottom width, 7 depth, 8 velocity, 9 celerity, 10 travel time (h),
// 11-13 velocity, celerity and travel time at a tenth of the depth; 2-4 stay 0.
void update_channel_hydraulics(State& s, int j);

}  // namespace zelm
