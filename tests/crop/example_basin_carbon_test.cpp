// The example basin under each soil carbon model over its three years: the run completes,
// no soil pool goes negative or turns into a NaN, and carbon model 1 writes its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "route/routing.hpp"
#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Runs a fresh copy of the example basin for carbon models 1 and 2, after rewriting the model's
// line in its basin.bsn. The run's year-and-day step is wrapped so that, after each call of the
// routing commands, the pools are checked and the carbon fluxes summed while that day's values are
// still in the state. The totals are judged once the run has returned. The edit has to come before
// run_program, which takes the model from the file.
void set_carbon_model(const fs::path& dir, int model) {
  const fs::path file = dir / "basin.bsn";
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string all = text.str();
  // The match includes the padding and the value 0, so it fails if the example already selects
  // another model.
  const std::string line = "               0    | soil carbon model";
  const std::size_t at = all.find(line);
  ASSERT_NE(at, std::string::npos);
  all.replace(at, line.size(), "               " + std::to_string(model) + "    | soil carbon model");
  std::ofstream(file) << all;
}

// Pools of both models and the common ones; a NaN counts as bad too.
int bad_pools(const State& s) {
  // Counts values, not layers: two bad pools in one layer add 2. A NaN fails v >= 0, so the
  // negated test catches it where v < 0 would not.
  int bad = 0;
  for (int j = 1; j <= s.hru_total; ++j)
    for (int k = 1; k <= s.hru_layer_count(j); ++k)
      for (float v : {s.sol_no3(k, j), s.sol_nh4(k, j), s.sol_solp(k, j), s.sol_orgp(k, j), s.sol_fop(k, j),
                      s.sol_rsd(k, j), s.sol_fresh_orgn(k, j), s.sol_active_orgn(k, j), s.sol_stable_orgn(k, j),
                      s.sol_org_c_pct(k, j), s.sol_org_n_pct(k, j), s.sol_manure_c(k, j), s.sol_manure_n(k, j),
                      s.sol_manure_p(k, j), s.sol_LS(k, j), s.sol_LM(k, j), s.sol_LSC(k, j), s.sol_LMC(k, j),
                      s.sol_LSN(k, j), s.sol_LMN(k, j), s.sol_ls_lignin(k, j), s.sol_ls_lignin_c(k, j),
                      s.sol_ls_nonlignin_c(k, j), s.sol_BMC(k, j), s.sol_BMN(k, j), s.sol_HSC(k, j),
                      s.sol_HSN(k, j), s.sol_HPC(k, j), s.sol_HPN(k, j)})
        bad += !(v >= 0.0f);
  return bad;
}

// A file that cannot be opened gives an empty string, so a missing trace fails the header
// comparison.
std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream t;
  t << in.rdbuf();
  return t.str();
}

TEST(ExampleBasinCarbon, EachCarbonModelRunsThreeYearsWithoutANegativePool) {
  for (int model : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "carbon model " << model);
    testing::TestDirectory dir("example_carbon" + std::to_string(model));
    fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    set_carbon_model(dir.path(), model);
    auto s = std::make_unique<State>();
    s->files.capture_console();
    int bad = 0, days = 0;
    double respired = 0.0, carbon_lost = 0.0;
    RunOperations ops;
    ops.step_through_years_and_days = [&](State& run) {
      LoopServices sv;
      sv.execute_routing_commands = [&](State& t) {
        // This hook stands in for the routing step, so it must run the real commands itself, and
        // before the checks read their results.
        execute_routing_commands(t);
        bad += bad_pools(t);
        ++days;
        for (int j = 1; j <= t.hru_total; ++j) {
          // Weighting by hru_wshd_frac makes both sums watershed values, accumulated over the
          // days.
          respired += t.hru_wshd_frac(j) * t.rspc(j);
          carbon_lost += t.hru_wshd_frac(j) * (t.sedc(j) + t.surfq_c(j) + t.latc(j) + t.percc(j));
        }
      };
      step_through_years_and_days(run, sv);
    };
    ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();
    ASSERT_EQ(s->bsn_carbon_model, model);
    EXPECT_EQ(bad, 0);
    EXPECT_GE(days, 3 * 365);
    const std::string profile = read_file(dir.path() / "ravir_profile.txt");
    if (model == 1) {
      // A header and one record per land HRU and day.
      const auto lines = std::count(profile.begin(), profile.end(), '\n');
      EXPECT_EQ(profile.substr(0, profile.find('\n')), " year;day;hru;cmass;sol_rsd;mancmass");
      // With 7 HRUs and 1095 days this is 1 + 7665 = 7666 lines.
      EXPECT_EQ(lines, 1 + static_cast<long>(days) * s->hru_total);
      // The last HRU on the last day; the leading newline ties the match to the start of a record.
      EXPECT_NE(profile.find("\n2003;365;   7;"), std::string::npos);
      EXPECT_FALSE(fs::exists(dir.path() / "ravir_daily.txt"));
    } else {
      // A NaN on any day would carry through the sum and fail this too.
      EXPECT_GT(respired, 0.0);
      EXPECT_GT(carbon_lost, 0.0);
    }
  }
}

}  // namespace
}  // namespace zelm
