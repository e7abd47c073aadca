// The subbasin command: the HRU day chain, its water-surface shortcut, the retention update,
// the water yield and the landscape-routing rows.
#include <gtest/gtest.h>

#include <string>

#include "../support/text_lines.hpp"
#include "io/file_table.hpp"
#include "land_fixture.hpp"
#include "land/subbasin_command.hpp"
#include "output/record_columns.hpp"
#include "route/routing.hpp"
#include "run/resets.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

class SubbasinCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 2});
    s->plt_code(1) = "WATR";
    s->plt_code(2) = "CORN";
    s->plt_max_lai(2) = 3.0f;
    s->plt_rue(2) = 30.0f;
    s->sub_heat_units_annual(1) = 2000.0f;
    for (int j = 1; j <= 2; ++j) {
      s->hru_tmp_av(j) = 12.0f;
      s->hru_tmp_mx(j) = 18.0f;
      s->hru_precip(j) = 6.0f;
      s->hru_canopy_max_mm(j) = 2.0f;
      s->hru_lai(j) = 3.0f;
    }
  }
  std::unique_ptr<State> s;
};

TEST_F(SubbasinCommand, AWaterSurfaceRunsOnlyTheShortChain) {
  s->hru_plant_id(1) = 1;  // WATR
  s->hru_plant_id(2) = 2;  // a crop
  s->hru_surq_cnt(1) = 7.0f;  // the runoff count the full chain would overwrite
  execute_subbasin_command(*s);
  // The water surface: no heat units, no interception, its runoff count left as it stood.
  EXPECT_EQ(s->phubase(1), 0.0f);
  EXPECT_EQ(s->hru_canopy_storage_mm(1), 0.0f);
  EXPECT_EQ(s->hru_surq_cnt(1), 7.0f);
  EXPECT_EQ(s->hru_crop_slot(1), 1);
  EXPECT_EQ(s->hru_crop_slot_plant(1, 1), 1);
  // The crop: heat units and a filled canopy.
  EXPECT_FLOAT_EQ(s->phubase(2), 12.0f / 2000.0f);
  EXPECT_FLOAT_EQ(s->hru_canopy_storage_mm(2), 2.0f);
  // Both were summed into the subbasin, and the loop left the HRU counter behind the last.
  EXPECT_FLOAT_EQ(s->sub_precip(1), 6.0f);
  EXPECT_EQ(s->current_hru, 3);
}

TEST_F(SubbasinCommand, AnHruWithoutLandCoverRunsTheFullChain) {
  s->hru_plant_id(1) = 0;
  execute_subbasin_command(*s);
  EXPECT_FLOAT_EQ(s->phubase(1), 12.0f / 2000.0f);
  EXPECT_EQ(s->hru_canopy_storage_mm(1), 0.0f);  // nothing to intercept on
}

TEST(PesticideWashOff, StartsAtATenthOfAnInch) {
  EXPECT_TRUE(rain_washes_foliage(2.54f));
  EXPECT_TRUE(rain_washes_foliage(10.0f));
  EXPECT_FALSE(rain_washes_foliage(2.53f));
  EXPECT_FALSE(rain_washes_foliage(0.0f));
}

TEST_F(SubbasinCommand, PlantEtRetentionIsCappedOnlyByMethodTwo) {
  struct Case {
    int method;
    float cap, expected;
  };
  // S = 100, Smax = 200, c = 0: S' = 100 + PET(0: no ET processes yet) - P 0 + flows 150 = 250.
  for (const Case c : {Case{1, 1.0f, 250.0f}, Case{2, 1.0f, 200.0f}, Case{2, 2.0f, 250.0f}, Case{0, 1.0f, 100.0f}}) {
    SCOPED_TRACE(c.method);
    s->bsn_cn_method = c.method;
    s->bsn_cn_retention_cap = c.cap;
    for (int j = 1; j <= 2; ++j) {
      s->hru_precip(j) = 0.0f;
      s->hru_cn_retention_et_mm(j) = 100.0f;
      s->hru_cn_smax_mm(j) = 200.0f;
      s->hru_latq(j) = 100.0f;
      s->hru_perc(j) = 50.0f;
    }
    s->current_hru = 1;
    execute_subbasin_command(*s);
    EXPECT_NEAR(s->hru_cn_retention_et_mm(1), c.expected, 1e-3f);
  }
}

TEST_F(SubbasinCommand, PlantEtRetentionGrowsWithTheDecayedPetAndTheFlowsAndShrinksWithTheRain) {
  // S = 100, Smax = 200, c = 1: S' = S + PET exp(-0.5) - P + Q + tile + lateral 100 + perc 50,
  // with the day's PET, net rain and runoff as the chain left them.
  struct Day {
    float pet, precip, surq, tile;
  };
  Day day{};
  s->probes.after_hru_day = [&day](State& t, int j) {
    if (j == 2) day = {t.hru_day_pet, t.hru_day_precip_net, t.hru_day_surq_cnt, t.hru_day_tile};
  };
  s->bsn_cn_method = 1;
  s->sub_cn_coef(1) = 1.0f;
  s->hru_plant_id(2) = 2;
  for (int j = 1; j <= 2; ++j) {
    s->hru_precip(j) = 30.0f;
    s->hru_solar(j) = 20.0f;
    s->hru_rad_max(j) = 25.0f;
    s->hru_rel_humidity(j) = 0.6f;
    s->hru_cn_retention_et_mm(j) = 100.0f;
    s->hru_cn_smax_mm(j) = 200.0f;
    s->hru_latq(j) = 100.0f;
    s->hru_perc(j) = 50.0f;
  }
  execute_subbasin_command(*s);
  ASSERT_GT(day.pet, 0.5f);
  ASSERT_GT(day.precip, 20.0f);
  ASSERT_GT(day.surq, 0.5f);
  const float want = 100.0f + day.pet * 0.6065307f - day.precip + day.surq + day.tile + 150.0f;  // exp(-0.5)
  EXPECT_NEAR(s->hru_cn_retention_et_mm(2), want, 1e-3f);
}

// An eroding rainy day of HRU 2 (40 mm on a 5 % slope, a soil rich in organic N and P).
void eroding_day(State& s) {
  s.plt_code(2) = "CORN";
  s.plt_max_lai(2) = 3.0f;
  s.plt_rue(2) = 30.0f;
  s.sub_heat_units_annual(1) = 2000.0f;
  s.hru_plant_id(2) = 2;
  for (int j = 1; j <= 2; ++j) {
    s.hru_tmp_av(j) = 12.0f;
    s.hru_tmp_mx(j) = 18.0f;
    s.hru_canopy_max_mm(j) = 2.0f;
    s.hru_lai(j) = 3.0f;
    s.hru_precip(j) = 40.0f;
    s.hru_usle_mult(j) = 1.0f;
    s.hru_usle_ls(j) = 1.0f;
    s.hru_usle_k(j) = 0.3f;
    s.hru_usle_p(j) = 1.0f;
    s.sol_fresh_orgn(1, j) = 50.0f;
    s.sol_active_orgn(1, j) = 100.0f;
    s.sol_stable_orgn(1, j) = 1000.0f;
    s.sol_orgp(1, j) = 50.0f;
    s.sol_actp(1, j) = 20.0f;
    s.sol_stap(1, j) = 80.0f;
    s.sol_bulk_density(1, j) = 1.3f;
    s.sol_depth_mm(1, j) = 300.0f;
    s.hru_slope(j) = 0.05f;
    s.hru_slope_len_m(j) = 50.0f;
    s.sol_ksat(1, j) = 10.0f;
    // A full shallow aquifer with nitrate and soluble P gives base flow loads.
    s.hru_sa_st(j) = 500.0f;
    s.hru_gw_q(j) = 2.0f;
    s.hru_gw_alpha_fact(j) = 0.95f;
    s.hru_sa_no3_kgha(j) = 50.0f;
    s.hru_gw_solp_mgl(j) = 0.5f;
  }
}

TEST_F(SubbasinCommand, EdgeOfFieldPracticesActByTheirSwitchesAndBookWhatTheyRemove) {
  auto plain = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 2});
  eroding_day(*plain);
  execute_subbasin_command(*plain);
  const float sed = plain->hru_sed_yield(2), orgn = plain->hru_orgn(2);
  const float sed_p = plain->hru_orgp(2) + plain->hru_sed_minp_act(2) + plain->hru_sed_minp_sta(2);
  ASSERT_GT(sed, 1.0f);
  ASSERT_GT(orgn, 0.01f);
  ASSERT_GT(sed_p, 0.01f);
  ASSERT_GT(plain->hru_no3_gw(2), 0.01f);
  ASSERT_GT(plain->hru_solp_gw(2), 0.001f);
  // What the practice can take: the tile loads pass it.
  const float n_loads = orgn + plain->hru_no3_surq(2) + plain->hru_no3_latq(2) + plain->hru_no3_gw(2);
  const float p_loads = sed_p + plain->hru_solp_surq(2) + plain->hru_solp_gw(2);

  struct Case {
    const char* what;
    float filter_on, width, practice_on, waterway_on;
    float sed_left;  // share of the plain day's sediment, or -1: less than the plain day's
    float n_booked, p_booked;
  };
  const Case cases[] = {
      // The area-ratio strip alone: the strip traps part of the sediment.
      {"area-ratio strip", 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f},
      // Half of the sediment and of every N and P load removed, and booked.
      {"removal practice", 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f * n_loads, 0.5f * p_loads},
      // A strip of any width without the area-ratio switch traps 0.3 of the loads; too
      // narrow to take nitrate, it removes no N but the organic N it traps.
      {"fixed-efficiency strip", 0.0f, 0.5f, 0.0f, 0.0f, 0.7f, 0.0f, 0.0f},
      // A waterway full to the brim with no transport capacity lets all the sediment settle.
      {"grassed waterway", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 2});
    eroding_day(*t);
    t->hru_filter_on(2) = c.filter_on;
    t->hru_filter_width_m(2) = c.width;
    t->hru_filter_area_ratio(2) = 40.0f;
    t->hru_filter_conc_frac(2) = 0.5f;
    t->hru_filter_chan_frac(2) = 0.25f;
    t->hru_filter_trap_eff(2) = 0.3f;  // acts only where the fixed-efficiency strip runs
    t->hru_practice_on(2) = c.practice_on;
    t->hru_waterway_on(2) = c.waterway_on;
    t->hru_waterway_rating(1, 2) = 1.0f;  // bankfull area 1 m2 carrying nothing
    t->hru_waterway_tc(2) = 1.0f;
    t->hru_practice_sed_pct(2) = t->hru_practice_partp_pct(2) = t->hru_practice_orgn_pct(2) = 50.0f;
    t->hru_practice_no3_pct(2) = t->hru_practice_solp_pct(2) = 50.0f;
    execute_subbasin_command(*t);
    if (c.sed_left < 0.0f) {
      EXPECT_LT(t->hru_sed_yield(2), 0.99f * sed);
      continue;
    }
    EXPECT_NEAR(t->hru_sed_yield(2), c.sed_left * sed, 1e-4f * sed);
    if (c.waterway_on > 0.0f) continue;
    if (c.practice_on > 0.0f) {
      EXPECT_NEAR(t->hru_day_practice_n, c.n_booked, 1e-4f * n_loads);
      EXPECT_NEAR(t->hru_day_practice_p, c.p_booked, 1e-4f * p_loads);
    } else {
      EXPECT_NEAR(t->hru_orgp(2), 0.7f * plain->hru_orgp(2), 1e-4f * sed_p);
    }
  }

  // Under the multi-pool model the eroded soil carries organic N from its own pools.
  auto century = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 2});
  eroding_day(*century);
  century->bsn_carbon_model = 2;
  for (int j = 1; j <= 2; ++j) {
    century->sol_HSN(1, j) = 800.0f;
    century->sol_HPN(1, j) = 200.0f;
    century->sol_LMN(1, j) = 20.0f;
    century->sol_LSN(1, j) = 30.0f;
  }
  execute_subbasin_command(*century);
  EXPECT_GT(century->hru_sed_yield(2), 1.0f);
  EXPECT_GT(century->hru_orgn(2), 0.01f);
}

TEST_F(SubbasinCommand, TheTillageCountOfTheMultiPoolModelEndsAfterThirtyDays) {
  s->bsn_carbon_model = 2;
  s->hru_tillage_flag(1) = 1;
  s->hru_tillage_days(1) = 29;
  execute_subbasin_command(*s);
  EXPECT_EQ(s->hru_tillage_flag(1), 1);
  EXPECT_EQ(s->hru_tillage_days(1), 30);
  execute_subbasin_command(*s);
  EXPECT_EQ(s->hru_tillage_flag(1), 0);
  EXPECT_EQ(s->hru_tillage_days(1), 0);
}

TEST_F(SubbasinCommand, WaterYieldAndItsSurfaceShare) {
  // A dry day on a full shallow aquifer: the yield is what the day releases to the stream,
  // base flow and deep return flow included, and the surface share is the runoff's part of it.
  s->hru_precip(1) = s->hru_precip(2) = 0.0f;
  for (int j = 1; j <= 2; ++j) {
    s->hru_sa_st(j) = 500.0f;
    s->hru_gw_q(j) = 2.0f;
    s->hru_gw_q_deep(j) = 1.0f;
    s->hru_da_st(j) = 100.0f;
    s->hru_gw_alpha_fact(j) = 0.95f;  // recessions of yesterday's flows
    s->hru_da_alpha_fact(j) = 0.99f;
  }
  execute_subbasin_command(*s);
  for (int j = 1; j <= 2; ++j) {
    SCOPED_TRACE(j);
    const float released = s->hru_latq(j) + s->hru_gw_q(j) + s->hru_gw_q_deep(j);
    EXPECT_GT(s->hru_gw_q(j) + s->hru_gw_q_deep(j), 0.0f);
    EXPECT_GE(s->hru_wyld(j), released);
    EXPECT_NEAR(s->hru_wyld(j), released, 1e-5f + 1e-5f * released);  // the lag floor aside
  }
  EXPECT_NEAR(s->hru_day_surq_frac, s->hru_day_surq_cnt / s->hru_wyld(2), 1e-6f);
}

TEST(SubbasinCommandSteps, ADayWithoutWaterYieldHasNoSurfaceShare) {
  // Sub-daily steps: the daily runoff lag's floor of 1e-6 mm does not apply, and a dry day
  // on a dry soil without aquifer yields nothing at all.
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 24});
  s->plt_code(1) = "CORN";
  s->sub_heat_units_annual(1) = 2000.0f;
  s->hru_tmp_av(1) = 12.0f;
  s->hru_tmp_mx(1) = 18.0f;
  s->hru_day_surq_frac = 0.4f;
  execute_subbasin_command(*s);
  EXPECT_EQ(s->hru_wyld(1), 0.0f);
  EXPECT_EQ(s->hru_day_surq_frac, 0.0f);
}

// The runoff share of yesterday's irrigation joins today's generated runoff; on a rainy day it
// must not be taken for rain that ran off, or as much rain as it holds would vanish: neither
// infiltrating nor running off.
TEST_F(SubbasinCommand, IrrigationRunoffDoesNotKeepTheRainFromInfiltrating) {
  struct Day {
    float precip, infil, surq_gen, soil_water;
  };
  auto day = [](float precip, float irrigation_runoff) {
    auto t = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1});
    t->plt_code(1) = "CORN";
    t->hru_plant_id(1) = 0;  // bare: all the rain reaches the surface
    t->sub_heat_units_annual(1) = 2000.0f;
    t->hru_tmp_av(1) = 12.0f;
    t->hru_tmp_mx(1) = 18.0f;
    t->hru_precip(1) = precip;
    t->hru_irr_runoff(1) = irrigation_runoff;
    execute_subbasin_command(*t);
    return Day{t->hru_day_precip_net, t->hru_day_infil, t->hru_surq_gen(1), t->sol_sw(1)};
  };
  for (const float precip : {2.0f, 6.0f, 40.0f}) {
    SCOPED_TRACE(precip);
    const Day dry_field = day(precip, 0.0f), irrigated = day(precip, 3.0f);
    ASSERT_GT(dry_field.infil, 0.0f);
    EXPECT_FLOAT_EQ(irrigated.infil, dry_field.infil);
    EXPECT_NEAR(irrigated.surq_gen, dry_field.surq_gen + 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(irrigated.soil_water, dry_field.soil_water);
    EXPECT_NEAR(irrigated.infil + irrigated.surq_gen, irrigated.precip + 3.0f, 1e-4f);
  }
}

TEST(LandscapeRouting, UsesTheFourRowsBehindTheCommandsAndWritesTheCommandsOwnSlot) {
  auto s = testing::land_store({.subbasins = 2, .hrus_per_subbasin = 2, .hydrographs = 14, .groups = 2});
  s->cmd_count = 3;
  s->sub_landscape_routing(2) = 1;
  const int s0 = 3 + 4 * 2 - 4;  // 7: rows and slots 7 to 10
  // Stale values in the internal slots, which the group commands overwrite, and another
  // command's slot 2, which they must leave alone.
  for (int p = 1; p <= 33; ++p) {
    s->hyd_day(p, s0 + 1) = static_cast<float>(p);
    s->hyd_day(p, s0 + 2) = 0.0f;
    s->hyd_day(p, 2) = -1.0f;
  }
  s->sub_hru_count(1) = 0;
  testing::select_subbasin(*s, 2, 5);
  for (int j = 3; j <= 4; ++j) {
    s->hru_slope_len_m(j) = j == 3 ? 40.0f : 60.0f;
    s->hru_slope(j) = j == 3 ? 0.02f : 0.04f;
    s->hru_usle_k(j) = 0.3f;
    s->grp_hru_frac(2, j) = 0.5f;
  }
  s->grp_area_km2(2, 1) = 1.0f;
  execute_subbasin_command(*s);

  struct Row {
    int row, inum1, inum2, inum3, ic;
  };
  for (const Row r : {Row{s0, 1, 2, 0, s0}, Row{s0 + 1, 2, 2, 0, s0 + 1}, Row{s0 + 2, 2, s0, 2, s0 + 2},
                      Row{s0 + 3, s0 + 2, s0 + 1, 0, s0 + 3}}) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(s->inum1(r.row), r.inum1);
    EXPECT_EQ(s->inum2(r.row), r.inum2);
    EXPECT_EQ(s->inum3(r.row), r.inum3);
    EXPECT_EQ(s->ic(r.row), r.ic);
  }
  EXPECT_EQ(s->current_subbasin, 2);
  EXPECT_FLOAT_EQ(s->grp_area_km2(2, 2), 2.0f);
  EXPECT_FLOAT_EQ(s->grp_slope_length_m(2, 2), 50.0f);
  EXPECT_FLOAT_EQ(s->grp_slope(2, 2), 0.03f);
  EXPECT_FLOAT_EQ(s->grp_usle_k(2, 2), 0.3f);
  EXPECT_FLOAT_EQ(s->grp_width(2, 2), 1.0f / 50.0f);
  EXPECT_EQ(s->grp_capacity_coef(2, 2), 50.0f);
  // The result, the sum of the run-on command's and the lowland group's slots, lands in the
  // command's own slot 5; slot 2 belongs to another command.
  for (int p = 1; p <= 33; ++p) {
    EXPECT_EQ(s->hyd_day(p, 5), s->hyd_day(p, s0 + 3)) << p;
    EXPECT_EQ(s->hyd_day(p, 2), -1.0f) << p;
  }
  EXPECT_NEAR(s->hyd_day(2, 5), s->hyd_day(2, s0 + 1) + s->hyd_day(2, s0 + 2), 1e-3f);
}

TEST(DailyReset, SeedsTheDayFromThePrecipitationAndClearsOnlyTheHrusOwnStepSediment) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 2, .steps = 4});
  s->current_hru = 1;
  s->hru_precip(1) = 8.0f;
  for (int k = 1; k <= 4; ++k) {
    s->hru_step_precip(k, 1) = static_cast<float>(k);
    s->hru_step_sed_t(k, 1) = 1.0f;
    s->hru_step_sed_t(k, 2) = 2.0f;
  }
  s->hru_surq_lag_store_step(2, 4, 1) = 0.5f;  // sediment the step lag carries into today
  s->hru_day_step_rain(6) = 9.0f;              // a slot past the day's steps
  s->hru_day_surq_cnt = 3.0f;
  s->hru_day_latq_to_pnd = 1.0f;
  s->pnd_day_sed_in_t = 1.0f;
  s->hru_day_step_surq(2) = 1.0f;
  reset_hru_daily_state(*s);
  EXPECT_EQ(s->hru_day_precip_net, 8.0f);
  EXPECT_EQ(s->hru_day_step_rain(1), 0.0f);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(s->hru_day_step_rain(k + 1), static_cast<float>(k));
  EXPECT_EQ(s->hru_day_step_rain(6), 0.0f);
  EXPECT_EQ(s->hru_day_surq_cnt, 0.0f);
  EXPECT_EQ(s->hru_day_latq_to_pnd, 0.0f);
  EXPECT_EQ(s->pnd_day_sed_in_t, 0.0f);
  EXPECT_EQ(s->hru_day_step_surq(2), 0.0f);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(s->hru_step_sed_t(k, 1), 0.0f);
    EXPECT_EQ(s->hru_step_sed_t(k, 2), 2.0f);
  }
  EXPECT_EQ(s->hru_surq_lag_store_step(2, 4, 1), 0.5f);
}

TEST(DailyReset, ADailyRunHasOnlyTheLeadingSlotAndItIsZero) {
  auto s = testing::land_store();
  s->hru_precip(1) = 0.0f;
  s->hru_day_step_rain(1) = 4.0f;
  reset_hru_daily_state(*s);
  EXPECT_EQ(s->hru_day_precip_net, 0.0f);
  EXPECT_EQ(s->hru_day_step_rain(1), 0.0f);
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

TEST(CommandLoop, RunsTheSubbasinRowsInOrderAndStopsAtTheFirstEmptyRow) {
  auto s = testing::land_store({.subbasins = 3, .hrus_per_subbasin = 1});
  for (int j = 1; j <= 3; ++j) s->hru_latq(j) = static_cast<float>(j);
  s->icode(2) = 0;  // subbasin 3's row lies behind the end of the list
  s->cmd_count = 4;
  execute_routing_commands(*s);
  EXPECT_GT(s->hyd_day(2, 1), 0.0f);
  EXPECT_EQ(s->hyd_day(2, 2), 0.0f);
  EXPECT_EQ(s->hyd_day(2, 3), 0.0f);
  EXPECT_EQ(s->cmd_index, 2);  // the closing row
}

// An irrigation the plant cycle's operations perform comes after the day's percolation: it is
// booked, drawn and printed on its day and reaches the soil in the next day's percolation,
// never lost and never printed twice.
TEST(IrrigationAfterPercolation, ReachesTheSoilTheNextDay) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1});
  s->sub_heat_units_annual(1) = 2000.0f;
  // The year's schedule is done, so only the plant cycle's call of the scheduler runs; it
  // finds a 20 mm irrigation from outside the watershed due today (day 100).
  s->hru_ops_year_done(1) = 1;
  s->hru_op_count(1) = 1;
  s->hru_next_op(1) = 1;
  s->ops_code(1, 1) = 2;
  s->ops_day(1, 1) = 100;
  s->ops_param2(1, 1) = 5;
  s->ops_param4(1, 1) = 20.0f;
  s->ops_param6(1, 1) = 1.0f;
  // The daily HRU record with the irrigation column only.
  s->files.capture_console();
  s->files.open_memory_output(FileRole::output_hru, 0, "output.hru");
  s->pass_number = 1;
  s->run_print_code = 1;
  s->run_hru_print_count = 1;
  s->run_hru_print_list(1) = 1;
  s->run_hru_print_var_count = 1;
  s->run_hru_print_vars(1) = 4;
  const auto soil = [&] {
    double w = 0.0;
    for (int l = 1; l <= s->hru_layer_count(1); ++l) w += s->sol_st(l, 1);
    return w;
  };
  const double soil_before = soil();
  double out = 0.0, day_start = soil_before;
  const float enters[] = {0.0f, 20.0f};  // what reaches the profile on each day, mm
  for (int day = 100; day <= 101; ++day) {
    SCOPED_TRACE(day);
    reset_daily_state(*s);
    s->day_of_year = day;
    s->hru_tmp_av(1) = 12.0f;
    s->hru_tmp_mx(1) = 18.0f;
    execute_subbasin_command(*s);
    const double left = s->hru_perc(1) + s->hru_latq(1) + s->hru_day_tile + s->hru_day_et;
    out += left;
    // The day's soil balance: start + what entered = end + what left, to 1e-4 mm.
    EXPECT_NEAR(day_start + enters[day - 100], soil() + left, 1e-4);
    day_start = soil();
    EXPECT_EQ(s->hru_irr_mm(1), 0.0f);  // the day's own application is spent
    if (day == 100) {
      ASSERT_NEAR(s->acc_hru_month(22, 1), 20.0f, 1e-5f);   // applied and booked today
      EXPECT_NEAR(s->hru_irr_carry_mm(1), 20.0f, 1e-5f);  // waiting for the soil
    }
  }
  EXPECT_EQ(s->hru_irr_carry_mm(1), 0.0f);
  EXPECT_NEAR(s->acc_hru_month(22, 1), 20.0f, 1e-5f);  // booked once
  // Balance over the two days: soil before + irrigation booked = soil after + what left the
  // profile, to 1e-4 mm.
  EXPECT_NEAR(soil_before + s->acc_hru_month(22, 1), soil() + out, 1e-4);
  EXPECT_GT(soil(), soil_before + 15.0);
  // The irrigation column shows the application once, on the day it was applied.
  const auto lines = testing::lines_of(s->files.find_output(FileRole::output_hru)->text());
  ASSERT_EQ(lines.size(), 2u);
  const auto irrigation = [](const std::string& line) {
    return std::stod(line.substr(static_cast<std::size_t>(hru_value_start(1, false) - 1), 10));
  };
  EXPECT_NEAR(irrigation(lines[0]), 20.0, 1e-3);
  EXPECT_EQ(irrigation(lines[1]), 0.0);
}

}  // namespace
}  // namespace zelm
