// The example basin's weather over its three years: measured precipitation and temperature,
// the rest generated.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"
#include "weather/weather.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

TEST(ExampleBasinWeather, EveryHruHasFiniteWeatherAndTheGaugeItsFileTotals) {
  testing::TestDirectory dir("example_weather");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Gauge 1 of the file, which has no missing day, by year; the days gauge 2 misses.
  double file_sum[3] = {};
  int missing_days = 0;
  {
    std::ifstream in(dir.path() / "pcp1.pcp");
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (n <= 4) continue;
      file_sum[std::stoi(line.substr(0, 4)) - 2001] += std::stod(line.substr(7, 5));
      missing_days += std::stod(line.substr(12, 5)) < -97.0;
    }
  }
  ASSERT_EQ(missing_days, 4);

  auto s = std::make_unique<State>();
  s->files.capture_console();
  double hru1_sum[3] = {};
  int days = 0, unsound = 0, filled_days = 0;
  RunOperations ops;
  ops.step_through_years_and_days = [&](State& run) {
    LoopServices sv;
    sv.set_daily_climate = [&](State& t) {
      set_daily_climate(t);
      ++days;
      for (int j = 1; j <= t.hru_total; ++j) {
        const float v[] = {t.hru_precip(j), t.hru_tmp_mx(j), t.hru_tmp_mn(j), t.hru_tmp_av(j), t.hru_solar(j),
                           t.hru_rad_max(j), t.hru_daylength(j), t.hru_rel_humidity(j), t.hru_wind_speed(j)};
        for (float x : v) unsound += !std::isfinite(x);
        unsound += t.hru_precip(j) < 0.0f || t.hru_solar(j) < 0.0f || t.hru_tmp_mn(j) > t.hru_tmp_mx(j);
        unsound += t.hru_rel_humidity(j) < 0.01f || t.hru_rel_humidity(j) > 0.99f;
      }
      hru1_sum[t.calendar_year - 2001] += t.hru_precip(1);  // subbasin 1 reads gauge 1
      // HRUs 4 and 5 share subbasin 2 (gauge 2): a missing day is generated once for both.
      if (t.gage_day_precip(2) < -97.0f) {
        ++filled_days;
        EXPECT_GE(t.hru_precip(4), 0.0f);
        EXPECT_EQ(t.hru_precip(5), t.hru_precip(4));
      }
    };
    step_through_years_and_days(run, sv);
  };
  ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();
  EXPECT_EQ(days, 3 * 365);
  EXPECT_EQ(unsound, 0);
  EXPECT_EQ(filled_days, missing_days);
  for (int y = 0; y < 3; ++y) EXPECT_NEAR(hru1_sum[y], file_sum[y], 0.05) << 2001 + y;
}

}  // namespace
}  // namespace zelm
