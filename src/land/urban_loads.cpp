// Urban loads: the impervious share f of an urban HRU yields solids and nutrients by storm
// regression or by build-up and wash-off on the curbs, and these replace that share of the
// loads computed for the HRU as if it were all pervious: new = f x urban + (1 - f) x current.
#include "land/urban_loads.hpp"

#include <algorithm>
#include <cmath>

#include "crop/plant_day.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Regression coefficients b1..b5 by constituent (suspended solids, total N, total P) and
// rainfall region 1..3.
constexpr float regression[3][3][5] = {
    {{1778.0f, 0.867f, 0.728f, 0.157f, 2.367f},
     {812.0f, 1.236f, 0.436f, 0.202f, 1.938f},
     {97.7f, 1.002f, 1.009f, 0.837f, 2.818f}},
    {{20.2f, 0.825f, 1.07f, 0.479f, 1.258f},
     {4.04f, 0.936f, 0.937f, 0.692f, 1.373f},
     {1.66f, 0.703f, 0.465f, 0.521f, 1.845f}},
    {{1.725f, 0.884f, 0.826f, 0.467f, 2.13f},
     {0.697f, 1.008f, 0.628f, 0.469f, 1.79f},
     {1.618f, 0.954f, 0.789f, 0.289f, 2.247f}},
};

float blend(float f, float urban, float current) { return f * urban + (1.0f - f) * current; }

// The solids the curbs hold after t days without wash-off, kg per curb km.
float buildup(float max_kg, float half_days, float t) {
  return half_days + t > 0.0f ? max_kg * t / (half_days + t) : 0.0f;
}

// The time of build-up that would have left `left` kg per curb km.
float equivalent_buildup_days(float max_kg, float half_days, float left) {
  return max_kg - left > 0.0f ? half_days * left / (max_kg - left) : 0.0f;
}

struct UrbanNutrients {
  float no3, total_n, total_p;  // kg/ha
};

UrbanNutrients nutrients_of_solids(const State& s, int u, float solids_kgha) {
  return {s.urb_solids_no3_conc(u) * solids_kgha / 1e6f, s.urb_solids_tn_conc(u) * solids_kgha / 1e6f,
          s.urb_solids_tp_conc(u) * solids_kgha / 1e6f};
}

void blend_nutrients(State& s, int j, float f, const UrbanNutrients& n) {
  s.hru_no3_surq(j) = blend(f, n.no3, s.hru_no3_surq(j));
  s.hru_orgn(j) = blend(f, n.total_n - n.no3, s.hru_orgn(j));
  s.hru_orgp(j) = blend(f, 0.75f * n.total_p, s.hru_orgp(j));
  s.hru_solp_surq(j) = blend(f, 0.25f * n.total_p, s.hru_solp_surq(j));
}

// Urban solids count as silt; the other classes keep their pervious share.
void blend_sediment(State& s, int j, float f, float urban_t) {
  s.hru_sed_yield(j) = blend(f, urban_t, s.hru_sed_yield(j));
  s.hru_sed_silt(j) = blend(f, urban_t, s.hru_sed_silt(j));
  for (float* c : {&s.hru_sed_sand(j), &s.hru_sed_clay(j), &s.hru_sed_smag(j), &s.hru_sed_lag(j)}) *c *= 1.0f - f;
}

void regression_loads(State& s, int j, float f) {
  if (s.hru_day_precip_net <= 0.1f || s.hru_surq_gen(j) <= 0.1f) return;
  const float solids = evaluate_urban_regression(s, urban_load::suspended_solids);
  const float tn = evaluate_urban_regression(s, urban_load::total_nitrogen);
  const float tp = evaluate_urban_regression(s, urban_load::total_phosphorus);
  const float ha = s.hru_area_km2(j) * 100.0f;
  s.hru_no3_surq(j) = blend(f, 0.3f * tn / ha, s.hru_no3_surq(j));
  s.hru_orgn(j) = blend(f, 0.7f * tn / ha, s.hru_orgn(j));
  s.hru_orgp(j) = blend(f, 0.75f * tp / ha, s.hru_orgp(j));
  s.hru_solp_surq(j) = blend(f, 0.25f * tp / ha, s.hru_solp_surq(j));
  blend_sediment(s, j, f, 0.001f * solids);
}

void buildup_washoff_loads(State& s, int j, int u, float f) {
  float& t = s.hru_urban_buildup_days(j);
  if (s.hru_surq_gen(j) <= 0.1f) {
    t += 1.0f;
    return;
  }
  const float max_kg = s.urb_max_buildup_kgcurbkm(u), half = s.urb_buildup_half_days(u);
  const float held = buildup(max_kg, half, t);
  // Runoff lasts the rain's storm time at its half-hour intensity plus the time of concentration.
  float halfhr = s.hru_day_halfhr_frac;
  if (halfhr == 0.0f) halfhr = 1e-6f;
  const float duration = std::min(24.0f, 4.605f / (-2.0f * std::log(1.0f - halfhr)) + s.hru_tc_hr(j));
  const float e = std::min(24.0f, s.peak_rate * 3.6f / s.hru_area_km2(j) * s.urb_washoff_coef(u) * duration);
  float left = held * std::exp(-e);
  if (left < 1e-6f) left = 0.0f;
  const float washed = std::max(0.0f, (held - left) * s.urb_curb_density_kmha(u));
  t = equivalent_buildup_days(max_kg, half, left);
  blend_sediment(s, j, f, 0.001f * washed * s.hru_area_ha(j));
  blend_nutrients(s, j, f, nutrients_of_solids(s, u, washed));
}

}  // namespace

float evaluate_urban_regression(State& s, int c) {
  if (c < urban_load::suspended_solids || c > urban_load::total_phosphorus) return 0.0f;
  const int j = s.current_hru;
  const int region = std::clamp(s.sub_precip_region(s.hru_subbasin(j)), 1, 3);
  const float f = s.urb_impervious_frac(s.hru_urban_type(j));
  const float* b = regression[c - urban_load::suspended_solids][region - 1];
  return b[0] * std::pow(s.hru_day_precip_net / 25.4f, b[1]) * std::pow(s.hru_area_km2(j) * f / 2.589f, b[2]) *
         std::pow(100.0f * f + 1.0f, b[3]) * b[4] / 2.205f;
}

void compute_urban_loads_daily(State& s) {
  const int j = s.current_hru;
  const int u = s.hru_urban_type(j);
  if (u < 1 || u > s.urb_impervious_frac.upper(1)) return;
  const float f = s.urb_impervious_frac(u);
  switch (s.hru_urban_method(j)) {
    case 1: regression_loads(s, j, f); break;
    case 2: buildup_washoff_loads(s, j, u, f); break;
    default: break;
  }
}

void compute_urban_loads_subdaily(State& s) {
  const int j = s.current_hru;
  const int u = s.hru_urban_type(j);
  if (u < 1 || u > s.urb_impervious_frac.upper(1)) return;
  const int method = s.hru_urban_method(j);
  if ((method != 1 && method != 2) || s.run_step_minutes <= 0) return;
  const float f = s.urb_impervious_frac(u);
  const float minutes = static_cast<float>(s.run_step_minutes);
  const float max_kg = s.urb_max_buildup_kgcurbkm(u), half = s.urb_buildup_half_days(u);
  const bool day_runs_off = s.hru_surq_gen(j) > 0.1f;
  float& t = s.hru_urban_buildup_days(j);
  const int steps = std::min(s.dim.steps_per_day, s.hru_day_step_imperv_surq.upper(1));
  for (int i = 1; i <= steps; ++i) {
    const float intensity = s.hru_day_step_imperv_surq(i) * 60.0f / minutes;  // mm/h
    if (intensity <= 0.025f || !day_runs_off) {
      t += minutes / 1440.0f;
      continue;
    }
    const float held = buildup(max_kg, half, t);
    float left = held * std::exp(-s.urb_washoff_coef(u) * intensity * minutes / 60.0f);
    if (left < 1e-6f) left = 0.0f;
    const float washed = std::max(0.0f, (held - left) * s.urb_curb_density_kmha(u));
    s.hru_day_step_urban_sed(i) = washed * 0.001f * s.hru_area_ha(j) * f;
    t = equivalent_buildup_days(max_kg, half, left);
    blend_nutrients(s, j, f, nutrients_of_solids(s, u, washed));
  }
}

}  // namespace zelm
