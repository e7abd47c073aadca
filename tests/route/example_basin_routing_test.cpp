// The example basin run by the program with each channel routing method.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/text_lines.hpp"

namespace {

using zelm::testing::lines_of;
using zelm::testing::write_lines;

namespace fs = std::filesystem;

// The outlet's daily save records over the run, for a routing method.
std::vector<double> outlet_water(int method) {
  const fs::path dir = fs::temp_directory_path() /
                       ("zelm_route_example_" + std::to_string(method) + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir, fs::copy_options::recursive);
  auto bsn = lines_of(dir / "basin.bsn");
  EXPECT_NE(bsn.at(57).find("channel routing"), std::string::npos);
  bsn.at(57) = "               " + std::to_string(method) + "    | channel routing: 0 variable storage, 1 Muskingum";
  write_lines(dir / "basin.bsn", bsn);
  const std::string cmd = "cd '" + dir.string() + "' && '" ZELM_BINARY "' > console.txt 2>&1";
  const int raw = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 0) << lines_of(dir / "console.txt").back();
  std::vector<double> water;
  const auto saved = lines_of(dir / "outlet.sav");
  for (std::size_t i = 6; i < saved.size(); ++i) water.push_back(std::stod(saved[i].substr(13, 11)));
  fs::remove_all(dir);
  return water;
}

// Both methods carry the point source through the reaches and the reservoir to the outlet,
// one saved record a day; over three years they deliver nearly the same water.
TEST(ExampleBasinRouting, BothMethodsDeliverTheWaterToTheOutlet) {
  const std::vector<double> storage = outlet_water(0), muskingum = outlet_water(1);
  ASSERT_EQ(storage.size(), 3u * 365u);
  ASSERT_EQ(muskingum.size(), 3u * 365u);
  double a = 0.0, b = 0.0;
  for (double w : storage) a += w;
  for (double w : muskingum) b += w;
  EXPECT_GT(a, 0.0);
  EXPECT_NEAR(a, b, 0.05 * a);
}

}  // namespace
