// Surface runoff by curve number and Green & Ampt, its lag, the half-hour rain fraction and
// the peak runoff rate.
#include <gtest/gtest.h>

#include <cmath>

#include "land/subbasin_command.hpp"
#include "land/surface_water.hpp"
#include "land_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

float retention(float cn) { return 25400.0f / cn - 254.0f; }

TEST(CurveNumberRunoff, MatchesThePublishedRunoffDepth) {
  // TR-55 (Urban Hydrology for Small Watersheds, 1986), Table 2-1: 5.0 in of rain on CN 80
  // give 2.89 in of runoff.
  auto s = testing::land_store();
  s->hru_daily_cn(1) = 80.0f;
  s->hru_day_precip_net = 5.0f * 25.4f;
  compute_curve_number_runoff(*s);
  EXPECT_NEAR(s->hru_surq_gen(1) / 25.4f, 2.89f, 0.005f);
}

TEST(CurveNumberRunoff, StartsAboveTheInitialAbstraction) {
  auto s = testing::land_store();
  s->hru_daily_cn(1) = 70.0f;
  const float ia = 0.2f * retention(70.0f);
  for (const float p : {ia * 0.5f, ia}) {
    s->hru_day_precip_net = p;
    compute_curve_number_runoff(*s);
    EXPECT_EQ(s->hru_surq_gen(1), 0.0f) << p;
  }
  s->hru_day_precip_net = ia * 1.01f;
  compute_curve_number_runoff(*s);
  EXPECT_GT(s->hru_surq_gen(1), 0.0f);
}

TEST(CurveNumberRunoff, AnUrbanHrusConnectedImperviousAreaRunsOffAboveAbout1Point04Mm) {
  struct Case {
    float p;
    bool runs_off;
  };
  // 0.2 x S(98) = 1.037 mm; the pervious part (CN 40) holds all of these.
  for (const Case c : {Case{1.0f, false}, Case{1.03f, false}, Case{1.05f, true}, Case{5.0f, true}}) {
    SCOPED_TRACE(c.p);
    auto s = testing::land_store();
    s->hru_urban_method(1) = 1;
    s->hru_urban_type(1) = 1;
    s->urb_connected_impervious_frac(1) = 0.4f;
    s->hru_daily_cn(1) = 40.0f;
    s->hru_day_precip_net = c.p;
    compute_curve_number_runoff(*s);
    const float si = retention(98.0f);
    const float qi = c.p > 0.2f * si ? (c.p - 0.2f * si) * (c.p - 0.2f * si) / (c.p + 0.8f * si) : 0.0f;
    EXPECT_EQ(s->hru_surq_gen(1) > 0.0f, c.runs_off);
    EXPECT_NEAR(s->hru_surq_gen(1), 0.4f * qi, 1e-6f);
  }
}

std::unique_ptr<State> green_ampt_store(int steps) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = steps});
  s->bsn_rain_runoff_route_option = 2;
  s->sol_ksat(1, 1) = 10.0f;
  s->sol_porosity(1, 1) = 0.45f;
  s->hru_ga_suction_mm(1) = 100.0f;
  s->hru_daily_cn(1) = 75.0f;
  return s;
}

TEST(GreenAmptRunoff, OnlyADayOfMoreThan12MmWetsTheNextDay) {
  for (const float total : {12.0f, 12.5f}) {
    SCOPED_TRACE(total);
    auto s = green_ampt_store(4);
    for (int k = 1; k <= 4; ++k) s->hru_step_precip(k, 1) = total / 4.0f;
    s->hru_precip(1) = total;
    reset_hru_daily_state(*s);
    compute_green_ampt_runoff(*s);
    EXPECT_EQ(s->hru_ga_wet_flag(1), total > 12.0f ? 1 : 0);
    if (total > 12.0f) {
      EXPECT_GT(s->hru_ga_rate_carry(1), 0.0f);
    }
  }
}

TEST(GreenAmptRunoff, AnAlmostTightSoilShedsAlmostAllPondedRain) {
  auto s = green_ampt_store(2);
  s->sol_ksat(1, 1) = 1e-4f;
  s->hru_daily_cn(1) = 95.0f;  // Ke = 0.001 mm/h
  s->hru_ga_wet_flag(1) = 1;   // yesterday was wet: the rate starts from the carry
  s->hru_ga_rate_carry(1) = 0.001f;
  for (int k = 1; k <= 2; ++k) s->hru_step_precip(k, 1) = 10.0f;
  s->hru_precip(1) = 20.0f;
  reset_hru_daily_state(*s);
  compute_green_ampt_runoff(*s);
  // Water balance of the day: runoff + infiltration = rain; infiltration is a few tenths at most.
  EXPECT_GT(s->hru_surq_gen(1), 19.5f);
  EXPECT_LE(s->hru_surq_gen(1), 20.0f);
  EXPECT_NEAR(s->hru_surq_gen(1), s->hru_day_step_surq(1) + s->hru_day_step_surq(2), 1e-5f);
}

TEST(GreenAmptRunoff, AFirstStepBelowTheStartingRateInfiltratesWhole) {
  auto s = green_ampt_store(2);
  s->hru_step_precip(1, 1) = 50.0f;  // 4.2 mm/h over 12 h: far below 2000 mm/h
  s->hru_precip(1) = 50.0f;
  reset_hru_daily_state(*s);
  compute_green_ampt_runoff(*s);
  EXPECT_EQ(s->hru_day_step_surq(1), 0.0f);
}

// A dry first step leaves nothing infiltrated, so the rate psi / F stays far above any rain:
// the 100 mm of step 2 all soak in. Ksat 10: Ke = 15.331435 mm/h, psi = 21.375 mm, and the
// carried rate after step 3 is Ke (21.375 / 100 + 1) = 18.608530 mm/h.
TEST(GreenAmptRunoff, RainAfterADryStepSoaksIn) {
  auto s = green_ampt_store(4);
  s->hru_step_precip(2, 1) = 100.0f;
  s->hru_precip(1) = 100.0f;
  reset_hru_daily_state(*s);
  compute_green_ampt_runoff(*s);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(s->hru_day_step_surq(k), 0.0f) << k;
  EXPECT_EQ(s->hru_surq_gen(1), 0.0f);
  EXPECT_NEAR(s->hru_ga_rate_carry(1), 18.608530f, 1e-4f);
}

TEST(GreenAmptRunoff, StepRunoffOfADryAndOfAWetStart) {
  // Ksat 1 mm/h, CN 75: Ke = 56.82 / (1 + 0.051 e^4.65) - 2 = 6.970869 mm/h. Six-hour steps of
  // 10, 100, 60 and 5 mm. Dry start (soil at half field capacity): psi = 0.95 x 0.5 x 0.45 x 100
  // = 21.375 mm, rate 2000 mm/h; the soil takes steps 1 and 2, ponds in step 3. Wet start:
  // psi = 0.001 x 0.95 x 0.45 x 100 = 0.04275 mm from a carried 5 mm/h; it ponds from step 2.
  // Ksat 4 mm/h: Ke = 56.82 x 4^0.286 / (1 + 0.051 e^4.65) - 2 = 11.335942 mm/h, with 90 mm in
  // step 3. The infiltration solved by substitution to 0.001 mm (short script of the same equations).
  struct Case {
    const char* name;
    float ksat;
    int wet;
    float rain3, step2, step3, carry;
  };
  for (const Case c : {Case{"dry start", 1.0f, 0, 60.0f, 0.0f, 11.453112f, 7.910669f},  // carry f(3) = Ke (psi / F + 1)
                       Case{"wet start", 1.0f, 1, 60.0f, 58.104537f, 18.149519f, 6.974048f},
                       Case{"dry start, Ksat 4", 4.0f, 0, 90.0f, 0.0f, 12.024612f, 12.624971f},
                       Case{"wet start, Ksat 4", 4.0f, 1, 90.0f, 31.896638f, 21.957574f, 11.339258f}}) {
    SCOPED_TRACE(c.name);
    auto s = green_ampt_store(4);
    s->sol_ksat(1, 1) = c.ksat;
    s->hru_ga_wet_flag(1) = c.wet;
    s->hru_ga_rate_carry(1) = 5.0f;
    const float rain[4] = {10.0f, 100.0f, c.rain3, 5.0f};
    for (int k = 1; k <= 4; ++k) s->hru_step_precip(k, 1) = rain[k - 1];
    s->hru_precip(1) = 115.0f + c.rain3;
    reset_hru_daily_state(*s);
    compute_green_ampt_runoff(*s);
    EXPECT_EQ(s->hru_day_step_surq(1), 0.0f);
    EXPECT_NEAR(s->hru_day_step_surq(2), c.step2, 2e-3f);
    EXPECT_NEAR(s->hru_day_step_surq(3), c.step3, 2e-3f);
    EXPECT_EQ(s->hru_day_step_surq(4), 0.0f);
    EXPECT_NEAR(s->hru_surq_gen(1), c.step2 + c.step3, 3e-3f);
    EXPECT_EQ(s->hru_ga_wet_flag(1), 1);
    EXPECT_NEAR(s->hru_ga_rate_carry(1), c.carry, 1e-4f);
  }
}

// An urban HRU: each step's impervious runoff is (rain - 6 mm of abstraction) x 0.4, none from
// the 5 mm step; the pervious part keeps 0.6 of its runoff (the dry Ksat 4 day above: 12.024612).
TEST(GreenAmptRunoff, AnUrbanHrusImperviousPartRunsOffEachStepAboveTheAbstraction) {
  auto s = green_ampt_store(4);
  s->sol_ksat(1, 1) = 4.0f;
  s->hru_urban_method(1) = 1;
  s->hru_urban_type(1) = 1;
  s->urb_connected_impervious_frac(1) = 0.4f;
  s->bsn_imp_abstraction_mm = 6.0f;
  const float rain[4] = {10.0f, 100.0f, 90.0f, 5.0f};
  for (int k = 1; k <= 4; ++k) s->hru_step_precip(k, 1) = rain[k - 1];
  s->hru_precip(1) = 205.0f;
  reset_hru_daily_state(*s);
  compute_green_ampt_runoff(*s);
  const float imperv[4] = {1.6f, 37.6f, 33.6f, 0.0f};
  const float perv[4] = {0.0f, 0.0f, 7.214767f, 0.0f};  // 0.6 x 12.024612
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(s->hru_day_step_imperv_surq(k), imperv[k - 1], 1e-5f);
    EXPECT_NEAR(s->hru_day_step_surq(k), perv[k - 1], 2e-3f);
  }
  EXPECT_NEAR(s->hru_surq_gen(1), 80.014767f, 3e-3f);
}

TEST(GreenAmptRunoff, ADayWithoutStepRainFallsBackToTheDailyMethodSpreadOverTheSteps) {
  auto s = green_ampt_store(4);
  s->hru_precip(1) = 60.0f;  // a generated day: no step amounts
  reset_hru_daily_state(*s);
  generate_surface_runoff(*s);
  auto daily = testing::land_store();
  daily->hru_daily_cn(1) = 75.0f;
  daily->hru_day_precip_net = 60.0f;
  compute_curve_number_runoff(*daily);
  ASSERT_GT(daily->hru_surq_gen(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_surq_gen(1), daily->hru_surq_gen(1));
  for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(s->hru_day_step_surq(k), daily->hru_surq_gen(1) / 4.0f);
}

TEST(RunoffLag, TheStoreBalancesAndAFractionOfOneReleasesEverything) {
  struct Case {
    const char* what;
    float frac, store, generated;
  };
  for (const Case c : {Case{"all released", 1.0f, 3.0f, 5.0f}, Case{"a third", 1.0f / 3.0f, 3.0f, 5.0f},
                       Case{"no runoff today", 0.5f, 3.0f, 0.0f}}) {
    SCOPED_TRACE(c.what);
    auto s = testing::land_store();
    s->hru_surlag_frac(1) = c.frac;
    s->hru_surq_lag_store(1, 1) = c.store;
    s->hru_surq_gen(1) = c.generated;
    lag_surface_runoff(*s);
    EXPECT_EQ(s->hru_day_surq_lag_prev_mm, c.store);
    // Balance: store before + generated = released + store after, to 1e-6 mm.
    EXPECT_NEAR(c.store + c.generated, s->hru_day_surq_cnt + s->hru_surq_lag_store(1, 1), 1e-6f);
    EXPECT_NEAR(s->hru_day_surq_cnt, c.frac * (c.store + c.generated), 1e-6f);
    if (c.frac == 1.0f) {
      EXPECT_EQ(s->hru_surq_lag_store(1, 1), 0.0f);
    }
  }
}

TEST(RunoffLag, StepsCarryTheStoreFromTheLastStepOfTheDayBefore) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 3});
  s->bsn_rain_runoff_route_option = 2;
  s->hru_surlag_frac(1) = 0.5f;
  s->hru_surq_lag_store_step(1, 3, 1) = 2.0f;
  const float generated[3] = {1.0f, 0.0f, 4.0f};
  for (int k = 1; k <= 3; ++k) s->hru_day_step_surq(k) = generated[k - 1];
  lag_surface_runoff(*s);
  // Step 1: (2 + 1) / 2; step 2: 1.5 / 2; step 3: (0.75 + 4) / 2.
  EXPECT_FLOAT_EQ(s->hru_day_step_surq(1), 1.5f);
  EXPECT_FLOAT_EQ(s->hru_day_step_surq(2), 0.75f);
  EXPECT_FLOAT_EQ(s->hru_day_step_surq(3), 2.375f);
  EXPECT_FLOAT_EQ(s->hru_surq_lag_store_step(1, 3, 1), 2.375f);
  EXPECT_FLOAT_EQ(s->hru_day_surq_lag_prev_mm, 2.375f);
  // Balance: 2 + 5 = released + 2.375, to 1e-6 mm.
  EXPECT_NEAR(7.0f, s->hru_day_surq_cnt + s->hru_surq_lag_store_step(1, 3, 1), 1e-6f);
}

// Water sent back to the surface after the lag has run joins the day's release, however little,
// and on sub-daily days each of the steps by an equal share.
TEST(RunoffLag, WaterReleasedLateJoinsTheDayAndItsSteps) {
  struct Case {
    int option, steps;
    float step_share;
  };
  for (const Case c : {Case{0, 4, 0.0f}, Case{2, 4, 0.125f}, Case{2, 1, 0.5f}}) {
    SCOPED_TRACE(::testing::Message() << "option " << c.option << ", " << c.steps << " steps");
    auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = c.steps});
    s->bsn_rain_runoff_route_option = c.option;
    s->hru_surq_gen(1) = 2.0f;
    s->hru_day_surq_cnt = 1.0f;
    release_runoff_today(*s, 0.5f);
    EXPECT_FLOAT_EQ(s->hru_surq_gen(1), 2.5f);
    EXPECT_FLOAT_EQ(s->hru_day_surq_cnt, 1.5f);
    for (int k = 1; k <= c.steps; ++k) EXPECT_FLOAT_EQ(s->hru_day_step_surq(k), c.step_share) << k;
    release_runoff_today(*s, -1.0f);  // nothing taken back
    EXPECT_FLOAT_EQ(s->hru_day_surq_cnt, 1.5f);
  }
}

TEST(HalfHourRain, FifteenMinuteWindowsCoverTheLeadingSlotAndAllButTheLastStep) {
  struct Case {
    const char* what;
    int wet_step;
    float fraction;
  };
  // 96 steps of 15 minutes, 2 mm in one step of a 4 mm day.
  for (const Case c : {Case{"first step", 1, 0.5f}, Case{"next-to-last step", 95, 0.5f},
                       Case{"last step: in no window", 96, 0.0f}}) {
    SCOPED_TRACE(c.what);
    auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 96, .step_slots = 97});
    s->bsn_rain_runoff_route_option = 2;
    s->hru_precip(1) = 4.0f;
    s->hru_day_precip_net = 4.0f;
    s->hru_day_step_rain(c.wet_step + 1) = 2.0f;
    compute_half_hour_rain_fraction(*s, 0);
    EXPECT_NEAR(s->hru_day_halfhr_frac, c.fraction, 1e-6f);
  }
}

TEST(HalfHourRain, CappedAt0Point99AndADryDayGetsTheSmallestShare) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 48, .step_slots = 49});
  s->bsn_rain_runoff_route_option = 2;
  s->hru_precip(1) = 2.0f;
  s->hru_day_step_rain(3) = 2.0f;
  compute_half_hour_rain_fraction(*s, 0);
  EXPECT_FLOAT_EQ(s->hru_day_halfhr_frac, 0.99f);
  s->hru_precip(1) = 0.01f;
  compute_half_hour_rain_fraction(*s, 0);
  EXPECT_FLOAT_EQ(s->hru_day_halfhr_frac, 0.02083f);
  s->hru_precip(1) = 0.012f;  // just above: the windows count
  s->hru_day_step_rain(3) = 0.006f;
  compute_half_hour_rain_fraction(*s, 0);
  EXPECT_FLOAT_EQ(s->hru_day_halfhr_frac, 0.5f);
}

TEST(HalfHourRain, DailyRainTakesTheMonthlyMeanOrADrawBetweenItsBounds) {
  auto s = testing::land_store();
  s->wgn_halfhr_frac(4, 1) = 0.2f;
  s->hru_day_precip_net = 30.0f;
  s->bsn_halfhr_frac_method = 1;
  compute_half_hour_rain_fraction(*s, 0);
  EXPECT_EQ(s->hru_day_halfhr_frac, 0.2f);
  s->bsn_halfhr_frac_method = 0;
  const float upper = 1.0f - std::exp(-125.0f / 35.0f);
  for (int d = 0; d < 50; ++d) {
    compute_half_hour_rain_fraction(*s, 0);
    EXPECT_GE(s->hru_day_halfhr_frac, 0.001f);
    EXPECT_LE(s->hru_day_halfhr_frac, upper);
  }
}

TEST(PeakRunoffRate, RationalFormulaValue) {
  // (1 - 0.7^(2 x 2.5)) x 10 mm / 2.5 h x 1 km2 / 3.6 = 0.9243667 m3/s.
  auto s = testing::land_store();
  s->hru_tc_hr(1) = 2.5f;
  s->hru_day_surq_cnt = 10.0f;
  s->hru_day_halfhr_frac = 0.3f;
  compute_peak_runoff_rate(*s, 0);
  EXPECT_NEAR(s->peak_rate, 0.9243667f, 1e-6f);
}

TEST(PeakRunoffRate, NoneWithoutAHalfHourShareAndMoreWithMore) {
  auto s = testing::land_store();
  s->hru_day_surq_cnt = 10.0f;
  s->hru_day_halfhr_frac = 0.0f;
  compute_peak_runoff_rate(*s, 0);
  EXPECT_EQ(s->peak_rate, 0.0f);
  float last = 0.0f;
  for (const float f : {0.1f, 0.3f, 0.6f}) {
    s->hru_day_halfhr_frac = f;
    compute_peak_runoff_rate(*s, 0);
    EXPECT_GT(s->peak_rate, last) << f;
    // The rational formula's ceiling: the whole runoff over tc (1 h) from 1 km2.
    EXPECT_LE(s->peak_rate, 10.0f / 3.6f);
    last = s->peak_rate;
  }
}

// On sub-daily days the released runoff is built from the steps: runoff that no step
// generated (irrigation runoff, the retention-irrigation water the profile could not hold)
// and the impervious runoff must pass through them, or it neither runs off nor infiltrates.
TEST(RunoffLag, OnSubDailyDaysEverythingGeneratedIsReleasedOrHeld) {
  struct Case {
    const char* what;
    int option;
    float irrigation_runoff, pumped_m3, fcimp;
    float generated;  // at least, mm
  };
  for (const Case c : {Case{"irrigation runoff", 2, 3.0f, 0.0f, 0.0f, 3.0f},
                       Case{"irrigation runoff, hourly routing", 3, 3.0f, 0.0f, 0.0f, 3.0f},
                       // 20 mm a step on a profile with 10 mm of room: 70 mm run off
                       Case{"retention-irrigation excess", 3, 0.0f, 20000.0f, 0.0f, 70.0f},
                       Case{"impervious runoff", 2, 0.0f, 0.0f, 0.4f, 7.9f}}) {
    SCOPED_TRACE(c.what);
    auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 4});
    s->bsn_rain_runoff_route_option = c.option;
    s->hru_surlag_frac(1) = 0.5f;
    s->hru_surq_lag_store_step(1, 4, 1) = 1.0f;
    s->hru_irr_runoff(1) = c.irrigation_runoff;
    if (c.pumped_m3 > 0.0f) {
      s->hru_ri_irrigated(1) = 1;
      s->bmp_ri_irr_area_km2(1) = 1.0f;
      s->sol_st(1, 1) = 140.0f;
      for (int k = 1; k <= 4; ++k) s->bmp_ri_step_pumped_m3(k) = c.pumped_m3;
    }
    if (c.fcimp > 0.0f) {
      s->hru_urban_method(1) = 1;
      s->hru_urban_type(1) = 1;
      s->urb_connected_impervious_frac(1) = c.fcimp;
      s->urb_impervious_frac(1) = c.fcimp;
      s->hru_tmp_av(1) = 12.0f;  // rain, not snow
      s->hru_tmp_mx(1) = 18.0f;
      s->hru_precip(1) = 20.0f;
      s->hru_step_precip(2, 1) = 10.0f;
      s->hru_step_precip(3, 1) = 10.0f;
    }
    reset_hru_daily_state(*s);
    route_surface_water(*s);
    ASSERT_GE(s->hru_surq_gen(1), c.generated - 1e-4f);
    float steps = 0.0f;
    for (int k = 1; k <= 4; ++k) steps += s->hru_day_step_surq(k) + s->hru_day_step_imperv_surq(k);
    // Balance: store before + generated = released + store after, and the steps hold the
    // release, to 1e-5 mm.
    EXPECT_NEAR(1.0f + s->hru_surq_gen(1), s->hru_day_surq_cnt + s->hru_surq_lag_store_step(1, 4, 1), 1e-5f);
    EXPECT_NEAR(steps, s->hru_day_surq_cnt, 1e-5f);
  }
}

}  // namespace
}  // namespace zelm
