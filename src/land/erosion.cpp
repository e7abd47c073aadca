/*
 * Takes transmission loss out of an HRU's daily runoff and estimates its soil loss, per day with
 * MUSLE and USLE and per time step from rain splash and flow shear. Results pass between the
 * routines through State, so order matters: compute_musle_sediment reads the cover factor of
 * compute_usle_c_factor, the erosivity of compute_rainfall_erosivity and peak_rate, which the
 * transmission loss can lower. compute_enrichment_ratio then works on the yield that MUSLE stored.
 * The sub-daily routine stands apart: it fills its own per-step sediment and takes its cover
 * factor straight from plant_cover_factor, whatever bsn_usle_c_method says.
 */
#include <algorithm>
#include <cmath>

#include "land/soil_column.hpp"
#include "state/state.hpp"
#include "weather/climate.hpp"
#include "weather/random_streams.hpp"

namespace zelm {

namespace {

// Cover factor from the plant's least factor and the soil cover; without a land cover, the
// bare-soil rule.
float plant_cover_factor(const State& s, int j) {
  const float cover = s.hru_soil_cover_kgha(j);
  const int plant = s.hru_plant_id(j);
  if (plant < 1) return cover > 1e-4f ? std::exp(-0.2231f * std::exp(-0.00115f * cover)) : 0.8f;
  const float ln_min = s.plt_ln_min_usle_c(plant);
  // Interpolates on a log scale: no cover gives exp(-0.2231) = 0.8, the same as bare soil, and
  // heavy cover approaches the plant's minimum factor.
  return std::exp((-0.2231f - ln_min) * std::exp(-0.00115f * cover) + ln_min);
}

// Rain-splash factor of the surface layer's texture.
float splash_factor(float clay, float silt) {
  // Clay and silt are percentages and sand is the remainder. The tests below overlap, so their
  // order decides: the first match wins. Clay 20 and silt 40 leave sand 40, fail every test down
  // to the one for clay >= 7, and give 2.0.
  const float sand = 100.0f - clay - silt;
  const bool mid_sand = sand >= 20.0f && sand <= 45.0f;
  if (clay >= 40.0f && mid_sand) return 2.0f;
  if (clay >= 27.0f && mid_sand) return 1.7f;
  if (silt <= 40.0f && sand <= 20.0f) return 2.0f;
  if (silt > 40.0f && clay >= 40.0f) return 1.6f;
  if (clay >= 35.0f && sand >= 45.0f) return 1.9f;
  if (clay >= 27.0f && sand < 20.0f) return 1.6f;
  if (clay <= 10.0f && silt >= 80.0f) return 1.2f;
  if (silt >= 50.0f) return 1.5f;
  if (clay >= 7.0f && sand <= 52.0f && silt >= 28.0f) return 2.0f;
  if (clay >= 20.0f) return 2.1f;
  if (clay >= sand - 70.0f) return 2.6f;
  if (clay >= 2.0f * sand - 170.0f) return 3.0f;
  return 1.9f;
}

float impervious_share(const State& s, int j) {
  const int u = s.hru_urban_type(j);
  return u >= 1 ? s.urb_impervious_frac(u) : 0.0f;
}

// The steps release what the day releases: the transmission loss is taken from the step
// runoff, from the pervious part in proportion to each step, then from the impervious part.
void take_loss_from_steps(State& s, float loss) {
  const int n = s.dim.steps_per_day;
  if (loss <= 0.0f || n < 1) return;
  // The second pass gets only the loss that the first could not absorb. With a loss of 5, pervious
  // steps adding up to 4 and impervious steps to 6, the first array goes to zero and the second is
  // scaled by 5/6. Any loss beyond both sums is dropped.
  for (auto* steps : {&s.hru_day_step_surq, &s.hru_day_step_imperv_surq}) {
    float held = 0.0f;
    for (int k = 1; k <= n; ++k) held += (*steps)(k);
    if (held <= 0.0f) continue;
    const float kept = loss >= held ? 0.0f : (held - loss) / held;
    for (int k = 1; k <= n; ++k) (*steps)(k) *= kept;
    loss = std::max(0.0f, loss - held);
    if (loss <= 0.0f) return;
  }
}

}  // namespace

void reduce_runoff_by_transmission_loss(State& s) {
  const int j = s.current_hru;
  const int sub = s.hru_subbasin(j);
  const float k = s.rch_eff_cond(1, sub);
  if (k <= 0.0f) return;

  const float q0 = s.hru_day_surq_cnt;
  const float p0 = s.peak_rate;
  const float area = s.hru_area_km2(j);
  const float vo = q0 * area * 1000.0f;
  if (vo <= 0.0f || p0 <= 0.0f) return;
  // Flow duration in hours if all the runoff left at the peak rate, at most a day: 10 mm on 1 km2
  // is 10000 m3, which at 1 m3/s lasts 2.8 hours.
  const float dur = std::min(24.0f, vo / (p0 * 3600.0f));

  // Zero runoff and zero peak are the defaults, so every test that fails below means the channel
  // absorbs the whole flow. The test a < 1 also keeps the logarithm defined.
  float q = 0.0f;
  float peak = 0.0f;
  const float a = 2.6466f * k * dur / vo;
  if (a < 1.0f) {
    const float bx = -2.22f * std::log(1.0f - a);
    const float b = std::exp(-0.4905f * bx);
    const float x = -bx * s.rch_width_m(1, sub) * s.hru_trib_len_km(j);
    if (1.0f - b > 1e-20f && x >= -30.0f) {
      const float bxx = std::exp(x);
      float axx = -0.2258f * k * dur;
      axx = 1.0f - b > 0.01f ? axx / (1.0f - b) * (1.0f - bxx) : 0.0f;
      // axx is zero or negative, the volume lost to the bed; bxx is the share of inflow that
      // passes. Flow reaches the end only when bxx * vo exceeds that loss.
      if (vo > -axx / bxx) {
        q = std::max(0.0f, (bxx * vo + axx) / (1000.0f * area));
        if (q > 0.0f) peak = std::max(0.0f, (axx - (1.0f - bxx) * vo) / (dur * 3600.0f) + bxx * p0);
      }
    }
  }
  s.hru_day_surq_cnt = q;
  s.peak_rate = peak;
  s.hru_day_tloss = q0 - q;
  if (s.hru_day_tloss < 0.0f) {
    s.hru_day_surq_cnt = q0;
    s.hru_day_tloss = 0.0f;
  }
  if (s.bsn_rain_runoff_route_option >= 2) take_loss_from_steps(s, s.hru_day_tloss);
}

void compute_rainfall_erosivity(State& s) {
  const int j = s.current_hru;
  // Snowmelt carries no raindrop energy, so only the rain part counts. With next to no rain the
  // routine returns without touching either erosivity field.
  const float r = s.hru_day_precip_net - s.hru_day_snomelt;
  if (r <= 1e-4f) return;
  const float mean = s.wgn_halfhr_frac(s.month, s.hru_subbasin(j));
  const float f = draw_triangular(0.02083f, mean, 1.0f - bounded_exp(-125.0f / r),
                                  stream_seed(s, j, purpose::erosion_halfhr));
  // f is the share of the day's rain that falls in its wettest half hour, and doubling turns that
  // depth into an hourly rate. With r = 20 mm and f = 0.3, i30 is 12 mm/h, i is 14.3 mm/h and ei
  // comes to about 4.4.
  const float i30 = 2.0f * r * f;
  const float i = -2.0f * r * std::log(1.0f - f);
  float ei = r * (12.1f + 8.9f * (std::log10(i) - 0.4343f)) * i30 / 1000.0f;
  if (ei < 1e-4f) ei = 0.0f;
  s.hru_day_usle_ei = ei;
  s.hru_usle_ei(j) = ei;
}

void compute_subdaily_erosion(State& s) {
  const int j = s.current_hru;
  const float g = splash_factor(s.sol_clay_pct(1, j), s.sol_silt_pct(1, j));
  const float leaf = std::min(s.hru_lai(j), 1.0f);
  const float dt = static_cast<float>(s.run_step_minutes);
  const float area = s.hru_area_km2(j);
  const float pervious = 1.0f - impervious_share(s, j);
  const float c = plant_cover_factor(s, j);
  const float shear_base = s.hru_slope(j) * 9807.0f / 1000.0f;
  // The two forms agree for a step of 1440 minutes, since 16.667 * 1440 is 24000: below option 2
  // the flow is treated as lasting a whole day, otherwise as lasting one step.
  const float flow_factor = s.bsn_rain_runoff_route_option < 2 ? 24000.0f * area : 16.667f * area * dt;
  const float delivery = s.sub_sed_delivery_ratio(s.hru_subbasin(j));
  const float ke_leaf = std::max(0.0f, 15.8f * std::sqrt(0.5f * s.hru_canopy_height(j)) - 5.87f);

  for (int k = 1; k <= s.dim.steps_per_day; ++k) {
    const float r = s.hru_step_precip(k, j);
    const float q = s.hru_day_step_surq(k);
    const float intensity = dt > 0.0f ? 60.0f * r / dt : 0.0f;
    const float drop = 0.188f * std::pow(intensity, 0.182f);
    float splash = 0.0f;
    // Splash needs rain and a thin water film: once runoff is three drop diameters deep, the water
    // shields the soil. At 30 mm/h drop is about 0.35, so splash stops near 1.05 mm. The intensity
    // test also keeps log10 and the division by dt defined.
    if (intensity > 0.0f && q < 3.0f * drop && q > 0.001f) {
      const float ke_direct = std::max(0.0f, 8.95f + 8.44f * std::log10(intensity));
      const float rate = r / (60.0f * dt);
      const float rl = leaf * rate;
      const float rd = rate - rl;
      splash = (rd * ke_direct + rl * ke_leaf) * 0.001f * g * std::exp(-s.bsn_splash_depth_coef * q / 1000.0f) *
               area * pervious;
    }
    const float detach = 11.02f * s.bsn_flow_detach_coef * s.hru_usle_k(j) * s.bsn_flow_detach_adj * c *
                         std::pow(q * shear_base, s.bsn_flow_detach_exp) * flow_factor * pervious;
    float sed = (splash + detach) * delivery;
    if (sed < 1e-10f) sed = 0.0f;
    s.hru_step_sed_t(k, j) = sed;
  }
}

void compute_usle_c_factor(State& s) {
  const int j = s.current_hru;
  const float cover = s.hru_soil_cover_kgha(j);
  float c = 0.0f;
  if (s.bsn_usle_c_method != 0) {
    const float lai = s.hru_lai(j);
    // The leaf term is a canopy share that rises with LAI: 0 at LAI 0, and 1 / (1 + 1) = 0.5 at
    // LAI 1.
    c = std::exp(-s.bsn_usle_c_residue_coef * cover) *
        (1.0f - lai / (lai + std::exp(1.748f - 1.748f * lai)) * std::exp(-0.01f * s.hru_canopy_height(j)));
    c = std::max(1e-10f, c);
  } else {
    c = plant_cover_factor(s, j);
  }
  s.hru_usle_c(j) = c;
}

// Passing 0 selects the current HRU. peak_rate and hru_day_usle_ei are single values not indexed
// by HRU, so for another HRU they must already hold its values. The runoff product is floored at
// zero because a fractional power of a negative number is NaN.
void compute_musle_sediment(State& s, int hru) {
  const int j = hru == 0 ? s.current_hru : hru;
  s.hru_usle_cklsp(j) = s.hru_usle_c(j) * s.hru_usle_mult(j);
  float y = std::pow(std::max(0.0f, s.hru_surq_gen(j) * s.peak_rate * 1000.0f * s.hru_area_km2(j)), 0.56f) *
            s.hru_usle_cklsp(j);
  if (s.run_variant == 2) y *= s.hru_tc_ratio_fact(j);
  y = std::max(0.0f, y);

  const float snow = s.hru_sno(j);
  if (snow > 0.0f) {
    // Snow cover damps the yield exponentially: 25.4 mm of water divides it by exp(3), about 20,
    // and above 100 mm nothing erodes.
    y = snow > 100.0f ? 0.0f : y / std::exp(3.0f * snow / 25.4f);
    if (y < 1e-6f) y = 0.0f;
  }
  s.hru_sed_yield(j) = y;
  // The USLE figure uses rain energy instead of runoff and is not reduced by the snow rule above.
  s.hru_day_usle = 1.292f * s.hru_day_usle_ei * s.hru_usle_cklsp(j) / 11.8f;
  s.hru_sed_sand(j) = y * s.hru_sed_sand_frac(j);
  s.hru_sed_silt(j) = y * s.hru_sed_silt_frac(j);
  s.hru_sed_clay(j) = y * s.hru_sed_clay_frac(j);
  s.hru_sed_smag(j) = y * s.hru_sed_smag_frac(j);
  s.hru_sed_lag(j) = y * s.hru_sed_lag_frac(j);
}

// Must follow compute_musle_sediment, because it clears a negligible yield together with its size
// classes so that they stay consistent. Concentration cy is in t/m3, and the 1e-6 guards against
// zero runoff. For 5 t from 10 ha with 5 mm of runoff, cy is 0.01 and the ratio 2.43; at 1 t the
// formula gives 3.6 and the cap holds it at 3.5.
void compute_enrichment_ratio(State& s) {
  const int j = s.current_hru;
  if (s.hru_sed_yield(j) < 1e-4f) {
    s.hru_sed_yield(j) = s.hru_sed_sand(j) = s.hru_sed_silt(j) = s.hru_sed_clay(j) = s.hru_sed_smag(j) =
        s.hru_sed_lag(j) = 0.0f;
  }
  const float cy = 0.1f * s.hru_sed_yield(j) / (s.hru_area_ha(j) * s.hru_surq_gen(j) + 1e-6f);
  s.hru_day_enrich_ratio = cy > 1e-6f ? std::min(3.5f, 0.78f * std::pow(cy, -0.2468f)) : 0.0f;
}

}  // namespace zelm
