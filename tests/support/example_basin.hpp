#pragma once
// The example basin copied into a test's directory, its input lines changed by number, and run
// in process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include "run/main_program.hpp"
#include "state/state.hpp"
#include "text_lines.hpp"

namespace zelm::testing {

inline void copy_example_basin(const std::filesystem::path& to) {
  std::filesystem::copy(std::filesystem::path(ZELM_SOURCE_DIR) / "examples" / "basin", to,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// Replaces the value of line `n` (from 1) of a "value    | label" input file, right-aligned
// in its 16 columns, after checking that the line's label holds `label`.
inline void set_input_value(const std::filesystem::path& file, int n, const std::string& label,
                            const std::string& value) {
  std::ifstream in(file);
  std::string text, l;
  bool found = false;
  for (int k = 1; std::getline(in, l); ++k) {
    if (k == n) {
      const std::size_t bar = l.find("    |");
      ASSERT_TRUE(bar != std::string::npos && l.find(label, bar) != std::string::npos && value.size() <= 16)
          << file << " line " << n << ": " << l;
      l = std::string(16 - value.size(), ' ') + value + l.substr(bar);
      found = true;
    }
    text += l + "\n";
  }
  in.close();
  ASSERT_TRUE(found) << file << " has no line " << n;
  std::ofstream(file) << text;
}

// One year, every year counted in the result tables.
inline void one_counted_year(const std::filesystem::path& dir) {
  set_input_value(dir / "file.cio", 8, "years simulated", "1");
  set_input_value(dir / "file.cio", 60, "warm-up years not printed", "0");
}

// pcp1.pcp in the sub-daily layout with 60-minute steps: each day's rain falls evenly over the
// six hours from 6:00, in hundredths of a mm so that the steps add up to the day; a day that
// misses a gauge stays one daily record (blank column 10), to be generated.
inline void write_hourly_gauge_from_daily(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "pcp1.pcp";
  const std::vector<std::string> daily = lines_of(file);
  std::vector<std::string> out(daily.begin(), daily.begin() + 3);
  out.push_back("Elev        " + daily[3].substr(7));  // the gauge elevations from column 13
  for (std::size_t i = 4; i < daily.size(); ++i) {
    const std::string& l = daily[i];
    if (l.size() < 12) continue;
    const std::string date = l.substr(0, 7);
    std::vector<long> hundredths;
    bool missing = false;
    for (std::size_t at = 7; at + 5 <= l.size(); at += 5) {
      const double v = std::stod(l.substr(at, 5));
      missing = missing || v < -97.0;
      hundredths.push_back(std::lround(v * 100.0));
    }
    if (missing) {
      out.push_back(date + "     " + l.substr(7));
      continue;
    }
    for (int hour = 0; hour < 24; ++hour) {
      char field[16];
      std::snprintf(field, sizeof field, "%2d:00", hour);
      std::string row = date + field;
      const int k = hour - 6;
      for (long x : hundredths) {
        const long step = k >= 0 && k < 6 ? x / 6 + (k < x % 6 ? 1 : 0) : 0;
        std::snprintf(field, sizeof field, "%6.2f", static_cast<double>(step) / 100.0);
        row += field;
      }
      out.push_back(row);
    }
  }
  write_lines(file, out);
}

// A forecast from `day` of `year` on, in `passes` passes, with the statistics of one forecast
// region in basin.wst.
inline void switch_on_forecast(const std::filesystem::path& dir, int year, int day, int passes) {
  const std::filesystem::path cio = dir / "file.cio";
  set_input_value(cio, 31, "forecast period: first year", std::to_string(year));
  set_input_value(cio, 32, "forecast period: first day", std::to_string(day));
  set_input_value(cio, 33, "forecast passes", std::to_string(passes));
  std::vector<std::string> lines = lines_of(cio);
  lines.at(44) = "basin.wst       | forecast weather statistics file";
  write_lines(cio, lines);
  std::vector<std::string> wst = {"forecast statistics", "     1", "region 1", "     1"};
  for (float v : {18.0f, 6.0f, 3.0f, 2.5f, 60.0f, 6.0f, 0.5f, 0.25f, 0.55f, 7.0f}) {
    std::string row;
    char b[16];
    for (int m = 0; m < 12; ++m) {
      std::snprintf(b, sizeof b, "%6.2f", v);
      row += b;
    }
    wst.push_back(row);
  }
  write_lines(dir / "basin.wst", wst);
}

// Runs the basin of `dir` on `s` to its end, with `dir` as the current directory, and closes
// its files; a failed run is a fatal failure that shows the console (capture it first).
inline void run_basin_in(State& s, const std::filesystem::path& dir) {
  const auto home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const int rc = run_program(s);
  std::filesystem::current_path(home);
  ASSERT_EQ(rc, 0) << s.files.console().text();
  s.files.close_all();
}

// Runs the basin of `dir` (the current directory of a TestDirectory) to its end.
inline void run_example_basin(const std::filesystem::path& dir) {
  auto s = std::make_unique<State>();
  s->files.capture_console();
  run_basin_in(*s, dir);
}

}  // namespace zelm::testing
