#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "route/irrigation.hpp"
#include "route/reach_stages.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

struct Application {
  float depth, runoff_share;
};

struct ApplyCase {
  const char* name;
  int year_index;  // the run skips one warm-up year
  std::vector<Application> applications;
  float infiltrating, runoff, counted_mm;
  int counted;
};

TEST(ApplyIrrigationToHru, SplitsEachDepthAndCountsItOnlyAfterTheWarmUp) {
  const ApplyCase cases[] = {
      {"one application", 2, {{10.0f, 0.2f}}, 8.0f, 2.0f, 8.0f, 1},
      {"warm-up year: applied, not counted", 1, {{10.0f, 0.2f}}, 8.0f, 2.0f, 0.0f, 0},
      // A second source the same day adds its water instead of replacing the first.
      {"two sources one day", 2, {{10.0f, 0.2f}, {5.0f, 0.0f}}, 13.0f, 2.0f, 13.0f, 2},
      {"all runs off", 2, {{4.0f, 1.0f}}, 0.0f, 4.0f, 0.0f, 1},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = testing::routing_store(0);
    s->run_skip_years = 1;
    s->year_index = c.year_index;
    float applied = 0.0f;
    for (const Application& a : c.applications) {
      s->hru_cur_irr_runoff_frac(2) = a.runoff_share;
      apply_irrigation_to_hru(*s, 2, a.depth);
      applied += a.depth;
    }
    EXPECT_FLOAT_EQ(s->hru_irr_mm(2), c.infiltrating);
    EXPECT_FLOAT_EQ(s->hru_irr_runoff(2), c.runoff);
    // Every millimetre applied either infiltrates or runs off.
    EXPECT_NEAR(s->hru_irr_mm(2) + s->hru_irr_runoff(2), applied, 1e-5f);
    EXPECT_FLOAT_EQ(s->hru_irr_total_mm(2), c.counted_mm);
    EXPECT_FLOAT_EQ(s->acc_hru_month(22, 2), c.counted_mm);
    EXPECT_EQ(s->hru_irr_count(2), c.counted);
    // The neighbours are untouched.
    for (int other : {1, 3}) {
      EXPECT_EQ(s->hru_irr_mm(other), 0.0f);
      EXPECT_EQ(s->hru_irr_runoff(other), 0.0f);
    }
  }
}

// Reach 2 holding 50 000 m3 and releasing 100 000 m3 with 10 t of sediment (half of it silt);
// HRU 2 (100 ha) draws automatically on it, the others draw elsewhere.
std::unique_ptr<State> reach_irrigation_store(int steps = 0) {
  auto s = testing::routing_store(steps);
  s->hru_total = 3;
  s->year_index = 1;
  s->month = 7;
  s->bsn_rain_runoff_route_option = steps > 0 ? 3 : 0;
  testing::set_current(*s, {2, 4, 2, 1, 2});
  s->rch_storage_m3(2) = 50000.0f;
  s->rch_day_outflow_m3 = 100000.0f;
  s->rch_day_sed_out_t = 10.0f;
  s->rch_day_silt_out_t = 5.0f;
  s->rch_day_clay_out_t = 5.0f;
  for (int k = 1; k <= steps; ++k) {
    s->rch_step_outflow_m3(k) = 100000.0f / steps;
    s->rch_step_sed_out_t(k) = 10.0f / steps;
  }
  for (int i = 1; i <= 3; ++i) {
    s->hru_area_ha(i) = 100.0f;
    s->hru_auto_irr_source(i) = 1;
    s->hru_auto_irr_source_no(i) = i == 2 ? 2 : 3;
    s->hru_auto_irr_trigger(i) = 0.9f;
    s->hru_auto_irr_trigger_type(i) = 1;
    s->hru_water_stress_factor(i) = 0.5f;
    s->hru_auto_irr_max(i) = 25.0f;
    s->hru_auto_irr_eff(i) = 1.0f;
    s->hru_irr_max_mm(i) = 1000.0f;
    s->hru_irr_flow_frac(i) = 1.0f;
  }
  return s;
}

struct ReachCase {
  const char* name;
  void (*setup)(State&);
  float applied_mm;   // on HRU 2
  float storage_after, outflow_after;
};

TEST(IrrigateHrusFromReach, DepthLimitsAndTheWaterTaken) {
  const ReachCase cases[] = {
      // 25 mm on 100 ha: 25 000 m3, all from the storage.
      {"storage first", [](State&) {}, 25.0f, 25000.0f, 100000.0f},
      {"the outflow when storage runs short",
       [](State& s) { s.hru_auto_irr_max(2) = 80.0f; }, 80.0f, 0.0f, 70000.0f},
      {"negative largest depth is a volume in 10^4 m3: -2 on 100 ha is 20 mm",
       [](State& s) { s.hru_irr_max_mm(2) = -2.0f; }, 20.0f, 30000.0f, 100000.0f},
      {"an efficiency of 0.5 takes twice the volume",
       [](State& s) { s.hru_auto_irr_eff(2) = 0.5f; }, 25.0f, 0.0f, 100000.0f},
      {"an efficiency never set up counts as 1",
       [](State& s) { s.hru_auto_irr_eff(2) = 0.0f; }, 25.0f, 25000.0f, 100000.0f},
      {"outflow at the minimum flow irrigates nothing, whatever is stored",
       [](State& s) { s.hru_irr_min_flow_m3s(2) = 100000.0f / 86400.0f; }, 0.0f, 50000.0f, 100000.0f},
      // Above the minimum flow of 0.5 m3/s (43 200 m3) a tenth of the rest: 10.68 mm.
      {"share of the water above the minimum",
       [](State& s) {
         s.hru_irr_min_flow_m3s(2) = 0.5f;
         s.hru_irr_flow_frac(2) = 0.1f;
       },
       10.68f, 50000.0f - 10680.0f, 100000.0f},
      // The 10 680 m3 delivered would ask 13 350 m3 at an efficiency of 0.8, but the reach gives
      // no more than the share it may divert.
      {"the share binds over the efficiency's losses",
       [](State& s) {
         s.hru_irr_min_flow_m3s(2) = 0.5f;
         s.hru_irr_flow_frac(2) = 0.1f;
         s.hru_auto_irr_eff(2) = 0.8f;
       },
       10.68f, 50000.0f - 10680.0f, 100000.0f},
      {"a scheduled operation when the trigger is not reached",
       [](State& s) {
         s.hru_water_stress_factor(2) = 1.0f;
         s.hru_irr_op_today(2) = 1;
         s.hru_irr_op_source(2) = 1;
         s.hru_irr_op_source_no(2) = 2;
         s.hru_irr_op_amt(2) = 12.0f;
       },
       12.0f, 38000.0f, 100000.0f},
      {"a scheduled operation of no depth fills the profile to field capacity",
       [](State& s) {
         s.hru_water_stress_factor(2) = 1.0f;
         s.hru_irr_op_today(2) = 1;
         s.hru_irr_op_source(2) = 1;
         s.hru_irr_op_source_no(2) = 2;
         s.hru_fc_mm(2) = 30.0f;
       },
       30.0f, 20000.0f, 100000.0f},
      {"a scheduled depth of 1.2e-6 mm is its own, not the profile's capacity",
       [](State& s) {
         s.hru_water_stress_factor(2) = 1.0f;
         s.hru_irr_op_today(2) = 1;
         s.hru_irr_op_source(2) = 1;
         s.hru_irr_op_source_no(2) = 2;
         s.hru_irr_op_amt(2) = 1.2e-6f;
         s.hru_fc_mm(2) = 30.0f;
       },
       1.2e-6f, 50000.0f, 100000.0f},
      {"no share of the reach to divert: nothing applied, nothing counted",
       [](State& s) {
         s.hru_water_stress_factor(2) = 1.0f;
         s.hru_irr_op_today(2) = 1;
         s.hru_irr_op_source(2) = 1;
         s.hru_irr_op_source_no(2) = 2;
         s.hru_irr_op_amt(2) = 12.0f;
         s.hru_irr_flow_frac(2) = 0.0f;
       },
       0.0f, 50000.0f, 100000.0f},
      {"soil-water deficit trigger",
       [](State& s) {
         s.hru_auto_irr_trigger_type(2) = 2;
         s.hru_auto_irr_trigger(2) = 10.0f;
         s.hru_fc_mm(2) = 100.0f;
         s.sol_sw(2) = 85.0f;
       },
       25.0f, 25000.0f, 100000.0f},
      {"no trigger, no operation",
       [](State& s) { s.hru_water_stress_factor(2) = 1.0f; }, 0.0f, 50000.0f, 100000.0f},
      {"a stress trigger pays no heed to the soil-water deficit",
       [](State& s) {
         s.hru_water_stress_factor(2) = 1.0f;
         s.hru_fc_mm(2) = 100.0f;
         s.sol_sw(2) = 50.0f;
       },
       0.0f, 50000.0f, 100000.0f},
      // 0.012 m3 over 100 ha is 1.2e-5 mm; the sediment follows the water above 0.01 m3.
      {"an outflow of 0.012 m3 given whole takes its sediment along",
       [](State& s) {
         s.rch_storage_m3(2) = 0.0f;
         s.rch_day_outflow_m3 = 0.012f;
       },
       1.2e-5f, 0.0f, 0.0f},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = reach_irrigation_store();
    s->hru_auto_irr_source_no(1) = s->hru_auto_irr_source_no(3) = 3;
    c.setup(*s);
    irrigate_hrus_from_reach(*s);
    EXPECT_NEAR(s->hru_irr_mm(2), c.applied_mm, 1e-3f);
    // An application counts once; a scheduled one also once in the year's operation count.
    const bool applied = c.applied_mm > 0.0f;
    EXPECT_EQ(s->hru_irr_count(2), applied ? 1 : 0);
    EXPECT_EQ(s->hru_irr_counter(2), applied && s->hru_irr_op_today(2) == 1 && s->hru_water_stress_factor(2) >= 0.9f ? 1 : 0);
    EXPECT_NEAR(s->rch_storage_m3(2), c.storage_after, 1.0f);
    EXPECT_NEAR(s->rch_day_outflow_m3, c.outflow_after, 1.0f);
    // HRUs drawing on reach 3 get nothing from reach 2.
    EXPECT_EQ(s->hru_irr_mm(1), 0.0f);
    EXPECT_EQ(s->hru_irr_mm(3), 0.0f);
    // The sediment leaving follows the water still leaving.
    EXPECT_NEAR(s->rch_day_sed_out_t, 10.0f * c.outflow_after / 100000.0f, 1e-4f);
    EXPECT_NEAR(s->rch_day_silt_out_t, 5.0f * c.outflow_after / 100000.0f, 1e-4f);
  }
}

// Water taken from the reach = water applied to the HRUs / efficiency, daily and sub-daily.
TEST(IrrigateHrusFromReach, WaterTakenBalancesTheWaterApplied) {
  for (int steps : {0, 4}) {
    SCOPED_TRACE(steps);
    auto s = reach_irrigation_store(steps);
    for (int i = 1; i <= 3; ++i) {
      s->hru_auto_irr_source_no(i) = 2;
      s->hru_auto_irr_max(i) = 30.0f;
      s->hru_auto_irr_eff(i) = 0.8f;
      s->hru_auto_irr_runoff_frac(i) = 0.25f;
      s->hru_area_ha(i) = 50.0f * i;
    }
    const double before = s->rch_storage_m3(2) + s->rch_day_outflow_m3;
    irrigate_hrus_from_reach(*s);
    const double after = s->rch_storage_m3(2) + s->rch_day_outflow_m3;
    double applied_m3 = 0.0;
    for (int i = 1; i <= 3; ++i) applied_m3 += (s->hru_irr_mm(i) + s->hru_irr_runoff(i)) * s->hru_area_ha(i) * 10.0;
    EXPECT_NEAR(applied_m3, 30.0 * 300.0 * 10.0, 1.0);
    EXPECT_NEAR(before - after, applied_m3 / 0.8, 1.0);
    if (steps > 0) {
      double step_sum = 0.0;
      for (int k = 1; k <= steps; ++k) step_sum += s->rch_step_outflow_m3(k);
      EXPECT_LE(step_sum, 100000.0);
    }
  }
}

TEST(IrrigateHrusFromReach, AnEarlierIrrigationOfTheDayStaysAndAPotholeIsChargedItsDepth) {
  auto s = reach_irrigation_store();
  s->hru_irr_mm(2) = 7.0f;  // from another source earlier in the day
  irrigate_hrus_from_reach(*s);
  EXPECT_NEAR(s->hru_irr_mm(2), 32.0f, 1e-4f);

  auto p = reach_irrigation_store();
  p->pot_drain_frac(2) = 0.5f;
  irrigate_hrus_from_reach(*p);
  EXPECT_NEAR(p->pot_volume_mm(2), 25.0f, 1e-4f);
  EXPECT_EQ(p->hru_irr_mm(2), 0.0f);
  EXPECT_NEAR(p->rch_storage_m3(2), 25000.0f, 1.0f);
}

TEST(IrrigateHrusFromReach, EveryHruTakesItsCurrentSourceFromItsSettings) {
  auto s = reach_irrigation_store();
  s->hru_water_stress_factor(1) = 1.0f;  // no irrigation, still refreshed
  s->hru_auto_irr_source(1) = 2;
  s->hru_auto_irr_source_no(1) = 1;
  irrigate_hrus_from_reach(*s);
  EXPECT_EQ(s->irrsc(1), 2);
  EXPECT_EQ(s->irrno(1), 1);
  EXPECT_EQ(s->irrsc(3), 1);
  EXPECT_EQ(s->irrno(3), 3);
}

// Settings changed after the sources were listed (by the land phase or a group command) take
// effect at the HRU's next reach irrigation once the HRU is marked, however often it is.
TEST(IrrigateHrusFromReach, AnHruMarkedAfterAChangeOfSourceIsServedByItsNewReach) {
  auto s = reach_irrigation_store();
  irrigate_hrus_from_reach(*s);
  ASSERT_NEAR(s->hru_irr_mm(2), 25.0f, 1e-3f);
  s->hru_irr_mm(2) = 0.0f;
  s->rch_storage_m3(2) = 50000.0f;
  s->hru_auto_irr_source_no(1) = 2;  // HRU 1 moves from reach 3 to reach 2
  for (int k = 0; k < 5; ++k) mark_irrigation_source_stale(*s, 1);
  irrigate_hrus_from_reach(*s);
  EXPECT_NEAR(s->hru_irr_mm(1), 25.0f, 1e-3f);
  EXPECT_NEAR(s->hru_irr_mm(2), 25.0f, 1e-3f);
  EXPECT_NEAR(s->rch_storage_m3(2), 0.0f, 1.0f);
}

// The first reach serves the HRUs that draw on it like any other.
TEST(IrrigateHrusFromReach, TheFirstReachServesItsHrus) {
  auto s = reach_irrigation_store();
  testing::set_current(*s, {2, 4, 1, 1});
  s->rch_storage_m3(1) = 50000.0f;
  s->hru_auto_irr_source_no(1) = 1;
  irrigate_hrus_from_reach(*s);
  EXPECT_NEAR(s->hru_irr_mm(1), 25.0f, 1e-3f);
  EXPECT_EQ(s->hru_irr_mm(2), 0.0f);
  EXPECT_NEAR(s->rch_storage_m3(1), 25000.0f, 1.0f);
}

// Water that does not change the outflow (taken from storage alone, or a withdrawal of 0)
// leaves the sediment leaving as it is, even a trace of it.
TEST(IrrigateHrusFromReach, AnUnchangedOutflowKeepsEvenATraceOfSediment) {
  for (bool irrigating : {true, false}) {
    SCOPED_TRACE(irrigating);
    auto s = reach_irrigation_store();
    s->rch_day_sed_out_t = 5e-7f;
    s->rch_day_silt_out_t = 5e-7f;
    s->rch_day_clay_out_t = 0.0f;
    irrigating ? irrigate_hrus_from_reach(*s) : withdraw_reach_water(*s);
    EXPECT_EQ(s->rch_day_outflow_m3, 100000.0f);
    EXPECT_EQ(s->rch_day_sed_out_t, 5e-7f);
    EXPECT_EQ(s->rch_day_silt_out_t, 5e-7f);
  }
}

struct WithdrawCase {
  const char* name;
  float withdrawal_1e4m3, outflow_before, outflow_after, sed_after;
};

TEST(WithdrawReachWater, TheMonthsWithdrawalAndTheSedimentLeft) {
  const WithdrawCase cases[] = {
      {"part of the outflow", 4.0f, 100000.0f, 60000.0f, 6.0f},
      {"more than the outflow: no water, no sediment", 20.0f, 100000.0f, 0.0f, 0.0f},
      {"no outflow changes nothing", 4.0f, 0.0f, 0.0f, 10.0f},
      // The sediment follows the water only from an outflow above 0.01 m3.
      {"0.012 m3 withdrawn whole: no sediment", 4.0f, 0.012f, 0.0f, 0.0f},
      {"0.01 m3 withdrawn whole keeps its sediment", 4.0f, 0.01f, 0.0f, 10.0f},
  };
  for (int steps : {0, 4})
    for (const WithdrawCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (steps ? ", sub-daily" : ", daily"));
      auto s = reach_irrigation_store(steps);
      s->rch_day_outflow_m3 = c.outflow_before;
      for (int k = 1; k <= steps; ++k) s->rch_step_outflow_m3(k) = c.outflow_before / steps;
      s->rch_withdrawal(7, 2) = c.withdrawal_1e4m3;
      s->rch_withdrawal(6, 2) = 99.0f;  // another month
      withdraw_reach_water(*s);
      EXPECT_NEAR(s->rch_day_outflow_m3, c.outflow_after, 1e-2f);
      EXPECT_NEAR(s->rch_day_sed_out_t, c.sed_after, 1e-5f);
      double q = 0.0, sed = 0.0;
      for (int k = 1; k <= steps; ++k) {
        q += s->rch_step_outflow_m3(k);
        sed += s->rch_step_sed_out_t(k);
      }
      if (steps > 0) {
        EXPECT_NEAR(q, c.outflow_after, 1e-2);
        EXPECT_NEAR(sed, c.sed_after, 1e-4);
      }
    }
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

// Outflow of 100 000 m3 with 10 t of sediment in four uneven steps.
void uneven_steps(State& s) {
  const float q[4] = {10000.0f, 20000.0f, 30000.0f, 40000.0f};
  for (int k = 1; k <= 4; ++k) {
    s.rch_step_outflow_m3(k) = q[k - 1];
    s.rch_step_sed_out_t(k) = q[k - 1] / 10000.0f;
  }
}

struct StepCase {
  const char* name;
  float storage, outflow_after;
};

// Balance: storage + outflow before = storage + outflow after + water taken; the steps carry
// what the day carries, water and sediment, each in its share of the day.
TEST(IrrigateHrusFromReach, SubdailyStepsLoseOnlyWhatTheOutflowLoses) {
  // HRU 2 takes 25 mm over 100 ha: 25 000 m3.
  const StepCase cases[] = {
      {"all from storage: the steps keep their water", 50000.0f, 100000.0f},
      {"beyond storage: the outflow gives the rest", 5000.0f, 80000.0f},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = reach_irrigation_store(4);
    s->rch_storage_m3(2) = c.storage;
    uneven_steps(*s);
    irrigate_hrus_from_reach(*s);
    EXPECT_NEAR(s->rch_day_outflow_m3, c.outflow_after, 0.01f);
    EXPECT_NEAR(c.storage + 100000.0 - s->rch_storage_m3(2) - s->rch_day_outflow_m3, 25000.0, 0.01);
    const double ratio = c.outflow_after / 100000.0;
    double q = 0.0, sed = 0.0;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_NEAR(s->rch_step_outflow_m3(k), 10000.0 * k * ratio, 0.01) << k;
      q += s->rch_step_outflow_m3(k);
      sed += s->rch_step_sed_out_t(k);
    }
    EXPECT_NEAR(q, s->rch_day_outflow_m3, 0.01);
    EXPECT_NEAR(sed, s->rch_day_sed_out_t, 1e-5);
    EXPECT_NEAR(sed, 10.0 * ratio, 1e-5);
  }
}

// A withdrawal larger than a step's share of it: the steps still give up the day's loss in
// proportion and sum to the day's outflow.
TEST(WithdrawReachWater, SubdailyStepsGiveUpTheWithdrawalInTheDaysProportions) {
  auto s = reach_irrigation_store(4);
  const float q[4] = {1000.0f, 0.0f, 0.0f, 99000.0f};
  for (int k = 1; k <= 4; ++k) {
    s->rch_step_outflow_m3(k) = q[k - 1];
    s->rch_step_sed_out_t(k) = q[k - 1] / 10000.0f;
  }
  s->rch_withdrawal(7, 2) = 4.0f;  // 40 000 m3 of 100 000
  withdraw_reach_water(*s);
  EXPECT_NEAR(s->rch_day_outflow_m3, 60000.0f, 0.01f);
  double sum = 0.0, sed = 0.0;
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NEAR(s->rch_step_outflow_m3(k), 0.6 * q[k - 1], 0.01) << k;
    EXPECT_NEAR(s->rch_step_sed_out_t(k), 0.6 * q[k - 1] / 10000.0, 1e-6) << k;
    sum += s->rch_step_outflow_m3(k);
    sed += s->rch_step_sed_out_t(k);
  }
  EXPECT_NEAR(sum, s->rch_day_outflow_m3, 0.01);
  EXPECT_NEAR(sed, s->rch_day_sed_out_t, 1e-5);
}

}  // namespace
}  // namespace zelm
