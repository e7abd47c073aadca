// The dated practices of the example basin's HRU 4 take effect over its run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

TEST(ExampleBasinPractices, TerraceFilterStripContourAndWaterwayAreInPlaceAtTheEnd) {
  testing::TestDirectory dir("example_practices");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  auto s = std::make_unique<State>();
  s->files.capture_console();
  ASSERT_EQ(run_program(*s, RunOperations{}), 0) << s->files.console().text();
  const int j = 4;
  EXPECT_EQ(s->ops_practice_code(4, j), 7);
  EXPECT_GT(s->hru_next_practice(j), 4);  // all four lines reached
  // The terrace's slope-length factor for 30 m on the HRU's slope.
  const float slope = s->hru_slope(j);
  const float m = 0.6f * (1.0f - std::exp(-35.835f * slope));
  const float sine = std::sin(std::atan(slope));
  EXPECT_NEAR(s->hru_usle_ls(j), std::pow(30.0f / 22.128f, m) * (65.41f * sine * sine + 4.56f * sine + 0.065f),
              1e-5f);
  EXPECT_FLOAT_EQ(s->hru_usle_p(j), 0.6f);
  EXPECT_FLOAT_EQ(s->hru_filter_on(j), 1.0f);
  EXPECT_FLOAT_EQ(s->hru_filter_area_ratio(j), 40.0f);
  EXPECT_FLOAT_EQ(s->hru_waterway_on(j), 1.0f);
  EXPECT_NEAR(s->hru_waterway_rating(6, j), 2.0f, 1e-5f);
  EXPECT_GT(s->hru_waterway_rating(5, j), 0.0f);
  EXPECT_TRUE(std::isfinite(s->hru_sed_yield(j)));
}

}  // namespace
}  // namespace zelm
