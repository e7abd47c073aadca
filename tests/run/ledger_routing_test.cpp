// The routing side of the daily ledger over the example basin's own two years.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/example_basin.hpp"
#include "../support/ledger.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Mixed over the volume left after the release, the reservoir's sediment would be released and
// kept twice over: released plus kept would exceed what it held plus received on many of these
// 730 days.
TEST(RoutingLedger, TheExampleReservoirNeverReleasesMoreSedimentThanItHeldAndReceived) {
  testing::TestDirectory dir("ledger_reservoir_two_years");
  testing::copy_example_basin(dir.path());
  testing::set_input_value(dir.path() / "file.cio", 8, "years simulated", "2");
  testing::set_input_value(dir.path() / "file.cio", 60, "warm-up years not printed", "0");
  auto s = std::make_unique<State>();
  s->files.capture_console();
  testing::Ledger ledger(*s, "two years as shipped");
  ASSERT_NO_FATAL_FAILURE(testing::run_basin_in(*s, dir.path()));
  EXPECT_EQ(ledger.checks().at("reservoir sediment"), 730);
  EXPECT_EQ(ledger.reservoir_sediment_overdrawn_days(), 0);
  EXPECT_GT(ledger.total("reservoir sediment", "outflow"), 0.0);
  for (const char* q : {"reservoir sediment", "reservoir sediment by class", "reach sediment", "reach pesticide"})
    EXPECT_EQ(ledger.failures().count(q), 0u) << ledger.failures().at(q);
}

}  // namespace
}  // namespace zelm
