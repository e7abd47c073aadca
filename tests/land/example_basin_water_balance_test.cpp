// The example basin's land water over its three years under the shared ledger: every HRU-day,
// every HRU between its days and every subbasin slot closes within the noise of its day's
// largest flux, and every kind of flux the example moves takes part.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/example_basin.hpp"
#include "../support/ledger.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

TEST(ExampleBasinWaterBalance, ThreeYearsOfLandWaterCloseEveryDayOnTheLedger) {
  testing::TestDirectory dir("example_water_balance");
  testing::copy_example_basin(dir.path());
  // Every year counted in the result tables, which the ledger reads.
  testing::set_input_value(dir.path() / "file.cio", 60, "warm-up years not printed", "0");
  if (HasFatalFailure()) return;
  auto s = std::make_unique<State>();
  s->files.capture_console();
  testing::Ledger ledger(*s, "example basin, three years");
  ASSERT_NO_FATAL_FAILURE(testing::run_basin_in(*s, dir.path()));

  // Seven HRUs and three subbasins on each of 1,095 days; an HRU's first day has no day before it.
  const struct {
    const char* quantity;
    long checks;
  } checked[] = {{"HRU water", 7 * 1095}, {"HRU water between days", 7 * 1095 - 7}, {"subbasin slot water", 3 * 1095}};
  for (const auto& c : checked) {
    EXPECT_EQ(ledger.checks().count(c.quantity) ? ledger.checks().at(c.quantity) : 0, c.checks) << c.quantity;
    const auto f = ledger.failures().find(c.quantity);
    if (f != ledger.failures().end()) ADD_FAILURE() << f->second;
  }
  // Every term the example basin exercises is there to be lost.
  for (const char* flux : {"precipitation", "precipitation on the pond", "precipitation on the wetland",
                           "septic effluent", "irrigation laid on", "water yield to the slot", "plant transpiration",
                           "soil evaporation and snow sublimation", "canopy evaporation", "revap",
                           "pond evaporation", "wetland evaporation", "water use", "pothole evaporation",
                           "irrigation drawn from its aquifers"})
    EXPECT_GT(ledger.total("HRU water", flux), 0.0) << flux;
  EXPECT_GT(ledger.total("HRU water between days", "reservoir seepage"), 0.0);
  EXPECT_GT(ledger.total("HRU water", "water yield to the slot"), 0.1 * ledger.total("HRU water", "precipitation"));
}

}  // namespace
}  // namespace zelm
