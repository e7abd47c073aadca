// Mixing the upper soil layers of an HRU, by tillage or by the soil fauna: a share of every
// layer inside the mixing depth goes into one pool, which returns to the same layers in
// proportion to what each gave.
#include <algorithm>
#include <cmath>

#include "crop/management.hpp"
#include "crop/tillage_factor.hpp"
#include "land/curve_number.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

float top_of(const State& s, int l, int j) { return l > 1 ? s.sol_depth_mm(l - 1, j) : 0.0f; }

float soil_mass(const State& s, int l, int j) {
  const float t = s.sol_depth_mm(l, j) - top_of(s, l, j);
  return t / 1000.0f * 10000.0f * s.sol_bulk_density(l, j) * 1000.0f * (1.0f - s.sol_rock_pct(l, j) / 100.0f);
}

// The mixed soil mass of layer l for depth d and efficiency e.
float mixed_mass(const State& s, int l, int j, float d, float e) {
  const float top = top_of(s, l, j);
  const float bottom = s.sol_depth_mm(l, j);
  const float m = soil_mass(s, l, j);
  if (bottom <= d) return e * m;
  if (top < d) return e * m * (d - top) / (bottom - top);
  return 0.0f;
}

// One layer pool: what the mixed shares hold spreads over the mixed layers by their mixed
// soil mass. `percentage` pools are concentrations, weighted by mass instead.
template <typename Pool>
void mix_pool(State& s, int j, int n, float d, float e, float total_mixed, Pool&& pool, bool percentage) {
  float mixture = 0.0f;
  for (int l = 1; l <= n; ++l) {
    const float mass = soil_mass(s, l, j);
    if (mass <= 0.0f) continue;
    const float m = mixed_mass(s, l, j, d, e);
    mixture += percentage ? pool(l) * m : pool(l) * m / mass;
  }
  if (percentage) mixture /= total_mixed;
  for (int l = 1; l <= n; ++l) {
    const float mass = soil_mass(s, l, j);
    if (mass <= 0.0f) continue;
    const float m = mixed_mass(s, l, j, d, e);
    const float u = mass - m;
    if (percentage)
      pool(l) = (pool(l) * u + mixture * m) / mass;
    else
      pool(l) = pool(l) * u / mass + mixture * m / total_mixed;
  }
}

}  // namespace

void mix_soil_layers(State& s, int j, float efficiency) {
  const int n = std::max(1, s.hru_layer_count(j));
  const bool tillage = efficiency <= 1e-6f;
  float d = 0.0f, e = 0.0f;
  if (tillage) {
    const int t = s.op_till_id;
    if (t < s.til_mix_depth_mm.lower(1) || t > s.til_mix_depth_mm.upper(1)) return;
    d = s.til_mix_depth_mm(t);
    e = s.til_mix_efficiency(t);
  } else {
    d = std::min(s.sol_depth_mm(n, j), 50.0f);
    e = efficiency;
  }
  // Every mixing restarts the multi-pool model's tillage effect, to its own depth.
  if (s.bsn_carbon_model == 2) {
    s.hru_tillage_days(j) = 0;
    s.hru_tillage_depth_mm(j) = d;
    s.hru_tillage_flag(j) = 1;
  }
  if (d > 10.0f) {
    s.hru_bactp_sol(j) *= 1.0f - e;
    s.hru_bactp_sorb(j) *= 1.0f - e;
    s.hru_bactlp_sol(j) *= 1.0f - e;
    s.hru_bactlp_sorb(j) *= 1.0f - e;
  }
  if (s.hru_min_residue_kgha(j) > 1.0f && efficiency < 0.001f) {
    // Residue at or below the limit (none at all included) allows only the least mixing.
    const float rsd = s.sol_rsd(1, j);
    const float f = rsd > 0.0f ? std::max(0.05f, 1.0f - s.hru_min_residue_kgha(j) / rsd) : 0.05f;
    e = std::min(e, f);
  }
  if (d > 0.0f) {
    if (d < 10.0f) d = 11.0f;
    float total = 0.0f;
    for (int l = 1; l <= n; ++l)
      if (soil_mass(s, l, j) > 0.0f) total += mixed_mass(s, l, j, d, e);
    // Nothing mixed (an efficiency of 0) leaves the layers as they are.
    if (total > 0.0f) {
      auto mass = [&](auto& a) { mix_pool(s, j, n, d, e, total, [&](int l) -> float& { return a(l, j); }, false); };
      auto pct = [&](auto& a) { mix_pool(s, j, n, d, e, total, [&](int l) -> float& { return a(l, j); }, true); };
      mass(s.sol_no3);
      mass(s.sol_stable_orgn);
      mass(s.sol_nh4);
      mass(s.sol_solp);
      mass(s.sol_orgp);
      mass(s.sol_active_orgn);
      mass(s.sol_actp);
      mass(s.sol_fresh_orgn);
      mass(s.sol_fop);
      mass(s.sol_stap);
      mass(s.sol_rsd);
      mass(s.sol_manure_c);
      mass(s.sol_manure_n);
      mass(s.sol_manure_p);
      if (s.bsn_carbon_model == 2) {
        // The humus and microbial carbon move with their N.
        for (auto* a : {&s.sol_LSC, &s.sol_ls_lignin_c, &s.sol_ls_nonlignin_c, &s.sol_LMC, &s.sol_LM,
                        &s.sol_ls_lignin, &s.sol_LS, &s.sol_LSN, &s.sol_LMN, &s.sol_BMN, &s.sol_HSN, &s.sol_HPN,
                        &s.sol_BMC, &s.sol_HSC, &s.sol_HPC})
          mass(*a);
      }
      for (int k = 1; k <= s.sol_pst_kgha.upper(1); ++k)
        mix_pool(s, j, n, d, e, total, [&](int l) -> float& { return s.sol_pst_kgha(k, l, j); }, false);
      pct(s.sol_org_c_pct);
      pct(s.sol_org_n_pct);
      pct(s.sol_clay_pct);
      pct(s.sol_silt_pct);
      pct(s.sol_sand_pct);
      for (int l = 1; l <= n; ++l) s.sol_rsd(l, j) = std::max(s.sol_rsd(l, j), 1e-10f);
      if (s.bsn_carbon_model == 1) adjust_layers_after_tillage(s, j, efficiency, e, d);
      if (s.year_index > s.run_skip_years) s.acc_hru_mixef(j) += e;
    }
  }
  if (tillage && s.op_curve_number > 0.0001f) set_curve_number(s, s.op_curve_number, j);
}

void adjust_layers_after_tillage(State& s, int j, float argument, float& efficiency, float depth) {
  efficiency -= argument;
  if (!(efficiency > 0.0f)) return;
  const int n = std::max(1, s.hru_layer_count(j));
  for (int l = 1; l <= n; ++l) {
    const float top = top_of(s, l, j);
    const float bottom = s.sol_depth_mm(l, j);
    if (depth < bottom) efficiency = depth > top ? (depth - top) * efficiency / (bottom - top) : 0.0f;
    if (efficiency == 0.0f) return;
    const float t = 3.0f + 5.0f * std::exp(-5.5f * s.sol_clay_pct(l, j) / 100.0f);
    const float r = s.sol_till_factor(l, j) / t;
    float x = 0.0f;
    if (r > 0.01f) x = std::pow(r, std::exp(1.06f * r - 0.13f)) * std::exp(0.64f * std::pow(r, 100.0f) + 0.64f);
    x += efficiency;
    s.sol_till_factor(l, j) = t * x / (x + std::exp(1.0f - 2.0f * x));
  }
}

}  // namespace zelm
