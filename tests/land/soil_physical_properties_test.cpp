// Start-up soil water constants of a layer and of an HRU's profile.
#include <gtest/gtest.h>

#include <cmath>

#include "../input/hru_fixture.hpp"
#include "land/soil_physical_properties.hpp"

namespace zelm {
namespace {

TEST(LayerWaterLimits, WiltingPointFieldCapacityAndPorosity) {
  struct Case {
    const char* what;
    float bd, clay, awc, wilting, fc, porosity;
  };
  const float dense = 0.2830189f;  // porosity of bulk density 1.9: 1 - 1.9 / 2.65
  const Case cases[] = {
      {"clay-free layer", 1.4f, 0.0f, 0.2f, 0.005f, 0.205f, 0.4716981f},
      {"clay loam", 1.4f, 30.0f, 0.15f, 0.168f, 0.318f, 0.4716981f},
      {"capped 0.05 below the porosity", 1.9f, 20.0f, 0.2f, dense - 0.05f - 0.2f, dense - 0.05f, dense},
      {"no room for the water: 0.25 / 0.75", 1.9f, 20.0f, 0.3f, 0.25f * dense, 0.75f * dense, dense},
      // 0.005 + 0.495 reaches the porosity 1 - 1.325 / 2.65 = 0.5 exactly (in floats too); held
      // at 0.45 it leaves no room for 0.495 of water, so the layer is split 0.25 / 0.75.
      {"field capacity exactly at the porosity", 1.325f, 0.0f, 0.495f, 0.125f, 0.375f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LayerWaterLimits w = layer_water_limits(c.bd, c.clay, c.awc);
    EXPECT_NEAR(w.wilting, c.wilting, 1e-6f);
    EXPECT_NEAR(w.field_capacity, c.fc, 1e-6f);
    EXPECT_NEAR(w.porosity, c.porosity, 1e-6f);
    EXPECT_LT(w.wilting, w.field_capacity);
    EXPECT_LT(w.field_capacity, w.porosity);
  }
}

TEST(SedimentClasses, SmallAggregatesByClayAndRescaledSandyTopsoils) {
  struct Case {
    float clay, small;
  };
  for (const Case c : {Case{0.1f, 0.2f}, Case{0.3f, 0.514f}, Case{0.6f, 0.57f}}) {
    SCOPED_TRACE(c.clay);
    const SedimentClasses k = sediment_classes_of(c.clay, 0.2f, 0.1f);
    EXPECT_NEAR(k.small_aggregates, c.small, 1e-6f);
  }
  // Clay 0.3, silt 0.5, sand 0.2: sand 0.3486, silt 0.065, clay 0.06, small 0.514, large the rest.
  const SedimentClasses loam = sediment_classes_of(0.3f, 0.5f, 0.2f);
  EXPECT_NEAR(loam.sand, 0.3486f, 1e-6f);
  EXPECT_NEAR(loam.silt, 0.065f, 1e-6f);
  EXPECT_NEAR(loam.clay, 0.06f, 1e-6f);
  EXPECT_NEAR(loam.large_aggregates, 0.0124f, 1e-6f);

  // Sand 0.9: the sand class alone is 2.13, so the four are rescaled and large aggregates vanish.
  const SedimentClasses sandy = sediment_classes_of(0.05f, 0.05f, 0.9f);
  EXPECT_EQ(sandy.large_aggregates, 0.0f);
  EXPECT_NEAR(sandy.sand + sandy.silt + sandy.clay + sandy.small_aggregates, 1.0f, 1e-6f);
  EXPECT_NEAR(sandy.silt / sandy.clay, 0.0065f / 0.01f, 1e-5f);  // proportions kept
}

// One HRU of two layers (0-100 mm, 100-400 mm) in a watershed of 10 km2 of which it covers 2.
class SoilProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 1});
    s->day_loop_index = 1;
    s->hru_layer_count(1) = 2;
    s->sol_depth_mm(1, 1) = 100.0f;
    s->sol_depth_mm(2, 1) = 400.0f;
    for (int k = 1; k <= 2; ++k) {
      s->sol_bulk_density(k, 1) = 1.325f;  // porosity 0.5
      s->sol_awc(k, 1) = 0.2f;
      s->sol_clay_pct(k, 1) = 25.0f;  // wilting point 0.1325
      s->sol_silt_pct(k, 1) = 40.0f;
      s->sol_sand_pct(k, 1) = 35.0f;
    }
    s->sol_ksat(1, 1) = 20.0f;
    s->sol_ksat(2, 1) = 2.0f;
    s->sol_rock_pct(1, 1) = 10.0f;
    s->hru_usle_k(1) = 0.3f;
    s->hru_usle_p(1) = 1.0f;
    s->hru_usle_ls(1) = 0.5f;
    s->hru_crack_frac(1) = 0.5f;
    s->hru_init_sw_frac(1) = 0.5f;
    s->hru_cn2(1) = 75.0f;
    s->hru_sno(1) = 20.0f;
    s->hru_area_km2(1) = 2.0f;
    s->wshd_area_km2 = 10.0f;
  }
  std::unique_ptr<State> s;
};

// Worked by hand for both layers (bulk density 1.325, clay 25 %, AWC 0.2): porosity 0.5, wilting
// point 0.4 x 25 x 1.325 / 100 = 0.1325, field capacity 0.3325.
TEST_F(SoilProfile, LayerWaterTravelTimesAndCracks) {
  s->sol_silt_pct(2, 1) = 10.0f;  // the sediment classes come from the topsoil alone
  s->sol_sand_pct(2, 1) = 65.0f;
  initialize_soil_physical_properties(*s);
  struct Layer {
    float ul, fc, wilt, st, crack_max, travel;
  };
  const Layer want[] = {
      // 0.3675 x 100, 0.2 x 100, 0.1325 x 100, half of fc; 0.5 x 0.916 exp(-0.12) x 100;
      // (36.75 - 20) / 20 mm/h is under an hour and becomes exactly 1
      {36.75f, 20.0f, 13.25f, 10.0f, 40.62096f, 1.0f},
      // the same over 300 mm; 0.5 x 0.916 exp(-0.48) x 300; (110.25 - 60) / 2 mm/h
      {110.25f, 60.0f, 39.75f, 30.0f, 85.02084f, 25.125f},
  };
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const Layer& w = want[k - 1];
    EXPECT_NEAR(s->sol_ul(k, 1), w.ul, 1e-3f);
    EXPECT_NEAR(s->sol_fc(k, 1), w.fc, 1e-3f);
    EXPECT_NEAR(s->sol_wilt_mm(k, 1), w.wilt, 1e-3f);
    EXPECT_NEAR(s->sol_st(k, 1), w.st, 1e-3f);
    EXPECT_NEAR(s->sol_fc_frac(k, 1), 0.3325f, 1e-6f);
    EXPECT_NEAR(s->sol_wilt_frac(k, 1), 0.1325f, 1e-6f);
    EXPECT_NEAR(s->sol_porosity(k, 1), 0.5f, 1e-6f);
    // x = 0.5 - 0.3325 = 0.1675: 437.13 x^2 - 95.08 x + 8.257 = 4.595329
    EXPECT_NEAR(s->sol_wtab_factor(k, 1), 4.595329f, 1e-4f);
    EXPECT_NEAR(s->sol_crack_vol_max(k, 1), w.crack_max, 1e-3f);
    EXPECT_NEAR(s->sol_crack_vol(k, 1), 0.5f * w.crack_max, 1e-3f);  // half of field capacity is filled
    EXPECT_NEAR(s->sol_perc_travel_hr(k, 1), w.travel, 1e-3f);
  }
  EXPECT_NEAR(s->hru_fc_mm(1), 80.0f, 1e-3f);
  EXPECT_NEAR(s->hru_ul_mm(1), 147.0f, 1e-3f);
  EXPECT_NEAR(s->hru_wilt_mm(1), 53.0f, 1e-3f);
  EXPECT_NEAR(s->sol_sw(1), 40.0f, 1e-3f);
  EXPECT_EQ(s->hru_wt_prev_sw_mm(1), s->sol_sw(1));
  EXPECT_EQ(s->hru_wt_depth_mm(1), 0.0f);  // initial water at or below field capacity
  // Uniform layers give back their bulk density for the profile.
  EXPECT_NEAR(s->hru_bulk_density(1), 1.325f, 1e-5f);
  // Rock 10 %: exp(-0.053 x 10) = 0.588605; x K 0.3 x P 1 x LS 0.5 x 11.8 = 1.041831.
  EXPECT_NEAR(s->sol_rock_pct(1, 1), 0.588605f, 1e-6f);
  EXPECT_NEAR(s->hru_usle_mult(1), 1.041831f, 1e-5f);
  // Clay 0.25, silt 0.4, sand 0.35: sand 2.49 x 0.35 x 0.75 = 0.653625, silt 0.052, clay 0.05 and
  // small aggregates 0.5 exceed 1 together (1.255625), so each is divided by that sum.
  EXPECT_NEAR(s->hru_sed_sand_frac(1), 0.5205575f, 1e-6f);
  EXPECT_NEAR(s->hru_sed_silt_frac(1), 0.0414136f, 1e-6f);
  EXPECT_NEAR(s->hru_sed_clay_frac(1), 0.0398208f, 1e-6f);
  EXPECT_NEAR(s->hru_sed_smag_frac(1), 0.3982081f, 1e-6f);
  EXPECT_EQ(s->hru_sed_lag_frac(1), 0.0f);
}

TEST_F(SoilProfile, TheSedimentClassesFollowTheTopsoilsClayNotTheSecondLayers) {
  // Topsoil clay 10 %, silt 40 %, sand 50 %: sand 2.49 x 0.5 x 0.9 = 1.1205, silt 0.052, clay
  // 0.02 and small aggregates 2 x 0.1 = 0.2 sum to 1.3925, so each is divided by that sum.
  s->sol_clay_pct(1, 1) = 10.0f;
  s->sol_sand_pct(1, 1) = 50.0f;
  s->sol_clay_pct(2, 1) = 40.0f;
  s->sol_silt_pct(2, 1) = 20.0f;
  s->sol_sand_pct(2, 1) = 40.0f;
  initialize_soil_physical_properties(*s);
  EXPECT_NEAR(s->hru_sed_sand_frac(1), 1.1205f / 1.3925f, 1e-6f);
  EXPECT_NEAR(s->hru_sed_silt_frac(1), 0.052f / 1.3925f, 1e-6f);
  EXPECT_NEAR(s->hru_sed_clay_frac(1), 0.02f / 1.3925f, 1e-6f);
  EXPECT_NEAR(s->hru_sed_smag_frac(1), 0.2f / 1.3925f, 1e-6f);
  EXPECT_EQ(s->hru_sed_lag_frac(1), 0.0f);
}

TEST_F(SoilProfile, WatershedStartingWaterAndSnowAreWeightedByTheHruArea) {
  initialize_soil_physical_properties(*s);
  EXPECT_GT(s->wshd_water_balance_mm, 0.0f);
  EXPECT_NEAR(s->wshd_water_balance_mm, 8.0f, 1e-4f);  // 40 mm x 2 / 10 km2
  EXPECT_NEAR(s->wshd_init_snow_mm, 4.0f, 1e-5f);
}

TEST_F(SoilProfile, WaterTableAboveFieldCapacity) {
  s->hru_init_sw_frac(1) = 1.2f;
  initialize_soil_physical_properties(*s);
  EXPECT_NEAR(s->hru_wt_depth_mm(1), 0.1275f, 1e-5f);  // (147 - 1.2 x 80) / 400 mm
}

TEST_F(SoilProfile, AProfileWithoutDepthsGivesNoInfiniteValues) {
  // The soil file may give layers whose depths are all 0.
  s->sol_depth_mm(1, 1) = 0.0f;
  s->sol_depth_mm(2, 1) = 0.0f;
  s->hru_init_sw_frac(1) = 1.5f;
  initialize_soil_physical_properties(*s);
  for (const float v : {s->hru_wt_depth_mm(1), s->hru_bulk_density(1), s->sol_crack_vol(1, 1), s->sol_crack_vol(2, 1),
                        s->sol_perc_travel_hr(1, 1), s->hru_cn_smax_mm(1), s->hru_cn_shape_coef(1, 1)})
    EXPECT_TRUE(std::isfinite(v)) << v;
  EXPECT_EQ(s->hru_wt_depth_mm(1), 0.0f);
  EXPECT_EQ(s->hru_bulk_density(1), 1.325f);
}

TEST_F(SoilProfile, DrainLayerIsTheFirstBelowTheDrains) {
  struct Case {
    float depth;
    int before, layer;
  };
  for (const Case c : {Case{0.0f, 3, 0}, Case{50.0f, 0, 1}, Case{100.0f, 0, 2}, Case{600.0f, 2, 2}}) {
    SCOPED_TRACE(c.depth);
    s->hru_drain_depth_mm(1) = c.depth;
    s->hru_drain_layer(1) = c.before;
    s->sol_rock_pct(1, 1) = 10.0f;
    initialize_soil_physical_properties(*s);
    EXPECT_EQ(s->hru_drain_layer(1), c.layer);
  }
}

TEST_F(SoilProfile, GreenAmptRunsDeriveTheSuctionAndTheTopsoilSand) {
  s->hru_ga_suction_mm(1) = -5.0f;
  initialize_soil_physical_properties(*s);
  EXPECT_EQ(s->hru_ga_suction_mm(1), -5.0f);  // daily curve-number runs leave both
  EXPECT_EQ(s->sol_sand_pct(1, 1), 35.0f);

  s->bsn_rain_runoff_route_option = 1;
  s->sol_sand_pct(1, 1) = 10.0f;  // not the rest of clay and silt
  s->sol_rock_pct(1, 1) = 10.0f;
  initialize_soil_physical_properties(*s);
  EXPECT_EQ(s->sol_sand_pct(1, 1), 35.0f);
  // Porosity 0.5, clay 25 %, sand 35 %: the regression's terms sum to 2.98838 by hand, 10 exp(2.98838) mm.
  EXPECT_NEAR(s->hru_ga_suction_mm(1), 198.53f, 0.05f);
  // Within the range of the loams and clay loams of the published texture tables (about 90 to 210 mm).
  EXPECT_GT(s->hru_ga_suction_mm(1), 50.0f);
  EXPECT_LT(s->hru_ga_suction_mm(1), 300.0f);
}

TEST_F(SoilProfile, EndsWithTheCurveNumbersOverTheNewProfile) {
  initialize_soil_physical_properties(*s);
  EXPECT_EQ(s->hru_cn2(1), 75.0f);
  EXPECT_GT(s->hru_cn1(1), 0.0f);
  EXPECT_LT(s->hru_cn1(1), 75.0f);
  EXPECT_GT(s->hru_cn3(1), 75.0f);
  EXPECT_NE(s->hru_cn_shape_coef(1, 1), 0.0f);  // fitted over the profile's water limits
}

}  // namespace
}  // namespace zelm
