// Generated precipitation: the wet or dry day, the wet day's amount, and the storm that
// spreads a measured daily amount over the sub-daily steps.
#include <cmath>

#include "state/state.hpp"
#include "weather/climate.hpp"
#include "weather/random_streams.hpp"

namespace zelm {

namespace {

constexpr float least_wet_day_mm = 0.1f;
constexpr float longest_storm_h = 24.0f;

}  // namespace

void generate_precipitation(State& s, int i) {
  const int sb = s.hru_subbasin(i);
  const int m = s.month;
  const float u = draw_uniform(stream_seed(s, i, purpose::wet_dry));
  const float p = s.wgn_wet_probs(s.hru_wet_state(i), m, sb);
  float amount = 0.0f;
  if (u <= p) {
    const float v = draw_uniform(stream_seed(s, i, purpose::rain_amount));
    const float mean = s.wgn_precip_dist(m, 1, sb);
    if (s.run_precip_dist_code == 0) {
      // Skewed normal (Wilson-Hilferty).
      const float g = s.wgn_precip_dist(m, 3, sb);
      const float r = g / 6.0f;
      const float x = draw_normal(s.hru_wgn_uniform_rain(i), v);
      s.hru_wgn_uniform_rain(i) = v;
      const float w = std::pow((x - r) * r + 1.0f, 3.0f);
      amount = ((w - 1.0f) * 2.0f / g * s.wgn_precip_dist(m, 2, sb) + mean) * s.wgn_precip_adj(m, sb);
    } else {
      amount = std::pow(-std::log(v), s.run_precip_mexp_exponent) * mean * s.run_precip_mexp_scale;
    }
    if (amount < least_wet_day_mm) amount = least_wet_day_mm;
  }
  s.hru_precip(i) = amount;
}

void distribute_daily_rainfall(State& s, int i) {
  const int sb = s.hru_subbasin(i);
  const int m = s.month;
  const int steps = s.dim.steps_per_day;
  const int dt = s.run_step_minutes;
  const float rain = s.hru_precip(i);
  int& seed = stream_seed(s, i, purpose::rain_distribution);

  s.hru_day_halfhr_frac = 0.0f;
  const float upper = 1.0f - bounded_exp(-125.0f / (rain + 5.0f));
  const float a = draw_triangular(0.02083f, s.wgn_halfhr_frac(m, sb), upper, seed);
  s.hru_day_halfhr_frac = a;
  // The time to peak draws from the same stream, so both advance from day to day.
  const float rtp = draw_triangular(0.05f, 0.25f, 0.95f, seed);
  if (steps < 1 || dt < 1) return;
  const float tc = s.hru_tc_hr(i);
  if (tc <= 0.0f) {
    // Without a time of concentration there is no peak intensity: the day's rain falls in
    // the first step rather than being lost.
    s.hru_step_precip(1, i) = rain;
    return;
  }

  float peak = (1.0f - bounded_exp(2.0f * tc * std::log(1.0f - a))) * rain / tc;
  const float k1 = rtp / 4.605f;
  const float k2 = (1.0f - rtp) / 4.605f;
  float duration = rain / ((k1 + k2) * peak);
  if (duration > longest_storm_h) {
    duration = longest_storm_h;
    peak = rain / ((k1 + k2) * longest_storm_h);
  }
  const float tp = rtp * duration * 60.0f;
  const int peak_minute = static_cast<int>(tp);
  const int end_minute = static_cast<int>(duration * 60.0f);
  int k = 1;
  int t = dt;
  float cum = 0.0f;
  while (t < peak_minute && k <= steps) {
    const float next = rain * rtp - peak * k1 * duration * (1.0f - std::exp((t - tp) / (60.0f * k1 * duration)));
    s.hru_step_precip(k, i) = next - cum;
    cum = next;
    ++k;
    t += dt;
  }
  while (t < end_minute && k <= steps) {
    const float next = rain * rtp + peak * k2 * duration * (1.0f - std::exp((tp - t) / (60.0f * k2 * duration)));
    s.hru_step_precip(k, i) = next - cum;
    cum = next;
    ++k;
    t += dt;
  }
  if (cum < rain && k <= steps) s.hru_step_precip(k, i) = rain - cum;
}

}  // namespace zelm
