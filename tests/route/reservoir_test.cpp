#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "io/errors.hpp"
#include "io/file_table.hpp"
#include "io/text_output.hpp"
#include "output/period_writers.hpp"
#include "route/irrigation.hpp"
#include "route/reservoir.hpp"
#include "route/routing.hpp"
#include "reservoir_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using testing::outflow_file;
using testing::reservoir_store;
using testing::set_inflow;

TEST(Reservoir, BeforeItsOperatingDateItPassesItsInflowAndTransfersOnUntouched) {
  for (int steps : {0, 4}) {
    SCOPED_TRACE(steps);
    auto s = reservoir_store(steps);
    s->res_start_year(1) = 2001;
    s->res_start_month(1) = 7;
    s->run_print_code = 1;
    s->pass_number = 1;
    TextOutput& out = s->files.open_memory_output(FileRole::output_rsv, 0, "output.rsv");
    for (int p = 1; p <= 33; ++p) set_inflow(*s, p, 10.0f * p);
    s->hyd_pending_transfer(hyd::water, 1) = 500.0f;
    route_through_reservoir(*s);
    EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 4), 20.0f + 500.0f);
    for (int p = 1; p <= 33; ++p)
      if (p != hyd::water) {
        EXPECT_FLOAT_EQ(s->hyd_day(p, 4), 10.0f * p) << p;
      }
    for (int k = 1; k <= steps; ++k) EXPECT_FLOAT_EQ(s->hyd_step(hyd::sediment, 4, k), 30.0f / steps);
    EXPECT_EQ(s->hyd_pending_transfer(hyd::water, 1), 0.0f);
    EXPECT_FLOAT_EQ(s->res_volume_m3(1), 9.0e5f);
    EXPECT_EQ(s->acc_res_month(1, 1), 0.0f);
    EXPECT_EQ(out.text(), "");

    // From day 1 of its start month it operates.
    s->month = 7;
    route_through_reservoir(*s);
    EXPECT_NE(s->res_volume_m3(1), 9.0e5f);
    EXPECT_GT(s->acc_res_month(1, 1), 0.0f);
    EXPECT_EQ(out.text().rfind("RES          1  160", 0), 0u) << out.text();
  }
}

struct OutflowCase {
  const char* name;
  std::function<void(State&)> setup;
  float volume_before_release;  // after precipitation, inflow, evaporation and seepage
  float outflow;
};

TEST(ReservoirBalance, OutflowRules) {
  const auto method = [](int m) { return [m](State& s) { s.res_outflow_method(1) = m; }; };
  const auto with = [](std::function<void(State&)> a, std::function<void(State&)> b) {
    return [a, b](State& s) {
      a(s);
      b(s);
    };
  };
  const OutflowCase cases[] = {
      {"spillways: at or below the principal volume nothing", method(0), 9.0e5f, 0.0f},
      {"spillways: between them at most the principal release", method(0), 1.2e6f, 50000.0f},
      {"spillways: between them the excess when smaller", method(0), 1.02e6f, 20000.0f},
      {"spillways: above the emergency volume its excess plus the principal release", method(0), 1.6e6f,
       100000.0f + 50000.0f},
      {"spillways: above the emergency volume with a band narrower than the release",
       with(method(0), [](State& s) { s.res_principal_release_m3(1) = 8.0e5f; }), 1.6e6f, 100000.0f + 5.0e5f},
      {"measured: the month's outflow",
       with(method(1), [](State& s) { s.res_measured_outflow_m3(1, 6, 2) = 30000.0f; }), 9.0e5f, 30000.0f},
      {"measured: plus a tenth of the water above the emergency volume",
       with(method(1), [](State& s) { s.res_measured_outflow_m3(1, 6, 2) = 30000.0f; }), 1.6e6f, 40000.0f},
      {"target: a tenth of the excess over the month's target",
       with(method(2), [](State& s) { s.res_target_volume_m3(6, 1) = 8.0e5f; }), 9.0e5f, 10000.0f},
      {"target: a target time of 0 days counts as 1",
       with(method(2), [](State& s) {
         s.res_target_volume_m3(6, 1) = 8.0e5f;
         s.res_target_days(1) = 0;
       }), 9.0e5f, 100000.0f},
      {"target: outside the flood season the emergency volume", with(method(2),
       [](State& s) {
         s.res_flood_begin_month(1) = 10;
         s.res_flood_end_month(1) = 3;
       }), 1.6e6f, 10000.0f},
      // In the season, with the soil half wet: 10^6 + 0.5 x 0.5 x 5 x 10^5 = 1.125 x 10^6.
      {"target: in the flood season from the soil water", with(method(2),
       [](State& s) {
         s.res_flood_begin_month(1) = 4;
         s.res_flood_end_month(1) = 9;
         s.sub_sw(1) = 50.0f;
         s.sub_sw_fc(1) = 100.0f;
       }), 1.225e6f, 10000.0f},
      {"daily file: the rate of the day's record",
       with(method(3), [](State& s) { s.files.open_text_input(FileRole::reservoir_daily_outflow, 1, "res.day", outflow_file({0.5})); }),
       9.0e5f, 43200.0f},
      {"daily file: a rate without a point has two implied decimals",
       with(method(3), [](State& s) { s.files.open_text_input(FileRole::reservoir_daily_outflow, 1, "res.day", "     150\n"); }),
       9.0e5f, 1.5f * 86400.0f},
      {"daily file: the rate is in columns 1 to 8",
       with(method(3), [](State& s) { s.files.open_text_input(FileRole::reservoir_daily_outflow, 1, "res.day", "    0.5012345\n"); }),
       9.0e5f, 43200.0f},
      {"above a threshold: a tenth of the excess",
       with(method(4), [](State& s) { s.res_release_volume_m3(1) = 7.0e5f; }), 9.0e5f, 20000.0f},
      {"above a threshold: at least the least release",
       with(method(4), [](State& s) {
         s.res_release_volume_m3(1) = 9.5e5f;
         s.res_min_release_m3(1) = 5000.0f;
       }), 9.0e5f, 5000.0f},
      {"an unknown method releases nothing", method(7), 1.6e6f, 0.0f},
      {"the month's minimum raises the release", with(method(0), [](State& s) { s.res_min_outflow_m3(6, 1) = 30000.0f; }),
       9.0e5f, 30000.0f},
      {"another month's minimum does not", with(method(0), [](State& s) { s.res_min_outflow_m3(5, 1) = 30000.0f; }),
       9.0e5f, 0.0f},
      {"the month's maximum lowers it", with(method(0), [](State& s) { s.res_max_outflow_m3(6, 1) = 20000.0f; }),
       1.6e6f, 20000.0f},
      {"the minimum drains the reservoir and is cut to the water there",
       with(method(0), [](State& s) { s.res_min_outflow_m3(6, 1) = 2.0e6f; }), 9.0e5f, 9.0e5f},
  };
  for (const OutflowCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = reservoir_store();
    s->res_volume_m3(1) = c.volume_before_release;
    c.setup(*s);
    balance_reservoir_water_daily(*s);
    EXPECT_NEAR(s->res_day_outflow_m3, c.outflow, 0.5f);
    EXPECT_NEAR(s->res_volume_m3(1), c.volume_before_release - c.outflow, 0.5f);
  }
}

// Under the sub-daily balance every amount given per day is shared among the steps, and a
// daily outflow file gives one record a step.
TEST(ReservoirBalance, SubdailyStepsShareTheDailyAmounts) {
  const OutflowCase cases[] = {
      {"principal release", [](State&) {}, 1.2e6f, 50000.0f},
      {"measured outflow",
       [](State& s) {
         s.res_outflow_method(1) = 1;
         s.res_measured_outflow_m3(1, 6, 2) = 30000.0f;
       },
       9.0e5f, 30000.0f},
      {"daily file",
       [](State& s) {
         s.res_outflow_method(1) = 3;
         s.files.open_text_input(FileRole::reservoir_daily_outflow, 1, "res.day", outflow_file({0.5, 1.0, 1.5, 2.0}));
       },
       9.0e5f, 5.0f * 86400.0f / 4.0f},
      // A fortieth of the excess a step: 10^5 x (1 - (39/40)^4) = 9631.21 m3.
      {"target",
       [](State& s) {
         s.res_outflow_method(1) = 2;
         s.res_target_volume_m3(6, 1) = 8.0e5f;
       },
       9.0e5f, 9631.21f},
      {"least release",
       [](State& s) {
         s.res_outflow_method(1) = 4;
         s.res_release_volume_m3(1) = 9.5e5f;
         s.res_min_release_m3(1) = 5000.0f;
       },
       9.0e5f, 5000.0f},
      {"monthly minimum", [](State& s) { s.res_min_outflow_m3(6, 1) = 30000.0f; }, 9.0e5f, 30000.0f},
      {"monthly maximum",
       [](State& s) { s.res_max_outflow_m3(6, 1) = 20000.0f; }, 1.6e6f, 20000.0f},
      {"withdrawal returned in full",
       [](State& s) {
         s.res_withdrawal_m3(6, 1) = 8000.0f;
         s.res_withdrawal_return_frac(1) = 1.0f;
       },
       9.0e5f, 8000.0f},
  };
  for (const OutflowCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = reservoir_store(4);
    s->res_volume_m3(1) = c.volume_before_release;
    c.setup(*s);
    balance_reservoir_water_subdaily(*s);
    EXPECT_NEAR(s->res_day_outflow_m3, c.outflow, 0.5f);
    EXPECT_NEAR(s->res_volume_m3(1), c.volume_before_release - c.outflow, 0.5f);
  }
}

struct WaterCase {
  const char* name;
  std::function<void(State&)> setup;
};

// V end = V start + precipitation + inflow - evaporation - seepage - outflow - (1 - return
// share) x withdrawal, the outflow including the returned share; daily and sub-daily.
TEST(ReservoirBalance, WaterAndSedimentBalance) {
  const WaterCase cases[] = {
      {"spillway release with rain, evaporation and seepage",
       [](State& s) {
         s.res_volume_m3(1) = 1.3e6f;
         s.sub_precip(1) = 12.0f;
         s.sub_pet(1) = 6.0f;
         s.res_bottom_conductivity(1) = 0.5f;
       }},
      {"withdrawal with a returned share",
       [](State& s) {
         s.res_withdrawal_m3(6, 1) = 40000.0f;
         s.res_withdrawal_return_frac(1) = 0.25f;
         s.res_min_outflow_m3(6, 1) = 10000.0f;
       }},
      {"above the emergency spillway with an area law",
       [](State& s) {
         s.res_volume_m3(1) = 1.7e6f;
         s.res_area_coef(1) = 0.02f;
         s.res_area_exponent(1) = 0.5f;
         s.sub_pet(1) = 4.0f;
         s.res_bottom_conductivity(1) = 1.0f;
       }},
      {"equilibrium decay",
       [](State& s) {
         s.res_volume_m3(1) = 1.3e6f;
         s.res_equilibrium_sed_conc(1) = 5e-5f;
         s.res_sed_decay_factor(1) = 0.4f;
       }},
  };
  for (int steps : {0, 4})
    for (const WaterCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (steps ? ", sub-daily" : ", daily"));
      auto s = reservoir_store(steps);
      s->res_sed_conc(1) = 2e-4f;
      s->res_silt_conc(1) = 1.5e-4f;
      s->res_clay_conc(1) = 0.5e-4f;
      for (int k = 1; k <= steps; ++k) s->sub_step_precip(1, k) = 12.0f / steps;
      set_inflow(*s, hyd::water, 150000.0f);
      set_inflow(*s, hyd::sediment, 60.0f);
      set_inflow(*s, hyd::silt, 20.0f);
      set_inflow(*s, hyd::clay, 10.0f);
      set_inflow(*s, hyd::sand, 30.0f);
      c.setup(*s);
      const double v0 = s->res_volume_m3(1), sed0 = v0 * s->res_sed_conc(1);
      start_reservoir_day(*s);
      steps > 0 ? balance_reservoir_water_subdaily(*s) : balance_reservoir_water_daily(*s);
      const double v = s->res_volume_m3(1);
      ASSERT_GT(v, 0.0);
      const double w = s->res_withdrawal_m3(6, 1), r = s->res_withdrawal_return_frac(1);
      EXPECT_NEAR(v, v0 + s->res_day_precip_m3 + s->res_day_inflow_m3 - s->res_day_evap_m3 - s->res_day_seepage_m3 -
                         s->res_day_outflow_m3 - (1.0 - r) * w,
                  1e-6 * v0);
      EXPECT_FLOAT_EQ(s->res_day_inflow_m3, 150000.0f);
      // Sediment: settled + out + stored = start + in.
      EXPECT_NEAR(s->res_day_sed_settled_t + s->res_day_sed_out_t + v * s->res_sed_conc(1), sed0 + 60.0, 1e-4 * (sed0 + 60.0));
      EXPECT_GT(s->res_day_sed_out_t, 0.0f);
      // The classes carry the sediment that leaves, the trap share included.
      const double classes = s->res_day_sand_out_t + s->res_day_silt_out_t + s->res_day_clay_out_t +
                             s->res_day_smag_out_t + s->res_day_lag_out_t + s->res_day_gravel_out_t;
      EXPECT_NEAR(classes, s->res_day_sed_out_t, 1e-4 * s->res_day_sed_out_t);
      // Each class: what it held and received, with what the floors add, is what it releases,
      // settles, loses with the withdrawn water and keeps.
      const double held0[6] = {0.0, 1.5e-4 * v0, 0.5e-4 * v0, 0.0, 0.0, 0.0}, in[6] = {30.0, 20.0, 10.0, 0.0, 0.0, 0.0};
      const float out[6] = {s->res_day_sand_out_t, s->res_day_silt_out_t, s->res_day_clay_out_t,
                            s->res_day_smag_out_t, s->res_day_lag_out_t,  s->res_day_gravel_out_t};
      const float settled[6] = {s->res_day_sand_settled_t, s->res_day_silt_settled_t, s->res_day_clay_settled_t,
                                s->res_day_smag_settled_t, s->res_day_lag_settled_t,  s->res_day_gravel_settled_t};
      const float withdrawn[6] = {s->res_day_sand_withdrawn_t, s->res_day_silt_withdrawn_t,
                                  s->res_day_clay_withdrawn_t, s->res_day_smag_withdrawn_t,
                                  s->res_day_lag_withdrawn_t,  s->res_day_gravel_withdrawn_t};
      const float floored[6] = {s->res_day_sand_floored_t, s->res_day_silt_floored_t, s->res_day_clay_floored_t,
                                s->res_day_smag_floored_t, s->res_day_lag_floored_t,  s->res_day_gravel_floored_t};
      const float kept[6] = {s->res_sand_conc(1), s->res_silt_conc(1), s->res_clay_conc(1),
                             s->res_smag_conc(1), s->res_lag_conc(1),  s->res_gra_conc(1)};
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(out[k] + settled[k] + withdrawn[k] + v * kept[k], held0[k] + in[k] + floored[k],
                    1e-5 * (held0[k] + in[k]) + 1e-9)
            << "class " << k;
      if (w > 0.0) {
        EXPECT_GT(withdrawn[1], 0.0f);
      }
      EXPECT_NEAR(s->res_surface_area_ha, s->res_area_coef(1) * std::pow(v, s->res_area_exponent(1)), 1e-3);
    }
}

TEST(ReservoirBalance, TheSubdailyBalanceEvaporatesWithTheReservoirsCoefficient) {
  float evap[2];
  for (int steps : {0, 4}) {
    auto s = reservoir_store(steps);
    s->res_evap_coef(1) = 0.3f;
    s->sub_pet(1) = 5.0f;
    start_reservoir_day(*s);
    steps > 0 ? balance_reservoir_water_subdaily(*s) : balance_reservoir_water_daily(*s);
    evap[steps > 0] = s->res_day_evap_m3;
  }
  EXPECT_NEAR(evap[0], 10.0f * 0.3f * 5.0f * 10.0f, 1e-3f);
  EXPECT_NEAR(evap[1], evap[0], 1e-3f);
}

TEST(ReservoirBalance, ARateOfOverflowOfAtMost1e6MetresADayTrapsAllTheIncomingSediment) {
  for (float outflow : {100.0f, 0.5f, 0.0f}) {  // 1e-3, 5e-6 and 0 m/day over 10 ha
    SCOPED_TRACE(outflow);
    auto s = reservoir_store();
    s->res_min_outflow_m3(6, 1) = outflow;
    set_inflow(*s, hyd::water, 1000.0f);
    set_inflow(*s, hyd::sediment, 5.0f);
    start_reservoir_day(*s);
    balance_reservoir_water_daily(*s);
    // Clear water with a settling velocity of 0.5 m/day: sediment stays only above 0.5 m/day,
    // so at these rates none does and the concentration keeps its floor.
    EXPECT_FLOAT_EQ(s->res_sed_conc(1), 1e-6f);
    EXPECT_NEAR(s->res_day_sed_settled_t, 5.0 - 1e-6 * (outflow + s->res_volume_m3(1)), 1e-4);
  }
  // Above the settling velocity part of it stays in suspension: 1 - 0.5 / 1, mixed into the
  // 10^6 m3 present before the release.
  auto s = reservoir_store();
  s->res_min_outflow_m3(6, 1) = 100000.0f;  // 1 m/day
  set_inflow(*s, hyd::water, 100000.0f);
  set_inflow(*s, hyd::sediment, 90.0f);
  start_reservoir_day(*s);
  balance_reservoir_water_daily(*s);
  EXPECT_NEAR(s->res_sed_conc(1), 0.5 * 90.0 / 1.0e6, 1e-9);

  // Below the settling velocity the incoming sediment settles whole and what the water held
  // stays mixed: 180 t in 9 x 10^5 m3, diluted by the 1000 m3 coming in.
  auto t = reservoir_store();
  t->res_sed_conc(1) = t->res_silt_conc(1) = 2e-4f;
  t->res_min_outflow_m3(6, 1) = 100.0f;
  set_inflow(*t, hyd::water, 1000.0f);
  set_inflow(*t, hyd::sediment, 5.0f);
  set_inflow(*t, hyd::silt, 5.0f);
  start_reservoir_day(*t);
  balance_reservoir_water_daily(*t);
  EXPECT_NEAR(t->res_sed_conc(1), 180.0 / 901000.0, 1e-10);
  EXPECT_NEAR(t->res_silt_conc(1), 180.0 / 901000.0, 1e-10);
  EXPECT_NEAR(t->res_day_sed_settled_t, 5.0, 1e-3);

  // A reservoir without surface (an area coefficient of 0) counts 1e-6 ha for the overflow
  // rate: 0.01 m3 over 0.01 m2 is 1 m/day, so half of 9 t stays in 901 000 m3.
  auto u = reservoir_store();
  u->res_area_coef(1) = 0.0f;
  u->res_min_outflow_m3(6, 1) = 0.01f;
  set_inflow(*u, hyd::water, 1000.0f);
  set_inflow(*u, hyd::sediment, 9.0f);
  set_inflow(*u, hyd::silt, 9.0f);
  start_reservoir_day(*u);
  balance_reservoir_water_daily(*u);
  EXPECT_NEAR(u->res_sed_conc(1), 4.5 / 901000.0, 1e-11);
}

// The floor of 1e-6 t/m3 on the total is silt: 1000 m3 with 0.5 t mixed into clear water at
// half suspended gives 2.77e-7 t/m3, raised to 1e-6, all of it in the silt class.
TEST(ReservoirBalance, TheConcentrationFloorAddsSiltOnly) {
  auto s = reservoir_store();
  s->res_min_outflow_m3(6, 1) = 100000.0f;  // 1 m/day against 0.5 m/day
  set_inflow(*s, hyd::water, 1000.0f);
  set_inflow(*s, hyd::sediment, 0.5f);
  set_inflow(*s, hyd::clay, 0.5f);
  start_reservoir_day(*s);
  balance_reservoir_water_daily(*s);
  EXPECT_FLOAT_EQ(s->res_sed_conc(1), 1e-6f);
  EXPECT_NEAR(s->res_clay_conc(1), 0.25 / 901000.0, 1e-12);
  EXPECT_NEAR(s->res_silt_conc(1), 1e-6 - 0.25 / 901000.0, 1e-12);
}

// Every class, sand first, keeps its concentration in the water and leaves with the release:
// 9 x 10^5 m3 without inflow, 10^5 m3 released.
TEST(ReservoirBalance, EachClassLeavesAtItsOwnConcentration) {
  auto s = reservoir_store();
  const double conc[] = {1e-5, 2e-5, 3e-5, 4e-5, 5e-5, 6e-5};  // sand, silt, clay, small, large, gravel
  s->res_sand_conc(1) = 1e-5f;
  s->res_silt_conc(1) = 2e-5f;
  s->res_clay_conc(1) = 3e-5f;
  s->res_smag_conc(1) = 4e-5f;
  s->res_lag_conc(1) = 5e-5f;
  s->res_gra_conc(1) = 6e-5f;
  s->res_sed_conc(1) = 2.1e-4f;
  s->res_min_outflow_m3(6, 1) = 100000.0f;
  start_reservoir_day(*s);
  balance_reservoir_water_daily(*s);
  const float out[] = {s->res_day_sand_out_t, s->res_day_silt_out_t, s->res_day_clay_out_t,
                       s->res_day_smag_out_t, s->res_day_lag_out_t, s->res_day_gravel_out_t};
  const float kept[] = {s->res_sand_conc(1), s->res_silt_conc(1), s->res_clay_conc(1),
                        s->res_smag_conc(1), s->res_lag_conc(1), s->res_gra_conc(1)};
  for (int c = 0; c < 6; ++c) {
    EXPECT_NEAR(out[c], conc[c] * 1e5, 1e-5 * conc[c] * 1e5) << c;
    EXPECT_NEAR(kept[c], conc[c], 1e-5 * conc[c]) << c;
  }
  EXPECT_NEAR(s->res_day_sed_out_t, 21.0, 1e-4);
}

// Rain, evaporation and seepage act on the surface of the area law at the water held when the
// day (or the step) begins: 0.02 x (10^6)^0.5 = 20 ha. Worked step by step for four steps.
TEST(ReservoirBalance, TheAreaLawSetsRainEvaporationAndSeepage) {
  const struct {
    int steps;
    double precip, evap, seepage, area_after;
  } cases[] = {{0, 1000.0, 480.0, 1440.0, 19.990798}, {4, 999.82749, 479.91720, 1439.75159, 19.990799}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    auto s = reservoir_store(c.steps);
    s->res_volume_m3(1) = 1.0e6f;
    s->res_area_coef(1) = 0.02f;
    s->res_area_exponent(1) = 0.5f;
    s->sub_precip(1) = 5.0f;
    for (int k = 1; k <= c.steps; ++k) s->sub_step_precip(1, k) = 5.0f / c.steps;
    s->sub_pet(1) = 4.0f;
    s->res_bottom_conductivity(1) = 0.3f;
    start_reservoir_day(*s);
    c.steps > 0 ? balance_reservoir_water_subdaily(*s) : balance_reservoir_water_daily(*s);
    EXPECT_NEAR(s->res_day_precip_m3, c.precip, 1e-3);
    EXPECT_NEAR(s->res_day_evap_m3, c.evap, 1e-3);
    EXPECT_NEAR(s->res_day_seepage_m3, c.seepage, 1e-3);
    EXPECT_EQ(s->res_day_outflow_m3, 0.0f);
    EXPECT_NEAR(s->res_surface_area_ha, c.area_after, 1e-5);
  }
}

// Water and sediment the day carries beyond its steps enter evenly over the steps.
TEST(ReservoirBalance, TheSubdailyBalanceTakesInWhatTheDayCarriesBeyondItsSteps) {
  auto s = reservoir_store(4);
  s->hyd_day(hyd::water, 1) = 1000.0f;
  s->hyd_day(hyd::sediment, 1) = 8.0f;
  s->hyd_day(hyd::silt, 1) = 8.0f;
  start_reservoir_day(*s);
  balance_reservoir_water_subdaily(*s);
  EXPECT_NEAR(s->res_day_inflow_m3, 1000.0f, 1e-3f);
  EXPECT_NEAR(s->res_day_sed_in_t, 8.0f, 1e-5f);
  EXPECT_NEAR(s->res_volume_m3(1), 9.01e5f, 0.1f);
  EXPECT_NEAR(s->res_volume_m3(1) * static_cast<double>(s->res_sed_conc(1)), 8.0, 1e-4);
}

TEST(ReservoirBalance, EquilibriumDecayTakesGravelFirstAndClayLast) {
  auto s = reservoir_store();
  s->res_sed_conc(1) = 6e-4f;
  s->res_gra_conc(1) = 1e-4f;
  s->res_lag_conc(1) = 1e-4f;
  s->res_sand_conc(1) = 1e-4f;
  s->res_smag_conc(1) = 1e-4f;
  s->res_silt_conc(1) = 1e-4f;
  s->res_clay_conc(1) = 1e-4f;
  s->res_equilibrium_sed_conc(1) = 1e-4f;
  s->res_sed_decay_factor(1) = 0.3f;  // 5e-4 above equilibrium: 3.5e-4 removed
  start_reservoir_day(*s);
  balance_reservoir_water_daily(*s);
  EXPECT_NEAR(s->res_sed_conc(1), 2.5e-4f, 1e-9f);
  EXPECT_EQ(s->res_gra_conc(1), 0.0f);
  EXPECT_EQ(s->res_lag_conc(1), 0.0f);
  EXPECT_EQ(s->res_sand_conc(1), 0.0f);
  EXPECT_NEAR(s->res_smag_conc(1), 0.5e-4f, 1e-9f);
  EXPECT_NEAR(s->res_silt_conc(1), 1e-4f, 1e-9f);
  EXPECT_NEAR(s->res_clay_conc(1), 1e-4f, 1e-9f);
  // What the decay took settled, over the 9 x 10^5 m3 held: 1e-4 t/m3 of gravel, large
  // aggregates and sand, 0.5e-4 of small aggregates.
  EXPECT_NEAR(s->res_day_gravel_settled_t, 90.0f, 1e-3f);
  EXPECT_NEAR(s->res_day_lag_settled_t, 90.0f, 1e-3f);
  EXPECT_NEAR(s->res_day_sand_settled_t, 90.0f, 1e-3f);
  EXPECT_NEAR(s->res_day_smag_settled_t, 45.0f, 1e-3f);
  EXPECT_EQ(s->res_day_silt_settled_t, 0.0f);
  EXPECT_EQ(s->res_day_clay_settled_t, 0.0f);
}

// A reservoir that runs dry takes the shortfall from the seepage first, then from the
// evaporation, releases nothing, and keeps its sediment on the bed; a daily file still gives
// up the day's record (one a step under the sub-daily balance).
TEST(ReservoirBalance, ARunningDryReservoir) {
  struct Case {
    const char* name;
    float volume, seepage_left, evap_left;
  };
  // Evaporation 10 x 0.6 x 5 x 10 = 300 m3 and seepage 0.5 x 10 x 240 = 1200 m3 a day.
  const Case cases[] = {
      {"short by less than the seepage", 1000.0f, 700.0f, 300.0f},
      {"short by more than the seepage", 200.0f, 0.0f, 200.0f},
      {"short by all but half a cubic metre of the seepage", 300.5f, 0.5f, 300.0f},
  };
  for (int steps : {0, 4})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (steps ? ", sub-daily" : ", daily"));
      auto s = reservoir_store(steps);
      s->res_volume_m3(1) = c.volume;
      s->res_sed_conc(1) = 1e-3f;
      s->res_outflow_method(1) = 3;
      s->sub_pet(1) = 5.0f;
      s->res_bottom_conductivity(1) = 0.5f;
      s->files.open_text_input(FileRole::reservoir_daily_outflow, 1, "res.day",
                               outflow_file({0.0, 0.0, 0.0, 0.0, 2.0}));
      set_inflow(*s, hyd::sediment, 3.0f);
      set_inflow(*s, hyd::silt, 3.0f);
      start_reservoir_day(*s);
      if (steps == 0) {
        balance_reservoir_water_daily(*s);
        EXPECT_NEAR(s->res_day_seepage_m3, c.seepage_left, 2e-5f);  // the coefficient 0.6 in float
        EXPECT_NEAR(s->res_day_evap_m3, c.evap_left, 2e-5f);
        EXPECT_EQ(s->files.input(FileRole::reservoir_daily_outflow, 1).line_number(), 1);
      } else {
        balance_reservoir_water_subdaily(*s);
        EXPECT_NEAR(s->res_day_seepage_m3 + s->res_day_evap_m3, c.volume, 1e-2f);
        EXPECT_NEAR(s->res_day_sed_in_t, 3.0f, 1e-5f);
        EXPECT_EQ(s->files.input(FileRole::reservoir_daily_outflow, 1).line_number(), 4);
      }
      EXPECT_EQ(s->res_volume_m3(1), 0.0f);
      EXPECT_EQ(s->res_day_outflow_m3, 0.0f);
      EXPECT_EQ(s->res_day_sed_out_t, 0.0f);
      // What it held and what came in settles.
      EXPECT_NEAR(s->res_day_sed_settled_t, c.volume * 1e-3f + 3.0f, 1e-5f);
    }
}

TEST(ReservoirBalance, AMissingOutflowRecordStopsTheRunAtTheFile) {
  auto r = reservoir_store();
  r->res_outflow_method(1) = 3;
  r->files.open_text_input(FileRole::reservoir_daily_outflow, 1, "res.day", "    0.50\n");
  balance_reservoir_water_daily(*r);
  try {
    balance_reservoir_water_daily(*r);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "res.day");
    EXPECT_EQ(e.line(), 2);
  }
  auto s = reservoir_store();
  s->res_outflow_method(1) = 3;
  s->files.open_text_input(FileRole::reservoir_daily_outflow, 1, "res.day", "  abc\n");
  EXPECT_ANY_THROW(balance_reservoir_water_daily(*s));
  auto t = reservoir_store();
  t->res_outflow_method(1) = 3;
  t->files.open_text_input(FileRole::reservoir_daily_outflow, 1, "res.day", "");
  EXPECT_ANY_THROW(balance_reservoir_water_daily(*t));
}

}  // namespace
}  // namespace zelm

namespace zelm {
namespace {

struct MixCase {
  const char* name;
  float inflow_m3, inflow_silt_t;
  // Worked by hand over the 10^6 m3 or 9 x 10^5 m3 present before the release of 10^5 m3.
  double sed_out, stored, settled, silt_out, clay_out;
};

// The day's sediment is mixed over the water present before the release: released + stored +
// settled = held + received, and neither the release nor the store gains sediment.
TEST(ReservoirBalance, SedimentIsMixedOverTheWaterPresentBeforeTheRelease) {
  const MixCase cases[] = {
      // 180 t in 9 x 10^5 m3 (silt 135 t, clay 45 t); no inflow: 2 x 10^-4 t/m3 stays.
      {"clear inflow-free day", 0.0f, 0.0f, 20.0, 160.0, 0.0, 15.0, 5.0},
      // 1 m/day over 10 ha against 0.5 m/day: half of 90 t of silt stays suspended,
      // (180 + 45) / 10^6 = 2.25 x 10^-4 t/m3; silt (135 + 45) / 10^6, clay 45 / 10^6.
      {"a day with sediment coming in", 100000.0f, 90.0f, 22.5, 202.5, 45.0, 18.0, 4.5},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = reservoir_store();
    s->res_sed_conc(1) = 2e-4f;
    s->res_silt_conc(1) = 1.5e-4f;
    s->res_clay_conc(1) = 0.5e-4f;
    s->res_min_outflow_m3(6, 1) = 100000.0f;
    set_inflow(*s, hyd::water, c.inflow_m3);
    set_inflow(*s, hyd::sediment, c.inflow_silt_t);
    set_inflow(*s, hyd::silt, c.inflow_silt_t);
    start_reservoir_day(*s);
    balance_reservoir_water_daily(*s);
    EXPECT_NEAR(s->res_day_outflow_m3, 100000.0f, 0.01f);
    const double stored = s->res_volume_m3(1) * static_cast<double>(s->res_sed_conc(1));
    EXPECT_NEAR(s->res_day_sed_out_t, c.sed_out, 1e-4);
    EXPECT_NEAR(stored, c.stored, 1e-3);
    EXPECT_NEAR(s->res_day_sed_settled_t, c.settled, 1e-3);
    EXPECT_NEAR(s->res_day_silt_out_t, c.silt_out, 1e-4);
    EXPECT_NEAR(s->res_day_clay_out_t, c.clay_out, 1e-4);
    EXPECT_GE(s->res_day_sed_settled_t, 0.0f);
    EXPECT_NEAR(s->res_day_sed_out_t + stored + s->res_day_sed_settled_t, 180.0 + c.inflow_silt_t, 1e-3);
  }
}

// The sub-daily balance mixes each step's sediment into the water of the step without a trap
// share: 9 x 10^5 m3 of clear water over 10 ha receives 10^5 m3 with 90 t in four equal steps
// and releases 2500 m3 a step. Worked step by step: c = (c v + 22.5) / (v + 25000), release
// c x 2500, v = v + 22500; 0.5787 t leave and 89.4213 t stay in suspension.
TEST(ReservoirBalance, TheSubdailyBalanceKeepsTheTotalSedimentWithoutATrapShare) {
  auto s = reservoir_store(4);
  s->res_min_outflow_m3(6, 1) = 10000.0f;
  set_inflow(*s, hyd::water, 100000.0f);
  set_inflow(*s, hyd::sediment, 90.0f);
  set_inflow(*s, hyd::silt, 90.0f);
  start_reservoir_day(*s);
  balance_reservoir_water_subdaily(*s);
  EXPECT_NEAR(s->res_day_outflow_m3, 10000.0f, 0.01f);
  const double stored = s->res_volume_m3(1) * static_cast<double>(s->res_sed_conc(1));
  EXPECT_NEAR(s->res_day_sed_out_t, 0.5787, 1e-4);
  EXPECT_NEAR(stored, 89.4213, 1e-3);
  EXPECT_NEAR(s->res_day_sed_out_t + stored + s->res_day_sed_settled_t, 90.0, 1e-3);
  EXPECT_NEAR(s->res_day_silt_out_t, s->res_day_sed_out_t, 1e-5);
}

}  // namespace
}  // namespace zelm
