// The surface-water driver of an HRU's day with interception and soil cracks.
#include "land/surface_water.hpp"

#include <algorithm>

#include "land/curve_number.hpp"
#include "land/soil_column.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

bool subdaily_rain(const State& s) { return s.bsn_rain_runoff_route_option >= 2; }

// Retention-irrigation water of each step spread over the irrigated area and filled into the
// profile from the top; what the profile cannot hold runs off with the irrigation runoff.
void apply_retention_irrigation(State& s, int j) {
  const int steps = s.dim.steps_per_day;
  const int sub = s.hru_subbasin(j);
  const int urban = s.hru_urban_type(j);
  const float imp = urban > 0 && urban <= s.urb_impervious_frac.upper(1) ? s.urb_impervious_frac(urban) : 0.0f;
  const float area = s.hru_area_km2(j);
  const float irrigated = s.bmp_ri_irr_area_km2(sub);
  const float pervious = (1.0f - imp) * area;
  // Both areas are divisors below.
  if (irrigated <= 0.0f || pervious <= 0.0f) return;
  const int layers = s.hru_layer_count(j);
  for (int k = 1; k <= steps; ++k) {
    // The pervious area cancels out, leaving m3 over km2 * 1000, which is mm: 500 m3 on 0.5 km2
    // gives 1 mm.
    const float depth = s.bmp_ri_step_pumped_m3(k) * (pervious / irrigated) / (pervious * 1000.0f);
    s.hru_day_step_ri_irr_mm(k) = depth;
    float rest = depth;
    for (int l = 1; l <= layers && rest > 0.0f; ++l) {
      const float room = s.sol_ul(l, j) - s.sol_st(l, j);
      if (room > rest) {
        s.sol_st(l, j) += rest;
        rest = 0.0f;
      } else if (room > 0.0f) {
        // The layer is filled to its limit and the remainder moves on to the next one down.
        s.sol_st(l, j) = s.sol_ul(l, j);
        rest -= room;
      }
    }
    s.hru_irr_runoff(j) += rest;
  }
}

}  // namespace

void intercept_rainfall(State& s) {
  const int j = s.current_hru;
  const int plant = s.hru_plant_id(j);
  if (plant < 1 || plant > s.plt_max_lai.upper(1)) return;
  const float lai_max = s.plt_max_lai(plant);
  if (lai_max < 0.001f) return;
  // Capacity follows leaf area: a 2 mm maximum at half the maximum leaf area holds 1 mm.
  const float cap = s.hru_canopy_max_mm(j) * s.hru_lai(j) / lai_max;
  float& storage = s.hru_canopy_storage_mm(j);
  const int steps = s.dim.steps_per_day;
  float step_rain = 0.0f;
  for (int k = 2; k <= steps + 1; ++k) step_rain += s.hru_day_step_rain(k);
  // A day without step rain is handled as a daily amount even in step mode, as the Green-Ampt
  // routine does.
  if (!subdaily_rain(s) || step_rain <= 0.0f) {
    const float p = s.hru_day_precip_net;
    // If the leaf area shrank, storage can exceed cap and the surplus falls through: cap 1,
    // storage 1.5 and 2 mm of rain pass 2.5 mm.
    const float passed = p - (cap - storage);
    if (passed < 0.0f) {
      storage += p;
      s.hru_day_precip_net = 0.0f;
    } else {
      storage = cap;
      s.hru_day_precip_net = passed;
    }
    return;
  }
  // Steps fill the canopy in order; the day's net water loses exactly what the canopy took.
  const float start = storage;
  for (int k = 2; k <= steps + 1; ++k) {
    const float r = s.hru_day_step_rain(k);
    const float passed = r - (cap - storage);
    if (passed < 0.0f) {
      storage += r;
      s.hru_day_step_rain(k) = 0.0f;
    } else {
      storage = cap;
      s.hru_day_step_rain(k) = passed;
    }
  }
  s.hru_day_precip_net = std::max(0.0f, s.hru_day_precip_net - (storage - start));
}

// Finds each layer's crack volume from its dryness relative to field capacity and sums them for
// subtract_crack_flow.
void compute_crack_volume(State& s) {
  const int j = s.current_hru;
  s.hru_day_crack_vol_mm = 0.0f;
  const bool dry = s.sol_sw(j) < 0.9f * s.hru_fc_mm(j);
  for (int l = 1; l <= s.hru_layer_count(j); ++l) {
    const float fc = s.sol_fc(l, j);
    const float v = fc > 0.0f ? s.sol_crack_vol_max(l, j) * (fc - s.sol_st(l, j)) / fc : 0.0f;
    float& crack = s.sol_crack_vol(l, j);
    // In a dry profile cracks widen slowly, by 1 percent of the gap a day: from 10 toward 20 gives
    // 10.1. Closing, or any change in a wetter profile, takes effect at once.
    crack = dry && v > crack ? 0.99f * crack + 0.01f * v : v;
    // A layer wetter than field capacity gives a negative volume, which counts as no crack.
    if (crack < 0.0f) crack = 0.0f;
    s.hru_day_crack_vol_mm += crack;
  }
}

void subtract_crack_flow(State& s) {
  const int j = s.current_hru;
  const float crack = s.hru_day_crack_vol_mm;
  s.hru_surq_gen(j) = s.hru_surq_gen(j) > crack ? s.hru_surq_gen(j) - crack : 0.0f;
  if (!subdaily_rain(s)) return;
  // The same volume is taken from the step series, earliest steps first, since the step lag reads
  // those and not the daily amount.
  float rest = crack;
  for (int k = 1; k <= s.dim.steps_per_day && rest > 0.0f; ++k) {
    float& q = s.hru_day_step_surq(k);
    if (q > rest) {
      q -= rest;
      rest = 0.0f;
    } else {
      rest -= q;
      q = 0.0f;
    }
  }
}

// Runs the day in a fixed order, each stage reading state left by the one before: interception and
// snow settle the net water, then come cracks, curve number, runoff, lag, peak rate and erosion.
void route_surface_water(State& s) {
  const int j = s.current_hru;
  s.hru_day_step_ri_irr_mm.fill(0.0f);
  if (s.hru_plant_id(j) > 0) intercept_rainfall(s);
  simulate_snow(s);
  if (s.run_print_snw == 1) write_snow_band_line(s);
  if (s.bsn_crack_flow == 1) compute_crack_volume(s);
  if (s.hru_ri_irrigated(j) == 1 && s.dim.steps_per_day > 0) apply_retention_irrigation(s, j);
  update_daily_curve_number(s);
  if (s.hru_day_precip_net > 0.1f) {
    generate_surface_runoff(s);
    if (s.hru_surq_gen(j) > 0.0f && s.bsn_crack_flow == 1) subtract_crack_flow(s);
  }
  // lag_surface_runoff reads this copy to spread the irrigation runoff over the steps, so it must
  // be taken before the source is cleared. Adding the water after the crack loss keeps the cracks
  // from swallowing it.
  s.hru_day_irr_runoff = s.hru_irr_runoff(j);
  s.hru_surq_gen(j) += s.hru_irr_runoff(j);
  s.hru_irr_runoff(j) = 0.0f;
  // Must come before the peak rate, which is computed from the released runoff and not the
  // generated one.
  lag_surface_runoff(s);
  if (s.hru_day_precip_net > 0.01f) compute_half_hour_rain_fraction(s, 0);
  if (s.hru_day_surq_cnt > 1e-4f) compute_peak_runoff_rate(s, 0);
  if (s.hru_day_surq_cnt > 1e-4f && s.peak_rate > 0.0f) {
    reduce_runoff_by_transmission_loss(s);
    compute_rainfall_erosivity(s);
    compute_subdaily_erosion(s);
  }
  compute_usle_c_factor(s);
  // Sediment depends on runoff generated today, so water released from the store alone does not
  // start it.
  if (s.hru_surq_gen(j) > 1e-6f && s.peak_rate > 1e-6f) compute_musle_sediment(s, j);
  if (s.hru_day_surq_cnt < 0.0f) s.hru_day_surq_cnt = 0.0f;
}

}  // namespace zelm
