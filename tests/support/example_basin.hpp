#pragma once
// The example basin copied into a test's directory, its input lines changed by number, and run
// in process.
#include <gtest/gtest.h>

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

// Runs the basin of `dir` (the current directory of a TestDirectory) to its end.
inline void run_example_basin(const std::filesystem::path& dir) {
  auto s = std::make_unique<State>();
  s->files.capture_console();
  const auto home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const int rc = run_program(*s);
  std::filesystem::current_path(home);
  ASSERT_EQ(rc, 0) << s->files.console().text();
  s->files.close_all();
}

}  // namespace zelm::testing
