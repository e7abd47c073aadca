// The example basin's pond, wetland and pothole results: a daily record for each HRU that
// holds one, its surface runoff with the day's transmission losses, and the pothole's lines.
#include <gtest/gtest.h>

#include <cctype>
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

std::vector<std::string> records(const fs::path& file, std::size_t length_at_least) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);)
    if (l.size() >= length_at_least && l.compare(0, 4, "LULC") != 0 && l.find_first_not_of(' ') == 0 &&
        std::isdigit(static_cast<unsigned char>(l[8])))
      out.push_back(l);
  return out;
}

float at(const std::string& l, std::size_t offset) { return std::stof(l.substr(offset, 10)); }

TEST(ExampleBasinWaterBodies, DailyRecordsCarryTheDaysSurfaceRunoffWithItsLosses) {
  testing::TestDirectory dir("example_water_bodies");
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
  ASSERT_EQ(run_program(*s), 0);

  // HRUs 1 to 3 have the pond of subbasin 1, 4 and 5 the wetland of subbasin 2, 7 a pothole:
  // 730 printed days each.
  const std::vector<std::string> wtr = records(dir.path() / "output.wtr", 444);
  ASSERT_EQ(wtr.size(), 6u * 730u);
  std::vector<std::string> hru;
  for (const std::string& l : records(dir.path() / "output.hru", 44))
    if (std::stoi(l.substr(4, 5)) != 6) hru.push_back(l);
  ASSERT_EQ(hru.size(), wtr.size());

  int days_with_losses = 0;
  for (std::size_t k = 0; k < wtr.size(); ++k) {
    const std::string& w = wtr[k];
    const std::string& h = hru[k];
    ASSERT_EQ(w.size(), 444u);
    ASSERT_EQ(w.substr(4, 5), h.substr(4, 5)) << "record " << k;
    ASSERT_EQ(w.substr(30, 4), h.substr(30, 4)) << "record " << k;
    const float surq = at(h, 44 + 10 * 17);  // SURQ_CNTmm
    const float tloss = at(h, 44 + 10 * 18); // TLOSSmm
    const float col38 = at(w, 44 + 10 * 37);
    EXPECT_NEAR(col38, surq + tloss, 0.0021f) << "record " << k;
    if (tloss > 0.01f) ++days_with_losses;
  }
  EXPECT_GT(days_with_losses, 0);

  // The pothole's line every day from the first, warm-up year included.
  std::ifstream pot(dir.path() / "output.pot");
  int lines = 0;
  for (std::string l; std::getline(pot, l);) ++lines;
  EXPECT_EQ(lines, 2 + 3 * 365);
}

}  // namespace
}  // namespace zelm
