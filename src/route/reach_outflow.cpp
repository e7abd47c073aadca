// The end of the route command: the reach's day becomes the output slot, the reach's day
// record in the column order of the reach result files, and its monthly sums.
#include <algorithm>

#include "route/reach_record.hpp"
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Loads leaving the reach are concentration times outflow volume, taken from what the routing
// stages left in the state. Daily routing does this once from the reach's concentrations;
// sub-daily routing does it for each step and adds the steps up into the day. The day record then
// reads the finished inflow and output slots, and the monthly sums read the finished record, so
// this order must hold. The step arrays need zeroing before the stages fill them, because a stage
// may leave a step unwritten.
constexpr float sedconc_cap = 200000.0f;

// Tonnes per m3 times 1e6 is mg/l: 2 t in 10000 m3 gives 200. The cap takes over above 0.2 t per
// m3, and a volume of 0.01 m3 or less gives 0 instead of a huge quotient.
float sediment_concentration(float sed_t, float water_m3) {
  return water_m3 > 0.01f ? std::min(sed_t / water_m3 * 1e6f, sedconc_cap) : 0.0f;
}

}  // namespace

float reach_water_temperature(const State& s, int j) {
  const int first = s.sub_first_hru(j), count = s.sub_hru_count(j);
  double sum = 0.0, weight = 0.0;
  for (int h = first; h < first + count; ++h) {
    sum += s.hru_tmp_av(h) * s.hru_sub_frac(h);
    weight += s.hru_sub_frac(h);
  }
  // Dividing by the summed weights keeps the mean right when the fractions do not add up to 1.
  // Without weight the air counts as 0 degrees and the water gets 5; a mean of 12 gives 5 + 9 =
  // 14.
  const double air = weight > 0.0 ? sum / weight : 0.0;
  return static_cast<float>(5.0 + 0.75 * air);
}

// The sub-daily pesticide balance writes no concentration for a step that is empty, still or
// nearly without outflow. Without this reset write_reach_outflow would multiply an older value by
// the new outflow.
void clear_reach_steps(State& s) {
  for (Array<float, 1>* a :
       {&s.rch_step_outflow_m3, &s.rch_step_start_storage_m3, &s.rch_step_end_storage_m3, &s.rch_step_tloss_m3,
        &s.rch_step_evap_m3, &s.rch_step_flow_area, &s.rch_step_depth, &s.rch_step_hyd_radius,
        &s.rch_step_flow_rate, &s.rch_step_travel_time_h, &s.rch_step_sed_out_t, &s.rch_step_sed_stored_t,
        &s.rch_step_algae_conc, &s.rch_step_chla_conc, &s.rch_step_orgn_conc, &s.rch_step_nh3_conc,
        &s.rch_step_no2_conc, &s.rch_step_no3_conc, &s.rch_step_orgp_conc, &s.rch_step_solp_conc,
        &s.rch_step_cbod_conc, &s.rch_step_disox_conc, &s.rch_step_solpst_conc, &s.rch_step_sorpst_conc,
        &s.rch_step_bactp, &s.rch_step_bactlp})
    a->fill(0.0f);
}

void write_reach_outflow(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2, out = s.cmd_cur_ic;
  const int n = s.dim.steps_per_day;
  const bool subdaily = s.bsn_rain_runoff_route_option >= 3;
  // The part of the inflow left after the loss fraction; it scales whatever is read from the
  // inflow slot below.
  const float share = 1.0f - s.cmd_cur_rval;
  auto& day = s.hyd_day;
  auto& step = s.hyd_step;
  if (subdaily) {
    // The day's sediment is what the steps let through.
    float sed = 0.0f;
    for (int k = 1; k <= n; ++k) sed += s.rch_step_sed_out_t(k);
    s.rch_day_sed_out_t = sed;
  }
  const float o = s.rch_day_outflow_m3;
  day(hyd::temperature, out) = reach_water_temperature(s, j);
  day(hyd::water, out) = o;
  day(hyd::sediment, out) = s.rch_day_sed_out_t;
  for (int p = 8; p <= 10; ++p) day(p, out) = 0.0f;
  day(hyd::bactp, out) = s.rch_bactp(j);
  day(hyd::bactlp, out) = s.rch_bactlp(j);
  for (int p = hyd::cmetal1; p <= hyd::cmetal3; ++p) day(p, out) = share * day(p, in);
  day(hyd::sand, out) = s.rch_day_sand_out_t;
  day(hyd::silt, out) = s.rch_day_silt_out_t;
  day(hyd::clay, out) = s.rch_day_clay_out_t;
  day(hyd::small_agg, out) = s.rch_day_smagg_out_t;
  day(hyd::large_agg, out) = s.rch_day_lagg_out_t;
  day(hyd::gravel, out) = s.rch_day_gravel_out_t;
  for (int p = hyd::surq; p <= 33; ++p) day(p, out) = 0.0f;

  if (!subdaily) {
    // mg/l times m3 is grams, hence the 1000 to reach kg: 5 mg/l in 20000 m3 is 100 kg. Organic N
    // and P add their sediment-bound part, already in kg. Pesticide is held in mg/m3, so its
    // product is mg without the 1000.
    day(hyd::orgn, out) = s.rch_orgn_conc(j) * o / 1000.0f + s.rch_sed_orgn_kg(j);
    day(hyd::orgp, out) = s.rch_orgp_conc(j) * o / 1000.0f + s.rch_sed_orgp_kg(j);
    day(hyd::no3, out) = s.rch_no3_conc(j) * o / 1000.0f;
    day(hyd::minp, out) = s.rch_solp_conc(j) * o / 1000.0f;
    day(hyd::chla, out) = s.rch_chla_conc(j) * o / 1000.0f;
    day(hyd::nh4, out) = s.rch_nh3_conc(j) * o / 1000.0f;
    day(hyd::no2, out) = s.rch_no2_conc(j) * o / 1000.0f;
    day(hyd::cbod, out) = s.rch_cbod_conc(j) * o / 1000.0f;
    day(hyd::disox, out) = s.rch_disox_conc(j) * o / 1000.0f;
    day(hyd::solpst, out) = s.rch_day_solpst_conc * o;
    day(hyd::sorpst, out) = s.rch_day_sorpst_conc * o;
  } else {
    for (int p : {hyd::orgn, hyd::orgp, hyd::no3, hyd::minp, hyd::solpst, hyd::sorpst, hyd::chla, hyd::nh4,
                  hyd::no2, hyd::cbod, hyd::disox})
      day(p, out) = 0.0f;
    for (int k = 1; k <= n; ++k) {
      const float ok = s.rch_step_outflow_m3(k);
      step(hyd::water, out, k) = ok;
      step(hyd::sediment, out, k) = s.rch_step_sed_out_t(k);
      step(hyd::temperature, out, k) = 0.0f;
      for (int p = 8; p <= 10; ++p) step(p, out, k) = 0.0f;
      step(hyd::bactp, out, k) = s.rch_step_bactp(k);
      step(hyd::bactlp, out, k) = s.rch_step_bactlp(k);
      step(hyd::orgn, out, k) = s.rch_step_orgn_conc(k) * ok / 1000.0f;
      step(hyd::orgp, out, k) = s.rch_step_orgp_conc(k) * ok / 1000.0f;
      step(hyd::no3, out, k) = s.rch_step_no3_conc(k) * ok / 1000.0f;
      step(hyd::minp, out, k) = s.rch_step_solp_conc(k) * ok / 1000.0f;
      step(hyd::chla, out, k) = s.rch_step_chla_conc(k) * ok / 1000.0f;
      step(hyd::nh4, out, k) = s.rch_step_nh3_conc(k) * ok / 1000.0f;
      step(hyd::no2, out, k) = s.rch_step_no2_conc(k) * ok / 1000.0f;
      step(hyd::cbod, out, k) = s.rch_step_cbod_conc(k) * ok / 1000.0f;
      step(hyd::disox, out, k) = s.rch_step_disox_conc(k) * ok / 1000.0f;
      step(hyd::solpst, out, k) = s.rch_step_solpst_conc(k) * ok;
      step(hyd::sorpst, out, k) = s.rch_step_sorpst_conc(k) * ok;
      for (int p = hyd::cmetal1; p <= hyd::cmetal3; ++p) step(p, out, k) = share * step(p, in, k);
      // The sediment-attached organic N and P leave with the water, step by step.
      const float w = o > 0.0f ? ok / o : 1.0f / static_cast<float>(n);
      // The weight w is the step's part of the day's outflow: 250 of 1000 m3 carries a quarter. On
      // a day without outflow each step takes 1/n, so the day's amount still leaves.
      step(hyd::orgn, out, k) += w * s.rch_sed_orgn_kg(j);
      step(hyd::orgp, out, k) += w * s.rch_sed_orgp_kg(j);
      // An inflow step without water (a pond above kept it) brings loads that no water of the
      // reach takes in: they pass on as they came.
      if (share * step(hyd::water, in, k) <= 0.0f)
        for (int p : {hyd::orgn, hyd::orgp, hyd::no3, hyd::minp, hyd::chla, hyd::nh4, hyd::no2, hyd::cbod, hyd::disox})
          step(p, out, k) += share * step(p, in, k);
      // Pesticide is summed here but left out of the pass-through above, because its balance takes
      // in a step's pesticide whether or not water came with it.
      for (int p : {hyd::orgn, hyd::orgp, hyd::no3, hyd::minp, hyd::solpst, hyd::sorpst, hyd::chla, hyd::nh4,
                    hyd::no2, hyd::cbod, hyd::disox})
        day(p, out) += step(p, out, k);
    }
    if (s.run_print_code == 3) {
      const float t = s.run_step_minutes * 60.0f;
      for (int k = 1; k <= n; ++k) {
        s.rch_step_output(1, j, k) = share * step(hyd::water, in, k) / t;
        s.rch_step_output(2, j, k) = s.rch_step_outflow_m3(k) / t;
        s.rch_step_output(3, j, k) = s.rch_step_evap_m3(k) / t;
        s.rch_step_output(4, j, k) = s.rch_step_tloss_m3(k) / t;
        s.rch_step_output(5, j, k) = share * step(hyd::sediment, in, k);
        s.rch_step_output(6, j, k) = s.rch_step_sed_out_t(k);
        s.rch_step_output(7, j, k) = sediment_concentration(s.rch_step_sed_out_t(k), s.rch_step_outflow_m3(k));
      }
    }
  }

  // The day record: inflow (less the inflow loss), outflow and the reach's own fluxes.
  auto& r = s.rch_day_output;
  const auto in_part = [&](int p) { return share * day(p, in); };
  r(1, j) = in_part(hyd::water) / 86400.0f;
  r(2, j) = o / 86400.0f;
  r(3, j) = s.rch_day_evap_m3 / 86400.0f;
  r(4, j) = s.rch_day_tloss_m3 / 86400.0f;
  r(5, j) = in_part(hyd::sediment);
  r(6, j) = s.rch_day_sed_out_t;
  r(7, j) = sediment_concentration(s.rch_day_sed_out_t, o);
  // The order fixes the record columns: entry i fills 8 + 2i with the inflow and 9 + 2i with the
  // outflow, so orgn takes 8 and 9, and sorpst 28 and 29.
  const int pairs[11] = {hyd::orgn, hyd::orgp, hyd::no3, hyd::nh4, hyd::no2, hyd::minp,
                         hyd::chla, hyd::cbod, hyd::disox, hyd::solpst, hyd::sorpst};
  for (int i = 0; i < 11; ++i) {
    r(8 + 2 * i, j) = in_part(pairs[i]);
    r(9 + 2 * i, j) = day(pairs[i], out);
  }
  r(30, j) = s.rch_day_pst_reacted;
  r(31, j) = s.rch_day_pst_volatilized;
  r(32, j) = s.rch_day_pst_settled;
  r(33, j) = s.rch_day_pst_resuspended;
  // The balance counts diffusion from bed to water as positive; the record counts it towards the
  // bed, hence the sign.
  r(34, j) = -s.rch_day_pst_diffused;
  r(35, j) = s.rch_day_pst_bed_reacted;
  r(36, j) = s.rch_day_pst_buried;
  // Bed volume times bed concentration gives the mg held in the bed: 10 m by 2 km by 0.1 m is 2000
  // m3, which at 3 mg/m3 holds 6000 mg.
  r(37, j) = s.rch_width_m(2, j) * s.rch_length_km(j) * 1000.0f * s.rch_pst_bed_depth_m(j) * s.rch_pst_conc_bed(j);
  r(38, j) = day(hyd::bactp, out);
  r(39, j) = day(hyd::bactlp, out);
  for (int p = hyd::cmetal1; p <= hyd::cmetal3; ++p) r(40 + p - hyd::cmetal1, j) = day(p, out);
  // With method 0 the total sediment stands in the second column pair, and zeroing the rest of 43
  // to 54 keeps earlier values from staying in the record.
  if (s.rch_sed_method(j) == 0) {
    for (int e = 43; e <= 54; ++e) r(e, j) = 0.0f;
    r(45, j) = in_part(hyd::sediment);
    r(46, j) = day(hyd::sediment, out);
  } else {
    for (int p = hyd::sand; p <= hyd::gravel; ++p) {
      r(43 + 2 * (p - hyd::sand), j) = in_part(p);
      r(44 + 2 * (p - hyd::sand), j) = day(p, out);
    }
  }
  // Month element m adds the day column that the table names for it; entry 0 is skipped. A second
  // call for the same day would count that day twice.
  for (int m = 1; m < static_cast<int>(reach_record::day_of_month_element.size()); ++m)
    s.acc_rch_month(m, j) += r(reach_record::day_of_month_element[m], j);
}

}  // namespace zelm
