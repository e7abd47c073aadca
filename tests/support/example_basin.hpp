#pragma once
// The example basin copied into a test's directory, its input lines changed by number, and run
// in process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "run/main_program.hpp"
#include "state/state.hpp"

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

// Rewrites the example's pcp1.pcp in `dir` in the sub-daily layout with 60-minute steps: each
// day's rain falls evenly over the six hours from 6:00, in hundredths of a mm so that the steps
// add up to the day; a day that misses a gauge stays one daily record (blank column 10), to be
// generated.
void write_hourly_gauge_from_daily(const std::filesystem::path& dir);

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
