// The example basin's in-stream water quality over its three years: every quality method keeps
// the reaches' concentrations within their bounds, and "output.wql" holds one record per reach
// and day, warm-up year included, when the kinetics run with its switch on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/test_directory.hpp"
#include "run/main_program.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Replaces line `n` of a file of the run directory by a setting of `value`.
void set_line(const fs::path& file, int n, const std::string& value, const std::string& label) {
  std::ifstream in(file);
  std::string text, l;
  for (int k = 1; std::getline(in, l); ++k) text += (k == n ? "               " + value + "    | " + label : l) + "\n";
  in.close();
  std::ofstream(file) << text;
}

struct ExampleOutputs {
  std::vector<std::string> wql, rch;
};

ExampleOutputs run_example(int method, int print_wql) {
  testing::TestDirectory dir("example_wql_" + std::to_string(method) + "_" + std::to_string(print_wql));
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  set_line(dir.path() / "basin.bsn", 63, std::to_string(method), "in-stream water quality");
  set_line(dir.path() / "file.cio", 80, std::to_string(print_wql), "in-stream water quality to output.wql");
  set_line(dir.path() / "file.cio", 59, "1", "print frequency");
  auto s = std::make_unique<State>();
  s->files.capture_console();
  EXPECT_EQ(run_program(*s), 0);
  ExampleOutputs r;
  std::ifstream wql(dir.path() / "output.wql");
  for (std::string l; std::getline(wql, l);) r.wql.push_back(l);
  std::ifstream rch(dir.path() / "output.rch");
  for (std::string l; std::getline(rch, l);)
    if (l.rfind("REACH ", 0) == 0) r.rch.push_back(l);
  EXPECT_EQ(fs::exists(dir.path() / "output.wql"), print_wql == 1);
  return r;
}

double wql_value(const std::string& record, int column) {
  return std::stod(record.substr(14 + 12 * static_cast<std::size_t>(column - 1), 12));
}

// Value `column` of an output.rch record, numbered as the reach day record.
double rch_value(const std::string& record, int column) {
  return std::stod(record.substr(37 + 12 * static_cast<std::size_t>(column - 1), 12));
}

TEST(ExampleBasinWaterQuality, KineticsStayWithinTheirBoundsEveryDay) {
  const ExampleOutputs r = run_example(1, 1);
  ASSERT_EQ(r.wql.size(), 1u + 3u * 1095u);
  EXPECT_EQ(r.wql[0].substr(18, 8), "WTEMP(C)");
  double nitrate = 0.0, oxygen = 0.0;
  for (std::size_t i = 1; i < r.wql.size(); ++i) {
    const std::string& l = r.wql[i];
    const int day = static_cast<int>((i - 1) / 3) % 365 + 1;
    ASSERT_EQ(l.size(), 14u + 22u * 12u) << l;
    EXPECT_EQ(l.substr(0, 5), "REACH");
    EXPECT_EQ(std::stoi(l.substr(5, 4)), static_cast<int>((i - 1) % 3) + 1) << l;
    EXPECT_EQ(std::stoi(l.substr(9, 5)), day) << l;
    const double sat = wql_value(l, 18), disox = wql_value(l, 20);
    EXPECT_GE(wql_value(l, 3), 0.0) << l;
    EXPECT_LE(wql_value(l, 3), 5000.0) << l;
    EXPECT_GE(wql_value(l, 11), 0.0) << l;
    EXPECT_GE(disox, 0.0) << l;
    EXPECT_LE(disox, sat * (1.0 + 1e-3)) << l;
    EXPECT_GT(sat, 6.0) << l;
    EXPECT_LT(sat, 15.0) << l;
    nitrate += wql_value(l, 11);
    oxygen += disox;
  }
  EXPECT_GT(nitrate, 0.0);
  EXPECT_GT(oxygen, 0.0);
  double no3_out = 0.0;
  for (const std::string& l : r.rch) no3_out += rch_value(l, 13);
  EXPECT_GT(no3_out, 0.0);
}

// Mixing only and the stream-temperature kinetics write no "output.wql" and keep every
// reach's nitrate, oxygen and algae finite and not negative; with the switch off the kinetics
// write none either.
TEST(ExampleBasinWaterQuality, EveryMethodKeepsTheReachOutflowsBounded) {
  for (int method : {0, 1, 2}) {
    const ExampleOutputs r = run_example(method, method == 1 ? 0 : 1);
    EXPECT_TRUE(r.wql.empty() || r.wql.size() == 1u) << method;
    ASSERT_EQ(r.rch.size(), 3u * 730u) << method;
    double no3_out = 0.0;
    for (const std::string& l : r.rch) {
      for (int column : {13, 21, 25}) {  // NO3_OUT, CHLA_OUT, DISOX_OUT
        const double v = rch_value(l, column);
        EXPECT_TRUE(std::isfinite(v)) << method << " " << l;
        EXPECT_GE(v, 0.0) << method << " " << l;
      }
      no3_out += rch_value(l, 13);
    }
    EXPECT_GT(no3_out, 0.0) << method;
  }
}

}  // namespace
}  // namespace zelm
