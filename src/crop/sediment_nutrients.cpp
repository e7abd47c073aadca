// Organic nitrogen, organic phosphorus and mineral phosphorus that the day's sediment takes
// from the top layer of the current HRU, enriched relative to the soil.
#include <algorithm>

#include "crop/plant_day.hpp"
#include "crop/soil_nutrients.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

float enrichment(float fixed, float day) { return fixed > 0.001f ? fixed : day; }

// Load (kg/ha) of a top-layer pool sum leaving with the day's sediment.
float sediment_load(const State& s, int j, float pool_sum, float ratio) {
  const float soil = s.sol_bulk_density(1, j) * s.sol_depth_mm(1, j) / 100.0f;
  const float area = s.hru_area_ha(j);
  if (soil <= 0.0f || area <= 0.0f) return 0.0f;
  return 0.001f * (ratio * pool_sum / soil) * s.hru_sed_yield(j) / area;
}

// A pool driven below zero gives its deficit back to the load that took it.
void floor_pool(float& pool, float& load) {
  if (pool >= 0.0f) return;
  load += pool;
  pool = 0.0f;
}

void add_soil_orgn_loss(State& s, int j) {
  if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_soil_orgn_sed, s.hru_orgn(j) * s.hru_wshd_frac(j));
}

}  // namespace

void compute_sediment_organic_nitrogen(State& s) {
  const int j = s.current_hru;
  float& active = s.sol_active_orgn(1, j);
  float& stable = s.sol_stable_orgn(1, j);
  float& fresh = s.sol_fresh_orgn(1, j);
  const float x = stable + active + fresh;
  float& load = s.hru_orgn(j);
  load = sediment_load(s, j, x, enrichment(s.hru_n_enrich_ratio(j), s.hru_day_enrich_ratio));
  // Bounded before the pools are reduced, so that a huge load does not round away what they held.
  if (x > 0.0f) load = std::min(load, x);
  if (x > 1e-6f) {
    active -= active / x * load;
    stable -= stable / x * load;
    fresh -= fresh / x * load;
  }
  floor_pool(active, load);
  floor_pool(stable, load);
  floor_pool(fresh, load);
  add_soil_orgn_loss(s, j);
}

void compute_sediment_organic_nitrogen_model1(State& s) {
  const int j = s.current_hru;
  const float mass = layer_soil_mass_kgha(s, 1, j);
  const float humus = s.sol_org_n_pct(1, j) / 100.0f * mass;
  const float x = humus + s.sol_fresh_orgn(1, j) + s.sol_manure_n(1, j);
  float& load = s.hru_orgn(j);
  load = sediment_load(s, j, x, enrichment(s.hru_n_enrich_ratio(j), s.hru_day_enrich_ratio));
  // The sediment takes no more than the three pools hold.
  load = std::min(load, std::max(0.0f, x));
  if (x > 1e-6f) {
    const float keep = std::max(0.0f, 1.0f - load / x);
    s.sol_org_n_pct(1, j) *= keep;
    s.sol_fresh_orgn(1, j) *= keep;
    s.sol_manure_n(1, j) *= keep;
  }
  add_soil_orgn_loss(s, j);
}

void compute_sediment_phosphorus(State& s) {
  const int j = s.current_hru;
  float& humic = s.sol_orgp(1, j);
  float& fresh = s.sol_fop(1, j);
  float& manure = s.sol_manure_p(1, j);
  float& active = s.sol_actp(1, j);
  float& stable = s.sol_stap(1, j);
  const float organic = humic + fresh + manure;
  const float total = organic + active + stable;
  const float load = sediment_load(s, j, total, enrichment(s.hru_p_enrich_ratio(j), s.hru_day_enrich_ratio));
  float& orgp = s.hru_orgp(j);
  float& act = s.hru_sed_minp_act(j);
  float& sta = s.hru_sed_minp_sta(j);
  if (total > 0.001f) {
    orgp = std::min(organic / total * load, std::max(0.0f, organic));
    act = std::min(active / total * load, std::max(0.0f, active));
    sta = std::min(stable / total * load, std::max(0.0f, stable));
  } else {
    orgp = act = sta = 0.0f;
  }
  if (organic > 0.001f) {
    humic -= humic / organic * orgp;
    fresh -= fresh / organic * orgp;
    manure -= manure / organic * orgp;
  }
  active -= act;
  stable -= sta;
  floor_pool(humic, orgp);
  floor_pool(fresh, orgp);
  floor_pool(manure, orgp);
  floor_pool(active, act);
  floor_pool(stable, sta);
}

}  // namespace zelm
