// Generated temperature, radiation, humidity and wind from the monthly statistics of the
// subbasin's weather generator, and the day length and clear-sky radiation of the day.
#include <cmath>

#include "state/state.hpp"
#include "weather/climate.hpp"
#include "weather/random_streams.hpp"

namespace zelm {

namespace {

// Lag-1 serial (A) and cross (B) correlation of the daily residuals of maximum temperature,
// minimum temperature and radiation.
constexpr float residual_a[3][3] = {{0.567f, 0.086f, -0.002f}, {0.253f, 0.504f, -0.050f}, {-0.006f, -0.039f, 0.244f}};
constexpr float residual_b[3][3] = {{0.781f, 0.0f, 0.0f}, {0.328f, 0.637f, 0.0f}, {0.238f, -0.341f, 0.873f}};

constexpr float hour_angle_per_h = 0.2618f;  // 15 degrees, rad

}  // namespace

float saturation_vapor_pressure(float t) {
  const float d = t + 237.3f;
  if (d == 0.0f) return 0.0f;
  return std::exp((16.78f * t - 116.9f) / d);
}

void generate_weather_residuals(State& s, int i) {
  const float e[3] = {draw_stream_normal(stream_seed(s, i, purpose::tmp_max), s.hru_wgn_uniform_tmx(i)),
                      draw_stream_normal(stream_seed(s, i, purpose::tmp_min), s.hru_wgn_uniform_tmn(i)),
                      draw_stream_normal(stream_seed(s, i, purpose::solar), s.hru_wgn_uniform_rad(i))};
  float next[3];
  for (int j = 0; j < 3; ++j) {
    float v = 0.0f;
    for (int k = 0; k < 3; ++k) v += residual_a[j][k] * s.hru_wgn_residual_prev(k + 1, i) + residual_b[j][k] * e[k];
    next[j] = v;
  }
  for (int j = 0; j < 3; ++j) {
    s.hru_wgn_residual(j + 1, i) = next[j];
    s.hru_wgn_residual_prev(j + 1, i) = next[j];
  }
}

void generate_temperature(State& s, int i) {
  const int sb = s.hru_subbasin(i);
  const int m = s.month;
  const float mx_mean = s.wgn_tmp_mx_mean(m, sb);
  const float mn_mean = s.wgn_tmp_mn_mean(m, sb);
  const float amp = (mx_mean - mn_mean) * 0.5f;
  // The mean maximum of dry days is raised so that the month's mean holds over wet and dry days.
  float mx_day = mx_mean + amp * s.wgn_wet_probs(3, m, sb);
  if (s.hru_precip(i) > 0.0f) mx_day -= amp;
  float mx = mx_day + s.wgn_tmp_mx_sd(m, sb) * s.hru_wgn_residual(1, i);
  float mn = mn_mean + s.wgn_tmp_mn_sd(m, sb) * s.hru_wgn_residual(2, i);
  if (mx < mn) mn = mx - 0.2f * std::fabs(mx);
  s.hru_tmp_mx(i) = mx;
  s.hru_tmp_mn(i) = mn;
}

void compute_daylength_and_max_radiation(State& s, int i) {
  const int sb = s.hru_subbasin(i);
  s.hru_wet_state(i) = s.hru_precip(i) < 0.1f ? 1 : 2;
  const float d = static_cast<float>(s.day_of_year);
  const float sd = std::asin(0.4f * std::sin((d - 82.0f) / 58.09f));
  const float dd = 1.0f + 0.033f * std::cos(d / 58.09f);
  const float lat_sin = s.sub_lat_sin(sb);
  const float lat_cos = s.sub_lat_cos(sb);
  const float c = -std::tan(sd) * lat_sin / lat_cos;
  const float h = c > 1.0f ? 0.0f : c >= -1.0f ? std::acos(c) : 3.1416f;
  s.hru_daylength(i) = 7.6394f * h;
  const float ys = std::sin(sd) * lat_sin;
  const float yc = std::cos(sd) * lat_cos;
  s.hru_rad_max(i) = 30.0f * dd * (h * ys + std::sin(h) * yc);

  // Each step's share follows the sun's hour angle at the middle of the step, so that the
  // shares peak at noon whatever the step length (with hourly steps: 12.5 - k hours).
  const int steps = s.dim.steps_per_day;
  const float step_h = static_cast<float>(s.run_step_minutes) / 60.0f;
  auto share = [&](int k) {
    const float r = std::cos((12.0f - (static_cast<float>(k) - 0.5f) * step_h) * hour_angle_per_h) * yc + ys;
    return r > 0.0f ? r : 0.0f;
  };
  float sum = 0.0f;
  for (int k = 1; k <= steps; ++k) sum += share(k);
  if (sum <= 0.001f) return;
  for (int k = 1; k <= steps; ++k) s.hru_step_rad_frac(k, i) = share(k) / sum;
}

void generate_solar_radiation(State& s, int i) {
  const int sb = s.hru_subbasin(i);
  const int m = s.month;
  // The month's mean holds over wet and dry days; a wet day has half the radiation of a dry one.
  float r = s.wgn_solar_mean(m, sb) / (1.0f - 0.5f * s.wgn_wet_probs(3, m, sb));
  if (s.hru_precip(i) > 0.0f) r *= 0.5f;
  r += (s.hru_rad_max(i) - r) * s.hru_wgn_residual(3, i) * 0.25f;
  s.hru_solar(i) = r > 0.0f ? r : 0.05f * s.hru_rad_max(i);
}

void generate_relative_humidity(State& s, int i) {
  const int sb = s.hru_subbasin(i);
  const int m = s.month;
  const float tm = (s.wgn_tmp_mx_mean(m, sb) + s.wgn_tmp_mn_mean(m, sb)) * 0.5f;
  const float mean = s.wgn_humidity_mean(m, sb);
  const float rhm =
      s.wgn_humidity_is_rh(sb) == 1 ? mean : saturation_vapor_pressure(mean) / saturation_vapor_pressure(tm);
  const float y = 0.9f * s.wgn_wet_probs(3, m, sb);
  float mode = (rhm - y) / (1.0f - y);
  if (mode < 0.05f) mode = 0.5f * rhm;
  if (s.hru_precip(i) > 0.0f) mode = mode * 0.1f + 0.9f;
  const float upper = mode - (mode - 1.0f) * std::exp(mode - 1.0f);
  const float lower = mode * (1.0f - std::exp(-mode));
  s.hru_rel_humidity(i) = draw_triangular(lower, mode, upper, stream_seed(s, i, purpose::humidity));
}

void generate_wind_speed(State& s, int i) {
  const float u = draw_uniform(stream_seed(s, i, purpose::wind));
  s.hru_wind_speed(i) = s.wgn_wind_mean(s.month, s.hru_subbasin(i)) * std::pow(-std::log(u), 0.3f);
}

}  // namespace zelm
