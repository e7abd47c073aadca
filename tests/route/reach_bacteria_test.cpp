// Bacteria of one reach: mixing into the water held, first-order die-off over the travel time at
// the water's temperature, too little water to hold any, and the sub-daily steps.
#include <gtest/gtest.h>

#include <cmath>

#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

constexpr int j = 2;  // the reach, routing slot 1 into slot 4
constexpr int in = 1;

// Reach 2 in the air of HRU 2 at 20 deg C (water at 20 deg C); die-off 0.5 and 2 per day.
std::unique_ptr<State> bacteria_store(int steps = 0) {
  auto s = testing::routing_store(steps);
  testing::set_current(*s, {.icode = 2, .ic = 4, .inum1 = j, .inum2 = in});
  s->sub_first_hru(j) = 2;
  s->sub_hru_count(j) = 1;
  s->hru_sub_frac(2) = 1.0f;
  s->hru_tmp_av(2) = 20.0f;
  s->bsn_rch_bactp_die = 0.5f;
  s->bsn_rch_bactlp_die = 2.0f;
  s->bsn_bact_temp_adj = 1.07f;
  s->rch_day_travel_time_h = 24.0f;
  s->hyd_day(hyd::water, in) = 1000.0f;
  s->hyd_day(hyd::bactp, in) = 100.0f;
  s->hyd_day(hyd::bactlp, in) = 40.0f;
  s->rch_day_start_storage_m3 = 3000.0f;
  s->rch_bactp(j) = 20.0f;
  s->rch_bactlp(j) = 8.0f;
  return s;
}

TEST(ReachBacteria, MixedBacteriaDieOffOverTheTravelTimeAtTheWaterTemperature) {
  const struct {
    float air, travel_h, rval, days;
  } cases[] = {
      {20.0f, 24.0f, 0.0f, 1.0f},  {20.0f, 48.0f, 0.0f, 1.0f}, {20.0f, 12.0f, 0.0f, 0.5f},
      {20.0f, 24.0f, 0.25f, 1.0f}, {30.0f, 24.0f, 0.0f, 1.0f}, {4.0f, 6.0f, 0.0f, 0.25f},
      // Water at 0.5 deg C keeps its own temperature; at or below 0 deg C it counts as 0.1.
      {-6.0f, 24.0f, 0.0f, 1.0f}, {-10.0f, 24.0f, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    auto s = bacteria_store();
    s->hru_tmp_av(2) = c.air;
    s->rch_day_travel_time_h = c.travel_h;
    s->cmd_cur_rval = c.rval;
    decay_bacteria_in_reach(*s);
    const double w = (1.0 - c.rval) * 1000.0, storage = 3000.0;
    // At 20 deg C the basin rates themselves.
    const double water_t = 5.0 + 0.75 * c.air > 0.0 ? 5.0 + 0.75 * c.air : 0.1;
    const double factor = std::pow(1.07, water_t - 20.0);
    const double p = (100.0 * w + 20.0 * storage) / (w + storage) * std::exp(-0.5 * factor * c.days);
    const double l = (40.0 * w + 8.0 * storage) / (w + storage) * std::exp(-2.0 * factor * c.days);
    EXPECT_NEAR(s->rch_bactp(j), p, 1e-5 * p) << c.air << " " << c.travel_h;
    EXPECT_NEAR(s->rch_bactlp(j), l, 1e-5 * l) << c.air << " " << c.travel_h;
  }
}

// An amount below 1e-6 after the die-off counts as none: 1.2e-6 and 0.8e-6 after a day at
// 20 deg C (the inflow alone, in 1000 m3).
TEST(ReachBacteria, AmountsBelowAMillionthAfterTheDieOffAreNone) {
  const struct {
    double after;
    bool kept;
  } cases[] = {{1.2e-6, true}, {0.8e-6, false}};
  for (const auto& c : cases) {
    auto s = bacteria_store();
    s->rch_day_start_storage_m3 = 0.0f;
    s->hyd_day(hyd::bactp, in) = static_cast<float>(c.after / std::exp(-0.5) / 1000.0);
    s->hyd_day(hyd::bactlp, in) = static_cast<float>(c.after / std::exp(-2.0) / 1000.0);
    decay_bacteria_in_reach(*s);
    EXPECT_NEAR(s->rch_bactp(j), c.kept ? c.after / 1000.0 : 0.0, 1e-5 * c.after / 1000.0) << c.after;
    EXPECT_NEAR(s->rch_bactlp(j), c.kept ? c.after / 1000.0 : 0.0, 1e-5 * c.after / 1000.0) << c.after;
  }
}

TEST(ReachBacteria, LessThanACubicMetreOfWaterHoldsNoBacteria) {
  const struct {
    float w, storage;
    bool kept;
  } cases[] = {{0.5f, 0.4f, false}, {0.0f, 0.99f, false}, {0.5f, 0.6f, true}, {0.0f, 1.0f, true}};
  for (const auto& c : cases) {
    auto s = bacteria_store();
    s->hyd_day(hyd::water, in) = c.w;
    s->rch_day_start_storage_m3 = c.storage;
    decay_bacteria_in_reach(*s);
    EXPECT_EQ(s->rch_bactp(j) > 0.0f, c.kept) << c.w << " " << c.storage;
    EXPECT_EQ(s->rch_bactlp(j) > 0.0f, c.kept) << c.w << " " << c.storage;
  }
}

// Sub-daily: each step dies off for its own length, starting from the reach's concentration; a
// step of less than 1 m3 keeps the values it held; the day's values are the daily part's. A
// quarter of the inflow is lost on the way (`rval` 0.25).
TEST(ReachBacteria, SubdailyStepsDieOffForTheirOwnLength) {
  for (int steps : {24, 48}) {
    auto s = bacteria_store(steps);
    s->bsn_rain_runoff_route_option = 3;
    s->cmd_cur_rval = 0.25f;
    const double step_days = 1.0 / steps;
    // Steps 3 and 6 hold 0.5 m3 and keep their values; step 5 holds exactly 1 m3 (0.75 of
    // inflow) and step 7 1.2 m3, with less than one bacterium, which take the mixed and
    // decayed bacteria.
    const auto water = [](int i) { return i == 3 || i == 6 ? 0.0f : i == 5 || i == 7 ? 1.0f : 100.0f; };
    const auto stored = [](int i) {
      return i == 3 || i == 6 ? 0.5f : i == 5 ? 0.25f : i == 7 ? 0.45f : 900.0f;
    };
    const auto in_p = [](int i) { return i == 7 ? 0.1f : 50.0f; };
    const auto in_l = [](int i) { return i == 7 ? 0.2f : 30.0f; };
    for (int i = 1; i <= steps; ++i) {
      s->hyd_step(hyd::water, in, i) = water(i);
      s->hyd_step(hyd::bactp, in, i) = in_p(i);
      s->hyd_step(hyd::bactlp, in, i) = in_l(i);
      s->rch_step_start_storage_m3(i) = stored(i);
    }
    s->rch_step_bactp(3) = 7.0f;
    s->rch_step_bactlp(3) = 3.0f;
    s->rch_step_bactp(6) = 0.4f;
    s->rch_step_bactlp(6) = 0.3f;
    decay_bacteria_in_reach(*s);
    double c = 20.0, cl = 8.0;
    for (int i = 1; i <= steps; ++i) {
      if (i == 3 || i == 6) {
        EXPECT_EQ(s->rch_step_bactp(i), i == 3 ? 7.0f : 0.4f) << steps;
        EXPECT_EQ(s->rch_step_bactlp(i), i == 3 ? 3.0f : 0.3f) << steps;
        c = i == 3 ? 7.0 : 0.4;
        cl = i == 3 ? 3.0 : 0.3;
        continue;
      }
      const double w = 0.75 * water(i), v = stored(i);
      c = (in_p(i) * w + c * v) / (w + v) * std::exp(-0.5 * step_days);
      cl = (in_l(i) * w + cl * v) / (w + v) * std::exp(-2.0 * step_days);
      EXPECT_NEAR(s->rch_step_bactp(i), c, 1e-4 * c) << steps << " step " << i;
      EXPECT_NEAR(s->rch_step_bactlp(i), cl, 1e-4 * cl) << steps << " step " << i;
    }
    const double day = (100.0 * 750.0 + 20.0 * 3000.0) / 3750.0 * std::exp(-0.5);
    EXPECT_NEAR(s->rch_bactp(j), day, 1e-5 * day) << steps;
  }
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

TEST(ReachBacteria, WaterTemperatureComesFromTheReachsOwnSubbasin) {
  auto s = bacteria_store();
  s->sub_first_hru(j) = 3;
  s->hru_sub_frac(3) = 1.0f;
  s->hru_tmp_av(3) = 20.0f;
  s->hru_tmp_av(2) = -10.0f;
  decay_bacteria_in_reach(*s);
  const double p = (100.0 * 1000.0 + 20.0 * 3000.0) / 4000.0 * std::exp(-0.5);
  EXPECT_NEAR(s->rch_bactp(j), p, 1e-5 * p);
}

}  // namespace
}  // namespace zelm
