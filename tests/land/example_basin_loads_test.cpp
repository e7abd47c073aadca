// The example basin's HRU loads over its three years: the septic biozone of HRU 7 and its
// "septic.out" records, the curb build-up of the residential HRU 2, and a pesticide placed
// in the forest soil of HRU 6 decaying and moving down the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "route/routing.hpp"
#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

TEST(ExampleBasinLoads, SepticUrbanAndPesticideProcessesRunEveryDay) {
  testing::TestDirectory dir("example_loads");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  constexpr int septic_hru = 7, urban_hru = 2, forest_hru = 6;
  std::vector<std::pair<int, int>> active_days;  // year and day of the biozone's printed active days
  int washoff_days = 0, dry_days = 0;
  float placed = 0.0f, deepest_seen = 0.0f;
  int pesticide = 0;
  RunOperations ops;
  ops.step_through_years_and_days = [&](State& run) {
    LoopServices sv;
    sv.execute_routing_commands = [&](State& t) {
      const int status = t.hru_sep_status(septic_hru);
      const float buildup = t.hru_urban_buildup_days(urban_hru);
      if (placed == 0.0f) {
        pesticide = t.pst_used_count >= 1 ? 1 : 0;
        if (pesticide > 0) {
          t.hru_pest_flag(forest_hru) = 1;
          placed = t.sol_pst_kgha(pesticide, 1, forest_hru) += 2.0f;
        }
      }
      execute_routing_commands(t);
      const int bz = t.hru_sep_bz_layer(septic_hru);
      if (status == 1 && t.year_index > t.run_skip_years && t.sol_tmp(bz, septic_hru) > 0.0f &&
          t.calendar_year >= t.hru_sep_start_year(septic_hru))
        active_days.emplace_back(t.calendar_year, t.day_of_year);
      const float now = t.hru_urban_buildup_days(urban_hru);
      washoff_days += now < buildup;
      dry_days += now == buildup + 1.0f;
      if (pesticide > 0)
        for (int l = 2; l <= t.hru_layer_count(forest_hru); ++l)
          deepest_seen = std::max(deepest_seen, t.sol_pst_kgha(pesticide, l, forest_hru));
    };
    step_through_years_and_days(run, sv);
  };
  auto s = std::make_unique<State>();
  s->files.capture_console();
  ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();

  // One record per active day after the warm-up year, in its columns.
  std::ifstream in(dir.path() / "septic.out");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 15), "  HRU YEAR  DAY");
  std::vector<std::pair<int, int>> printed;
  for (std::size_t k = 2; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    if (l.size() != 15u + 17u * 15u) continue;
    EXPECT_EQ(std::stoi(l.substr(0, 5)), septic_hru);
    printed.emplace_back(std::stoi(l.substr(5, 5)), std::stoi(l.substr(10, 5)));
    for (int c = 0; c < 17; ++c) EXPECT_EQ(l[15 + 15 * c + 11], 'E') << l;
  }
  EXPECT_GT(active_days.size(), 300u);
  EXPECT_EQ(printed, active_days);

  // The residential HRU's curbs build up on dry days and are washed by runoff.
  EXPECT_GT(dry_days, 200);
  EXPECT_GT(washoff_days, 5);

  // The placed pesticide decays and moves below the top layer.
  ASSERT_GT(pesticide, 0);
  float left = s->hru_pst_on_plant(pesticide, forest_hru);
  for (int l = 1; l <= s->hru_layer_count(forest_hru); ++l) left += s->sol_pst_kgha(pesticide, l, forest_hru);
  EXPECT_LT(left, 0.5f * placed);
  EXPECT_GT(deepest_seen, 0.0f);
  EXPECT_GT(s->wshd_pst_decay(pesticide), 0.0f);
}

}  // namespace
}  // namespace zelm
