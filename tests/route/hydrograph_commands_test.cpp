#include <gtest/gtest.h>

#include <cmath>

#include "core/water_quality_rates.hpp"
#include "route/reach_record.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using testing::CommandRow;

TEST(AddCommand, MixesTemperatureByWaterAndEmptySlotsGiveZero) {
  auto s = testing::routing_store();
  s->hyd_day(hyd::water, 1) = 10.0f;
  s->hyd_day(hyd::temperature, 1) = 20.0f;
  s->hyd_day(hyd::water, 2) = 30.0f;
  s->hyd_day(hyd::temperature, 2) = 10.0f;
  testing::set_current(*s, {5, 3, 1, 2});
  add_two_hydrographs(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 3), 40.0f);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::temperature, 3), 12.5f);

  s->hyd_day(hyd::temperature, 4) = 7.0f;  // left from an earlier day
  testing::set_current(*s, {5, 4, 5, 6});
  add_two_hydrographs(*s);
  EXPECT_EQ(s->hyd_day(hyd::temperature, 4), 0.0f);
  EXPECT_EQ(s->hyd_day(hyd::water, 4), 0.0f);

  // 0.04 + 0.08 m3 is above the 0.1 m3 below which nothing is mixed.
  s->hyd_day(hyd::water, 1) = 0.04f;
  s->hyd_day(hyd::temperature, 1) = 20.0f;
  s->hyd_day(hyd::water, 2) = 0.08f;
  s->hyd_day(hyd::temperature, 2) = 5.0f;
  testing::set_current(*s, {5, 3, 1, 2});
  add_two_hydrographs(*s);
  EXPECT_NEAR(s->hyd_day(hyd::temperature, 3), 10.0f, 1e-5f);  // (0.04 x 20 + 0.08 x 5) / 0.12
  EXPECT_NEAR(s->hyd_day(hyd::water, 3), 0.12f, 1e-7f);

  // A negative sum of water is no water.
  s->hyd_day(hyd::water, 1) = -5.0f;
  s->hyd_day(hyd::water, 2) = 2.0f;
  testing::set_current(*s, {5, 3, 1, 2});
  add_two_hydrographs(*s);
  EXPECT_EQ(s->hyd_day(hyd::water, 3), 0.0f);
}

// The steps mix their temperatures as the day does: 10 m3 at 20 C and 30 m3 at 10 C give
// 12.5 C; 0.04 + 0.05 m3 is below the floor and gives 0.
TEST(AddCommand, StepsMixTheirTemperaturesByTheirWater) {
  auto s = testing::routing_store(2);
  s->bsn_rain_runoff_route_option = 3;
  const float water[2][2] = {{10.0f, 30.0f}, {0.04f, 0.05f}};
  for (int k = 1; k <= 2; ++k) {
    s->hyd_step(hyd::water, 1, k) = water[k - 1][0];
    s->hyd_step(hyd::temperature, 1, k) = 20.0f;
    s->hyd_step(hyd::water, 2, k) = water[k - 1][1];
    s->hyd_step(hyd::temperature, 2, k) = k == 1 ? 10.0f : 5.0f;
  }
  testing::set_current(*s, {5, 3, 1, 2});
  add_two_hydrographs(*s);
  EXPECT_NEAR(s->hyd_step(hyd::temperature, 3, 1), 12.5f, 1e-5f);
  EXPECT_EQ(s->hyd_step(hyd::temperature, 3, 2), 0.0f);
}

// Balance: every load of the output is the sum of the inputs' loads, day and steps; the
// flow components are handed on once, so the inputs lose them.
TEST(AddCommand, OutputHoldsTheSumOfItsInputs) {
  auto s = testing::routing_store(4);
  s->bsn_rain_runoff_route_option = 3;
  for (int p = 1; p <= 33; ++p) {
    s->hyd_day(p, 1) = 1.0f + 0.37f * p;
    s->hyd_day(p, 2) = 2.0f + 1.13f * p;
    for (int k = 1; k <= 4; ++k) {
      s->hyd_step(p, 1, k) = 0.25f * (1.0f + 0.37f * p) + k;
      s->hyd_step(p, 2, k) = 0.25f * (2.0f + 1.13f * p);
    }
  }
  float a[34], b[34];
  for (int p = 1; p <= 33; ++p) a[p] = s->hyd_day(p, 1), b[p] = s->hyd_day(p, 2);
  testing::set_current(*s, {5, 3, 1, 2});
  add_two_hydrographs(*s);
  for (int p = 2; p <= 33; ++p) {
    if (p == hyd::bactp || p == hyd::bactlp) continue;  // concentrations: mixed, not summed
    EXPECT_NEAR(s->hyd_day(p, 3), a[p] + b[p], 1e-5 * (a[p] + b[p])) << p;
    for (int k = 1; k <= 4; ++k)
      EXPECT_NEAR(s->hyd_step(p, 3, k), s->hyd_step(p, 1, k) + s->hyd_step(p, 2, k), 1e-5) << p << " " << k;
  }
  const float w1 = a[hyd::water], w2 = b[hyd::water];
  EXPECT_NEAR(s->hyd_day(hyd::bactp, 3), (a[hyd::bactp] * w1 + b[hyd::bactp] * w2) / (w1 + w2), 1e-4);
  for (int p = hyd::surq; p <= 33; ++p) {
    EXPECT_EQ(s->hyd_day(p, 1), 0.0f) << p;
    EXPECT_EQ(s->hyd_day(p, 2), 0.0f) << p;
  }
}

// A window from a later month to an earlier one wraps over the year end; equal months
// mean the whole year.
TEST(TransferCommand, MonthWindows) {
  struct Case {
    int first, last;
    const char* active;  // month 1..12: '1' active
  };
  const Case cases[] = {{11, 2, "110000000011"}, {5, 5, "111111111111"}, {3, 6, "001111000000"}};
  for (const Case& c : cases) {
    for (int m = 1; m <= 12; ++m) {
      SCOPED_TRACE(std::to_string(c.first) + "->" + std::to_string(c.last) + " month " + std::to_string(m));
      auto s = testing::routing_store(0);
      s->month = m;
      s->trn_first_month(1) = c.first;
      s->trn_last_month(1) = c.last;
      s->res_volume_m3(1) = 1000.0f;
      testing::set_current(*s, {4, 2, 1, 0, 3, 100.0f, 3, 1});
      transfer_water(*s);
      const bool active = c.active[m - 1] == '1';
      EXPECT_FLOAT_EQ(s->res_volume_m3(1), active ? 900.0f : 1000.0f);
      EXPECT_FLOAT_EQ(s->hyd_pending_transfer(hyd::water, 3), active ? 100.0f : 0.0f);
    }
  }
}

// A reach that sent 8640 m3 today (0.1 m3/s) through slot 4.
std::unique_ptr<State> reach_transfer_store() {
  auto s = testing::routing_store(0);
  s->month = 6;
  s->trn_first_month(1) = s->trn_last_month(1) = 1;
  s->trn_source_slot(1) = 4;
  s->rch_day_output(reach_record::flow_out, 2) = 0.1f;
  for (int e : reach_record::outflow_elements)
    if (e != reach_record::flow_out) s->rch_day_output(e, 2) = 10.0f + e;
  for (int m = 1; m <= 58; ++m) s->acc_rch_month(m, 2) = 1000.0f;
  s->hyd_day(hyd::water, 4) = 8640.0f;
  for (int p = 3; p <= 33; ++p) s->hyd_day(p, 4) = 2.0f * p;
  return s;
}

TEST(TransferCommand, AmountRules) {
  struct Case {
    const char* what;
    int rule;
    float value;
    float moved;
  };
  const Case cases[] = {
      {"a quarter", 1, 0.25f, 2160.0f},
      {"above a minimum", 2, 6000.0f, 2640.0f},
      {"minimum above the water", 2, 9000.0f, 0.0f},
      {"fixed amount", 3, 1000.0f, 1000.0f},
      {"fixed amount above the water", 3, 20000.0f, 8640.0f},
      {"unknown rule", 4, 1000.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = reach_transfer_store();
    testing::set_current(*s, {4, 1, 2, 0, 3, c.value, c.rule, 1});
    transfer_water(*s);
    EXPECT_NEAR(s->hyd_pending_transfer(hyd::water, 3), c.moved, 0.01);
    EXPECT_NEAR(s->hyd_day(hyd::water, 4), 8640.0f - c.moved, 0.01);
    EXPECT_NEAR(s->rch_day_output(reach_record::flow_out, 2), (8640.0f - c.moved) / 86400.0f, 1e-7);
  }
}

// Balance: what the source slot, the day record and the monthly sums lose is what the
// destination row gains; all of the outflow leaves nothing behind.
TEST(TransferCommand, TheSourceLosesWhatTheDestinationGains) {
  for (float fraction : {0.3f, 1.0f}) {
    SCOPED_TRACE(fraction);
    auto s = reach_transfer_store();
    float before[34];
    for (int p = 2; p <= 33; ++p) before[p] = s->hyd_day(p, 4);
    float record_before[60];
    for (int e = 1; e <= 59; ++e) record_before[e] = s->rch_day_output(e, 2);
    testing::set_current(*s, {4, 1, 2, 0, 3, fraction, 1, 1});
    transfer_water(*s);
    for (int p = 2; p <= 33; ++p) {
      EXPECT_NEAR(s->hyd_day(p, 4) + s->hyd_pending_transfer(p, 3), before[p], 1e-3 * before[p]) << p;
      EXPECT_NEAR(s->hyd_pending_transfer(p, 3), fraction * before[p], 1e-3 * before[p]) << p;
    }
    for (int e : reach_record::outflow_elements) {
      const float taken = record_before[e] - s->rch_day_output(e, 2);
      EXPECT_NEAR(taken, fraction * record_before[e], 1e-4 * record_before[e]) << e;
      EXPECT_NEAR(s->acc_rch_month(reach_record::month_element_of(e), 2), 1000.0f - taken, 1e-3) << e;
    }
    if (fraction == 1.0f) {
      EXPECT_EQ(s->rch_day_output(reach_record::flow_out, 2), 0.0f);
    }
  }
}

// Two transfers to one destination before it runs: both arrive (a second one used to
// replace the first, whose water had already left its source).
TEST(TransferCommand, SecondTransferToOneDestinationAddsToTheFirst) {
  auto s = reach_transfer_store();
  s->res_volume_m3(1) = 5000.0f;
  testing::set_current(*s, {4, 1, 2, 0, 3, 1000.0f, 3, 1});
  transfer_water(*s);
  testing::set_current(*s, {4, 2, 1, 0, 3, 500.0f, 3, 1});
  transfer_water(*s);
  EXPECT_FLOAT_EQ(s->hyd_pending_transfer(hyd::water, 3), 1500.0f);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 4) + s->res_volume_m3(1) + s->hyd_pending_transfer(hyd::water, 3),
                  8640.0f + 5000.0f);
}

// A transfer out of a reservoir carries water only: the sediment stays, at a concentration
// raised by the volume lost, and goes along when the transfer empties the reservoir.
TEST(TransferCommand, AReservoirKeepsTheSedimentOfTheWaterItTransfers) {
  struct Case {
    const char* what;
    float amount, conc_after, pending_sed;
  };
  // 10,000 m3 at 2e-4 t/m3 hold 2 t, 0.5 t of it silt.
  const Case cases[] = {
      {"a quarter leaves 7,500 m3 holding 2 t", 2500.0f, 2.0f / 7500.0f, 0.0f},
      {"all of it sends the 2 t along", 10000.0f, 0.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = reach_transfer_store();
    s->res_volume_m3(1) = 10000.0f;
    s->res_sed_conc(1) = 2e-4f;
    s->res_silt_conc(1) = 0.5e-4f;
    testing::set_current(*s, {4, 2, 1, 0, 3, c.amount, 3, 1});
    transfer_water(*s);
    EXPECT_FLOAT_EQ(s->hyd_pending_transfer(hyd::water, 3), c.amount);
    EXPECT_NEAR(s->res_sed_conc(1), c.conc_after, 1e-9);
    EXPECT_NEAR(s->res_sed_conc(1) * s->res_volume_m3(1) + s->hyd_pending_transfer(hyd::sediment, 3), 2.0, 1e-5);
    EXPECT_NEAR(s->res_silt_conc(1) * s->res_volume_m3(1) + s->hyd_pending_transfer(hyd::silt, 3), 0.5, 1e-5);
    EXPECT_NEAR(s->hyd_pending_transfer(hyd::sediment, 3), c.pending_sed, 1e-6);
  }
}

// Under a cubic metre is still water to share: half of a reservoir's 0.5 m3 moves.
TEST(TransferCommand, LessThanACubicMetreIsShared) {
  auto s = reach_transfer_store();
  s->res_volume_m3(1) = 0.5f;
  testing::set_current(*s, {4, 2, 1, 0, 3, 0.5f, 1, 1});
  transfer_water(*s);
  EXPECT_FLOAT_EQ(s->hyd_pending_transfer(hyd::water, 3), 0.25f);
  EXPECT_FLOAT_EQ(s->res_volume_m3(1), 0.25f);
}

// Before the source reach's route command the day record is cleared: nothing moves.
TEST(TransferCommand, ATransferBeforeItsSourceReachMovesNothing) {
  auto s = reach_transfer_store();
  s->rch_day_output(reach_record::flow_out, 2) = 0.0f;
  testing::set_current(*s, {4, 1, 2, 0, 3, 0.5f, 1, 1});
  transfer_water(*s);
  EXPECT_EQ(s->hyd_pending_transfer(hyd::water, 3), 0.0f);
  EXPECT_EQ(s->hyd_day(hyd::water, 4), 8640.0f);
}

// Saturation by the APHA equation, against the solubility table of Standard Methods
// (4500-O): 14.621 mg/L at 0 deg C, 11.288 at 10, 9.092 at 20, 7.559 at 30.
TEST(StructureAeration, OxygenSaturationMatchesThePublishedTable) {
  const double t[] = {0, 10, 20, 30}, c[] = {14.621, 11.288, 9.092, 7.559};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(oxygen_saturation_mg_l(t[i]), c[i], 0.0015) << t[i];
}

TEST(StructureAeration, TheCoefficientDividesTheDeficit) {
  struct Case {
    float coef;
    double deficit_share;  // of the deficit above the structure, left below it
  };
  const Case cases[] = {{2.0f, 0.5}, {4.0f, 0.25}, {1.25f, 0.8}, {0.5f, 1.0}, {1.0f, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coef);
    auto s = testing::routing_store(2);
    s->bsn_rain_runoff_route_option = 3;
    s->hyd_day(hyd::water, 1) = 1000.0f;
    s->hyd_day(hyd::temperature, 1) = 20.0f;
    s->hyd_day(hyd::disox, 1) = 5.0f;  // 5 mg/L
    s->hyd_day(hyd::sediment, 1) = 3.0f;
    for (int k = 1; k <= 2; ++k) {
      s->hyd_step(hyd::water, 1, k) = 500.0f;
      s->hyd_step(hyd::temperature, 1, k) = 20.0f;
      s->hyd_step(hyd::disox, 1, k) = 2.5f;
    }
    s->hyd_step(hyd::water, 1, 2) = 0.0001f;  // not above 0.0001 m3, too little to aerate: keeps its oxygen
    testing::set_current(*s, {12, 3, 1, 0, 0, c.coef});
    aerate_hydrograph_at_structure(*s);
    const double cs = 9.092;  // mg/L at 20 deg C, Standard Methods 4500-O solubility table
    EXPECT_NEAR(s->hyd_day(hyd::disox, 3), (cs - (cs - 5.0) * c.deficit_share), 1e-3);
    EXPECT_NEAR(s->hyd_step(hyd::disox, 3, 1), 0.5 * (cs - (cs - 5.0) * c.deficit_share), 1e-3);
    EXPECT_EQ(s->hyd_step(hyd::disox, 3, 2), 2.5f);
    EXPECT_EQ(s->hyd_day(hyd::sediment, 3), 3.0f);
    EXPECT_EQ(s->disox_saturation, 0.0f);  // the last step had too little water
  }
}

// Just above the day's 0.001 m3 and the step's 0.0001 m3 the water is aerated: 5 mg/L at 20 C
// with a coefficient of 2 leaves 9.092 - (9.092 - 5) / 2 = 7.046 mg/L (Standard Methods
// 4500-O solubility at 20 C).
TEST(StructureAeration, LittleWaterAboveTheFloorsIsAerated) {
  auto s = testing::routing_store(1);
  s->bsn_rain_runoff_route_option = 3;
  const float day_water = 0.0012f, step_water = 0.00012f;
  s->hyd_day(hyd::water, 1) = day_water;
  s->hyd_day(hyd::temperature, 1) = 20.0f;
  s->hyd_day(hyd::disox, 1) = 5.0f * day_water / 1000.0f;
  s->hyd_step(hyd::water, 1, 1) = step_water;
  s->hyd_step(hyd::temperature, 1, 1) = 20.0f;
  s->hyd_step(hyd::disox, 1, 1) = 5.0f * step_water / 1000.0f;
  testing::set_current(*s, {12, 3, 1, 0, 0, 2.0f});
  aerate_hydrograph_at_structure(*s);
  EXPECT_NEAR(s->hyd_day(hyd::disox, 3) * 1000.0f / day_water, 7.046f, 1e-3f);
  EXPECT_NEAR(s->hyd_step(hyd::disox, 3, 1) * 1000.0f / step_water, 7.046f, 1e-3f);
  EXPECT_NEAR(s->disox_saturation, 9.092f, 1e-3f);
}

// Nearly anoxic water, 0.2 mg/L at 20 C, below a structure of coefficient 1.05:
// 9.092 - (9.092 - 0.2) / 1.05 = 0.623429 mg/L.
TEST(StructureAeration, NearlyAnoxicWaterGainsTheCoefficientsShareOfTheDeficit) {
  auto s = testing::routing_store(0);
  s->hyd_day(hyd::water, 1) = 1000.0f;
  s->hyd_day(hyd::temperature, 1) = 20.0f;
  s->hyd_day(hyd::disox, 1) = 0.2f;  // kg in 1000 m3: 0.2 mg/L
  testing::set_current(*s, {12, 3, 1, 0, 0, 1.05f});
  aerate_hydrograph_at_structure(*s);
  EXPECT_NEAR(s->hyd_day(hyd::disox, 3), 0.623429f, 2e-4f);
}

TEST(StructureAeration, NoWaterNoOxygen) {
  auto s = testing::routing_store(0);
  s->hyd_day(hyd::water, 1) = 0.001f;
  s->hyd_day(hyd::disox, 1) = 1.0f;
  s->disox_saturation = 8.0f;
  testing::set_current(*s, {12, 3, 1, 0, 0, 2.0f});
  aerate_hydrograph_at_structure(*s);
  EXPECT_EQ(s->hyd_day(hyd::disox, 3), 0.0f);
  EXPECT_EQ(s->disox_saturation, 0.0f);
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

// Under sub-daily routing the source slot's steps give up the moved share too, so that they
// still sum to the slot's day values (water, sediment by class, every load).
TEST(TransferCommand, SubdailySourceStepsGiveUpTheMovedShare) {
  auto s = testing::routing_store(4);
  s->bsn_rain_runoff_route_option = 3;
  s->month = 6;
  s->trn_first_month(1) = s->trn_last_month(1) = 1;
  s->trn_source_slot(1) = 4;
  s->rch_day_output(reach_record::flow_out, 2) = 0.1f;  // 8640 m3
  const float water[4] = {640.0f, 2000.0f, 4000.0f, 2000.0f};
  for (int p = 2; p <= 33; ++p) {
    float day = 0.0f;
    for (int k = 1; k <= 4; ++k) {
      s->hyd_step(p, 4, k) = p == hyd::water ? water[k - 1] : 0.5f * p * k;
      day += s->hyd_step(p, 4, k);
    }
    s->hyd_day(p, 4) = day;
  }
  float day_before[34], step_before[34][5];
  for (int p = 2; p <= 33; ++p) {
    day_before[p] = s->hyd_day(p, 4);
    for (int k = 1; k <= 4; ++k) step_before[p][k] = s->hyd_step(p, 4, k);
  }
  testing::set_current(*s, {4, 1, 2, 0, 3, 2160.0f, 3, 1});  // a quarter of the outflow
  transfer_water(*s);
  EXPECT_NEAR(s->hyd_pending_transfer(hyd::water, 3), 2160.0f, 1e-3f);
  for (int p = 2; p <= 33; ++p) {
    double steps = 0.0;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_NEAR(s->hyd_step(p, 4, k), 0.75 * step_before[p][k], 1e-5 * (1.0 + step_before[p][k])) << p << " " << k;
      steps += s->hyd_step(p, 4, k);
    }
    EXPECT_NEAR(steps, s->hyd_day(p, 4), 1e-5 * (1.0 + day_before[p])) << p;
    EXPECT_NEAR(steps + s->hyd_pending_transfer(p, 3), day_before[p], 1e-5 * (1.0 + day_before[p])) << p;
  }
}

// The day record's sediment classes leave with the total: a transfer scales the class
// outflows as it scales SED_OUT and takes the moved share out of their monthly sums.
TEST(TransferCommand, TheDayRecordsClassOutflowsFollowTheTotal) {
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    auto s = reach_transfer_store();
    s->rch_sed_method(2) = method;
    auto& r = s->rch_day_output;
    r(reach_record::sed_out, 2) = 10.0f;
    const float classes[6] = {1.0f, 4.0f, 2.0f, 1.5f, 1.0f, 0.5f};  // sand .. gravel
    for (int c = 0; c < 6; ++c) {
      r(43 + 2 * c, 2) = 3.0f;  // the inflows stay
      r(44 + 2 * c, 2) = method == 0 ? (c == 1 ? 10.0f : 0.0f) : classes[c];
    }
    float before[60];
    for (int e = 1; e <= 59; ++e) before[e] = r(e, 2);
    testing::set_current(*s, {4, 1, 2, 0, 3, 0.3f, 1, 1});
    transfer_water(*s);
    EXPECT_NEAR(r(reach_record::sed_out, 2), 7.0f, 1e-5f);
    float class_sum = 0.0f;
    for (int e = 43; e <= 54; ++e) {
      const bool out = e % 2 == 0;
      EXPECT_NEAR(r(e, 2), out ? 0.7f * before[e] : before[e], 1e-5f) << e;
      EXPECT_NEAR(s->acc_rch_month(reach_record::month_element_of(e), 2), out ? 1000.0f - 0.3f * before[e] : 1000.0f,
                  1e-3f)
          << e;
      if (out) class_sum += r(e, 2);
    }
    EXPECT_NEAR(class_sum, r(reach_record::sed_out, 2), 1e-5f);
  }
}

}  // namespace
}  // namespace zelm
