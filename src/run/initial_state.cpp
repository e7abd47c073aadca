// The saved initial state of a run of several passes, and its restoring between passes.
//
// Every array declared `keep` is saved and put back as a whole; the rest of the restore
// resets what a pass leaves behind (its totals, the carried daily stores) to the values
// the initialisation gives them and derives again what depends on the restored values.
#include <array>
#include <stdexcept>

#include "input/measured_weather.hpp"
#include "input/point_source_files.hpp"
#include "input/reservoir_files.hpp"
#include "io/messages.hpp"
#include "land/curve_number.hpp"
#include "route/channel_hydraulics.hpp"
#include "run/passes.hpp"
#include "state/state.hpp"
#include "weather/weather.hpp"

namespace zelm {

namespace {

template <class T, int R>
void save_array(const Array<T, R>& a, Array<T, R>& copy) {
  if (!a.allocated()) {
    copy = Array<T, R>();  // no copy of an absent array remains
    return;
  }
  std::array<Extent, R> ext;
  for (int d = 1; d <= R; ++d) ext[static_cast<std::size_t>(d - 1)] = a.extent(d);
  copy.allocate(a.name(), ext);
  copy.copy_from(a);
}

template <class T, int R>
void restore_array(Array<T, R>& a, const Array<T, R>& copy) {
  if (copy.allocated())
    a.copy_from(copy);
  else
    a = Array<T, R>();  // absent when the state was saved
}

template <class A>
void zero(A& a) {
  a.fill(typename A::value_type(0));
}

// The run totals of the pass: every scalar of their declaration file, back to its initial value.
void reset_run_totals(State& s) {
#define ZELM_SCALAR(T, name, init) s.name = T(init);
#include "state/decl/run_totals.def"
#undef ZELM_SCALAR
}

// The totals and accumulators of the pass just finished. The monthly tables of the
// HRUs, subbasins, reaches, reservoirs and water bodies are cleared by the year loop.
void zero_pass_totals(State& s) {
  zero(s.hru_irr_total_mm);
  reset_run_totals(s);
  zero(s.acc_hru_avg);
  zero(s.acc_hru_year);
  zero(s.acc_pst_avg);
  zero(s.acc_pst_month);
  zero(s.acc_pst_year);
  zero(s.wshd_pst_decay);
  s.acc_warmup_cleared = 0;
  zero(s.acc_rch_avg);
  zero(s.acc_rch_year);
  zero(s.acc_res_year);
  zero(s.acc_sub_avg);
  zero(s.acc_sub_year);
  zero(s.acc_wtr_avg);
  zero(s.acc_wtr_year);
  zero(s.acc_wshd_avg);
  zero(s.acc_wshd_month);
  zero(s.acc_wshd_year);
  zero(s.acc_wshd_pst_month);
  zero(s.acc_wshd_pst_year);
  zero(s.acc_wshd_pst_avg);
  zero(s.acc_wshd_calendar_month);
  s.wshd_forecast_day_count = 0;
  zero(s.wshd_forecast_sums);
  s.month_counter = 0;
  zero(s.month_days_counted);
  s.forecast_on = 0;
}

// The start terms of the balance closures and the first year, and the start of the pass's
// progress through its dated series.
void restore_saved_scalars(State& s) {
  s.wshd_water_balance_mm = s.wshd_saved_storages(1);
  s.wshd_pnd_volume_init_m3 = s.wshd_saved_storages(2);
  s.wshd_res_init_vol_m3 = s.wshd_saved_storages(3);
  s.wshd_res_init_sed_t = s.wshd_saved_storages(4);
  s.calendar_year = s.run_saved_codes(1);
  // The deposition series is looked up again from the first simulated month, and the
  // land-use updates are applied again from the first one.
  s.atmo_index_pending = 1;
  s.atmo_month_index = 0;
  s.lup_next_update = 1;
  // The 30-day rings of the climatic water table fill again from their first slot.
  s.day30_index = 0;
}

// The weather readers seek the start date again; the generator starts from a dry day with
// the weather input codes of the start-up.
void rearm_weather(State& s) {
  s.gage_precip_first_read.fill(1);
  s.gage_tmp_first_read.fill(1);
  s.run_humidity_first_read = s.run_pet_first_read = s.run_solar_first_read = s.run_wind_first_read = 1;
  s.hru_wet_state.fill(1);
  s.run_precip_source = s.run_saved_codes(2);
  s.run_tmp_source = s.run_saved_codes(3);
  s.run_humidity_source = s.run_saved_codes(4);
  s.run_solar_source = s.run_saved_codes(5);
  s.run_wind_source = s.run_saved_codes(6);
  zero(s.hru_wgn_residual);
  zero(s.hru_wgn_residual_prev);
}

// What is not saved: the stores a pass carries from day to
// day start again empty, the sediment of ponds, wetlands and reservoirs in the silt class.
void zero_carried_stores(State& s) {
  // Snow.
  zero(s.hru_pack_tmp);
  zero(s.hru_band_pack_tmp);
  // Plants and management.
  zero(s.hru_canopy_height);
  zero(s.hru_canopy_storage_mm);
  zero(s.hru_plant_n_kgha);
  zero(s.hru_plant_p_kgha);
  zero(s.hru_opt_n_frac);
  zero(s.hru_opt_p_frac);
  zero(s.acc_crop_biomass);
  zero(s.hru_harvest_n_target);
  zero(s.acc_crop_yield);
  zero(s.hru_harvest_index);
  zero(s.rwtf);
  zero(s.hru_dormant);
  zero(s.hru_lai_frac_prev);
  zero(s.hru_lai_at_decline);
  zero(s.hru_et_sum_mm);
  zero(s.hru_pet_sum_mm);
  zero(s.hru_cont_fert_on);
  zero(s.hru_cont_fert_since);
  zero(s.hru_graze_on);
  zero(s.hru_irr_count);
  zero(s.acc_crop_harvests);
  zero(s.hru_cont_fert_days);
  zero(s.hru_graze_days);
  // The stress days summed since planting.
  zero(s.strsw);
  zero(s.strstmp);
  zero(s.strsn);
  zero(s.strsp);
  zero(s.strsa);
  zero(s.hru_crop_yield_avg);
  zero(s.hru_crop_biomass_avg);
  // Soil.
  zero(s.sol_manure_n);
  zero(s.sol_manure_p);
  zero(s.sol_manure_c);
  // Lag stores, daily and sub-daily, and the sub-daily runoff carried into the next day.
  zero(s.hru_subsurf_lag_store);
  zero(s.hru_tile_solp_lag_store);
  zero(s.hru_surq_lag_store);
  zero(s.hru_pst_lag_store);
  zero(s.hru_surq_lag_store_step);
  zero(s.sub_uh_surq_carry);
  zero(s.sub_uh_sed_carry);
  zero(s.hru_ga_rate_carry);
  zero(s.hru_ga_wet_flag);
  // Bacteria, recharge, irrigation, urban build-up.
  zero(s.hru_bactp_foliage);
  zero(s.hru_bactlp_foliage);
  zero(s.hru_bactp_sol);
  zero(s.hru_bactlp_sol);
  zero(s.hru_bactp_sorb);
  zero(s.hru_bactlp_sorb);
  zero(s.wshd_pst_applied);
  zero(s.hru_gw_rchg);
  zero(s.hru_no3_rchg);
  zero(s.hru_urban_buildup_days);
  zero(s.hru_irr_mm);
  zero(s.hru_gw_q);
  // Aquifers.
  zero(s.hru_sa_irr);
  zero(s.hru_da_irr);
  // The urban basins' count of dry hours starts long dry, as at start-up.
  s.sub_bmp_dry_hours.fill(100.0f);
  // The 30-day rings of water reaching the soil and of potential ET.
  zero(s.hru_ring_balance_mm);
  zero(s.hru_ring_pet_mm);
  // Potholes: the sediment classes are saved with the total; the seepage waiting for the
  // next day's soil goes with the day.
  zero(s.hru_pot_seep_mm);
  zero(s.pot_inflow_mm);
  zero(s.pot_sed_in_t);
  zero(s.pot_sand_in_t);
  zero(s.pot_silt_in_t);
  zero(s.pot_clay_in_t);
  zero(s.pot_smag_in_t);
  zero(s.pot_lag_in_t);
  // Ponds and wetlands.
  s.pnd_silt_conc.copy_from(s.pnd_sed_conc);
  zero(s.pnd_sand_conc);
  zero(s.pnd_clay_conc);
  zero(s.pnd_smag_conc);
  zero(s.pnd_lag_conc);
  zero(s.pnd_chla_kg);
  zero(s.pnd_no3_gw_kg);
  zero(s.pnd_no3_latq_kg);
  zero(s.pnd_secchi_m);
  zero(s.pnd_minp_sta_kg);
  zero(s.pnd_minp_gw_kg);
  s.wet_silt_conc.copy_from(s.wet_sed_conc);
  zero(s.wet_sand_conc);
  zero(s.wet_clay_conc);
  zero(s.wet_smag_conc);
  zero(s.wet_lag_conc);
  zero(s.wet_chla_kg);
  zero(s.wet_no3_gw_kg);
  zero(s.wet_no3_latq_kg);
  zero(s.wet_secchi_m);
  zero(s.wet_minp_sta_kg);
  zero(s.wet_minp_gw_kg);
  // Reaches: the water stored goes, and with it what it held.
  zero(s.rch_storage_m3);
  zero(s.rch_bank_storage_m3);
  zero(s.hyd_run_totals);
  zero(s.rch_msk_prev_inflow_m3);
  zero(s.rch_msk_prev_outflow_m3);
  zero(s.rch_pst_conc_water);
  // The reach bacteria and the simulated water temperature carry into the next pass.
  zero(s.rch_algae_conc);
  zero(s.rch_chla_conc);
  zero(s.rch_orgn_conc);
  zero(s.rch_nh3_conc);
  zero(s.rch_no2_conc);
  zero(s.rch_no3_conc);
  zero(s.rch_orgp_conc);
  zero(s.rch_solp_conc);
  zero(s.rch_cbod_conc);
  zero(s.rch_disox_conc);
  zero(s.rch_sed_stored_t);
  zero(s.rch_sand_stored_t);
  zero(s.rch_silt_stored_t);
  zero(s.rch_clay_stored_t);
  zero(s.rch_smag_stored_t);
  zero(s.rch_lag_stored_t);
  zero(s.rch_gravel_stored_t);
  zero(s.rch_sed_deposit_t);
  zero(s.hyd_day);
  zero(s.hyd_step);
  // Reservoirs.
  s.res_silt_conc.copy_from(s.res_sed_conc);
  zero(s.res_sand_conc);
  zero(s.res_clay_conc);
  zero(s.res_smag_conc);
  zero(s.res_lag_conc);
  zero(s.res_gra_conc);
  zero(s.res_chla_kg);
  zero(s.res_secchi_depth_m);
}

// The curve numbers derived again from the restored hru_cn2. The derivation also
// rescales the plant-ET retention, which is then put back to its saved start value.
void derive_curve_numbers(State& s) {
  for (int j = 1; j <= s.hru_total; ++j) set_curve_number(s, s.hru_cn2(j), j);
  restore_array(s.hru_cn_retention_et_mm, s.saved.hru_cn_retention_et_mm);
}

// The channels of the reaches back to their start-of-run dimensions and hydraulics.
void restore_channels(State& s) {
  s.rch_depth_m.copy_from(s.rch_depth_init_m);
  for (int i = 1; i <= s.reach_total; ++i) {
    s.rch_slope(2, i) = s.rch_slope_init(i);
    s.rch_width_m(2, i) = s.rch_width_init_m(i);
    update_channel_hydraulics(s, i);
  }
}

}  // namespace

void save_initial_state(State& s) {
  s.run_saved_codes(1) = s.calendar_year;
  s.run_saved_codes(2) = s.run_precip_source;
  s.run_saved_codes(3) = s.run_tmp_source;
  s.run_saved_codes(4) = s.run_humidity_source;
  s.run_saved_codes(5) = s.run_solar_source;
  s.run_saved_codes(6) = s.run_wind_source;
  s.run_saved_random_cycles = s.run_random_cycles;
  s.wshd_saved_storages(1) = s.wshd_water_balance_mm;
  s.wshd_saved_storages(2) = s.wshd_pnd_volume_init_m3;
  s.wshd_saved_storages(3) = s.wshd_res_init_vol_m3;
  s.wshd_saved_storages(4) = s.wshd_res_init_sed_t;
  s.for_each_kept_array([](const auto& a, auto& copy) { save_array(a, copy); });
  s.saved.taken = true;
}

void restore_initial_state(State& s) {
  if (!s.saved.taken) throw std::logic_error(msg::restore_without_saved_state);
  zero_pass_totals(s);
  restore_saved_scalars(s);
  rearm_weather(s);
  s.for_each_kept_array([](auto& a, const auto& copy) { restore_array(a, copy); });
  s.run_random_cycles = s.run_saved_random_cycles;
  // The impervious surfaces' initial abstraction starts every pass full, as at start-up.
  s.bsn_imp_abstraction_mm = s.bsn_imp_abstraction_max_mm;
  zero_carried_stores(s);
  derive_curve_numbers(s);
  restore_channels(s);
  init_random_streams(s);
  s.rec_subdaily_first_read.fill(1);
  s.rec_dated_first_read.fill(1);
  s.rec_daily_first_read.fill(1);
  rewind_input_files(s);
}

void rewind_input_files(State& s) {
  for (int row = 1; row <= s.icode.upper(1); ++row) {
    switch (s.icode(row)) {
      case 6:
        s.files.rewind(FileRole::record_subdaily, s.inum1(row), record_header_lines);
        break;
      case 10:
        s.files.rewind(FileRole::record_daily, s.inum1(row), record_header_lines);
        break;
      case 13:
        s.files.rewind(FileRole::record_dated, s.inum1(row), dated_header_lines);
        break;
      default:
        break;
    }
  }
  rewind_measured_weather_files(s);
  for (int k = 1; k <= s.reservoir_total; ++k)
    if (s.res_outflow_method(k) == 3)
      s.files.rewind(FileRole::reservoir_daily_outflow, k, daily_outflow_header_lines);
}

}  // namespace zelm
