// The example basin's reservoir day by day: its daily records of "output.rsv" against the
// water routed into it and against its own water balance.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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

TEST(ExampleBasinReservoir, DailyRecordsShowTheInflowRoutedInAndAVolumeThatFollowsTheBalance) {
  testing::TestDirectory dir("example_reservoir");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  {
    std::ifstream in(dir.path() / "file.cio");
    std::string text, l;
    for (int n = 1; std::getline(in, l); ++n) {
      if (n == 59) l = "               1    | print frequency";
      text += l + "\n";
    }
    std::ofstream(dir.path() / "file.cio") << text;
  }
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

  std::vector<std::string> days;
  std::ifstream in(dir.path() / "output.rsv");
  for (std::string l; std::getline(in, l);)
    if (l.rfind("RES   ", 0) == 0) days.push_back(l);
  ASSERT_EQ(days.size(), 730u);
  ASSERT_EQ(routed_in.size(), days.size());

  // Four digits in print: each value within half a unit of its fourth digit.
  const auto printed_error = [](double v) { return std::fabs(v) * 5e-4 + 1e-9; };
  double volume = first_volume;
  int dry_days = 0;
  for (std::size_t d = 0; d < days.size(); ++d) {
    SCOPED_TRACE(days[d].substr(0, 19) + days[d].substr(days[d].size() - 5));
    const std::string& r = days[d];
    const double flow_in = column(r, 2), flow_out = column(r, 3);
    EXPECT_NEAR(flow_in, routed_in[d] / 86400.0, printed_error(flow_in));
    const double precip = column(r, 4), evap = column(r, 5), seep = column(r, 6);
    const double expected = volume + precip - evap - seep + (flow_in - flow_out) * 86400.0;
    const double shown = column(r, 1);
    const double tolerance = printed_error(volume) + printed_error(shown) + printed_error(precip) +
                             printed_error(evap) + printed_error(seep) +
                             (printed_error(flow_in) + printed_error(flow_out)) * 86400.0;
    EXPECT_NEAR(shown, expected, tolerance);
    if (shown <= 0.0) ++dry_days;
    volume = shown;
  }
  EXPECT_EQ(dry_days, 0);
}

}  // namespace
}  // namespace zelm
