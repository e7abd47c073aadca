#pragma once
// The surface part of an HRU's day: interception, snow, cracks, retention-irrigation water,
// surface runoff, its lag, the half-hour rain fraction and the peak runoff rate. Every
// routine works on current_hru.

namespace zelm {

struct State;

void route_surface_water(State& s);
void intercept_rainfall(State& s);
void compute_crack_volume(State& s);
void subtract_crack_flow(State& s);

void simulate_snow(State& s);
// Seasonal melt factor on day of year `day` between the December and June factors.
float snow_melt_factor(float melt_max, float melt_min, int day);
// Writes current_hru's line of "output.snw".
void write_snow_band_line(State& s);

void generate_surface_runoff(State& s);
void compute_curve_number_runoff(State& s);
void compute_green_ampt_runoff(State& s);

void lag_surface_runoff(State& s);
// Water that comes to the surface after the runoff lag ran (saturation excess, a failing
// septic system's effluent) runs off the same day: into the generated and the released
// runoff and, on sub-daily days, evenly into the steps.
void release_runoff_today(State& s, float mm);
// `hru` is 0 for the current HRU (the only use).
void compute_half_hour_rain_fraction(State& s, int hru);
void compute_peak_runoff_rate(State& s, int hru);

}  // namespace zelm
