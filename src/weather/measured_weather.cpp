// Measured temperature, solar radiation, humidity, wind speed and potential ET: one record a
// day of each file, and each HRU's value from its subbasin's gauge, missing values generated
// once per subbasin.
#include <algorithm>
#include <string_view>

#include "io/fixed_columns.hpp"
#include "state/state.hpp"
#include "weather/climate.hpp"
#include "weather/weather_records.hpp"

namespace zelm {

namespace {

constexpr int first_value_column = 8;

// One record of a single-file series into the gauges' values, F8.3 each.
void read_single_series(State& s, FileRole role, int& first_read, int count, Array1<float>& values) {
  values.fill(0.0f);
  TextInput* in = s.files.find_input(role);
  if (!in) return;
  FixedFields f(*in, day_record(*in, first_read, s));
  f.tab(first_value_column);
  for (int k = 1; k <= count; ++k) values(k) = f.F(8, 3);
}

// A series whose missing values are generated once per subbasin: `fill` generates HRU j's
// value, and the other HRUs of the subbasin take it.
template <class Value, class Fill>
void assign_with_fill(State& s, Array1<float>& target, Value value, Fill fill) {
  int filled_sub = 0;
  float filled = 0.0f;
  for (int j = 1; j <= s.hru_total; ++j) {
    const int sb = s.hru_subbasin(j);
    const float v = value(sb);
    if (v >= missing_below) {
      target(j) = v;
    } else if (sb != 0 && sb == filled_sub) {
      target(j) = filled;
    } else {
      fill(j);
      filled = target(j);
      filled_sub = sb;
    }
  }
}

}  // namespace

void read_daily_temperature(State& s) {
  s.gage_day_tmp_mx.fill(0.0f);
  s.gage_day_tmp_mn.fill(0.0f);
  for (int file = 1; file <= s.run_tmp_file_count; ++file) {
    const GaugeRange g = gauge_range(file, s.run_tmp_file_count, s.run_tmp_gages_per_file, s.run_tmp_gage_count);
    if (g.last < g.first) continue;
    TextInput* in = s.files.find_input(FileRole::tmp_gauge_file, file);
    if (!in) continue;
    FixedFields f(*in, day_record(*in, s.gage_tmp_first_read(file), s));
    f.tab(first_value_column);
    for (int k = g.first; k <= g.last; ++k) {
      s.gage_day_tmp_mx(k) = f.F(5, 1);
      s.gage_day_tmp_mn(k) = f.F(5, 1);
    }
  }

  // The residual chain advances every day, measured or not.
  for (int j = 1; j <= s.hru_total; ++j) generate_weather_residuals(s, j);

  int filled_sub = 0;
  float filled_mx = 0.0f;
  float filled_mn = 0.0f;
  for (int j = 1; j <= s.hru_total; ++j) {
    const int sb = s.hru_subbasin(j);
    const int g = s.sub_tmp_gage(sb);
    const float mx = s.gage_day_tmp_mx(g);
    const float mn = s.gage_day_tmp_mn(g);
    s.hru_tmp_mx(j) = mx;
    s.hru_tmp_mn(j) = mn;
    // A pair of zeros is an empty record; a pair that merely sums to 0 (5 / -5) is weather.
    const bool missing = mx < missing_below || mn < missing_below || (mx == 0.0f && mn == 0.0f);
    if (!missing) continue;
    if (sb != 0 && sb == filled_sub) {
      s.hru_tmp_mx(j) = filled_mx;
      s.hru_tmp_mn(j) = filled_mn;
    } else {
      generate_temperature(s, j);
      filled_mx = s.hru_tmp_mx(j);
      filled_mn = s.hru_tmp_mn(j);
      filled_sub = sb;
    }
  }
}

void read_daily_solar_radiation(State& s) {
  read_single_series(s, FileRole::solar_file, s.run_solar_first_read, std::max(0, s.run_solar_gage_count),
                     s.gage_day_solar);
  // Unless the day's rain is measured, it is drawn later from the previous day's wet/dry
  // state, which the day's zero rain must not overwrite here; the driver sets it then.
  const bool rain_known = s.run_precip_source == 1;
  for (int j = 1; j <= s.hru_total; ++j) {
    const int wet_dry = s.hru_wet_state(j);
    compute_daylength_and_max_radiation(s, j);
    if (!rain_known) s.hru_wet_state(j) = wet_dry;
  }
  assign_with_fill(
      s, s.hru_solar, [&](int sb) { return s.gage_day_solar(s.sub_solar_gage(sb)); },
      [&](int j) { generate_solar_radiation(s, j); });
}

void read_daily_humidity(State& s) {
  read_single_series(s, FileRole::humidity_file, s.run_humidity_first_read,
                     std::max(0, s.run_humidity_gage_count), s.gage_day_humidity);
  assign_with_fill(
      s, s.hru_rel_humidity,
      [&](int sb) {
        const float v = s.gage_day_humidity(s.sub_humidity_gage(sb));
        if (v < missing_below || (v > 0.0f && v < 1.0f)) return v;
        // Values of 1 or more, or 0 or less, are dew points, taken against the month's mean
        // generator temperature.
        const int m = s.month;
        const float tm = (s.wgn_tmp_mx_mean(m, sb) + s.wgn_tmp_mn_mean(m, sb)) * 0.5f;
        return saturation_vapor_pressure(v) / saturation_vapor_pressure(tm);
      },
      [&](int j) { generate_relative_humidity(s, j); });
}

void read_daily_wind_speed(State& s) {
  read_single_series(s, FileRole::wind_file, s.run_wind_first_read, std::max(0, s.run_wind_gage_count),
                     s.gage_day_wind);
  assign_with_fill(
      s, s.hru_wind_speed, [&](int sb) { return s.gage_day_wind(s.sub_wind_gage(sb)); },
      [&](int j) { generate_wind_speed(s, j); });
}

void read_daily_pet(State& s) {
  TextInput* in = s.files.find_input(FileRole::pet_file);
  if (!in) return;
  // The PET file must carry its dates: an undated record does not start the series.
  FixedFields f(*in, day_record(*in, s.run_pet_first_read, s, false));
  f.tab(first_value_column);
  s.pet_file_day_mm = f.F(5, 1);
}

}  // namespace zelm
