// New organic matter entering the litter pools of the multi-pool carbon model.
#include "crop/carbon_pools.hpp"

#include <algorithm>
#include <cmath>

#include "crop/soil_nutrients.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr float plant_carbon = 0.42f;
constexpr float manure_carbon = 0.35f;
constexpr float manure_lignin = 0.175f;

// The share falls in a line with the lignin to N ratio: at a ratio of 20 it is 0.85 - 0.36 = 0.49.
// Below a ratio of about 8.3 it is held at 0.7, above about 46.7 at 0.01. The 1e-5 keeps a residue
// without N from dividing by zero.
float metabolic_share(float lignin, float n) { return std::clamp(0.85f - 0.018f * lignin / (n + 1e-5f), 0.01f, 0.7f); }

// Structural N up to a C:N of 150, the rest metabolic; the tiny metabolic N keeps its pool
// from being exactly empty.
void add_litter_n(State& s, int l, int j, float n, float structural_c) {
  // For 420 kg/ha of structural carbon the need is 2.8 kg N/ha. An n of 2 goes to the structural
  // pool whole; an n of 5 leaves 2.2 for the metabolic one.
  const float need = structural_c / 150.0f;
  if (n < need) {
    s.sol_LSN(l, j) += n;
    s.sol_LMN(l, j) += 1e-25f;
  } else {
    s.sol_LSN(l, j) += need;
    s.sol_LMN(l, j) += n - need + 1e-25f;
  }
}

}  // namespace

// An S-curve through two fixed points: about 0.01 at stage 0.5 and 0.099 at stage 1. At stage 0
// the numerator makes it exactly 0.
float plant_lignin_fraction(float phuacc) {
  const float g = std::log(0.5f / 0.1f - 0.5f);
  const float b2 = (g - std::log(1.0f / 0.99f - 1.0f)) * 2.0f;
  const float b1 = g + 0.5f * b2;
  return 0.1f * phuacc / (phuacc + std::exp(b1 - b2 * phuacc));
}

void add_residue_to_litter(State& s, int l, int j, float phuacc, const LitterInput& in) {
  const float r = in.mass;
  const float clg = plant_lignin_fraction(phuacc);
  const float mf = metabolic_share(r * clg, in.nitrogen);
  const float sf = 1.0f - mf;
  // Both forms come close to clg and give 0 for no residue instead of 0/0. They part only for tiny
  // masses: at 0.01 kg/ha the tonne form gives half of clg, the other 0.999 of it.
  const float ratio = in.lignin_per_tonne ? (clg * r / 1000.0f) / (r / 1000.0f + 1e-5f) : clg * r / (r + 1e-5f);
  const float lignin = std::min(0.8f, ratio) * (in.lignin_by_structural_share ? sf : 1.0f);
  s.sol_LM(l, j) += mf * r;
  s.sol_LS(l, j) += sf * r;
  s.sol_LMC(l, j) += plant_carbon * mf * r;
  s.sol_LSC(l, j) += plant_carbon * sf * r;
  s.sol_ls_lignin(l, j) += lignin * r;
  s.sol_ls_lignin_c(l, j) += plant_carbon * lignin * r;
  // Rebuilt as a difference, so it has to follow the additions to both carbon pools above.
  s.sol_ls_nonlignin_c(l, j) = s.sol_LSC(l, j) - s.sol_ls_lignin_c(l, j);
  // Worked out before the two mineral pools are scaled down, so the litter gains just what they
  // lose: 40 nitrate and 10 ammonium at a share of 0.05 give 2.5 kg N/ha.
  const float taken = in.mineral_share * (s.sol_no3(l, j) + s.sol_nh4(l, j));
  add_litter_n(s, l, j, taken + in.n_credit, plant_carbon * sf * r);
  s.sol_no3(l, j) *= 1.0f - in.mineral_share;
  s.sol_nh4(l, j) *= 1.0f - in.mineral_share;
}

void partition_residue_into_litter(State& s, int j, float mass, float nitrogen) {
  LitterInput in;
  in.mass = mass;
  in.nitrogen = nitrogen;
  // The same N both sets the metabolic share and is credited to the litter. sol_rsd and
  // sol_fresh_orgn are not touched here and stay with the caller.
  in.n_credit = nitrogen;
  in.mineral_share = 0.05f;
  in.lignin_per_tonne = true;
  in.lignin_by_structural_share = true;
  add_residue_to_litter(s, 1, j, s.phuacc(j), in);
}

void partition_manure_into_litter(State& s, int j, float m, int f) {
  const float org_n = s.frt_org_n_frac(f);
  // Lignin and N are both per kg of manure, so the split does not depend on the amount m.
  const float mf = metabolic_share(manure_lignin * manure_carbon, s.frt_min_n_frac(f) + org_n);
  const float sf = 1.0f - mf;
  s.sol_LM(1, j) += mf * m;
  s.sol_LS(1, j) += sf * m;
  s.sol_LMC(1, j) += manure_carbon * mf * m;
  s.sol_LSC(1, j) += manure_carbon * sf * m;
  s.sol_ls_lignin_c(1, j) += manure_lignin * manure_carbon * sf * m;
  s.sol_ls_nonlignin_c(1, j) += (1.0f - manure_lignin) * manure_carbon * sf * m;
  s.sol_ls_lignin(1, j) += manure_lignin * sf * m;
  s.sol_LMN(1, j) += mf * org_n * m;
  s.sol_LSN(1, j) += sf * org_n * m;
  // Overwrites the fresh pool, so N put only there before this call does not survive it.
  s.sol_fresh_orgn(1, j) = s.sol_LMN(1, j) + s.sol_LSN(1, j);
}

void add_fertilizer_to_litter_pools(State& s, int j, int l, float x, int f) {
  const float org_n = x * s.frt_org_n_frac(f);
  s.sol_HSN(l, j) += 0.5f * org_n;
  s.sol_active_orgn(l, j) = s.sol_HSN(l, j);
  // The residue rule without lignin: a metabolic share of 0.85 held at 0.7.
  s.sol_LM(l, j) += 0.7f * x;
  s.sol_LS(l, j) += 0.3f * x;
  s.sol_ls_lignin(l, j) += manure_lignin * 0.3f * x;
  s.sol_LMC(l, j) += plant_carbon * 0.7f * x;
  s.sol_LSC(l, j) += plant_carbon * 0.3f * x;
  s.sol_ls_lignin_c(l, j) += plant_carbon * manure_lignin * 0.3f * x;
  s.sol_ls_nonlignin_c(l, j) = s.sol_LSC(l, j) - s.sol_ls_lignin_c(l, j);
  // With the half put into the slow humus above, the shares add up to the whole: 10 kg of organic
  // N splits into 5, 1.75 here and 3.25 structural.
  s.sol_LMN(l, j) += 0.35f * 0.5f * org_n;
  s.sol_LSN(l, j) += 0.65f * 0.5f * org_n;
  s.sol_fresh_orgn(l, j) = s.sol_LMN(l, j) + s.sol_LSN(l, j);
}

void add_organic_nitrogen(State& s, int j, int l, float fresh, float stable) {
  if (s.bsn_carbon_model == 2) {
    s.sol_LMN(l, j) += fresh;
    s.sol_HPN(l, j) += stable;
    s.sol_fresh_orgn(l, j) = s.sol_LMN(l, j) + s.sol_LSN(l, j);
    s.sol_stable_orgn(l, j) = s.sol_HPN(l, j);
    return;
  }
  s.sol_fresh_orgn(l, j) += fresh;
  s.sol_stable_orgn(l, j) += stable;
  // Carbon model 1 keeps its humus N as a share of the soil mass and copies it into the
  // stable pool every day.
  const float mass = layer_soil_mass_kgha(s, l, j);
  // Turns kg/ha into a percentage of the layer's mass: 2 kg/ha in 2,000,000 kg/ha of soil adds
  // 0.0001.
  if (s.bsn_carbon_model == 1 && mass > 0.0f) s.sol_org_n_pct(l, j) += stable * 100.0f / mass;
}

void book_grazing_carbon(State& s, int j, float eaten, float trampled) {
  s.emitc(j) += plant_carbon * eaten;
  s.rsdc(j) += plant_carbon * trampled;
}

}  // namespace zelm
