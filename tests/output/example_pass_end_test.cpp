// The end of the example basin's pass: the final summary agrees with the annual lines, and the
// optional daily files and the pesticide file hold their records.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "output/record_columns.hpp"
#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/example_basin.hpp"
#include "../support/test_directory.hpp"
#include "../support/text_lines.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;

namespace fs = std::filesystem;

TEST(ExamplePassEnd, FinalPrecipitationIsTheMeanOfTheYearsAndTheOptionalFilesHoldRecords) {
  testing::TestDirectory dir("example_pass_end");
  testing::copy_example_basin(dir.path());
  const fs::path cio = dir.path() / "file.cio";
  testing::set_input_value(cio, 62, "pesticide loads", "1");
  testing::set_input_value(cio, 75, "output.swr", "1");
  testing::set_input_value(cio, 76, "output.snu", "1");
  testing::set_input_value(cio, 81, "velocity and depth", "1");
  testing::run_example_basin(dir.path());

  // Annual watershed lines start with the calendar year; the first year is warm-up.
  const auto std_lines = lines_of(dir.path() / "output.std");
  double precip_sum = 0.0;
  int years = 0;
  double final_precip = -1.0;
  for (const std::string& l : std_lines) {
    if (l.size() == 158 && l[0] == ' ' && l.substr(1, 2) == "20" && l[5] == ' ') {
      precip_sum += std::stod(l.substr(5, 8));
      ++years;
    }
    if (l.rfind("              PRECIP = ", 0) == 0) final_precip = std::stod(l.substr(23, 8));
  }
  ASSERT_EQ(years, 2);
  // Annual lines print two decimals, the final value one.
  EXPECT_NEAR(final_precip, precip_sum / years, 0.05 + 0.01);

  const auto pst = lines_of(dir.path() / "output.pst");
  bool block = false;
  int average_records = 0;
  for (const std::string& l : pst) {
    if (l == "Average Annual Loadings") block = true;
    else if (block && !l.empty()) {
      ++average_records;
      EXPECT_EQ(l.substr(10, 10), "   2.     ") << l;  // the simulated years, then blanks
    }
  }
  EXPECT_TRUE(block);
  EXPECT_GT(average_records, 0);

  const auto swr = lines_of(dir.path() / "output.swr");
  const auto snu = lines_of(dir.path() / "output.snu");
  const auto vel = lines_of(dir.path() / "output.vel");
  const auto dep = lines_of(dir.path() / "output.dep");
  // Two printed years of seven HRUs, 365 days each, after three head lines.
  EXPECT_EQ(swr.size(), 3u + 2 * 365 * 7);
  EXPECT_EQ(snu.size(), 3u + 2 * 365 * 7);
  ASSERT_EQ(vel.size(), 2u + 2 * 365);
  ASSERT_EQ(dep.size(), vel.size());
  EXPECT_EQ((vel.back().size() - 10) % 12, 0u);
  EXPECT_EQ(vel.back().size(), dep.back().size());
}

// A run whose last year is forecast: the forecast days are in the watershed sums and in the
// year count alike, so the final precipitation is still the mean of the annual lines.
TEST(ExamplePassEnd, FinalPrecipitationIsTheMeanOfTheAnnualLinesInAForecastRun) {
  testing::TestDirectory dir("example_pass_end_forecast");
  testing::copy_example_basin(dir.path());
  const fs::path cio = dir.path() / "file.cio";
  testing::set_input_value(cio, 31, "forecast period: first year", "2003");
  testing::set_input_value(cio, 32, "forecast period: first day", "1");
  testing::set_input_value(cio, 33, "forecast passes", "1");
  {
    std::ifstream in(cio);
    std::string text;
    for (std::string l; std::getline(in, l);)
      text += (l.find("| forecast weather statistics file") == 16 ? "basin.wst" + l.substr(9) : l) + "\n";
    in.close();
    std::ofstream(cio) << text;
  }
  // One forecast region, the same statistics in every month.
  const auto row = [](const char* v) {
    std::string r;
    for (int m = 0; m < 12; ++m) r += v;
    return r + "\n";
  };
  std::ofstream(dir.path() / "basin.wst") << "forecast statistics\n     1\nregion 1\n     1\n"
                                          << row(" 18.00") << row("  6.00") << row("  3.00") << row("  2.50")
                                          << row(" 60.00") << row("  6.00") << row("  0.50") << row("  0.25")
                                          << row("  0.55") << row("  7.00");
  testing::run_example_basin(dir.path());

  double precip_sum = 0.0;
  int years = 0;
  double final_precip = -1.0;
  for (const std::string& l : lines_of(dir.path() / "output.std")) {
    if (l.size() == 158 && l[0] == ' ' && l.substr(1, 2) == "20" && l[5] == ' ') {
      precip_sum += std::stod(l.substr(5, 8));
      ++years;
    }
    if (l.rfind("              PRECIP = ", 0) == 0) final_precip = std::stod(l.substr(23, 8));
  }
  ASSERT_EQ(years, 2);
  // The forecast period ran: its record is on "zelm.qst".
  EXPECT_FALSE(lines_of(dir.path() / "zelm.qst").empty());
  EXPECT_NEAR(final_precip, precip_sum / years, 0.05 + 0.01);
}

// The value after "label =" on the line that holds it; -1 when no line holds the label.
double summary_value(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines) {
    const std::size_t at = l.find(label);
    if (at != std::string::npos) return std::stod(l.substr(at + label.size()));
  }
  return -1.0;
}

// The example is a temperate basin: what leaves it is less than the rain, and the farmstead's
// septic effluent is a minor source. From the inputs: 3 persons x 0.227 m3 a day over a 45 m2
// drain field is 15.133 mm a day on HRU 7's 2 ha (0.001 of the 20 km2 subbasin); the biozone at
// 500 mm never freezes and the system never fails, so every day of a 365-day year loads it:
// 15.133 x 365 x 2 / 4050 = 2.728 mm a year over the basin's 4050 ha.
TEST(ExamplePassEnd, TheFinalSummaryIsThatOfATemperateBasin) {
  testing::TestDirectory dir("example_plausible");
  testing::copy_example_basin(dir.path());
  testing::run_example_basin(dir.path());
  const auto out = lines_of(dir.path() / "output.std");
  const double precip = summary_value(out, "PRECIP =");
  const double yield = summary_value(out, "TOTAL WATER YLD =");
  const double septic = summary_value(out, "SEPTIC INFLOW =");
  const double et = summary_value(out, " ET =");
  ASSERT_GT(precip, 0.0);
  EXPECT_LT(yield, precip);
  EXPECT_GT(yield, 0.0);
  EXPECT_LT(et, precip);
  EXPECT_NEAR(septic, 2.728, 0.006);
}

TEST(ExamplePassEnd, EveryPrintCodeRunsToTheEndWithItsFinalBlocks) {
  struct Case {
    const char* code;
    bool hru_average;  // average-annual HRU records follow every code but 1
  };
  for (const Case& c : {Case{"1", false}, {"2", true}}) {
    testing::TestDirectory dir(std::string("example_print_") + c.code);
    testing::copy_example_basin(dir.path());
    testing::set_input_value(dir.path() / "file.cio", 59, "print frequency", c.code);
    testing::run_example_basin(dir.path());
    const auto std_lines = lines_of(dir.path() / "output.std");
    int finals = 0;
    for (const std::string& l : std_lines) finals += l == "    FINAL VALUES" ? 1 : 0;
    EXPECT_EQ(finals, 1) << c.code;
    const auto hru = lines_of(dir.path() / "output.hru");
    bool average = false;
    for (const std::string& l : hru) average = average || (l.size() > 34 && l.substr(30, 4) == " 2.0");
    EXPECT_EQ(average, c.hru_average) << c.code;
    if (!c.hru_average) continue;
    // Whole years: each HRU's average-year flux times the two years is the sum of its years.
    const int fluxes[] = {1, 2, 3, 5, 6, 9, 10, 17, 18, 20, 21, 22};
    std::map<std::string, std::map<int, double>> year_sum, average_value;
    for (const std::string& l : hru) {
      if (l.size() < static_cast<std::size_t>(hru_value_start(22, false) + 9)) continue;
      const std::string period = l.substr(30, 4);
      const bool is_average = period == " 2.0";
      if (!is_average && period != "2002" && period != "2003") continue;
      for (int k : fluxes) {
        const double v = std::stod(l.substr(hru_value_start(k, false) - 1, 10));
        // The land cover at the front changes with the rotation: the HRU is known by the rest.
        (is_average ? average_value : year_sum)[l.substr(4, 26)][k] += v;
      }
    }
    ASSERT_EQ(average_value.size(), 7u);
    for (const auto& [hru_id, values] : average_value)
      for (const auto& [k, v] : values) {
        const double sum = year_sum[hru_id][k];
        EXPECT_NEAR(v * 2, sum, 0.003 + 1e-4 * std::abs(sum)) << hru_id << " column " << k;
      }
  }
}

}  // namespace
}  // namespace zelm
