// The example basin's soil nitrogen and phosphorus over its three years: pools that stay
// non-negative, nutrients that leave with the water and reach the reservoir above the outlet, and a
// nitrogen balance over the printed years.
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
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Watershed soil N under the static organic-matter model and the plants' N, kg/ha.
double soil_n(const State& s) {
  double n = 0.0;
  for (int j = 1; j <= s.hru_total; ++j)
    for (int k = 1; k <= s.hru_layer_count(j); ++k)
      n += s.hru_wshd_frac(j) * (static_cast<double>(s.sol_no3(k, j)) + s.sol_nh4(k, j) + s.sol_active_orgn(k, j) +
                                 s.sol_stable_orgn(k, j) + s.sol_fresh_orgn(k, j));
  return n;
}

double plant_n(const State& s) {
  double n = 0.0;
  for (int j = 1; j <= s.hru_total; ++j) n += s.hru_wshd_frac(j) * static_cast<double>(s.hru_plant_n_kgha(j));
  return n;
}

int negative_pools(const State& s) {
  int bad = 0;
  for (int j = 1; j <= s.hru_total; ++j)
    for (int k = 1; k <= s.hru_layer_count(j); ++k)
      for (float v : {s.sol_no3(k, j), s.sol_nh4(k, j), s.sol_active_orgn(k, j), s.sol_stable_orgn(k, j),
                      s.sol_fresh_orgn(k, j), s.sol_solp(k, j), s.sol_actp(k, j), s.sol_stap(k, j),
                      s.sol_orgp(k, j), s.sol_fop(k, j)})
        bad += !(v >= 0.0f);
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
  int negatives = 0;
  bool started = false;
  double soil0 = 0.0, plant0 = 0.0, soil1 = 0.0, plant1 = 0.0, uptake = 0.0;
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
      if (counted && !started) {
        started = true;
        soil0 = soil_n(t);
        plant0 = plant_n(t);
      }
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
    // Read before the run averages divide the totals by the years.
    soil1 = soil_n(run);
    plant1 = plant_n(run);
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

  // Over the printed years, in kg/ha of the watershed: the plants return to the soil what they
  // took up or fixed and neither keep, yield nor lose to grazing animals, and HRU 7's septic system loads its effluent's
  // nitrate, nitrite, ammonium and organic N into the biozone layer, so that
  //   applied + fixed + deposited + septic + returned - uptake - losses = change in soil N.
  const State& r = *s;
  const double applied = r.wshd_fert_n;
  const double fixed = r.wshd_n_fixation;
  const double deposited = r.wshd_n_deposition;
  const double septic =
      static_cast<double>(r.wshd_sep_no3) + r.wshd_sep_nh4 + r.wshd_sep_orgn + r.wshd_sep_fresh_orgn;
  const double returned = uptake - r.wshd_yield_n - r.wshd_graze_eaten_n - (plant1 - plant0);
  const double losses = static_cast<double>(r.wshd_soil_no3_surq) + r.wshd_soil_no3_latq + r.wshd_soil_no3_tile +
                        r.wshd_soil_no3_leached + r.wshd_soil_orgn_sed + r.wshd_denitrification +
                        r.wshd_volatilization;
  const double residual = applied + fixed + deposited + septic + returned - uptake - losses - (soil1 - soil0);
  // While no fertiliser is applied the tolerance is 1 % of the largest gain instead; the septic
  // load, the largest of all, is left out of it so that the tolerance stays as tight.
  const double scale = std::max({applied, deposited + fixed, returned});
  EXPECT_GT(deposited, 0.0);
  EXPECT_GT(septic, 0.0);
  EXPECT_GT(uptake, 0.0);
  EXPECT_GT(losses, 0.0);
  EXPECT_LT(std::abs(residual), 0.01 * scale)
      << "applied " << applied << ", fixed " << fixed << ", deposited " << deposited << ", septic " << septic
      << ", returned " << returned
      << ", uptake " << uptake << ", losses " << losses << ", soil " << soil0 << " -> " << soil1;
}

TEST(ExampleBasinNutrients, PoolsStayNonNegativeNutrientsLeaveWithTheWaterAndTheSoilNitrogenBalances) {
  for (int p_model : {1, 0}) {
    SCOPED_TRACE(::testing::Message() << "mineral P model " << p_model);
    run_and_check(p_model);
  }
}

}  // namespace
}  // namespace zelm
