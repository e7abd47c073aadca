// Channel sediment of the route command's reach: the simplified method that carries one
// sediment total, the particle-class routing with its four transport capacities, the
// sub-daily routing of one total step by step, and the down-cutting of the channel that
// every one of them ends with.
//
// Sediment is never dropped: a day (or step) without flow, or with too little water to route
// it, keeps what comes in, and the store carries into the next step and day.
#include <algorithm>
#include <array>
#include <cmath>

#include "io/messages.hpp"
#include "io/text_output.hpp"
#include "route/channel_hydraulics.hpp"
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "route/sediment_capacities.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr double tiny = 1e-6;
constexpr double least_water_m3 = 0.01;
constexpr double seconds_per_day = 86400.0;

double floored(double x) { return x < tiny ? 0.0 : x; }

// Flow velocity of the day or step: `test` below 0.01 (a depth or an area) stands for a flow
// too thin to have one, which moves at 0.01 m/s; nothing moves faster than 5 m/s.
double flow_velocity(double peak_rate, double area, double test) {
  if (test < 0.01 || area <= 0.0) return 0.01;
  return std::min(peak_rate / area, 5.0);
}

// The particle classes in the order of the inflow parts.
enum Class { sand, silt, clay, smag, lag, gravel, class_count };
using ClassValues = std::array<double, class_count>;

constexpr std::array<Array1<float> State::*, class_count> class_store = {
    &State::rch_sand_stored_t, &State::rch_silt_stored_t, &State::rch_clay_stored_t,
    &State::rch_smag_stored_t, &State::rch_lag_stored_t,  &State::rch_gravel_stored_t};
constexpr std::array<Array1<float> State::*, class_count> class_deposit = {
    &State::rch_sand_deposit_t, &State::rch_silt_deposit_t, &State::rch_clay_deposit_t,
    &State::rch_smag_deposit_t, &State::rch_lag_deposit_t,  &State::rch_gravel_deposit_t};
constexpr std::array<float State::*, class_count> class_out = {
    &State::rch_day_sand_out_t, &State::rch_day_silt_out_t, &State::rch_day_clay_out_t,
    &State::rch_day_smagg_out_t, &State::rch_day_lagg_out_t, &State::rch_day_gravel_out_t};
constexpr std::array<int, class_count> class_part = {hyd::sand, hyd::silt, hyd::clay,
                                                     hyd::small_agg, hyd::large_agg, hyd::gravel};
// Fine particles are re-entrained first.
constexpr std::array<Class, class_count> entrainment_order = {clay, silt, smag, sand, lag, gravel};
// Fall velocities (m/s) of the classes: 411 D^2 / 3600 for D of 0.2, 0.01, 0.002, 0.03, 0.5
// and 2 mm, in the values the routing has always used.
constexpr ClassValues fall_velocity = {0.0045666667, 1.1416666e-5, 4.5666673e-7,
                                       1.0275e-4,    0.028541667,  0.45666668};

void clear_sediment_out(State& s) {
  s.rch_day_sed_out_t = 0.0f;
  for (float State::*m : class_out) s.*m = 0.0f;
}

// Down-cutting of a reach whose water W (m3) flows at depth d (m): the channel deepens and
// flattens until it has cut through the drop it started with, and keeps its width-depth ratio.
void cut_channel(State& s, int j, double d, double water_m3) {
  if (s.bsn_ch_degradation != 1) return;
  const double drop = static_cast<double>(s.rch_slope_init(j)) * s.rch_length_init_km(j) * 1000.0;
  if (!(s.rch_depth_m(j) - s.rch_depth_init_m(j) < drop) || water_m3 <= 1.4e6) return;
  const double slope = s.rch_slope(2, j);
  const double cut = d * 358.6 * slope * s.rch_erodibility(j);
  s.rch_depth_m(j) = static_cast<float>(s.rch_depth_m(j) + cut);
  s.rch_slope(2, j) = static_cast<float>(std::max(slope - cut / (s.rch_length_km(j) * 1000.0), 0.0001));
  s.rch_width_m(2, j) = s.rch_width_depth_ratio(j) * s.rch_depth_m(j);
  update_channel_hydraulics(s, j);
}

void set_organic_release(State& s, int j, double eroded_t) {
  s.rch_sed_orgn_kg(j) = static_cast<float>(s.rch_sed_orgn(j) * eroded_t / 1000.0);
  s.rch_sed_orgp_kg(j) = static_cast<float>(eroded_t * s.rch_sed_orgp(j) / 1000.0);
}

enum class Capacity { bagnold, kodatie, molinas_wu, yang };

// The flow a capacity is computed for.
struct Flow {
  double v, depth, area, slope, bottom_width, surface_width, side_slope, water_m3;
};

double class_capacity(const State& s, int j, Capacity c, const Flow& f) {
  double cmax = 0.0;
  switch (c) {
    case Capacity::bagnold:
      cmax = s.bsn_ch_sed_coef * std::pow(f.v, static_cast<double>(s.bsn_ch_sed_exponent));
      break;
    case Capacity::kodatie:
      cmax = sediment::kodatie_capacity(s.rch_bed_d50_um(j), f.v, f.depth, f.slope, f.surface_width,
                                        f.bottom_width, f.water_m3);
      break;
    case Capacity::molinas_wu:
      cmax = sediment::molinas_wu_capacity(s.rch_bed_d50_um(j), f.v, f.depth);
      break;
    case Capacity::yang:
      cmax = sediment::yang_capacity(s.rch_bed_d50_um(j), f.v, f.depth, f.area, f.slope, f.bottom_width,
                                     f.side_slope);
      break;
  }
  // A capacity the equations cannot give (a degenerate section) carries nothing.
  return std::isfinite(cmax) ? cmax : 0.0;
}

// The particle-class routing of the day, with the capacity `c`.
void route_sediment_by_class(State& s, Capacity c) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const double keep = 1.0 - s.cmd_cur_rval;
  const double o = s.rch_day_outflow_m3, d = s.rch_day_flow_depth;
  const double sin = keep * s.hyd_day(hyd::sediment, in) + s.rch_sed_stored_t(j);
  ClassValues incoming{};
  for (int k = 0; k < class_count; ++k)
    incoming[k] = keep * s.hyd_day(class_part[k], in) + (s.*class_store[k])(j);

  const double water = o + s.rch_storage_m3(j);
  if (o <= 0.0 || d <= 0.0 || water <= least_water_m3) {
    // The water that stays in the reach holds what came in.
    s.rch_sed_stored_t(j) = static_cast<float>(sin);
    for (int k = 0; k < class_count; ++k) (s.*class_store[k])(j) = static_cast<float>(incoming[k]);
    return;
  }

  const double area = s.rch_day_flow_area;
  const double peak = c == Capacity::bagnold ? s.bsn_ch_peak_rate_factor * s.rch_day_flow_rate : s.rch_day_flow_rate;
  const double v = flow_velocity(peak, area, area);
  const double cin = sin / water;

  // Cross-section: out of bank the flow spreads over the floodplain.
  const double bankfull_depth = s.rch_depth_m(j);
  const double top_width = s.rch_width_m(2, j);
  const double b = s.rch_hydraulics(6, j);
  const double z = s.rch_side_slope(j);
  const double side = std::sqrt(1.0 + z * z);
  double surface_width = 0.0, floodplain = 0.0, bank_height = 0.0;
  if (d > bankfull_depth) {
    surface_width = 5.0 * top_width + 8.0 * (d - bankfull_depth);
    floodplain = std::max((area - s.rch_hydraulics(1, j) - (d - bankfull_depth) * top_width) / area, 0.0);
    bank_height = bankfull_depth;
  } else {
    surface_width = b + 2.0 * d * z;
    bank_height = d;
  }

  // Excess shear on the banks and the bed; a channel without a bed width has no bed to erode.
  const double bank_share = sediment::bank_shear_percent(b, d, z) / 100.0;
  const double slope = s.rch_slope(2, j);
  const double tau = 9800.0 * d * slope;
  const double bank_rate = std::max(
      (bank_share * tau * (b + surface_width) / side / (4.0 * d) - s.rch_bank_critical_shear(j)) *
          s.rch_bank_erodibility(j) * 1e-6,
      0.0);
  const double bed_rate =
      b > 0.0 ? std::max((tau * (1.0 - bank_share) * (surface_width / (2.0 * b) + 0.5) - s.rch_bed_critical_shear(j)) *
                             s.rch_bed_erodibility(j) * 1e-6,
                         0.0)
              : 0.0;
  const double length_m = s.rch_length_km(j) * 1000.0;
  const double bank_potential =
      bank_rate * length_m * bank_height * side * s.rch_bank_bulk_density(j) * seconds_per_day;
  const double bed_potential = bed_rate * length_m * b * s.rch_bed_bulk_density(j) * seconds_per_day;
  const double potentials = bank_potential + bed_potential;
  const double bank_frac = potentials > tiny ? std::min(bank_potential / potentials, 1.0) : 1.0;

  const Flow flow{v, d, area, slope, b, surface_width, z, water};
  const double x = (class_capacity(s, j, c, flow) - cin) * water;

  // Surplus capacity re-entrains the deposit, fine classes first, then erodes banks and bed.
  float& deposit = s.rch_sed_deposit_t(j);
  double reentrained = 0.0, bank_eroded = 0.0, bed_eroded = 0.0;
  ClassValues reentrained_class{};
  if (x > tiny) {
    if (x < deposit) {
      deposit = static_cast<float>(deposit - x);
      reentrained = x;
      double left = x;
      for (Class k : entrainment_order) {
        if (left <= 0.0) break;
        float& dk = (s.*class_deposit[k])(j);
        const double take = std::min<double>(dk, left);
        reentrained_class[k] = take;
        dk = static_cast<float>(dk - take);
        left -= take;
      }
    } else {
      reentrained = deposit;
      for (int k = 0; k < class_count; ++k) {
        reentrained_class[k] = (s.*class_deposit[k])(j);
        (s.*class_deposit[k])(j) = 0.0f;
      }
      const double rest = x - deposit;
      deposit = 0.0f;
      bank_eroded = std::min(bank_potential, rest * bank_frac);
      bed_eroded = std::min(bed_potential, rest * (1.0 - bank_frac));
    }
  }
  if (deposit < tiny) {
    // Below the floor the deposit is gone, class by class too.
    deposit = 0.0f;
    for (int k = 0; k < class_count; ++k) (s.*class_deposit[k])(j) = 0.0f;
  }

  // Settling of what came in; silt and clay that settle out of bank go to the floodplain.
  ClassValues settled{};
  double all_settled = 0.0;
  for (int k = 0; k < class_count; ++k) {
    const double e = std::min(1055.0 * s.rch_length_km(j) * fall_velocity[k] / (d * v), 20.0);
    settled[k] = std::min(1.0 - std::exp(-e), 1.0) * incoming[k];
    all_settled += settled[k];
  }
  const double fines_to_floodplain = (settled[silt] + settled[clay]) * floodplain;
  s.rch_fp_deposit_t(j) = static_cast<float>(s.rch_fp_deposit_t(j) + fines_to_floodplain);
  s.rch_fp_silt_deposit_t(j) = static_cast<float>(s.rch_fp_silt_deposit_t(j) + settled[silt] * floodplain);
  s.rch_fp_clay_deposit_t(j) = static_cast<float>(s.rch_fp_clay_deposit_t(j) + settled[clay] * floodplain);
  for (int k = 0; k < class_count; ++k) {
    const double to_channel = (k == silt || k == clay) ? (1.0 - floodplain) * settled[k] : settled[k];
    (s.*class_deposit[k])(j) = static_cast<float>((s.*class_deposit[k])(j) + to_channel);
  }
  deposit = static_cast<float>(deposit + all_settled - fines_to_floodplain);

  // What the water carries now, by class and in total.
  const ClassValues bank_part = {s.rch_bank_sand_frac(j), s.rch_bank_silt_frac(j), s.rch_bank_clay_frac(j),
                                 0.0, 0.0, s.rch_bank_gravel_frac(j)};
  const ClassValues bed_part = {s.rch_bed_sand_frac(j), s.rch_bed_silt_frac(j), s.rch_bed_clay_frac(j),
                                0.0, 0.0, s.rch_bed_gravel_frac(j)};
  ClassValues carried{};
  for (int k = 0; k < class_count; ++k)
    carried[k] = incoming[k] + bed_eroded * bed_part[k] + bank_eroded * bank_part[k] + reentrained_class[k] -
                 settled[k];
  double total = sin + bed_eroded + bank_eroded + reentrained - all_settled;
  if (total < tiny) {
    total = 0.0;
    carried.fill(0.0);
  }

  const double share = std::min(o / water, 1.0);
  double out = total * share;
  ClassValues class_leaving{};
  if (out < tiny) {
    out = 0.0;
  } else {
    for (int k = 0; k < class_count; ++k) class_leaving[k] = carried[k] * share;
  }
  s.rch_day_sed_out_t = static_cast<float>(out);
  for (int k = 0; k < class_count; ++k) s.*class_out[k] = static_cast<float>(class_leaving[k]);

  const double left_in_water = total - out;
  if (left_in_water < tiny) {
    s.rch_sed_stored_t(j) = 0.0f;
    for (int k = 0; k < class_count; ++k) (s.*class_store[k])(j) = 0.0f;
  } else {
    s.rch_sed_stored_t(j) = static_cast<float>(left_in_water);
    for (int k = 0; k < class_count; ++k) (s.*class_store[k])(j) = static_cast<float>(carried[k] - class_leaving[k]);
  }

  auto& r = s.rch_day_output;
  r(55, j) = static_cast<float>(bank_eroded);
  r(56, j) = static_cast<float>(bed_eroded);
  r(57, j) = std::max(s.rch_sed_deposit_t(j) - s.rch_prev_deposit_t(j), 0.0f);
  r(58, j) = std::max(s.rch_fp_deposit_t(j) - s.rch_prev_fp_deposit_t(j), 0.0f);
  s.rch_prev_deposit_t(j) = s.rch_sed_deposit_t(j);
  s.rch_prev_fp_deposit_t(j) = s.rch_fp_deposit_t(j);
  r(59, j) = static_cast<float>((class_leaving[silt] + class_leaving[clay]) / o * 1e6);
  set_organic_release(s, j, bank_eroded);
  cut_channel(s, j, d, water);
}

}  // namespace

void route_sediment_simplified_bagnold(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const double o = s.rch_day_outflow_m3, d = s.rch_day_flow_depth;
  float& stored = s.rch_sed_stored_t(j);
  const double sin = (1.0 - s.cmd_cur_rval) * s.hyd_day(hyd::sediment, in) + stored;
  const double water = o + s.rch_storage_m3(j);
  clear_sediment_out(s);
  if (o <= 0.0 || d <= 0.0 || water <= least_water_m3) {
    // The water that stays in the reach holds what came in.
    stored = static_cast<float>(sin);
    return;
  }

  const double v = flow_velocity(s.bsn_ch_peak_rate_factor * s.rch_day_flow_rate, s.rch_day_flow_area, d);
  const double travel = std::min(s.rch_length_km(j) * 1000.0 / (v * seconds_per_day), 1.0);
  const double cmax = s.bsn_ch_sed_coef * std::pow(v, static_cast<double>(s.bsn_ch_sed_exponent));
  double x = (cmax - sin / water) * water;
  if (std::abs(x) < tiny || v < s.bsn_ch_sed_velocity_threshold) x = 0.0;

  float& deposit = s.rch_sed_deposit_t(j);
  double deposited = 0.0, reentrained = 0.0, bed_eroded = 0.0;
  if (x <= tiny) {
    deposited = -x * travel;
  } else {
    const double e = x * travel;
    if (e < deposit) {
      reentrained = e;
    } else {
      reentrained = deposit;
      bed_eroded = (e - reentrained) * s.rch_erodibility_month(j, s.month) * s.rch_cover(j);
    }
  }
  deposit = static_cast<float>(floored(deposit + deposited - reentrained));

  const double total = floored(sin + reentrained + bed_eroded - deposited);
  const double out = floored(std::min(o / water, 1.0) * total);
  stored = static_cast<float>(floored(total - out));
  // One total, reported as silt.
  s.rch_day_sed_out_t = static_cast<float>(out);
  s.rch_day_silt_out_t = static_cast<float>(out);

  auto& r = s.rch_day_output;
  r(55, j) = 0.0f;
  r(56, j) = static_cast<float>(bed_eroded);
  r(57, j) = static_cast<float>(deposited);
  r(58, j) = 0.0f;
  r(59, j) = static_cast<float>(out / o * 1e6);
  set_organic_release(s, j, bed_eroded);
  cut_channel(s, j, d, water);
}

void route_sediment_bagnold(State& s) { route_sediment_by_class(s, Capacity::bagnold); }
void route_sediment_kodatie(State& s) { route_sediment_by_class(s, Capacity::kodatie); }
void route_sediment_molinas_wu(State& s) { route_sediment_by_class(s, Capacity::molinas_wu); }
void route_sediment_yang(State& s) { route_sediment_by_class(s, Capacity::yang); }

void route_sediment_subdaily(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const double keep = 1.0 - s.cmd_cur_rval;
  const double length_m = s.rch_length_km(j) * 1000.0;
  const double slope = s.rch_slope(2, j);
  const double grain = s.bsn_ch_bed_d50 / 1000.0;
  float& deposit = s.rch_sed_deposit_t(j);
  double held = s.rch_sed_stored_t(j);
  double day_out = 0.0, day_bed = 0.0, day_deposited = 0.0;
  double vc = 0.0;  // Yang's critical ratio of the last step that had one
  clear_sediment_out(s);

  for (int k = 1; k <= s.dim.steps_per_day; ++k) {
    const double os = s.rch_step_outflow_m3(k);
    const double water = os + s.rch_step_end_storage_m3(k);
    const double arriving = keep * s.hyd_step(hyd::sediment, in, k);
    if (os <= 0.0 || s.rch_step_depth(k) <= 0.0 || water <= least_water_m3) {
      // No flow to route: what arrives stays in the reach water with what it held.
      held += arriving;
      s.rch_step_sed_stored_t(k) = static_cast<float>(held);
      continue;
    }
    double sin = arriving + held;
    if (sin < tiny) sin = 0.0;

    const double area = s.rch_step_flow_area(k);
    const double v = flow_velocity(s.bsn_ch_peak_rate_factor * s.rch_step_flow_rate(k), area, area);
    const double travel = std::min(length_m / (v * seconds_per_day), 1.0);
    const double nu = sediment::water_viscosity(s.sub_step_water_temp(j, k));
    const double radius = s.rch_step_hyd_radius(k);

    double cmax = 0.0;
    switch (s.bsn_ch_erosion_model) {
      case 0:
        cmax = s.bsn_ch_sed_coef * std::pow(v, static_cast<double>(s.bsn_ch_sed_exponent));
        break;
      case 1:
        cmax = sediment::brownlie_capacity(grain, s.bsn_ch_bed_sigma_g, nu, v, slope, radius);
        break;
      case 2: {
        // Stokes settling at the step's viscosity.
        const double w = grain * grain * 9.81 * 1.65 / (18.0 * nu);
        const double u = std::sqrt(radius * 9.81 * slope);
        const double re = grain * u / nu;
        if (std::isnan(re))
          s.files.console().line(msg::yang_model_failed);
        else
          vc = sediment::yang_critical_ratio(re);
        const sediment::YangFlow f{grain, w, u, nu, v, slope, s.bsn_ch_bed_d50 > 2.0f};
        cmax = std::pow(10.0, sediment::yang_log10_concentration(f, vc)) * 1e-6;
        break;
      }
      default:
        break;
    }
    if (!std::isfinite(cmax)) cmax = 0.0;

    double x = (cmax - sin / water) * water;
    if (std::abs(x) < tiny) x = 0.0;
    double deposited = 0.0, reentrained = 0.0, bed_eroded = 0.0;
    if (x <= tiny) {
      deposited = -x * travel;
    } else {
      const double e = x * travel;
      if (e < deposit) {
        deposit = static_cast<float>(deposit - e);
        reentrained = e;
      } else {
        reentrained = deposit;
        deposit = 0.0f;
        bed_eroded = (e - reentrained) * s.rch_erodibility(j) * s.rch_cover(j);
      }
    }
    double total = sin + reentrained + bed_eroded - deposited;
    if (total < 1e-12) total = 0.0;
    const double out = std::min(os / water, 1.0) * total;
    s.rch_step_sed_out_t(k) = static_cast<float>(out);
    day_out += out;
    held = total - out < 1e-12 ? 0.0 : total - out;
    s.rch_step_sed_stored_t(k) = static_cast<float>(held);
    deposit = static_cast<float>(deposit + deposited);
    day_bed += bed_eroded;
    day_deposited += deposited;
  }

  s.rch_sed_stored_t(j) = static_cast<float>(held);
  // The day's sediment out is what the steps sent, all of it as silt.
  s.rch_day_sed_out_t = static_cast<float>(day_out);
  s.rch_day_silt_out_t = static_cast<float>(day_out);
  auto& r = s.rch_day_output;
  r(55, j) = 0.0f;
  r(56, j) = static_cast<float>(day_bed);
  r(57, j) = static_cast<float>(day_deposited);
  r(58, j) = 0.0f;
  r(59, j) = 0.0f;
  set_organic_release(s, j, day_bed);
  cut_channel(s, j, s.rch_day_flow_depth, s.rch_day_outflow_m3 + s.rch_storage_m3(j));
}

}  // namespace zelm
