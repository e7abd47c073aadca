// The example basin's land phase over its three years: the subbasin slots, finite day values
// and the snow of the banded subbasin.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "route/routing.hpp"
#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Counts the values of the slots and of the HRU day arrays that are not finite.
int unsound_values(const State& s) {
  int bad = 0;
  for (int c = 1; c <= s.cmd_count; ++c) {
    if (s.icode(c) != 1) continue;
    for (int p = 1; p <= 33; ++p) bad += !std::isfinite(s.hyd_day(p, s.ic(c)));
    for (int k = 1; k <= s.dim.steps_per_day; ++k)
      for (int p = 1; p <= 33; ++p) bad += !std::isfinite(s.hyd_step(p, s.ic(c), k));
  }
  for (int j = 1; j <= s.hru_total; ++j) {
    const float v[] = {s.hru_wyld(j), s.hru_surq_gen(j), s.hru_surq_cnt(j), s.hru_sno(j), s.hru_canopy_storage_mm(j),
                       s.hru_surq_lag_store(1, j), s.hru_daily_cn(j), s.hru_sed_yield(j), s.sol_sw(j),
                       s.hru_cn_retention_et_mm(j), s.acc_hru_month(10, j)};
    for (float x : v) bad += !std::isfinite(x);
  }
  const float day[] = {s.hru_day_precip_net, s.hru_day_surq_cnt, s.hru_day_snomelt, s.hru_day_snofall,
                       s.hru_day_halfhr_frac, s.peak_rate, s.hru_day_et};
  for (float x : day) bad += !std::isfinite(x);
  for (int e = 1; e <= s.wshd_day_values.upper(1); ++e) bad += !std::isfinite(s.wshd_day_values(e));
  return bad;
}

TEST(ExampleBasinLand, ThreeYearsOfSubbasinSlotsWithFiniteValuesAndASeasonalSnowPack) {
  testing::TestDirectory dir("example_land");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  auto s = std::make_unique<State>();
  s->files.capture_console();
  int days = 0, unsound = 0, wet_days = 0, dry_slots_on_wet_days = 0, runoff_days = 0;
  int base_flow_days = 0, dry_slots_on_base_flow_days = 0;  // rainless days with ground-water flow
  float winter_snow = 0.0f, summer_snow = 0.0f;  // banded subbasin 3's HRUs
  RunOperations ops;
  ops.step_through_years_and_days = [&](State& run) {
    LoopServices sv;
    sv.execute_routing_commands = [&](State& t) {
      execute_routing_commands(t);
      ++days;
      unsound += unsound_values(t);
      for (int k = 1; k <= 3; ++k) {
        const int slot = k;  // each subbasin command writes the slot of its number
        // The add commands below take the flow components (surface, lateral, tile, ground
        // water) from their inputs, so the slot's surface part is read from the subbasin's sum.
        const float surface_m3 = t.sub_surq(k) * t.sub_area_km2(k) * 100.0f * 10.0f;
        if (t.sub_precip(k) > 20.0f) {
          ++wet_days;
          dry_slots_on_wet_days += !(t.hyd_day(2, slot) > 0.0f && surface_m3 > 0.0f);
        }
        runoff_days += surface_m3 > 1.0f;
        if (t.sub_precip(k) == 0.0f && t.sub_gw_q(k) > 0.0f) {
          ++base_flow_days;
          dry_slots_on_base_flow_days += !(t.hyd_day(2, slot) > 0.0f);
        }
      }
      const int first = t.sub_first_hru(3);
      float snow = 0.0f;
      for (int j = first; j < first + t.sub_hru_count(3); ++j) snow += t.hru_sno(j);
      if (t.month <= 3) winter_snow = std::max(winter_snow, snow);
      if (t.month >= 6 && t.month <= 9) summer_snow = std::max(summer_snow, snow);
    };
    step_through_years_and_days(run, sv);
  };
  ASSERT_EQ(run_program(*s, ops), 0) << s->files.console().text();
  EXPECT_EQ(days, 3 * 365);
  EXPECT_EQ(unsound, 0);
  EXPECT_GT(wet_days, 10);
  EXPECT_EQ(dry_slots_on_wet_days, 0);
  EXPECT_GT(base_flow_days, 300);
  EXPECT_EQ(dry_slots_on_base_flow_days, 0);
  EXPECT_GT(runoff_days, 30);
  EXPECT_GT(s->sub_band_elev_m(1, 3), 0.0f);  // subbasin 3 runs by band
  EXPECT_GT(winter_snow, 1.0f);
  EXPECT_LT(summer_snow, 0.1f * winter_snow);
}

}  // namespace
}  // namespace zelm
