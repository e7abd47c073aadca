// The example basin's water over its three years, from the subbasins and the point source to
// the outlet through three reaches, a transfer and the reservoir.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "route/reach_record.hpp"
#include "route/routing.hpp"
#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Outlet = subbasins + point source - evaporation - the deep share of the losses - the change
// in reach and bank storage - the transfer still pending - the reach withdrawals (the reservoir
// passes its inflow on).
TEST(ExampleBasinBalance, TheOutletReceivesWhatTheSubbasinsAndThePointSourceGiveLessTheReachLosses) {
  testing::TestDirectory dir("example_balance");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  auto s = std::make_unique<State>();
  s->files.capture_console();
  const auto stored = [](const State& t) {
    double v = 0.0;
    for (int j = 1; j <= t.reach_total; ++j) v += t.rch_storage_m3(j) + t.rch_bank_storage_m3(j);
    return v;
  };
  double start = -1.0, inflow = 0.0, point_source = 0.0, outlet = 0.0, evap = 0.0, deep = 0.0;
  // The withdrawals asked for, and the part of them surely taken: a reach left dry may have
  // given less than it was asked.
  double asked = 0.0, surely_taken = 0.0;
  RunOperations ops;
  ops.step_through_years_and_days = [&](State& run) {
    LoopServices sv;
    sv.execute_routing_commands = [&](State& t) {
      if (start < 0.0) start = stored(t);
      execute_routing_commands(t);
      for (int slot = 1; slot <= 3; ++slot) inflow += t.hyd_day(hyd::water, slot);  // the subbasin commands
      point_source += t.hyd_day(hyd::water, 7);
      outlet += t.hyd_day(hyd::water, 11);
      for (int j = 1; j <= t.reach_total; ++j) {
        evap += t.rch_day_output(reach_record::evap, j) * 86400.0;
        deep += t.bsn_rch_loss_deep_frac * t.rch_day_output(reach_record::tloss, j) * 86400.0;
        const double w = t.rch_withdrawal(t.month, j) * 1.0e4;
        asked += w;
        if (t.rch_day_output(reach_record::flow_out, j) > 0.0f) surely_taken += w;
      }
    };
    step_through_years_and_days(run, sv);
  };
  ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();
  const double pending = s->hyd_pending_transfer(hyd::water, 3);
  EXPECT_GT(inflow, 0.0);
  EXPECT_GT(point_source, 0.0);
  EXPECT_GT(evap, 0.0);
  EXPECT_GT(surely_taken, 0.0);
  const double expected = inflow + point_source + start - stored(*s) - evap - deep - pending;
  EXPECT_LE(outlet, expected - surely_taken + 0.005 * outlet) << "outlet " << outlet << ", expected " << expected;
  EXPECT_GE(outlet, expected - asked - 0.005 * outlet) << "outlet " << outlet << ", expected " << expected;
}

}  // namespace
}  // namespace zelm
