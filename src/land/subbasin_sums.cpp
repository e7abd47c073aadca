// The subbasin sums of the HRU days, the subbasin's hydrograph slot and the HRU period sums.
#include <algorithm>
#include <cmath>

#include "land/edge_of_field.hpp"
#include "land/subbasin_command.hpp"
#include "output/daily_outputs.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

float at_least(float& v, float floor) { return v = std::max(v, floor); }

void add_hru_sums(State& s, int j, int sub) {
  const float w = s.hru_sub_frac(j);
  const float ha10 = s.hru_area_ha(j) * 10.0f;
  s.sub_et(sub) += s.hru_day_et * w;
  s.sub_precip(sub) += s.hru_precip(j) * w;
  s.sub_snomelt(sub) += s.hru_day_snomelt * w;
  s.sub_pet(sub) += s.hru_day_pet * w;
  s.sub_sw_fc(sub) += s.hru_fc_mm(j) * w;
  s.sub_sw(sub) += s.sol_sw(j) * w;
  s.sub_perc(sub) += s.hru_perc(j) * w;
  s.sub_surq(sub) += s.hru_day_surq_cnt * w;
  s.sub_latq(sub) += s.hru_latq(j) * w;
  s.sub_gw_q(sub) += s.hru_gw_q(j) * w;
  s.sub_tile(sub) += s.hru_day_tile * w;
  s.sub_wyld(sub) += s.hru_wyld(j) * w;
  const int steps = s.dim.steps_per_day;
  // The step sums serve the step outflows alone. They carry what the HRU yields today: its
  // water above the base flow, in the shape of its step runoff (evenly without any), and its
  // sediment, in the shape of its step sediment (else of its step runoff). Sediment is in t:
  // it is not weighted by the HRU's share.
  if (s.bsn_rain_runoff_route_option >= 2 && steps >= 1) {
    for (int k = 1; k <= steps; ++k) s.sub_step_precip(sub, k) += s.hru_step_precip(k, j) * w;
    const float base = s.hru_latq(j) + s.hru_gw_q(j) + s.hru_day_tile + s.hru_gw_q_deep(j);
    const float quick = std::max(0.0f, s.hru_wyld(j) - std::max(0.0f, base));
    float runoff_shape = 0.0f, sed_shape = 0.0f;
    for (int k = 1; k <= steps; ++k) {
      runoff_shape += s.hru_day_step_surq(k) + s.hru_day_step_imperv_surq(k);
      sed_shape += s.hru_step_sed_t(k, j) + s.hru_day_step_urban_sed(k);
    }
    // The urban wash-off solids of the steps belong to the day's sediment too.
    float urban_sed = 0.0f;
    for (int k = 1; k <= steps; ++k) urban_sed += s.hru_day_step_urban_sed(k);
    const float sediment = s.hru_sed_yield(j) + urban_sed;
    const float even = 1.0f / static_cast<float>(steps);
    for (int k = 1; k <= steps; ++k) {
      const float runoff_k =
          runoff_shape > 0.0f ? (s.hru_day_step_surq(k) + s.hru_day_step_imperv_surq(k)) / runoff_shape : even;
      const float sed_k = sed_shape > 0.0f ? (s.hru_step_sed_t(k, j) + s.hru_day_step_urban_sed(k)) / sed_shape
                                           : runoff_k;
      const float q = quick * runoff_k * w;
      const float sed = sediment * sed_k;
      float& sq = s.hru_urban_bmp_flag(j) == 1 ? s.sub_bmp_step_surq(sub, k) : s.sub_step_surq(sub, k);
      float& ss = s.hru_urban_bmp_flag(j) == 1 ? s.sub_bmp_step_sed_t(sub, k) : s.sub_step_sed(sub, k);
      sq += q;
      ss += sed;
      if (sq < 1e-20f) sq = 0.0f;
      if (ss < 1e-20f) ss = 0.0f;
      s.sub_step_tmp(sub, k) +=
          hourly_air_temperature(s, static_cast<float>(k * s.run_step_minutes) / 60.0f, j) * w;
    }
  }

  s.sub_sed(sub) += s.hru_sed_yield(j);
  if (s.bsn_rain_runoff_route_option >= 2)
    for (int k = 1; k <= steps; ++k) s.sub_sed(sub) += s.hru_day_step_urban_sed(k);
  s.sub_sed_sand(sub) += s.hru_sed_sand(j);
  s.sub_sed_silt(sub) += s.hru_sed_silt(j);
  s.sub_sed_clay(sub) += s.hru_sed_clay(j);
  s.sub_sed_smag(sub) += s.hru_sed_smag(j);
  s.sub_sed_lag(sub) += s.hru_sed_lag(j);

  for (float* v : {&s.hru_no3_surq(j), &s.hru_no3_gw(j), &s.hru_no3_latq(j), &s.hru_solp_surq(j),
                   &s.hru_solp_gw(j), &s.hru_orgn(j), &s.hru_orgp(j), &s.hru_sed_minp_act(j),
                   &s.hru_sed_minp_sta(j)})
    at_least(*v, 1e-12f);
  if (s.hru_no3_latq(j) < 1e-6f) s.hru_no3_latq(j) = 0.0f;
  s.sub_no3_surq(sub) += s.hru_no3_surq(j) * w;
  s.sub_no3_latq(sub) += s.hru_no3_latq(j) * w;
  s.sub_no3_tile(sub) += s.hru_no3_tile(j) * w;
  s.sub_no3_gw(sub) += s.hru_no3_gw(j) * w;
  s.sub_solp_surq(sub) += s.hru_solp_surq(j) * w;
  s.sub_solp_gw(sub) += s.hru_solp_gw(j) * w;
  s.sub_solp_tile(sub) += s.hru_solp_tile(j) * w;
  s.sub_orgn(sub) += s.hru_orgn(j) * w;
  s.sub_orgp(sub) += s.hru_orgp(j) * w;
  s.sub_sed_minp_act(sub) += s.hru_sed_minp_act(j) * w;
  s.sub_sed_minp_sta(sub) += s.hru_sed_minp_sta(j) * w;
  const int p = s.bsn_routed_pst;
  if (p > 0 && p <= s.hru_pest_yield.upper(1)) {
    s.sub_pest_sol(sub) += s.hru_pest_yield(p, 1, j) + s.hru_pest_yield(p, 4, j);
    s.sub_pest_sorb(sub) += s.hru_pest_yield(p, 2, j);
  }
  const float share = s.hru_day_surq_frac;
  s.sub_chla(sub) += s.hru_day_surq_cnt * share * ha10 * s.hru_chla(j) * 1e-6f;
  s.sub_bactp(sub) += (s.hru_day_bactp_surq + s.hru_day_bactp_sed) * w;
  s.sub_bactlp(sub) += (s.hru_day_bactlp_surq + s.hru_day_bactlp_sed) * w;
  s.sub_cbod(sub) += s.hru_wyld(j) * share * ha10 * s.hru_cbod(j) * 0.001f;
  s.sub_disox(sub) += (s.hru_wyld(j) * share * ha10 * s.hru_disox(j) +
                       (1.0f - share) * s.hru_wyld(j) * ha10 * s.disox_saturation) *
                      0.001f;
  s.sub_water_temp(sub) += (0.75f * s.hru_tmp_av(j) + 5.0f) * s.hru_wyld(j) * w;
}

// Routes the subbasin's step runoff and sediment through its unit hydrograph; what passes
// the day's last step is released at the start of the next day.
void convolve_unit_hydrograph(State& s, int sub) {
  const int steps = s.dim.steps_per_day;
  const int len = std::min(s.sub_uh_len(sub), s.sub_uh_surq_carry.upper(2));
  auto& r = s.sub_uh_work_surq;
  auto& d = s.sub_uh_work_sed;
  const int used = std::min(steps + len, r.upper(1));
  for (int i = 1; i <= used; ++i) r(i) = d(i) = 0.0f;
  for (int k = 1; k <= steps; ++k)
    for (int m = 1; m <= len && k + m - 1 <= used; ++m) {
      r(k + m - 1) += s.sub_step_surq(sub, k) * s.sub_uh(sub, m);
      d(k + m - 1) += s.sub_step_sed(sub, k) * s.sub_uh(sub, m);
    }
  for (int m = 1; m <= len; ++m) {
    r(m) += s.sub_uh_surq_carry(sub, m);
    d(m) += s.sub_uh_sed_carry(sub, m);
  }
  for (int k = 1; k <= steps; ++k) {
    s.sub_step_surq(sub, k) = std::max(r(k), 0.0f);
    s.sub_step_sed(sub, k) = std::max(d(k), 0.0f);
  }
  for (int m = 1; m <= len; ++m) {
    s.sub_uh_surq_carry(sub, m) = steps + m <= used ? r(steps + m) : 0.0f;
    s.sub_uh_sed_carry(sub, m) = steps + m <= used ? d(steps + m) : 0.0f;
  }
}

void write_daily_slot(State& s, int sub, int slot, float area_ha) {
  for (int p = 1; p <= s.hyd_day.upper(1); ++p) s.hyd_day(p, slot) = 0.0f;
  const float a10 = area_ha * 10.0f;
  s.hyd_day(1, slot) = s.sub_water_temp(sub);
  s.hyd_day(2, slot) = s.sub_wyld(sub) * a10;
  s.hyd_day(3, slot) = s.sub_sed(sub);
  s.hyd_day(4, slot) = s.sub_orgn(sub) * area_ha;
  s.hyd_day(5, slot) = (s.sub_orgp(sub) + s.sub_sed_minp_sta(sub) + s.sub_sed_minp_act(sub)) * area_ha;
  s.hyd_day(6, slot) =
      (s.sub_no3_surq(sub) + s.sub_no3_latq(sub) + s.sub_no3_tile(sub) + s.sub_no3_gw(sub)) * area_ha;
  // Soluble P leaves with the tile water too: it joins the slot's soluble P.
  s.hyd_day(7, slot) = (s.sub_solp_surq(sub) + s.sub_solp_gw(sub) + s.sub_solp_tile(sub)) * area_ha;
  s.hyd_day(11, slot) = s.sub_pest_sol(sub);
  s.hyd_day(12, slot) = s.sub_pest_sorb(sub);
  s.hyd_day(13, slot) = s.sub_chla(sub);
  s.hyd_day(16, slot) = s.sub_cbod(sub);
  s.hyd_day(17, slot) = s.sub_disox(sub);
  const float water = s.hyd_day(2, slot);
  if (water > 0.1f) {
    s.hyd_day(18, slot) = s.sub_bactp(sub) * area_ha / water;
    s.hyd_day(19, slot) = s.sub_bactlp(sub) * area_ha / water;
  }
  s.hyd_day(23, slot) = s.sub_sed_sand(sub);
  s.hyd_day(24, slot) = s.sub_sed_silt(sub);
  s.hyd_day(25, slot) = s.sub_sed_clay(sub);
  s.hyd_day(26, slot) = s.sub_sed_smag(sub);
  s.hyd_day(27, slot) = s.sub_sed_lag(sub);
  s.hyd_day(29, slot) = s.sub_surq(sub) * a10;
  s.hyd_day(30, slot) = s.sub_latq(sub) * a10;
  s.hyd_day(31, slot) = s.sub_tile(sub) * a10;
  s.hyd_day(32, slot) = s.sub_gw_q(sub) * a10;
  for (int t = 1; t <= 6; ++t) s.hyd_run_totals(t, slot) += s.hyd_day(t + 1, slot);
  s.hyd_run_totals(7, slot) += s.hyd_day(11, slot);
  s.hyd_run_totals(8, slot) += s.hyd_day(12, slot);
}

// The slot's step outflows: the unit-hydrograph runoff plus the base flow, spread evenly or
// after the subbasin's step rain. The base flow is the day's water yield the step runoff did
// not carry into the unit hydrograph (`quick`, mm): groundwater, deep-aquifer return flow,
// lateral and tile flow. The loads are shared out by the steps' water, so that the steps
// carry the day's loads; the sediment classes follow the step sediment.
void write_step_slot(State& s, int sub, int slot, float area_ha, float quick) {
  const int steps = s.dim.steps_per_day;
  const float base = std::max(0.0f, s.sub_wyld(sub) - quick);
  // The subbasin's area-weighted step rain, not the last HRU's: every HRU yields base flow.
  float rain = 0.0f;
  for (int k = 1; k <= steps; ++k) rain += s.sub_step_precip(sub, k);
  const float n = static_cast<float>(steps);
  const float beta = s.BFLO_DIST;
  auto& depth = s.sub_uh_work_surq;  // free again after the convolution
  float all = 0.0f;
  for (int k = 1; k <= steps; ++k) {
    float q = s.sub_step_surq(sub, k);
    if (base <= 0.1f || rain <= 0.1f)
      q += base / n;
    else
      q += (beta * s.sub_step_precip(sub, k) / rain + (1.0f - beta) / n) * base;
    depth(k) = q;
    if (q > 0.0f) all += q;
  }
  const float day_sed = s.hyd_day(3, slot);
  for (int k = 1; k <= steps; ++k) {
    const float q = depth(k);
    s.sub_step_water_temp(sub, k) = 0.75f * s.sub_step_tmp(sub, k) + 5.0f;
    for (int p = 1; p <= s.hyd_step.upper(1); ++p) s.hyd_step(p, slot, k) = 0.0f;
    if (q <= 0.0f) continue;
    const float f = q / all;
    s.hyd_step(1, slot, k) = s.sub_step_water_temp(sub, k);
    s.hyd_step(2, slot, k) = q * area_ha * 10.0f;
    s.hyd_step(3, slot, k) = s.sub_step_sed(sub, k);
    if (day_sed > 0.0f)
      for (int p = 23; p <= 27; ++p) s.hyd_step(p, slot, k) = s.hyd_day(p, slot) * s.sub_step_sed(sub, k) / day_sed;
    for (int p : {4, 5, 6, 7, 11, 12, 13, 16, 17}) s.hyd_step(p, slot, k) = s.hyd_day(p, slot) * f;
    // Bacteria are counts per m3 of the slot's water: a step's water carries the day's concentration.
    s.hyd_step(18, slot, k) = s.hyd_day(18, slot);
    s.hyd_step(19, slot, k) = s.hyd_day(19, slot);
  }
}

void add_monthly_subbasin_sums(State& s, int sub, float area_ha) {
  const float v[18] = {s.sub_precip(sub),   s.sub_snomelt(sub),   s.sub_surq(sub),
                       s.sub_wyld(sub),     s.sub_pet(sub),       s.sub_et(sub),
                       area_ha > 0.0f ? s.sub_sed(sub) / area_ha : 0.0f,
                       s.sub_orgn(sub),     s.sub_orgp(sub),      s.sub_no3_surq(sub),
                       s.sub_solp_surq(sub), s.sub_gw_q(sub),     s.sub_perc(sub),
                       s.sub_sed_minp_act(sub) + s.sub_sed_minp_sta(sub),
                       s.sub_latq(sub),     s.sub_no3_latq(sub),  s.sub_no3_gw(sub),
                       s.sub_no3_tile(sub)};
  for (int e = 1; e <= 18; ++e) s.acc_sub_month(e, sub) += v[e - 1];
}

// The subbasin's water sums are plain area-weighted sums of its HRUs' water: an HRU without a
// plant yields its water like any other, so nothing is rescaled by the vegetated share.
void finish_subbasin(State& s, int sub) {
  const float area_ha = s.wshd_area_ha * s.sub_wshd_frac(sub);
  const int slot = s.cmd_cur_ic;
  const bool steps = s.bsn_rain_runoff_route_option >= 2;
  float quick = 0.0f;  // water the HRUs' step runoff brings into the unit hydrograph, mm
  if (steps) {
    for (int k = 1; k <= s.dim.steps_per_day; ++k) quick += s.sub_step_surq(sub, k) + s.sub_bmp_step_surq(sub, k);
    simulate_subbasin_urban_bmps(s);
    for (int k = 1; k <= s.dim.steps_per_day; ++k) {
      s.sub_step_surq(sub, k) += s.sub_bmp_step_surq(sub, k);
      s.sub_step_sed(sub, k) += s.sub_bmp_step_sed_t(sub, k);
    }
    convolve_unit_hydrograph(s, sub);
  }
  s.sub_water_temp(sub) = s.sub_wyld(sub) > 0.1f ? s.sub_water_temp(sub) / s.sub_wyld(sub) : 0.0f;
  if (slot < 1 || slot > s.hyd_day.upper(2)) return;
  write_daily_slot(s, sub, slot, area_ha);
  if (steps) write_step_slot(s, sub, slot, area_ha, quick);
  if (s.year_index > s.run_skip_years) {
    add_monthly_subbasin_sums(s, sub, area_ha);
    if (s.run_print_code == 1) write_subbasin_daily_output(s);
  }
}

}  // namespace

float hourly_air_temperature(State& s, float hour, int j) {
  if (hour == 3.0f) s.hru_hour3_tmp_mn(j) = s.hru_tmp_mn(j);
  if (hour == 15.0f) s.hru_hour15_tmp_mx(j) = s.hru_tmp_mx(j);
  const float tx = s.hru_hour15_tmp_mx(j);
  const float tn = s.hru_hour3_tmp_mn(j);
  return 0.5f * (tx + tn + (tx - tn) * std::cos(0.2618f * (hour - 15.0f)));
}

void sum_hru_into_subbasin(State& s) {
  const int j = s.current_hru;
  const int sub = s.cmd_cur_inum1;
  const bool counted = s.year_index > s.run_skip_years;
  if ((s.run_print_code == 1 || s.run_print_code == 3) && counted) {
    write_hru_daily_output(s);
    write_hru_waterbody_daily_output(s);
  }
  add_hru_sums(s, j, sub);
  if (s.sub_hru_index == s.sub_hru_count(sub)) finish_subbasin(s, sub);
  s.hru_sa_irr(j) = 0.0f;
  s.hru_da_irr(j) = 0.0f;
  s.pot_inflow_mm(j) = 0.0f;
  s.pot_sed_in_t(j) = 0.0f;
  s.pot_sand_in_t(j) = 0.0f;
  s.pot_silt_in_t(j) = 0.0f;
  s.pot_clay_in_t(j) = 0.0f;
  s.pot_smag_in_t(j) = 0.0f;
  s.pot_lag_in_t(j) = 0.0f;
}

}  // namespace zelm
