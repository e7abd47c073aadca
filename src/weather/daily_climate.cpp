// The day's weather of every HRU: measured series by their input codes, generated series
// drawn once per subbasin, then the subbasin's climate-change adjustments and the lapse of
// temperature and precipitation over its elevation bands.
#include <algorithm>

#include "state/capacities.hpp"
#include "state/state.hpp"
#include "weather/climate.hpp"
#include "weather/weather.hpp"

namespace zelm {

namespace {

constexpr int measured = 1;
constexpr int generated = 2;
constexpr int pet_penman_monteith = 1;
constexpr int pet_from_file = 3;

void read_measured_series(State& s) {
  if (s.run_precip_source == measured) read_daily_precipitation(s);
  if (s.run_tmp_source == measured) read_daily_temperature(s);
  if (s.run_solar_source == measured) read_daily_solar_radiation(s);
  if (s.run_humidity_source == measured) read_daily_humidity(s);
  if (s.run_wind_source == measured && s.bsn_pet_method == pet_penman_monteith)
    read_daily_wind_speed(s);
  else if (s.bsn_pet_method == pet_from_file)
    read_daily_pet(s);
}

// The generated series of HRU j, drawn in the order the generators depend on each other.
void generate_series(State& s, int j) {
  if (s.run_precip_source == generated) {
    generate_precipitation(s, j);
    // Measured radiation set the wet/dry state before the day's rain was drawn; without
    // this the chain would start every day from a dry day.
    if (s.run_solar_source != generated) s.hru_wet_state(j) = s.hru_precip(j) < 0.1f ? 1 : 2;
  }
  if (s.run_tmp_source == generated) {
    generate_weather_residuals(s, j);
    generate_temperature(s, j);
  }
  if (s.run_solar_source == generated) {
    compute_daylength_and_max_radiation(s, j);
    generate_solar_radiation(s, j);
  }
  if (s.run_humidity_source == generated) generate_relative_humidity(s, j);
  if (s.run_wind_source == generated && s.bsn_pet_method == pet_penman_monteith) generate_wind_speed(s, j);
}

// HRU j takes the generated series of HRU `from`, the first HRU of its subbasin.
void copy_series(State& s, int from, int j) {
  const int steps = s.dim.steps_per_day;
  if (s.run_tmp_source == generated) {
    s.hru_tmp_mx(j) = s.hru_tmp_mx(from);
    s.hru_tmp_mn(j) = s.hru_tmp_mn(from);
  }
  if (s.run_precip_source == generated) {
    s.hru_precip(j) = s.hru_precip(from);
    if (s.run_solar_source != generated) s.hru_wet_state(j) = s.hru_wet_state(from);
    if (s.bsn_rain_runoff_route_option > 1)
      for (int t = 1; t <= steps; ++t) s.hru_step_precip(t, j) = s.hru_step_precip(t, from);
  }
  if (s.run_humidity_source == generated) s.hru_rel_humidity(j) = s.hru_rel_humidity(from);
  if (s.run_solar_source == generated) {
    s.hru_solar(j) = s.hru_solar(from);
    s.hru_rad_max(j) = s.hru_rad_max(from);
    s.hru_daylength(j) = s.hru_daylength(from);
    s.hru_wet_state(j) = s.hru_wet_state(from);
    for (int t = 1; t <= steps; ++t) s.hru_step_rad_frac(t, j) = s.hru_step_rad_frac(t, from);
  }
  if (s.run_wind_source == generated) s.hru_wind_speed(j) = s.hru_wind_speed(from);
}

void apply_climate_change(State& s, int j) {
  const int sb = s.hru_subbasin(j);
  const int m = s.month;
  const int steps = s.dim.steps_per_day;
  const float factor = 1.0f + s.sub_cc_precip_pct(sb, m) / 100.0f;
  s.hru_precip(j) = std::max(0.0f, s.hru_precip(j) * factor);
  for (int t = 1; t <= steps; ++t) s.hru_step_precip(t, j) = std::max(0.0f, s.hru_step_precip(t, j) * factor);
  const float dt = s.sub_cc_tmp_add(sb, m);
  s.hru_tmp_mx(j) += dt;
  s.hru_tmp_mn(j) += dt;
  s.hru_tmp_av(j) += dt;
  s.hru_solar(j) = std::max(0.0f, s.hru_solar(j) + s.sub_cc_solar_add(sb, m));
  s.hru_rel_humidity(j) = std::clamp(s.hru_rel_humidity(j) + s.sub_cc_humidity_add(sb, m), 0.01f, 0.99f);
}

// Temperature and precipitation of each band shifted by the lapse rates from the elevation
// the values were measured or generated at; the HRU's values become the bands' weighted sums.
void apply_elevation_bands(State& s, int j) {
  const int sb = s.hru_subbasin(j);
  if (!(s.sub_band_elev_m(1, sb) > 0.0f && s.sub_band_frac(1, sb) > 0.0f)) return;
  const float tmp_ref = s.run_tmp_source == measured ? static_cast<float>(s.gage_tmp_elev_m(s.sub_tmp_gage(sb)))
                                                     : s.wgn_elev_m(sb);
  const float precip_ref = s.run_precip_source == measured
                               ? static_cast<float>(s.gage_precip_elev_m(s.sub_precip_gage(sb)))
                               : s.wgn_elev_m(sb);
  const float p = s.hru_precip(j);
  int bands = 0;
  float shift_sum = 0.0f;
  while (bands < cap::elevation_bands && s.sub_band_frac(bands + 1, sb) >= 0.0f) {
    const int b = ++bands;
    const float elev = s.sub_band_elev_m(b, sb);
    const float d_tmp = (elev - tmp_ref) * s.sub_tmp_lapse(sb) / 1000.0f;
    const float d_precip = (elev - precip_ref) * s.sub_precip_lapse(sb) / 1000.0f;
    s.hru_band_tmp_av(b, j) = s.hru_tmp_av(j) + d_tmp;
    s.hru_band_tmp_mx(b, j) = s.hru_tmp_mx(j) + d_tmp;
    s.hru_band_tmp_mn(b, j) = s.hru_tmp_mn(j) + d_tmp;
    if (p > 0.01f) s.hru_band_precip(b, j) = std::max(0.0f, p + d_precip);
    shift_sum += d_precip * s.sub_band_frac(b, sb);
  }
  const float ratio = p >= 0.01f ? shift_sum / p : 0.0f;
  float tav = 0.0f, tmx = 0.0f, tmn = 0.0f, precip = 0.0f;
  for (int b = 1; b <= bands; ++b) {
    const float f = s.sub_band_frac(b, sb);
    tav += s.hru_band_tmp_av(b, j) * f;
    tmx += s.hru_band_tmp_mx(b, j) * f;
    tmn += s.hru_band_tmp_mn(b, j) * f;
    precip += s.hru_band_precip(b, j) * f;
  }
  s.hru_tmp_av(j) = tav;
  s.hru_tmp_mx(j) = tmx;
  s.hru_tmp_mn(j) = tmn;
  s.hru_precip(j) = precip;
  const int steps = s.dim.steps_per_day;
  for (int t = 1; t <= steps; ++t)
    if (s.hru_step_precip(t, j) > 0.01f)
      s.hru_step_precip(t, j) = std::max(0.0f, s.hru_step_precip(t, j) * (1.0f + ratio));
}

}  // namespace

void set_daily_climate(State& s) {
  read_measured_series(s);

  int from = 0;
  for (int j = 1; j <= s.hru_total; ++j) {
    const int sb = s.hru_subbasin(j);
    if (from != 0 && sb != 0 && sb == s.hru_subbasin(from)) {
      copy_series(s, from, j);
    } else {
      generate_series(s, j);
      from = j;
    }
    s.hru_tmp_av(j) = (s.hru_tmp_mx(j) + s.hru_tmp_mn(j)) * 0.5f;
  }

  for (int j = 1; j <= s.hru_total; ++j) {
    apply_climate_change(s, j);
    apply_elevation_bands(s, j);
  }
}

}  // namespace zelm
