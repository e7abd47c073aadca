// The final blocks of the pass on "output.std" / "output2.std", and what the end of a pass
// leaves out when it has no simulated year or no watershed area.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/file_table.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Runs finish_run_averages on a small state and checks the closing blocks it writes. ended_pass
// builds that state as it stands after two simulated years and opens the memory outputs; each test
// changes a condition or two, calls finish_run_averages and reads the files back with lines. A
// role must be opened before lines is called for it, since the lookup result is dereferenced. The
// accumulators hold totals, so the expected figures are these totals divided by two years or two
// harvests.
std::vector<std::string> lines(State& s, FileRole role) {
  std::vector<std::string> out;
  std::istringstream in(s.files.find_output(role)->text());
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Compares the whole line, blanks included, so it also checks field widths.
bool has_line(const std::vector<std::string>& text, const std::string& line) {
  return std::find(text.begin(), text.end(), line) != text.end();
}

// Looks for a fragment, which suits checks that a block or row is absent whatever its numbers.
bool contains(const std::vector<std::string>& text, const std::string& part) {
  return std::any_of(text.begin(), text.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Two HRUs over two simulated years; HRU 1 grows corn in two slots, HRU 2 is bare.
std::unique_ptr<State> ended_pass() {
  auto d = testing::unit_dimensions();
  d.hru_count = 2;
  d.max_rotation_plantings = 2;
  auto s = testing::allocated_store(d);
  s->hru_total = 2;
  s->pass_number = 1;
  s->run_print_code = 1;
  s->run_years = 2;
  s->leap_offset = 1;
  s->calendar_year = 2004;
  s->wshd_area_ha = 100.0f;
  s->program_id = "ZELM TEST";
  s->hru_crop_slot_count_yld(1) = 2;
  s->hru_crop_slot_plant(1, 1) = 1;
  s->hru_crop_slot_plant(2, 1) = 1;
  s->plt_code(1) = "CORN";
  // Divided by the two harvests below, 16000 gives a yield of 8000.0 and 30000 a biomass of
  // 15000.0. Slot 2 has no harvests and must print 0.0 rather than divide by zero.
  s->acc_crop_yield(1, 1) = 16000.0f;
  s->acc_crop_biomass(1, 1) = 30000.0f;
  s->acc_crop_harvests(1, 1) = 2;  // slot 2 planted but never harvested
  s->hru_subbasin(1) = s->hru_subbasin(2) = 3;
  // A run total: 1600 over two years prints as 800.0 MM.
  s->acc_wshd_avg(1) = 1600.0f;
  s->hru_sep_status(2) = 1;
  for (FileRole r : {FileRole::output_std, FileRole::output2_std, FileRole::septic_out})
    s->files.open_memory_output(r, 0, "memory");
  return s;
}

TEST(FinalSummary, PlantValuesShowTheMeanHarvestAndZeroForASlotNeverHarvested) {
  auto s = ended_pass();
  finish_run_averages(*s);
  const auto out = lines(*s, FileRole::output_std);
  EXPECT_TRUE(has_line(out, "  HRU       1 SUB   3 CORN  Yld =  8000.0 BIOM =  15000.0  CORN  Yld =     0.0 BIOM =      0.0"));
  EXPECT_TRUE(has_line(out, "  HRU       2 BARE"));
  EXPECT_TRUE(has_line(out, "    FINAL VALUES"));
  EXPECT_TRUE(has_line(out, "              PRECIP =    800.0 MM"));
  EXPECT_FALSE(contains(out, "IRRIGATION")) << "no irrigation anywhere";
  EXPECT_TRUE(lines(*s, FileRole::output2_std).empty());
  EXPECT_TRUE(has_line(lines(*s, FileRole::septic_out), "    2No Fail"));
}

TEST(FinalSummary, IrrigationRowsForHrusWithIrrigationOnly) {
  auto s = ended_pass();
  s->hru_irr_total_mm(1) = 240.0f;
  // The mean count is cut to a whole number: 9 / 2 prints as 4, while 240 mm / 2 prints as
  // 120.000.
  s->hru_irr_count(1) = 9;
  s->hru_irr_total_mm(2) = 1e-4f;  // half of it a year: no row
  finish_run_averages(*s);
  const auto out = lines(*s, FileRole::output_std);
  EXPECT_TRUE(has_line(out, "                    IRRIGATION - AVE. ANNUAL"));
  EXPECT_TRUE(has_line(out, "                1            4              120.000"));
  // The fragment is how a row for HRU 2 would begin.
  EXPECT_FALSE(contains(out, "                2            0"));
}

TEST(FinalSummary, LaterPassesWriteTheSecondFileInTheTwoPassModeOnly) {
  for (int variant : {0, 1}) {
    auto s = ended_pass();
    s->pass_number = 2;
    s->run_variant = variant;
    finish_run_averages(*s);
    EXPECT_TRUE(lines(*s, FileRole::output_std).empty()) << variant;
    const auto second = lines(*s, FileRole::output2_std);
    EXPECT_EQ(second.empty(), variant != 1) << variant;
    if (variant == 1) {
      // The second file has a more compact form of the same means, 8000 and 15000.
      EXPECT_TRUE(has_line(second, " HRU      1 CORN  8000.0 15000.0  CORN     0.0     0.0"));
    }
  }
}

TEST(FinalSummary, NoYearOrNoAreaWritesNoFinalBlockRecordOrTable) {
  for (int no_year : {1, 0}) {
    auto s = ended_pass();
    // The forecast is switched on with days counted, so an empty forecast file is due to the
    // missing year or area. In the first case both run years are skipped; in the second the area
    // is positive but too small to count.
    s->forecast_on = 1;
    s->wshd_forecast_day_count = 10;
    s->files.open_memory_output(FileRole::zelm_qst, 0, "memory");
    if (no_year == 1)
      s->run_skip_years = 2;
    else
      s->wshd_area_ha = 1e-10f;
    finish_run_averages(*s);
    for (FileRole r : {FileRole::output_std, FileRole::septic_out, FileRole::zelm_qst})
      EXPECT_TRUE(lines(*s, r).empty()) << no_year;
  }
}

TEST(FinalSummary, ForecastSumsGoToTheForecastFileOnceThePeriodHasBegun) {
  for (int days : {0, 30}) {
    auto s = ended_pass();
    s->pass_number = 3;
    s->forecast_on = 1;
    s->wshd_forecast_day_count = days;
    // Halves print and read back exactly, so each sum can be told by its place.
    for (int k = 1; k <= 16; ++k) s->wshd_forecast_sums(k) = static_cast<float>(k) * 0.5f;
    s->files.open_memory_output(FileRole::zelm_qst, 0, "memory");
    finish_run_averages(*s);
    const auto out = lines(*s, FileRole::zelm_qst);
    if (days == 0) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_EQ(out.size(), 1u);
    std::istringstream in(out[0]);
    int pass = 0;
    in >> pass;
    EXPECT_EQ(pass, 3);
    for (int k = 1; k <= 16; ++k) {
      // If the record ends early the value stays at -1, or becomes 0 on a failed conversion;
      // neither equals an expected sum, as the smallest is 0.5.
      double v = -1.0;
      in >> v;
      EXPECT_DOUBLE_EQ(v, k * 0.5) << k;
    }
  }
}

}  // namespace
}  // namespace zelm
