// Ending or cropping a plant: harvest and kill, kill, and the two harvest-only forms.
// What leaves the plant goes to the yield or to the residue, fresh organic N and P of the
// soil layers; root material by the root distribution of the day.
#include <algorithm>
#include <cmath>

#include "crop/carbon_pools.hpp"
#include "crop/operations.hpp"
#include "land/curve_number.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

bool after_warm_up(const State& s) { return s.year_index > s.run_skip_years; }

// The ratio form of the harvest index (above 1.001) gives yield over the rest instead of
// yield over the above-ground biomass.
bool ratio_form(const State& s, int p) { return s.plt_harvest_index(p) > 1.001f; }

float water_adjusted_harvest_index(const State& s, int j, int p) {
  const float wur = s.hru_pet_sum_mm(j) >= 10.0f ? 100.0f * s.hru_et_sum_mm(j) / s.hru_pet_sum_mm(j) : 100.0f;
  const float lo = s.plt_harvest_index_min(p);
  const float hi = (s.hru_harvest_index(j) - lo) * wur / (wur + std::exp(6.13f - 0.0883f * wur)) + lo;
  return std::min(hi, s.plt_harvest_index(p));
}

float harvest_index(const State& s, int j, int p) {
  if (s.hru_harvest_index_target(j) > 0.0f) return s.hru_harvest_index_target(j);
  return water_adjusted_harvest_index(s, j, p);
}

bool slot_valid(const State& s, int j) {
  const int k = s.hru_crop_slot(j);
  return k >= s.acc_crop_yield.lower(1) && k <= s.acc_crop_yield.upper(1);
}

void add_to_slot(State& s, int j, float yield, float biomass, int harvests) {
  if (!slot_valid(s, j)) return;
  const int k = s.hru_crop_slot(j);
  s.acc_crop_yield(k, j) += yield;
  s.acc_crop_biomass(k, j) += biomass;
  s.acc_crop_harvests(k, j) += harvests;
}

int layer_count(const State& s, int j) { return std::max(1, s.hru_layer_count(j)); }

void clear_root_fractions(State& s) { s.root_layer_frac.fill(0.0f); }

bool multi_pool(const State& s) { return s.bsn_carbon_model == 2; }

// Residue or roots entering layer l of the multi-pool litter with the N of the material and
// the mineral share it takes up.
void residue_to_litter(State& s, int l, int j, float mass, float n_for_share, float n, float share,
                       bool per_tonne, bool by_structural_share) {
  LitterInput in;
  in.mass = mass;
  in.nitrogen = n_for_share;
  in.n_credit = n;
  in.mineral_share = share;
  in.lignin_per_tonne = per_tonne;
  in.lignin_by_structural_share = by_structural_share;
  add_residue_to_litter(s, l, j, s.phuacc(j), in);
}

float harvest_n_target(const State& s, int j, float biomass) {
  return (1.0f - s.rwtf(j)) * biomass * s.hru_opt_n_frac(j) * s.hru_auto_n_target_factor(j);
}

}  // namespace

void compute_root_fractions_by_layer(State& s) {
  const int j = s.current_hru;
  const int n = layer_count(s, j);
  const float rd = s.hru_root_depth_mm(j);
  s.root_layer_frac.fill(0.0f);
  if (rd < 1e-6f) {
    s.root_layer_frac(1) = 1.0f;
    return;
  }
  float depth = 0.0f, sum = 0.0f;
  int last = n;
  for (int l = 1; l <= n; ++l) {
    const float t = s.sol_depth_mm(l, j) - (l > 1 ? s.sol_depth_mm(l - 1, j) : 0.0f);
    depth += t;
    const float d = std::min(depth, rd);
    const float z2 = d / rd;
    const float z1 = (d - t) / rd;
    const float a1 = std::min(-11.7f * z1, 20.0f);
    const float a2 = std::min(-11.7f * z2, 20.0f);
    float f = ((1.15f / 11.7f) * (std::exp(a1) - std::exp(a2)) + 0.022f * (z2 - z1)) / 0.12029f;
    if (sum + f > 1.0f) {
      f = 1.0f - sum;
      sum = 1.0f;
    } else {
      sum += f;
    }
    s.root_layer_frac(l) = f;
    if (d >= rd) {
      last = l;
      break;
    }
  }
  if (sum > 0.0f)
    for (int l = 1; l <= last; ++l) s.root_layer_frac(l) /= sum;
}

void apply_harvest_and_kill_operation(State& s) {
  const int j = s.current_hru;
  const int p = s.hru_plant_id(j);
  const float b = s.bio_ms(j);
  const float rwtf = s.rwtf(j);
  s.hru_harvest_n_target(j) = harvest_n_target(s, j, b);
  const float hi = harvest_index(s, j, p);
  const float override_hi = s.op_harvest_index_override;
  const float sf = s.op_stover_frac < 1e-6f ? override_hi : s.op_stover_frac;

  float y = 0.0f, rs = 0.0f, rr = 0.0f;
  if (override_hi > 1e-6f) {
    y = b * override_hi;
    rs = b - y;
  } else if (s.plt_class(p) == 7) {
    y = (1.0f - s.plt_tree_leaf_frac(p)) * b;
    rs = b - y;
  } else if (!ratio_form(s, p)) {
    rr = rwtf * b;
    y = (1.0f - rwtf) * b * hi;
    rs = (1.0f - rwtf) * (1.0f - hi) * b * (1.0f - sf);
  } else {
    y = (1.0f - 1.0f / (hi + 1.0f)) * b;
    rs = b / (hi + 1.0f) * (1.0f - sf);
  }
  y = std::max(y, 0.0f);
  rs = std::max(rs, 0.0f);
  rr = std::max(rr, 0.0f);
  s.hru_day_yield(j) = y;
  if (multi_pool(s)) {
    s.rsdc(j) += 0.42f * rs + 0.42f * rr;
    s.grainc(j) += 0.42f * y;
    s.stoverc(j) += (b - y - rr) * 0.42f * sf;
  }

  const float plant_n = s.hru_plant_n_kgha(j);
  const float plant_p = s.hru_plant_p_kgha(j);
  const float yn = std::min(y * s.plt_yield_n_frac(p), 0.8f * plant_n);
  const float yp = std::min(y * s.plt_yield_p_frac(p), 0.8f * plant_p);

  // Surface share of the plant's remaining N and P. The index is bounded to 0..1: the
  // ratio form above 1 would give the layers a negative share; with neither a rest above
  // ground nor roots everything stays at the surface.
  const float rest = 1.0f - std::clamp(hi, 0.0f, 1.0f);
  const float ff1 = rest + rwtf > 0.0f ? rest / (rest + rwtf) : 1.0f;
  const float ff2 = 1.0f - ff1;
  compute_root_fractions_by_layer(s);

  s.sol_rsd(1, j) = std::max(0.0f, s.sol_rsd(1, j) + rs);
  s.sol_fresh_orgn(1, j) = std::max(0.0f, s.sol_fresh_orgn(1, j) + ff1 * (plant_n - yn));
  s.sol_fop(1, j) = std::max(0.0f, s.sol_fop(1, j) + ff1 * (plant_p - yp));
  // The litter N pools take the residue N and the mineral N they take up: the litter N is
  // what the fresh organic N is rebuilt from.
  if (multi_pool(s)) {
    const float rn = ff1 * (plant_n - yn);
    residue_to_litter(s, 1, j, rs, rn, rn, 0.05f, false, false);
  }
  const int n = layer_count(s, j);
  for (int l = 1; l <= n; ++l) {
    const float f = s.root_layer_frac(l);
    s.sol_rsd(l, j) += rr * f;
    s.sol_fresh_orgn(l, j) += f * ff2 * (plant_n - yn);
    s.sol_fop(l, j) += f * ff2 * (plant_p - yp);
    if (multi_pool(s)) {
      const float root_n = f * ff2 * (plant_n - yn);
      residue_to_litter(s, l, j, rr * f, root_n, root_n, l == 1 ? 0.05f : 0.1f, true, true);
    }
  }

  if (s.hru_pest_flag(j) == 1) {
    for (int k = 1; k <= s.hru_pst_on_plant.upper(1); ++k) {
      float& foliage = s.hru_pst_on_plant(k, j);
      if (!ratio_form(s, p))
        foliage = std::max(0.0f, foliage - hi * foliage);
      else
        foliage = 0.0f;
      s.sol_pst_kgha(k, 1, j) += foliage;
      foliage = 0.0f;
    }
  }

  if (after_warm_up(s)) {
    add_to_slot(s, j, y, b, 1);
    s.acc_hru_yield_year(j) += y / 1000.0f;
    s.acc_hru_biomass_year(j) += b / 1000.0f;
    add_to_sum(s, s.wshd_yield_n, yn * s.hru_wshd_frac(j));
    add_to_sum(s, s.wshd_yield_p, yp * s.hru_wshd_frac(j));
  }
  if (s.op_curve_number > 0.0f) set_curve_number(s, s.op_curve_number, j);

  s.hru_dormant(j) = 0;
  s.hru_growing(j) = 0;
  s.hru_plant_n_kgha(j) = 0.0f;
  s.hru_plant_p_kgha(j) = 0.0f;
  s.bio_ms(j) = 0.0f;
  s.rwtf(j) = 0.0f;
  s.hru_lai(j) = 0.0f;
  s.hru_harvest_index(j) = 0.0f;
  s.hru_water_stress_factor(j) = 1.0f;
  clear_root_fractions(s);
}

void apply_kill_operation(State& s) {
  const int j = s.current_hru;
  const float b = s.bio_ms(j);
  const float rwtf = s.rwtf(j);
  const float above = (1.0f - rwtf) * b;
  const float roots = b * rwtf;
  const float plant_n = s.hru_plant_n_kgha(j);
  const float plant_p = s.hru_plant_p_kgha(j);
  compute_root_fractions_by_layer(s);

  s.sol_fresh_orgn(1, j) = std::max(0.0f, (1.0f - rwtf) * plant_n + s.sol_fresh_orgn(1, j));
  s.sol_fop(1, j) = std::max(0.0f, (1.0f - rwtf) * plant_p + s.sol_fop(1, j));
  s.sol_rsd(1, j) = std::max(0.0f, s.sol_rsd(1, j) + above);
  // The metabolic share is that of residue without N; the plant's N still goes to the litter
  // N, from which the fresh organic N is rebuilt.
  if (multi_pool(s)) {
    // The day's residue carbon counts the killed plant too, so that the carbon record balances.
    s.rsdc(j) += 0.42f * (above + roots);
    residue_to_litter(s, 1, j, above, 0.0f, (1.0f - rwtf) * plant_n, 0.05f, false, true);
  }
  const int n = layer_count(s, j);
  for (int l = 1; l <= n; ++l) {
    const float f = s.root_layer_frac(l);
    s.sol_rsd(l, j) += roots * f;
    s.sol_fresh_orgn(l, j) += f * plant_n * rwtf;
    s.sol_fop(l, j) += f * plant_p * rwtf;
    if (multi_pool(s)) residue_to_litter(s, l, j, roots * f, 0.0f, f * plant_n * rwtf, l == 1 ? 0.05f : 0.1f, true, false);
  }
  if (s.hru_pest_flag(j) == 1) {
    for (int k = 1; k <= s.hru_pst_on_plant.upper(1); ++k) {
      s.sol_pst_kgha(k, 1, j) += s.hru_pst_on_plant(k, j);
      s.hru_pst_on_plant(k, j) = 0.0f;
    }
  }
  // Like the harvests, the biomass sums leave out the warm-up years.
  if (after_warm_up(s)) {
    add_to_slot(s, j, 0.0f, b, 0);
    s.acc_hru_biomass_year(j) += b / 1000.0f;
  }
  s.hru_plant_n_kgha(j) = 0.0f;
  s.hru_plant_p_kgha(j) = 0.0f;
  s.rwtf(j) = 0.0f;
  s.hru_harvest_index(j) = 0.0f;
  s.hru_growing(j) = 0;
  s.hru_dormant(j) = 0;
  s.bio_ms(j) = 0.0f;
  s.hru_water_stress_factor(j) = 1.0f;
  s.hru_lai(j) = 0.0f;
  s.phuacc(j) = 0.0f;
  clear_root_fractions(s);
}

void apply_harvest_only_operation(State& s) {
  const int j = s.current_hru;
  const int p = s.hru_plant_id(j);
  const float b = s.bio_ms(j);
  const float hi = harvest_index(s, j, p);
  float y = !ratio_form(s, p) ? (1.0f - s.rwtf(j)) * b * hi : (1.0f - 1.0f / (hi + 1.0f)) * b;
  y = std::max(y, 0.0f) * s.op_harvest_eff;
  s.hru_day_yield(j) = y;
  if (multi_pool(s)) s.grainc(j) += 0.42f * y;
  const float yn = std::min(y * s.plt_yield_n_frac(p), 0.85f * s.hru_plant_n_kgha(j));
  const float yp = std::min(y * s.plt_yield_p_frac(p), 0.85f * s.hru_plant_p_kgha(j));
  s.hru_plant_n_kgha(j) = std::max(0.0f, s.hru_plant_n_kgha(j) - yn);
  s.hru_plant_p_kgha(j) = std::max(0.0f, s.hru_plant_p_kgha(j) - yp);
  s.hru_harvest_n_target(j) = harvest_n_target(s, j, b);
  s.bio_ms(j) = b - y;
  // The root mass stays; with no biomass left there is no fraction to keep, and the old
  // one stands.
  if (b - y > 1e-6f) s.rwtf(j) = b * s.rwtf(j) / (b - y);
  if (after_warm_up(s)) {
    add_to_sum(s, s.wshd_yield_n, yn * s.hru_wshd_frac(j));
    add_to_sum(s, s.wshd_yield_p, yp * s.hru_wshd_frac(j));
    add_to_slot(s, j, y, y, 1);
    s.acc_hru_yield_year(j) += y / 1000.0f;
    s.acc_hru_biomass_year(j) += (b - y) / 1000.0f;
  }
}

void harvest_only_operation(State& s) {
  const int j = s.current_hru;
  const int p = s.hru_plant_id(j);
  const float b = s.bio_ms(j);
  const float rwtf = s.rwtf(j);
  const float above = (1.0f - rwtf) * b;
  const float roots = rwtf * b;
  const float n0 = s.hru_plant_n_kgha(j);
  const float p0 = s.hru_plant_p_kgha(j);
  const float eff = s.op_harvest_eff;
  s.hru_harvest_n_target(j) = harvest_n_target(s, j, b);
  const bool overridden = s.op_harvest_index_override > 0.0f;
  const float hi = overridden ? s.op_harvest_index_override : water_adjusted_harvest_index(s, j, p);
  float g = !ratio_form(s, p) ? (1.0f - rwtf) * b * hi : (1.0f - 1.0f / (hi + 1.0f)) * b;
  g = std::max(g, 0.0f);
  const float y = std::max(0.0f, g * eff);
  const float rs = std::max(0.0f, (1.0f - eff) * g);
  s.hru_day_yield(j) = y;

  const float nf = overridden ? s.hru_opt_n_frac(j) : s.plt_yield_n_frac(p);
  const float pf = overridden ? s.hru_opt_p_frac(j) : s.plt_yield_p_frac(p);
  const float yn = std::max(0.0f, std::min(y * nf, 0.8f * n0));
  const float yp = std::max(0.0f, std::min(y * pf, 0.8f * p0));
  const float rn = std::max(0.0f, std::min(nf * rs, n0 - yn));
  const float rp = std::max(0.0f, std::min(pf * rs, p0 - yp));

  // The residue carbon is that of the residue only; the yield leaves the field.
  if (multi_pool(s)) {
    s.grainc(j) += 0.42f * y;
    s.rsdc(j) += 0.42f * rs;
  }
  s.sol_rsd(1, j) += rs;
  s.sol_fresh_orgn(1, j) += rn;
  s.sol_fop(1, j) += rp;
  if (multi_pool(s)) residue_to_litter(s, 1, j, rs, rn, rn, 0.05f, true, false);

  const float ff = above > 1e-6f ? std::min(1.0f, (y + rs) / above) : 1.0f;
  // The root mass that stays is counted in whole kg/ha.
  const float rr =
      rwtf < 1.0f ? roots - std::trunc(rwtf * above * (1.0f - ff) / (1.0f - rwtf)) : roots;
  const float q = roots > 1e-6f ? rr / roots : 0.0f;
  // The roots return no more than the plant holds after its yield and residue: a plant whose
  // whole top is cut would otherwise give its N and P a second time.
  const float root_n = std::min(q * n0, std::max(0.0f, n0 - yn - rn));
  const float root_p = std::min(q * p0, std::max(0.0f, p0 - yp - rp));

  if (b <= 0.001f) {
    s.bio_ms(j) = 0.0f;
    s.hru_lai(j) = 0.0f;
    s.phuacc(j) = 0.0f;
  } else {
    s.hru_lai(j) = std::max(s.plt_min_lai(p), (1.0f - ff) * s.hru_lai(j));
    if (s.phuacc(j) < 0.999f) s.phuacc(j) = (1.0f - ff) * s.phuacc(j);
    s.rwtf(j) = 0.4f - 0.2f * s.phuacc(j);
  }
  s.bio_ms(j) = std::max(0.0f, s.bio_ms(j) - y - rs - rr);
  s.hru_plant_p_kgha(j) = std::max(0.0f, p0 - yp - rp - root_p);
  s.hru_plant_n_kgha(j) = std::max(0.0f, n0 - yn - rn - root_n);

  compute_root_fractions_by_layer(s);
  const int n = layer_count(s, j);
  for (int l = 1; l <= n; ++l) {
    const float f = s.root_layer_frac(l);
    s.sol_rsd(l, j) += rr * f;
    s.sol_fresh_orgn(l, j) += root_n * f;
    s.sol_fop(l, j) += root_p * f;
    if (multi_pool(s)) {
      s.rsdc(j) += f * rr * 0.42f;
      residue_to_litter(s, l, j, rr * f, root_n * f, root_n * f, 0.05f, true, true);
    }
  }

  if (s.hru_pest_flag(j) == 1) {
    for (int k = 1; k <= s.hru_pst_on_plant.upper(1); ++k) {
      float& foliage = s.hru_pst_on_plant(k, j);
      float removed = foliage;
      if (!ratio_form(s, p)) {
        removed = hi * foliage;
        foliage = std::max(0.0f, foliage - removed);
      } else {
        foliage = 0.0f;
      }
      s.sol_pst_kgha(k, 1, j) = std::max(0.0f, s.sol_pst_kgha(k, 1, j) + removed * (1.0f - eff));
    }
  }

  if (after_warm_up(s)) {
    add_to_sum(s, s.wshd_yield_n, yn * s.hru_wshd_frac(j));
    add_to_sum(s, s.wshd_yield_p, yp * s.hru_wshd_frac(j));
    // A cut is a harvest like any other: the mean yield of the slot is formed per harvest.
    add_to_slot(s, j, y, y + rs + rr, 1);
    s.acc_hru_yield_year(j) += y / 1000.0f;
    s.acc_hru_biomass_year(j) += (y + rs + rr) / 1000.0f;
  }
  clear_root_fractions(s);
}

}  // namespace zelm
