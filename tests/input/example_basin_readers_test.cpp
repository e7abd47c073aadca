// The example basin after start-up: every HRU has its soil layers, its schedule, its aquifer
// and the generator statistics of its subbasin.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cio_fixture.hpp"
#include "run/main_program.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

class ExampleBasinReaders : public ::testing::Test {
 protected:
  // The start-up of a run in a copy of the example; no pass is run.
  void SetUp() override {
    fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(), fs::copy_options::recursive);
    s->files.set_directory(dir.path().string());
    s->files.capture_console();
    RunOperations ops;
    ops.step_through_years_and_days = [](State&) {};
    // The closure would turn the start-up sums into residuals.
    ops.check_water_balance_closure = [](State&) {};
    ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();
  }
  testing::RunDir dir{"example_readers"};
  std::unique_ptr<State> s = std::make_unique<State>();
};

TEST_F(ExampleBasinReaders, EveryHruHasItsLayersScheduleAquiferAndGenerator) {
  ASSERT_EQ(s->hru_total, 7);
  const int subbasin[] = {1, 1, 1, 2, 2, 3, 3};
  const float delay[] = {31, 31, 60, 20, 20, 60, 60};
  for (int j = 1; j <= 7; ++j) {
    SCOPED_TRACE(j);
    const int sub = subbasin[j - 1];
    EXPECT_EQ(s->hru_subbasin(j), sub);
    EXPECT_GE(s->hru_layer_count(j), 4);
    EXPECT_EQ(s->sol_depth_mm(1, j), 10.0f);
    EXPECT_GT(s->sol_ksat(2, j), 0.0f);
    EXPECT_GE(s->hru_op_count(j), 2);
    EXPECT_EQ(s->ops_code(s->hru_op_count(j), j), 17);
    EXPECT_EQ(s->hru_gw_delay_day(j), delay[j - 1]);
    EXPECT_GT(s->hru_gw_alpha_fact(j), 0.0f);
    EXPECT_GT(s->hru_sa_st(j), 0.0f);
    EXPECT_GT(s->hru_area_km2(j), 0.0f);
    EXPECT_GT(s->wgn_tmp_mx_mean(7, sub), 25.0f);
    for (int m = 1; m <= 12; ++m) {
      EXPECT_GT(s->wgn_wet_probs(3, m, sub), 0.0f);
      EXPECT_LT(s->wgn_wet_probs(3, m, sub), 1.0f);
    }
    EXPECT_LT(s->sol_tmp(1, j), 0.0f);  // the run starts in January
  }
  EXPECT_FLOAT_EQ(s->wshd_area_km2, 40.5f);
}

TEST_F(ExampleBasinReaders, TheManagementTheExampleShows) {
  // HRU 1: a dated corn and soybean rotation on tile drains.
  std::vector<int> codes;
  for (int k = 1; k <= s->hru_op_count(1); ++k) codes.push_back(s->ops_code(k, 1));
  EXPECT_EQ(codes, (std::vector<int>{6, 3, 1, 4, 3, 5, 17, 6, 1, 3, 7, 8, 6, 17}));
  EXPECT_EQ(s->hru_drain_depth_mm(1), 1000.0f);
  EXPECT_EQ(s->hru_crop_slot_count(1), 2);
  // HRU 5: a perennial pasture managed by heat units, with automatic and continuous
  // fertilisation and grazing.
  codes.clear();
  for (int k = 1; k <= s->hru_op_count(5); ++k) codes.push_back(s->ops_code(k, 5));
  EXPECT_EQ(codes, (std::vector<int>{11, 3, 14, 7, 9, 7, 17}));
  for (int k = 1; k <= 6; ++k) EXPECT_LT(s->ops_day(k, 5), 1) << k;
  EXPECT_FLOAT_EQ(s->ops_hu_frac(4, 5), 0.55f);
  // HRU 2: irrigated from the shallow aquifer of its own subbasin.
  EXPECT_EQ(s->irrsc(2), 3);
  EXPECT_EQ(s->irrno(2), 1);
  EXPECT_EQ(s->hru_growing(5), 1);
  // HRU 4: a terrace and a filter strip in 2001, contouring from 2002; HRU 7: a septic
  // system splitting the clay at its biozone.
  EXPECT_EQ(s->ops_practice_code(1, 4), 1);
  EXPECT_EQ(s->ops_practice_code(3, 4), 3);
  EXPECT_EQ(s->ops_practice_year(3, 4), 2002);
  EXPECT_NEAR(s->hru_sep_hlr_mm(7), 0.227f * 3.0f / 45.0f * 1000.0f, 1e-3f);
  EXPECT_EQ(s->sol_depth_mm(s->hru_sep_bz_layer(7), 7), 550.0f);
  EXPECT_EQ(s->hru_layer_count(7), 8);
  // Two soils of different texture.
  EXPECT_EQ(s->hru_hyd_group(3).str(), "D");
  EXPECT_EQ(s->hru_hyd_group(4).str(), "A");
  EXPECT_GT(s->sol_clay_pct(2, 3), 2.0f * s->sol_clay_pct(2, 4));
  // Subbasin 3 has elevation bands, subbasin 2 withdraws from its reach in summer.
  EXPECT_FLOAT_EQ(s->sub_band_snowfall_tmp(2, 3), 1.0f);
  EXPECT_FLOAT_EQ(s->sub_band_frac(1, 3), 0.45f);
  EXPECT_FLOAT_EQ(s->rch_withdrawal(7, 2), 0.3f);
  EXPECT_EQ(s->rch_withdrawal(1, 2), 0.0f);
  // The bands add up: "input.std" has no band line.
  EXPECT_EQ(dir.read("input.std").find("Elevation Band"), std::string::npos);
}

TEST_F(ExampleBasinReaders, EveryHruStartsWithOrderedSoilWaterAndCurveNumbers) {
  for (int j = 1; j <= s->hru_total; ++j) {
    SCOPED_TRACE(j);
    for (int k = 1; k <= s->hru_layer_count(j); ++k) {
      SCOPED_TRACE(k);
      const float wp = s->sol_wilt_frac(k, j), fc = s->sol_fc_frac(k, j), porosity = s->sol_porosity(k, j);
      ASSERT_TRUE(std::isfinite(wp) && std::isfinite(fc) && std::isfinite(porosity));
      EXPECT_GT(wp, 0.0f);
      EXPECT_LT(wp, fc);
      EXPECT_LT(fc, porosity);
      EXPECT_LT(porosity, 1.0f);
      EXPECT_GT(s->sol_fc(k, j), 0.0f);
      EXPECT_LT(s->sol_fc(k, j), s->sol_ul(k, j));
      EXPECT_GE(s->sol_perc_travel_hr(k, j), 1.0f);
      EXPECT_TRUE(std::isfinite(s->sol_perc_travel_hr(k, j)));
      EXPECT_GE(s->sol_crack_vol(k, j), 0.0f);
      EXPECT_LE(s->sol_crack_vol(k, j), s->sol_crack_vol_max(k, j));
    }
    EXPECT_GE(s->hru_cn2(j), 35.0f);
    EXPECT_LE(s->hru_cn2(j), 98.0f);
    EXPECT_GT(s->hru_cn1(j), 0.0f);
    EXPECT_LT(s->hru_cn1(j), s->hru_cn2(j));
    EXPECT_LT(s->hru_cn2(j), s->hru_cn3(j));
    EXPECT_LT(s->hru_cn3(j), 100.0f);
    EXPECT_GT(s->hru_tc_hr(j), 0.0f);
    EXPECT_GT(s->hru_surlag_frac(j), 0.0f);
    EXPECT_LE(s->hru_surlag_frac(j), 1.0f);
    EXPECT_GT(s->hru_latq_lag_frac(j), 0.0f);
    EXPECT_LT(s->hru_latq_lag_frac(j), 1.0f);
  }
  // HRU 1 has its tile drains at 1000 mm, and they release a share a day.
  EXPECT_GT(s->hru_drain_layer(1), 0);
  EXPECT_GT(s->hru_tile_lag_frac(1), 0.0f);
  // The watershed's starting soil water is the area-weighted mean of the HRUs'.
  double water = 0.0;
  for (int j = 1; j <= s->hru_total; ++j) water += s->sol_sw(j) * s->hru_wshd_frac(j);
  EXPECT_GT(s->wshd_water_balance_mm, 0.0f);
  EXPECT_NEAR(s->wshd_water_balance_mm, water, 1e-3 * water);
  double shares = 0.0;
  for (int b = 1; b <= s->subbasin_total; ++b) shares += s->sub_wshd_frac(b);
  EXPECT_NEAR(shares, 1.0, 1e-6);
}

TEST_F(ExampleBasinReaders, SubbasinOneHasPondsAndSubbasinTwoWetlands) {
  double pond_water = 0.0;
  for (int j = 1; j <= s->hru_total; ++j) {
    SCOPED_TRACE(j);
    const int sub = s->hru_subbasin(j);
    EXPECT_EQ(s->pnd_drain_frac(j) > 0.0f, sub == 1);
    EXPECT_EQ(s->wet_drain_frac(j) > 0.0f, sub == 2);
    if (sub == 1) {
      EXPECT_GT(s->pnd_vol_m3(j), 0.0f);
      EXPECT_LE(s->pnd_vol_m3(j), s->pnd_emergency_vol_m3(j));
      EXPECT_GT(s->pnd_area_coef(j), 0.0f);
      EXPECT_GT(s->pnd_no3_surq_kg(j), 0.0f);
    }
    if (sub == 2) {
      EXPECT_GT(s->wet_vol_m3(j), 0.0f);
      EXPECT_LE(s->wet_vol_m3(j), s->wet_max_vol_m3(j));
      EXPECT_GT(s->wet_area_coef(j), 0.0f);
    }
    pond_water += s->pnd_vol_m3(j);
  }
  EXPECT_NEAR(s->wshd_pnd_volume_init_m3, pond_water, 1e-3 * pond_water);
  EXPECT_GT(s->wshd_pnd_balance_area_ha, 0.0f);
}

// The counting pass and the readers read the same files: each is read from the disk once,
// the soil and chemistry files that several HRUs share included.
TEST_F(ExampleBasinReaders, EachInputIsReadFromTheDiskOnce) {
  for (const char* shared : {"file.cio", "basin.fig", "000010000.sub", "clay.sol", "clay.chm", "000010001.mgt",
                             "plant.dat", "000030002.sep"}) {
    SCOPED_TRACE(shared);
    EXPECT_EQ(s->files.disk_reads(shared), 1);
  }
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_LE(s->files.disk_reads(entry.path().filename().string()), 1);
  }
}

}  // namespace
}  // namespace zelm
