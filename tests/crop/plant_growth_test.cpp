#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crop/plant_growth.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

// One HRU, three layers (bottoms 100, 400, 1000 mm), a growing annual (class 4) with
// base 8 and optimum 25 degC, on a sunny day without stress.
std::unique_ptr<State> growing() {
  ModelDimensions d = testing::unit_dimensions();
  d.layer_slots = 5;
  d.max_rotation_plantings = 2;
  auto s = testing::allocated_store(d);
  s->hru_total = 1;
  s->current_hru = 1;
  s->hru_subbasin(1) = 1;
  s->hru_layer_count(1) = 3;
  const float bottoms[] = {100.0f, 400.0f, 1000.0f};
  for (int l = 1; l <= 3; ++l) {
    s->sol_depth_mm(l, 1) = bottoms[l - 1];
    s->sol_st(l, 1) = 30.0f;
    s->sol_no3(l, 1) = 20.0f;
    s->sol_solp(l, 1) = 5.0f;
  }
  s->sol_sw(1) = 90.0f;
  s->hru_fc_mm(1) = 150.0f;
  s->hru_ul_mm(1) = 250.0f;
  s->hru_epco(1) = 1.0f;
  s->bsn_water_uptake_dist = 10.0f;
  s->bsn_water_uptake_dist_norm = 1.0f - std::exp(-10.0f);
  s->bsn_n_uptake_dist = s->bsn_p_uptake_dist = 20.0f;
  s->bsn_n_uptake_dist_norm = s->bsn_p_uptake_dist_norm = 1.0f - std::exp(-20.0f);
  s->bsn_n_fix_coef = 0.5f;
  s->bsn_n_fix_max_kgha = 20.0f;
  s->hru_plant_id(1) = 1;
  s->plt_class(1) = 4;
  s->plt_temp_base_c(1) = 8.0f;
  s->plt_temp_opt_c(1) = 25.0f;
  s->plt_rue(1) = 39.0f;
  s->plt_co2_curve_coef1(1) = 8.0f;
  s->plt_co2_curve_coef2(1) = 0.01f;
  s->plt_rue_vpd_decline(1) = 8.0f;
  s->plt_light_extinction_coef(1) = 0.65f;
  s->plt_max_lai(1) = 6.0f;
  s->plt_min_lai(1) = 0.1f;
  s->plt_lai_curve_coef1(1) = 3.0f;
  s->plt_lai_curve_coef2(1) = 10.0f;
  s->plt_lai_decline_phu_frac(1) = 0.7f;
  s->plt_max_canopy_height_m(1) = 2.5f;
  s->plt_harvest_index(1) = 0.5f;
  s->plt_biomass_n_frac(1, 1) = 0.047f;
  s->plt_biomass_n_frac(3, 1) = 0.0138f;
  s->plt_biomass_p_frac(1, 1) = 0.0048f;
  s->plt_biomass_p_frac(3, 1) = 0.0018f;
  s->plt_n_curve_coef1(1) = s->plt_p_curve_coef1(1) = 5.0f;
  s->plt_n_curve_coef2(1) = s->plt_p_curve_coef2(1) = 15.0f;
  s->hru_growing(1) = 1;
  s->hru_phu_plant(1) = 1700.0f;
  s->phuacc(1) = 0.3f;
  s->bio_ms(1) = 2000.0f;
  s->hru_lai(1) = 1.5f;
  s->hru_plant_n_kgha(1) = 40.0f;
  s->hru_plant_p_kgha(1) = 5.0f;
  s->hru_max_root_depth_mm(1) = 1000.0f;
  s->hru_tmp_av(1) = 25.0f;
  s->hru_tmp_mn(1) = 15.0f;
  s->wgn_tmp_annual_mean(1) = 12.0f;
  s->hru_solar(1) = 25.0f;
  s->sub_co2_ppm(1) = 330.0f;
  s->hru_day_root_depth = 1000.0f;
  s->hru_water_stress_factor(1) = s->hru_aeration_stress_factor(1) = 1.0f;
  s->hru_n_stress_factor(1) = s->hru_p_stress_factor(1) = 1.0f;
  s->hru_wshd_frac(1) = 1.0f;
  s->year_index = 1;
  return s;
}

float profile(const State&, const Array<float, 2>& a) {
  return a(1, 1) + a(2, 1) + a(3, 1);
}

TEST(GrowPlant, NoHeatUnitsAndNoGrowthAtOrBelowTheBaseTemperature) {
  for (float t : {8.0f, 3.0f}) {
    auto s = growing();
    s->hru_tmp_av(1) = t;
    grow_plant(*s);
    EXPECT_FLOAT_EQ(s->phuacc(1), 0.3f) << t;
    EXPECT_FLOAT_EQ(s->hru_temp_stress_factor(1), 0.0f) << t;
    EXPECT_FLOAT_EQ(s->bio_ms(1), 2000.0f) << t;
    EXPECT_FLOAT_EQ(s->strstmp(1), 1.0f) << t;
  }
}

TEST(GrowPlant, CO2At330UsesTheBaseEfficiencyAndADeficitLeavesAtLeast27Percent) {
  struct Case {
    float co2, vpd, rue;
  };
  for (const Case c : {Case{330.0f, 0.0f, 39.0f}, Case{330.0f, 1.0f, 39.0f}, Case{330.0f, 50.0f, 0.27f * 39.0f},
                       Case{330.0f, 2.0f, 31.0f}, Case{330.0f, 1.25f, 37.0f}}) {
    auto s = growing();
    s->hru_day_vpd = c.vpd;
    s->sub_co2_ppm(1) = c.co2;
    grow_plant(*s);
    const float par = 0.5f * 25.0f * (1.0f - std::exp(-0.65f * (1.5f + 0.05f)));
    EXPECT_NEAR(s->hru_day_biomass_pot, c.rue * par, 1e-3f) << c.vpd;
  }
  auto s = growing();
  s->sub_co2_ppm(1) = 660.0f;
  grow_plant(*s);
  EXPECT_GT(s->hru_day_biomass_pot, 39.0f * 0.5f * 25.0f * (1.0f - std::exp(-0.65f * 1.55f)));
}

// Above 330 ppm rue = 100 CO2 / (CO2 + exp(8 - 0.01 CO2)) with the fixture's curve, times the
// intercepted 0.5 x 25 (1 - exp(-0.65 x 1.55)) = 7.935867 MJ/m2. Worked by hand.
TEST(GrowPlant, AboveThreeHundredThirtyPpmTheEfficiencyFollowsTheCo2Curve) {
  struct Case {
    float co2, potential;
  };
  for (const Case c : {Case{400.0f, 698.2753f}, Case{660.0f, 788.7405f}}) {  // rue 87.9898, 99.38933
    auto s = growing();
    s->sub_co2_ppm(1) = c.co2;
    grow_plant(*s);
    EXPECT_NEAR(s->hru_day_biomass_pot, c.potential, 2e-5f * c.potential) << c.co2;
  }
}

// A day without sunshine intercepts nothing and grows nothing.
TEST(GrowPlant, ADayWithoutSunshineAddsNoBiomass) {
  auto s = growing();
  s->hru_solar(1) = 0.0f;
  grow_plant(*s);
  EXPECT_EQ(s->hru_day_biomass_pot, 0.0f);
  EXPECT_EQ(s->bio_ms(1), 2000.0f);
}

// Heat units that bring the season to exactly 1 still grow: 17 of 68 heat units are 0.25.
TEST(GrowPlant, ASeasonBroughtToExactlyOneStillGrows) {
  auto s = growing();
  s->hru_phu_plant(1) = 68.0f;
  s->phuacc(1) = 0.75f;
  grow_plant(*s);
  EXPECT_EQ(s->phuacc(1), 1.0f);
  EXPECT_GT(s->bio_ms(1), 2000.0f);
}

TEST(GrowPlant, TheDayTheHeatUnitsFirstExceedOneHasNoGrowth) {
  // 17 heat units of 1700 are 0.01 of the season.
  struct Case {
    float before;
    bool grows;
  };
  for (const Case c : {Case{0.995f, false}, Case{0.98f, true}}) {
    auto s = growing();
    s->phuacc(1) = c.before;
    grow_plant(*s);
    EXPECT_EQ(s->bio_ms(1) > 2000.0f, c.grows) << c.before;
  }
}

TEST(GrowPlant, ABiomassTargetIgnoresTheStressesAndStopsThere) {
  auto s = growing();
  s->hru_biomass_target_kgha(1) = 2000.0f;
  s->hru_water_stress_factor(1) = 0.0f;
  grow_plant(*s);
  EXPECT_NEAR(s->bio_ms(1), 2000.0f, 1e-3f);
  auto t = growing();
  t->hru_biomass_target_kgha(1) = 4000.0f;
  t->hru_water_stress_factor(1) = 0.0f;
  grow_plant(*t);
  EXPECT_GT(t->bio_ms(1), 2000.0f);
}

TEST(GrowPlant, ATreePlantedWithoutAnAgeGrowsAsAMatureStand) {
  auto s = growing();
  s->plt_class(1) = 7;
  s->plt_tree_years_to_maturity(1) = 30;
  s->plt_tree_max_biomass_kgha(1) = 1000.0f;
  s->hru_tree_age_yr(1) = 0;
  s->hru_tree_age_unset(1) = 1;
  grow_plant(*s);
  EXPECT_GT(s->hru_canopy_height(1), 0.0f);
  EXPECT_GT(s->hru_lai(1), 1.5f);
  // With an age of 0 set on purpose the stand has nothing yet.
  auto t = growing();
  t->plt_class(1) = 7;
  t->plt_tree_years_to_maturity(1) = 30;
  t->plt_tree_max_biomass_kgha(1) = 1000.0f;
  grow_plant(*t);
  EXPECT_FLOAT_EQ(t->bio_ms(1), 0.0f);
  EXPECT_FLOAT_EQ(t->hru_canopy_height(1), 0.0f);
  EXPECT_FLOAT_EQ(t->hru_lai(1), 0.1f);
}

// One growing day of 17 heat units (0.01 of the season) under a water factor of 0.25 alone
// (the plant holds more N and P than it needs): root share 0.4 - 0.2 phu; leaf curve
// f = phu / (phu + exp(3 - 10 phu)); canopy sqrt(f) 2.5 m (a tree: its age share of 2.5 m);
// leaf area + df lmx (1 - exp(5 (lai - lmx))) sqrt(0.25) up to 0.7 of the season, then
// lai_at_decline (1 - phu) / 0.3; harvest index 0.5 x 100 phu / (100 phu + exp(11.1 - 10 phu));
// the ET sums grow only between 0.5 and 0.7. Worked by hand (a short script).
TEST(GrowPlant, RootShareLeafAreaCanopyAndHarvestIndexFollowTheirCurves) {
  struct Case {
    const char* what;
    float phu, prev, lai, at_decline;
    int tree_age, tree_years;  // years 0: not a tree
    float rwtf, f, height, lai_after, hi;
    bool window;
  };
  const Case cases[] = {
      {"early development", 0.3f, 0.2f, 1.5f, 0.0f, 0, 0, 0.338f, 0.2551782f, 1.262879f, 1.665535f, 0.005146154f,
       false},
      {"late development", 0.6f, 0.7f, 3.0f, 0.0f, 0, 0, 0.278f, 0.9312278f, 2.412504f, 3.693683f, 0.1456451f, true},
      {"decline", 0.8f, 0.9f, 3.0f, 4.0f, 0, 0, 0.238f, 0.9925294f, 2.490644f, 2.533333f, 0.4006508f, false},
      {"tree at half its age", 0.3f, 0.2f, 1.5f, 0.0f, 5, 10, 0.338f, 0.2551782f, 1.25f, 1.582721f, 0.005146154f,
       false},
      {"tree of age 0 that matures in a year", 0.3f, 0.2f, 1.5f, 0.0f, 0, 1, 0.338f, 0.2551782f, 0.0f, 0.1f,
       0.005146154f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = growing();
    s->phuacc(1) = c.phu;
    s->hru_lai_frac_prev(1) = c.prev;
    s->hru_lai(1) = c.lai;
    s->hru_lai_at_decline(1) = c.at_decline;
    s->hru_plant_n_kgha(1) = 1000.0f;
    s->hru_plant_p_kgha(1) = 1000.0f;
    s->hru_water_stress_factor(1) = 0.25f;
    s->hru_day_plant_et = 3.0f;
    s->hru_day_soil_et = 1.0f;
    s->hru_day_pet = 6.0f;
    s->hru_et_sum_mm(1) = 10.0f;
    s->hru_pet_sum_mm(1) = 20.0f;
    if (c.tree_years > 0) {
      s->plt_class(1) = 7;
      s->plt_tree_years_to_maturity(1) = c.tree_years;
      s->plt_tree_max_biomass_kgha(1) = 10000.0f;
      s->hru_tree_age_yr(1) = c.tree_age;
    }
    grow_plant(*s);
    EXPECT_NEAR(s->phuacc(1), c.phu + 0.01f, 1e-6f);
    EXPECT_NEAR(s->rwtf(1), c.rwtf, 1e-6f);
    EXPECT_NEAR(s->hru_lai_frac_prev(1), c.f, 1e-6f);
    EXPECT_NEAR(s->hru_canopy_height(1), c.height, 1e-5f);
    EXPECT_NEAR(s->hru_lai(1), c.lai_after, 1e-5f);
    EXPECT_NEAR(s->hru_harvest_index(1), c.hi, 1e-6f);
    EXPECT_FLOAT_EQ(s->hru_et_sum_mm(1), c.window ? 14.0f : 10.0f);
    EXPECT_FLOAT_EQ(s->hru_pet_sum_mm(1), c.window ? 26.0f : 20.0f);
    // Only the water factor 0.25 stresses: 0.75 of a stress day, here and in the watershed.
    EXPECT_FLOAT_EQ(s->strsw(1), 0.75f);
    EXPECT_EQ(s->strstmp(1) + s->strsn(1) + s->strsp(1) + s->strsa(1), 0.0f);
    EXPECT_FLOAT_EQ(s->wshd_water_stress_days, 0.75f);
    EXPECT_EQ(s->wshd_temp_stress_days + s->wshd_n_stress_days + s->wshd_p_stress_days + s->wshd_aeration_stress_days,
              0.0f);
  }
  // In a warm-up year the HRU counts its stress days, the watershed does not.
  auto w = growing();
  w->year_index = w->run_skip_years = 1;
  w->hru_water_stress_factor(1) = 0.25f;
  grow_plant(*w);
  EXPECT_FLOAT_EQ(w->strsw(1), 0.75f);
  EXPECT_EQ(w->wshd_water_stress_days, 0.0f);
}

TEST(StressFactors, TemperatureStressFollowsItsCurveAndStaysWithinZeroAndOne) {
  struct Case {
    float t, t_min, expected;
  };
  const float below = std::exp(-0.1054f * std::pow(9.0f / (8.0f + 1e-6f), 2.0f));  // 16 degC: 9 below the optimum
  for (const Case c : {Case{25.0f, 15.0f, 1.0f}, Case{16.0f, 10.0f, below}, Case{34.0f, 20.0f, below},
                       Case{25.0f, -3.0f, 0.0f}, Case{42.0f, 20.0f, 0.0f}}) {
    auto s = growing();
    s->hru_tmp_av(1) = c.t;
    s->hru_tmp_mn(1) = c.t_min;
    compute_temperature_stress(*s);
    EXPECT_NEAR(s->hru_temp_stress_factor(1), c.expected, 1e-5f) << c.t;
  }
  // Nutrient stress: half the optimal content or less is full stress, the optimal content
  // none; an optimum of nothing is never stress.
  struct Nutrient {
    float actual, optimal, expected;
  };
  const float x = 200.0f * (0.75f / (1.0f + 0.0001f) - 0.5f);
  for (const Nutrient n : {Nutrient{0.4f, 1.0f, 0.0f}, Nutrient{0.5f, 1.0f, 0.0f}, Nutrient{1.0f, 1.0f, 1.0f},
                           Nutrient{0.75f, 1.0f, x / (x + std::exp(3.535f - 0.02597f * x))},
                           Nutrient{0.0f, 1e-6f, 1.0f}, Nutrient{3.0f, 1.0f, 1.0f}}) {
    float f = -1.0f;
    compute_nutrient_stress(n.actual, n.optimal, f);
    EXPECT_NEAR(f, n.expected, 1e-5f) << n.actual << "/" << n.optimal;
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
}

TEST(PlantWaterUptake, TheRootDepthGrowsWithTheHeatUnits) {
  struct Case {
    int cls;
    float phu, depth;
  };
  for (const Case c : {Case{4, 0.0f, 10.0f}, Case{4, 0.2f, 500.0f}, Case{4, 0.4f, 1000.0f}, Case{5, 0.9f, 1000.0f},
                       Case{6, 0.0f, 1000.0f}, Case{7, 0.1f, 1000.0f}, Case{1, 0.2f, 500.0f}, Case{2, 0.2f, 500.0f},
                       Case{3, 0.2f, 1000.0f}}) {
    auto s = growing();
    s->plt_class(1) = c.cls;
    s->phuacc(1) = c.phu;
    compute_plant_water_uptake(*s);
    EXPECT_FLOAT_EQ(s->hru_day_root_depth, c.depth) << c.cls << " " << c.phu;
    EXPECT_FLOAT_EQ(s->hru_root_depth_mm(1), c.depth);
  }
}

TEST(PlantWaterUptake, TakesTheTranspirationOutOfTheProfile) {
  struct Case {
    float demand, epco, phu;
  };
  for (const Case c : {Case{5.0f, 1.0f, 0.5f}, Case{5.0f, 0.0f, 0.5f}, Case{80.0f, 1.0f, 0.5f}, Case{80.0f, 0.0f, 0.5f},
                       Case{4.0f, 1.0f, 0.01f}}) {
    auto s = growing();
    s->hru_day_plant_et_max = c.demand;
    s->hru_epco(1) = c.epco;
    s->phuacc(1) = c.phu;
    s->sol_st(2, 1) = 0.5f;  // a nearly dry middle layer
    const float before = profile(*s, s->sol_st);
    compute_plant_water_uptake(*s);
    const float after = profile(*s, s->sol_st);
    // A layer emptied keeps 1e-6 mm.
    EXPECT_NEAR(before - after, s->hru_day_plant_et, 1e-5f) << c.demand << " epco " << c.epco;
    EXPECT_FLOAT_EQ(s->sol_sw(1), after);
    EXPECT_LE(s->hru_day_plant_et, c.demand + 1e-4f);
    EXPECT_GE(s->hru_water_stress_factor(1), 0.0f);
    EXPECT_LE(s->hru_water_stress_factor(1), 1.0f + 1e-6f);
    for (int l = 1; l <= 3; ++l) EXPECT_GE(s->sol_st(l, 1), 1e-6f);
    if (c.phu < 0.05f) {  // roots inside layer 1: the whole demand from it
      EXPECT_FLOAT_EQ(s->sol_st(2, 1), 0.5f);
      EXPECT_NEAR(s->hru_day_plant_et, 4.0f, 1e-4f);
    }
    if (c.demand > 50.0f) {
      EXPECT_LT(s->hru_water_stress_factor(1), 1.0f);
    }
  }
  // With epco 1 the dry layer's shortfall is asked of the layers below.
  auto a = growing();
  auto b = growing();
  for (State* s : {a.get(), b.get()}) {
    s->hru_day_plant_et_max = 20.0f;
    s->phuacc(1) = 0.5f;
    s->sol_st(2, 1) = 0.5f;
  }
  b->hru_epco(1) = 0.0f;
  compute_plant_water_uptake(*a);
  compute_plant_water_uptake(*b);
  EXPECT_GT(a->hru_day_plant_et, b->hru_day_plant_et);
  // No demand: no uptake, no stress.
  auto n = growing();
  n->hru_day_plant_et_max = 0.01f;
  n->hru_water_stress_factor(1) = 0.3f;
  compute_plant_water_uptake(*n);
  EXPECT_FLOAT_EQ(n->hru_water_stress_factor(1), 1.0f);
  EXPECT_FLOAT_EQ(n->sol_st(1, 1), 30.0f);
}

TEST(PlantWaterUptake, AerationStressOfAWetProfile) {
  struct Case {
    float sw, ul;
    bool stressed;
  };
  for (const Case c : {Case{150.0f, 250.0f, false}, Case{230.0f, 250.0f, false}, Case{245.0f, 250.0f, true},
                       Case{200.0f, 150.0f, true}}) {  // no room above field capacity: saturated
    auto s = growing();
    s->hru_day_plant_et_max = 3.0f;
    s->sol_sw(1) = c.sw;
    s->hru_ul_mm(1) = c.ul;
    compute_plant_water_uptake(*s);
    const float f = s->hru_aeration_stress_factor(1);
    EXPECT_TRUE(std::isfinite(f)) << c.sw;
    EXPECT_EQ(f < 1.0f, c.stressed) << c.sw << " " << c.ul;
    EXPECT_GE(f, 0.0f);
  }
}

// Roots down to 1000 mm with b = 10: the demand allowed down to depth g is
// 5 (1 - exp(-10 g / 1000)) / (1 - exp(-10)), 3.160862 mm by 100 mm and 4.908649 mm by 400 mm;
// a layer's shortfall passes on times epco. Worked by hand (a short script).
TEST(PlantWaterUptake, EachLayerGivesTheShareOfTheDemandAtItsDepth) {
  struct Case {
    float epco, st2, norm;
    float st1_after, st2_after, st3_after, factor;
  };
  const float n10 = 1.0f - std::exp(-10.0f);
  const Case cases[] = {{0.5f, 30.0f, n10, 26.83925f, 28.2521f, 29.90864f, 1.0f},
                        {1.0f, 0.5f, n10, 26.83925f, 1e-6f, 28.66075f, 1.0f},       // layer 2 gives its 0.5 mm
                        {0.5f, 0.5f, n10, 26.83925f, 1e-6f, 29.2847f, 0.8752102f},  // half its shortfall below
                        {0.5f, 30.0f, 0.0f, 29.5f, 28.5f, 27.0f, 1.0f}};  // no distribution: 5 g / 1000 mm
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "epco " << c.epco << ", layer 2 " << c.st2);
    auto s = growing();
    s->phuacc(1) = 0.5f;
    s->hru_day_plant_et_max = 5.0f;
    s->hru_epco(1) = c.epco;
    s->sol_st(2, 1) = c.st2;
    s->bsn_water_uptake_dist_norm = c.norm;
    compute_plant_water_uptake(*s);
    EXPECT_NEAR(s->sol_st(1, 1), c.st1_after, 2e-5f);
    EXPECT_NEAR(s->sol_st(2, 1), c.st2_after, 2e-5f);
    EXPECT_NEAR(s->sol_st(3, 1), c.st3_after, 2e-5f);
    EXPECT_NEAR(s->hru_water_stress_factor(1), c.factor, 2e-6f);
    EXPECT_NEAR(s->hru_day_plant_et, 5.0f * c.factor, 1e-5f);
  }
}

// Above field capacity (150 mm of 250): st = (wet - 0.85) 100 / (1.0001 - 0.85) and the factor
// 1 - st / (st + exp(2.9014 - 0.03867 st)). Worked by hand (a short script).
TEST(PlantWaterUptake, TheAerationFactorFollowsTheWetnessAboveEightyFivePercent) {
  struct Case {
    float sw, factor;
  };
  for (const Case c : {Case{240.0f, 0.1309446f}, Case{245.0f, 0.02035385f}, Case{250.0f, 0.003805377f}}) {
    auto s = growing();
    s->hru_day_plant_et_max = 3.0f;
    s->sol_sw(1) = c.sw;
    compute_plant_water_uptake(*s);
    EXPECT_NEAR(s->hru_aeration_stress_factor(1), c.factor, 2e-5f * c.factor + 1e-7f) << c.sw;
  }
}

// A legume on a profile without nitrate is short of its whole demand of 11.04 kg/ha and fixes
// min(6, fr d) coef + (1 - coef) d with fr = min(1, sw / (0.85 x 150), nitrate factor 1) times the
// growth-stage factor (6.67 phu - 1 to 0.3, 1 to 0.55, 3.75 - 5 phu to 0.75). Worked by hand.
TEST(NutrientUptake, ALegumeFixesByTheWaterAndGrowthStageFactors) {
  struct Case {
    float phu, sw, coef, fixed;
  };
  const Case cases[] = {{0.4f, 120.0f, 0.5f, 8.52f},       // fr 0.941: the 6 kg/ha cap
                        {0.4f, 120.0f, 0.8f, 7.008f},
                        {0.2f, 60.0f, 0.5f, 6.387614f},    // fr 0.470588 x 0.334
                        {0.7f, 120.0f, 0.5f, 6.818824f},   // fr 0.941176 x 0.25
                        {0.8f, 120.0f, 0.5f, 5.52f}};      // past 0.75: only the share 1 - coef
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.phu << " " << c.sw << " " << c.coef);
    auto s = growing();
    s->plt_class(1) = 1;
    s->bsn_n_fix_coef = c.coef;
    s->phuacc(1) = c.phu;
    s->sol_sw(1) = c.sw;
    for (int l = 1; l <= 3; ++l) s->sol_no3(l, 1) = 0.0f;
    s->hru_day_biomass_pot = 200.0f;
    s->hru_plant_n_kgha(1) = 10.0f;
    take_up_nitrogen(*s);
    EXPECT_NEAR(s->hru_day_n_demand, 11.04f, 1e-5f);
    EXPECT_NEAR(s->hru_day_nfix, c.fixed, 2e-5f);
    EXPECT_NEAR(s->hru_n_uptake(1), c.fixed, 2e-5f);
  }
  // 400 kg/ha of nitrate below roots that reach only layer 1: the nitrate factor is 0.
  auto s = growing();
  s->plt_class(1) = 1;
  s->phuacc(1) = 0.4f;
  s->sol_sw(1) = 120.0f;
  s->hru_day_root_depth = 100.0f;
  s->sol_no3(1, 1) = s->sol_no3(2, 1) = 0.0f;
  s->sol_no3(3, 1) = 400.0f;
  s->hru_day_biomass_pot = 200.0f;
  s->hru_plant_n_kgha(1) = 10.0f;
  take_up_nitrogen(*s);
  EXPECT_NEAR(s->hru_day_nfix, 5.52f, 2e-5f);
  EXPECT_EQ(s->sol_no3(3, 1), 400.0f);
}

// The allowance down to depth g is demand (1 - exp(-b g / rd)) / (1 - exp(-b)): with b = 2 the
// 11.04 kg/ha of N come 2.314440, 4.716516 and 4.009044 from the three layers; P with b = 20 asks
// 1.5 min(4 x 0.0018 x 200, opt - 5) = 2.16 kg/ha and a plant of 7.16 kg/ha against its optimum
// 8.676317 has the factor 0.9112749. Worked by hand (a short script).
TEST(NutrientUptake, EachLayerGivesTheShareOfTheDemandAtItsDepth) {
  auto s = growing();
  s->bsn_n_uptake_dist = 2.0f;
  s->bsn_n_uptake_dist_norm = 1.0f - std::exp(-2.0f);
  s->hru_wshd_frac(1) = 0.5f;
  for (int l = 1; l <= 3; ++l) {
    s->sol_no3(l, 1) = 50.0f;
    s->sol_solp(l, 1) = 5.0f;
  }
  s->hru_day_biomass_pot = 200.0f;
  s->hru_plant_n_kgha(1) = 10.0f;
  take_up_nitrogen(*s);
  EXPECT_NEAR(s->sol_no3(1, 1), 47.68556f, 2e-5f);
  EXPECT_NEAR(s->sol_no3(2, 1), 45.28349f, 2e-5f);
  EXPECT_NEAR(s->sol_no3(3, 1), 45.99094f, 2e-5f);
  take_up_phosphorus(*s);
  EXPECT_NEAR(s->hru_opt_p_frac(1), 0.004338159f, 1e-8f);
  EXPECT_NEAR(s->hru_p_uptake(1), 2.16f, 1e-5f);
  EXPECT_NEAR(s->sol_solp(1, 1), 3.132324f, 2e-5f);
  EXPECT_NEAR(s->sol_solp(2, 1), 4.7084f, 2e-5f);
  EXPECT_NEAR(s->sol_solp(3, 1), 4.999275f, 2e-5f);
  EXPECT_NEAR(s->hru_p_stress_factor(1), 0.9112749f, 2e-5f);
  EXPECT_NEAR(s->wshd_p_uptake, 0.5f * 2.16f, 1e-5f);  // half the watershed
}

// A crop of 2000 kg/ha at 0.3 of its season: optimal N fraction (0.047 - 0.0138) (1 - 0.3 /
// (0.3 + exp(5 - 4.5))) + 0.0138 = 0.04188896, so 83.77791 kg/ha; the day's demand
// 4 x 0.0138 x 200 = 11.04 kg/ha. Nitrate only in layer 3 limits the uptake. The factor is the
// larger of the content factor and the share of the demand met. Worked by hand (a short script).
TEST(NutrientUptake, TheNitrogenFactorIsAtLeastTheShareOfTheDemandMet) {
  struct Case {
    float plant_n, no3, uptake, factor;
  };
  const Case cases[] = {{10.0f, 5.52f, 5.52f, 0.5f},         // content 15.52: factor 0, half the demand met
                        {60.0f, 5.52f, 5.52f, 0.8768314f},   // content 65.52: x = 56.42, its curve wins
                        {10.0f, 30.0f, 11.04f, 1.0f}};       // the whole demand met
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plant_n);
    auto s = growing();
    s->sol_no3(1, 1) = s->sol_no3(2, 1) = 0.0f;
    s->sol_no3(3, 1) = c.no3;
    s->hru_day_biomass_pot = 200.0f;
    s->hru_plant_n_kgha(1) = c.plant_n;
    take_up_nitrogen(*s);
    EXPECT_NEAR(s->hru_opt_n_frac(1), 0.04188896f, 1e-7f);
    EXPECT_NEAR(s->hru_day_n_demand, 11.04f, 1e-5f);
    EXPECT_NEAR(s->hru_n_uptake(1), c.uptake, 1e-5f);
    EXPECT_NEAR(s->hru_n_stress_factor(1), c.factor, 2e-5f);
  }
}

TEST(NutrientUptake, UptakeLessFixationIsTheNitrateLost) {
  struct Case {
    int cls;
    float coef, no3, phu, sw;
  };
  for (const Case c : {Case{4, 0.5f, 20.0f, 0.3f, 90.0f}, Case{1, 0.5f, 0.0f, 0.4f, 120.0f},
                       Case{1, 0.0f, 0.0f, 0.4f, 120.0f}, Case{3, 1.0f, 0.0f, 0.4f, 120.0f},
                       Case{1, 0.5f, 110.0f, 0.4f, 120.0f}, Case{1, 0.5f, 0.0f, 0.9f, 0.0f}}) {
    auto s = growing();
    s->plt_class(1) = c.cls;
    s->bsn_n_fix_coef = c.coef;
    s->phuacc(1) = c.phu;
    s->sol_sw(1) = c.sw;
    for (int l = 1; l <= 3; ++l) s->sol_no3(l, 1) = c.no3;
    s->hru_day_biomass_pot = 200.0f;
    s->hru_plant_n_kgha(1) = 10.0f;
    const float before = profile(*s, s->sol_no3);
    take_up_nitrogen(*s);
    const float lost = before - profile(*s, s->sol_no3);
    EXPECT_NEAR(s->hru_n_uptake(1) - s->hru_day_nfix, lost, 1e-4f) << c.cls << " " << c.coef << " " << c.no3;
    EXPECT_NEAR(s->hru_plant_n_kgha(1), 10.0f + s->hru_n_uptake(1), 1e-4f);
    EXPECT_GE(s->hru_n_stress_factor(1), 0.0f);
    EXPECT_LE(s->hru_n_stress_factor(1), 1.0f);
    const float d = s->hru_day_n_demand - lost;
    if (c.cls <= 3) {
      EXPECT_FLOAT_EQ(s->hru_n_stress_factor(1), 1.0f);
      const float fw = std::min(1.0f, c.sw / (0.85f * 150.0f));
      const float fn = 3.0f * c.no3 <= 100.0f ? 1.0f : 1.5f - 0.0005f * 3.0f * c.no3;
      const float fg = c.phu <= 0.55f && c.phu > 0.3f ? 1.0f : 0.0f;
      const float fr = std::min(fw, fn) * fg;
      const float expected = std::min({std::min(6.0f, fr * d) * c.coef + (1.0f - c.coef) * d, d, 20.0f});
      EXPECT_NEAR(s->hru_day_nfix, expected, 1e-4f) << c.cls << " " << c.coef << " " << c.no3;
    }
  }
}

TEST(NutrientUptake, NothingBelowTheRootDepthIsTakenAndAFullPlantTakesNothing) {
  auto s = growing();
  s->hru_day_root_depth = 100.0f;
  s->hru_day_biomass_pot = 500.0f;
  s->sol_no3(1, 1) = 1.0f;
  take_up_nitrogen(*s);
  take_up_phosphorus(*s);
  EXPECT_FLOAT_EQ(s->sol_no3(2, 1), 20.0f);
  EXPECT_FLOAT_EQ(s->sol_solp(2, 1), 5.0f);
  EXPECT_LT(s->sol_no3(1, 1), 1.0f);
  EXPECT_NEAR(5.0f - s->sol_solp(1, 1), s->hru_p_uptake(1), 1e-5f);
  auto full = growing();
  full->hru_plant_n_kgha(1) = 500.0f;
  full->hru_plant_p_kgha(1) = 100.0f;
  full->hru_day_biomass_pot = 500.0f;
  take_up_nitrogen(*full);
  take_up_phosphorus(*full);
  EXPECT_FLOAT_EQ(full->hru_n_uptake(1), 0.0f);
  EXPECT_FLOAT_EQ(full->hru_p_uptake(1), 0.0f);
  EXPECT_FLOAT_EQ(full->hru_n_stress_factor(1), 1.0f);
  EXPECT_FLOAT_EQ(full->hru_p_stress_factor(1), 1.0f);
}

std::vector<std::string> labels(State& s) {
  std::vector<std::string> out;
  std::istringstream in(s.files.output(FileRole::output_mgt).text());
  for (std::string l; std::getline(in, l);) {
    std::string label = l.substr(43, 15);
    out.push_back(label.substr(label.find_first_not_of(' ')));
  }
  return out;
}

TEST(Dormancy, EntersOnShortDaysWakesOnLongerOnesAndLogsBoth) {
  struct Case {
    int cls;
    float phu;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {{7, 0.6f, {"START-DORM", "END-DORM"}}, {6, 0.6f, {"START-DORM", "END-DORM"}},
                                   {5, 0.5f, {"START-DORM", "END-DORM"}}, {5, 0.8f, {}},
                                   {4, 0.5f, {}}};
  for (const Case& c : cases) {
    auto s = growing();
    s->run_print_mgt = 1;
    s->files.open_memory_output(FileRole::output_mgt, 0, "output.mgt");
    s->hru_id_sub_text(1) = std::string("00001");
    s->hru_id_seq_text(1) = std::string("0001");
    s->plt_code(1) = std::string("FRST");
    s->plt_class(1) = c.cls;
    s->plt_tree_leaf_frac(1) = 0.3f;
    s->plt_dormancy_residue_frac(1) = 0.1f;
    s->phuacc(1) = c.phu;
    s->hru_crop_slot(1) = 1;
    s->year_index = 2;
    s->run_skip_years = 1;
    s->sub_daylength_min(1) = 9.0f;
    s->hru_dormancy_threshold_hr(1) = 1.0f;
    s->hru_opt_n_frac(1) = 0.01f;
    s->hru_opt_p_frac(1) = 0.001f;
    const float n0 = s->hru_plant_n_kgha(1) + s->sol_fresh_orgn(1, 1);
    const float b0 = s->bio_ms(1) + s->sol_rsd(1, 1);
    s->hru_daylength(1) = 9.5f;  // shorter than 9 + 1 h
    check_dormancy(*s);
    check_dormancy(*s);  // a second short day changes nothing more
    EXPECT_NEAR(s->hru_plant_n_kgha(1) + s->sol_fresh_orgn(1, 1), n0, 1e-4f) << c.cls;
    EXPECT_NEAR(s->bio_ms(1) + s->sol_rsd(1, 1), b0, 1e-2f) << c.cls;
    if (c.cls == 7) {
      EXPECT_FLOAT_EQ(s->hru_lai(1), 0.1f);
      EXPECT_EQ(s->acc_crop_harvests(1, 1), 1);
      EXPECT_FLOAT_EQ(s->bio_ms(1), 1400.0f);
    }
    if (c.cls == 6) {
      EXPECT_FLOAT_EQ(s->bio_ms(1), 1800.0f);
    }
    s->hru_daylength(1) = 10.5f;
    check_dormancy(*s);
    EXPECT_EQ(s->hru_dormant(1), 0);
    EXPECT_EQ(labels(*s), c.log) << c.cls;
  }
  // In a warm-up year the leaf fall adds nothing to the sums.
  auto w = growing();
  w->plt_class(1) = 7;
  w->plt_tree_leaf_frac(1) = 0.3f;
  w->hru_crop_slot(1) = 1;
  w->year_index = 1;
  w->run_skip_years = 1;
  w->sub_daylength_min(1) = 9.0f;
  w->hru_daylength(1) = 8.0f;
  check_dormancy(*w);
  EXPECT_EQ(w->hru_dormant(1), 1);
  EXPECT_EQ(w->acc_crop_harvests(1, 1), 0);
  EXPECT_FLOAT_EQ(w->acc_crop_biomass(1, 1), 0.0f);
}

TEST(Dormancy, ATreesLeafFallGivesTheSoilNoMoreNutrientsThanThePlantHolds) {
  // 60 t/ha of tree, 0.3 of it leaves: 18,000 kg/ha fall, asking 0.01 x 18,000 = 180 kg/ha of
  // N and 0.001 x 18,000 = 18 of P. A tree that holds less gives what it holds (a land cover
  // starts with the biomass of its file and no nutrients); one that holds more keeps the rest.
  struct Case {
    float n, p, n_left, p_left;
  };
  for (const Case c : {Case{50.0f, 5.0f, 0.0f, 0.0f}, Case{300.0f, 30.0f, 120.0f, 12.0f}}) {
    SCOPED_TRACE(c.n);
    auto s = growing();
    s->plt_class(1) = 7;
    s->plt_tree_leaf_frac(1) = 0.3f;
    s->hru_crop_slot(1) = 1;
    s->sub_daylength_min(1) = 9.0f;
    s->hru_daylength(1) = 8.0f;
    s->bio_ms(1) = 60000.0f;
    s->hru_opt_n_frac(1) = 0.01f;
    s->hru_opt_p_frac(1) = 0.001f;
    s->hru_plant_n_kgha(1) = c.n;
    s->hru_plant_p_kgha(1) = c.p;
    const float fresh_n = s->sol_fresh_orgn(1, 1), fresh_p = s->sol_fop(1, 1);
    check_dormancy(*s);
    ASSERT_EQ(s->hru_dormant(1), 1);
    EXPECT_NEAR(s->hru_plant_n_kgha(1), c.n_left, 1e-4f);
    EXPECT_NEAR(s->hru_plant_p_kgha(1), c.p_left, 1e-5f);
    EXPECT_NEAR(s->sol_fresh_orgn(1, 1) - fresh_n, c.n - c.n_left, 1e-4f);
    EXPECT_NEAR(s->sol_fop(1, 1) - fresh_p, c.p - c.p_left, 1e-5f);
  }
}

TEST(Dormancy, EachClassShedsItsOwnShareAndWakesAsItsClassDoes) {
  // 2000 kg/ha of plant holding 40 kg N and 5 kg P, 500 kg/ha of residue with 3 kg N and 0.5 kg
  // P. A tree sheds 0.3 of its biomass as leaves carrying the optimal N and P shares (0.01,
  // 0.001) of it; a perennial loses 0.1 of biomass, N and P alike; an annual only stops.
  struct Case {
    int cls;
    float bio, plant_n, plant_p, rsd, fresh_n, fop, lai, phu, slot_bio;
    int harvests;
    float phu_after_waking;
  };
  const std::vector<Case> cases = {
      // 600 kg of leaves: 6 kg N, 0.6 kg P; the minimum leaf area and no heat units.
      {7, 1400.0f, 34.0f, 4.4f, 1100.0f, 9.0f, 1.1f, 0.1f, 0.0f, 2000.0f, 1, 0.45f},
      // 200 kg die: 4 kg N, 0.5 kg P; leaf area and heat units stay.
      {6, 1800.0f, 36.0f, 4.5f, 700.0f, 7.0f, 1.0f, 1.5f, 0.3f, 200.0f, 0, 0.45f},
      {3, 1800.0f, 36.0f, 4.5f, 700.0f, 7.0f, 1.0f, 1.5f, 0.3f, 200.0f, 0, 0.45f},
      // Annuals keep every pool and start their heat units again on waking.
      {5, 2000.0f, 40.0f, 5.0f, 500.0f, 3.0f, 0.5f, 1.5f, 0.3f, 0.0f, 0, 0.0f},
      {2, 2000.0f, 40.0f, 5.0f, 500.0f, 3.0f, 0.5f, 1.5f, 0.3f, 0.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    auto s = growing();
    s->plt_class(1) = c.cls;
    s->plt_tree_leaf_frac(1) = 0.3f;
    s->plt_dormancy_residue_frac(1) = 0.1f;
    s->hru_opt_n_frac(1) = 0.01f;
    s->hru_opt_p_frac(1) = 0.001f;
    s->sol_rsd(1, 1) = 500.0f;
    s->sol_fresh_orgn(1, 1) = 3.0f;
    s->sol_fop(1, 1) = 0.5f;
    s->hru_water_stress_factor(1) = 0.4f;
    s->hru_lai_frac_prev(1) = 0.6f;
    s->hru_crop_slot(1) = 2;
    s->year_index = 2;
    s->run_skip_years = 1;
    s->sub_daylength_min(1) = 9.0f;
    s->hru_dormancy_threshold_hr(1) = 0.5f;
    s->hru_daylength(1) = 9.4f;  // 0.1 h short of 9 + 0.5
    check_dormancy(*s);
    ASSERT_EQ(s->hru_dormant(1), 1);
    EXPECT_FLOAT_EQ(s->bio_ms(1), c.bio);
    EXPECT_NEAR(s->hru_plant_n_kgha(1), c.plant_n, 1e-5f);
    EXPECT_NEAR(s->hru_plant_p_kgha(1), c.plant_p, 1e-6f);
    EXPECT_FLOAT_EQ(s->sol_rsd(1, 1), c.rsd);
    EXPECT_NEAR(s->sol_fresh_orgn(1, 1), c.fresh_n, 1e-5f);
    EXPECT_NEAR(s->sol_fop(1, 1), c.fop, 1e-6f);
    EXPECT_FLOAT_EQ(s->hru_lai(1), c.lai);
    EXPECT_FLOAT_EQ(s->phuacc(1), c.phu);
    EXPECT_FLOAT_EQ(s->hru_lai_frac_prev(1), c.cls == 7 ? 0.0f : 0.6f);
    EXPECT_FLOAT_EQ(s->hru_water_stress_factor(1), 1.0f);
    EXPECT_FLOAT_EQ(s->acc_crop_biomass(2, 1), c.slot_bio);
    EXPECT_EQ(s->acc_crop_harvests(2, 1), c.harvests);
    EXPECT_FLOAT_EQ(s->acc_hru_biomass_year(1), c.slot_bio / 1000.0f);  // t/ha
    s->phuacc(1) = 0.45f;
    s->hru_daylength(1) = 9.5f;  // exactly 9 + 0.5: no longer short
    check_dormancy(*s);
    EXPECT_EQ(s->hru_dormant(1), 0);
    EXPECT_FLOAT_EQ(s->phuacc(1), c.phu_after_waking);
  }
}

TEST(Dormancy, UnderTheMultiPoolModelTheShedBiomassBooksItsCarbon) {
  struct Case {
    int cls;
    float rsdc;
  };
  // 0.42 kg C per kg: 0.42 x 600 of a tree's leaves, 0.42 x 200 of a perennial's die-off.
  for (const Case c : {Case{7, 252.0f}, Case{6, 84.0f}}) {
    SCOPED_TRACE(c.cls);
    auto s = growing();
    s->bsn_carbon_model = 2;
    s->plt_class(1) = c.cls;
    s->plt_tree_leaf_frac(1) = 0.3f;
    s->plt_dormancy_residue_frac(1) = 0.1f;
    s->hru_opt_n_frac(1) = 0.01f;
    s->hru_opt_p_frac(1) = 0.001f;
    s->rsdc(1) = 10.0f;
    s->sub_daylength_min(1) = 9.0f;
    s->hru_daylength(1) = 8.0f;
    check_dormancy(*s);
    EXPECT_NEAR(s->rsdc(1), 10.0f + c.rsdc, 1e-3f);
  }
}

TEST(Dormancy, ALandCoverNotYetPlantedShedsWithoutASlot) {
  // A tree growing from the start of the run has no planting slot yet: the leaf fall counts
  // in the HRU's yearly biomass only.
  auto s = growing();
  s->plt_class(1) = 7;
  s->plt_tree_leaf_frac(1) = 0.3f;
  s->hru_crop_slot(1) = 0;
  s->year_index = 2;
  s->run_skip_years = 1;
  s->sub_daylength_min(1) = 9.0f;
  s->hru_daylength(1) = 8.0f;
  check_dormancy(*s);
  EXPECT_EQ(s->hru_dormant(1), 1);
  EXPECT_FLOAT_EQ(s->acc_hru_biomass_year(1), 2.0f);
  EXPECT_EQ(s->acc_crop_harvests(1, 1) + s->acc_crop_harvests(2, 1), 0);
}

TEST(PlantDay, RunsTheDaysOperationsThenGrows) {
  auto s = growing();
  s->hru_op_count(1) = 0;
  s->hru_day_plant_et_max = 3.0f;
  simulate_plant_day(*s);
  EXPECT_FLOAT_EQ(s->hru_soil_cover_kgha(1), 0.8f * 2000.0f);
  EXPECT_GT(s->bio_ms(1), 2000.0f);
  EXPECT_GT(s->hru_day_plant_et, 0.0f);
  s->hru_growing(1) = 0;
  const float b = s->bio_ms(1);
  simulate_plant_day(*s);
  EXPECT_FLOAT_EQ(s->bio_ms(1), b);
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

TEST(PlantDay, TheYearsLargestLeafAreaIsTheLargestOfItsDays) {
  struct Case {
    const char* what;
    float phuacc;
    int dormant;
    float lai_before, max_before;
  };
  // A plant past maturity, or a dormant one, keeps its leaf area without growing; a growing
  // one's leaf area rises above what it was.
  for (const Case& c : {Case{"mature", 1.2f, 0, 0.5f, 0.0f}, Case{"dormant", 0.4f, 1, 0.75f, 0.0f},
                        Case{"growing", 0.3f, 0, 1.5f, 0.0f}, Case{"below an earlier peak", 1.2f, 0, 0.5f, 4.0f}}) {
    SCOPED_TRACE(c.what);
    auto s = growing();
    s->hru_op_count(1) = 0;
    s->phuacc(1) = c.phuacc;
    s->hru_dormant(1) = c.dormant;
    s->hru_lai(1) = c.lai_before;
    s->hru_lai_max_year(1) = c.max_before;
    simulate_plant_day(*s);
    EXPECT_FLOAT_EQ(s->hru_lai_max_year(1), std::max(c.max_before, s->hru_lai(1)));
    EXPECT_GE(s->hru_lai(1), c.lai_before);
  }
}

}  // namespace
}  // namespace zelm
