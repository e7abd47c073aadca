// One day of the plant on the current HRU: soil cover, the day's operations, and growth
// from intercepted radiation under the day's stresses.
#include <algorithm>
#include <cmath>

#include "crop/management.hpp"
#include "crop/plant_growth.hpp"
#include "state/state.hpp"

namespace zelm {

// Advances the plant of the current HRU by one day. Soil cover is taken from the biomass and
// residue present before the day's operations, and hru_growing is tested after them because
// planting sets it. Water uptake has to run before grow_plant, which reads its water and aeration
// factors. grow_plant then adds the temperature, nitrogen and phosphorus factors, lets the
// smallest limit the growth from intercepted light, and updates leaf area, harvest index and the
// stress sums.
void simulate_plant_day(State& s) {
  const int j = s.current_hru;
  s.hru_soil_cover_kgha(j) = std::max(0.0f, 0.8f * s.bio_ms(j) + s.sol_rsd(1, j));
  execute_due_operations(s);
  if (s.hru_growing(j) == 1) {
    compute_plant_water_uptake(s);
    grow_plant(s);
    // The year's largest leaf area is the largest the day records show, also when the plant
    // stands at its minimum leaf area without growing (mature, or dormant).
    s.hru_lai_max_year(j) = std::max(s.hru_lai_max_year(j), s.hru_lai(j));
  }
}

// The factor falls off on both sides of the optimum. With base 8 and optimum 25, a day at 15 gives
// r = (10/7)^2 = 2.04 and a factor of 0.81.
void compute_temperature_stress(State& s) {
  const int j = s.current_hru;
  const int p = s.hru_plant_id(j);
  const float t = s.hru_tmp_av(j);
  const float tb = s.plt_temp_base_c(p);
  const float to = s.plt_temp_opt_c(p);
  float factor = 0.0f;
  float tg = t - tb;
  if (tg > 0.0f) {
    // Above the optimum the distance to the base is mirrored, so growth stops at 2 * to - tb, 42
    // degrees for base 8 and optimum 25.
    if (t > to) tg = 2.0f * to - tb - t;
    const float r = std::pow((to - t) / (tg + 1e-6f), 2.0f);
    if (r <= 200.0f && tg > 0.0f) factor = std::exp(-0.1054f * r);
  }
  if (s.hru_tmp_mn(j) <= s.wgn_tmp_annual_mean(s.hru_subbasin(j)) - 15.0f) factor = 0.0f;
  s.hru_temp_stress_factor(j) = factor;
}

void compute_nutrient_stress(const float& actual, const float& optimal, float& factor) {
  if (optimal <= 1e-6f) {
    factor = 1.0f;
    return;
  }
  // Half the optimal content or less gives x <= 0 and full stress; three quarters gives x near 50
  // and a factor near 0.84.
  const float x = 200.0f * (actual / (optimal + 0.0001f) - 0.5f);
  if (x <= 0.0f)
    factor = 0.0f;
  else if (x < 99.0f)
    factor = x / (x + std::exp(3.535f - 0.02597f * x));
  else
    factor = 1.0f;
}

void grow_plant(State& s) {
  const int j = s.current_hru;
  const int p = s.hru_plant_id(j);
  // Leaving before the heat units are added keeps phuacc, and so the growth stage, unchanged
  // through dormancy.
  if (s.hru_dormant(j) == 1) return;
  float hu = s.hru_phu_plant(j) > 0.1f ? (s.hru_tmp_av(j) - s.plt_temp_base_c(p)) / s.hru_phu_plant(j) : 0.0f;
  s.phuacc(j) += std::max(hu, 0.0f);
  if (s.phuacc(j) > 1.0f) return;  // mature
  compute_temperature_stress(s);

  // The 0.05 added to the leaf area lets a plant without leaves intercept some light; otherwise it
  // could never start growing.
  const float par = 0.5f * s.hru_solar(j) * (1.0f - std::exp(-s.plt_light_extinction_coef(p) * (s.hru_lai(j) + 0.05f)));
  const float co2 = s.sub_co2_ppm(s.hru_subbasin(j));
  float rue = s.plt_rue(p);
  if (co2 > 330.0f) rue = 100.0f * co2 / (co2 + std::exp(s.plt_co2_curve_coef1(p) - s.plt_co2_curve_coef2(p) * co2));
  if (s.hru_day_vpd > 1.0f)
    rue = std::max(rue - (s.hru_day_vpd - 1.0f) * s.plt_rue_vpd_decline(p), 0.27f * s.plt_rue(p));
  // Both uptake routines cap their demand by this value, so it must be set before they run.
  s.hru_day_biomass_pot = std::max(0.0f, rue * par);

  take_up_nitrogen(s);
  take_up_phosphorus(s);
  const int cls = s.plt_class(p);
  if (cls >= 4 && s.hru_auto_n_stress_threshold(j) > 0.0f) apply_auto_fertilizer(s);

  float reg = std::min({s.hru_water_stress_factor(j), s.hru_temp_stress_factor(j), s.hru_n_stress_factor(j),
                        s.hru_p_stress_factor(j), s.hru_aeration_stress_factor(j)});
  reg = std::clamp(reg, 0.0f, 1.0f);
  const float target = s.hru_biomass_target_kgha(j);
  if (target > 0.01f) {
    // Towards the target whatever the stresses, slowing to nothing at it.
    s.hru_day_biomass_pot = (target - s.bio_ms(j)) * s.hru_day_biomass_pot / target;
    reg = 1.0f;
  }
  s.bio_ms(j) += reg * s.hru_day_biomass_pot;

  // Age share of a tree. A tree planted without an age is taken as grown: its leaf area,
  // canopy and biomass are those of a mature stand, not held at nothing.
  float af = 1.0f;
  if (cls == 7 && s.hru_tree_age_unset(j) == 0 && s.plt_tree_years_to_maturity(p) >= 1) {
    af = static_cast<float>(s.hru_tree_age_yr(j)) / static_cast<float>(s.plt_tree_years_to_maturity(p));
    s.bio_ms(j) = std::min(s.bio_ms(j), s.plt_tree_max_biomass_kgha(p) * af);
  }
  s.bio_ms(j) = std::max(0.0f, s.bio_ms(j));
  if (s.bsn_carbon_model == 2) s.NPPC(j) += 0.42f * reg * s.hru_day_biomass_pot;
  s.rwtf(j) = 0.4f - 0.2f * s.phuacc(j);

  const float phu = s.phuacc(j);
  const float f = phu / (phu + std::exp(s.plt_lai_curve_coef1(p) - s.plt_lai_curve_coef2(p) * phu));
  // Leaf growth follows the day's step along the curve, so yesterday's point is kept in
  // hru_lai_frac_prev, which planting resets to 0.
  const float df = f - s.hru_lai_frac_prev(j);
  s.hru_lai_frac_prev(j) = f;
  s.hru_canopy_height(j) = cls == 7 ? af * s.plt_max_canopy_height_m(p) : std::sqrt(f) * s.plt_max_canopy_height_m(p);

  const float decline = s.plt_lai_decline_phu_frac(p);
  if (phu <= decline) {
    const float lmx = cls == 7 ? af * s.plt_max_lai(p) : s.plt_max_lai(p);
    float lai = std::min(s.hru_lai(j), lmx);
    // Growth fades near the maximum: at lmx 5 the bracket is 0.99 for a leaf area of 4 but 0.39
    // for 4.9.
    lai += df * lmx * (1.0f - std::exp(5.0f * (lai - lmx))) * std::sqrt(reg);
    lai = std::min(lai, lmx);
    s.hru_lai(j) = lai;
    s.hru_lai_at_decline(j) = lai;
    s.hru_lai_max_year(j) = std::max(s.hru_lai_max_year(j), lai);
  } else {
    // Falls linearly from the last value of the growing branch to 0 at phu 1; with decline 0.8,
    // phu 0.9 leaves half. As phu is at most 1 here, a decline of 1 never divides by zero.
    s.hru_lai(j) = s.hru_lai_at_decline(j) * (1.0f - phu) / (1.0f - decline);
  }
  s.hru_lai(j) = std::max(s.hru_lai(j), s.plt_min_lai(p));

  if (phu > 0.5f && phu < decline) {
    s.hru_et_sum_mm(j) += s.hru_day_plant_et + s.hru_day_soil_et;
    s.hru_pet_sum_mm(j) += s.hru_day_pet;
  }
  s.hru_harvest_index(j) = s.plt_harvest_index(p) * 100.0f * phu / (100.0f * phu + std::exp(11.1f - 10.0f * phu));

  // Stress days are fractional: a factor of 0.7 adds 0.3 of a day.
  s.strsw(j) += 1.0f - s.hru_water_stress_factor(j);
  s.strstmp(j) += 1.0f - s.hru_temp_stress_factor(j);
  s.strsn(j) += 1.0f - s.hru_n_stress_factor(j);
  s.strsp(j) += 1.0f - s.hru_p_stress_factor(j);
  s.strsa(j) += 1.0f - s.hru_aeration_stress_factor(j);
  if (s.year_index > s.run_skip_years) {
    const float w = s.hru_wshd_frac(j);
    add_to_sum(s, s.wshd_water_stress_days, (1.0f - s.hru_water_stress_factor(j)) * w);
    add_to_sum(s, s.wshd_temp_stress_days, (1.0f - s.hru_temp_stress_factor(j)) * w);
    add_to_sum(s, s.wshd_n_stress_days, (1.0f - s.hru_n_stress_factor(j)) * w);
    add_to_sum(s, s.wshd_p_stress_days, (1.0f - s.hru_p_stress_factor(j)) * w);
    add_to_sum(s, s.wshd_aeration_stress_days, (1.0f - s.hru_aeration_stress_factor(j)) * w);
  }
}

}  // namespace zelm
