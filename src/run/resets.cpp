#include "run/resets.hpp"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "state/state.hpp"

namespace zelm {

namespace {

template <class... A>
void clear(A&... arrays) {
  (arrays.fill(typename A::value_type(0)), ...);
}

// Clears steps 1 to `steps` of tables whose last dimension is the sub-daily step: no
// process writes a step beyond the run's count, and clearing every slot each day made the
// reset the largest cost of the day loop. With the first index fastest, the steps in use
// are the first elements of each table.
template <class... A>
void clear_steps(int steps, A&... tables) {
  const auto clear_one = [steps](auto& a) {
    using T = typename std::remove_reference_t<decltype(a)>::value_type;
    constexpr int step_dim = std::remove_reference_t<decltype(a)>::rank;
    const int slots = a.count(step_dim);
    if (slots == 0) return;
    const std::size_t per_step = a.size() / static_cast<std::size_t>(slots);
    const auto n = static_cast<std::size_t>(std::clamp(steps, 0, slots));
    std::fill_n(a.data(), per_step * n, T(0));
  };
  (clear_one(tables), ...);
}

// Clears steps 1 to `steps` of tables whose first dimension is the sub-daily step and whose
// last is the HRU: each HRU's steps in use lead its run of elements.
template <class... A>
void clear_leading_steps(int steps, A&... tables) {
  const auto clear_one = [steps](auto& a) {
    using T = typename std::remove_reference_t<decltype(a)>::value_type;
    const int slots = a.count(1);
    if (slots == 0) return;
    const auto n = static_cast<std::size_t>(std::clamp(steps, 0, slots));
    if (n == static_cast<std::size_t>(slots)) {
      a.fill(T(0));
      return;
    }
    for (T* p = a.data(); p < a.data() + a.size(); p += slots) std::fill_n(p, n, T(0));
  };
  (clear_one(tables), ...);
}

}  // namespace

bool reach_step_records_written(const State& s) {
  return s.bsn_rain_runoff_route_option >= 3 && s.run_print_code == 3;
}

void reset_annual_state(State& s) {
  clear(s.acc_hru_yield_year, s.acc_hru_biomass_year, s.hru_lai_max_year, s.hru_auto_n_year_kgha);
  // Nothing gathered in the warm-up years or in an earlier pass reaches the periodic
  // results: once per pass, at the first counted year.
  if (s.acc_warmup_cleared == 0 && s.year_index > s.run_skip_years) {
    clear(s.acc_hru_month, s.acc_wtr_month, s.acc_sub_month, s.acc_rch_month, s.acc_res_month);
    clear(s.acc_hru_yield_avg, s.acc_hru_biomass_avg, s.acc_hru_lai_max_avg);
    s.acc_warmup_cleared = 1;
  }
}

void reset_daily_state(State& s) {
  // The HRUs' water, sediment and nutrient values of the day.
  clear(s.hru_wyld, s.hru_surq_gen, s.hru_latq, s.hru_perc, s.hru_sw_init, s.hru_daily_cn, s.hru_sed_yield,
        s.hru_sed_sand, s.hru_sed_silt, s.hru_sed_clay, s.hru_sed_smag, s.hru_sed_lag, s.hru_orgn, s.hru_orgp,
        s.hru_sed_minp_act, s.hru_sed_minp_sta, s.hru_no3_surq, s.hru_solp_surq, s.hru_no3_latq, s.hru_no3_gw,
        s.hru_solp_gw, s.hru_no3_tile, s.hru_solp_tile, s.hru_no3_leached, s.hru_n_uptake, s.hru_p_uptake,
        s.hru_cbod, s.hru_chla, s.hru_disox, s.pot_area_ha, s.hru_wuse_shallow_mm);
  // The day's weather.
  clear(s.hru_precip, s.hru_tmp_mx, s.hru_tmp_mn, s.hru_tmp_av, s.hru_solar, s.hru_rad_max, s.hru_rel_humidity,
        s.hru_wind_speed, s.hru_daylength);
  // The day's carbon fluxes.
  clear(s.sedc, s.surfq_c, s.latc, s.percc, s.foc, s.NPPC, s.rsdc, s.grainc, s.stoverc, s.emitc, s.rspc);
  clear(s.hru_irr_op_today);
  clear(s.sol_latq, s.sol_perc, s.hru_pest_surq, s.hru_pest_sed, s.hru_pest_yield, s.hru_band_precip,
        s.hru_band_tmp_av, s.hru_band_tmp_mx, s.hru_band_tmp_mn);
  // The sub-daily tables: only the run's steps (none without a step length) are written.
  const int steps = s.dim.steps_per_day;
  clear_leading_steps(steps, s.hru_step_precip, s.hru_step_rad_frac);
  clear_steps(steps, s.hru_day_step_imperv_surq, s.hru_day_step_urban_sed);
  // 1 is no stress: an HRU whose plant processes do not run today stays unstressed.
  s.hru_aeration_stress_factor.fill(1.0f);
  s.hru_n_stress_factor.fill(1.0f);
  s.hru_p_stress_factor.fill(1.0f);
  s.hru_temp_stress_factor.fill(1.0f);
  // The subbasin day sums the subbasin commands add their HRUs into.
  clear(s.sub_precip, s.sub_snomelt, s.sub_pet, s.sub_et, s.sub_sw, s.sub_sw_fc, s.sub_perc, s.sub_surq,
        s.sub_latq, s.sub_gw_q, s.sub_wyld, s.sub_sed, s.sub_orgn, s.sub_orgp, s.sub_sed_minp_act,
        s.sub_sed_minp_sta, s.sub_no3_surq, s.sub_no3_latq, s.sub_no3_gw, s.sub_no3_tile, s.sub_solp_surq,
        s.sub_solp_tile, s.sub_cbod, s.sub_chla, s.sub_disox);
  clear(s.sub_sed_sand, s.sub_sed_silt, s.sub_sed_clay, s.sub_sed_smag, s.sub_sed_lag, s.sub_bactp, s.sub_bactlp,
        s.sub_pest_sol, s.sub_pest_sorb, s.sub_solp_gw, s.sub_water_temp);
  clear_steps(steps, s.sub_step_precip, s.sub_step_water_temp, s.sub_step_surq, s.sub_step_sed,
              s.sub_bmp_step_surq, s.sub_bmp_step_sed_t);
  // A reach slot that no route command writes today prints zeros.
  clear(s.rch_day_output);
  // Only sub-daily routing with sub-daily reach records writes the reach step records (62
  // values a reach and step, most of the bytes of the day's tables); in any other run they
  // keep the zeros they were created with.
  if (reach_step_records_written(s)) clear_steps(steps, s.rch_step_output);
  clear(s.wshd_day_values, s.wshd_day_pest_values);
  s.pet_file_day_mm = 0.0f;
  s.prev_month = s.month;
}

}  // namespace zelm
