// The reservoir command: one reservoir's day, from its inflow slot and the water transferred
// to it, through irrigation, the water and sediment balance and the quality routines, to its
// seepage into the aquifers below, its outflow slot, its period sums and its daily record.
#include <algorithm>

#include "output/reservoir_records.hpp"
#include "route/irrigation.hpp"
#include "route/reservoir.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"
#include "state/subbasin_hrus.hpp"

namespace zelm {

namespace {

// Runs one reservoir for one day on values held in State: cmd_cur_inum1 picks the reservoir,
// cmd_cur_inum2 the inflow slot and cmd_cur_ic the outflow slot. The res_day_ values are the
// shared ledger: they are cleared, loaded with the inflow, handed to the balance and quality
// routines, and only then read to fill the outflow slot and the records. That order matters,
// because a value read before its routine has run is still zero. A reservoir not yet in operation
// leaves this path early and hands its inflow on unchanged.
constexpr int parts = 33;

// The ledger is one set for all reservoirs, not one per reservoir, so without this the previous
// reservoir's figures would stay in any value that today's routines do not set. A new res_day_
// flux belongs in this list too.
void clear_reservoir_day_record(State& s) {
  for (float* v :
       {&s.res_day_inflow_m3, &s.res_day_outflow_m3, &s.res_day_sed_in_t, &s.res_day_sed_out_t,
        &s.res_day_sed_settled_t, &s.res_day_precip_m3, &s.res_day_evap_m3, &s.res_day_seepage_m3,
        &s.res_day_sand_in_t, &s.res_day_silt_in_t, &s.res_day_clay_in_t, &s.res_day_smag_in_t,
        &s.res_day_lag_in_t, &s.res_day_gravel_in_t, &s.res_day_sand_out_t, &s.res_day_silt_out_t,
        &s.res_day_clay_out_t, &s.res_day_smag_out_t, &s.res_day_lag_out_t, &s.res_day_gravel_out_t,
        &s.res_day_orgn_out_kg, &s.res_day_orgp_out_kg, &s.res_day_no3_out_kg, &s.res_day_minp_out_kg,
        &s.res_day_chla_out_kg, &s.res_day_nh3_out_kg, &s.res_day_no2_out_kg, &s.res_day_pst_sol_in_mg,
        &s.res_day_pst_sorb_in_mg, &s.res_day_pst_in_mg, &s.res_day_pst_react_mg, &s.res_day_pst_volat_mg,
        &s.res_day_pst_settle_mg, &s.res_day_pst_resusp_mg, &s.res_day_pst_diffuse_mg,
        &s.res_day_pst_bed_react_mg, &s.res_day_pst_burial_mg, &s.res_day_pst_sol_out_mg,
        &s.res_day_pst_sorb_out_mg, &s.res_day_n_settled_kg, &s.res_day_p_settled_kg, &s.res_day_n_floored_kg,
        &s.res_day_p_floored_kg, &s.res_day_sand_settled_t, &s.res_day_silt_settled_t, &s.res_day_clay_settled_t,
        &s.res_day_smag_settled_t, &s.res_day_lag_settled_t, &s.res_day_gravel_settled_t,
        &s.res_day_sand_withdrawn_t, &s.res_day_silt_withdrawn_t, &s.res_day_clay_withdrawn_t,
        &s.res_day_smag_withdrawn_t, &s.res_day_lag_withdrawn_t, &s.res_day_gravel_withdrawn_t,
        &s.res_day_sand_floored_t, &s.res_day_silt_floored_t, &s.res_day_clay_floored_t,
        &s.res_day_smag_floored_t, &s.res_day_lag_floored_t, &s.res_day_gravel_floored_t})
    *v = 0.0f;
}

// The month counts only in the starting year. With a start in month 6 of 1990, May 1990 gives
// false, June 1990 true, and January 1991 true through the year test alone.
bool in_operation(const State& s, int res) {
  return s.res_start_year(res) < s.calendar_year ||
         (s.res_start_year(res) == s.calendar_year && s.res_start_month(res) <= s.month);
}

// Overwrites the zeros that start_reservoir_day put in the outflow slot. The step values are
// copied only for route options of 3 and above, the same limit that selects the sub-daily balance.
void pass_inflow_through(State& s) {
  const int in = s.cmd_cur_inum2, out = s.cmd_cur_ic;
  for (int p = 1; p <= parts; ++p) s.hyd_day(p, out) = s.hyd_day(p, in);
  if (s.bsn_rain_runoff_route_option >= 3)
    for (int k = 1; k <= s.dim.steps_per_day; ++k)
      for (int p = 1; p <= parts; ++p) s.hyd_step(p, out, k) = s.hyd_step(p, in, k);
}

// The seepage recharges the shallow aquifer under the reservoir's subbasin, the same depth
// under each of its HRUs.
void recharge_from_seepage(State& s, int res) {
  if (s.res_day_seepage_m3 <= 0.0f) return;
  const int sub = s.res_subbasin(res);
  const float area_ha = s.wshd_area_ha * s.sub_wshd_frac(sub);
  if (area_ha <= 0.0f) return;
  // One millimetre over one hectare is 10 m3, so 5000 m3 of seepage under a subbasin of 100 ha
  // adds 5 mm.
  const float depth_mm = s.res_day_seepage_m3 / (area_ha * 10.0f);
  const HruSpan hrus = subbasin_hrus(s, sub);
  // The span is half open: hrus.end is one past the last HRU.
  for (int h = hrus.first; h < hrus.end; ++h) s.hru_sa_st(h) += depth_mm;
}

// Needs the inflow slot as it stood during routing, since several parts are taken from it and not
// from the ledger. The two slots must differ, because the outflow slot was zeroed at the start of
// the day.
void write_outflow_slot(State& s) {
  const int in = s.cmd_cur_inum2, out = s.cmd_cur_ic;
  auto& d = s.hyd_day;
  const float o = s.res_day_outflow_m3;
  const float in_water = d(hyd::water, in);
  // The release leaves at the temperature and the CBOD and oxygen concentrations it came in
  // with, so that water mixed downstream is not taken for water at 0 deg C without oxygen.
  d(hyd::temperature, out) = d(hyd::temperature, in);
  d(hyd::water, out) = o;
  d(hyd::sediment, out) = s.res_day_sed_out_t;
  d(hyd::orgn, out) = s.res_day_orgn_out_kg;
  d(hyd::orgp, out) = s.res_day_orgp_out_kg;
  d(hyd::no3, out) = s.res_day_no3_out_kg;
  d(hyd::minp, out) = s.res_day_minp_out_kg;
  for (int p = 8; p <= 10; ++p) d(p, out) = 0.0f;
  d(hyd::solpst, out) = s.res_day_pst_sol_out_mg;
  d(hyd::sorpst, out) = s.res_day_pst_sorb_out_mg;
  d(hyd::chla, out) = s.res_day_chla_out_kg;
  d(hyd::nh4, out) = s.res_day_nh3_out_kg;
  d(hyd::no2, out) = s.res_day_no2_out_kg;
  // The slot holds loads, so the inflow load is divided by the inflow water and multiplied by the
  // release: 20 kg in 1000 m3 with 500 m3 released gives 10 kg. A day without inflow has no
  // concentration to carry over, and the test avoids dividing by zero.
  d(hyd::cbod, out) = in_water > 0.0f ? d(hyd::cbod, in) / in_water * o : 0.0f;
  d(hyd::disox, out) = in_water > 0.0f ? d(hyd::disox, in) / in_water * o : 0.0f;
  // These parts are copied as they came in, not scaled by the release.
  for (int p = hyd::bactp; p <= hyd::cmetal3; ++p) d(p, out) = d(p, in);
  d(hyd::sand, out) = s.res_day_sand_out_t;
  d(hyd::silt, out) = s.res_day_silt_out_t;
  d(hyd::clay, out) = s.res_day_clay_out_t;
  d(hyd::small_agg, out) = s.res_day_smag_out_t;
  d(hyd::large_agg, out) = s.res_day_lag_out_t;
  d(hyd::gravel, out) = s.res_day_gravel_out_t;
  for (int p = hyd::surq; p <= parts; ++p) d(p, out) = 0.0f;

  if (s.bsn_rain_runoff_route_option < 3 || s.dim.steps_per_day < 1) return;
  // The day's release, sediment classes included, spread evenly over the steps.
  const int n = s.dim.steps_per_day;
  // With 24 steps a release of 2400 m3 becomes 100 m3 in each. Temperature is not an amount, so it
  // is copied whole to every step.
  const float share = 1.0f / static_cast<float>(n);
  for (int k = 1; k <= n; ++k) {
    s.hyd_step(hyd::temperature, out, k) = d(hyd::temperature, out);
    for (int p = 2; p <= hyd::gravel; ++p)
      s.hyd_step(p, out, k) = (p >= 8 && p <= 10) ? 0.0f : d(p, out) * share;
  }
}

// The day's values in the order of the reservoir's period tables.
void day_elements(const State& s, int res, ReservoirElements& e) {
  const int in = s.cmd_cur_inum2;
  const auto part = [&](int p) { return s.hyd_day(p, in); };
  const double v = s.res_volume_m3(res);
  // Kilograms per m3 times 1000 is mg/L: 50 kg in 10000 m3 gives about 5. The added 0.1 m3 keeps
  // the division finite when the reservoir is empty and hardly changes the result otherwise.
  const auto conc = [&](float kg) { return static_cast<float>(kg / (v + 0.1) * 1000.0); };
  e[0] = 0.0f;
  // A day's volume over its 86400 seconds gives the mean flow in m3/s; the volumes themselves go
  // into elements 20 and 21.
  e[1] = s.res_day_inflow_m3 / 86400.0f;
  e[2] = s.res_day_outflow_m3 / 86400.0f;
  e[3] = s.res_day_sed_in_t;
  e[4] = s.res_day_sed_out_t;
  e[5] = s.res_sed_conc(res) * 1e6f;
  e[6] = s.res_day_pst_in_mg;
  e[7] = s.res_day_pst_react_mg;
  e[8] = s.res_day_pst_volat_mg;
  e[9] = s.res_day_pst_settle_mg;
  e[10] = s.res_day_pst_resusp_mg;
  e[11] = -s.res_day_pst_diffuse_mg;  // every record counts the flux from the water into the bed
  e[12] = s.res_day_pst_bed_react_mg;
  e[13] = s.res_day_pst_burial_mg;
  e[14] = s.res_day_pst_sol_out_mg + s.res_day_pst_sorb_out_mg;
  e[15] = s.res_pst_conc_water(res);
  e[16] = s.res_pst_conc_bed(res);
  e[17] = s.res_day_evap_m3;
  e[18] = s.res_day_seepage_m3;
  e[19] = s.res_day_precip_m3;
  e[20] = s.res_day_inflow_m3;
  e[21] = s.res_day_outflow_m3;
  e[22] = part(hyd::orgn);
  e[23] = s.res_day_orgn_out_kg;
  e[24] = part(hyd::orgp);
  e[25] = s.res_day_orgp_out_kg;
  e[26] = part(hyd::no3);
  e[27] = s.res_day_no3_out_kg;
  e[28] = part(hyd::no2);
  e[29] = s.res_day_no2_out_kg;
  e[30] = part(hyd::nh4);
  e[31] = s.res_day_nh3_out_kg;
  e[32] = part(hyd::minp);
  e[33] = s.res_day_minp_out_kg;
  e[34] = part(hyd::chla);
  e[35] = s.res_day_chla_out_kg;
  e[36] = conc(s.res_orgp_kg(res));
  e[37] = conc(s.res_minp_kg(res));
  e[38] = conc(s.res_orgn_kg(res));
  e[39] = conc(s.res_no3_kg(res));
  e[40] = conc(s.res_no2_kg(res));
  e[41] = conc(s.res_nh3_kg(res));
}

// Runs after routing, so stored masses and concentrations are those at the end of the day. With
// run_skip_years at 2, the first year to be summed or printed is year 3.
void record_day(State& s, int res) {
  if (s.year_index <= s.run_skip_years) return;
  // The buffer is kept between calls, one per thread. day_elements sets elements 0 to 41 each
  // time, so none of these carries over from another reservoir.
  static thread_local ReservoirElements e;
  day_elements(s, res, e);
  for (int k = 1; k <= 41; ++k) s.acc_res_month(k, res) += e[k];
  s.wshd_day_values(11) += s.res_day_sed_settled_t;
  // Net gain of water from routing; negative on a day that releases more than flows in.
  s.wshd_day_values(34) += s.res_day_inflow_m3 - s.res_day_outflow_m3;

  // The sums above are made whatever the print code; only the daily line depends on it.
  if (s.run_print_code != 1) return;
  TextOutput* out = reservoir_file(s);
  if (out == nullptr) return;
  put_reservoir_record(s, *out, res, s.day_of_year, e, 1.0f, s.calendar_year);
}

}  // namespace

void start_reservoir_day(State& s) {
  const int res = s.cmd_cur_inum1, in = s.cmd_cur_inum2, out = s.cmd_cur_ic;
  // The transfer must join the slot before the inflow is read below, or the transferred water
  // would be missing from the day's balance.
  join_pending_transfer(s, res, in);
  for (int p = 1; p <= parts; ++p) s.hyd_day(p, out) = 0.0f;
  s.res_day_pet_mm = s.sub_pet(s.res_subbasin(res));
  clear_reservoir_day_record(s);
  s.res_day_inflow_m3 = s.hyd_day(hyd::water, in);
  // Traces below 1e-6 t, and negative values, are zeroed in the slot itself, so later readers of
  // the slot see the same figure as the ledger.
  if (s.hyd_day(hyd::sediment, in) < 1e-6f) s.hyd_day(hyd::sediment, in) = 0.0f;
  s.res_day_sed_in_t = s.hyd_day(hyd::sediment, in);
  s.res_day_sand_in_t = s.hyd_day(hyd::sand, in);
  s.res_day_silt_in_t = s.hyd_day(hyd::silt, in);
  s.res_day_clay_in_t = s.hyd_day(hyd::clay, in);
  s.res_day_smag_in_t = s.hyd_day(hyd::small_agg, in);
  s.res_day_lag_in_t = s.hyd_day(hyd::large_agg, in);
  s.res_day_gravel_in_t = s.hyd_day(hyd::gravel, in);
  s.res_day_pst_sol_in_mg = s.hyd_day(hyd::solpst, in);
  s.res_day_pst_sorb_in_mg = s.hyd_day(hyd::sorpst, in);
}

void route_through_reservoir(State& s) {
  const int res = s.cmd_cur_inum1;
  start_reservoir_day(s);
  // Returns before any balance or record, so such a day adds nothing to the period sums.
  if (!in_operation(s, res)) {
    pass_inflow_through(s);
    return;
  }
  irrigate_hrus_from_reservoir(s);
  if (s.bsn_rain_runoff_route_option < 3)
    balance_reservoir_water_daily(s);
  else
    balance_reservoir_water_subdaily(s);
  route_reservoir_nutrients(s);
  route_reservoir_pesticide(s);
  recharge_from_seepage(s, res);
  write_outflow_slot(s);
  record_day(s, res);
}

}  // namespace zelm
