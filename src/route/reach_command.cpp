// The route command: one reach's day, from the inflow slot and the water transferred to the
// reach, through the water, sediment and quality routines, to the output slot and the
// reach's day record.
#include <algorithm>

#include "route/reach_record.hpp"
#include "route/reach_stages.hpp"
#include "route/reach_water.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Runs one reach's routing for a day, with State carrying everything between the stages. The water
// routine sets outflow and depth first, a held reach takes its outflow back, and the bank exchange
// then adds its return flow. Sediment, quality and bacteria come next because they work from those
// results, followed by irrigation, withdrawals and the writing of the outflow. The current command
// supplies the reach, its inflow slot, its output slot and the fraction of the inflow left out of
// this reach.
constexpr int parts = 33;

// These are single values shared by all reaches, not arrays by reach, so whatever is not cleared
// here would carry over from the reach routed before.
void clear_reach_day_values(State& s) {
  s.rch_day_outflow_m3 = s.rch_day_tloss_m3 = s.rch_day_evap_m3 = s.rch_day_travel_time_h = 0.0f;
  s.rch_day_bank_return_m3 = s.rch_day_flow_rate = s.rch_day_flow_area = s.rch_day_flow_depth = 0.0f;
  s.rch_day_sed_out_t = s.rch_day_sand_out_t = s.rch_day_silt_out_t = s.rch_day_clay_out_t = 0.0f;
  s.rch_day_smagg_out_t = s.rch_day_lagg_out_t = s.rch_day_gravel_out_t = 0.0f;
  s.rch_day_solpst_conc = s.rch_day_sorpst_conc = 0.0f;
  s.rch_day_pst_reacted = s.rch_day_pst_volatilized = s.rch_day_pst_settled = 0.0f;
  s.rch_day_pst_resuspended = s.rch_day_pst_diffused = s.rch_day_pst_bed_reacted = 0.0f;
  s.rch_day_pst_buried = 0.0f;
  s.rch_day_orgn_settled_kg = s.rch_day_nh4_benthic_kg = s.rch_day_orgp_settled_kg = s.rch_day_solp_benthic_kg = 0.0f;
  s.rch_day_algae_settled_kg = s.rch_day_algae_n_settled_kg = s.rch_day_algae_p_settled_kg = 0.0f;
  s.rch_day_n_bounds_kg = s.rch_day_p_bounds_kg = 0.0f;
  s.disox_saturation = s.peak_rate = s.hru_day_revap = 0.0f;
}

void clear_sediment_record(State& s, int j) {
  for (int e = 55; e <= reach_record::element_count; ++e) s.rch_day_output(e, j) = 0.0f;
}

// Takes one of three paths: pass-through for a headwater reach, the sub-daily routine, or the
// daily equation chosen for the reach. The outputs are zeroed first, so a path that moves nothing
// reports zero.
void route_sediment(State& s, int j) {
  const float share = 1.0f - s.cmd_cur_rval;
  const int in = s.cmd_cur_inum2;
  const bool subdaily = s.bsn_rain_runoff_route_option >= 3;
  s.rch_day_sed_out_t = s.rch_day_sand_out_t = s.rch_day_silt_out_t = s.rch_day_clay_out_t = 0.0f;
  s.rch_day_smagg_out_t = s.rch_day_lagg_out_t = s.rch_day_gravel_out_t = 0.0f;
  if (s.run_headwater_sed_routing == 0 && j == in) {
    // A headwater reach passes its sediment on while water flows; what arrives without flow
    // waits in its water for the next flow.
    float* const out[] = {&s.rch_day_sand_out_t, &s.rch_day_silt_out_t, &s.rch_day_clay_out_t,
                          &s.rch_day_smagg_out_t, &s.rch_day_lagg_out_t, &s.rch_day_gravel_out_t};
    // The three lists share one order, so index c names the same particle class in the output, the
    // store and the inflow.
    Array1<float>* const held[] = {&s.rch_sand_stored_t, &s.rch_silt_stored_t, &s.rch_clay_stored_t,
                                   &s.rch_smag_stored_t, &s.rch_lag_stored_t,  &s.rch_gravel_stored_t};
    constexpr int part[] = {hyd::sand, hyd::silt, hyd::clay, hyd::small_agg, hyd::large_agg, hyd::gravel};
    if (!subdaily) {
      // With a share of 1, 2 t arriving on a day without flow stay stored; if 3 t arrive the next
      // day with flow, 5 t leave and the store returns to zero.
      const bool flows = s.rch_day_outflow_m3 > 0.0f && s.rch_day_flow_depth > 0.0f;
      float& total = s.rch_sed_stored_t(j);
      total += share * s.hyd_day(hyd::sediment, in);
      for (int c = 0; c < 6; ++c) (*held[c])(j) += share * s.hyd_day(part[c], in);
      if (!flows) return;
      s.rch_day_sed_out_t = total;
      total = 0.0f;
      for (int c = 0; c < 6; ++c) {
        *out[c] = (*held[c])(j);
        (*held[c])(j) = 0.0f;
      }
      return;
    }
    // Sediment waits from step to step as it does from day to day. If 1, 2 and 3 t arrive in three
    // steps and only the second flows, that step sends 3 t and the last 3 t wait for tomorrow.
    float waiting = s.rch_sed_stored_t(j);
    for (int k = 1; k <= s.dim.steps_per_day; ++k) {
      waiting += share * s.hyd_step(hyd::sediment, in, k);
      if (s.rch_step_outflow_m3(k) <= 0.0f || s.rch_step_depth(k) <= 0.0f) continue;
      s.rch_step_sed_out_t(k) = waiting;
      waiting = 0.0f;
      s.rch_day_sed_out_t += s.rch_step_sed_out_t(k);
      // The sub-daily path follows only the total, so all that leaves is booked as silt.
      s.rch_day_silt_out_t += s.rch_step_sed_out_t(k);
    }
    s.rch_sed_stored_t(j) = waiting;
    // The remainder is put under silt alone, which keeps the classes summing to the stored total.
    for (int c = 0; c < 6; ++c) (*held[c])(j) = 0.0f;
    s.rch_silt_stored_t(j) = waiting;
    return;
  }
  if (subdaily) {
    route_sediment_subdaily(s);
    return;
  }
  // A method outside 0 to 4 runs no equation and leaves the outputs at zero.
  switch (s.rch_sed_method(j)) {
    case 0: route_sediment_simplified_bagnold(s); break;
    case 1: route_sediment_bagnold(s); break;
    case 2: route_sediment_kodatie(s); break;
    case 3: route_sediment_molinas_wu(s); break;
    case 4: route_sediment_yang(s); break;
    default: break;
  }
}

// A switch without kinetics of its own still carries the loads: they mix unreacted.
void route_water_quality(State& s) {
  if (s.bsn_rain_runoff_route_option < 3) {
    switch (s.bsn_instream_wq_method) {
      case 2: transform_water_quality_with_stream_temperature(s); break;
      case 1: transform_water_quality_qual2e(s); break;
      default: mix_water_quality_daily(s); break;
    }
    route_pesticide_in_reach(s);
    return;
  }
  // Sub-daily runs have kinetics for method 1 only; method 2 mixes here, unlike in a daily run.
  if (s.bsn_instream_wq_method == 1)
    transform_water_quality_subdaily(s);
  else
    mix_water_quality_subdaily(s);
  route_pesticide_in_reach_subdaily(s);
}

}  // namespace

void start_reach_day(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2, out = s.cmd_cur_ic;
  // The transfer must join the inflow before any stage reads the inflow slot.
  join_pending_transfer(s, j, in);
  for (int p = 1; p <= parts; ++p) s.hyd_day(p, out) = 0.0f;
  if (s.bsn_rain_runoff_route_option >= 3)
    for (int k = 1; k <= s.dim.steps_per_day; ++k)
      for (int p = 1; p <= parts; ++p) s.hyd_step(p, out, k) = 0.0f;
  clear_reach_steps(s);
  s.hru_day_pet = s.sub_pet(j);
  // Kept before water routing changes the storage; the bacteria stage mixes the day's inflow into
  // this starting volume.
  s.rch_day_start_storage_m3 = s.rch_storage_m3(j);
  s.rch_day_velocity(j) = 0.0f;
  clear_reach_day_values(s);
  clear_sediment_record(s, j);
}

void route_reach(State& s) {
  const int j = s.cmd_cur_inum1;
  start_reach_day(s);
  s.rch_day_velocity(j) = 0.0f;
  s.rch_day_depth(j) = 0.0f;
  const bool subdaily = s.bsn_rain_runoff_route_option >= 3;
  // The basin reader admits methods 0 and 1 only.
  if (s.bsn_ch_routing_method == 1)
    subdaily ? route_water_muskingum_subdaily(s) : route_water_muskingum_daily(s);
  else
    subdaily ? route_water_variable_storage_subdaily(s) : route_water_variable_storage_daily(s);
  s.rch_day_depth(j) = s.rch_day_flow_depth;

  if (s.rch_hold_outflow_flag(j) == 1) {
    // Undoes the release: a reach left with 1000 m3 after releasing 200 m3 holds 1200 m3 again.
    // Bank return is added afterwards and still leaves.
    s.rch_storage_m3(j) += s.rch_day_outflow_m3;
    s.rch_day_outflow_m3 = 0.0f;
    for (int k = 1; k <= s.dim.steps_per_day; ++k) s.rch_step_outflow_m3(k) = 0.0f;
  }
  // Must precede sediment routing, whose headwater path tests the outflow that this call can
  // raise.
  exchange_bank_storage(s);

  s.rch_sed_orgp_kg(j) = s.rch_sed_orgn_kg(j) = 0.0f;
  clear_sediment_record(s, j);
  route_sediment(s, j);
  route_water_quality(s);
  decay_bacteria_in_reach(s);
  irrigate_hrus_from_reach(s);
  withdraw_reach_water(s);
  write_reach_outflow(s);
}

// Splits the transmission loss between bank and deep aquifer, then takes evaporation and return
// flow from the bank, in that order.
void exchange_bank_storage(State& s) {
  const int j = s.cmd_cur_inum1;
  float& bank = s.rch_bank_storage_m3(j);
  const float tloss = s.rch_day_tloss_m3;
  if (tloss > 0.0f) {
    const float deep = s.bsn_rch_loss_deep_frac;
    bank += (1.0f - deep) * tloss;
    // The deep share recharges the deep aquifer under the reach's subbasin, the same depth
    // under each of its HRUs.
    if (s.wshd_area_ha > 1e-9f && s.sub_wshd_frac(j) > 0.0f) {
      // One mm over one hectare is 10 m3, so 20 m3 under 2 ha adds 1 mm.
      const float depth_mm = deep * tloss / (s.wshd_area_ha * s.sub_wshd_frac(j) * 10.0f);
      const int first = s.sub_first_hru(j);
      for (int h = first; h < first + s.sub_hru_count(j); ++h) s.hru_da_st(h) += depth_mm;
    }
  }
  // One mm over 1 km by 1 m is exactly 1 m3, so the product needs no conversion. The bank's
  // content caps it.
  const float revap = std::min(s.rch_revap_coef(j) * s.hru_day_pet * s.rch_length_km(j) * s.rch_width_m(2, j), bank);
  s.hru_day_revap = std::max(revap, 0.0f);
  // With a factor of 0.9 and 70 m3 left after evaporation, 7 m3 return to the reach and 63 m3
  // stay.
  const float ret = (1.0f - s.rch_bank_recession_factor(j)) * (bank - s.hru_day_revap);
  s.rch_day_bank_return_m3 = ret;
  s.rch_day_outflow_m3 += ret;
  bank = bank - s.hru_day_revap - ret;
  if (s.bsn_rain_runoff_route_option >= 3 && s.dim.steps_per_day > 0) {
    // Equal shares keep the steps' total in line with the return added to the day's outflow.
    const float share = ret / static_cast<float>(s.dim.steps_per_day);
    for (int k = 1; k <= s.dim.steps_per_day; ++k) s.rch_step_outflow_m3(k) += share;
  }
}

}  // namespace zelm
