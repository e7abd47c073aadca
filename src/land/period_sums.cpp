// The HRU's day in the monthly, watershed, forecast and pesticide tables.
#include <algorithm>
#include <cmath>

#include "land/subbasin_command.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

void add_hru_month(State& s, int j) {
  const float ha = s.hru_area_ha(j);
  auto& a = s.acc_hru_month;
  const struct {
    int e;
    float v;
  } items[] = {
      {1, s.hru_precip(j)},         {2, s.hru_day_snofall},       {3, s.hru_day_snomelt},
      {4, s.hru_day_surq_cnt},      {5, s.hru_latq(j)},           {6, s.hru_gw_q(j)},
      {7, s.hru_day_revap},         {8, s.hru_day_da_rchg},       {9, s.hru_gw_rchg(j)},
      {10, s.hru_wyld(j)},          {11, s.hru_perc(j)},          {12, s.hru_day_et},
      {13, s.hru_day_tloss},        {14, ha > 0.0f ? s.hru_sed_yield(j) / ha : 0.0f},
      {15, s.hru_day_plant_et},     {16, s.hru_day_soil_et},      {17, s.hru_day_ncfrt},
      {18, s.hru_day_pcfrt},        {19, s.hru_surq_gen(j)},      {20, s.hru_daily_cn(j)},
      {21, s.hru_sw_init(j)},       {23, s.hru_sa_irr(j)},        {24, s.hru_da_irr(j)},
      {25, s.hru_day_pet},          {26, s.hru_day_ngrz},         {27, s.hru_day_pgrz},
      {28, s.hru_day_nauto},        {29, s.hru_day_pauto},        {30, s.sol_tmp(2, j)},
      {31, 1.0f - s.hru_water_stress_factor(j)}, {32, 1.0f - s.hru_temp_stress_factor(j)},
      {33, 1.0f - s.hru_n_stress_factor(j)},     {34, 1.0f - s.hru_p_stress_factor(j)},
      {35, s.hru_orgn(j)},          {36, s.hru_orgp(j)},          {37, s.hru_no3_surq(j)},
      {38, s.hru_no3_latq(j)},      {39, s.hru_solp_surq(j)},     {40, s.hru_n_uptake(j)},
      {41, s.hru_no3_leached(j)},   {42, s.hru_p_uptake(j)},      {43, s.hru_day_labile_active_p},
      {44, s.hru_day_active_stable_p}, {45, s.hru_day_n_app},     {46, s.hru_day_p_app},
      {47, s.hru_day_nfix},         {48, s.wdntl},                {49, s.hru_day_humus_orgn_min},
      {50, s.hru_day_active_stable_orgn}, {51, s.hru_day_humus_orgp_min}, {52, s.hru_day_fresh_orgn_min},
      {53, s.hru_day_fresh_orgp_min}, {54, s.hru_day_nrain},      {55, s.hru_tmp_mx(j)},
      {56, s.hru_tmp_mn(j)},        {57, s.hru_tmp_av(j)},        {58, s.hru_solar(j)},
      {61, s.hru_day_usle},         {62, s.hru_day_tile},
      {63, s.hru_day_bactp_surq + s.hru_day_bactp_sed},
      {64, s.hru_day_bactlp_surq + s.hru_day_bactlp_sed},
      {65, s.hru_no3_gw(j)},        {66, s.hru_solp_gw(j)},
      {67, s.hru_sed_minp_act(j) + s.hru_sed_minp_sta(j)},
      {68, s.hru_no3_tile(j)},      {69, s.hru_no3_latq(j)},      {70, s.hru_gw_q_deep(j)},
      {71, s.hru_latq(j) - s.hru_day_latq_to_pnd - s.hru_day_latq_to_wet},
  };
  for (const auto& it : items) a(it.e, j) += it.v;
}

void add_water_body_month(State& s, int j) {
  const float ha = s.hru_area_ha(j);
  const float ha10 = ha * 10.0f;
  if (ha <= 0.0f) return;
  const float v[21] = {s.pnd_day_evap_m3 / ha10,  s.pnd_day_seep_m3 / ha10,   s.pnd_day_precip_m3 / ha10,
                       s.pnd_day_inflow_m3 / ha10, s.pnd_day_sed_in_t / ha,   s.pnd_day_outflow_m3 / ha10,
                       s.pnd_day_sed_out_t / ha,  s.wet_day_precip_m3 / ha10, s.wet_day_inflow_m3 / ha10,
                       s.wet_day_sed_in_t / ha,   s.wet_day_evap_m3 / ha10,   s.wet_day_seep_m3 / ha10,
                       s.wet_day_outflow_m3 / ha10, s.wet_day_sed_out_t / ha, s.pot_day_precip_mm,
                       s.pot_day_evap_mm,         s.pot_day_seep_mm,          s.pot_day_outflow_mm,
                       s.pot_inflow_mm(j),        s.pot_sed_in_t(j) / ha,     s.pot_day_sed_out_t / ha};
  for (int e = 1; e <= 21; ++e) s.acc_wtr_month(e, j) += v[e - 1];
}

void add_watershed_day(State& s, int j) {
  const float w = s.hru_wshd_frac(j);
  auto& d = s.wshd_day_values;
  const struct {
    int e;
    float v;
  } items[] = {
      {1, s.hru_precip(j) * w},  {3, s.hru_surq_gen(j) * w},   {4, s.hru_latq(j) * w},
      {5, s.hru_perc(j) * w},    {6, s.hru_wyld(j) * w},       {7, s.hru_day_et * w},
      {8, s.hru_tmp_mx(j) * w},  {9, s.hru_tmp_mn(j) * w},     {12, s.hru_sed_yield(j)},
      {13, s.pnd_day_sed_in_t},  {14, s.pnd_day_sed_out_t},    {15, s.pnd_day_sed_settled_t},
      {16, s.wet_day_sed_in_t},  {17, s.wet_day_sed_out_t},    {18, s.wet_day_sed_settled_t},
      {19, s.pnd_day_evap_m3},   {20, s.pnd_day_seep_m3},      {21, s.pnd_day_precip_m3},
      {22, s.pnd_day_inflow_m3}, {23, s.pnd_day_outflow_m3},   {24, s.wet_day_evap_m3},
      {25, s.wet_day_seep_m3},   {26, s.wet_day_precip_m3},    {27, s.wet_day_inflow_m3},
      {28, s.wet_day_outflow_m3}, {33, s.pnd_day_inflow_m3 - s.pnd_day_outflow_m3},
      {35, s.sol_sw(j) * w},     {36, s.hru_day_snomelt * w},  {37, s.hru_day_snow_subl_mm * w},
      {38, s.hru_day_tloss * w}, {39, s.hru_day_snofall * w},  {40, s.hru_orgn(j) * w},
      {41, s.hru_orgp(j) * w},   {42, s.hru_no3_surq(j) * w},  {43, s.hru_solp_surq(j) * w},
      {44, s.hru_n_uptake(j) * w}, {45, s.hru_no3_latq(j) * w}, {46, s.hru_no3_leached(j) * w},
      {104, s.hru_gw_q(j) * w},  {105, s.hru_day_revap * w},   {106, s.hru_day_da_rchg * w},
      {107, s.hru_gw_rchg(j) * w}, {108, s.hru_day_pet * w},   {109, s.hru_day_tile * w},
      {110, s.hru_no3_gw(j) * w}, {111, s.hru_no3_tile(j) * w}, {113, s.hru_gw_q_deep(j) * w},
  };
  // The printed day values show 0 for a value that is not a number; the state itself is
  // checked by the tests. Only the values just added can have become one.
  for (const auto& it : items) {
    if (it.e > d.upper(1)) continue;
    float& v = d(it.e);
    v += it.v;
    if (std::isnan(v)) v = 0.0f;
  }
}

void add_forecast_day(State& s, int j) {
  const float w = s.hru_wshd_frac(j);
  if (j == 1) ++s.wshd_forecast_day_count;
  const float v[16] = {s.hru_precip(j),  s.hru_day_snofall, s.hru_day_snomelt, s.hru_day_snow_subl_mm,
                       s.hru_day_surq_cnt + s.hru_day_tloss, s.hru_latq(j), s.hru_day_tile, s.hru_gw_q(j),
                       s.hru_day_revap, s.hru_day_da_rchg, s.hru_gw_rchg(j), s.hru_wyld(j),
                       s.hru_perc(j), s.hru_day_et, s.hru_day_pet, s.hru_day_tloss};
  for (int e = 1; e <= 16; ++e) s.wshd_forecast_sums(e) += v[e - 1] * w;
}

void add_pesticide_loads(State& s, int j) {
  if (s.hru_pest_flag(j) != 1) return;
  const float ha = s.hru_area_ha(j);
  const float w = s.hru_wshd_frac(j);
  const int used = std::min(s.pst_used_count, s.hru_pest_surq.upper(1));
  for (int p = 1; p <= used; ++p) {
    const float surq = s.hru_pest_surq(p, j);
    const float sed = s.hru_pest_sed(p, j);
    s.hru_pest_yield(p, 1, j) = surq * 1e6f * ha;
    s.hru_pest_yield(p, 2, j) = sed * 1e6f * ha;
    s.hru_pest_yield(p, 3, j) = (surq + sed) * 1e6f;
    s.hru_pest_yield(p, 4, j) = s.hru_day_pest_latq(p) * 1e6f * ha;
    s.wshd_day_pest_values(p, 1) += surq * w * 1e6f;
    s.wshd_day_pest_values(p, 2) += sed * w * 1e6f;
    s.wshd_day_pest_values(p, 3) += s.hru_day_pest_perc(p) * w;
    s.wshd_day_pest_values(p, 4) += s.hru_day_pest_latq(p) * w;
  }
}

}  // namespace

void accumulate_hru_period_sums(State& s) {
  if (s.year_index <= s.run_skip_years) return;
  const int j = s.current_hru;
  add_hru_month(s, j);
  add_water_body_month(s, j);
  // The watershed lines of every pass, forecast period included, are printed: they are filled
  // in all of them (the forecast sums are a table of their own).
  add_watershed_day(s, j);
  if (s.forecast_on == 1) add_forecast_day(s, j);
  add_pesticide_loads(s, j);
}

}  // namespace zelm
