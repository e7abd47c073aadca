// The weather-generator statistics file of a subbasin: the monthly statistics of a climate
// station and what the generator derives from them, and the start-up values they give the
// subbasin's HRUs (soil temperature, initial soil water, dormancy threshold).
#include <algorithm>
#include <cmath>
#include <string_view>

#include "input/hru_file_lines.hpp"
#include "input/input_checks.hpp"
#include "input/subbasin_readers.hpp"
#include "io/fixed_columns.hpp"
#include "state/state.hpp"
#include "weather/random_streams.hpp"

namespace zelm {

namespace {

using namespace hru_input;

constexpr int months = 12;
constexpr int skewed_normal_draws = 1000;

struct MonthRows {
  float tmp_mx[months], tmp_mn[months], tmp_mx_sd[months], tmp_mn_sd[months];
  float precip[months], precip_sd[months], skew[months], p_wet_dry[months], p_wet_wet[months];
  float wet_days[months], halfhr_max[months], solar[months], humidity[months], wind[months];
};

float station_value(TextInput& in) {
  FixedFields f(in, required_line(in));
  f.skip(12);
  return f.F(7, 2);
}

void monthly_row(TextInput& in, float (&row)[months]) {
  FixedFields f(in, required_line(in));
  for (float& v : row) v = f.F(6, 2);
}

// The normal deviates of the twelve months' multipliers, drawn in order from a copy of seed:
// the first uniform, then each deviate from the last uniform and a fresh one. They depend on
// the seed alone, and subbasins mostly share one, so the last seed's are kept.
const Array<float, 2>& skewed_normal_deviates(State& s, int seed) {
  Array<float, 2>& x = s.wgn_skew_deviates;
  if (seed == s.wgn_skew_deviates_seed && seed != 0) return x;
  s.wgn_skew_deviates_seed = seed;
  float u1 = draw_uniform(seed);
  for (int m = 1; m <= months; ++m)
    for (int k = 1; k <= skewed_normal_draws; ++k) {
      const float u2 = draw_uniform(seed);
      x(k, m) = draw_normal(u1, u2);
      u1 = u2;
    }
  return x;
}

}  // namespace

void read_weather_generator_file(State& s) {
  TextInput& in = s.files.input(FileRole::weather_generator_file);
  const int sub = s.current_subbasin;

  required_line(in);  // title
  s.wgn_station_lat(sub) = station_value(in);
  check_latitude(in, s.wgn_station_lat(sub));
  s.wgn_elev_m(sub) = station_value(in);
  float record_years = station_value(in);
  MonthRows r{};
  for (float(*row)[months] : {&r.tmp_mx, &r.tmp_mn, &r.tmp_mx_sd, &r.tmp_mn_sd, &r.precip, &r.precip_sd, &r.skew,
                              &r.p_wet_dry, &r.p_wet_wet, &r.wet_days, &r.halfhr_max, &r.solar, &r.humidity, &r.wind})
    monthly_row(in, *row);
  s.files.close(FileRole::weather_generator_file);

  for (int m = 1; m <= months; ++m) {
    const int i = m - 1;
    s.wgn_tmp_mx_mean(m, sub) = r.tmp_mx[i];
    s.wgn_tmp_mn_mean(m, sub) = r.tmp_mn[i];
    s.wgn_tmp_mx_sd(m, sub) = r.tmp_mx_sd[i];
    s.wgn_tmp_mn_sd(m, sub) = r.tmp_mn_sd[i];
    s.wgn_precip_dist(m, 2, sub) = r.precip_sd[i];
    s.wgn_solar_mean(m, sub) = r.solar[i];
    s.wgn_humidity_mean(m, sub) = r.humidity[i];
    s.wgn_wind_mean(m, sub) = r.wind[i];
    // Humidity values outside 0..1 are dew points.
    if (r.humidity[i] > 1.0f || r.humidity[i] < 0.0f) s.wgn_humidity_is_rh(sub) = 0;
  }

  // Latitude terms and the shortest day.
  if (s.sub_lat(sub) < 0.0001f) s.sub_lat(sub) = s.wgn_station_lat(sub);
  const float lat = s.sub_lat(sub);
  s.sub_lat_sin(sub) = std::sin(lat / 57.296f);
  s.sub_lat_cos(sub) = std::cos(lat / 57.296f);
  const float t = 0.4348f * std::fabs(std::tan(lat / 57.296f));
  s.sub_daylength_min(sub) = t < 1.0f ? 7.6394f * std::acos(t) : 0.0f;

  float dormancy = s.bsn_dormancy_threshold_hr;
  if (dormancy < -1e-6f) {
    const float a = std::fabs(lat);
    dormancy = a > 40.0f ? 1.0f : a >= 20.0f ? (a - 20.0f) / 20.0f : -1.0f;
  }

  // The half-hour maxima smoothed over the month and its neighbours.
  float smoothed[months];
  for (int i = 0; i < months; ++i)
    smoothed[i] = (r.halfhr_max[(i + months - 1) % months] + r.halfhr_max[i] + r.halfhr_max[(i + 1) % months]) / 3.0f;

  // Wet days and the wet-day probabilities: probabilities that contradict each other are
  // replaced by ones made from the wet days.
  float sum_mx = 0.0f, sum_mn = 0.0f, annual_precip = 0.0f;
  float wet[months];
  s.sub_heat_units_annual(sub) = 0.0f;
  s.wgn_wet_days_annual(sub) = 0.0f;
  for (int m = 1; m <= months; ++m) {
    const int i = m - 1;
    const float days = static_cast<float>(s.month_cum_days(m + 1) - s.month_cum_days(m));
    sum_mx += r.tmp_mx[i];
    sum_mn += r.tmp_mn[i];
    const float tav = (r.tmp_mx[i] + r.tmp_mn[i]) / 2.0f;
    if (tav > 0.0f) s.sub_heat_units_annual(sub) += tav * days;

    float p1 = r.p_wet_dry[i];
    float p2 = r.p_wet_wet[i];
    float w = r.wet_days[i];
    if (p2 <= p1 || p1 <= 0.0f) {
      if (w < 0.1f) w = 0.1f;
      p1 = 0.75f * w / days;
      p2 = p1 + 0.25f;
    } else {
      w = days * p1 / (1.0f - p2 + p1);
    }
    if (w <= 0.0f) w = 0.001f;
    wet[i] = w;
    s.wgn_wet_probs(1, m, sub) = p1;
    s.wgn_wet_probs(2, m, sub) = p2;
    s.wgn_wet_probs(3, m, sub) = w / days;
    s.wgn_precip_dist(m, 1, sub) = r.precip[i] / w;
    s.wgn_precip_dist(m, 3, sub) = std::max(r.skew[i], 0.2f);
    annual_precip += r.precip[i];
    s.wgn_wet_days_annual(sub) += w;
  }
  s.wgn_tmp_annual_mean(sub) = (sum_mx + sum_mn) / 24.0f;

  int start_month = 1;
  if (s.run_begin_day > 31) {
    start_month = months;
    for (int m = 2; m < months; ++m)
      if (s.run_begin_day <= s.month_cum_days(m + 1) - 1) {
        start_month = m;
        break;
      }
  }
  const float start_tmp = (r.tmp_mx[start_month - 1] + r.tmp_mn[start_month - 1]) / 2.0f;

  // Multipliers that make the skewed-normal amounts average the monthly mean, from a copy
  // of the rain-amount stream.
  if (s.run_precip_dist_code == 0) {
    const int hru = std::min(sub, s.hru_rand_seeds.upper(2));
    const Array<float, 2>& x = skewed_normal_deviates(s, stream_seed(s, hru, purpose::rain_amount));
    for (int m = 1; m <= months; ++m) {
      const float mean = s.wgn_precip_dist(m, 1, sub);
      const float sd = s.wgn_precip_dist(m, 2, sub);
      const float skew = s.wgn_precip_dist(m, 3, sub);
      const float r6 = skew / 6.0f;
      float sum = 0.0f;
      for (int k = 1; k <= skewed_normal_draws; ++k) {
        const float amount = (std::pow((x(k, m) - r6) * r6 + 1.0f, 3.0f) - 1.0f) * 2.0f / skew * sd + mean;
        sum += std::max(amount, 0.01f);
      }
      s.wgn_precip_adj(m, sub) = sum > 0.0f ? mean * 1000.0f / sum : 1.0f;
    }
  }

  if (record_years < 1.0f) record_years = 10.0f;
  for (int m = 1; m <= months; ++m) {
    const int i = m - 1;
    const float mean = s.wgn_precip_dist(m, 1, sub);
    const float x = std::log(0.5f / record_years / wet[i]);
    float frac = 0.95f;
    if (mean > 0.0001f && x * mean != 0.0f) frac = s.bsn_halfhr_rain_adj * (1.0f - std::exp(smoothed[i] / (x * mean)));
    s.wgn_halfhr_frac(m, sub) = std::clamp(frac, 0.1f, 0.95f);
  }

  if (annual_precip > 508.0f) s.sub_precip_region(sub) = 2;
  if (annual_precip > 1016.0f) s.sub_precip_region(sub) = 3;

  const float init_sw = s.bsn_init_sw_frac > 0.0f
                            ? s.bsn_init_sw_frac
                            : annual_precip / (annual_precip + std::exp(9.043f - 0.002135f * annual_precip));

  const int first = s.hru_total + 1;
  const int last = s.hru_total + s.sub_hru_count(sub);
  for (int j = first; j <= last; ++j) {
    s.current_hru = j;
    for (int k = 1; k <= s.hru_layer_count(j); ++k) s.sol_tmp(k, j) = start_tmp;
    s.hru_init_sw_frac(j) = init_sw;
    s.hru_dormancy_threshold_hr(j) = dormancy;
  }
}

}  // namespace zelm
