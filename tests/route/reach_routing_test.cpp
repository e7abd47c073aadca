#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "route/channel_hydraulics.hpp"
#include "route/reach_record.hpp"
#include "route/reach_stages.hpp"
#include "route/reach_water.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Reach 2 of subbasin 2 (HRUs 2 and 3), 10 m wide, 1 m deep, routing slot 1 into slot 4.
std::unique_ptr<State> reach_store(int steps, float length_km = 5.0f) {
  auto s = testing::routing_store(steps);
  const int j = 2;
  s->rch_length_km(j) = length_km;
  s->rch_width_m(2, j) = 10.0f;
  s->rch_depth_m(j) = 1.0f;
  s->rch_side_slope(j) = 2.0f;
  s->rch_manning_n(2, j) = 0.04f;
  s->rch_slope(2, j) = 0.001f;
  update_channel_hydraulics(*s, j);
  s->sub_first_hru(j) = 2;
  s->sub_hru_count(j) = 2;
  s->hru_sub_frac(2) = 0.25f;
  s->hru_sub_frac(3) = 0.75f;
  s->year_index = 1;
  s->year_first_day = 1;
  s->day_loop_index = 1;
  s->month = 1;
  s->bsn_rain_runoff_route_option = steps > 0 ? 3 : 0;
  s->bsn_msk_x = 0.2f;
  s->bsn_msk_k_bankfull_weight = 0.75f;
  s->bsn_msk_k_lowflow_weight = 0.25f;
  testing::set_current(*s, {2, 4, j, 1, j});
  return s;
}

// Applied Hydrology (Chow, Maidment and Mays, 1988), Example 8.4.1: K = 2.3 h, X = 0.15 and
// a step of 1 h give C1 = 0.0631, C2 = 0.3442 and C3 = 0.5927.
TEST(Muskingum, CoefficientsOfTheTextbookExample) {
  const MuskingumCoefficients c = muskingum_coefficients(2.3, 0.15, 1.0);
  EXPECT_NEAR(c.c1, 0.0631, 5e-5);
  EXPECT_NEAR(c.c2, 0.3442, 5e-5);
  EXPECT_NEAR(c.c3, 0.5927, 5e-5);
}

TEST(Muskingum, WithoutStorageTheCoefficientsPassTheInflowAndTheChange) {
  const MuskingumCoefficients c = muskingum_coefficients(0.0, 0.0, 1.0);
  EXPECT_EQ(c.c1, 1.0);
  EXPECT_EQ(c.c2, 1.0);
  EXPECT_EQ(c.c3, -1.0);
}

// On the run's first day the memories stand for the water in the reach: a long reach routed
// in one step releases C1 x inflow + (1 - C1) x storage.
TEST(Muskingum, FirstDayMemoriesAreTheStorage) {
  for (int steps : {0, 24}) {
    SCOPED_TRACE(steps);
    // A long reach routed in one daily step; a short one for hourly steps (C1 above 0).
    auto s = reach_store(steps, steps == 0 ? 200.0f : 2.0f);
    s->bsn_ch_routing_method = 1;
    s->run_step_minutes = steps > 0 ? 60 : 0;
    s->rch_storage_m3(2) = 100000.0f;
    s->rch_msk_prev_inflow_m3(2) = 1.0e9f;  // left from nowhere: the first day replaces them
    s->rch_msk_prev_outflow_m3(2) = 1.0e9f;
    const float v = 48000.0f;
    s->hyd_day(hyd::water, 1) = v;
    for (int k = 1; k <= steps; ++k) s->hyd_step(hyd::water, 1, k) = v / 24.0f;
    route_reach(*s);
    const double k = 0.75 * s->rch_hydraulics(10, 2) + 0.25 * s->rch_hydraulics(13, 2);
    if (steps == 0) {
      ASSERT_EQ(muskingum_daily_steps(2.0 * k * 0.8), 1);
      const double c1 = muskingum_coefficients(k, 0.2, 24.0).c1;
      EXPECT_NEAR(s->rch_day_outflow_m3, c1 * v + (1.0 - c1) * 100000.0, 1.0);
    } else {
      const double c1 = muskingum_coefficients(k, 0.2, 1.0).c1;
      EXPECT_NEAR(s->rch_step_outflow_m3(1), c1 * v / 24.0 + (1.0 - c1) * 100000.0, 1.0);
    }
  }
}

// A day without water in the reach releases nothing and forgets the previous steps.
TEST(Muskingum, AnEmptyReachClearsItsMemories) {
  for (int method : {0, 1}) {
    auto s = reach_store(0);
    s->bsn_ch_routing_method = method;
    s->rch_msk_prev_inflow_m3(2) = 50.0f;
    s->rch_msk_prev_outflow_m3(2) = 40.0f;
    s->rch_day_velocity(2) = 0.7f;
    route_reach(*s);
    EXPECT_EQ(s->rch_day_outflow_m3, 0.0f) << method;
    EXPECT_EQ(s->rch_day_velocity(2), 0.0f) << method;
    EXPECT_EQ(s->rch_msk_prev_inflow_m3(2), 0.0f) << method;
    EXPECT_EQ(s->rch_msk_prev_outflow_m3(2), 0.0f) << method;
  }
}

TEST(VariableStorage, SubdailyTravelTimeAddsAtMostAnHourAStep) {
  auto s = reach_store(24, 300.0f);
  for (int k = 1; k <= 24; ++k) s->hyd_step(hyd::water, 1, k) = 10000.0f;
  route_reach(*s);
  EXPECT_GT(s->rch_day_travel_time_h, 20.0f);
  EXPECT_LE(s->rch_day_travel_time_h, 24.0f);
}

// One day of a constant inflow of 10000 m3/h through a 60 km reach holding 200000 m3, the bed
// losing 2 mm/h: every step length gives the hourly day. The travel time of about 40 h is
// longer than any step, so each step loses for its whole length and adds it to the day's
// travel time. Both methods, each day balanced to float noise.
TEST(SubdailyRouting, StepsOfHalfAndAQuarterHourRouteTheHourlyDay) {
  for (int method : {0, 1}) {
    struct Day {
      double out, loss, travel, storage;
    };
    std::vector<Day> days;
    for (int steps : {24, 48, 96}) {
      SCOPED_TRACE(std::to_string(method) + " " + std::to_string(steps));
      auto s = reach_store(steps, 60.0f);
      s->bsn_ch_routing_method = method;
      s->rch_eff_cond(2, 2) = 2.0f;
      s->day_loop_index = 2;  // not the run's first day: the memories are a steady flow's
      const float dt = 24.0f / static_cast<float>(steps);
      const float v = 10000.0f * dt;
      s->rch_storage_m3(2) = 200000.0f;
      s->rch_msk_prev_inflow_m3(2) = v;
      s->rch_msk_prev_outflow_m3(2) = v;
      for (int k = 1; k <= steps; ++k) s->hyd_step(hyd::water, 1, k) = v;
      if (method == 0) route_water_variable_storage_subdaily(*s);
      else route_water_muskingum_subdaily(*s);
      const Day d{s->rch_day_outflow_m3, s->rch_day_tloss_m3, s->rch_day_travel_time_h, s->rch_storage_m3(2)};
      EXPECT_NEAR(d.storage + d.out + d.loss + s->rch_day_evap_m3, 200000.0 + 240000.0, 1.0);
      EXPECT_NEAR(d.travel, 24.0, 1e-3);
      days.push_back(d);
    }
    for (std::size_t i = 1; i < days.size(); ++i) {
      SCOPED_TRACE(std::to_string(method) + " step " + std::to_string(i));
      // The bed loses about 2 x 60 x 8 m x 24 h = 23000 m3 a day.
      EXPECT_GT(days[0].loss, 15000.0);
      EXPECT_NEAR(days[i].loss, days[0].loss, 0.01 * days[0].loss);
      // The storage coefficient of a shorter step releases within 3 % of the hourly day.
      EXPECT_NEAR(days[i].out, days[0].out, 0.03 * days[0].out);
    }
  }
}

// Losses larger than all the water: the storage empties, the outflow share is held to the
// outflow, and the reach ends empty.
TEST(VariableStorage, LossesAboveTheWaterEmptyTheReach) {
  auto s = reach_store(0, 50.0f);
  s->rch_eff_cond(2, 2) = 500.0f;
  s->rch_bank_recession_factor(2) = 1.0f;  // the banks keep what they receive today
  s->rch_storage_m3(2) = 5000.0f;
  s->hyd_day(hyd::water, 1) = 10000.0f;
  route_reach(*s);
  EXPECT_EQ(s->rch_storage_m3(2), 0.0f);
  EXPECT_EQ(s->rch_day_outflow_m3, 0.0f);
  EXPECT_NEAR(s->rch_day_tloss_m3, 15000.0f, 0.5f);
}

// A headwater reach (its inflow slot numbered like the reach) passes its sediment on while
// water flows, and none without flow.
TEST(ReachDay, HeadwaterReachPassesItsSediment) {
  const struct {
    float inflow, loss_share, sed_out, clay_out;
  } cases[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {50000.0f, 0.0f, 4.0f, 1.0f},
               {50000.0f, 0.25f, 3.0f, 0.75f}};  // the inflow loss share takes a quarter of 4 t and 1 t
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loss_share);
    auto s = reach_store(0);
    testing::set_current(*s, {2, 4, 2, 2, 2, c.loss_share});
    s->hyd_day(hyd::water, 2) = c.inflow;
    s->hyd_day(hyd::sediment, 2) = 4.0f;
    s->hyd_day(hyd::clay, 2) = 1.0f;
    route_reach(*s);
    EXPECT_FLOAT_EQ(s->hyd_day(hyd::sediment, 4), c.sed_out) << c.inflow;
    EXPECT_FLOAT_EQ(s->hyd_day(hyd::clay, 4), c.clay_out) << c.inflow;
  }
}

// A headwater reach keeps what arrives on a day without flow (4 t, 1 t of it clay) and sends it
// with the next flow's 2 t (0.5 t clay): 6 t and 1.5 t leave that day, nothing stays.
// Only a headwater reach with the pass-through switch at 0 passes its sediment through; any
// other reach routes it by its method, here with a transport capacity of 0 that deposits.
TEST(ReachDay, OnlyAHeadwaterReachPassesItsSedimentThrough) {
  const struct {
    int switch_value, inflow_slot;
    bool passes;
  } cases[] = {{0, 2, true}, {1, 2, false}, {0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switch_value * 10 + c.inflow_slot);
    auto s = reach_store(0);
    s->run_headwater_sed_routing = c.switch_value;
    testing::set_current(*s, {2, 4, 2, c.inflow_slot, 2});
    s->hyd_day(hyd::water, c.inflow_slot) = 50000.0f;
    s->hyd_day(hyd::sediment, c.inflow_slot) = 4.0f;
    route_reach(*s);
    if (c.passes) {
      EXPECT_FLOAT_EQ(s->hyd_day(hyd::sediment, 4), 4.0f);
    } else {
      EXPECT_LT(s->hyd_day(hyd::sediment, 4), 3.9f);
    }
  }
}

TEST(ReachDay, HeadwaterReachKeepsTheSedimentOfADayWithoutFlowForTheNextFlow) {
  auto s = reach_store(0);
  testing::set_current(*s, {2, 4, 2, 2, 2});
  s->hyd_day(hyd::water, 2) = 0.0f;
  s->hyd_day(hyd::sediment, 2) = 4.0f;
  s->hyd_day(hyd::clay, 2) = 1.0f;
  route_reach(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::sediment, 4), 0.0f);
  EXPECT_FLOAT_EQ(s->rch_sed_stored_t(2), 4.0f);
  s->hyd_day(hyd::water, 2) = 50000.0f;
  s->hyd_day(hyd::sediment, 2) = 2.0f;
  s->hyd_day(hyd::clay, 2) = 0.5f;
  route_reach(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::sediment, 4), 6.0f);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::clay, 4), 1.5f);
  EXPECT_FLOAT_EQ(s->rch_sed_stored_t(2), 0.0f);
  EXPECT_FLOAT_EQ(s->rch_clay_stored_t(2), 0.0f);
}

// Routed in four steps, a headwater reach passes (1 - loss share) of each step's sediment on
// in every step that flows, after what waited from earlier days; all of it counts as silt.
// Without flow it all waits. Inflow loss share 0.2, 1 to 4 t in the steps, 0.5 t waiting.
TEST(ReachDay, SubdailyHeadwaterReachPassesEachFlowingStepsSediment) {
  for (float water : {0.0f, 12500.0f}) {
    SCOPED_TRACE(water);
    auto s = reach_store(4);
    testing::set_current(*s, {2, 4, 2, 2, 2, 0.2f});
    s->rch_sed_stored_t(2) = 0.5f;
    s->rch_silt_stored_t(2) = 0.5f;
    s->rch_clay_stored_t(2) = 0.25f;
    s->hyd_day(hyd::water, 2) = 4.0f * water;
    s->hyd_day(hyd::sediment, 2) = 10.0f;
    for (int k = 1; k <= 4; ++k) {
      s->hyd_step(hyd::water, 2, k) = water;
      s->hyd_step(hyd::sediment, 2, k) = static_cast<float>(k);
    }
    route_reach(*s);
    if (water > 0.0f) {
      const float step_out[4] = {1.3f, 1.6f, 2.4f, 3.2f};  // 0.5 + 0.8 x 1, then 0.8 x k
      for (int k = 1; k <= 4; ++k) EXPECT_NEAR(s->rch_step_sed_out_t(k), step_out[k - 1], 1e-5f) << k;
      EXPECT_NEAR(s->rch_day_sed_out_t, 8.5f, 1e-5f);
      EXPECT_NEAR(s->rch_day_silt_out_t, 8.5f, 1e-5f);
      EXPECT_EQ(s->rch_sed_stored_t(2), 0.0f);
    } else {
      EXPECT_EQ(s->rch_day_sed_out_t, 0.0f);
      EXPECT_NEAR(s->rch_sed_stored_t(2), 8.5f, 1e-5f);  // 0.5 + 0.8 x 10
      EXPECT_NEAR(s->rch_silt_stored_t(2), 8.5f, 1e-5f);
    }
    EXPECT_EQ(s->rch_clay_stored_t(2), 0.0f);
  }
}

TEST(Muskingum, DailyStepsChosenByTheStorageConstant) {
  const struct {
    double two_k;
    int steps;
  } cases[] = {{30, 1}, {24, 1}, {23.9, 2}, {12, 2}, {6, 4}, {5.9, 24}, {0, 24}};
  for (const auto& c : cases) EXPECT_EQ(muskingum_daily_steps(c.two_k), c.steps) << c.two_k;
}

// Weights 3 and 1 are taken as 0.75 and 0.25 by both routines; K does not depend on them
// being normalised first.
TEST(Muskingum, WeightsAreNormalisedForTheDailyAndTheSubdailyRoutine) {
  for (int steps : {0, 24}) {
    SCOPED_TRACE(steps);
    auto s = reach_store(steps);
    s->bsn_msk_k_bankfull_weight = 3.0f;
    s->bsn_msk_k_lowflow_weight = 1.0f;
    s->bsn_ch_routing_method = 1;
    s->hyd_day(hyd::water, 1) = 50000.0f;
    for (int k = 1; k <= steps; ++k) s->hyd_step(hyd::water, 1, k) = 50000.0f / steps;
    route_reach(*s);
    EXPECT_FLOAT_EQ(s->bsn_msk_k_bankfull_weight, 0.75f);
    EXPECT_FLOAT_EQ(s->bsn_msk_k_lowflow_weight, 0.25f);
    const float out_34 = s->rch_day_outflow_m3;
    auto t = reach_store(steps);
    t->bsn_ch_routing_method = 1;
    t->hyd_day(hyd::water, 1) = 50000.0f;
    for (int k = 1; k <= steps; ++k) t->hyd_step(hyd::water, 1, k) = 50000.0f / steps;
    route_reach(*t);
    EXPECT_FLOAT_EQ(out_34, t->rch_day_outflow_m3);
  }
}

// Without losses the storage coefficient 48 / (2T + 24) releases all the water up to a
// travel time of 12 h and less beyond it. By hand: 230000 m3 a day is q = 2.66204 m3/s; the
// first centimetre of the 1 cm search that carries it is 0.68 m (area (2 x 0.68 + 6) x 0.68 =
// 5.0048 m2), so v = 0.531897 m/s and T = L x 1000 / (v x 3600) = 0.52224 h per km.
TEST(VariableStorage, TheStorageCoefficientFollowsTheTravelTime) {
  const struct {
    float length, travel_h, out;
  } cases[] = {
      {1.0f, 0.52224f, 230000.0f},     // c = 1
      {5.0f, 2.6112f, 230000.0f},      // c = 1
      {40.0f, 20.8896f, 167834.21f},   // c = 48 / (2 x 20.8896 + 24) = 0.729714
      {120.0f, 62.6688f, 73926.46f},   // c = 48 / (2 x 62.6688 + 24) = 0.321419
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    auto s = reach_store(0, c.length);
    s->hyd_day(hyd::water, 1) = 200000.0f;
    s->rch_storage_m3(2) = 30000.0f;
    route_reach(*s);
    EXPECT_NEAR(s->rch_day_flow_depth, 0.68f, 1e-5f);
    EXPECT_NEAR(s->rch_day_flow_area, 5.0048f, 1e-4f);
    EXPECT_NEAR(s->rch_day_travel_time_h, c.travel_h, 1e-5f * c.travel_h);
    EXPECT_NEAR(s->rch_day_outflow_m3, c.out, 0.5f);
    EXPECT_NEAR(s->rch_storage_m3(2), 230000.0f - c.out, 0.5f);
  }
}

// The bed loses K x 24 h x L x P and the surface evaporates e x PET x L x top width, each
// shared between the storage and the outflow by their shares of the water. By hand for a
// 40 km reach, K = 2 mm/h, e = 0.6, PET = 5 mm, 30000 m3 stored:
// - 200000 m3 in: depth 0.68 m, P = 6 + 2 x 0.68 x sqrt 5 = 9.04105 m, top width 8.72 m,
//   c = 0.729714, O = 167834.2 and S = 62165.8 before the loss of 17358.82 m3 and the
//   evaporation 0.003 x 40000 x 8.72 = 1046.4 m3;
// - 2000000 m3 in: above bankfull by 0.58 m on the 50 m flood plain, P = 6 + 2 sqrt 5 + 40 +
//   2 x 0.58 x 4.1231055 = 55.2549 m, top width 50 + 8 x 0.58 = 54.64 m, T = 18.13388 h.
TEST(VariableStorage, LossesAndEvaporationOfADayBelowAndAboveBankfull) {
  const struct {
    float inflow, depth, loss, evap, out, storage, evap_coef = 0.6f, pet = 5.0f;
  } cases[] = {
      {200000.0f, 0.68f, 17358.82f, 1046.4f, 154403.66f, 57191.12f},
      {2000000.0f, 1.58f, 106089.48f, 6556.8f, 1527068.2f, 390285.53f},
      // A day's evaporation depth (1 m: e = 1, PET = 1000 mm) above the 0.58 m over the flood
      // plain evaporates over the bankfull top width, 6 + 2 x 1 x 2 = 10 m: 40000 x 10 m3.
      {2000000.0f, 1.58f, 106089.48f, 400000.0f, 1213712.0f, 310198.49f, 1.0f, 1000.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inflow);
    auto s = reach_store(0, 40.0f);
    s->rch_eff_cond(2, 2) = 2.0f;
    s->bsn_rch_evap_coef = c.evap_coef;
    s->hru_day_pet = c.pet;
    s->hyd_day(hyd::water, 1) = c.inflow;
    s->rch_storage_m3(2) = 30000.0f;
    route_water_variable_storage_daily(*s);
    EXPECT_NEAR(s->rch_day_flow_depth, c.depth, 1e-5f);
    EXPECT_NEAR(s->rch_day_tloss_m3, c.loss, 2e-5f * c.loss);
    EXPECT_NEAR(s->rch_day_evap_m3, c.evap, 2e-5f * c.evap);
    EXPECT_NEAR(s->rch_day_outflow_m3, c.out, 2e-5f * c.out);
    EXPECT_NEAR(s->rch_storage_m3(2), c.storage, 2e-5f * c.storage);
    // Balance of the day, to float noise.
    EXPECT_NEAR(s->rch_day_outflow_m3 + s->rch_storage_m3(2) + s->rch_day_tloss_m3 + s->rch_day_evap_m3,
                c.inflow + 30000.0f,
                1e-6f * (c.inflow + 30000.0f));
  }
}

// A sub-daily variable-storage day through a 20 km reach holding 50000 m3, bed losing 2 mm/h,
// e = 0.6 and PET = 5 mm, inflows 0, 20000 and 40000 m3 in turn: the figures come from the
// step formulas (depth from the volume, c = 2 / (2T + 1), loss K L P min(T, 1), evaporation
// e PET / 24 x L x top width x min(T, 1)) worked in a short script.
TEST(VariableStorage, ASubdailyDayWorkedStepByStep) {
  auto s = reach_store(24, 20.0f);
  s->rch_eff_cond(2, 2) = 2.0f;
  s->bsn_rch_evap_coef = 0.6f;
  s->hru_day_pet = 5.0f;
  s->rch_storage_m3(2) = 50000.0f;
  for (int k = 1; k <= 24; ++k) s->hyd_step(hyd::water, 1, k) = 20000.0f * static_cast<float>(k % 3);
  route_water_variable_storage_subdaily(*s);
  EXPECT_NEAR(s->rch_step_outflow_m3(1), 5063.611f, 0.05f);
  EXPECT_NEAR(s->rch_step_outflow_m3(12), 4503.252f, 0.05f);
  EXPECT_NEAR(s->rch_day_outflow_m3, 246365.8f, 3.0f);
  EXPECT_NEAR(s->rch_day_tloss_m3, 32366.32f, 0.5f);
  EXPECT_NEAR(s->rch_day_evap_m3, 1996.513f, 0.05f);
  EXPECT_NEAR(s->rch_storage_m3(2), 249271.4f, 3.0f);
  EXPECT_NEAR(s->rch_day_travel_time_h, 24.0f, 1e-4f);
  EXPECT_NEAR(s->rch_day_flow_area, 9.019405f, 1e-4f);
  EXPECT_NEAR(s->rch_day_flow_depth, 0.948825f, 1e-5f);
}

// Muskingum days of 24, 2 and 1 routing steps (reaches of 5, 30 and 80 km), not the run's
// first day (memories 20000 and 15000 m3), 300000 m3 in, 40000 m3 held, bed losing 2 mm/h,
// e = 0.6, PET = 5 mm. K = 0.75 x the bankfull travel time + 0.25 x that at a tenth of the
// depth, 0.44026 h per km by the channel formulas; the days were worked in a short script.
TEST(Muskingum, DaysOfOneTwoAndTwentyFourStepsWorkedByHand) {
  const struct {
    float length;
    float out, storage, loss, evap, last_out;
  } cases[] = {
      {5.0f, 301183.2f, 25279.13f, 12749.10f, 788.55f, 12090.74f},
      {30.0f, 147121.7f, 145407.9f, 44718.16f, 2752.2f, 103963.9f},
      {80.0f, 46362.80f, 253744.1f, 37637.05f, 2256.0f, 46362.80f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    auto s = reach_store(0, c.length);
    s->day_loop_index = 2;
    s->rch_eff_cond(2, 2) = 2.0f;
    s->bsn_rch_evap_coef = 0.6f;
    s->hru_day_pet = 5.0f;
    s->rch_storage_m3(2) = 40000.0f;
    s->rch_msk_prev_inflow_m3(2) = 20000.0f;
    s->rch_msk_prev_outflow_m3(2) = 15000.0f;
    s->hyd_day(hyd::water, 1) = 300000.0f;
    route_water_muskingum_daily(*s);
    EXPECT_NEAR(s->rch_day_outflow_m3, c.out, 2e-5f * c.out);
    EXPECT_NEAR(s->rch_storage_m3(2), c.storage, 2e-5f * c.storage);
    EXPECT_NEAR(s->rch_day_tloss_m3, c.loss, 2e-5f * c.loss);
    EXPECT_NEAR(s->rch_day_evap_m3, c.evap, 2e-5f * c.evap);
    EXPECT_NEAR(s->rch_msk_prev_outflow_m3(2), c.last_out, 2e-5f * c.last_out);
  }
}

// A depth from the 1 cm search: the first at which the Manning flow reaches the day's flow.
TEST(VariableStorage, DepthBelowBankfullIsTheFirstCentimetreThatCarriesTheFlow) {
  auto s = reach_store(0);
  s->hyd_day(hyd::water, 1) = 86400.0f;  // 1 m3/s
  route_reach(*s);
  const float h = s->rch_day_flow_depth;
  EXPECT_NEAR(h * 100.0f, std::round(h * 100.0f), 1e-3);
  const float b = s->rch_hydraulics(6, 2), side = std::sqrt(5.0f);
  const auto flow = [&](float d) {
    const float a = (2.0f * d + b) * d;
    return compute_manning_flow(a, a / (2.0f * d * side + b), 0.04f, 0.001f);
  };
  EXPECT_GE(flow(h), 1.0f);
  EXPECT_LT(flow(h - 0.01f), 1.0f);
}

// An unreachable flow (NaN or infinite) ends the search instead of the run hanging.
TEST(VariableStorage, FlowsThatNoDepthCarriesDoNotHangTheSearch) {
  for (float inflow : {INFINITY, NAN}) {
    auto s = reach_store(0);
    s->hyd_day(hyd::water, 1) = inflow;
    route_reach(*s);
    EXPECT_LE(s->rch_day_flow_depth, 1.0f + 1000.5f) << inflow;
  }
}

// A reach without a bankfull depth has no main channel: the water runs on the flood plain,
// nothing is divided by zero and nothing is lost.
TEST(VariableStorage, AReachWithoutBankfullDepthStillRoutesItsWater) {
  for (int method : {0, 1}) {
    for (int steps : {0, 24}) {
      SCOPED_TRACE(std::to_string(method) + " " + std::to_string(steps));
      auto s = reach_store(steps);
      s->rch_depth_m(2) = 0.0f;
      update_channel_hydraulics(*s, 2);
      s->bsn_ch_routing_method = method;
      s->run_step_minutes = steps > 0 ? 60 : 0;
      s->hyd_day(hyd::water, 1) = 40000.0f;
      for (int k = 1; k <= steps; ++k) s->hyd_step(hyd::water, 1, k) = 40000.0f / 24.0f;
      route_reach(*s);
      EXPECT_TRUE(std::isfinite(s->rch_day_outflow_m3));
      EXPECT_GT(s->rch_day_outflow_m3, 0.0f);
      EXPECT_NEAR(s->rch_day_outflow_m3 + s->rch_storage_m3(2), 40000.0f, 0.5f);
    }
  }
}

TEST(SmallStorage, LessThanTenCubicMetresLeavesWithTheOutflowExceptSubdailyVariableStorage) {
  const struct {
    int method, steps;
    float storage;
    bool leaves;
  } cases[] = {{0, 0, 6.0f, true},   {1, 0, 6.0f, true},   {1, 24, 6.0f, true},
               {0, 24, 6.0f, false}, {0, 0, 12.0f, false}, {1, 0, 12.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.steps) + " " + std::to_string(c.storage));
    auto s = reach_store(c.steps, 400.0f);  // long: the water stays
    s->bsn_ch_routing_method = c.method;
    s->rch_storage_m3(2) = c.storage;
    // Past the run's first day the Muskingum memories (0) release nothing either.
    if (c.storage > 10.0f) s->day_loop_index = 2;
    route_reach(*s);
    if (c.leaves) {
      EXPECT_EQ(s->rch_storage_m3(2), 0.0f);
      EXPECT_NEAR(s->rch_day_outflow_m3, c.storage, 1e-4);
    } else {
      EXPECT_GT(s->rch_storage_m3(2), 0.0f);
    }
  }
}

// Balance over a week, both methods, daily and sub-daily, with losses, evaporation, bank
// storage, revap and the deep share: what the reach and its banks hold at the end plus
// everything that left equals what they held at the start plus what came in.
TEST(ReachBalance, WaterIsConservedByEveryMethod) {
  for (int method : {0, 1}) {
    for (int steps : {0, 24}) {
      SCOPED_TRACE(std::to_string(method) + " " + std::to_string(steps));
      auto s = reach_store(steps, 12.0f);
      s->bsn_ch_routing_method = method;
      s->rch_eff_cond(2, 2) = 2.0f;
      s->bsn_rch_evap_coef = 0.6f;
      s->sub_pet(2) = 5.0f;
      s->bsn_rch_loss_deep_frac = 0.3f;
      s->rch_revap_coef(2) = 0.02f;
      s->rch_bank_recession_factor(2) = 0.9f;
      s->wshd_area_ha = 1000.0f;
      s->sub_wshd_frac(2) = 0.5f;
      s->rch_storage_m3(2) = 20000.0f;
      s->rch_bank_storage_m3(2) = 5000.0f;
      s->cmd_cur_rval = 0.1f;
      double start = s->rch_storage_m3(2) + s->rch_bank_storage_m3(2), in = 0, out = 0, evap = 0, deep = 0,
             revap = 0;
      const double deep_start = s->hru_da_st(2) + s->hru_da_st(3);
      const float inflows[7] = {100000, 0, 350000, 20000, 0, 0, 5000};
      for (int d = 0; d < 7; ++d) {
        s->day_loop_index = 1 + d;
        s->hyd_day(hyd::water, 1) = inflows[d];
        for (int k = 1; k <= steps; ++k) s->hyd_step(hyd::water, 1, k) = inflows[d] * (k % 3) / 24.0f;
        if (steps > 0) {
          float sum = 0.0f;
          for (int k = 1; k <= steps; ++k) sum += s->hyd_step(hyd::water, 1, k);
          s->hyd_day(hyd::water, 1) = sum;
        }
        in += 0.9 * s->hyd_day(hyd::water, 1);
        route_reach(*s);
        out += s->hyd_day(hyd::water, 4);
        evap += s->rch_day_evap_m3;
        deep += s->bsn_rch_loss_deep_frac * s->rch_day_tloss_m3;
        revap += s->hru_day_revap;
        if (steps > 0) {
          float step_sum = 0.0f;
          for (int k = 1; k <= steps; ++k) step_sum += s->hyd_step(hyd::water, 4, k);
          EXPECT_NEAR(step_sum, s->hyd_day(hyd::water, 4), 1e-3 * (1 + step_sum)) << d;
        }
      }
      EXPECT_GT(evap, 0.0);
      EXPECT_GT(deep, 0.0);
      const double end = s->rch_storage_m3(2) + s->rch_bank_storage_m3(2);
      EXPECT_NEAR(end + out + evap + deep + revap, start + in, 5e-5 * (start + in));
      // The deep share recharged the subbasin's HRUs (each the same depth, 1000 ha x 0.5).
      EXPECT_NEAR((s->hru_da_st(2) + s->hru_da_st(3) - deep_start) / 2.0 * 500.0 * 10.0, deep, 1e-3 * deep);
    }
  }
}

// The day's values of the reach routed before never reach this one: the day start clears
// them all, and the reach's own sediment elements of the day record.
TEST(ReachDay, TheDayStartClearsTheValuesOfTheReachBefore) {
  auto s = reach_store(4);
  for (int p = 1; p <= 33; ++p) {
    s->hyd_day(p, 4) = 7.0f;
    for (int k = 1; k <= 4; ++k) s->hyd_step(p, 4, k) = 7.0f;
  }
  float* const day[] = {&s->rch_day_outflow_m3, &s->rch_day_tloss_m3, &s->rch_day_evap_m3,
                        &s->rch_day_travel_time_h, &s->rch_day_bank_return_m3, &s->rch_day_flow_rate,
                        &s->rch_day_flow_area, &s->rch_day_flow_depth, &s->rch_day_sed_out_t,
                        &s->rch_day_sand_out_t, &s->rch_day_silt_out_t, &s->rch_day_clay_out_t,
                        &s->rch_day_smagg_out_t, &s->rch_day_lagg_out_t, &s->rch_day_gravel_out_t,
                        &s->rch_day_solpst_conc, &s->rch_day_sorpst_conc, &s->rch_day_pst_reacted,
                        &s->rch_day_pst_volatilized, &s->rch_day_pst_settled, &s->rch_day_pst_resuspended,
                        &s->rch_day_pst_diffused, &s->rch_day_pst_bed_reacted, &s->rch_day_pst_buried,
                        &s->disox_saturation, &s->peak_rate, &s->hru_day_revap};
  for (float* v : day) *v = 7.0f;
  for (int e = 55; e <= reach_record::element_count; ++e) s->rch_day_output(e, 2) = 7.0f;
  s->rch_day_velocity(2) = 7.0f;
  s->rch_storage_m3(2) = 300.0f;
  s->sub_pet(2) = 4.0f;
  start_reach_day(*s);
  for (size_t i = 0; i < std::size(day); ++i) EXPECT_EQ(*day[i], 0.0f) << i;
  for (int e = 55; e <= reach_record::element_count; ++e) EXPECT_EQ(s->rch_day_output(e, 2), 0.0f) << e;
  for (int p = 1; p <= 33; ++p) {
    EXPECT_EQ(s->hyd_day(p, 4), 0.0f) << p;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(s->hyd_step(p, 4, k), 0.0f) << p << " " << k;
  }
  EXPECT_EQ(s->rch_day_velocity(2), 0.0f);
  EXPECT_EQ(s->rch_day_start_storage_m3, 300.0f);
  EXPECT_EQ(s->hru_day_pet, 4.0f);
}

TEST(ReachDay, PendingTransfersJoinTheInflowOnce) {
  auto s = reach_store(0);
  s->hyd_day(hyd::water, 1) = 1000.0f;
  s->hyd_pending_transfer(hyd::water, 2) = 500.0f;
  s->hyd_pending_transfer(hyd::no3, 2) = 2.0f;
  route_reach(*s);
  EXPECT_FLOAT_EQ(s->rch_day_output(reach_record::flow_in, 2) * 86400.0f, 1500.0f);
  EXPECT_EQ(s->hyd_pending_transfer(hyd::water, 2), 0.0f);
  EXPECT_EQ(s->hyd_pending_transfer(hyd::no3, 2), 0.0f);
  EXPECT_FLOAT_EQ(s->rch_day_output(12, 2), 2.0f);  // NO3_IN
}

TEST(ReachDay, AReachThatHoldsItsOutflowReleasesOnlyTheBankReturn) {
  for (int steps : {0, 4}) {
    SCOPED_TRACE(steps);
    auto s = reach_store(steps);
    s->rch_hold_outflow_flag(2) = 1;
    s->rch_bank_storage_m3(2) = 1000.0f;
    s->rch_bank_recession_factor(2) = 0.8f;
    s->hyd_day(hyd::water, 1) = 50000.0f;
    for (int k = 1; k <= steps; ++k) s->hyd_step(hyd::water, 1, k) = 12500.0f;
    route_reach(*s);
    EXPECT_NEAR(s->hyd_day(hyd::water, 4), 200.0f, 1e-3);
    EXPECT_NEAR(s->rch_storage_m3(2), 50000.0f, 1e-2);
    for (int k = 1; k <= steps; ++k) EXPECT_NEAR(s->rch_step_outflow_m3(k), 50.0f, 1e-4f) << k;  // 200 / 4
  }
}

// A headwater reach that holds its outflow lets no water and so no sediment go.
TEST(ReachDay, AHeadwaterReachThatHoldsItsOutflowKeepsItsSediment) {
  auto s = reach_store(0);
  testing::set_current(*s, {2, 4, 2, 2, 2});
  s->rch_hold_outflow_flag(2) = 1;
  s->hyd_day(hyd::water, 2) = 50000.0f;
  s->hyd_day(hyd::sediment, 2) = 4.0f;
  route_reach(*s);
  ASSERT_GT(s->rch_day_flow_depth, 0.0f);
  EXPECT_EQ(s->hyd_day(hyd::sediment, 4), 0.0f);
  EXPECT_FLOAT_EQ(s->rch_sed_stored_t(2), 4.0f);
}

// Routed in four steps, a headwater reach that holds its outflow keeps the steps' sediment;
// a bank return of 0.25 m3 a step (2 m3 at a recession factor of 0.5) out of the standing
// water carries it on.
TEST(ReachDay, ASubdailyHeadwaterReachThatHoldsItsOutflowPassesSedimentOnlyWithTheBankReturn) {
  for (float bank : {0.0f, 2.0f}) {
    SCOPED_TRACE(bank);
    auto s = reach_store(4);
    testing::set_current(*s, {2, 4, 2, 2, 2});
    s->rch_hold_outflow_flag(2) = 1;
    s->rch_bank_storage_m3(2) = bank;
    s->rch_bank_recession_factor(2) = 0.5f;
    s->hyd_day(hyd::water, 2) = 50000.0f;
    s->hyd_day(hyd::sediment, 2) = 4.0f;
    for (int k = 1; k <= 4; ++k) {
      s->hyd_step(hyd::water, 2, k) = 12500.0f;
      s->hyd_step(hyd::sediment, 2, k) = 1.0f;
    }
    route_reach(*s);
    for (int k = 1; k <= 4; ++k) ASSERT_NEAR(s->rch_step_outflow_m3(k), bank / 8.0f, 1e-6f) << k;
    EXPECT_NEAR(s->rch_day_sed_out_t, bank > 0.0f ? 4.0f : 0.0f, 1e-6f);
    EXPECT_NEAR(s->rch_sed_stored_t(2), bank > 0.0f ? 0.0f : 4.0f, 1e-6f);
  }
}

// The bank's return flow into a dry channel carries no sediment: the 4 t that arrive without
// water wait, whether the day is routed whole or in four steps.
TEST(ReachDay, TheBankReturnIntoADryChannelCarriesNoSediment) {
  for (int steps : {0, 4}) {
    SCOPED_TRACE(steps);
    auto s = reach_store(steps);
    testing::set_current(*s, {2, 4, 2, 2, 2});
    s->rch_bank_storage_m3(2) = 1000.0f;
    s->rch_bank_recession_factor(2) = 0.8f;
    s->hyd_day(hyd::sediment, 2) = 4.0f;
    for (int k = 1; k <= steps; ++k) s->hyd_step(hyd::sediment, 2, k) = 1.0f;
    route_reach(*s);
    ASSERT_NEAR(s->rch_day_outflow_m3, 200.0f, 1e-3f);
    EXPECT_EQ(s->rch_day_flow_depth, 0.0f);
    EXPECT_EQ(s->rch_day_sed_out_t, 0.0f);
    EXPECT_FLOAT_EQ(s->rch_sed_stored_t(2), 4.0f);
  }
}

TEST(ReachDay, BankStorageBelowTheRevapAllGoesToRevap) {
  auto s = reach_store(0);
  s->rch_bank_storage_m3(2) = 10.0f;
  s->rch_revap_coef(2) = 1.0f;
  s->sub_pet(2) = 5.0f;
  s->rch_bank_recession_factor(2) = 0.5f;
  route_reach(*s);
  EXPECT_FLOAT_EQ(s->hru_day_revap, 10.0f);
  EXPECT_EQ(s->rch_day_bank_return_m3, 0.0f);
  EXPECT_EQ(s->rch_bank_storage_m3(2), 0.0f);
}

// Reach 2 loses water to its banks and, for the deep share, to the deep aquifer of its
// subbasin (50 of the watershed's 200 ha); the bank gives up revap = coefficient x PET x
// length x width, then (1 - recession factor) of what is left returns to the reach.
TEST(ReachDay, BankStorageTakesTheLossesAndReturnsWhatRevapLeaves) {
  struct Case {
    const char* what;
    int steps;
    float tloss, deep, coef, pet;
    float bank_after, revap, ret, deep_mm;
  };
  const Case cases[] = {
      // bank 500 + 0.6 x 1000 = 1100; revap 0.01 x 5 x 5 x 10 = 2.5; return 0.2 x 1097.5;
      // 0.4 x 1000 m3 over 50 ha is 0.8 mm
      {"losses, daily", 0, 1000.0f, 0.4f, 0.01f, 5.0f, 878.0f, 2.5f, 219.5f, 0.8f},
      {"losses, four steps", 4, 1000.0f, 0.4f, 0.01f, 5.0f, 878.0f, 2.5f, 219.5f, 0.8f},
      // revap 0.02 x 4 x 5 x 10 = 4; return 0.2 x 496 = 99.2; bank 500 - 4 - 99.2
      {"no losses", 0, 0.0f, 0.4f, 0.02f, 4.0f, 396.8f, 4.0f, 99.2f, 0.0f},
      // bank 500 + 0.6 x 0.5 = 500.3; return 0.2 x 497.8; 0.4 x 0.5 m3 over 50 ha
      {"half a cubic metre of losses", 0, 0.5f, 0.4f, 0.01f, 5.0f, 398.24f, 2.5f, 99.56f, 0.0004f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = reach_store(c.steps);
    s->wshd_area_ha = 200.0f;
    s->sub_wshd_frac(2) = 0.25f;
    s->bsn_rch_loss_deep_frac = c.deep;
    s->rch_bank_storage_m3(2) = 500.0f;
    s->rch_bank_recession_factor(2) = 0.8f;
    s->rch_revap_coef(2) = c.coef;
    s->hru_day_pet = c.pet;
    s->rch_day_tloss_m3 = c.tloss;
    s->rch_day_outflow_m3 = 100.0f;
    for (int h = 1; h <= 3; ++h) s->hru_da_st(h) = 7.0f;
    exchange_bank_storage(*s);
    EXPECT_NEAR(s->rch_bank_storage_m3(2), c.bank_after, 1e-3f);
    EXPECT_NEAR(s->hru_day_revap, c.revap, 1e-5f);
    EXPECT_NEAR(s->rch_day_bank_return_m3, c.ret, 1e-4f);
    EXPECT_NEAR(s->rch_day_outflow_m3, 100.0f + c.ret, 1e-4f);
    for (int k = 1; k <= c.steps; ++k) EXPECT_NEAR(s->rch_step_outflow_m3(k), c.ret / 4.0f, 1e-5f) << k;
    EXPECT_EQ(s->hru_da_st(1), 7.0f);  // another subbasin's HRU
    for (int h = 2; h <= 3; ++h) EXPECT_NEAR(s->hru_da_st(h), 7.0f + c.deep_mm, 1e-5f) << h;
    // Balance of the bank: before + what the losses leave it = after + revap + return, 1e-3 m3.
    EXPECT_NEAR(500.0f + (1.0f - c.deep) * c.tloss, s->rch_bank_storage_m3(2) + s->hru_day_revap + s->rch_day_bank_return_m3,
                1e-3f);
  }
  // A subbasin without area has no aquifer depth to raise.
  auto s = reach_store(0);
  s->wshd_area_ha = 200.0f;
  s->sub_wshd_frac(2) = 0.0f;
  s->bsn_rch_loss_deep_frac = 0.4f;
  s->rch_day_tloss_m3 = 1000.0f;
  exchange_bank_storage(*s);
  for (int h = 1; h <= 3; ++h) EXPECT_EQ(s->hru_da_st(h), 0.0f) << h;
}

// The reach's water temperature comes from the HRUs of its own subbasin, weighted by area;
// HRU 2, numbered like the reach, would give another value.
TEST(ReachOutflow, WaterTemperatureFromTheReachsOwnSubbasin) {
  auto s = reach_store(0);
  s->hru_tmp_av(1) = 30.0f;
  s->hru_tmp_av(2) = 4.0f;
  s->hru_tmp_av(3) = 12.0f;
  s->hyd_day(hyd::water, 1) = 1000.0f;
  route_reach(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::temperature, 4), 5.0f + 0.75f * (0.25f * 4.0f + 0.75f * 12.0f));
}

TEST(ReachOutflow, SedimentConcentrationZeroForAlmostNoWaterAndCapped) {
  const struct {
    float water, sed, conc;
  } cases[] = {{0.01f, 5.0f, 0.0f}, {1000.0f, 100.0f, 100000.0f}, {1000.0f, 500.0f, 200000.0f}};
  for (const auto& c : cases) {
    auto s = reach_store(0);
    s->rch_sed_method(2) = 1;
    s->rch_day_outflow_m3 = c.water;
    s->rch_day_sed_out_t = c.sed;
    write_reach_outflow(*s);
    EXPECT_FLOAT_EQ(s->rch_day_output(reach_record::sedconc, 2), c.conc) << c.water << " " << c.sed;
  }
}

// Sediment method 0 reports all sediment as silt; the monthly sums follow the mapping.
TEST(ReachOutflow, DayRecordAndMonthlySums) {
  auto s = reach_store(0);
  s->hyd_day(hyd::sediment, 1) = 8.0f;
  s->hyd_day(hyd::sand, 1) = 3.0f;
  s->rch_day_outflow_m3 = 8640.0f;
  s->rch_day_sed_out_t = 6.0f;
  s->rch_day_evap_m3 = 864.0f;
  s->rch_day_sand_out_t = 2.0f;
  s->rch_day_pst_diffused = 7.0f;
  write_reach_outflow(*s);
  const auto& r = s->rch_day_output;
  EXPECT_FLOAT_EQ(r(reach_record::flow_out, 2), 0.1f);
  EXPECT_FLOAT_EQ(r(reach_record::evap, 2), 0.01f);
  EXPECT_FLOAT_EQ(r(45, 2), 8.0f);  // SILT_IN: all the sediment
  EXPECT_FLOAT_EQ(r(46, 2), 6.0f);
  EXPECT_EQ(r(43, 2), 0.0f);
  EXPECT_EQ(r(44, 2), 0.0f);
  EXPECT_FLOAT_EQ(r(34, 2), -7.0f);
  EXPECT_FLOAT_EQ(s->acc_rch_month(2, 2), 0.1f);
  EXPECT_FLOAT_EQ(s->acc_rch_month(4, 2), 6.0f);   // SED_OUT
  EXPECT_FLOAT_EQ(s->acc_rch_month(10, 2), 0.01f);  // EVAP
  EXPECT_FLOAT_EQ(s->acc_rch_month(27, 2), -7.0f);
  EXPECT_FLOAT_EQ(s->acc_rch_month(45, 2), 6.0f);  // SILT_OUT
}

// The day's loads leave at the reach's concentrations: mg/L x m3 / 1000 = kg, pesticide mg/m3 x
// m3 = mg, the sediment-attached organic N and P on top. 2000 m3 leave; the bed of 10 m x 5 km
// x 0.1 m at 3 mg/m3 holds 15000 mg.
TEST(ReachOutflow, DayLoadsFromTheReachConcentrations) {
  auto s = reach_store(0);
  s->rch_day_outflow_m3 = 2000.0f;
  s->rch_orgn_conc(2) = 1.5f;
  s->rch_sed_orgn_kg(2) = 0.25f;
  s->rch_orgp_conc(2) = 0.4f;
  s->rch_sed_orgp_kg(2) = 0.125f;
  s->rch_no3_conc(2) = 2.0f;
  s->rch_solp_conc(2) = 0.05f;
  s->rch_chla_conc(2) = 0.01f;
  s->rch_nh3_conc(2) = 0.3f;
  s->rch_no2_conc(2) = 0.02f;
  s->rch_cbod_conc(2) = 4.0f;
  s->rch_disox_conc(2) = 9.0f;
  s->rch_day_solpst_conc = 0.5f;
  s->rch_day_sorpst_conc = 0.25f;
  s->rch_pst_bed_depth_m(2) = 0.1f;
  s->rch_pst_conc_bed(2) = 3.0f;
  for (int p = 8; p <= 10; ++p) s->hyd_day(p, 4) = 5.0f;
  s->rch_day_pst_reacted = 1.0f;
  s->rch_day_pst_volatilized = 2.0f;
  s->rch_day_pst_settled = 3.0f;
  s->rch_day_pst_resuspended = 4.0f;
  s->rch_day_pst_diffused = 5.0f;
  s->rch_day_pst_bed_reacted = 6.0f;
  s->rch_day_pst_buried = 7.0f;
  s->rch_bactp(2) = 100.0f;
  s->rch_bactlp(2) = 40.0f;
  s->rch_day_tloss_m3 = 864.0f;
  s->hyd_day(hyd::sediment, 1) = 8.0f;
  for (int p = hyd::cmetal1; p <= hyd::cmetal3; ++p) s->hyd_day(p, 1) = static_cast<float>(p - hyd::cmetal1 + 1);
  write_reach_outflow(*s);
  EXPECT_FLOAT_EQ(s->rch_day_output(4, 2), 0.01f);  // TLOSS, m3/s
  EXPECT_FLOAT_EQ(s->rch_day_output(5, 2), 8.0f);   // SED_IN
  // Each load's OUT column follows its IN column: ORGN, ORGP, NO3 ... SORPST.
  const float outs[11] = {3.25f, 0.925f, 4.0f, 0.6f, 0.04f, 0.1f, 0.02f, 8.0f, 18.0f, 1000.0f, 500.0f};
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(s->rch_day_output(9 + 2 * i, 2), outs[i], 1e-5f * outs[i]) << 9 + 2 * i;
  EXPECT_EQ(s->rch_day_output(38, 2), 100.0f);
  EXPECT_EQ(s->rch_day_output(39, 2), 40.0f);
  for (int e = 40; e <= 42; ++e) EXPECT_EQ(s->rch_day_output(e, 2), static_cast<float>(e - 39)) << e;
  for (int p = 8; p <= 10; ++p) EXPECT_EQ(s->hyd_day(p, 4), 0.0f) << p;
  // The pesticide fluxes in their columns, the diffusion counted from the water into the bed.
  const float fluxes[7] = {1.0f, 2.0f, 3.0f, 4.0f, -5.0f, 6.0f, 7.0f};
  for (int e = 30; e <= 36; ++e) EXPECT_EQ(s->rch_day_output(e, 2), fluxes[e - 30]) << e;
  const struct {
    int part;
    float load;
  } cases[] = {{hyd::orgn, 3.25f}, {hyd::orgp, 0.925f}, {hyd::no3, 4.0f},  {hyd::minp, 0.1f},
               {hyd::chla, 0.02f}, {hyd::nh4, 0.6f},    {hyd::no2, 0.04f}, {hyd::cbod, 8.0f},
               {hyd::disox, 18.0f}, {hyd::solpst, 1000.0f}, {hyd::sorpst, 500.0f}};
  for (const auto& c : cases) EXPECT_NEAR(s->hyd_day(c.part, 4), c.load, 1e-5f * c.load) << c.part;
  EXPECT_NEAR(s->rch_day_output(37, 2), 15000.0f, 0.01f);
}

// Under sub-daily routing each step's loads leave at that step's concentrations: 500 m3 in
// step 2 carry mg/L x 0.5 kg and the pesticide mg/m3 x 500 mg; parts 8 to 10 are always 0.
TEST(ReachOutflow, StepLoadsFromTheStepConcentrations) {
  auto s = reach_store(4);
  s->rch_day_outflow_m3 = 500.0f;
  s->rch_step_outflow_m3(2) = 500.0f;
  const struct {
    Array1<float> State::*conc;
    int part;
    float value, load;
  } cases[] = {{&State::rch_step_orgn_conc, hyd::orgn, 1.5f, 0.75f},
               {&State::rch_step_orgp_conc, hyd::orgp, 0.4f, 0.2f},
               {&State::rch_step_no3_conc, hyd::no3, 2.0f, 1.0f},
               {&State::rch_step_solp_conc, hyd::minp, 0.05f, 0.025f},
               {&State::rch_step_chla_conc, hyd::chla, 0.01f, 0.005f},
               {&State::rch_step_nh3_conc, hyd::nh4, 0.3f, 0.15f},
               {&State::rch_step_no2_conc, hyd::no2, 0.02f, 0.01f},
               {&State::rch_step_cbod_conc, hyd::cbod, 4.0f, 2.0f},
               {&State::rch_step_disox_conc, hyd::disox, 9.0f, 4.5f},
               {&State::rch_step_solpst_conc, hyd::solpst, 0.5f, 250.0f},
               {&State::rch_step_sorpst_conc, hyd::sorpst, 0.25f, 125.0f}};
  for (const auto& c : cases) (s.get()->*c.conc)(2) = c.value;
  for (int p = 8; p <= 10; ++p) s->hyd_day(p, 4) = s->hyd_step(p, 4, 2) = 5.0f;
  // The step records of the sub-daily reach file, per second of a 6 h step (21600 s).
  s->run_print_code = 3;
  s->run_step_minutes = 360;
  s->hyd_step(hyd::water, 1, 2) = 720.0f;
  s->hyd_step(hyd::sediment, 1, 2) = 0.3f;
  s->rch_step_evap_m3(2) = 216.0f;
  s->rch_step_tloss_m3(2) = 432.0f;
  s->rch_step_sed_out_t(2) = 0.2f;
  write_reach_outflow(*s);
  const float record[8] = {0.0f, 720.0f / 21600.0f, 500.0f / 21600.0f, 0.01f, 0.02f, 0.3f, 0.2f, 400.0f};
  for (int e = 1; e <= 7; ++e) EXPECT_NEAR(s->rch_step_output(e, 2, 2), record[e], 1e-5f * record[e]) << e;
  for (const auto& c : cases) {
    EXPECT_NEAR(s->hyd_step(c.part, 4, 2), c.load, 1e-5f * c.load) << c.part;
    EXPECT_NEAR(s->hyd_day(c.part, 4), c.load, 1e-5f * c.load) << c.part;
  }
  for (int p = 8; p <= 10; ++p) {
    EXPECT_EQ(s->hyd_day(p, 4), 0.0f) << p;
    EXPECT_EQ(s->hyd_step(p, 4, 2), 0.0f) << p;
  }
}

// Sub-daily: the day's sediment is the sum of the steps, and the sediment-attached organic
// N and P go out with the water, step by step and in the day.
TEST(ReachOutflow, SubdailyDayIsTheSumOfItsSteps) {
  auto s = reach_store(4);
  s->rch_day_outflow_m3 = 400.0f;
  for (int k = 1; k <= 4; ++k) {
    s->rch_step_outflow_m3(k) = 100.0f;
    s->rch_step_sed_out_t(k) = 0.5f * k;
    s->rch_step_no3_conc(k) = 1.0f;
  }
  s->rch_step_outflow_m3(1) = 0.0f;
  s->rch_step_outflow_m3(2) = 200.0f;
  s->rch_sed_orgn_kg(2) = 8.0f;
  s->rch_sed_orgp_kg(2) = 4.0f;
  write_reach_outflow(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::sediment, 4), 5.0f);
  EXPECT_FLOAT_EQ(s->rch_day_output(reach_record::sed_out, 2), 5.0f);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::orgn, 4), 8.0f);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::orgp, 4), 4.0f);
  EXPECT_FLOAT_EQ(s->hyd_step(hyd::orgn, 4, 2), 4.0f);
  EXPECT_EQ(s->hyd_step(hyd::orgn, 4, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::no3, 4), 0.4f);
}


// Sub-daily routing: water and nitrate transferred to a reach join its steps and are routed
// with them. Balance of the route command: storage + steps' inflow + transfer = storage +
// outflow, with no losses, day and steps alike.
TEST(ReachDay, SubdailyPendingTransfersAreRoutedThroughTheSteps) {
  auto s = reach_store(4);
  s->rch_storage_m3(2) = 3000.0f;
  const float water[4] = {0.0f, 8000.0f, 12000.0f, 4000.0f};
  float in = 0.0f;
  for (int k = 1; k <= 4; ++k) {
    s->hyd_step(hyd::water, 1, k) = water[k - 1];
    s->hyd_step(hyd::no3, 1, k) = water[k - 1] / 1000.0f;  // 1 mg/L
    in += water[k - 1];
  }
  s->hyd_day(hyd::water, 1) = in;
  s->hyd_day(hyd::no3, 1) = in / 1000.0f;
  s->hyd_pending_transfer(hyd::water, 2) = 6000.0f;
  s->hyd_pending_transfer(hyd::no3, 2) = 18.0f;  // 3 mg/L
  route_reach(*s);
  ASSERT_EQ(s->rch_day_tloss_m3 + s->rch_day_evap_m3, 0.0f);
  const double before = 3000.0 + in + 6000.0;
  EXPECT_NEAR(s->rch_storage_m3(2) + s->hyd_day(hyd::water, 4), before, 1e-6 * before);
  double steps = 0.0, no3 = 0.0;
  for (int k = 1; k <= 4; ++k) {
    steps += s->hyd_step(hyd::water, 4, k);
    no3 += s->hyd_step(hyd::no3, 4, k);
  }
  EXPECT_NEAR(steps, s->hyd_day(hyd::water, 4), 1e-6 * before);
  EXPECT_NEAR(no3, s->hyd_day(hyd::no3, 4), 1e-5);
  const double no3_before = in / 1000.0 + 18.0;
  EXPECT_NEAR(s->hyd_day(hyd::no3, 4) + s->rch_no3_conc(2) * s->rch_storage_m3(2) / 1000.0, no3_before,
              1e-5 * no3_before);
}

// A driver: reach 1 routes slot 1 into slot 4, a transfer moves 40 % of its outflow to reach 2,
// which routes slot 2 into slot 5; then a reservoir sends reach 2 water as well. What the
// reaches held and received is what they hold and send on, in the day values and in the steps.
TEST(ReachDay, SubdailyTransfersBetweenReachesKeepTheWater) {
  auto s = reach_store(4);
  s->rch_length_km(1) = 3.0f;
  s->rch_width_m(2, 1) = 8.0f;
  s->rch_depth_m(1) = 1.0f;
  s->rch_side_slope(1) = 2.0f;
  s->rch_manning_n(2, 1) = 0.04f;
  s->rch_slope(2, 1) = 0.001f;
  update_channel_hydraulics(*s, 1);
  s->sub_first_hru(1) = 1;
  s->sub_hru_count(1) = 1;
  s->hru_sub_frac(1) = 1.0f;
  s->trn_first_month(1) = s->trn_last_month(1) = 1;
  s->trn_source_slot(1) = 4;
  s->trn_first_month(2) = s->trn_last_month(2) = 1;
  s->res_volume_m3(1) = 50000.0f;
  testing::set_commands(*s, {{2, 4, 1, 1, 1},
                             {4, 1, 1, 0, 2, 0.4f, 1, 1},
                             {4, 2, 1, 0, 2, 2000.0f, 3, 2},
                             {2, 5, 2, 2, 2}});
  const float in1[4] = {20000.0f, 30000.0f, 10000.0f, 0.0f}, in2[4] = {0.0f, 0.0f, 1000.0f, 3000.0f};
  double in = 0.0;
  for (int slot : {1, 2}) {
    float day = 0.0f;
    for (int k = 1; k <= 4; ++k) {
      const float w = slot == 1 ? in1[k - 1] : in2[k - 1];
      s->hyd_step(hyd::water, slot, k) = w;
      day += w;
    }
    s->hyd_day(hyd::water, slot) = day;
    in += day;
  }
  const double held = s->rch_storage_m3(1) + s->rch_storage_m3(2) + s->res_volume_m3(1);
  execute_routing_commands(*s);
  EXPECT_FLOAT_EQ(s->res_volume_m3(1), 48000.0f);
  const double after = s->rch_storage_m3(1) + s->rch_storage_m3(2) + s->res_volume_m3(1) + s->hyd_day(hyd::water, 4) +
                       s->hyd_day(hyd::water, 5);
  EXPECT_NEAR(after, held + in, 1e-6 * (held + in));
  for (int slot : {4, 5}) {
    double steps = 0.0;
    for (int k = 1; k <= 4; ++k) steps += s->hyd_step(hyd::water, slot, k);
    EXPECT_NEAR(steps, s->hyd_day(hyd::water, slot), 1e-6 * (held + in)) << slot;
  }
  EXPECT_GT(s->hyd_day(hyd::water, 5), 0.3 * s->hyd_day(hyd::water, 4));
}

}  // namespace
}  // namespace zelm
