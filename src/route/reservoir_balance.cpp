// The reservoir's water and sediment: surface area, precipitation, evaporation and seepage,
// the outflow rule with its monthly limits and the withdrawal, and the settling of suspended
// sediment by trap efficiency and equilibrium decay. The sub-daily balance runs the same step
// once per sub-daily step with every daily amount divided among the steps.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "io/file_table.hpp"
#include "io/fixed_columns.hpp"
#include "io/messages.hpp"
#include "io/text_input.hpp"
#include "route/reservoir.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int class_count = 6;
// Sediment classes in the order of the hydrograph parts: sand, silt, clay, small and large
// aggregates, gravel.
using Classes = std::array<double, class_count>;
// The order in which the equilibrium decay empties the classes: gravel, large aggregates,
// sand, small aggregates, silt, clay.
constexpr std::array<int, class_count> decay_order = {5, 4, 0, 3, 1, 2};

Array1<float> State::* const class_conc[class_count] = {&State::res_sand_conc, &State::res_silt_conc,
                                                        &State::res_clay_conc, &State::res_smag_conc,
                                                        &State::res_lag_conc,  &State::res_gra_conc};
// The day's values of each class: sent out, settled, carried off with withdrawn water, and
// added (cleared: < 0) by the floors.
using ClassDay = float State::*;
constexpr ClassDay class_day_out[class_count] = {&State::res_day_sand_out_t, &State::res_day_silt_out_t,
                                                 &State::res_day_clay_out_t, &State::res_day_smag_out_t,
                                                 &State::res_day_lag_out_t,  &State::res_day_gravel_out_t};
constexpr ClassDay class_day_settled[class_count] = {&State::res_day_sand_settled_t, &State::res_day_silt_settled_t,
                                                     &State::res_day_clay_settled_t, &State::res_day_smag_settled_t,
                                                     &State::res_day_lag_settled_t,  &State::res_day_gravel_settled_t};
constexpr ClassDay class_day_withdrawn[class_count] = {
    &State::res_day_sand_withdrawn_t, &State::res_day_silt_withdrawn_t, &State::res_day_clay_withdrawn_t,
    &State::res_day_smag_withdrawn_t, &State::res_day_lag_withdrawn_t,  &State::res_day_gravel_withdrawn_t};
constexpr ClassDay class_day_floored[class_count] = {&State::res_day_sand_floored_t, &State::res_day_silt_floored_t,
                                                     &State::res_day_clay_floored_t, &State::res_day_smag_floored_t,
                                                     &State::res_day_lag_floored_t,  &State::res_day_gravel_floored_t};

// The water and sediment entering in one step.
struct StepInflow {
  double water = 0.0, sediment = 0.0, precip_mm = 0.0;
  Classes classes{};
};

// What one step moved; the day record is the sum of its steps.
struct StepFluxes {
  double outflow = 0.0, precip = 0.0, evap = 0.0, seepage = 0.0, sed_in = 0.0, sed_out = 0.0, settled = 0.0;
  Classes class_out{};
  // Per class: settled by the trap share and the decay (or on a dry bed), carried off by the
  // withdrawn water not returned, and added (cleared: < 0) by the floors.
  Classes class_settled{}, class_withdrawn{}, class_floored{};
};

// The next rate of the reservoir's daily outflow file, m3/s.
double read_outflow_record(State& s, int res) {
  TextInput& in = s.files.input(FileRole::reservoir_daily_outflow, res);
  std::string_view line;
  if (!in.next_line(line)) in.fail_at(in.line_number() + 1, msg::end_of_file);
  FixedFields f(in, line);
  return f.F(8, 2);
}

bool in_season(int month, int first, int last) {
  return first <= last ? month >= first && month <= last : month >= first || month <= last;
}

// The release of the outflow rule from the water V, for a step that is 1/n of the day.
double rule_outflow(State& s, int res, double v, double n) {
  const int month = s.month;
  const double vp = s.res_principal_volume_m3(res), ve = s.res_emergency_volume_m3(res);
  const double days = std::max(1, s.res_target_days(res));
  switch (s.res_outflow_method(res)) {
    case 0: {
      if (v <= vp) return 0.0;
      double out = 0.0, excess = v - vp;
      if (v > ve) {
        out = v - ve;
        excess = ve - vp;
      }
      return out + std::min(excess, s.res_principal_release_m3(res) / n);
    }
    case 1: {
      const int slot = std::clamp(s.year_index, 1, s.res_measured_outflow_m3.upper(3));
      double out = s.res_measured_outflow_m3(res, month, slot) / n;
      if (v > ve) out += (v - ve) / days / n;
      return out;
    }
    case 2: {
      double target = s.res_target_volume_m3(month, res);
      if (target <= 0.0) {
        if (in_season(month, s.res_flood_begin_month(res), s.res_flood_end_month(res))) {
          const int sub = s.res_subbasin(res);
          const double wet = s.sub_sw_fc(sub) > 0.0f ? std::min(s.sub_sw(sub) / s.sub_sw_fc(sub), 1.0f) : 1.0;
          target = vp + (1.0 - wet) * 0.5 * (ve - vp);
        } else {
          target = ve;
        }
      }
      return v > target ? (v - target) / days / n : 0.0;
    }
    case 3:
      return read_outflow_record(s, res) * 86400.0 / n;
    case 4: {
      double out = v > s.res_release_volume_m3(res) ? (v - s.res_release_volume_m3(res)) / days / n : 0.0;
      return std::max(out, s.res_min_release_m3(res) / n);
    }
    default:
      return 0.0;
  }
}

// One balance step over 1/n of the day, from the reservoir's state, which it updates. The daily
// balance lets the incoming sediment settle by a trap share; the sub-daily steps keep it all in
// suspension.
StepFluxes balance_step(State& s, int res, const StepInflow& in, double n, bool trap) {
  StepFluxes f;
  const int month = s.month;
  const double v0 = s.res_volume_m3(res), c0 = s.res_sed_conc(res);
  Classes k0{};
  for (int c = 0; c < class_count; ++c) k0[c] = (s.*class_conc[c])(res);

  double area = s.res_area_coef(res) * std::pow(v0, static_cast<double>(s.res_area_exponent(res)));
  // Ten times the evaporation coefficient is 6 at its default of 0.6.
  f.evap = 10.0 * s.res_evap_coef(res) * s.res_day_pet_mm * area / n;
  f.precip = in.precip_mm * area * 10.0;
  f.seepage = s.res_bottom_conductivity(res) * area * 240.0 / n;
  double v = v0 + f.precip + in.water - f.evap - f.seepage;
  double out = rule_outflow(s, res, v, n);

  if (v < 0.001) {
    // Dry: the shortfall comes from the seepage first, then from the evaporation; the
    // sediment the reservoir held, and what came in, stays on its bed.
    f.seepage += v;
    if (f.seepage < 0.0) {
      f.evap += f.seepage;
      f.seepage = 0.0;
    }
    f.sed_in = in.sediment;
    f.settled = v0 * c0 + in.sediment;
    for (int c = 0; c < class_count; ++c) f.class_settled[c] = k0[c] * v0 + in.classes[c];
    s.res_volume_m3(res) = 0.0f;
    s.res_sed_conc(res) = 0.0f;
    for (int c = 0; c < class_count; ++c) (s.*class_conc[c])(res) = 0.0f;
    return f;
  }

  // The sediment mixes into the water present before the release and the withdrawal.
  const double v_mixed = v;
  out = std::max(out, s.res_min_outflow_m3(month, res) / n);
  if (s.res_max_outflow_m3(month, res) > 0.0f) out = std::min(out, s.res_max_outflow_m3(month, res) / n);
  v -= out;
  if (v < 0.0) {
    out += v;
    v = 0.0;
  }
  double withdrawal = s.res_withdrawal_m3(month, res) / n;
  v -= withdrawal;
  if (v < 0.0) {
    withdrawal += v;
    v = 0.0;
  }
  out += withdrawal * s.res_withdrawal_return_frac(res);

  const double sed_in = in.sediment < 1e-6 ? 0.0 : in.sediment;
  if (area == 0.0) area = 1e-6;
  // Overflow rate, m/day, against the settling velocity of the median particle.
  const double q = out * n / area / 10000.0;
  double suspended = 1.0;
  if (trap) suspended = q > 1e-6 ? 1.0 - std::min(s.res_settling_velocity(res) / q, 1.0) : 0.0;

  // The daily total keeps a floor of 1e-6 t/m3; the classes none, since a floor under each of
  // them would add sediment to the classes that the total never had.
  const double mixed = (suspended * sed_in + c0 * v0) / v_mixed;
  double conc = std::max(mixed, trap ? 1e-6 : 0.0);
  Classes k{};
  for (int c = 0; c < class_count; ++c) {
    k[c] = std::max((k0[c] * v0 + suspended * (sed_in > 0.0 ? in.classes[c] : 0.0)) / v_mixed, 0.0);
    const double entered = sed_in > 0.0 ? in.classes[c] : 0.0;
    f.class_settled[c] = (1.0 - suspended) * entered;
    f.class_floored[c] = k[c] * v_mixed - (k0[c] * v0 + suspended * entered) - (in.classes[c] - entered);
  }
  // What the floor adds to the total is silt, so that the classes still add up to it.
  if (conc > mixed) {
    k[1] += conc - std::max(mixed, 0.0);
    f.class_floored[1] += (conc - std::max(mixed, 0.0)) * v_mixed;
  }
  const double eq = s.res_equilibrium_sed_conc(res);
  if (conc > eq) {
    const double decayed = (conc - eq) * s.res_sed_decay_factor(res) + eq;
    double removed = conc - decayed;
    conc = decayed;
    for (int c : decay_order) {
      if (removed <= 0.0) break;
      const double take = std::min(k[c], removed);
      k[c] -= take;
      removed -= take;
      f.class_settled[c] += take * v_mixed;
    }
  }
  f.outflow = out;
  f.sed_in = sed_in;
  f.sed_out = conc * out;
  f.settled = (v0 * c0 + sed_in) - f.sed_out - conc * v;
  const double withdrawn = withdrawal * (1.0 - s.res_withdrawal_return_frac(res));
  for (int c = 0; c < class_count; ++c) {
    f.class_out[c] = k[c] * out;
    f.class_withdrawn[c] = k[c] * withdrawn;
    (s.*class_conc[c])(res) = static_cast<float>(k[c]);
  }
  s.res_volume_m3(res) = static_cast<float>(v);
  s.res_sed_conc(res) = static_cast<float>(conc);
  return f;
}

void add_to_day(State& s, const StepFluxes& f) {
  s.res_day_outflow_m3 += static_cast<float>(f.outflow);
  s.res_day_precip_m3 += static_cast<float>(f.precip);
  s.res_day_evap_m3 += static_cast<float>(f.evap);
  s.res_day_seepage_m3 += static_cast<float>(f.seepage);
  s.res_day_sed_out_t += static_cast<float>(f.sed_out);
  s.res_day_sed_settled_t += static_cast<float>(f.settled);
  for (int c = 0; c < class_count; ++c) {
    s.*class_day_out[c] += static_cast<float>(f.class_out[c]);
    s.*class_day_settled[c] += static_cast<float>(f.class_settled[c]);
    s.*class_day_withdrawn[c] += static_cast<float>(f.class_withdrawn[c]);
    s.*class_day_floored[c] += static_cast<float>(f.class_floored[c]);
  }
}

void clear_day_outflows(State& s) {
  for (float* v : {&s.res_day_outflow_m3, &s.res_day_precip_m3, &s.res_day_evap_m3, &s.res_day_seepage_m3,
                   &s.res_day_sed_out_t, &s.res_day_sed_settled_t})
    *v = 0.0f;
  for (int c = 0; c < class_count; ++c)
    s.*class_day_out[c] = s.*class_day_settled[c] = s.*class_day_withdrawn[c] = s.*class_day_floored[c] = 0.0f;
}

void update_surface_area(State& s, int res) {
  s.res_surface_area_ha = static_cast<float>(
      s.res_area_coef(res) * std::pow(static_cast<double>(s.res_volume_m3(res)), static_cast<double>(s.res_area_exponent(res))));
}

}  // namespace

void balance_reservoir_water_daily(State& s) {
  const int res = s.cmd_cur_inum1;
  StepInflow in;
  in.water = s.res_day_inflow_m3;
  in.sediment = s.res_day_sed_in_t;
  in.precip_mm = s.sub_precip(s.res_subbasin(res));
  in.classes = {s.res_day_sand_in_t, s.res_day_silt_in_t, s.res_day_clay_in_t,
                s.res_day_smag_in_t, s.res_day_lag_in_t,  s.res_day_gravel_in_t};
  clear_day_outflows(s);
  const StepFluxes f = balance_step(s, res, in, 1.0, true);
  add_to_day(s, f);
  s.res_day_sed_in_t = static_cast<float>(f.sed_in);
  update_surface_area(s, res);
}

void balance_reservoir_water_subdaily(State& s) {
  const int res = s.cmd_cur_inum1, slot = s.cmd_cur_inum2, sub = s.res_subbasin(res);
  const int n = s.dim.steps_per_day;
  if (n < 1) {
    balance_reservoir_water_daily(s);
    return;
  }
  // Water and sediment the day carries beyond its steps (a slot whose writer left its steps
  // short) enter evenly over the steps.
  double step_water = 0.0, step_sed = 0.0;
  for (int k = 1; k <= n; ++k) {
    step_water += s.hyd_step(hyd::water, slot, k);
    step_sed += s.hyd_step(hyd::sediment, slot, k);
  }
  const double extra_water = std::max(s.res_day_inflow_m3 - step_water, 0.0) / n;
  const double extra_sed = std::max(s.res_day_sed_in_t - step_sed, 0.0) / n;
  // The day's class inflows are spread over the steps as the steps' sediment is.
  const double day_sed = step_sed + extra_sed * n;
  const Classes day_classes = {s.res_day_sand_in_t, s.res_day_silt_in_t, s.res_day_clay_in_t,
                               s.res_day_smag_in_t, s.res_day_lag_in_t,  s.res_day_gravel_in_t};
  clear_day_outflows(s);
  double water_in = 0.0, sed_in = 0.0;
  for (int k = 1; k <= n; ++k) {
    StepInflow in;
    in.water = s.hyd_step(hyd::water, slot, k) + extra_water;
    in.sediment = s.hyd_step(hyd::sediment, slot, k) + extra_sed;
    in.precip_mm = s.sub_step_precip(sub, k);
    const double share = day_sed > 0.0 ? in.sediment / day_sed : 1.0 / n;
    for (int c = 0; c < class_count; ++c) in.classes[c] = day_classes[c] * share;
    const StepFluxes f = balance_step(s, res, in, n, false);
    add_to_day(s, f);
    water_in += in.water;
    sed_in += f.sed_in;
  }
  s.res_day_inflow_m3 = static_cast<float>(water_in);
  s.res_day_sed_in_t = static_cast<float>(sed_in);
  update_surface_area(s, res);
}

}  // namespace zelm
