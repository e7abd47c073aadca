#include <gtest/gtest.h>

#include <vector>

#include "route/irrigation.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

struct Application {
  float depth, runoff_share;
};

struct ApplyCase {
  const char* name;
  int year_index;  // the run skips one warm-up year
  std::vector<Application> applications;
  float infiltrating, runoff, counted_mm;
  int counted;
};

TEST(ApplyIrrigationToHru, SplitsEachDepthAndCountsItOnlyAfterTheWarmUp) {
  const ApplyCase cases[] = {
      {"one application", 2, {{10.0f, 0.2f}}, 8.0f, 2.0f, 8.0f, 1},
      {"warm-up year: applied, not counted", 1, {{10.0f, 0.2f}}, 8.0f, 2.0f, 0.0f, 0},
      // A second source the same day adds its water instead of replacing the first.
      {"two sources one day", 2, {{10.0f, 0.2f}, {5.0f, 0.0f}}, 13.0f, 2.0f, 13.0f, 2},
      {"all runs off", 2, {{4.0f, 1.0f}}, 0.0f, 4.0f, 0.0f, 1},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = testing::routing_store(0);
    s->run_skip_years = 1;
    s->year_index = c.year_index;
    float applied = 0.0f;
    for (const Application& a : c.applications) {
      s->hru_cur_irr_runoff_frac(2) = a.runoff_share;
      apply_irrigation_to_hru(*s, 2, a.depth);
      applied += a.depth;
    }
    EXPECT_FLOAT_EQ(s->hru_irr_mm(2), c.infiltrating);
    EXPECT_FLOAT_EQ(s->hru_irr_runoff(2), c.runoff);
    // Every millimetre applied either infiltrates or runs off.
    EXPECT_NEAR(s->hru_irr_mm(2) + s->hru_irr_runoff(2), applied, 1e-5f);
    EXPECT_FLOAT_EQ(s->hru_irr_total_mm(2), c.counted_mm);
    EXPECT_FLOAT_EQ(s->acc_hru_month(22, 2), c.counted_mm);
    EXPECT_EQ(s->hru_irr_count(2), c.counted);
    // The neighbours are untouched.
    for (int other : {1, 3}) {
      EXPECT_EQ(s->hru_irr_mm(other), 0.0f);
      EXPECT_EQ(s->hru_irr_runoff(other), 0.0f);
    }
  }
}

}  // namespace
}  // namespace zelm
