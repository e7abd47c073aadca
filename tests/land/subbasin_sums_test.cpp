// The subbasin sums: the slot's water against its HRUs' yields, the unit-hydrograph carry,
// the step outflows, the warm-up years and the hourly air temperature.
#include <gtest/gtest.h>

#include <cmath>

#include "land/subbasin_command.hpp"
#include "land_fixture.hpp"
#include "run/resets.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// The HRUs' water yields x area, m3.
double hru_water_m3(const State& s, int first, int n) {
  double m3 = 0.0;
  for (int j = first; j < first + n; ++j) m3 += static_cast<double>(s.hru_wyld(j)) * s.hru_area_ha(j) * 10.0;
  return m3;
}

class SubbasinSums : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 3});
    // Unequal HRUs: areas 50, 100 and 250 ha of a 400 ha subbasin.
    const float ha[3] = {50.0f, 100.0f, 250.0f};
    s->wshd_area_ha = 400.0f;
    s->sub_wshd_frac(1) = 1.0f;
    for (int j = 1; j <= 3; ++j) {
      s->hru_area_ha(j) = ha[j - 1];
      s->hru_area_km2(j) = ha[j - 1] / 100.0f;
      s->hru_sub_frac(j) = ha[j - 1] / 400.0f;
      s->hru_wshd_frac(j) = ha[j - 1] / 400.0f;
      s->hru_precip(j) = 0.0f;
      s->hru_latq(j) = 1.0f * static_cast<float>(j);
      s->hru_gw_q(j) = 0.5f;
      s->hru_surq_lag_store(1, j) = 2.0f * static_cast<float>(j);  // released today
    }
  }
  std::unique_ptr<State> s;
};

TEST_F(SubbasinSums, SlotWaterIsTheAreaWeightedSumOfTheHruYields) {
  struct Case {
    const char* what;
    float plant_frac;
  };
  // The vegetated share would scale the water: none of these may change it.
  for (const Case c : {Case{"every HRU has a plant", 1.0f}, Case{"one HRU without a plant", 0.875f},
                       Case{"no HRU with a plant", 0.0f}}) {
    SCOPED_TRACE(c.what);
    reset_daily_state(*s);
    for (int j = 1; j <= 3; ++j) s->hru_surq_lag_store(1, j) = 2.0f * static_cast<float>(j);
    s->sub_plant_frac(1) = c.plant_frac;
    s->current_hru = 1;
    execute_subbasin_command(*s);
    const double expected = hru_water_m3(*s, 1, 3);
    ASSERT_GT(expected, 1000.0);
    // Balance: slot water = sum of HRU yield x area, to 1e-5 of it.
    EXPECT_NEAR(s->hyd_day(2, 1), expected, 1e-5 * expected);
    EXPECT_NEAR(s->hyd_day(29, 1) + s->hyd_day(30, 1) + s->hyd_day(31, 1) + s->hyd_day(32, 1), expected,
                1e-5 * expected);
    EXPECT_NEAR(s->sub_sw(1), 50.0f, 1e-4f);  // every HRU holds 50 mm
  }
}

TEST_F(SubbasinSums, TheRunTotalsAddTheSlotEveryDay) {
  s->current_hru = 1;
  execute_subbasin_command(*s);
  const float day1 = s->hyd_day(2, 1);
  reset_daily_state(*s);
  s->current_hru = 1;
  execute_subbasin_command(*s);
  EXPECT_NEAR(s->hyd_run_totals(1, 1), day1 + s->hyd_day(2, 1), 1e-3f);
}

TEST_F(SubbasinSums, WarmUpYearsWriteTheSlotButNoMonthlySums) {
  s->run_skip_years = 1;  // year_index 1 is a warm-up year
  execute_subbasin_command(*s);
  EXPECT_GT(s->hyd_day(2, 1), 0.0f);
  for (int e = 1; e <= 18; ++e) EXPECT_EQ(s->acc_sub_month(e, 1), 0.0f) << e;
  for (int e = 1; e <= 73; ++e) EXPECT_EQ(s->acc_hru_month(e, 1), 0.0f) << e;
  s->run_skip_years = 0;
  reset_daily_state(*s);
  s->current_hru = 1;
  execute_subbasin_command(*s);
  EXPECT_NEAR(s->acc_sub_month(4, 1), s->sub_wyld(1), 1e-6f);
  EXPECT_NEAR(s->acc_hru_month(10, 1), s->hru_wyld(1), 1e-6f);
}

TEST(SubbasinSlot, BacteriaAreCountsPerCubicMetreOfSlotWater) {
  struct Case {
    const char* what;
    float gw_mm, bacteria_m3, temperature;
  };
  // 100 ha: 1000 counts/ha over 4 mm (4000 m3) are 25 per m3; 1e-4 mm is 0.1 m3, too little
  // for a concentration, and a yield of 0.1 mm or less has no temperature.
  for (const Case c : {Case{"4 mm", 4.0f, 25.0f, 0.75f * 12.0f + 5.0f}, Case{"0.1 m3", 1e-4f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.what);
    auto s = testing::land_store();
    s->sub_hru_index = 1;
    s->hru_tmp_av(1) = 12.0f;
    s->hru_wyld(1) = c.gw_mm;
    s->hru_day_bactp_surq = 600.0f;
    s->hru_day_bactp_sed = 400.0f;
    sum_hru_into_subbasin(*s);
    EXPECT_NEAR(s->hyd_day(18, 1), c.bacteria_m3, 1e-4f);
    EXPECT_NEAR(s->hyd_day(1, 1), c.temperature, 1e-5f);
  }
}

// Soluble P leaves the HRU with its runoff, its ground water and its tile flow, and all of it
// reaches the slot: 0.17 kg/ha over 100 ha.
TEST(SubbasinSlot, SolublePFromRunoffGroundWaterAndTileFlowReachesTheSlot) {
  auto s = testing::land_store();
  s->sub_hru_index = 1;
  s->hru_wyld(1) = 5.0f;
  s->hru_solp_surq(1) = 0.1f;
  s->hru_solp_gw(1) = 0.05f;
  s->hru_solp_tile(1) = 0.02f;
  sum_hru_into_subbasin(*s);
  EXPECT_NEAR(s->hyd_day(7, 1), 17.0f, 1e-4f);
  reset_daily_state(*s);
  EXPECT_EQ(s->hru_solp_tile(1), 0.0f);
  EXPECT_EQ(s->sub_solp_tile(1), 0.0f);
}

TEST(SubbasinSteps, RunoffRoutedPastTheLastStepIsReleasedTheNextDay) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 4});
  s->sub_uh_len(1) = 3;
  s->sub_uh(1, 1) = 0.2f;
  s->sub_uh(1, 2) = 0.5f;
  s->sub_uh(1, 3) = 0.3f;
  s->sub_hru_index = 1;
  s->hru_day_step_surq(4) = 1.0f;  // all of day 1's runoff in its last step
  s->hru_wyld(1) = 1.0f;           // the HRU's yield is that runoff
  sum_hru_into_subbasin(*s);
  EXPECT_FLOAT_EQ(s->sub_step_surq(1, 4), 0.2f);
  EXPECT_FLOAT_EQ(s->sub_uh_surq_carry(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(s->sub_uh_surq_carry(1, 2), 0.3f);
  const float day1 = s->sub_step_surq(1, 1) + s->sub_step_surq(1, 2) + s->sub_step_surq(1, 3) + 0.2f;

  reset_daily_state(*s);
  s->hru_day_step_surq.fill(0.0f);
  s->hru_wyld(1) = 0.0f;
  sum_hru_into_subbasin(*s);
  EXPECT_FLOAT_EQ(s->sub_step_surq(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(s->sub_step_surq(1, 2), 0.3f);
  EXPECT_EQ(s->sub_uh_surq_carry(1, 1), 0.0f);
  float day2 = 0.0f;
  for (int k = 1; k <= 4; ++k) day2 += s->sub_step_surq(1, k);
  // Balance of the convolution: the step runoff leaves over the two days, to 1e-6 mm.
  EXPECT_NEAR(day1 + day2, 1.0f, 1e-6f);
}

TEST(SubbasinSteps, BaseFlowIsSpreadEvenlyOrAfterTheSubbasinsStepRain) {
  struct Case {
    const char* what;
    float beta, rain_step1, base;
    float step1, step2;  // outflow depth of steps 1 and 2, mm
  };
  // Two steps; base flow b of lateral + groundwater flow; rain only in step 1.
  for (const Case c : {Case{"rain-driven", 1.0f, 4.0f, 2.0f, 2.0f, 0.0f}, Case{"even", 0.0f, 4.0f, 2.0f, 1.0f, 1.0f},
                       Case{"half", 0.5f, 4.0f, 2.0f, 1.5f, 0.5f},
                       Case{"dry day: even", 1.0f, 0.1f, 2.0f, 1.0f, 1.0f},
                       Case{"little base flow: even", 1.0f, 4.0f, 0.1f, 0.05f, 0.05f}}) {
    SCOPED_TRACE(c.what);
    auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 2});
    s->BFLO_DIST = c.beta;
    s->sub_hru_index = 1;
    s->hru_latq(1) = c.base / 2.0f;
    s->hru_gw_q(1) = c.base / 2.0f;
    s->hru_wyld(1) = c.base;
    s->hru_step_precip(1, 1) = c.rain_step1;
    sum_hru_into_subbasin(*s);
    const float a10 = s->wshd_area_ha * 10.0f;
    EXPECT_NEAR(s->hyd_step(2, 1, 1) / a10, c.step1, 1e-6f);
    EXPECT_NEAR(s->hyd_step(2, 1, 2) / a10, c.step2, 1e-6f);
  }
}

TEST(SubbasinSteps, BaseFlowFollowsTheRainOfTheWholeSubbasinNotOfItsLastHru) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 2, .steps = 2});
  s->BFLO_DIST = 1.0f;
  s->hru_gw_q(1) = s->hru_gw_q(2) = 2.0f;
  s->hru_wyld(1) = s->hru_wyld(2) = 2.0f;
  s->hru_step_precip(1, 1) = 6.0f;  // only the first HRU had rain, in step 1
  for (s->sub_hru_index = 1, s->current_hru = 1; s->sub_hru_index <= 2; ++s->sub_hru_index, ++s->current_hru) {
    reset_hru_daily_state(*s);
    sum_hru_into_subbasin(*s);
  }
  const float a10 = s->wshd_area_ha * s->sub_wshd_frac(1) * 10.0f;
  EXPECT_NEAR(s->hyd_step(2, 1, 1) / a10, 2.0f, 1e-5f);
  EXPECT_NEAR(s->hyd_step(2, 1, 2) / a10, 0.0f, 1e-5f);
  // The steps hold the day's water, to 1e-5 of it.
  EXPECT_NEAR(s->hyd_step(2, 1, 1) + s->hyd_step(2, 1, 2), s->hyd_day(2, 1), 1e-5f * s->hyd_day(2, 1));
}

TEST(SubbasinSteps, AStepKeepsTheDaysBacteriaConcentrationAndShareOfTheLoads) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 2});
  s->sub_hru_index = 1;
  s->hru_gw_q(1) = 4.0f;
  s->hru_wyld(1) = 4.0f;
  s->hru_day_bactp_surq = 1000.0f;
  s->hru_no3_gw(1) = 2.0f;
  sum_hru_into_subbasin(*s);
  ASSERT_GT(s->hyd_day(18, 1), 0.0f);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(s->hyd_step(18, 1, k), s->hyd_day(18, 1));
    EXPECT_NEAR(s->hyd_step(6, 1, k), 0.5f * s->hyd_day(6, 1), 1e-3f);
    EXPECT_NEAR(s->hyd_step(2, 1, k), 0.5f * s->hyd_day(2, 1), 1e-2f);
  }
}

TEST(HourlyAirTemperature, FollowsACosineBetweenTheKeptMinimumAndMaximum) {
  auto s = testing::land_store();
  s->hru_tmp_mn(1) = 2.0f;
  s->hru_tmp_mx(1) = 20.0f;
  // Before hour 3 the kept values are still those of the start (0).
  EXPECT_EQ(hourly_air_temperature(*s, 1.0f, 1), 0.0f);
  // Hour 3 keeps today's minimum and sits at the bottom of the curve.
  EXPECT_NEAR(hourly_air_temperature(*s, 3.0f, 1), 2.0f, 1e-4f);
  EXPECT_NEAR(hourly_air_temperature(*s, 15.0f, 1), 20.0f, 1e-4f);
  EXPECT_NEAR(hourly_air_temperature(*s, 9.0f, 1), 11.0f, 1e-3f);  // halfway, cos(-pi/2) = 0
}

TEST(HourlyAirTemperature, StepsThatNeverEndAtHourThreeOrFifteenKeepTheStartingZero) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 205, .step_slots = 210});
  s->run_step_minutes = 7;
  s->hru_tmp_mn(1) = 5.0f;
  s->hru_tmp_mx(1) = 25.0f;
  for (int k = 1; k <= 205; ++k) hourly_air_temperature(*s, static_cast<float>(k * 7) / 60.0f, 1);
  EXPECT_EQ(s->hru_hour3_tmp_mn(1), 0.0f);
  EXPECT_EQ(s->hru_hour15_tmp_mx(1), 0.0f);
}

// What the steps of the slot carry against the day's values: the unit hydrograph may carry
// runoff and sediment into the next day, nothing else is held back.
TEST(SubbasinSteps, TheStepsCarryTheDaysWaterSedimentAndLoads) {
  struct Case {
    const char* what;
    int uh_len;
    float uh[2];
  };
  for (const Case c : {Case{"no delay", 1, {1.0f, 0.0f}}, Case{"half into the next step", 2, {0.5f, 0.5f}}}) {
    SCOPED_TRACE(c.what);
    // Two HRUs of 100 ha. HRU 1: 3 mm of step runoff, 1 mm lateral, 0.5 mm groundwater, 0.2 mm
    // tile and 0.3 mm deep-aquifer return flow (5 mm); 2 t of sediment, a quarter of it in its
    // steps. HRU 2: 1 mm groundwater and 0.4 mm deep return flow (1.4 mm) and 0.6 t of
    // sediment brought by lateral and groundwater flow, nothing in the steps.
    // The day: 0.5 x 5 + 0.5 x 1.4 = 3.2 mm on 200 ha, 6400 m3; 2.6 t; 300 kg nitrate.
    auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 2, .steps = 4});
    s->bsn_rain_runoff_route_option = 3;
    s->sub_uh_len(1) = c.uh_len;
    s->sub_uh(1, 1) = c.uh[0];
    s->sub_uh(1, 2) = c.uh[1];
    s->BFLO_DIST = 0.0f;
    for (s->sub_hru_index = 1, s->current_hru = 1; s->sub_hru_index <= 2; ++s->sub_hru_index, ++s->current_hru) {
      const int j = s->current_hru;
      reset_hru_daily_state(*s);
      if (j == 1) {
        s->hru_day_step_surq(3) = 2.0f;
        s->hru_day_step_surq(4) = 1.0f;
        s->hru_day_surq_cnt = 3.0f;
        s->hru_latq(1) = 1.0f;
        s->hru_gw_q(1) = 0.5f;
        s->hru_day_tile = 0.2f;
        s->hru_gw_q_deep(1) = 0.3f;
        s->hru_wyld(1) = 5.0f;
        s->hru_sed_yield(1) = 2.0f;
        s->hru_step_sed_t(3, 1) = 0.25f;
        s->hru_step_sed_t(4, 1) = 0.25f;
        s->hru_sed_sand(1) = 1.2f;
        s->hru_sed_silt(1) = 0.8f;
        s->hru_no3_gw(1) = 2.0f;
      } else {
        s->hru_gw_q(2) = 1.0f;
        s->hru_gw_q_deep(2) = 0.4f;
        s->hru_wyld(2) = 1.4f;
        s->hru_sed_yield(2) = 0.6f;
        s->hru_sed_sand(2) = 0.6f;
        s->hru_no3_gw(2) = 1.0f;
      }
      sum_hru_into_subbasin(*s);
    }
    const double a10 = s->wshd_area_ha * s->sub_wshd_frac(1) * 10.0;
    ASSERT_NEAR(s->hyd_day(2, 1), 6400.0f, 0.01f);
    ASSERT_NEAR(s->hyd_day(3, 1), 2.6f, 1e-6f);
    double water = 0, sed = 0, sand = 0, silt = 0, no3 = 0;
    for (int k = 1; k <= 4; ++k) {
      water += s->hyd_step(2, 1, k);
      sed += s->hyd_step(3, 1, k);
      sand += s->hyd_step(23, 1, k);
      silt += s->hyd_step(24, 1, k);
      no3 += s->hyd_step(6, 1, k);
    }
    double water_carried = 0, sed_carried = 0;
    for (int m = 1; m <= c.uh_len; ++m) {
      water_carried += s->sub_uh_surq_carry(1, m) * a10;
      sed_carried += s->sub_uh_sed_carry(1, m);
    }
    // Balance: the day's values (nothing carried in) = the steps + what the unit hydrograph
    // carries on, to 1e-6 of the day's water and sediment.
    EXPECT_NEAR(water + water_carried, 6400.0, 0.0064);
    EXPECT_NEAR(sed + sed_carried, 2.6, 2.6e-6);
    EXPECT_NEAR(no3, 300.0, 3e-4);
    if (c.uh_len == 1) {
      EXPECT_EQ(water_carried, 0.0);
      EXPECT_NEAR(sand, 1.8, 1.8e-6);
      EXPECT_NEAR(silt, 0.8, 0.8e-6);
    } else {
      EXPECT_GT(water_carried, 0.0);
    }
  }
}

}  // namespace
}  // namespace zelm
