// The example basin's soil nitrogen and phosphorus over its three years: pools that stay
// non-negative, nutrients that leave with the water and reach the reservoir above the outlet, and
// the shared ledger's nitrogen and phosphorus balance of every HRU-day of the printed years.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>

#include "route/routing.hpp"
#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"
#include "../support/ledger.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

int negative_pools(const State& s) {
  int bad = 0;
  for (int j = 1; j <= s.hru_total; ++j) {
    for (int k = 1; k <= s.hru_layer_count(j); ++k)
      for (float v : {s.sol_no3(k, j), s.sol_nh4(k, j), s.sol_active_orgn(k, j), s.sol_stable_orgn(k, j),
                      s.sol_fresh_orgn(k, j), s.sol_solp(k, j), s.sol_actp(k, j), s.sol_stap(k, j),
                      s.sol_orgp(k, j), s.sol_fop(k, j)})
        bad += !(v >= 0.0f);
    bad += !(s.hru_plant_n_kgha(j) >= 0.0f) + !(s.hru_plant_p_kgha(j) >= 0.0f);
  }
  return bad;
}

// The example basin as it is (the static mineral P model, 1) or with the dynamic one (0).
void set_mineral_p_model(const fs::path& dir, int model) {
  const fs::path file = dir / "basin.bsn";
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string all = text.str();
  const std::string line = "               1    | mineral phosphorus";
  const std::size_t at = all.find(line);
  ASSERT_NE(at, std::string::npos);
  all.replace(at, line.size(), "               " + std::to_string(model) + "    | mineral phosphorus");
  std::ofstream(file) << all;
}

void run_and_check(int p_model) {
  testing::TestDirectory dir("example_nutrients");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  set_mineral_p_model(dir.path(), p_model);
  auto s = std::make_unique<State>();
  s->files.capture_console();
  // The shared ledger checks the N and the P of every HRU-day of the printed years; the water
  // and the routing commands are the modes test's.
  testing::LedgerChecks checks;
  checks.hru_water = checks.hru_between = checks.slot_water = checks.reach_water = checks.reach_sediment =
      checks.reach_pesticide = checks.reservoir_water = false;
  testing::Ledger ledger(*s, "example basin, mineral P model " + std::to_string(p_model), checks);
  int negatives = 0;
  double uptake = 0.0;
  // Nitrate in the HRUs' surface runoff, lateral flow and ground water and soluble P in their
  // runoff and ground water (kg/ha of the watershed), and both in the subbasin slots and in
  // the reservoir's outflow (slot 10) that reach 3 takes to the outlet (kg). The example's
  // water table never reaches its drains, so no tile flow runs.
  double hru_no3[3] = {}, hru_solp[2] = {}, slot_no3 = 0.0, slot_solp = 0.0, outflow_no3 = 0.0, outflow_p = 0.0;
  RunOperations ops;
  ops.step_through_years_and_days = [&](State& run) {
    LoopServices sv;
    sv.execute_routing_commands = [&](State& t) {
      const bool counted = t.year_index > t.run_skip_years;
      execute_routing_commands(t);
      negatives += negative_pools(t);
      for (int j = 1; j <= t.hru_total; ++j) {
        const double w = t.hru_wshd_frac(j);
        if (counted) uptake += w * t.hru_n_uptake(j);
        hru_no3[0] += w * t.hru_no3_surq(j);
        hru_no3[1] += w * t.hru_no3_latq(j);
        hru_no3[2] += w * t.hru_no3_gw(j);
        hru_solp[0] += w * t.hru_solp_surq(j);
        hru_solp[1] += w * t.hru_solp_gw(j);
      }
      for (int k = 1; k <= 3; ++k) {
        slot_no3 += t.hyd_day(6, k);
        slot_solp += t.hyd_day(7, k);
      }
      outflow_no3 += t.hyd_day(6, 10);
      outflow_p += t.hyd_day(7, 10) + t.hyd_day(5, 10);
    };
    step_through_years_and_days(run, sv);
  };
  ops.finish_run_averages = [](State&) {};
  ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();
  ASSERT_EQ(s->bsn_carbon_model, 0);
  ASSERT_EQ(s->bsn_mineral_p_model, p_model);

  EXPECT_EQ(negatives, 0);
  for (double v : hru_no3) EXPECT_GT(v, 0.0);
  for (double v : hru_solp) EXPECT_GT(v, 0.0);
  EXPECT_GT(s->wshd_soil_no3_leached, 0.0f);
  EXPECT_GT(slot_no3, 0.0);
  EXPECT_GT(slot_solp, 0.0);
  EXPECT_GT(outflow_no3, 0.0);
  EXPECT_GT(outflow_p, 0.0);

  // Every HRU-day of the two printed years closes its N and its P:
  //   stores before + fertiliser + deposition + fixation + septic effluent + ...
  //     = stores after + to the slot + yield + denitrification + volatilisation + ...
  // within the noise of the day's largest flux; HRU 7's septic system, the deposition and the
  // plants' uptake all take part.
  const long days = 2L * 365 * s->hru_total;
  for (const char* q : {"HRU N", "HRU P"}) {
    EXPECT_GE(ledger.checks().count(q) ? ledger.checks().at(q) : 0, days) << q;
    EXPECT_FALSE(ledger.failures().count(q)) << ledger.failures().at(q);
  }
  EXPECT_GT(ledger.total("HRU N", "deposition"), 0.0);
  EXPECT_GT(ledger.total("HRU N", "septic effluent"), 0.0);
  EXPECT_GT(ledger.total("HRU N", "to the slot"), 0.0);
  EXPECT_GT(ledger.total("HRU N", "denitrification"), 0.0);
  EXPECT_GT(ledger.total("HRU P", "septic effluent"), 0.0);
  EXPECT_GT(ledger.total("HRU P", "to the slot"), 0.0);
  EXPECT_GT(uptake, 0.0);
}

TEST(ExampleBasinNutrients, PoolsStayNonNegativeNutrientsLeaveWithTheWaterAndEveryHruDayBalancesItsNAndP) {
  for (int p_model : {1, 0}) {
    SCOPED_TRACE(::testing::Message() << "mineral P model " << p_model);
    run_and_check(p_model);
  }
}

}  // namespace
}  // namespace zelm
