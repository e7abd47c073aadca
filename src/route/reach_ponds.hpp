#pragma once
// The shapes and outlets of the stormwater ponds on reaches.

namespace zelm {

struct State;

// Items of a pond's day and step records (bmp_dp_day, bmp_wp_day, bmp_dp_step, bmp_wp_step).
namespace pond_record {
constexpr int inflow = 1, outflow = 2, precip = 3, evap = 4, seepage = 5, volume = 6;
constexpr int sed_in = 7, sed_out = 8, sed_held = 9, sed_settled = 10, sed_floor = 11, sed_with_water = 12;
constexpr int count = 12;
}  // namespace pond_record

// Stage (m) of a pond of bottom width, side slope and length-to-width ratio holding `volume`.
float solve_pond_stage(float volume, float width, float side_slope, float ratio);
// Flow through an outlet pipe, m3/s; the diameter in metres, the length and the head in the
// units the caller designs in.
float compute_pipe_outlet_flow(float diameter, float length, float head, float manning_n, float entrance_loss);
// Depth of storage above the permanent pool the wet pond's pipe needs for the design storm, m.
float size_pond_outlet(State& s);
// Wetted and surface areas of a detention pond at a depth, for the radius of its water, m2.
float compute_pond_wetted_area(float depth, float radius);
float compute_pond_surface_area(float depth, float radius);

}  // namespace zelm
