// Start-up sizes of the HRU ponds and wetlands.
#include <gtest/gtest.h>

#include <cmath>

#include "hru_fixture.hpp"
#include "input/derived_parameters.hpp"

namespace zelm {
namespace {

// Two HRUs, each half of one subbasin and a quarter of the watershed of 400 ha.
class PondGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 2});
    s->hru_total = 2;
    s->wshd_area_ha = 400.0f;
    s->bsn_pnd_sed_decay_coef = 0.184f;
    for (int j = 1; j <= 2; ++j) {
      s->hru_sub_frac(j) = 0.5f;
      s->hru_wshd_frac(j) = 0.25f;
    }
  }
  // Pond of HRU j in file units (10^4 m3, ha).
  void pond(int j, float frac, float ap, float vp, float ae, float ve, float v) {
    s->pnd_drain_frac(j) = frac;
    s->pnd_principal_area_ha(j) = ap;
    s->pnd_principal_vol_m3(j) = vp;
    s->pnd_emergency_area_ha(j) = ae;
    s->pnd_emergency_vol_m3(j) = ve;
    s->pnd_vol_m3(j) = v;
  }
  void wetland(int j, float frac, float an, float vn, float am, float vm, float v) {
    s->wet_drain_frac(j) = frac;
    s->wet_normal_area_ha(j) = an;
    s->wet_normal_vol_m3(j) = vn;
    s->wet_max_area_ha(j) = am;
    s->wet_max_vol_m3(j) = vm;
    s->wet_vol_m3(j) = v;
  }
  std::unique_ptr<State> s;
};

TEST_F(PondGeometry, SettlingFactorFromTheTopsoilTexture) {
  s->sol_sand_pct(1, 1) = 100.0f;
  s->sol_clay_pct(1, 2) = 40.0f;
  s->sol_silt_pct(1, 2) = 40.0f;
  s->sol_sand_pct(1, 2) = 20.0f;
  initialize_pond_wetland_geometry(*s);
  // Pure sand: median size exp(5.7) = 298.9 um, settling factor exp(-0.184 x 298.9) = exp(-55).
  EXPECT_NEAR(std::log(s->hru_sed_settle_frac(1)), -0.184 * std::exp(5.7), 1e-3);
  const double d50 = std::exp(0.41 * 0.4 + 2.71 * 0.4 + 5.7 * 0.2);
  EXPECT_NEAR(s->hru_sed_settle_frac(2), std::exp(-0.184 * d50), 1e-6);
}

TEST_F(PondGeometry, MissingSpillwayValuesTakeTheirDefaults) {
  pond(1, 0.3f, 0.0f, 2.0f, 0.0f, 0.0f, 2.0f);
  s->pnd_sed_conc(1) = 500.0f;
  s->pnd_sed_eq_conc(1) = 20.0f;
  initialize_pond_wetland_geometry(*s);
  // Before the HRU's half: emergency volume 2.22, principal area 0.16 ha, emergency 0.24 ha.
  EXPECT_NEAR(s->pnd_emergency_vol_m3(1), 0.5f * 2.22e4f, 0.05f);
  EXPECT_NEAR(s->pnd_principal_vol_m3(1), 0.5f * 2e4f, 1e-3f);
  EXPECT_NEAR(s->pnd_principal_area_ha(1), 0.5f * 0.16f, 1e-6f);
  EXPECT_NEAR(s->pnd_emergency_area_ha(1), 0.5f * 0.24f, 1e-6f);
  // The initial 2 is under the cap of 2 + 0.1 x 0.22.
  EXPECT_NEAR(s->pnd_vol_m3(1), 0.5f * 2e4f, 1e-3f);
  EXPECT_FLOAT_EQ(s->pnd_sed_conc(1), 0.0005f);
  EXPECT_FLOAT_EQ(s->pnd_silt_conc(1), 0.0005f);
  EXPECT_EQ(s->pnd_sand_conc(1) + s->pnd_clay_conc(1) + s->pnd_smag_conc(1) + s->pnd_lag_conc(1), 0.0f);
  EXPECT_FLOAT_EQ(s->pnd_sed_eq_conc(1), 2e-5f);
  EXPECT_FLOAT_EQ(s->pnd_drain_frac(1), 0.3f);

  // The cap: an initial 2.5 between the spillways of 2 and 4 starts at 2.2.
  SetUp();
  pond(1, 0.3f, 1.0f, 2.0f, 2.0f, 4.0f, 2.5f);
  initialize_pond_wetland_geometry(*s);
  EXPECT_NEAR(s->pnd_vol_m3(1), 0.5f * 2.2e4f, 0.01f);
}

TEST_F(PondGeometry, APondWithoutVolumesIsSwitchedOffButStillScaled) {
  pond(1, 0.3f, 2.0f, 0.0f, 3.0f, 0.0f, 0.0f);
  pond(2, 0.0f, 2.0f, 2.0f, 3.0f, 4.0f, 1.0f);  // no share drains to this one
  initialize_pond_wetland_geometry(*s);
  EXPECT_EQ(s->pnd_drain_frac(1), 0.0f);
  EXPECT_FLOAT_EQ(s->pnd_principal_area_ha(1), 1.0f);
  EXPECT_FLOAT_EQ(s->pnd_emergency_area_ha(1), 1.5f);
  EXPECT_EQ(s->pnd_vol_m3(2), 0.0f);
  EXPECT_FLOAT_EQ(s->pnd_principal_vol_m3(2), 2.0f);  // left as read
  EXPECT_EQ(s->wshd_pnd_volume_init_m3, 0.0f);
  EXPECT_EQ(s->wshd_pnd_balance_frac, 0.0f);
}

TEST_F(PondGeometry, WetlandDefaultsAndCap) {
  wetland(1, 0.5f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f);
  wetland(2, 0.5f, 1.0f, 2.0f, 2.0f, 3.0f, 5.0f);
  s->wet_sed_conc(1) = 100.0f;
  initialize_pond_wetland_geometry(*s);
  // Normal volume 9, normal area 0.72 ha, maximum area 1.08 ha; initial water the normal volume.
  EXPECT_NEAR(s->wet_normal_vol_m3(1), 0.5f * 9e4f, 0.01f);
  EXPECT_NEAR(s->wet_vol_m3(1), 0.5f * 9e4f, 0.01f);
  EXPECT_NEAR(s->wet_normal_area_ha(1), 0.5f * 0.72f, 1e-6f);
  EXPECT_NEAR(s->wet_max_area_ha(1), 0.5f * 1.08f, 1e-6f);
  EXPECT_FLOAT_EQ(s->wet_silt_conc(1), 1e-4f);
  EXPECT_NEAR(s->wet_vol_m3(2), 0.5f * 3e4f, 0.01f);  // held to the maximum volume
  wetland(1, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  initialize_pond_wetland_geometry(*s);
  EXPECT_EQ(s->wet_vol_m3(1), 0.0f);
}

TEST_F(PondGeometry, AreaLawsPassThroughTheirPoints) {
  // Pond 1 rises gently (exponent 0.5); pond 2 has equal areas; pond and wetland 3-4 rise steeply.
  pond(1, 0.2f, 4.0f, 1.0f, 8.0f, 4.0f, 0.0f);
  pond(2, 0.2f, 4.0f, 1.0f, 4.0f, 4.0f, 0.0f);
  wetland(1, 0.2f, 1.0f, 1.0f, 100.0f, 2.0f, 0.0f);
  initialize_pond_wetland_geometry(*s);
  auto area = [](float coef, float exponent, double v_m3) { return coef * std::pow(v_m3, exponent); };

  EXPECT_NEAR(s->pnd_area_exp(1), 0.5f, 1e-5f);
  EXPECT_NEAR(area(s->pnd_area_coef(1), s->pnd_area_exp(1), 1e4), 4.0, 1e-3);
  EXPECT_NEAR(area(s->pnd_area_coef(1), s->pnd_area_exp(1), 4e4), 8.0, 1e-3);
  // Equal areas: the capped exponent, through the principal spillway.
  EXPECT_FLOAT_EQ(s->pnd_area_exp(2), 0.9f);
  EXPECT_NEAR(area(s->pnd_area_coef(2), 0.9f, 1e4), 4.0, 1e-3);
  // A wetland steeper than the cap passes through its maximum level.
  EXPECT_FLOAT_EQ(s->wet_area_exp(1), 0.9f);
  EXPECT_NEAR(area(s->wet_area_coef(1), 0.9f, 2e4), 100.0, 0.01);

  SetUp();
  pond(1, 0.2f, 1.0f, 1.0f, 100.0f, 2.0f, 0.0f);
  initialize_pond_wetland_geometry(*s);
  EXPECT_FLOAT_EQ(s->pnd_area_exp(1), 0.9f);
  EXPECT_NEAR(area(s->pnd_area_coef(1), 0.9f, 1e4), 1.0, 1e-4);  // a steep pond keeps its principal point
}

TEST_F(PondGeometry, InitialSumsHoldTheWaterThePondsStartWith) {
  pond(1, 0.4f, 1.0f, 2.0f, 2.0f, 4.0f, 1.5f);
  pond(2, 0.2f, 1.0f, 2.0f, 2.0f, 4.0f, 2.0f);
  s->pnd_sed_conc(1) = 100.0f;
  s->pnd_sed_conc(2) = 300.0f;
  s->wshd_res_balance_frac = 2.0f;
  initialize_pond_wetland_geometry(*s);
  const double water = double(s->pnd_vol_m3(1)) + s->pnd_vol_m3(2);
  EXPECT_NEAR(water, 0.5 * 1.5e4 + 0.5 * 2e4, 0.01);
  // Balance: the watershed's initial pond water is the water in the HRU ponds.
  EXPECT_NEAR(s->wshd_pnd_volume_init_m3, water, 0.01);
  const double sediment = s->pnd_vol_m3(1) * s->pnd_sed_conc(1) + s->pnd_vol_m3(2) * s->pnd_sed_conc(2);
  EXPECT_NEAR(s->wshd_pnd_sed_init_t, sediment, 1e-6);
  EXPECT_NEAR(s->wshd_pnd_sed_init_t, 3.75, 1e-5);  // 7500 m3 at 1e-4 t/m3 and 10000 m3 at 3e-4 t/m3
  EXPECT_FLOAT_EQ(s->wshd_pnd_balance_frac, 0.25f * 0.4f + 0.25f * 0.2f);
  EXPECT_FLOAT_EQ(s->wshd_pnd_balance_area_ha, 0.15f * 400.0f);
  EXPECT_FLOAT_EQ(s->wshd_res_balance_area_ha, 800.0f);
}

}  // namespace
}  // namespace zelm
