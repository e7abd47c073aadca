// Surface runoff of an HRU's day, its lag, the half-hour rain fraction and the peak rate.
#include <algorithm>
#include <cmath>

#include "land/surface_water.hpp"
#include "state/state.hpp"
#include "weather/climate.hpp"
#include "weather/random_streams.hpp"

namespace zelm {

namespace {

// Decides whether the lag and the rain fraction work by steps. Option 1 is below this limit, so it
// generates runoff by Green-Ampt but lags it as a daily total.
bool subdaily_rain(const State& s) { return s.bsn_rain_runoff_route_option >= 2; }

// Curve number equation in mm, with 0.2 of the retention lost before runoff starts. For p = 50 and
// curve number 80 the retention is 63.5, the initial loss 12.7 and the runoff 37.3 * 37.3 / 100.8,
// about 13.8. The test also keeps p = 0 with zero retention from dividing 0 by 0.
float curve_number_runoff(float p, float retention) {
  return p > 0.2f * retention ? (p - 0.2f * retention) * (p - 0.2f * retention) / (p + 0.8f * retention) : 0.0f;
}

float connected_impervious_frac(const State& s, int j) {
  const int urban = s.hru_urban_type(j);
  if (s.hru_urban_method(j) <= 0 || urban < 1 || urban > s.urb_connected_impervious_frac.upper(1)) return 0.0f;
  return s.urb_connected_impervious_frac(urban);
}

float step_rain_total(const State& s) {
  float r = 0.0f;
  // Rain of step k sits in element k + 1, hence the shifted range.
  for (int k = 2; k <= s.dim.steps_per_day + 1; ++k) r += s.hru_day_step_rain(k);
  return r;
}

}  // namespace

void compute_curve_number_runoff(State& s) {
  const int j = s.current_hru;
  const float p = s.hru_day_precip_net;
  const float cn = s.hru_daily_cn(j);
  // A curve number of 0 or less gives no runoff instead of a division by zero.
  float q = cn > 0.0f ? curve_number_runoff(p, 25400.0f / cn - 254.0f) : 0.0f;
  const float fcimp = connected_impervious_frac(s, j);
  // Area-weighted mix: the connected impervious share runs off with curve number 98, a retention
  // of about 5.2 mm.
  if (fcimp > 0.0f) q = (1.0f - fcimp) * q + fcimp * curve_number_runoff(p, 25400.0f / 98.0f - 254.0f);
  s.hru_surq_gen(j) = q;
}

// Compares the infiltration rate with the rain intensity step by step and turns the surplus into
// runoff. The step path adds to hru_surq_gen, and steps without surplus do not write
// hru_day_step_surq, so both must be zero on entry. The daily fallback overwrites them instead.
void compute_green_ampt_runoff(State& s) {
  const int j = s.current_hru;
  const int n = s.dim.steps_per_day;
  const float dt = static_cast<float>(s.run_step_minutes);
  // Water reaching the ground only as a daily amount (generated or gap-filled days, daily
  // records of a sub-daily file) has no steps to infiltrate by: the daily method takes it,
  // spread evenly over the steps so that the step routing sees it.
  if (n < 1 || dt <= 0.0f || step_rain_total(s) <= 0.0f) {
    compute_curve_number_runoff(s);
    if (n >= 1) {
      const float per_step = s.hru_surq_gen(j) / static_cast<float>(n);
      for (int k = 1; k <= n; ++k) s.hru_day_step_surq(k) = per_step;
    }
    return;
  }
  const float cn = s.hru_daily_cn(j);
  float ke = 56.82f * std::pow(s.sol_ksat(1, j), 0.286f) / (1.0f + 0.051f * std::exp(0.062f * cn)) - 2.0f;
  // The subtracted 2 can push the fitted conductivity below zero on tight soils; the floor keeps
  // the rates positive.
  if (ke <= 0.0f) ke = 0.001f;
  const float porosity = s.sol_porosity(1, j);
  float deficit;
  float rate;  // infiltration rate at the end of the previous step, mm/h
  // A wet carry-over is used once: the flag and rate are cleared here and set again only if
  // today's rain is heavy enough.
  if (s.hru_ga_wet_flag(j) == 1) {
    deficit = 0.001f * 0.95f * porosity;
    rate = s.hru_ga_rate_carry(j);
    s.hru_ga_wet_flag(j) = 0;
    s.hru_ga_rate_carry(j) = 0.0f;
  } else {
    const float fc = s.hru_fc_mm(j);
    float sw = s.sol_sw(j);
    // The cap leaves a deficit of 0.95 * 0.001 * porosity for soil at or above field capacity, the
    // same as after a wet day.
    if (sw >= fc) sw = 0.999f * fc;
    deficit = fc > 0.0f ? 0.95f * (1.0f - sw / fc) * porosity : 0.0f;
    // A high starting rate in mm/h, so that the first step takes in all but extreme rain.
    rate = 2000.0f;
  }
  const float psi = deficit * s.hru_ga_suction_mm(j);
  const float fcimp = connected_impervious_frac(s, j);
  float cum_rain = 0.0f, cum_inf = 0.0f, cum_excess = 0.0f;
  float rate_before_last = rate;
  for (int k = 1; k <= n; ++k) {
    const float r = s.hru_day_step_rain(k + 1);
    // Depth per step to mm/h: 5 mm in 15 minutes is 20 mm/h.
    const float intensity = 60.0f * r / dt;
    cum_rain += r;
    if (rate < intensity) {
      const float base = cum_inf + ke * dt / 60.0f;
      float f = ke * dt / 60.0f;
      for (int it = 0; it < 1000; ++it) {
        // Cumulative infiltration stands on both sides of the Green-Ampt equation, so it is found
        // by repeated substitution until it moves by at most 0.001 mm. With psi at 0 the suction
        // term drops out and the first pass gives the answer.
        const float next = psi > 0.0f ? base + psi * std::log((f + psi) / (cum_inf + psi)) : base;
        const bool done = std::fabs(next - f) <= 0.001f;
        f = next;
        if (done) break;
      }
      cum_inf = f;
      const float excess = cum_rain - cum_inf;
      // excess is cumulative, so the step's runoff is its growth since the previous step.
      s.hru_day_step_surq(k) = std::max(0.0f, excess - cum_excess);
      cum_excess = excess;
    } else {
      cum_inf += intensity * dt / 60.0f;
      cum_excess = std::max(cum_excess, 0.0f);
    }
    float imperv = 0.0f;
    if (fcimp > 0.0f) {
      // Impervious runoff is kept in its own array because it is not lagged later; the other
      // runoff is scaled down to the remaining area.
      imperv = std::max(0.0f, (r - s.bsn_imp_abstraction_mm) * fcimp);
      s.hru_day_step_imperv_surq(k) = imperv;
      s.hru_day_step_surq(k) *= 1.0f - fcimp;
    }
    // This rate is what a wet day hands to the next one. With a single step it is never set here
    // and the starting rate is passed on.
    if (k == n - 1) rate_before_last = ke * (psi / (cum_inf + 1e-6f) + 1.0f);
    rate = ke * (psi / (cum_inf + 1e-6f) + 1.0f);
    s.hru_surq_gen(j) += s.hru_day_step_surq(k) + imperv;
  }
  float all = 0.0f;
  for (int k = 1; k <= n + 1; ++k) all += s.hru_day_step_rain(k);
  if (all > 12.0f) {
    s.hru_ga_wet_flag(j) = 1;
    s.hru_ga_rate_carry(j) = rate_before_last;
  }
}

void generate_surface_runoff(State& s) {
  if (s.bsn_rain_runoff_route_option == 0)
    compute_curve_number_runoff(s);
  else
    compute_green_ampt_runoff(s);
}

void lag_surface_runoff(State& s) {
  const int j = s.current_hru;
  const float frac = s.hru_surlag_frac(j);
  const int n = s.dim.steps_per_day;
  if (!subdaily_rain(s) || n < 1) {
    float& store = s.hru_surq_lag_store(1, j);
    s.hru_day_surq_lag_prev_mm = store;
    // The floor keeps the total positive even with an empty store and no runoff.
    const float total = std::max(store + s.hru_surq_gen(j), 1e-6f);
    s.hru_day_surq_cnt = frac * total;
    store = total - frac * total;
    return;
  }
  // Runoff of the day that no step produced (the irrigation runoff and what the
  // retention-irrigation water could not fill into the profile) enters the steps evenly.
  const float unstepped = s.hru_day_irr_runoff / static_cast<float>(n);
  // The day opens with what the previous day's last step held back.
  float store = s.hru_surq_lag_store_step(1, n, j);
  float released = 0.0f;
  for (int k = 1; k <= n; ++k) {
    const float total = std::max(0.0f, store + s.hru_day_step_surq(k) + unstepped);
    s.hru_day_step_surq(k) = frac * total;
    store = total - frac * total;
    s.hru_surq_lag_store_step(1, k, j) = store;
    // The impervious runoff leaves unlagged, in its own step, as the step sums take it.
    released += s.hru_day_step_surq(k) + s.hru_day_step_imperv_surq(k);
  }
  s.hru_day_surq_lag_prev_mm = store;
  s.hru_day_surq_cnt = released;
}

void release_runoff_today(State& s, float mm) {
  // Written as a negation so that NaN is rejected along with zero and negative amounts.
  if (!(mm > 0.0f)) return;
  s.hru_surq_gen(s.current_hru) += mm;
  s.hru_day_surq_cnt += mm;
  const int n = s.dim.steps_per_day;
  if (!subdaily_rain(s) || n < 1) return;
  // The steps gain the same water as the daily total, which keeps their sum equal to it.
  for (int k = 1; k <= n; ++k) s.hru_day_step_surq(k) += mm / static_cast<float>(n);
}

void compute_half_hour_rain_fraction(State& s, int) {
  const int j = s.current_hru;
  const int n = s.dim.steps_per_day;
  const int minutes = s.run_step_minutes;
  if (subdaily_rain(s) && n > 0 && minutes > 0 && minutes <= 30) {
    // Number of steps in the half-hour window: 10-minute steps give 3. Integer division rounds
    // down, so 20-minute steps give 1.
    const int k = 30 / minutes;
    const float melt = s.hru_day_snomelt / static_cast<float>(n);
    float most = 0.0f;
    for (int i = 1; i <= n - k + 1; ++i) {
      float sum = 0.0f;
      // Snowmelt is taken out evenly over the steps, since only rain counts toward intensity.
      for (int e = i; e <= i + k - 1; ++e) sum += std::max(0.0f, s.hru_day_step_rain(e) - melt);
      most = std::max(most, sum);
    }
    s.hru_day_halfhr_frac = s.hru_precip(j) > 0.01f ? std::min(0.99f, most / s.hru_precip(j)) : 0.02083f;
    return;
  }
  const float rain = std::max(0.0f, s.hru_day_precip_net - s.hru_day_snomelt);
  // The upper limit of the draw falls as rain grows: near 0.99 for 20 mm, near 0.63 for 120 mm.
  const float upper = 1.0f - bounded_exp(-125.0f / (rain + 5.0f));
  const float mean = s.wgn_halfhr_frac(s.month, s.hru_subbasin(j));
  if (s.bsn_halfhr_frac_method != 0)
    s.hru_day_halfhr_frac = mean;
  else
    s.hru_day_halfhr_frac = draw_triangular(0.02083f, mean, upper, stream_seed(s, j, purpose::peak_rate_halfhr));
}

void compute_peak_runoff_rate(State& s, int) {
  const int j = s.current_hru;
  const float tc = s.hru_tc_hr(j);
  if (tc <= 0.0f) {
    s.peak_rate = 0.0f;
    return;
  }
  // Keeps 1 - f above zero so that the logarithm stays finite.
  const float f = std::min(s.hru_day_halfhr_frac, 0.999999f);
  // Share of runoff falling within the time of concentration, turned into m3/s by 3.6. With f =
  // 0.5, tc = 1 h, 10 mm and 3.6 km2, the share is 0.75 and the peak 7.5.
  s.peak_rate = (1.0f - bounded_exp(2.0f * tc * std::log(1.0f - f))) * s.hru_day_surq_cnt / tc *
                s.hru_area_km2(j) / 3.6f;
}

}  // namespace zelm
