/*
 * Checks how a land use update file changes the state of a small basin. Each test starts from the
 * same three HRUs, writes a text file of new subbasin fractions, names it in the update schedule
 * and calls apply_land_use_update, then compares fractions, areas, scaled stores or the error
 * raised. The last test instead fills in the schedule by date and lets step_through_years_and_days
 * trigger the updates, so the timing is checked as well.
 */
#include "run/land_use_update.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "../support/test_directory.hpp"
#include "io/errors.hpp"
#include "run/year_day_loop.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Three HRUs: HRUs 1 and 2 in subbasin 1 (40 km2), HRU 3 in subbasin 2 (60 km2). The
// fraction files are written to a directory of the test's own, the current directory
// while the test runs.
class LandUseUpdate : public ::testing::Test {
 protected:
  // The dimensions go into the state before allocate_model_arrays, because the per-HRU and
  // per-subbasin values below need arrays of that size.
  void SetUp() override {
    dir_.emplace("lup");

    ModelDimensions d = testing::unit_dimensions();
    d.hru_count = 3;
    d.subbasin_count = 2;
    d.reach_count = 2;
    d.hydrograph_count = 3;
    d.subdaily_record_count = d.monthly_record_count = d.annual_record_count = 0;  // no record files
    d.daily_record_count = d.constant_record_count = 0;
    d.max_rotation_plantings = 1;
    s.dim = d;
    allocate_model_arrays(s);
    s.files.capture_console();
    s.hru_total = 3;
    s.subbasin_total = 2;
    s.sub_area_km2(1) = 40.0f;
    s.sub_area_km2(2) = 60.0f;
    s.wshd_area_km2 = 100.0f;
    // Entry 0 is padding, so that the HRU number, which starts at 1, indexes these tables
    // directly.
    const int sub[4] = {0, 1, 1, 2};
    const float frac[4] = {0, 0.25f, 0.75f, 1.0f};
    for (int j = 1; j <= 3; ++j) {
      s.hru_subbasin(j) = sub[j];
      s.hru_sub_frac(j) = frac[j];
      // The hectares and the watershed share below derive from this area, so it is set first. HRU
      // 2 gets 40 x 0.75 = 30 km2, hence 3000 ha and a share of 0.3; the three shares sum to 1.
      s.hru_area_km2(j) = s.sub_area_km2(sub[j]) * frac[j];
      s.hru_area_ha(j) = s.hru_area_km2(j) * 100.0f;
      s.hru_wshd_frac(j) = s.hru_area_km2(j) / 100.0f;
    }
  }
  void TearDown() override { dir_.reset(); }

  // The temporary stream closes at the end of the statement, so the text is on disk before an
  // update reads it. Writing a name again replaces the old contents, which the error cases rely
  // on.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_->path() / name) << text; }
  // Makes update n the next one due and gives its file; the dates are left alone, since a direct
  // call to apply_land_use_update needs none.
  void schedule(int n, const std::string& file) {
    s.lup_next_update = n;
    s.lup_update_file(n) = file;
  }

  State s;
  std::optional<testing::TestDirectory> dir_;
};

TEST_F(LandUseUpdate, NewFractionsSetTheAreasAndWatershedShares) {
  // Record 2 continues on the next line; numbers after the second are not read.
  write("Lu_New.txt", "HRU fractions after the clearing\n1 0.5 9 9\n2\n  0.1\n3, 0.8\n");
  schedule(1, "Lu_New.txt");
  apply_land_use_update(s);
  const float frac[4] = {0, 0.5f, 0.1f, 0.8f};
  // Subbasin area times new fraction: HRU 2 has 40 x 0.1 = 4 km2, HRU 3 has 60 x 0.8 = 48 km2.
  const float area[4] = {0, 20.0f, 4.0f, 48.0f};
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE("HRU " + std::to_string(j));
    EXPECT_FLOAT_EQ(s.hru_sub_frac(j), frac[j]);
    EXPECT_FLOAT_EQ(s.hru_area_km2(j), area[j]);
    EXPECT_FLOAT_EQ(s.hru_area_ha(j), area[j] * 100.0f);
    EXPECT_FLOAT_EQ(s.hru_wshd_frac(j), area[j] / 100.0f);
  }
  // The fractions stay as read, not brought to a sum of 1; the subbasin and watershed areas stay.
  EXPECT_FLOAT_EQ(s.sub_area_km2(1), 40.0f);
  EXPECT_FLOAT_EQ(s.wshd_area_km2, 100.0f);
}

TEST_F(LandUseUpdate, AFractionOfZeroOrBelowBecomesATenMillionth) {
  write("lu.txt", "title\n1 0.0\n2 -0.3\n3 0.5\n");
  schedule(1, "lu.txt");
  apply_land_use_update(s);
  EXPECT_FLOAT_EQ(s.hru_sub_frac(1), 1e-7f);
  EXPECT_FLOAT_EQ(s.hru_sub_frac(2), 1e-7f);
  // The areas follow from the raised fraction, not from the zero in the file, so they stay above
  // zero too.
  EXPECT_FLOAT_EQ(s.hru_area_km2(1), 40.0f * 1e-7f);
  EXPECT_FLOAT_EQ(s.hru_area_ha(2), 40.0f * 1e-7f * 100.0f);
  EXPECT_FLOAT_EQ(s.hru_wshd_frac(2), 40.0f * 1e-7f / 100.0f);
}

// The expected factor is new fraction over old, 0.5 / 0.25 = 2. It applies to all twelve months of
// the three withdrawals and to the pond and wetland volumes, and a negative withdrawal keeps its
// sign.
TEST_F(LandUseUpdate, QuantitiesHeldPerHruAreaFollowTheFraction) {
  // HRU 1 goes from 0.25 to 0.5 of its subbasin: twice the area.
  for (int m = 1; m <= 12; ++m) {
    s.hru_withdrawal_pond(m, 1) = static_cast<float>(m);
    s.hru_withdrawal_shallow(m, 1) = -2.0f * m;
    s.hru_withdrawal_deep(m, 1) = 3.0f * m;
  }
  s.pnd_principal_vol_m3(1) = 100.0f;
  s.pnd_emergency_vol_m3(1) = 200.0f;
  s.pnd_vol_m3(1) = 50.0f;
  s.wet_normal_vol_m3(1) = 300.0f;
  s.wet_max_vol_m3(1) = 400.0f;
  s.wet_vol_m3(1) = 60.0f;
  s.pnd_vol_m3(3) = 10.0f;  // HRU 3 keeps its fraction of 1
  write("lu.txt", "title\n1 0.5\n2 0.75\n3 1.0\n");
  schedule(1, "lu.txt");
  apply_land_use_update(s);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_FLOAT_EQ(s.hru_withdrawal_pond(m, 1), 2.0f * m);
    EXPECT_FLOAT_EQ(s.hru_withdrawal_shallow(m, 1), -4.0f * m);
    EXPECT_FLOAT_EQ(s.hru_withdrawal_deep(m, 1), 6.0f * m);
  }
  EXPECT_FLOAT_EQ(s.pnd_principal_vol_m3(1), 200.0f);
  EXPECT_FLOAT_EQ(s.pnd_emergency_vol_m3(1), 400.0f);
  EXPECT_FLOAT_EQ(s.pnd_vol_m3(1), 100.0f);
  EXPECT_FLOAT_EQ(s.wet_normal_vol_m3(1), 600.0f);
  EXPECT_FLOAT_EQ(s.wet_max_vol_m3(1), 800.0f);
  EXPECT_FLOAT_EQ(s.wet_vol_m3(1), 120.0f);
  EXPECT_FLOAT_EQ(s.pnd_vol_m3(3), 10.0f);
}

TEST_F(LandUseUpdate, AFileThatCannotServeEveryHruIsAnInputErrorNamingIt) {
  struct Case {
    const char* what;
    const char* file;  // nullptr: not written
    int line;
    const char* value;  // in the message
  };
  const std::vector<Case> cases = {
      {"missing", nullptr, 0, ""},
      {"empty: no title line", "", 1, ""},
      {"ends before the last HRU", "title\n1 0.5\n2 0.4\n", 4, ""},
      {"ends inside a record", "title\n1 0.5\n2 0.4\n3\n", 5, ""},
      {"a fraction that is not a number", "title\n1 0.5\n2 abc\n3 0.2\n", 3, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file) write("lu_bad.txt", c.file);
    else fs::remove(dir_->path() / "lu_bad.txt");
    schedule(1, "lu_bad.txt");
    try {
      apply_land_use_update(s);
      // Reached only when the update returns normally; the failure is recorded and the remaining
      // cases still run.
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "lu_bad.txt");
      EXPECT_EQ(e.line(), c.line);
      // An empty value is found in every message, so this tests only the case that names a bad
      // number.
      EXPECT_NE(e.message().find(c.value), std::string::npos) << e.message();
    }
  }
}

TEST_F(LandUseUpdate, TheFractionFileIsTakenFromTheRunDirectory) {
  write("lu_new.txt", "title\n1 0.5\n2 0.4\n3 0.9\n");
  s.files.set_directory(dir_->path().string());
  // Constructed after the file is written, so the bare file name no longer resolves against the
  // current directory and has to be looked up in the directory set above.
  const testing::TestDirectory elsewhere("lup_elsewhere");  // the current directory now
  schedule(1, "lu_new.txt");
  apply_land_use_update(s);
  EXPECT_FLOAT_EQ(s.hru_sub_frac(3), 0.9f);
}

TEST_F(LandUseUpdate, TheLoopAppliesEachUpdateOnItsDateFromItsOwnFile) {
  write("first.txt", "title\n1 0.5\n2 0.5\n3 0.5\n");
  write("second.txt", "title\n1 0.1\n2 0.9\n3 0.0\n");
  s.calendar_year = 2004;
  s.run_years = 1;
  s.pass_number = 1;
  s.lup_update_month(1) = 3;
  s.lup_update_day_of_month(1) = 1;
  s.lup_update_year(1) = 2004;
  s.lup_update_file(1) = "first.txt";
  s.lup_update_month(2) = 7;
  s.lup_update_day_of_month(2) = 4;
  s.lup_update_year(2) = 2004;
  s.lup_update_file(2) = "second.txt";
  std::vector<std::pair<int, float>> fraction_of_hru1;  // (day, fraction) when it changes
  LoopServices sv;
  float last = s.hru_sub_frac(1);
  // Stands in for the routing commands and records a day only when HRU 1's fraction differs from
  // the last one seen, starting from 0.25.
  sv.execute_routing_commands = [&](State& st) {
    if (st.hru_sub_frac(1) != last) fraction_of_hru1.push_back({st.day_of_year, last = st.hru_sub_frac(1)});
  };
  step_through_years_and_days(s, sv);
  // 1 March and 4 July of a leap year are its days 61 and 186; the update runs before the commands.
  EXPECT_EQ(fraction_of_hru1, (std::vector<std::pair<int, float>>{{61, 0.5f}, {186, 0.1f}}));
  // The second file gives HRU 3 a fraction of 0, which becomes 1e-7 of 60 km2.
  EXPECT_FLOAT_EQ(s.hru_area_km2(3), 60.0f * 1e-7f);
  // One past the two updates, so each was used once and in order.
  EXPECT_EQ(s.lup_next_update, 3);
}

}  // namespace
}  // namespace zelm
