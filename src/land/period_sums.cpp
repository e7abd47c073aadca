// The HRU's day in the monthly, watershed, forecast and pesticide tables.
#include <algorithm>
#include <cmath>

#include "land/subbasin_command.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Adds the day to the running sums of acc_hru_month. Temperatures, the curve number and soil water
// are summed just like the flows, so an element holds a sum of daily values, not a mean. Elements
// 22, 59 and 60 are not touched here.
void add_hru_month(State& s, int j) {
  const float ha = s.hru_area_ha(j);
  // The HRU's column of the table, element e at a[e - 1].
  float* const a = s.acc_hru_month.column(j).data();
  // Element numbers start at 1 and go through a raw pointer with no bounds test, so the table
  // needs at least 71 elements per HRU: add(71, v) writes a[70].
  const auto add = [a](int e, float v) { a[e - 1] += v; };
  add(1, s.hru_precip(j));
  add(2, s.hru_day_snofall);
  add(3, s.hru_day_snomelt);
  add(4, s.hru_day_surq_cnt);
  add(5, s.hru_latq(j));
  add(6, s.hru_gw_q(j));
  add(7, s.hru_day_revap);
  add(8, s.hru_day_da_rchg);
  add(9, s.hru_gw_rchg(j));
  add(10, s.hru_wyld(j));
  add(11, s.hru_perc(j));
  add(12, s.hru_day_et);
  add(13, s.hru_day_tloss);
  // The yield is for the whole HRU and the table wants it per hectare: 6 t from 3 ha adds 2. An
  // HRU without area adds 0 instead of dividing by zero.
  add(14, ha > 0.0f ? s.hru_sed_yield(j) / ha : 0.0f);
  add(15, s.hru_day_plant_et);
  add(16, s.hru_day_soil_et);
  add(17, s.hru_day_ncfrt);
  add(18, s.hru_day_pcfrt);
  add(19, s.hru_surq_gen(j));
  add(20, s.hru_daily_cn(j));
  add(21, s.hru_sw_init(j));
  add(23, s.hru_sa_irr(j));
  add(24, s.hru_da_irr(j));
  add(25, s.hru_day_pet);
  add(26, s.hru_day_ngrz);
  add(27, s.hru_day_pgrz);
  add(28, s.hru_day_nauto);
  add(29, s.hru_day_pauto);
  add(30, s.sol_tmp(2, j));
  // A stress factor of 1 means no stress, so its complement is summed: a factor of 0.7 adds 0.3
  // and an unstressed day adds nothing.
  add(31, 1.0f - s.hru_water_stress_factor(j));
  add(32, 1.0f - s.hru_temp_stress_factor(j));
  add(33, 1.0f - s.hru_n_stress_factor(j));
  add(34, 1.0f - s.hru_p_stress_factor(j));
  add(35, s.hru_orgn(j));
  add(36, s.hru_orgp(j));
  add(37, s.hru_no3_surq(j));
  add(38, s.hru_no3_latq(j));
  add(39, s.hru_solp_surq(j));
  add(40, s.hru_n_uptake(j));
  add(41, s.hru_no3_leached(j));
  add(42, s.hru_p_uptake(j));
  add(43, s.hru_day_labile_active_p);
  add(44, s.hru_day_active_stable_p);
  add(45, s.hru_day_n_app);
  add(46, s.hru_day_p_app);
  add(47, s.hru_day_nfix);
  add(48, s.wdntl);
  add(49, s.hru_day_humus_orgn_min);
  add(50, s.hru_day_active_stable_orgn);
  add(51, s.hru_day_humus_orgp_min);
  add(52, s.hru_day_fresh_orgn_min);
  add(53, s.hru_day_fresh_orgp_min);
  add(54, s.hru_day_nrain);
  add(55, s.hru_tmp_mx(j));
  add(56, s.hru_tmp_mn(j));
  add(57, s.hru_tmp_av(j));
  add(58, s.hru_solar(j));
  add(61, s.hru_day_usle);
  add(62, s.hru_day_tile);
  add(63, s.hru_day_bactp_surq + s.hru_day_bactp_sed);
  add(64, s.hru_day_bactlp_surq + s.hru_day_bactlp_sed);
  add(65, s.hru_no3_gw(j));
  add(66, s.hru_solp_gw(j));
  add(67, s.hru_sed_minp_act(j) + s.hru_sed_minp_sta(j));
  add(68, s.hru_no3_tile(j));
  add(69, s.hru_no3_latq(j));
  add(70, s.hru_gw_q_deep(j));
  add(71, s.hru_latq(j));  // already net of the pond's and the wetland's shares
}

void add_water_body_month(State& s, int j) {
  const float ha = s.hru_area_ha(j);
  // One mm of water over one hectare is 10 m3, so dividing a volume by ha10 gives mm: 50 m3 on 2
  // ha is 50 / 20 = 2.5 mm.
  const float ha10 = ha * 10.0f;
  if (ha <= 0.0f) return;
  // The position in this list fixes the table element, v[0] going to element 1, so a value
  // inserted in the middle would shift those after it. Pothole water is already in mm and goes in
  // undivided; sediment in t becomes t/ha.
  const float v[21] = {s.pnd_day_evap_m3 / ha10,  s.pnd_day_seep_m3 / ha10,   s.pnd_day_precip_m3 / ha10,
                       s.pnd_day_inflow_m3 / ha10, s.pnd_day_sed_in_t / ha,   s.pnd_day_outflow_m3 / ha10,
                       s.pnd_day_sed_out_t / ha,  s.wet_day_precip_m3 / ha10, s.wet_day_inflow_m3 / ha10,
                       s.wet_day_sed_in_t / ha,   s.wet_day_evap_m3 / ha10,   s.wet_day_seep_m3 / ha10,
                       s.wet_day_outflow_m3 / ha10, s.wet_day_sed_out_t / ha, s.pot_day_precip_mm,
                       s.pot_day_evap_mm,         s.pot_day_seep_mm,          s.pot_day_outflow_mm,
                       s.pot_inflow_mm(j),        s.pot_day_sed_in_t / ha,    s.pot_day_sed_out_t / ha};
  for (int e = 1; e <= 21; ++e) s.acc_wtr_month(e, j) += v[e - 1];
}

// Depths, per-hectare loads and temperatures are weighted by the HRU's share of the watershed, so
// that adding up the HRUs gives a watershed mean: 10 mm on a share of 0.25 adds 2.5. Volumes in m3
// and sediment in t go in whole, because they add up to watershed totals as they are.
void add_watershed_day(State& s, int j) {
  const float w = s.hru_wshd_frac(j);
  auto& d = s.wshd_day_values;
  const int top = d.upper(1);
  float* const values = d.data();  // element e at values[e - 1]
  // The printed day values show 0 for a value that is not a number; the state itself is
  // checked by the tests. Only the values just added can have become one.
  const auto add = [&s, values, top](int e, float v) {
    // A table shorter than the highest element number drops the values past its end instead of
    // writing out of bounds.
    if (e > top) return;
    add_to_sum_or_zero(s, values[e - 1], v);
  };
  add(1, s.hru_precip(j) * w);
  add(3, s.hru_surq_gen(j) * w);
  add(4, s.hru_latq(j) * w);
  add(5, s.hru_perc(j) * w);
  add(6, s.hru_wyld(j) * w);
  add(7, s.hru_day_et * w);
  add(8, s.hru_tmp_mx(j) * w);
  add(9, s.hru_tmp_mn(j) * w);
  // Unweighted, since the yield is already the HRU's total mass; weighting it would count the area
  // twice.
  add(12, s.hru_sed_yield(j));
  add(13, s.pnd_day_sed_in_t);
  add(14, s.pnd_day_sed_out_t);
  add(15, s.pnd_day_sed_settled_t);
  add(16, s.wet_day_sed_in_t);
  add(17, s.wet_day_sed_out_t);
  add(18, s.wet_day_sed_settled_t);
  add(19, s.pnd_day_evap_m3);
  add(20, s.pnd_day_seep_m3);
  add(21, s.pnd_day_precip_m3);
  add(22, s.pnd_day_inflow_m3);
  add(23, s.pnd_day_outflow_m3);
  add(24, s.wet_day_evap_m3);
  add(25, s.wet_day_seep_m3);
  add(26, s.wet_day_precip_m3);
  add(27, s.wet_day_inflow_m3);
  add(28, s.wet_day_outflow_m3);
  // The pond's net gain of the day, negative when it released more than it received.
  add(33, s.pnd_day_inflow_m3 - s.pnd_day_outflow_m3);
  add(35, s.sol_sw(j) * w);
  add(36, s.hru_day_snomelt * w);
  add(37, s.hru_day_snow_subl_mm * w);
  add(38, s.hru_day_tloss * w);
  add(39, s.hru_day_snofall * w);
  add(40, s.hru_orgn(j) * w);
  add(41, s.hru_orgp(j) * w);
  add(42, s.hru_no3_surq(j) * w);
  add(43, s.hru_solp_surq(j) * w);
  add(44, s.hru_n_uptake(j) * w);
  add(45, s.hru_no3_latq(j) * w);
  add(46, s.hru_no3_leached(j) * w);
  add(104, s.hru_gw_q(j) * w);
  add(105, s.hru_day_revap * w);
  add(106, s.hru_day_da_rchg * w);
  add(107, s.hru_gw_rchg(j) * w);
  add(108, s.hru_day_pet * w);
  add(109, s.hru_day_tile * w);
  add(110, s.hru_no3_gw(j) * w);
  add(111, s.hru_no3_tile(j) * w);
  add(113, s.hru_gw_q_deep(j) * w);
}

void add_forecast_day(State& s, int j) {
  const float w = s.hru_wshd_frac(j);
  // The routine runs once per HRU, so the day is counted with HRU 1 alone; otherwise a day with 20
  // HRUs would count as 20.
  if (j == 1) add_to_sum(s, s.wshd_forecast_day_count, 1);
  // As above, the order sets the element. Element 5 has the transmission loss added back to the
  // runoff, and element 16 holds that loss by itself.
  const float v[16] = {s.hru_precip(j),  s.hru_day_snofall, s.hru_day_snomelt, s.hru_day_snow_subl_mm,
                       s.hru_day_surq_cnt + s.hru_day_tloss, s.hru_latq(j), s.hru_day_tile, s.hru_gw_q(j),
                       s.hru_day_revap, s.hru_day_da_rchg, s.hru_gw_rchg(j), s.hru_wyld(j),
                       s.hru_perc(j), s.hru_day_et, s.hru_day_pet, s.hru_day_tloss};
  for (int e = 1; e <= 16; ++e) add_to_sum(s, s.wshd_forecast_sums(e), v[e - 1] * w);
}

// Sets the HRU's own pesticide yields for the day and adds its part to the watershed's day values.
// The HRU's entries are assigned, so they keep the latest day, while the watershed entries
// accumulate over the HRUs.
void add_pesticide_loads(State& s, int j) {
  if (s.hru_pest_flag(j) != 1) return;
  const float ha = s.hru_area_ha(j);
  const float w = s.hru_wshd_frac(j);
  // The number of pesticides in use is capped at the size of the load table, so the loop cannot
  // index past it.
  const int used = std::min(s.pst_used_count, s.hru_pest_surq.upper(1));
  for (int p = 1; p <= used; ++p) {
    const float surq = s.hru_pest_surq(p, j);
    const float sed = s.hru_pest_sed(p, j);
    // From kg/ha to mg for the whole HRU: 0.002 kg/ha on 5 ha is 0.002 * 1e6 * 5 = 10000 mg.
    s.hru_pest_yield(p, 1, j) = surq * 1e6f * ha;
    s.hru_pest_yield(p, 2, j) = sed * 1e6f * ha;
    // No area factor here, so this entry is in mg per hectare, unlike its neighbours in mg.
    s.hru_pest_yield(p, 3, j) = (surq + sed) * 1e6f;
    s.hru_pest_yield(p, 4, j) = s.hru_day_pest_latq(p) * 1e6f * ha;
    add_to_sum(s, s.wshd_day_pest_values(p, 1), surq * w * 1e6f);
    add_to_sum(s, s.wshd_day_pest_values(p, 2), sed * w * 1e6f);
    // Percolated and lateral amounts stay in kg/ha here, whereas the two surface loads above are
    // scaled to mg/ha.
    add_to_sum(s, s.wshd_day_pest_values(p, 3), s.hru_day_pest_perc(p) * w);
    add_to_sum(s, s.wshd_day_pest_values(p, 4), s.hru_day_pest_latq(p) * w);
  }
}

}  // namespace

// Only reads the day's fluxes, so it must run after the routines that set them, and once per HRU
// and day, because a second call would add the day again.
void accumulate_hru_period_sums(State& s) {
  // Warm-up years leave no trace in these tables: with run_skip_years at 2, the first year summed
  // is year 3.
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
