// What the growing plant of the current HRU takes from the soil: water down to its root
// depth, nitrate and solution P by its demand, and, for legumes, nitrogen from the air.
#include <algorithm>
#include <cmath>

#include "crop/plant_growth.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Meets the plant's daily demand from the soil layers, working downwards until the root depth is
// reached. compute_plant_water_uptake must run first, because it sets hru_day_root_depth, which
// take_from_layers uses for nitrate and solution P. The nutrient routines derive a demand from the
// gap between the plant's optimal and actual content, limited by the day's potential biomass, and
// turn the outcome into stress factors. Legumes cover the nitrogen the soil did not supply through
// fix_nitrogen and carry no nitrogen stress.
bool is_legume(int cls) { return cls >= 1 && cls <= 3; }

// Share of a demand allowed down to depth g of root depth rd, by the depth distribution
// parameter b and its normaliser n.
float share_to(float g, float rd, float b, float n) {
  if (rd <= 0.01f) return 1.0f;
  if (n <= 0.0f) return g / rd;
  // The result is cumulative from the surface, not the share of one layer. A larger b moves uptake
  // upwards: with b 10 and n near 1, the upper half of the root depth may supply 99% of the
  // demand.
  return (1.0f - std::exp(-b * g / rd)) / n;
}

// Takes up to `demand` from `pool` of the layers down to the root depth; returns what was
// taken, added to `taken`.
template <typename Pool>
void take_from_layers(State& s, int j, float demand, float b, float n, Pool&& pool, float& taken) {
  const float rd = s.hru_day_root_depth;
  const int layers = std::max(1, s.hru_layer_count(j));
  for (int k = 1; k <= layers; ++k) {
    const bool last = s.sol_depth_mm(k, j) >= rd;
    const float g = last ? rd : s.sol_depth_mm(k, j);
    const float allowed = demand * share_to(g, rd, b, n);
    // What an upper layer could not give passes to the next one, since `allowed` is cumulative.
    // With demand 10 and shares 0.8 and 1, a first layer holding 5 leaves 5 to ask of the second.
    // `taken` must enter as 0, because an earlier amount counts as already supplied.
    const float u = std::min(allowed - taken, pool(k));
    if (u > 0.0f) {
      pool(k) -= u;
      taken += u;
    }
    if (last) break;
  }
}

float optimal_fraction(float phu, float f1, float f3, float c1, float c2) {
  // Slides from f1 at phu 0 towards f3 as the plant matures.
  return (f1 - f3) * (1.0f - phu / (phu + std::exp(c1 - c2 * phu))) + f3;
}

}  // namespace

void compute_plant_water_uptake(State& s) {
  const int j = s.current_hru;
  const int cls = s.plt_class(s.hru_plant_id(j));
  const float max_rd = s.hru_max_root_depth_mm(j);
  float rd = max_rd;
  // Roots of these classes deepen with the heat units and reach full depth at phuacc 0.4: with a
  // maximum of 1000 mm, phuacc 0.2 gives 500 mm. Other classes use the full depth from the start.
  if (cls == 1 || cls == 2 || cls == 4 || cls == 5) rd = std::max(std::min(2.5f * s.phuacc(j) * max_rd, max_rd), 10.0f);
  s.hru_day_root_depth = rd;
  s.hru_root_depth_mm(j) = rd;
  const float e = s.hru_day_plant_et_max;
  if (e <= 0.01f) {
    s.hru_water_stress_factor(j) = 1.0f;
    return;
  }
  const float fc = s.hru_fc_mm(j);
  if (s.sol_sw(j) > fc) {
    // A profile with no room between field capacity and saturation is saturated.
    const float room = s.hru_ul_mm(j) - fc;
    const float wet = room > 1e-6f ? (s.sol_sw(j) - fc) / room : 1.0f;
    const float st = (wet - 0.85f) * 100.0f / (1.0001f - 0.85f);
    // Stress begins when 85% of the room above field capacity is filled and is almost total at
    // saturation, where st is near 100 and the factor near 0.004. At or below field capacity the
    // factor is left as it was.
    s.hru_aeration_stress_factor(j) = st > 0.0f ? 1.0f - st / (st + std::exp(2.9014f - 0.03867f * st)) : 1.0f;
  }
  const int layers = std::max(1, s.hru_layer_count(j));
  float sump = 0.0f, total = 0.0f;
  for (int k = 1; k <= layers; ++k) {
    const bool last = s.sol_depth_mm(k, j) >= rd;
    const float g = last ? rd : s.sol_depth_mm(k, j);
    const float norm = s.bsn_water_uptake_dist_norm;
    float pot = 0.0f;
    if (norm <= 0.0f)  // no distribution: the demand spreads evenly down to the root depth
      pot = rd > 0.01f ? e * g / rd : e;
    else
      pot = rd > 0.01f ? e * (1.0f - std::exp(-s.bsn_water_uptake_dist * g / rd)) / norm : e / norm;
    // A layer supplies its own part plus the share hru_epco of what the layers above fell short.
    // With pot 3, sump 2, total 1 and hru_epco 0.5, it is asked for 1 + 0.5 = 1.5 mm.
    float w = (pot - sump) + (sump - total) * s.hru_epco(j);
    sump = pot;
    w = std::min(w, s.sol_st(k, j));
    s.sol_st(k, j) = std::max(1e-6f, s.sol_st(k, j) - w);
    total += w;
    if (last) break;
  }
  float sw = 0.0f;
  // Layers below the roots count as well, so the whole profile is summed again.
  for (int k = 1; k <= layers; ++k) sw += s.sol_st(k, j);
  s.sol_sw(j) = sw;
  s.hru_day_plant_et = total;
  s.hru_water_stress_factor(j) = total / e;
}

void take_up_nitrogen(State& s) {
  const int j = s.current_hru;
  const int p = s.hru_plant_id(j);
  const float f3 = s.plt_biomass_n_frac(3, p);
  s.hru_opt_n_frac(j) = optimal_fraction(s.phuacc(j), s.plt_biomass_n_frac(1, p), f3, s.plt_n_curve_coef1(p),
                                         s.plt_n_curve_coef2(p));
  // Never below what the plant already holds, so the demand cannot turn negative when the optimal
  // fraction drops with age.
  const float opt = std::max(s.hru_opt_n_frac(j) * s.bio_ms(j), s.hru_plant_n_kgha(j));
  s.hru_day_n_demand = std::min(4.0f * f3 * s.hru_day_biomass_pot, opt - s.hru_plant_n_kgha(j));
  s.hru_n_stress_factor(j) = 1.0f;
  if (s.hru_day_n_demand < 1e-6f) return;
  take_from_layers(s, j, s.hru_day_n_demand, s.bsn_n_uptake_dist, s.bsn_n_uptake_dist_norm,
                   [&](int k) -> float& { return s.sol_no3(k, j); }, s.hru_n_uptake(j));
  s.hru_n_uptake(j) = std::max(0.0f, s.hru_n_uptake(j));
  const bool legume = is_legume(s.plt_class(p));
  if (legume) fix_nitrogen(s);
  s.hru_n_uptake(j) += s.hru_day_nfix;
  s.hru_plant_n_kgha(j) += s.hru_n_uptake(j);
  if (legume) return;
  float factor = 1.0f;
  compute_nutrient_stress(s.hru_plant_n_kgha(j), opt, factor);
  const float ratio = s.hru_day_n_demand > 1e-5f ? s.hru_n_uptake(j) / s.hru_day_n_demand : 1.0f;
  // The better of the two measures counts: a plant short of nitrogen is spared stress on a day
  // that meets its whole demand.
  s.hru_n_stress_factor(j) = std::min(1.0f, std::max(factor, ratio));
}

void fix_nitrogen(State& s) {
  const int j = s.current_hru;
  if (s.hru_day_n_demand <= s.hru_n_uptake(j)) {
    s.hru_day_nfix = 0.0f;
    return;
  }
  const float d = s.hru_day_n_demand - s.hru_n_uptake(j);
  const float fc = 0.85f * s.hru_fc_mm(j);
  const float fw = fc > 0.0f ? s.sol_sw(j) / fc : 0.0f;
  float no3 = 0.0f;
  for (int k = 1; k <= std::max(1, s.hru_layer_count(j)); ++k) no3 += s.sol_no3(k, j);
  const float fn = no3 <= 100.0f ? 1.0f : no3 <= 300.0f ? 1.5f - 0.0005f * no3 : 0.0f;
  const float phu = s.phuacc(j);
  // Fixation rises from phuacc 0.15, is full between 0.30 and 0.55 and ends at 0.75; at 0.65 the
  // factor is 0.5.
  const float fg = phu <= 0.15f   ? 0.0f
                   : phu <= 0.30f ? 6.67f * phu - 1.0f
                   : phu <= 0.55f ? 1.0f
                   : phu <= 0.75f ? 3.75f - 5.0f * phu
                                  : 0.0f;
  const float fr = std::max(0.0f, std::min({1.0f, fw, fn}) * fg);
  // bsn_n_fix_coef blends limited fixation with meeting the whole shortfall. For d 10 and fr 0.5,
  // a coefficient of 1 gives 5 and one of 0.5 gives 7.5, before the caps below.
  float fix = std::min(6.0f, fr * d) * s.bsn_n_fix_coef + (1.0f - s.bsn_n_fix_coef) * d;
  fix = std::min({fix, d, s.bsn_n_fix_max_kgha});
  s.hru_day_nfix = fix;
  if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_n_fixation, fix * s.hru_wshd_frac(j));
}

void take_up_phosphorus(State& s) {
  const int j = s.current_hru;
  const int p = s.hru_plant_id(j);
  const float f3 = s.plt_biomass_p_frac(3, p);
  s.hru_opt_p_frac(j) = optimal_fraction(s.phuacc(j), s.plt_biomass_p_frac(1, p), f3, s.plt_p_curve_coef1(p),
                                         s.plt_p_curve_coef2(p));
  const float opt = std::max(s.hru_opt_p_frac(j) * s.bio_ms(j), s.hru_plant_p_kgha(j));
  // Demand is set half above the gap, so the plant can store P beyond its present optimum.
  const float dp = 1.5f * std::min(4.0f * f3 * s.hru_day_biomass_pot, opt - s.hru_plant_p_kgha(j));
  s.hru_p_stress_factor(j) = 1.0f;
  if (dp < 1e-6f) return;
  take_from_layers(s, j, dp, s.bsn_p_uptake_dist, s.bsn_p_uptake_dist_norm,
                   [&](int k) -> float& { return s.sol_solp(k, j); }, s.hru_p_uptake(j));
  s.hru_p_uptake(j) = std::max(0.0f, s.hru_p_uptake(j));
  s.hru_plant_p_kgha(j) += s.hru_p_uptake(j);
  compute_nutrient_stress(s.hru_plant_p_kgha(j), opt, s.hru_p_stress_factor(j));
  if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_p_uptake, s.hru_p_uptake(j) * s.hru_wshd_frac(j));
}

}  // namespace zelm
