// Irrigation from a reach when the routing commands alternate with the subbasin commands: the
// source an HRU's day chooses holds for the reaches routed after it that same day.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/example_basin.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Every subbasin runs just before its own reach, so reach 1 has routed before subbasin 3's
// HRUs start their day, and reach 3 routes after them.
constexpr const char* interleaved_fig =
    " subbasin      1     1     1     0     0              1\n"
    "          000010000.sub\n"
    " route         2     4     1     1     0\n"
    "          000010000.rte000010000.swq\n"
    " transfer      4     1     1     0     3 0.100        1  1\n"
    "             1  12   4\n"
    " subbasin      1     2     2     0     0              2\n"
    "          000020000.sub\n"
    " add           5     5     4     2     0\n"
    " route         2     6     2     5     0\n"
    "          000020000.rte000020000.swq\n"
    " reccnst      11     7     1     0     0\n"
    "          point1.dat\n"
    " add           5     8     6     7     0\n"
    " reservoir     3    10     1     8     0\n"
    "          000030000.res000030000.lwq\n"
    " subbasin      1     3     3     0     0              3\n"
    "          000030000.sub\n"
    " add           5     9    10     3     0\n"
    " route         2    11     3     9     0\n"
    "          000030000.rte000030000.swq\n"
    " save          9    11     1     0     0\n"
    "          outlet.sav\n"
    " finish        0     0     0     0     0\n";

// The "IRRIGATION - AVE. ANNUAL" row of `hru` in output.std: applications and depth; false
// when the HRU has none.
bool irrigation_row(const fs::path& dir, int hru, int& applications, double& mm) {
  std::ifstream in(dir / "output.std");
  bool in_table = false;
  for (std::string l; std::getline(in, l);) {
    if (l.find("IRRIGATION - AVE. ANNUAL") != std::string::npos) in_table = true;
    if (!in_table) continue;
    if (l.rfind("1", 0) == 0) return false;  // the next page
    std::istringstream fields(l);
    int h = 0;
    if (fields >> h >> applications >> mm && h == hru) return true;
  }
  return false;
}

TEST(ExampleBasinIrrigation, AScheduledApplicationFromAReachRoutedAfterTheHrusSubbasinIsServedThatDay) {
  testing::TestDirectory dir("irrigation_interleaved");
  testing::copy_example_basin(dir.path());
  std::ofstream(dir.path() / "basin.fig") << interleaved_fig;
  // HRU 6 (subbasin 3, no automatic irrigation) takes 30 mm from reach 3 on July 15, a fifth
  // of it running off.
  std::ofstream(dir.path() / "000030001.mgt", std::ios::app)
      << "  7 15           2    0   1  0     30.00000   0.00     1.00000 0.20   0.00  0.00           3\n";
  testing::run_example_basin(dir.path());
  int applications = 0;
  double mm = 0.0;
  ASSERT_TRUE(irrigation_row(dir.path(), 6, applications, mm)) << "HRU 6 was never irrigated";
  EXPECT_EQ(applications, 1);
  EXPECT_GT(mm, 0.0);
  EXPECT_LE(mm, 24.0 + 1e-3);  // the reach's flow may give less, never more than what infiltrates
}

}  // namespace
}  // namespace zelm
