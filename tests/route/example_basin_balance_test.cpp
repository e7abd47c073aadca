// The example basin's water over its three years, from the subbasins and the point source to
// the outlet through three reaches, a transfer and the reservoir, under the shared ledger: every
// reach, reservoir and transfer command closes within the noise of its day's largest flux.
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

TEST(ExampleBasinBalance, EveryReachReservoirAndTransferClosesEveryDayOnTheLedger) {
  testing::TestDirectory dir("example_balance");
  testing::copy_example_basin(dir.path());
  auto s = std::make_unique<State>();
  s->files.capture_console();
  testing::Ledger ledger(*s, "example basin, three years");
  ASSERT_NO_FATAL_FAILURE(testing::run_basin_in(*s, dir.path()));

  // Three reaches, one reservoir and one transfer on each of 1,095 days.
  const struct {
    const char* quantity;
    long checks;
  } checked[] = {{"reach water", 3 * 1095}, {"reservoir water", 1095}, {"transfer water", 1095}};
  for (const auto& c : checked) {
    EXPECT_EQ(ledger.checks().count(c.quantity) ? ledger.checks().at(c.quantity) : 0, c.checks) << c.quantity;
    const auto f = ledger.failures().find(c.quantity);
    if (f != ledger.failures().end()) ADD_FAILURE() << f->second;
  }
  // The terms the example's routing exercises: the reaches' evaporation and withdrawals, the
  // reservoir's rain, evaporation and seepage.
  for (const char* flux : {"inflow and transfers in", "outflow", "evaporation", "withdrawal"})
    EXPECT_GT(ledger.total("reach water", flux), 0.0) << flux;
  for (const char* flux : {"inflow and transfers in", "outflow", "precipitation", "evaporation",
                           "seepage to the shallow aquifers"})
    EXPECT_GT(ledger.total("reservoir water", flux), 0.0) << flux;
  EXPECT_EQ(s->res_withdrawal_m3(7, 1), 0.0f);
}

}  // namespace
}  // namespace zelm
