// The watershed lines of "output.std" over the example basin's run with daily lines: each
// month's line holds the sum of its days and each year's line the sum of its months.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "output/daily_outputs.hpp"
#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// A watershed line: a five-column time field, then 8-column values (two wider ones from 16).
bool is_value_line(const std::string& l) {
  if (l.size() != 158) return false;
  const std::string time = l.substr(0, 5);
  return time.find_first_not_of(' ') != std::string::npos && time.find_first_not_of(" 0123456789") == std::string::npos;
}
double column(const std::string& line, int c) {
  const std::size_t at = c <= 15 ? 5 + 8 * (c - 1) : 126 + 8 * (c - 16);
  return std::stod(line.substr(at, 8));
}

TEST(ExampleWatershedLines, MonthsAreTheSumsOfTheirDaysAndYearsOfTheirMonths) {
  testing::TestDirectory dir("example_lines");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  {
    std::ifstream in(dir.path() / "file.cio");
    std::stringstream text;
    text << in.rdbuf();
    std::string cio = text.str();
    const std::string from = "               0    | print frequency: 0 monthly, 1 daily, 2 annual";
    const std::size_t at = cio.find(from);
    ASSERT_NE(at, std::string::npos);
    cio.replace(at, from.size(), "               1    | print frequency: 0 monthly, 1 daily, 2 annual");
    std::ofstream(dir.path() / "file.cio") << cio;
  }
  auto s = std::make_unique<State>();
  s->files.capture_console();
  std::map<int, int> closed_days;  // by calendar year
  RunOperations ops;
  ops.step_through_years_and_days = [&](State& run) {
    LoopServices sv;
    sv.close_month_summaries = [&](State& t) {
      if (month_end_reached(t)) closed_days[t.calendar_year] += closed_month_days(t);
      close_month_summaries(t);
    };
    step_through_years_and_days(run, sv);
  };
  ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();
  s->files.close_all();

  std::ifstream in(dir.path() / "output.std");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (is_value_line(l)) lines.push_back(l);
  // Flux columns: all but the soil water (7).
  const int fluxes[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  std::map<int, double> day_sum, month_sum;
  int next_day = 1, day_lines = 0, months = 0, years = 0;
  for (const std::string& l : lines) {
    const int time = std::stoi(l.substr(0, 5));
    if (time == next_day) {  // a day: days follow each other, month and year lines do not
      ++next_day;
      ++day_lines;
      for (int c : fluxes) day_sum[c] += column(l, c);
      continue;
    }
    if (time < 1900) {  // a month's line
      ++months;
      for (int c : fluxes) {
        SCOPED_TRACE("month " + std::to_string(time) + ", column " + std::to_string(c));
        EXPECT_NEAR(column(l, c), day_sum[c], 0.006 * 31);
        month_sum[c] += column(l, c);
      }
      day_sum.clear();
      continue;
    }
    ++years;  // the year's line, and the next year starts on day 1
    for (int c : fluxes) {
      SCOPED_TRACE("year " + std::to_string(time) + ", column " + std::to_string(c));
      EXPECT_NEAR(column(l, c), month_sum[c], 0.006 * 12);
    }
    month_sum.clear();
    next_day = 1;
  }
  EXPECT_EQ(years, 2);  // 2001 is a warm-up year
  EXPECT_EQ(months, 24);
  EXPECT_EQ(day_lines, 730);
  // The months closed over a year hold every simulated day of it; the warm-up year closes none.
  EXPECT_EQ(closed_days.count(2001), 0u);
  EXPECT_EQ(closed_days[2002], 365);
  EXPECT_EQ(closed_days[2003], 365);
}

}  // namespace
}  // namespace zelm
