// The example basin after start-up: every HRU has its soil layers, its schedule, its aquifer
// and the generator statistics of its subbasin.
#include <gtest/gtest.h>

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
  // HRU 5: a perennial pasture managed by heat units.
  for (int k = 1; k <= 3; ++k) EXPECT_LT(s->ops_day(k, 5), 1) << k;
  EXPECT_FLOAT_EQ(s->ops_hu_frac(2, 5), 0.55f);
  EXPECT_EQ(s->hru_growing(5), 1);
  // HRU 4: contouring from 2002; HRU 7: a septic system splitting the clay at its biozone.
  EXPECT_EQ(s->ops_practice_code(1, 4), 3);
  EXPECT_EQ(s->ops_practice_year(1, 4), 2002);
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
