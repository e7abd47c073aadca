// The example basin's reservoir day by day: its daily records of "output.rsv" against the
// water routed into it and against its own water balance.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../support/test_directory.hpp"
#include "output/record_columns.hpp"
#include "route/routing.hpp"
#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

double column(const std::string& record, int c) { return std::stod(record.substr(res_value_start(c) - 1, 12)); }

// Replaces whole lines of a file of the run directory, by line number.
void replace_lines(const fs::path& file, const std::vector<std::pair<int, std::string>>& lines) {
  std::ifstream in(file);
  std::string text, l;
  for (int n = 1; std::getline(in, l); ++n) {
    for (const auto& [at, line] : lines)
      if (at == n) l = line;
    text += l + "\n";
  }
  in.close();
  std::ofstream(file) << text;
}

void copy_example(const fs::path& to) {
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", to,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  replace_lines(to / "file.cio", {{59, "               1    | print frequency"}});
}

std::vector<std::string> daily_records(const fs::path& dir) {
  std::vector<std::string> days;
  std::ifstream in(dir / "output.rsv");
  for (std::string l; std::getline(in, l);)
    if (l.rfind("RES   ", 0) == 0) days.push_back(l);
  return days;
}

// Four digits in print: each value within half a unit of its fourth digit.
double printed_error(double v) { return std::fabs(v) * 5e-4 + 1e-9; }

// Each day's volume is the day before's plus rain, inflow less evaporation, seepage and
// outflow (the reservoir withdraws nothing).
void expect_volumes_follow_the_balance(const std::vector<std::string>& days, double first_volume) {
  double volume = first_volume;
  for (const std::string& r : days) {
    SCOPED_TRACE(r.substr(0, 19) + r.substr(r.size() - 5));
    const double flow_in = column(r, 2), flow_out = column(r, 3);
    const double precip = column(r, 4), evap = column(r, 5), seep = column(r, 6);
    const double expected = volume + precip - evap - seep + (flow_in - flow_out) * 86400.0;
    const double shown = column(r, 1);
    const double tolerance = printed_error(volume) + printed_error(shown) + printed_error(precip) +
                             printed_error(evap) + printed_error(seep) +
                             (printed_error(flow_in) + printed_error(flow_out)) * 86400.0;
    EXPECT_NEAR(shown, expected, tolerance);
    EXPECT_GE(shown, 0.0);
    volume = shown;
  }
}

TEST(ExampleBasinReservoir, DailyRecordsShowTheInflowRoutedInAndAVolumeThatFollowsTheBalance) {
  testing::TestDirectory dir("example_reservoir");
  copy_example(dir.path());
  auto s = std::make_unique<State>();
  s->files.capture_console();
  // The water of the reservoir's inflow slot (reach 2 joined by the point source and
  // subbasin 3) on every printed day, and the reservoir's volume before the first of them.
  std::vector<double> routed_in;
  double first_volume = -1.0;
  RunOperations ops;
  ops.step_through_years_and_days = [&](State& run) {
    LoopServices sv;
    sv.execute_routing_commands = [&](State& t) {
      const bool printed = t.year_index > t.run_skip_years;
      if (printed && first_volume < 0.0) first_volume = t.res_volume_m3(1);
      execute_routing_commands(t);
      if (printed) routed_in.push_back(t.hyd_day(hyd::water, 9));
    };
    step_through_years_and_days(run, sv);
  };
  ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();

  const std::vector<std::string> days = daily_records(dir.path());
  ASSERT_EQ(days.size(), 730u);
  ASSERT_EQ(routed_in.size(), days.size());
  for (std::size_t d = 0; d < days.size(); ++d) {
    const double flow_in = column(days[d], 2);
    EXPECT_NEAR(flow_in, routed_in[d] / 86400.0, printed_error(flow_in)) << days[d].substr(0, 19);
  }
  expect_volumes_follow_the_balance(days, first_volume);
}

// The example run with its reservoir under each of the other outflow rules: the run ends
// normally, every printed day has its record and the volume follows the balance.
TEST(ExampleBasinReservoir, EachOutflowRuleRunsTheExampleToItsEnd) {
  struct Case {
    int method;
    std::vector<std::pair<int, std::string>> lines;
  };
  const Case cases[] = {
      {1, {{24, "resmon.dat   | monthly outflow file (method 1)"}}},
      // A flood season from April to September under the target rule.
      {2, {{25, "               9    | last month"}, {26, "               4    | first month"}}},
      {3, {{32, "resday.dat   | daily outflow file (method 3)"}}},
      {4, {{39, "           0.100    | least release"}, {40, "           0.900    | threshold"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    testing::TestDirectory dir("example_reservoir_" + std::to_string(c.method));
    copy_example(dir.path());
    auto lines = c.lines;
    lines.push_back({14, "               " + std::to_string(c.method) + "    | outflow method"});
    replace_lines(dir.path() / "000030000.res", lines);
    {
      std::ofstream monthly(dir.path() / "resmon.dat");
      monthly << "Measured monthly outflow, m3/s\n";
      for (int y = 0; y < 3; ++y) monthly << "1.2 1.4 1.6 1.5 1.3 1.0 0.8 0.6 0.6 0.8 1.0 1.1\n";
      std::ofstream daily(dir.path() / "resday.dat");
      daily << "Daily outflow, m3/s\n";
      // Exactly one record for each of the 1095 days: a rule that read more would stop the run.
      for (int d = 0; d < 1095; ++d) daily << (d % 2 == 0 ? "    1.20\n" : "     130\n");
    }
    auto s = std::make_unique<State>();
    s->files.capture_console();
    double first_volume = -1.0;
    RunOperations ops;
    ops.step_through_years_and_days = [&](State& run) {
      LoopServices sv;
      sv.execute_routing_commands = [&](State& t) {
        if (t.year_index > t.run_skip_years && first_volume < 0.0) first_volume = t.res_volume_m3(1);
        execute_routing_commands(t);
      };
      step_through_years_and_days(run, sv);
    };
    ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();
    const std::vector<std::string> days = daily_records(dir.path());
    ASSERT_EQ(days.size(), 730u);
    expect_volumes_follow_the_balance(days, first_volume);
    if (c.method == 3) {
      // 1.20 and 130 (1.30 with its implied decimals) m3/s by turns, one record a day from the
      // first day of the warm-up year (365 days), unless the water ran out.
      for (std::size_t d = 0; d < days.size(); ++d) {
        const double out = column(days[d], 3);
        if (column(days[d], 1) > 1.0e5) {
          EXPECT_NEAR(out, (365 + d) % 2 == 0 ? 1.2 : 1.3, 1e-3) << d;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelm
