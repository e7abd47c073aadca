// The reach's water quality over a day or a step: the inflow's concentrations mix into the water
// the reach holds, and algae, the nitrogen and phosphorus cycles, carbonaceous oxygen demand and
// dissolved oxygen react over the time the water spends in the reach. One kinetics core serves
// the daily, the stream-temperature and the sub-daily routines; they differ in their clock, their
// light and their bounds only.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/water_quality_rates.hpp"
#include "output/water_quality_records.hpp"
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "route/water_quality_kinetics.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr float tiny = 1e-6f;

// The reach arrays and step arrays of each constituent, and the hydrograph part of its load
// (the algae travel as chlorophyll-a).
using Member = Array1<float> State::*;
constexpr std::array<Member, quality_count> reach_member = {
    &State::rch_algae_conc, &State::rch_orgn_conc, &State::rch_nh3_conc, &State::rch_no2_conc, &State::rch_no3_conc,
    &State::rch_orgp_conc,  &State::rch_solp_conc, &State::rch_cbod_conc, &State::rch_disox_conc};
constexpr std::array<Member, quality_count> step_member = {
    &State::rch_step_algae_conc, &State::rch_step_orgn_conc, &State::rch_step_nh3_conc,
    &State::rch_step_no2_conc,   &State::rch_step_no3_conc,  &State::rch_step_orgp_conc,
    &State::rch_step_solp_conc,  &State::rch_step_cbod_conc, &State::rch_step_disox_conc};
constexpr std::array<int, quality_count> load_part = {hyd::chla, hyd::orgn, hyd::nh4,  hyd::no2,  hyd::no3,
                                                      hyd::orgp, hyd::minp, hyd::cbod, hyd::disox};

Quality reach_quality(const State& s, int j) {
  Quality q{};
  for (int c = 0; c < quality_count; ++c) q[c] = (s.*reach_member[c])(j);
  return q;
}

void set_reach_quality(State& s, int j, const Quality& q) {
  for (int c = 0; c < quality_count; ++c) (s.*reach_member[c])(j) = q[c];
  s.rch_chla_conc(j) = q[q_algae] * s.wq_chla_algae_ratio / 1000.0f;
}

void set_step_quality(State& s, int i, const Quality& q) {
  for (int c = 0; c < quality_count; ++c) (s.*step_member[c])(i) = q[c];
  s.rch_step_chla_conc(i) = q[q_algae] * s.wq_chla_algae_ratio / 1000.0f;
}

// Every value below `floor` becomes 0 (the algae too unless `algae` is false).
void clear_below(Quality& q, float floor, bool algae = true) {
  for (int c = 0; c < quality_count; ++c)
    if ((algae || c != q_algae) && q[c] < floor) q[c] = 0.0f;
}

// Nitrogen and phosphorus of a water's constituents, mg/L, its algae counted with their shares.
double nitrogen_of(const State& s, const Quality& q) {
  return static_cast<double>(q[q_orgn]) + q[q_nh3] + q[q_no2] + q[q_no3] +
         static_cast<double>(s.wq_algae_n_frac) * q[q_algae];
}
double phosphorus_of(const State& s, const Quality& q) {
  return static_cast<double>(q[q_orgp]) + q[q_solp] + static_cast<double>(s.wq_algae_p_frac) * q[q_algae];
}

// The return flow from bank storage joins the reach water without constituents of its own: it
// leaves with the outflow at the reach's concentration, so it dilutes the water it joins.
Quality diluted_by_bank_return(const Quality& q, float water_m3, float bank_return_m3) {
  if (bank_return_m3 <= 0.0f || water_m3 + bank_return_m3 <= 0.0f) return q;
  Quality r{};
  const float k = water_m3 / (water_m3 + bank_return_m3);
  for (int c = 0; c < quality_count; ++c) r[c] = q[c] * k;
  return r;
}

// Reach or step water temperature from the air of the reach's own subbasin, never below 0.1.
float reach_temperature(const State& s, int j) {
  const float t = reach_water_temperature(s, j);
  return t > 0.0f ? t : 0.1f;
}

// The HRU whose radiation lights the reach: the first of its subbasin (0 when it has none).
int lighting_hru(const State& s, int j) {
  const int h = s.sub_first_hru(j);
  return h >= 1 && h <= s.hru_solar.upper(1) ? h : 0;
}

// Light of a day: mean PAR over the day's light hours, and the factor that averages the
// growth over the day (0.92 x the lit share of the day).
void daily_light(const State& s, int j, float night_light, KineticsSetting& k) {
  const int h = lighting_hru(s, j);
  const float daylength = h > 0 ? s.hru_daylength(h) : 0.0f;
  k.light = daylength > 0.0f ? s.hru_solar(h) * s.wq_par_frac / daylength : night_light;
  k.light_day_factor = 0.92f * (daylength / 24.0f);
}

template <class Part>
Quality inflow_of(const State& s, Part part, float share, float water_m3, float threshold_m3) {
  Quality q{};
  if (water_m3 <= threshold_m3 || water_m3 <= 0.0f) return q;
  const float k = 1000.0f * share / water_m3;
  for (int c = 0; c < quality_count; ++c) q[c] = part(load_part[c]) * k;
  // The inflow carries chlorophyll-a; the algae are its biomass.
  q[q_algae] = s.wq_chla_algae_ratio > 0.0f ? q[q_algae] * 1000.0f / s.wq_chla_algae_ratio : 0.0f;
  return q;
}

}  // namespace

Quality inflow_concentrations(const State& s, int slot, float share, float water_m3, float threshold_m3) {
  return inflow_of(s, [&](int p) { return s.hyd_day(p, slot); }, share, water_m3, threshold_m3);
}

Quality inflow_step_concentrations(const State& s, int slot, int step, float share, float water_m3,
                                   float threshold_m3) {
  return inflow_of(s, [&](int p) { return s.hyd_step(p, slot, step); }, share, water_m3, threshold_m3);
}

Quality mix_by_volume(const Quality& in, float in_m3, const Quality& stored, float stored_m3) {
  Quality q{};
  const float total = in_m3 + stored_m3;
  if (total <= 0.0f) return q;
  for (int c = 0; c < quality_count; ++c) q[c] = (in[c] * in_m3 + stored[c] * stored_m3) / total;
  return q;
}

float light_factor(float extinction, float depth_m, float light, float half_saturation) {
  const float ld = extinction * depth_m;
  if (half_saturation + light <= 0.0f) return 0.0f;
  // A clear, shallow column sees its surface light throughout.
  if (ld <= 1e-6f) return light / (half_saturation + light);
  return (1.0f / ld) * std::log((half_saturation + light) / (half_saturation + light * std::exp(-ld)));
}

Quality react_water_quality(const State& s, int j, const Quality& mixed, const KineticsSetting& k, float& saturation,
                            KineticsAmounts* amounts) {
  const float t = k.temperature_c;
  const bool daily = k.bounds == QualityBounds::daily;
  const bool warm = k.bounds == QualityBounds::stream_temperature;
  const bool step = k.bounds == QualityBounds::subdaily;
  const float f = k.time_factor;
  saturation = static_cast<float>(oxygen_saturation_mg_l(t));
  if (saturation < tiny) saturation = 0.0f;

  float a0 = mixed[q_algae], n4 = mixed[q_orgn], n1 = mixed[q_nh3], n2 = mixed[q_no2], n3 = mixed[q_no3];
  const float p4 = mixed[q_orgp], p = mixed[q_solp], l0 = mixed[q_cbod];
  float do0 = mixed[q_disox];
  if (!step) do0 = std::clamp(do0, 0.001f, 30.0f);
  const float inhibition = 1.0f - std::exp(-0.6f * do0);

  // Terms that divide by the depth act only where water stands: a dry bed neither settles,
  // releases nor grows anything.
  const float d = k.depth_m;
  const bool wet = d > 0.001f;
  const float per_depth = wet ? 1.0f / d : 0.0f;

  const float chl = s.wq_chla_algae_ratio * a0;
  float extinction = s.wq_light_extinction_nonalgal;
  if (chl > 1e-6f)
    extinction += s.wq_self_shading_linear * chl + s.wq_self_shading_nonlinear * std::pow(chl, 0.66667f);
  const float n_sum = n1 + n3;
  const float fn = n_sum + s.wq_n_half_sat > 0.0f ? n_sum / (n_sum + s.wq_n_half_sat) : 0.0f;
  const float fp = p + s.wq_p_half_sat > 0.0f ? p / (p + s.wq_p_half_sat) : 0.0f;
  const float fl = wet ? k.light_day_factor * light_factor(extinction, d, k.light, s.wq_light_half_sat) : 0.0f;
  const float mu_max = s.wq_algae_max_growth_rate;
  float mu = 0.0f;
  switch (s.wq_algae_nutrient_limit_method) {
    case 1: mu = mu_max * fl * fn * fp; break;
    case 2: mu = mu_max * fl * std::min(fn, fp); break;
    case 3: mu = fn > tiny && fp > tiny ? mu_max * fl * 2.0f / (1.0f / fn + 1.0f / fp) : 0.0f; break;
    default: break;
  }

  const auto at_t = [t](float rate, float theta) { return correct_rate_for_temperature(rate, theta, t); };
  const float mu_t = at_t(mu, 1.047f), rho_t = at_t(s.wq_algae_respiration_rate, 1.047f);
  const float sigma1 = at_t(s.rch_algae_settling_rate(j), 1.024f);
  const float k1 = at_t(s.rch_cbod_decay_rate(j), 1.047f), k3 = at_t(s.rch_cbod_settling_rate(j), 1.024f);
  const float k2 = at_t(s.rch_reaeration_rate(j), 1.024f), k4 = at_t(s.rch_sod_rate(j), 1.060f);
  const float knh4 = at_t(s.rch_nh4_oxidation_rate(j) * inhibition, 1.083f);
  const float kno2 = at_t(s.rch_no2_oxidation_rate(j) * inhibition, 1.047f);
  const float beta3 = at_t(s.rch_orgn_hydrolysis_rate(j), 1.047f), sigma4 = at_t(s.rch_orgn_settling_rate(j), 1.024f);
  const float sigma3 = at_t(s.rch_nh4_benthic_rate(j), 1.074f);
  const float beta4 = at_t(s.rch_orgp_mineralisation_rate(j), 1.047f);
  const float sigma5 = at_t(s.rch_orgp_settling_rate(j), 1.024f);
  const float sigma2 = at_t(s.rch_minp_benthic_rate(j), 1.074f);
  const float alpha1 = s.wq_algae_n_frac, alpha2 = s.wq_algae_p_frac;

  // A negative concentration means the step took more than the water held: it is spent.
  const auto spent = [](float x) { return std::max(x, 0.0f); };
  // The daily bounds: a trace becomes 0, and a day never more than triples a constituent.
  const auto bounded = [](float x, float start) {
    if (x < tiny) x = 0.0f;
    return std::min(x, 3.0f * start);
  };
  Quality r{};

  // Algae.
  const float settle = warm ? std::min(1.0f, sigma1 * per_depth) : sigma1 * per_depth;
  float a = a0 + (mu_t * a0 - rho_t * a0 - settle * a0) * f;
  const float a_raw = a;
  if (daily) {
    if (a < tiny) a = 0.0f;
    a = std::min(a, 5000.0f);
    a = std::min(a, 3.0f * a0);
  }
  r[q_algae] = spent(a);

  // Carbonaceous oxygen demand.
  float l = l0 - (k1 * l0 + k3 * l0) * f;
  if (daily) l = bounded(l, l0);
  if (warm) l = std::max(l, 1e-5f);
  r[q_cbod] = spent(l);

  // Dissolved oxygen. On the stream-temperature clock traces of algae, ammonium and nitrite are
  // raised to 0.001 for the rest of the day and their oxygen terms dropped.
  float algal_term = (s.wq_o2_per_algae_growth * mu_t - s.wq_o2_per_algae_respiration * rho_t) * a0;
  float nh4_term = s.wq_o2_per_nh4_oxidation * knh4 * n1, no2_term = s.wq_o2_per_no2_oxidation * kno2 * n2;
  if (warm) {
    if (a0 <= 0.001f) a0 = 0.001f, algal_term = 0.0f;
    if (n1 <= 0.001f) n1 = 0.001f, nh4_term = 0.0f;
    if (n2 <= 0.001f) n2 = 0.001f, no2_term = 0.0f;
  }
  const float sod = k4 * per_depth / 1000.0f;
  float ox = do0 + (k2 * (saturation - do0) + algal_term - k1 * l0 - sod - nh4_term - no2_term) * f;
  if (daily) {
    if (ox < tiny) ox = 0.0f;
    ox = std::min(ox, saturation);
    ox = std::min(ox, 3.0f * do0);
  }
  if (warm) ox = std::max(ox, 1e-5f);
  r[q_disox] = spent(ox);

  // Organic nitrogen.
  float on = n4 + (alpha1 * rho_t * a0 - beta3 * n4 - sigma4 * n4) * f;
  const float on_raw = on;
  if (daily) on = bounded(on, n4);
  if (warm) on = std::max(on, 1e-5f);
  r[q_orgn] = spent(on);

  // Ammonium, nitrite and nitrate; algae take their nitrogen by their preference for ammonium.
  const float pn = s.wq_nh4_preference;
  const float f1 = n1 * pn / (pn * n1 + (1.0f - pn) * n3 + 1e-6f);
  float nh = n1 + (beta3 * n4 - knh4 * n1 + sigma3 * per_depth / 1000.0f - alpha1 * f1 * a0 * mu_t) * f;
  float no2 = n2 + (knh4 * n1 - kno2 * n2) * f;
  float no3 = n3 + (kno2 * n2 - (1.0f - f1) * alpha1 * a0 * mu_t) * f;
  // Organic and dissolved phosphorus.
  float op = p4 + (alpha2 * rho_t * a0 - beta4 * p4 - sigma5 * p4) * f;
  float sp = p + (sigma2 * per_depth / 1000.0f + beta4 * p4 - alpha2 * mu_t * a0) * f;
  const float nh_raw = nh, no2_raw = no2, no3_raw = no3, op_raw = op, sp_raw = sp;
  if (daily) {
    // Ammonium and nitrite may rise from nothing; nitrate is capped before its trace is cleared.
    if (nh < tiny) nh = 0.0f;
    if (n1 > 0.0f) nh = std::min(nh, 3.0f * n1);
    if (no2 < tiny) no2 = 0.0f;
    if (n2 > 0.0f) no2 = std::min(no2, 3.0f * n2);
    no3 = std::min(no3, 3.0f * n3);
    if (no3 < tiny) no3 = 0.0f;
    op = bounded(op, p4);
    sp = bounded(sp, p);
  }
  if (warm)
    for (float* x : {&nh, &no2, &no3, &op, &sp})
      if (*x < tiny) *x = 0.0f;
  r[q_nh3] = spent(nh);
  r[q_no2] = spent(no2);
  r[q_no3] = spent(no3);
  r[q_orgp] = spent(op);
  r[q_solp] = spent(sp);

  if (amounts) {
    // Beside the formulas, in double: without bounds the reactions only move N and P between
    // their forms and the algae, except for what settles and what the bed releases.
    KineticsAmounts& m = *amounts;
    const double ff = f;
    const auto moved = [](float now, float raw) { return static_cast<double>(now) - raw; };
    m.algae_settled = static_cast<double>(settle) * mixed[q_algae] * ff;
    m.orgn_settled = static_cast<double>(sigma4) * n4 * ff;
    m.nh4_benthic = static_cast<double>(sigma3) * per_depth / 1000.0 * ff;
    m.orgp_settled = static_cast<double>(sigma5) * p4 * ff;
    m.solp_benthic = static_cast<double>(sigma2) * per_depth / 1000.0 * ff;
    // Traces raised on the stream-temperature clock: ammonium and nitrite start from the raised
    // value, and the raised algae feed respiration and uptake that the algae themselves never
    // see.
    const double raised_algae = (static_cast<double>(a0) - mixed[q_algae]) * (static_cast<double>(rho_t) - mu_t) * ff;
    m.n_bounds = moved(r[q_orgn], on_raw) + moved(r[q_nh3], nh_raw) + moved(r[q_no2], no2_raw) +
                 moved(r[q_no3], no3_raw) + alpha1 * moved(r[q_algae], a_raw) +
                 (static_cast<double>(n1) - mixed[q_nh3]) + (static_cast<double>(n2) - mixed[q_no2]) +
                 alpha1 * raised_algae;
    m.p_bounds = moved(r[q_orgp], op_raw) + moved(r[q_solp], sp_raw) + alpha2 * moved(r[q_algae], a_raw) +
                 alpha2 * raised_algae;
  }
  return r;
}

void record_kinetics_amounts(State& s, const KineticsAmounts& a, double water_m3) {
  const double kg = water_m3 / 1000.0;
  const double algae = a.algae_settled * kg;
  s.rch_day_orgn_settled_kg += static_cast<float>(a.orgn_settled * kg);
  s.rch_day_nh4_benthic_kg += static_cast<float>(a.nh4_benthic * kg);
  s.rch_day_orgp_settled_kg += static_cast<float>(a.orgp_settled * kg);
  s.rch_day_solp_benthic_kg += static_cast<float>(a.solp_benthic * kg);
  s.rch_day_algae_settled_kg += static_cast<float>(algae);
  s.rch_day_algae_n_settled_kg += static_cast<float>(s.wq_algae_n_frac * algae);
  s.rch_day_algae_p_settled_kg += static_cast<float>(s.wq_algae_p_frac * algae);
  s.rch_day_n_bounds_kg += static_cast<float>(a.n_bounds * kg);
  s.rch_day_p_bounds_kg += static_cast<float>(a.p_bounds * kg);
}

void transform_water_quality_qual2e(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const float share = 1.0f - s.cmd_cur_rval;
  const float w = share * s.hyd_day(hyd::water, in);
  const float storage = s.rch_day_start_storage_m3;
  // Below a litre the inflow counts as clean water.
  const Quality inflow = inflow_concentrations(s, in, share, w, 0.001f);
  Quality stored = reach_quality(s, j);
  stored[q_cbod] = std::max(stored[q_cbod], tiny);
  const float bank_return = s.rch_day_bank_return_m3;
  Quality mixed = diluted_by_bank_return(mix_by_volume(inflow, w, stored, storage), w + storage, bank_return);
  clear_below(mixed, tiny, false);

  const float t = reach_temperature(s, j);
  Quality result = mixed;
  if (w > 0.0001f) {
    KineticsSetting k;
    k.temperature_c = t;
    k.depth_m = s.rch_day_flow_depth;
    k.time_factor = std::min(s.rch_day_travel_time_h / 24.0f, 1.0f);
    k.bounds = QualityBounds::daily;
    daily_light(s, j, 0.0f, k);
    KineticsAmounts moved;
    result = react_water_quality(s, j, mixed, k, s.disox_saturation, &moved);
    record_kinetics_amounts(s, moved, static_cast<double>(w) + storage + bank_return);
  } else {
    // Without inflow to speak of the water held carries on as it is, unreacted.
    const float sat = static_cast<float>(oxygen_saturation_mg_l(t));
    s.disox_saturation = sat < tiny ? 0.0f : sat;
  }
  set_reach_quality(s, j, result);

  if (s.run_print_wql != 1) return;
  const WaterQualityRecord rec = {t,
                                  inflow[q_algae],
                                  result[q_algae],
                                  inflow[q_orgn],
                                  result[q_orgn],
                                  inflow[q_nh3],
                                  result[q_nh3],
                                  inflow[q_no2],
                                  result[q_no2],
                                  inflow[q_no3],
                                  result[q_no3],
                                  inflow[q_orgp],
                                  result[q_orgp],
                                  inflow[q_solp],
                                  result[q_solp],
                                  inflow[q_cbod],
                                  result[q_cbod],
                                  s.disox_saturation,
                                  inflow[q_disox],
                                  result[q_disox],
                                  s.hyd_day(hyd::water, in),
                                  s.rch_day_travel_time_h};
  write_water_quality_record(s, j, rec);
}

void transform_water_quality_with_stream_temperature(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const float share = 1.0f - s.cmd_cur_rval;
  const float w = share * s.hyd_day(hyd::water, in);
  const float storage = s.rch_day_start_storage_m3;
  const float t = s.rch_wtmp(j) > 0.0f ? s.rch_wtmp(j) : 0.1f;
  const Quality inflow = inflow_concentrations(s, in, share, w, 0.001f);
  Quality stored = reach_quality(s, j);
  const bool still = s.rch_day_outflow_m3 / 86400.0f <= 0.01f || w <= 0.001f;
  if (still) {
    // A reach that barely flows keeps what it holds: it mixes with its inflow unreacted.
    const float sat = static_cast<float>(oxygen_saturation_mg_l(t));
    s.disox_saturation = sat < tiny ? 0.0f : sat;
  } else {
    // The water held reacts for the whole day before the inflow joins it.
    KineticsSetting k;
    k.temperature_c = t;
    k.depth_m = s.rch_day_flow_depth;
    k.time_factor = 1.0f;
    k.bounds = QualityBounds::stream_temperature;
    daily_light(s, j, 1e-5f, k);
    KineticsAmounts moved;
    stored = react_water_quality(s, j, stored, k, s.disox_saturation, &moved);
    record_kinetics_amounts(s, moved, storage);
  }
  set_reach_quality(s, j, diluted_by_bank_return(mix_by_volume(inflow, w, stored, storage), w + storage,
                                                 s.rch_day_bank_return_m3));
  if (w + storage > 0.0f) s.rch_wtmp(j) = (s.hyd_day(hyd::temperature, in) * w + t * storage) / (w + storage);
}

void transform_water_quality_subdaily(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const float share = 1.0f - s.cmd_cur_rval;
  const float step_s = static_cast<float>(s.run_step_minutes) * 60.0f;
  const float t = reach_temperature(s, j);
  const int h = lighting_hru(s, j);
  const float step_return = s.rch_day_bank_return_m3 / static_cast<float>(std::max(s.dim.steps_per_day, 1));
  Quality carried = reach_quality(s, j);
  for (int i = 1; i <= s.dim.steps_per_day; ++i) {
    const float w = share * s.hyd_step(hyd::water, in, i);
    Quality inflow = inflow_step_concentrations(s, in, i, share, w, 0.001f);
    for (int c = 0; c < quality_count; ++c)
      if (c != q_orgp && inflow[c] < tiny) inflow[c] = 0.0f;
    Quality q = diluted_by_bank_return(mix_by_volume(inflow, w, carried, s.rch_step_start_storage_m3(i)),
                                       w + s.rch_step_start_storage_m3(i), step_return);
    clear_below(q, tiny);
    const float water = w + s.rch_step_start_storage_m3(i) + step_return;
    KineticsAmounts moved;
    if (step_s > 0.0f && s.rch_step_outflow_m3(i) / step_s > 0.01f) {
      // The rates are per hour: a step reacts for its own length.
      KineticsSetting k;
      k.temperature_c = t;
      k.depth_m = s.rch_step_depth(i);
      k.time_factor = static_cast<float>(s.run_step_minutes) / 60.0f;
      k.light = h > 0 ? s.hru_step_rad_frac(i, h) * s.hru_solar(h) * s.wq_par_frac : 0.0f;
      k.light_day_factor = 1.0f;
      k.bounds = QualityBounds::subdaily;
      q = react_water_quality(s, j, q, k, s.disox_saturation, &moved);
    }
    // A step that barely flows carries its mixed water on unreacted.
    const double n_reacted = nitrogen_of(s, q), p_reacted = phosphorus_of(s, q);
    clear_below(q, tiny);
    moved.n_bounds += nitrogen_of(s, q) - n_reacted;
    moved.p_bounds += phosphorus_of(s, q) - p_reacted;
    record_kinetics_amounts(s, moved, water);
    if (s.disox_saturation < tiny) s.disox_saturation = 0.0f;
    set_step_quality(s, i, q);
    carried = q;
  }
  clear_below(carried, tiny);
  set_reach_quality(s, j, carried);
}

void mix_water_quality_daily(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const float share = 1.0f - s.cmd_cur_rval;
  const float w = share * s.hyd_day(hyd::water, in);
  // Traces of chlorophyll-a, CBOD and oxygen leave the inflow slot itself.
  for (int p : {hyd::chla, hyd::cbod, hyd::disox})
    if (s.hyd_day(p, in) < tiny) s.hyd_day(p, in) = 0.0f;
  const Quality inflow = inflow_concentrations(s, in, share, w, 0.0f);
  Quality stored = reach_quality(s, j);
  clear_below(stored, tiny);
  Quality q = mix_by_volume(inflow, w, stored, s.rch_day_start_storage_m3);
  q = diluted_by_bank_return(q, w + s.rch_day_start_storage_m3, s.rch_day_bank_return_m3);
  clear_below(q, tiny);
  set_reach_quality(s, j, q);
}

void mix_water_quality_subdaily(State& s) {
  const int j = s.cmd_cur_inum1, in = s.cmd_cur_inum2;
  const float share = 1.0f - s.cmd_cur_rval;
  const float step_return = s.rch_day_bank_return_m3 / static_cast<float>(std::max(s.dim.steps_per_day, 1));
  Quality carried = reach_quality(s, j);
  for (int i = 1; i <= s.dim.steps_per_day; ++i) {
    const float w = share * s.hyd_step(hyd::water, in, i);
    Quality inflow = inflow_step_concentrations(s, in, i, share, w, 0.0f);
    clear_below(inflow, tiny);
    Quality q = mix_by_volume(inflow, w, carried, s.rch_step_start_storage_m3(i));
    q = diluted_by_bank_return(q, w + s.rch_step_start_storage_m3(i), step_return);
    clear_below(q, tiny);
    set_step_quality(s, i, q);
    carried = q;
  }
  set_reach_quality(s, j, carried);
}

}  // namespace zelm
