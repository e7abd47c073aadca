// Times of concentration, lag fractions and the sub-daily unit hydrographs of the subbasins.
#include <algorithm>
#include <cmath>

#include "input/derived_parameters.hpp"
#include "io/messages.hpp"
#include "route/channel_hydraulics.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Channel part of a time of concentration (h) for a length (km) over an area (km2).
float channel_time_hr(float length_km, float manning_n, float area_km2, float slope) {
  return 0.62f * length_km * std::pow(manning_n, 0.75f) /
         (std::pow(area_km2, 0.125f) * std::pow(slope, 0.375f));
}

// Step length in hours; a sub-daily run without a step length falls back to the day.
float step_hours(const State& s) { return s.run_step_minutes > 0 ? s.run_step_minutes / 60.0f : 24.0f; }

}  // namespace

int build_unit_hydrograph(State& s, int sub) {
  const float minutes = static_cast<float>(s.run_step_minutes);
  const float tb = std::min(0.6f * s.sub_tc_hr(sub) + 0.5f + s.bsn_uh_tb_adj_hr, 48.0f);
  const float tp = 0.375f * tb;
  int nb = static_cast<int>(std::ceil(tb * 60.0f / minutes));
  int np = static_cast<int>(tp * 60.0f / minutes);
  if (np == 0) np = 1;
  if (nb == np) nb += 1;

  int len = 0;
  float previous = 0.0f;
  if (s.bsn_uh_type == 1) {
    len = nb;
    for (int i = 1; i <= nb; ++i) {
      float y = i < np ? static_cast<float>(i) / np : static_cast<float>(nb - i) / (nb - np);
      y = std::max(y, 0.0f);
      s.sub_uh(sub, i) = (previous + y) / 2.0f;
      previous = y;
    }
  } else {
    const float alpha = s.bsn_uh_gamma_alpha;
    const int most = 2 * s.dim.steps_per_day;
    for (int i = 1;; ++i) {
      const float x = static_cast<float>(i) / np;
      const float y = std::max(std::pow(x, alpha) * std::exp((1.0f - x) * alpha), 0.0f);
      s.sub_uh(sub, i) = (previous + y) / 2.0f;
      previous = y;
      len = i;
      // The tail ends once it has decayed; the rising limb always reaches the peak.
      if (i >= np && y <= 0.0001f) break;
      if (i + 1 > most) {
        s.files.console().line(msg::unit_hydrograph_too_long);
        break;
      }
    }
  }

  double sum = 0.0;
  for (int i = 1; i <= len; ++i) sum += s.sub_uh(sub, i);
  for (int i = 1; i <= len; ++i) s.sub_uh(sub, i) = static_cast<float>(s.sub_uh(sub, i) / sum);
  s.sub_uh_len(sub) = len;
  return len;
}

void initialize_runoff_timing_and_unit_hydrographs(State& s) {
  for (int j = 1; j <= s.hru_total; ++j) {
    const int sub = s.hru_subbasin(j);
    const float n = s.rch_manning_n(1, sub);
    const float slope = s.rch_slope(1, sub);

    const float t_ov = 0.0556f * std::pow(s.hru_slope_len_m(j) * s.hru_ovrlnd_n(j), 0.6f) / std::pow(s.hru_slope(j), 0.3f);
    s.hru_tc_ovrlnd_hr(j) = t_ov;
    const float length = s.hru_trib_len_km(j);
    // Every HRU overwrites it: the subbasin keeps the time with its last HRU's overland part.
    s.sub_tc_hr(sub) = t_ov + channel_time_hr(length, n, s.wshd_area_km2 * s.sub_wshd_frac(sub), slope);
    s.hru_trib_len_km(j) = length * s.hru_wshd_frac(j) / s.sub_wshd_frac(sub);
    const float tc = t_ov + channel_time_hr(s.hru_trib_len_km(j), n, s.wshd_area_km2 * s.hru_wshd_frac(j), slope);
    s.hru_tc_hr(j) = tc;
    s.hru_tc_ratio_fact(j) = s.sub_tc_hr(sub) > 0.0f ? std::min(0.95f, std::sqrt(tc / s.sub_tc_hr(sub))) : 0.95f;

    // A time of concentration of 0 (no overland roughness, no tributary) releases at once.
    if (s.run_variant == 2 || tc <= 0.0f) {
      s.hru_surlag_frac(j) = 1.0f;
    } else if (s.bsn_rain_runoff_route_option <= 1) {
      s.hru_surlag_frac(j) = 1.0f - std::exp(-s.bsn_surlag / tc);
    } else {
      s.hru_surlag_frac(j) = 1.0f - std::exp(-s.bsn_surlag / (tc / step_hours(s)));
    }

    float travel_days = s.hru_latq_lag_frac(j);
    if (travel_days <= 0.0f) {
      float most_conductive = 0.0f;
      for (int k = 1; k <= s.hru_layer_count(j); ++k) most_conductive = std::max(most_conductive, s.sol_ksat(k, j));
      travel_days = 10.4f * s.hru_lat_slope_len_m(j) / most_conductive;
    }
    s.hru_latq_lag_frac(j) = 1.0f - std::exp(-1.0f / travel_days);

    // Drains with a lag of 0.01 h or less release their water the same day: without this the
    // fraction would be 0 and the drained water would stay in the lag store.
    if (s.hru_drain_layer(j) > 0) {
      s.hru_tile_lag_frac(j) = s.hru_drain_lag_hr(j) > 0.01f ? 1.0f - std::exp(-24.0f / s.hru_drain_lag_hr(j)) : 1.0f;
    } else {
      s.hru_tile_lag_frac(j) = 0.0f;
    }

    if (s.rch_length_km(sub) > 0.0f && sub <= s.rch_hydraulics.upper(2)) update_channel_hydraulics(s, sub);

    if (j == s.sub_first_hru(sub)) {
      if (s.rch_bank_alpha(sub) <= 0.0f) s.rch_bank_alpha(sub) = s.hru_gw_alpha(j);
      s.rch_bank_recession_factor(sub) = std::exp(-s.rch_bank_alpha(sub));
    }
  }

  if ((s.bsn_rain_runoff_route_option == 2 || s.bsn_rain_runoff_route_option == 3) && s.run_step_minutes > 0 &&
      s.dim.steps_per_day > 0) {
    for (int sub = 1; sub <= s.subbasin_total; ++sub) build_unit_hydrograph(s, sub);
  }
}

}  // namespace zelm
