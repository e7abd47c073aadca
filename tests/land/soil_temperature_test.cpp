// Albedo of the day and the soil layer temperatures.
#include <gtest/gtest.h>

#include <cmath>

#include "../input/hru_fixture.hpp"
#include "land/soil_column.hpp"

namespace zelm {
namespace {

TEST(Albedo, SnowLeavesAndBareSoil) {
  auto s = testing::reader_state({.subbasins = 1, .hrus = 1});
  s->hru_soil_albedo(1) = 0.1f;
  const float bare = std::exp(-5e-6f);  // cover index with no biomass or residue
  const float leafy = std::exp(-5e-5f * 3000.1f);
  struct Case {
    float snow, lai, cover, albedo;
  };
  for (const Case c : {Case{0.51f, 0.0f, 0.0f, 0.8f}, Case{0.5f, 0.0f, 0.0f, 0.1f},
                       Case{0.5f, 2.0f, 3000.0f, (1.0f - leafy) * 0.23f + leafy * 0.1f},
                       Case{0.0f, 2.0f, 0.0f, (1.0f - bare) * 0.23f + bare * 0.1f}, Case{200.0f, 3.0f, 3000.0f, 0.8f},
                       Case{0.0f, 0.5f, 3000.0f, (1.0f - leafy) * 0.23f + leafy * 0.1f}}) {  // any leaves count
    SCOPED_TRACE(c.snow);
    s->hru_sno(1) = c.snow;
    s->hru_lai(1) = c.lai;
    s->hru_soil_cover_kgha(1) = c.cover;
    compute_albedo(*s);
    EXPECT_FLOAT_EQ(s->hru_day_albedo, c.albedo);
  }
}

class SoilTemperature : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 1, .layer_slots = 3});
    s->hru_subbasin(1) = 1;
    s->hru_layer_count(1) = 3;
    s->sol_depth_mm(1, 1) = 100.0f;
    s->sol_depth_mm(2, 1) = 500.0f;
    s->sol_depth_mm(3, 1) = 1500.0f;
    s->hru_bulk_density(1) = 1.4f;
    s->sol_sw(1) = 200.0f;
    s->hru_solar(1) = 20.0f;
    s->hru_day_albedo = 0.3f;
  }
  // Weather, soil and climate all at t deg C: every layer stays at t.
  void uniform(float t) {
    s->hru_tmp_av(1) = s->hru_tmp_mx(1) = s->hru_tmp_mn(1) = t;
    s->wgn_tmp_annual_mean(1) = t;
    for (int l = 1; l <= 3; ++l) s->sol_tmp(l, 1) = t;
  }
  std::unique_ptr<State> s;
};

TEST_F(SoilTemperature, SepticBiozoneIsWarmedTowardTenDegrees) {
  s->hru_sep_status(1) = 1;
  s->hru_sep_start_year(1) = 2000;
  s->hru_sep_bz_layer(1) = 2;
  struct Case {
    int year;
    float tmp, layer1, below;
  };
  for (const Case c : {Case{2000, 2.0f, 2.0f, 9.2f}, Case{2000, 12.0f, 12.0f, 12.0f}, Case{1999, 2.0f, 2.0f, 2.0f}}) {
    SCOPED_TRACE(c.tmp);
    s->calendar_year = c.year;
    uniform(c.tmp);
    compute_soil_temperature(*s);
    EXPECT_FLOAT_EQ(s->sol_tmp(1, 1), c.layer1);
    EXPECT_FLOAT_EQ(s->sol_tmp(2, 1), c.below);
    EXPECT_FLOAT_EQ(s->sol_tmp(3, 1), c.below);
  }
}

TEST_F(SoilTemperature, LayersMoveAFifthOfTheWayAndDeepLayersFollowTheAnnualMean) {
  uniform(5.0f);
  s->hru_tmp_av(1) = 25.0f;  // a warm day over a soil at the annual mean of 5 deg C
  s->hru_tmp_mx(1) = 30.0f;
  s->hru_tmp_mn(1) = 20.0f;
  compute_soil_temperature(*s);
  // Each layer warms by at most a fifth of the step to the surface value, the deeper the less.
  for (int l = 1; l <= 3; ++l) {
    EXPECT_GT(s->sol_tmp(l, 1), 5.0f);
    EXPECT_LT(s->sol_tmp(l, 1), 5.0f + 0.2f * 20.0f);
  }
  EXPECT_GT(s->sol_tmp(1, 1), s->sol_tmp(2, 1));
  EXPECT_GT(s->sol_tmp(2, 1), s->sol_tmp(3, 1));
}

TEST_F(SoilTemperature, DeepSnowInsulatesTheSurface) {
  // Under more than 120 mm of snow the covered surface takes layer 2's temperature, so the surface
  // is the mean of the bare value and layer 2: a hot day warms the first layer far less.
  uniform(0.0f);
  s->hru_tmp_av(1) = 20.0f;
  s->hru_tmp_mx(1) = s->hru_tmp_mn(1) = 20.0f;
  compute_soil_temperature(*s);
  const float open = s->sol_tmp(1, 1);
  uniform(0.0f);
  s->hru_tmp_av(1) = 20.0f;
  s->hru_tmp_mx(1) = s->hru_tmp_mn(1) = 20.0f;
  s->hru_sno(1) = 150.0f;
  compute_soil_temperature(*s);
  // Bare surface 20 deg C (no range), layer 2 at 0: surface 10 instead of 20.
  EXPECT_NEAR(s->sol_tmp(1, 1), 0.5f * open, 1e-4f);
}

TEST_F(SoilTemperature, LayerTemperaturesFromDampingDepthCoverAndRadiation) {
  // Bulk density 1.4 and 100 mm of water in 1500 mm: dp = 3109.77 mm, wc = 0.43178, damping depth
  // dd = 2331.90 mm. Radiation term (0.7 * 25 - 14) / 20 = 0.175, bare surface 10 + 6 * 0.175 = 11.05.
  // 3000 kg/ha of cover weighs 0.696876; 15 mm of snow weighs 15 / (15 + e^(6.055 - 4.503)) = 0.760614.
  // Layer mid-depths 50, 300, 1000 mm give depth factors 0.050644, 0.285674, 0.713229.
  struct Case {
    const char* name;
    float snow;
    float layer[3];
  };
  for (const Case c : {Case{"cover, no snow", 0.0f, {6.51269f, 4.88479f, 4.03404f}},  // surface 8.593511
                       Case{"snow outweighs cover", 15.0f, {6.47003f, 4.85269f, 4.02115f}}}) {  // 8.368835
    SCOPED_TRACE(c.name);
    s->sol_sw(1) = 100.0f;
    s->hru_solar(1) = 25.0f;
    s->hru_soil_cover_kgha(1) = 3000.0f;
    s->hru_sno(1) = c.snow;
    s->hru_tmp_av(1) = 10.0f;
    s->hru_tmp_mx(1) = 16.0f;
    s->hru_tmp_mn(1) = 4.0f;
    s->wgn_tmp_annual_mean(1) = 8.0f;
    s->sol_tmp(1, 1) = 6.0f;
    s->sol_tmp(2, 1) = 4.0f;
    s->sol_tmp(3, 1) = 3.0f;
    compute_soil_temperature(*s);
    for (int l = 1; l <= 3; ++l) EXPECT_NEAR(s->sol_tmp(l, 1), c.layer[l - 1], 2e-5f) << "layer " << l;
  }
}

TEST_F(SoilTemperature, AProfileWithoutDepthsKeepsItsTemperatures) {
  uniform(6.0f);
  s->hru_tmp_av(1) = 25.0f;
  for (int l = 1; l <= 3; ++l) s->sol_depth_mm(l, 1) = 0.0f;
  compute_soil_temperature(*s);
  for (int l = 1; l <= 3; ++l) EXPECT_EQ(s->sol_tmp(l, 1), 6.0f);
}

}  // namespace
}  // namespace zelm
