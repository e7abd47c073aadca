#include "land/subbasin_command.hpp"

#include <algorithm>
#include <cmath>

#include "crop/management.hpp"
#include "crop/plant_day.hpp"
#include "land/edge_of_field.hpp"
#include "land/soil_column.hpp"
#include "land/surface_water.hpp"
#include "route/irrigation.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

bool is_water_surface(const State& s, int j) {
  const int plant = s.hru_plant_id(j);
  return plant > 0 && plant <= s.plt_code.upper(1) && s.plt_code(plant) == "WATR";
}

// The basin switches the chain reads once per command.
struct ChainSwitches {
  int carbon_model;
  int route_option;
  int cn_method;
  int mineral_p_model;
  int calendar_year;
};

// Plant-ET retention of the day; method 2 caps it at a multiple of the largest retention.
void update_plant_et_retention(State& s, int j, int subbasin, int method) {
  const float r = s.hru_cn_retention_et_mm(j);
  const float smax = s.hru_cn_smax_mm(j);
  const float c = s.sub_cn_coef(subbasin);
  const float decay = smax > 0.0f ? std::exp(-c * r / smax) : 1.0f;
  float next = r + s.hru_day_pet * decay - s.hru_day_precip_net + s.hru_day_surq_cnt + s.hru_day_tile +
               s.hru_latq(j) + s.hru_perc(j);
  if (method == 2) next = std::min(next, s.bsn_cn_retention_cap * smax);
  s.hru_cn_retention_et_mm(j) = next;
}

void sediment_attached_loads(State& s, int j, int carbon_model) {
  compute_enrichment_ratio(s);
  if (s.hru_sed_yield(j) > 0.0f) compute_sediment_pesticide(s);
  switch (carbon_model) {
    case 0: compute_sediment_organic_nitrogen(s); break;
    case 1: compute_sediment_organic_nitrogen_model1(s); break;
    case 2: compute_sediment_carbon_century(s); break;
    default: break;
  }
  compute_sediment_phosphorus(s);
}

// The N and the P the HRU's loads carry to its slot, kg/ha.
float load_n(const State& s, int j) {
  return s.hru_no3_surq(j) + s.hru_no3_latq(j) + s.hru_no3_tile(j) + s.hru_no3_gw(j) + s.hru_orgn(j);
}
float load_p(const State& s, int j) {
  return s.hru_solp_surq(j) + s.hru_solp_gw(j) + s.hru_solp_tile(j) + s.hru_orgp(j) + s.hru_sed_minp_act(j) +
         s.hru_sed_minp_sta(j);
}

// Books what a practice or a concentration cap removes from the loads.
struct RemovedLoads {
  State& s;
  int j;
  float n = load_n(s, j), p = load_p(s, j);
  ~RemovedLoads() {
    s.hru_day_practice_n += n - load_n(s, j);
    s.hru_day_practice_p += p - load_p(s, j);
  }
};

void edge_of_field(State& s, int j) {
  const RemovedLoads removed{s, j};
  if (s.hru_filter_on(j) > 0.0f) {
    apply_filter_strip(s);
    if (s.hru_filter_width_m(j) > 0.0f) apply_riparian_buffer_no3_removal(s);
  } else if (s.hru_filter_width_m(j) > 0.0f) {
    trap_in_filter_strip(s);
    apply_riparian_buffer_no3_removal(s);
  }
  if (s.hru_waterway_on(j) == 1.0f) route_grassed_waterway(s);
  if (s.hru_practice_on(j) == 1.0f) apply_user_bmp_removal(s);
}

void water_yield_and_surface_share(State& s, int j) {
  const float yield =
      s.hru_day_surq_cnt + s.hru_latq(j) + s.hru_gw_q(j) + s.hru_day_tile + s.hru_gw_q_deep(j);
  s.hru_wyld(j) = std::max(0.0f, yield);
  s.hru_day_surq_frac = s.hru_wyld(j) > 0.0f ? s.hru_day_surq_cnt / s.hru_wyld(j) : 0.0f;
}

// Steps 5 to 32 of an HRU's day: everything but the reset and the sums. Returns the
// irrigation depth the day's percolation took into the soil.
float land_chain(State& s, int j, int subbasin, const ChainSwitches& w) {
  if (s.hru_tmp_av(j) > 0.0f && s.sub_heat_units_annual(subbasin) > 0.01f)
    s.phubase(j) += s.hru_tmp_av(j) / s.sub_heat_units_annual(subbasin);
  apply_scheduled_conservation_practices(s);
  compute_albedo(s);
  compute_soil_temperature(s);
  route_surface_water(s);
  // Irrigation water that runs off never reached the soil as rain: only the rain's own runoff
  // is kept from infiltrating.
  s.hru_day_infil = std::max(0.0f, s.hru_day_precip_net - (s.hru_surq_gen(j) - s.hru_day_irr_runoff));
  if (s.hru_ops_year_done(j) == 0) execute_due_operations(s);
  if (s.hru_auto_irr_trigger(j) > 1e-6f && s.irrsc(j) > 2) apply_auto_irrigation(s);
  const float irrigation_taken = s.hru_irr_mm(j);
  percolate_soil_water(s);
  compute_potential_evapotranspiration(s);
  compute_actual_evapotranspiration(s);
  update_water_table_depth(s);
  if (w.cn_method == 1 || w.cn_method == 2) update_plant_et_retention(s, j, subbasin, w.cn_method);
  if (s.hru_cont_fert_on(j) == 1) {
    ++s.hru_cont_fert_days(j);
    apply_continuous_fertilizer(s);
  }
  if (s.hru_cont_pest_on(j) == 1) {
    ++s.hru_cont_pest_days(j);
    apply_continuous_pesticide(s);
  }
  if (s.hru_graze_on(j) == 1) {
    ++s.hru_graze_days(j);
    graze_hru(s);
  }
  simulate_plant_day(s);
  if (s.hru_growing(j) == 1) check_dormancy(s);
  s.hru_day_et = s.hru_day_plant_et + s.hru_day_soil_et + s.hru_day_canopy_evap_mm;
  switch (w.carbon_model) {
    case 0: mineralize_nutrients_static(s); break;
    case 1: simulate_soil_carbon_model1(s); break;
    case 2: simulate_soil_carbon_century(s); break;
    default: break;
  }
  nitrify_and_volatilize(s);
  if (w.mineral_p_model == 1)
    balance_mineral_phosphorus(s);
  else
    balance_mineral_phosphorus_dynamic(s);
  const int bz = s.hru_sep_bz_layer(j);
  if (s.hru_sep_status(j) != 0 && w.calendar_year >= s.hru_sep_start_year(j) && bz >= 1 &&
      bz <= s.sol_tmp.upper(1) && s.sol_tmp(bz, j) > 0.0f)
    simulate_septic_biozone(s);
  route_shallow_aquifer(s);
  route_deep_aquifer(s);
  if (rain_washes_foliage(s.hru_day_precip_net)) wash_off_pesticides(s);
  decay_pesticides(s);
  move_pesticides_in_soil(s);
  if (s.hru_surq_gen(j) > 0.0f && s.peak_rate > 1e-6f && s.hru_day_precip_net > 0.0f)
    sediment_attached_loads(s, j, w.carbon_model);
  add_nitrogen_deposition(s);
  move_nitrate(s);
  move_soluble_phosphorus(s);
  simulate_bacteria(s);
  if (s.hru_urban_type(j) > 0) {
    // The loads of the impervious share, computed as if it were pervious, give way to the
    // urban loads: the difference is booked as what the urban surfaces bring.
    const float n = load_n(s, j), p = load_p(s, j);
    if (w.route_option < 3)
      compute_urban_loads_daily(s);
    else
      compute_urban_loads_subdaily(s);
    s.hru_day_urban_n += load_n(s, j) - n;
    s.hru_day_urban_p += load_p(s, j) - p;
  }
  add_lateral_flow_sediment(s);
  compute_groundwater_p(s);
  route_shallow_aquifer_no3(s);
  lag_surface_runoff_loads(s);
  lag_subsurface_flow(s);
  edge_of_field(s, j);
  water_yield_and_surface_share(s, j);
  // The concentrations of the water yield need today's yield and the loads that leave with it.
  compute_hru_water_quality(s);
  route_hru_wetland(s);
  if (w.route_option < 3)
    route_hru_pond_daily(s);
  else
    route_hru_pond_substep(s);
  if (s.pot_drain_frac(j) > 0.0f) route_hru_pothole(s);
  if (s.hru_sed_conc_max(j) + s.hru_no3_conc_max(j) + s.hru_solp_conc_max(j) + s.hru_orgn_conc_max(j) +
          s.hru_sedp_conc_max(j) >
      1e-6f) {
    const RemovedLoads removed{s, j};
    cap_hru_loads_at_concentration(s);
  }
  apply_consumptive_water_use(s);
  s.hru_surq_cnt(j) = s.hru_day_surq_cnt;
  return irrigation_taken;
}

// Returns the irrigation depth the HRU's soil took in today; a water surface takes all.
float run_hru_day(State& s, int j, int subbasin, const ChainSwitches& w) {
  if (w.carbon_model == 2 && s.hru_tillage_flag(j) == 1) {
    if (s.hru_tillage_days(j) >= 30) {
      s.hru_tillage_flag(j) = 0;
      s.hru_tillage_days(j) = 0;
    } else {
      ++s.hru_tillage_days(j);
    }
  }
  reset_hru_daily_state(s);
  if (s.hru_crop_slot(j) < 1) s.hru_crop_slot(j) = 1;
  s.hru_crop_slot_plant(s.hru_crop_slot(j), j) = s.hru_plant_id(j);
  float irrigation_taken = s.hru_irr_mm(j);
  if (is_water_surface(s, j))
    compute_water_hru_et(s);
  else
    irrigation_taken = land_chain(s, j, subbasin, w);
  accumulate_hru_period_sums(s);
  sum_hru_into_subbasin(s);
  return irrigation_taken;
}

// The four internal commands of a subbasin that routes group 1's outflow over group 2. They
// run on rows and slots s0 .. s0 + 3 behind the configured commands.
void route_landscape(State& s, int subbasin, int own_slot) {
  const int s0 = s.cmd_count + 4 * subbasin - 4;
  const int first = s.sub_first_hru(subbasin);
  const int n = s.sub_hru_count(subbasin);
  s.current_subbasin = subbasin;
  auto set_row = [&s](int row, int i1, int i2, int i3, int slot) {
    s.inum1(row) = i1;
    s.inum2(row) = i2;
    s.inum3(row) = i3;
    s.ic(row) = slot;
  };
  const int inum3_before = s.cmd_cur_inum3;

  s.cmd_cur_inum1 = 1;
  s.cmd_cur_inum2 = subbasin;
  s.cmd_cur_ic = s0;
  sum_hru_group_into_hydrograph(s);
  accumulate_hydrograph_summary(s);
  set_row(s0, 1, subbasin, s.inum3(s0), s0);

  float area = 0.0f;
  for (int k = 0; k < n; ++k) area += s.hru_area_km2(first + k);
  s.grp_area_km2(subbasin, 2) = area;
  s.cmd_cur_inum1 = 2;
  s.cmd_cur_ic = s0 + 1;
  sum_hru_group_into_hydrograph(s);
  accumulate_hydrograph_summary(s);
  set_row(s0 + 1, 2, subbasin, s.inum3(s0 + 1), s0 + 1);

  s.cmd_cur_ic = s0 + 2;
  s.cmd_cur_inum1 = 2;
  s.cmd_cur_inum2 = s0;
  s.cmd_cur_inum3 = subbasin;
  s.cmd_cur_rval = 1.0f;
  float usle_k = 0.0f, slope_len = 0.0f, slope = 0.0f;
  for (int k = 0; k < n; ++k) {
    const int j = first + k;
    usle_k += s.hru_usle_k(j) * s.grp_hru_frac(2, j);
    slope_len += s.hru_slope_len_m(j);
    slope += s.hru_slope(j);
  }
  s.grp_usle_k(subbasin, 2) = usle_k;
  s.grp_slope_length_m(subbasin, 2) = n > 0 ? slope_len / static_cast<float>(n) : 0.0f;
  s.grp_slope(subbasin, 2) = n > 0 ? slope / static_cast<float>(n) : 0.0f;
  s.grp_width(subbasin, 2) =
      s.grp_slope_length_m(subbasin, 2) > 0.0f ? s.grp_area_km2(subbasin, 1) / s.grp_slope_length_m(subbasin, 2)
                                               : 0.0f;
  s.grp_capacity_coef(subbasin, 2) = 50.0f;
  apply_hydrograph_to_hru_group(s, 1);
  accumulate_hydrograph_summary(s);
  set_row(s0 + 2, 2, s0, subbasin, s0 + 2);

  s.cmd_cur_inum1 = s0 + 2;
  s.cmd_cur_inum2 = s0 + 1;
  s.cmd_cur_ic = s0 + 3;
  s.cmd_cur_inum3 = inum3_before;
  add_two_hydrographs(s);
  accumulate_hydrograph_summary(s);
  set_row(s0 + 3, s0 + 2, s0 + 1, s.inum3(s0 + 3), s0 + 3);

  // The result replaces the command's own output; another command's slot is left alone.
  for (int p = 1; p <= s.hyd_day.upper(1); ++p) s.hyd_day(p, own_slot) = s.hyd_day(p, s0 + 3);
}

}  // namespace

void execute_subbasin_command(State& s) {
  const int subbasin = s.cmd_cur_inum1;
  const int own_slot = s.cmd_cur_ic;
  const ChainSwitches w{s.bsn_carbon_model, s.bsn_rain_runoff_route_option, s.bsn_cn_method,
                        s.bsn_mineral_p_model, s.calendar_year};
  s.current_hru = s.sub_first_hru(subbasin);
  const int n = s.sub_hru_count(subbasin);
  for (int k = 0; k < n; ++k) mark_irrigation_source_stale(s, s.current_hru + k);
  pump_retention_irrigation(s);
  for (s.sub_hru_index = 1; s.sub_hru_index <= n; ++s.sub_hru_index) {
    const int j = s.current_hru;
    if (s.probes.before_hru_day) s.probes.before_hru_day(s, j);
    const float irrigation_taken = run_hru_day(s, j, subbasin, w);
    ++s.current_hru;
    // An irrigation the plant cycle's operations applied after percolation waits for the next
    // day's percolation; the day's own depth is printed and booked today only.
    s.hru_irr_carry_mm(j) += std::max(0.0f, s.hru_irr_mm(j) - irrigation_taken);
    s.hru_irr_mm(j) = 0.0f;
    if (s.probes.after_hru_day) s.probes.after_hru_day(s, j);
  }
  if (s.sub_landscape_routing(subbasin) > 0) route_landscape(s, subbasin, own_slot);
}

void reset_hru_daily_state(State& s) {
  const int j = s.current_hru;
  s.hru_day_precip_net = s.hru_precip(j);
  s.hru_day_step_rain.fill(0.0f);
  const int steps = std::min(s.dim.steps_per_day, s.hru_step_precip.upper(1));
  for (int k = 1; k <= steps; ++k) s.hru_day_step_rain(k + 1) = s.hru_step_precip(k, j);

  s.hru_day_surq_cnt = s.hru_day_surq_frac = s.hru_day_infil = s.hru_day_irr_runoff = s.hru_day_tile = s.hru_day_revap =
      s.hru_day_da_rchg = s.hru_day_tloss = s.hru_day_snofall = s.hru_day_snomelt =
      s.hru_day_snow_subl_mm = s.hru_day_pet = s.hru_day_et = s.hru_day_plant_et =
      s.hru_day_plant_et_max = s.hru_day_soil_et = s.hru_day_canopy_evap_mm =
      s.hru_day_crack_vol_mm = s.hru_day_halfhr_frac = s.peak_rate = s.hru_day_surq_lag_prev_mm = 0.0f;
  s.hru_day_albedo = s.hru_day_vpd = s.hru_day_root_depth = s.hru_day_biomass_pot =
      s.hru_day_n_demand = s.disox_saturation = s.hru_day_usle = s.hru_day_usle_ei =
      s.hru_day_enrich_ratio = 0.0f;
  s.hru_day_nauto = s.hru_day_pauto = s.hru_day_ncfrt = s.hru_day_pcfrt = s.hru_day_n_app =
      s.hru_day_p_app = s.hru_day_nfix = s.hru_day_ngrz = s.hru_day_pgrz = s.hru_day_nrain =
      s.hru_day_humus_orgn_min = s.hru_day_humus_orgp_min = s.hru_day_fresh_orgn_min =
      s.hru_day_fresh_orgp_min = s.hru_day_active_stable_orgn = s.hru_day_labile_active_p =
      s.hru_day_active_stable_p = s.wdntl = 0.0f;
  s.hru_day_sep_n = s.hru_day_sep_p = s.hru_day_sep_reset_n = s.hru_day_sep_reset_p = s.hru_day_graze_eaten_n =
      s.hru_day_graze_eaten_p = s.hru_day_burn_n = s.hru_day_no3_revap = s.hru_day_no3_deep = s.hru_day_no3_decay =
          s.hru_day_practice_n = s.hru_day_practice_p = s.hru_day_settled_n = s.hru_day_settled_p =
              s.hru_day_urban_n = s.hru_day_urban_p = s.hru_day_litter_floor_n = 0.0f;
  s.hru_day_bactp_surq = s.hru_day_bactlp_surq = s.hru_day_bactp_sed = s.hru_day_bactlp_sed =
      s.hru_day_bactp_perc = s.hru_day_bactlp_perc = 0.0f;
  s.pnd_day_precip_m3 = s.pnd_day_inflow_m3 = s.pnd_day_own_surface_m3 = s.pnd_day_outflow_m3 = s.pnd_day_evap_m3 =
      s.pnd_day_seep_m3 = s.pnd_day_seep_mm = s.pnd_day_sed_in_t = s.pnd_day_sed_out_t =
      s.pnd_day_sed_settled_t = s.pnd_day_sand_in_t = s.pnd_day_silt_in_t = s.pnd_day_clay_in_t =
      s.pnd_day_smag_in_t = s.pnd_day_lag_in_t = s.pnd_day_sand_out_t = s.pnd_day_silt_out_t =
      s.pnd_day_clay_out_t = s.pnd_day_smag_out_t = s.pnd_day_lag_out_t = s.hru_day_latq_to_pnd = 0.0f;
  s.wet_day_precip_m3 = s.wet_day_inflow_m3 = s.wet_day_outflow_m3 = s.wet_day_evap_m3 =
      s.wet_day_seep_m3 = s.wet_day_seep_mm = s.wet_day_sed_in_t = s.wet_day_sed_out_t =
      s.wet_day_sed_settled_t = s.hru_day_latq_to_wet = s.pot_day_precip_mm = s.pot_day_evap_mm =
      s.pot_day_seep_mm = s.pot_day_outflow_mm = s.pot_day_sed_in_t = s.pot_day_sed_out_t = 0.0f;
  // A harvest's yield belongs to its own day's record: one no record printed (a warm-up year,
  // an unselected HRU) does not turn up in a later day's.
  s.hru_day_yield(j) = 0.0f;
  s.hru_day_step_surq.fill(0.0f);
  s.hru_day_step_imperv_surq.fill(0.0f);
  s.hru_day_step_urban_sed.fill(0.0f);
  s.hru_day_step_ri_irr_mm.fill(0.0f);
  s.hru_day_pest_latq.fill(0.0f);
  s.hru_day_pest_perc.fill(0.0f);
  // Only this HRU's step sediment: the other rows are cleared on their own HRU's day. The
  // step lag store keeps its carry into the next day.
  for (int k = 1; k <= s.hru_step_sed_t.upper(1); ++k) s.hru_step_sed_t(k, j) = 0.0f;
}

}  // namespace zelm
