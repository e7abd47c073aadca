// The HRU's pond, daily and by sub-daily step: what it takes from the HRU, its spillways and
// target storage, its water, sediment and nutrient balances, and a pond that falls dry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "land/edge_of_field.hpp"
#include "land/impoundments.hpp"
#include "land_fixture.hpp"

namespace zelm {
namespace {

// Everything a pond holds of sediment (t) and nutrients (kg).
float pond_sediment(const State& s) { return s.pnd_sed_conc(1) * s.pnd_vol_m3(1); }
float pond_nutrients(const State& s) {
  return s.pnd_orgn_kg(1) + s.pnd_no3_surq_kg(1) + s.pnd_no3_latq_kg(1) + s.pnd_no3_gw_kg(1) + s.pnd_orgp_kg(1) +
         s.pnd_minp_sta_kg(1) + s.pnd_minp_surq_kg(1) + s.pnd_minp_gw_kg(1);
}
using testing::hru_nutrients;

class Pond : public ::testing::Test {
 protected:
  void SetUp() override { SetUp(0); }
  void SetUp(int steps) {
    s = testing::land_store({.steps = steps});
    s->hru_area_ha(1) = 100.0f;
    s->pnd_drain_frac(1) = 0.25f;
    s->pnd_area_coef(1) = 1e-4f;  // 1 ha per 10^4 m3
    s->pnd_area_exp(1) = 1.0f;
    s->pnd_vol_m3(1) = 10000.0f;
    s->pnd_principal_vol_m3(1) = 20000.0f;
    s->pnd_emergency_vol_m3(1) = 40000.0f;
    s->pnd_ksat_mmhr(1) = 0.5f;
    s->pnd_evap_coef(1) = 0.6f;
    s->pnd_target_first_month(1) = 4;
    s->pnd_target_last_month(1) = 10;
    s->pnd_target_days(1) = 10;
    s->pnd_chla_coef(1) = 1.0f;
    s->pnd_secchi_coef(1) = 1.0f;
    s->hru_day_pet = 4.0f;
    s->hru_precip(1) = 10.0f;
    s->hru_day_surq_cnt = 8.0f;
    s->hru_latq(1) = 2.0f;
    s->hru_wyld(1) = 12.0f;
    s->hru_sed_settle_frac(1) = 0.5f;
  }
  void set_sediment_and_loads() {
    s->pnd_sed_conc(1) = s->pnd_silt_conc(1) = 1e-4f;
    s->pnd_sed_eq_conc(1) = 2e-5f;
    s->hru_sed_yield(1) = 40.0f;
    s->hru_sed_silt(1) = 25.0f;
    s->hru_sed_clay(1) = 10.0f;
    s->hru_sed_sand(1) = 5.0f;
    for (float* x : {&s->hru_orgn(1), &s->hru_no3_surq(1), &s->hru_no3_latq(1), &s->hru_no3_gw(1), &s->hru_orgp(1),
                     &s->hru_sed_minp_sta(1), &s->hru_sed_minp_act(1), &s->hru_solp_surq(1), &s->hru_solp_gw(1)})
      *x = 0.2f;
    s->pnd_no3_surq_kg(1) = 10.0f;
    s->pnd_orgp_kg(1) = 2.0f;
  }
  void day() {
    s->current_hru = 1;
    if (s->dim.steps_per_day > 0)
      route_hru_pond_substep(*s);
    else
      route_hru_pond_daily(*s);
  }
  std::unique_ptr<State> s;
};

TEST_F(Pond, ADrainageShareOfOneHundredthOrLessIsNoPond) {
  struct Case {
    float f;
    bool pond;
  };
  for (const Case c : {Case{0.0f, false}, {0.01f, false}, {0.011f, true}}) {
    SCOPED_TRACE(c.f);
    SetUp();
    s->pnd_drain_frac(1) = c.f;
    s->hru_wyld(1) = -1.0f;  // a negative yield is cleared, pond or not
    day();
    EXPECT_EQ(s->pnd_vol_m3(1) != 10000.0f, c.pond);
    EXPECT_EQ(s->hru_day_surq_cnt != 8.0f, c.pond);
    EXPECT_GE(s->hru_wyld(1), 0.0f);
  }
}

TEST(PondTarget, SeasonsAndTheSoilProfile) {
  auto s = testing::land_store();
  s->pnd_principal_vol_m3(1) = 20000.0f;
  s->pnd_emergency_vol_m3(1) = 40000.0f;
  s->hru_fc_mm(1) = 100.0f;
  struct Case {
    int first, last, month;
    float sw, target;
  };
  for (const Case c : {Case{10, 3, 10, 0.0f, 30000.0f}, {10, 3, 1, 0.0f, 30000.0f}, {10, 3, 3, 0.0f, 30000.0f},
                       {10, 3, 4, 0.0f, 40000.0f}, {10, 3, 9, 0.0f, 40000.0f}, {4, 9, 4, 0.0f, 30000.0f},
                       {4, 9, 9, 0.0f, 30000.0f}, {4, 9, 10, 0.0f, 40000.0f}, {4, 9, 3, 0.0f, 40000.0f},
                       {4, 9, 6, 100.0f, 20000.0f}, {4, 9, 6, 150.0f, 20000.0f}, {4, 9, 6, 50.0f, 25000.0f}}) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " month " + std::to_string(c.month) +
                 " soil water " + std::to_string(c.sw));
    s->pnd_target_first_month(1) = c.first;
    s->pnd_target_last_month(1) = c.last;
    s->month = c.month;
    s->sol_sw(1) = c.sw;
    EXPECT_FLOAT_EQ(pond_target_storage_m3(*s, 1), c.target);
  }
}

TEST_F(Pond, Spillways) {
  // The day's balance before the outflow: 10000 - 120 seepage - 24 evaporation + 100 rain +
  // 2500 inflow = 12456 m3 (the area is 1 ha).
  struct Case {
    const char* name;
    float principal, emergency, v0, outflow;
  };
  for (const Case c : {Case{"no emergency spillway: all above the principal", 10000.0f, 0.0f, 10000.0f, 2456.0f},
                       {"above the emergency spillway", 5000.0f, 11456.0f, 10000.0f, 1000.0f},
                       {"1500 m3 above the target over 15 days", 10956.0f, 14000.0f, 10000.0f, 100.0f},
                       {"below the target", 20000.0f, 40000.0f, 10000.0f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->pnd_principal_vol_m3(1) = c.principal;
    s->pnd_emergency_vol_m3(1) = c.emergency;
    s->pnd_target_days(1) = 15;
    s->sol_sw(1) = s->hru_fc_mm(1);  // a full profile: the target is the principal volume
    day();
    EXPECT_NEAR(s->pnd_day_outflow_m3, c.outflow, 0.01f);
    EXPECT_NEAR(s->pnd_vol_m3(1), 12456.0f - c.outflow, 0.01f);
  }
}

TEST_F(Pond, TheNutrientSeasonDoesNotRunOverTheYearsEnd) {
  // Season 1 from month 10 to month 3 never applies: row 2 settles every month.
  for (int month : {1, 3, 6, 10, 12}) {
    SCOPED_TRACE(month);
    SetUp();
    s->month = month;
    s->pnd_settle_first_month(1) = 10;
    s->pnd_settle_last_month(1) = 3;
    s->pnd_n_settle_mday(1, 1) = 0.0f;
    s->pnd_n_settle_mday(2, 1) = 1e3f;  // settles everything
    s->pnd_no3_surq_kg(1) = 10.0f;
    day();
    EXPECT_EQ(s->pnd_no3_surq_kg(1), 0.0f);
  }
}

TEST_F(Pond, DailyBalances) {
  // Water: V0 + inflow + rain - seepage - evaporation - outflow = V (m3). Sediment: what it
  // held and received = settled + out + held now (t). Nutrients, with no settling velocity:
  // the HRU's loads (kg) and the pond's pools together keep their sum. The seepage reaches the
  // shallow aquifer.
  struct Case {
    const char* name;
    float principal, emergency, settle_velocity;
    int month;
  };
  for (const Case c : {Case{"no outflow, all incoming sediment settles", 20000.0f, 40000.0f, 0.5f, 6},
                       {"outflow, no trapping", 5000.0f, 0.0f, 0.0f, 6},
                       {"outflow with trapping", 5000.0f, 0.0f, 0.5f, 6},
                       {"out of the target season", 5000.0f, 11000.0f, 0.2f, 12}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    set_sediment_and_loads();
    s->pnd_principal_vol_m3(1) = c.principal;
    s->pnd_emergency_vol_m3(1) = c.emergency;
    s->pnd_settle_velocity_mday(1) = c.settle_velocity;
    s->month = c.month;
    const float v0 = s->pnd_vol_m3(1);
    const float sed0 = pond_sediment(*s);
    const float nut0 = pond_nutrients(*s) + hru_nutrients(*s) * 100.0f;
    const float sa0 = s->hru_sa_st(1);
    day();
    EXPECT_NEAR(v0 + s->pnd_day_inflow_m3 + s->pnd_day_precip_m3 - s->pnd_day_seep_m3 - s->pnd_day_evap_m3 -
                    s->pnd_day_outflow_m3,
                s->pnd_vol_m3(1), 0.05f);
    // The HRU's sediment and the pond's together lose what settled and what the pond's own
    // surface (1 ha of 100) did not yield.
    EXPECT_NEAR(40.0f + sed0, s->hru_sed_yield(1) + pond_sediment(*s) + s->pnd_day_sed_settled_t + 0.01f * 40.0f,
                1e-4f);
    EXPECT_GE(s->pnd_day_sed_settled_t, -1e-5f);
    EXPECT_NEAR(s->hru_sed_silt(1), 25.0f * 0.75f + s->pnd_day_silt_out_t, 1e-5f);
    EXPECT_NEAR(pond_nutrients(*s) + hru_nutrients(*s) * 100.0f, nut0, 1e-3f);
    EXPECT_NEAR(s->hru_sa_st(1) - sa0, s->pnd_day_seep_m3 / 1000.0f, 1e-6f);
    if (c.settle_velocity == 0.0f && s->pnd_day_outflow_m3 > 0.0f) {
      EXPECT_GT(s->pnd_day_sed_out_t, 0.0f);
    }
  }
}

// A day worked by hand (short script of the same equations): 12456 m3 before the outflow,
// 100 m3 out toward the target (1500 m3 over 15 days), overflow rate 0.01 m/day against a
// settling velocity of 0.004: 0.6 of the 9.6 t coming in stays suspended, then half of the
// excess over 2e-5 t/m3 settles, from the sand first, then the silt. Nitrogen and phosphorus
// settle by 0.05 and 0.02 m/day x 1 ha / 12356 m3 (June, in the settling season); algae from
// the phosphorus left, 0.8 x 0.551 Pc^0.76, secchi 1.2 x 6.35 ch^-0.473; then 100 / 12456 of
// every pool returns to the HRU.
TEST_F(Pond, ADayWorkedByHand) {
  set_sediment_and_loads();
  s->pnd_principal_vol_m3(1) = 10956.0f;
  s->pnd_emergency_vol_m3(1) = 14000.0f;
  s->pnd_target_days(1) = 15;
  s->hru_fc_mm(1) = 100.0f;
  s->sol_sw(1) = 100.0f;  // a full profile: the target is the principal volume
  s->pnd_settle_velocity_mday(1) = 0.004f;
  s->month = 6;
  s->pnd_settle_first_month(1) = 5;
  s->pnd_settle_last_month(1) = 9;
  s->pnd_n_settle_mday(1, 1) = 0.05f;
  s->pnd_n_settle_mday(2, 1) = 0.5f;
  s->pnd_p_settle_mday(1, 1) = 0.02f;
  s->pnd_p_settle_mday(2, 1) = 0.3f;
  s->pnd_chla_coef(1) = 0.8f;
  s->pnd_secchi_coef(1) = 1.2f;
  s->hru_wyld(1) = 3.0f;
  day();
  EXPECT_NEAR(s->pnd_day_outflow_m3, 100.0f, 0.01f);
  EXPECT_NEAR(s->pnd_vol_m3(1), 12356.0f, 0.01f);
  EXPECT_NEAR(s->pnd_sed_conc(1), 2.813552e-4f, 1e-9f);
  EXPECT_EQ(s->pnd_sand_conc(1), 0.0f);
  EXPECT_NEAR(s->pnd_silt_conc(1), 1.657482e-4f, 1e-9f);
  EXPECT_NEAR(s->pnd_clay_conc(1), 1.156069e-4f, 1e-9f);
  EXPECT_NEAR(s->pnd_day_sed_out_t, 0.02813552f, 1e-6f);
  EXPECT_NEAR(s->pnd_day_silt_out_t, 0.01657482f, 1e-6f);
  EXPECT_NEAR(s->pnd_day_sed_settled_t, 7.09544f, 1e-3f);
  EXPECT_NEAR(s->hru_sed_yield(1), 30.028136f, 1e-4f);
  EXPECT_NEAR(s->hru_day_surq_cnt, 6.1f, 1e-5f);
  EXPECT_NEAR(s->hru_wyld(1), 0.6f, 1e-5f);  // 3 - 10 x 0.25 + 100 m3 / 1000
  struct Pool {
    const char* name;
    Array1<float> State::*pool;
    Array1<float> State::*load;
    float kg, hru_kgha;
  };
  // Pools after settling (15 x (1 - 0.0404662) for the nitrate of runoff, ...) and keeping 1 - r,
  // r = 100 / 12456; the HRU load 0.15 kg/ha left after the take gains r x pool / 100 ha.
  for (const Pool& p : {Pool{"no3 surq", &State::pnd_no3_surq_kg, &State::hru_no3_surq, 14.277457f, 0.1511555f},
                        Pool{"orgn", &State::pnd_orgn_kg, &State::hru_orgn, 4.759152f, 0.1503852f},
                        Pool{"orgp", &State::pnd_orgp_kg, &State::hru_orgp, 6.831407f, 0.1505529f},
                        Pool{"minp surq", &State::pnd_minp_surq_kg, &State::hru_solp_surq, 9.759152f, 0.1507898f},
                        Pool{"minp sta", &State::pnd_minp_sta_kg, &State::hru_sed_minp_sta, 4.879576f, 0.1503949f},
                        Pool{"minp gw", &State::pnd_minp_gw_kg, &State::hru_solp_gw, 4.879576f, 0.1503949f}}) {
    SCOPED_TRACE(p.name);
    EXPECT_NEAR((s.get()->*p.pool)(1), p.kg, 1e-4f);
    EXPECT_NEAR((s.get()->*p.load)(1), p.hru_kgha, 1e-6f);
  }
  // Pc = 2132.544 mg/m3: ch = 149.3496 mg/m3 over 12456 m3, less the share returned.
  EXPECT_NEAR(s->pnd_chla_kg(1), 1.845364f, 1e-4f);
  EXPECT_NEAR(s->pnd_secchi_m(1), 0.713767f, 1e-5f);
}

// A pond of 0.05 m3 on a still day: its area 5e-6 ha settles 0.05 m/day x 0.05 m2 / 0.05 m3 =
// 5 % of its nitrogen; holding no more than 0.1 m3 it grows no algae, whatever its phosphorus.
TEST_F(Pond, ATinyPondSettlesByItsAreaAndGrowsNoAlgae) {
  s->pnd_vol_m3(1) = 0.05f;
  s->pnd_ksat_mmhr(1) = 0.0f;
  s->pnd_evap_coef(1) = 0.0f;
  s->hru_precip(1) = 0.0f;
  s->hru_day_surq_cnt = 0.0f;
  s->hru_latq(1) = 0.0f;
  s->month = 6;
  s->pnd_settle_first_month(1) = 5;
  s->pnd_settle_last_month(1) = 9;
  s->pnd_n_settle_mday(1, 1) = 0.05f;
  s->pnd_no3_surq_kg(1) = 10.0f;
  s->pnd_orgp_kg(1) = 2.0f;
  day();
  EXPECT_NEAR(s->pnd_vol_m3(1), 0.05f, 1e-7f);
  EXPECT_NEAR(s->pnd_no3_surq_kg(1), 9.5f, 1e-5f);
  EXPECT_EQ(s->pnd_chla_kg(1), 0.0f);
  EXPECT_EQ(s->pnd_secchi_m(1), 0.0f);
}

// A settling share of 0 (or below 1e-6) keeps nothing of the excess over the equilibrium
// concentration: 1 t in 12456 m3 settles to 2e-5 t/m3.
TEST_F(Pond, ASettlingShareOfZeroSettlesToTheEquilibrium) {
  for (const float share : {0.0f, 5e-7f}) {
    SCOPED_TRACE(share);
    SetUp();
    set_sediment_and_loads();
    s->pnd_principal_vol_m3(1) = 40000.0f;  // no outflow: all incoming sediment settles at once
    s->hru_sed_settle_frac(1) = share;
    day();
    EXPECT_NEAR(s->pnd_sed_conc(1), 2e-5f, 1e-10f);
    EXPECT_EQ(s->hru_sed_settle_frac(1), 0.0f);
  }
}

TEST_F(Pond, TheClassesKeepAddingUpToTheTotal) {
  // Over three days the five classes held, leaving and left with the HRU add up to their
  // totals; incoming sediment that the overflow rate does not carry settles from every class.
  struct Case {
    const char* name;
    float principal, emergency, settle_velocity;
  };
  for (const Case c : {Case{"no outflow, all incoming sediment settles", 20000.0f, 40000.0f, 0.5f},
                       {"outflow, no trapping", 5000.0f, 0.0f, 0.0f},
                       {"outflow with trapping", 5000.0f, 0.0f, 0.5f},
                       {"outflow with all incoming sediment trapped", 5000.0f, 0.0f, 50.0f}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    set_sediment_and_loads();
    s->pnd_principal_vol_m3(1) = c.principal;
    s->pnd_emergency_vol_m3(1) = c.emergency;
    s->pnd_settle_velocity_mday(1) = c.settle_velocity;
    s->month = 6;
    for (int d = 1; d <= 3; ++d) {
      SCOPED_TRACE(d);
      s->hru_day_surq_cnt = 8.0f;
      s->hru_latq(1) = 2.0f;
      s->hru_wyld(1) = 12.0f;
      s->hru_sed_yield(1) = 40.0f;
      s->hru_sed_silt(1) = 25.0f;
      s->hru_sed_clay(1) = 10.0f;
      s->hru_sed_sand(1) = 5.0f;
      s->hru_sed_smag(1) = s->hru_sed_lag(1) = 0.0f;
      day();
      const float held = s->pnd_sand_conc(1) + s->pnd_silt_conc(1) + s->pnd_clay_conc(1) + s->pnd_smag_conc(1) +
                         s->pnd_lag_conc(1);
      const float out = s->pnd_day_sand_out_t + s->pnd_day_silt_out_t + s->pnd_day_clay_out_t +
                        s->pnd_day_smag_out_t + s->pnd_day_lag_out_t;
      const float hru = s->hru_sed_sand(1) + s->hru_sed_silt(1) + s->hru_sed_clay(1) + s->hru_sed_smag(1) +
                        s->hru_sed_lag(1);
      EXPECT_NEAR(held, s->pnd_sed_conc(1), 1e-5f * s->pnd_sed_conc(1) + 1e-12f);
      EXPECT_NEAR(out, s->pnd_day_sed_out_t, 1e-5f * s->pnd_day_sed_out_t + 1e-9f);
      EXPECT_NEAR(hru, s->hru_sed_yield(1), 1e-5f * s->hru_sed_yield(1) + 1e-9f);
    }
  }
}

TEST_F(Pond, WhatTheHruLosesIsWhatThePondGetsPlusItsOwnSurface) {
  // The water taken from the HRU all enters the pond; of the sediment, the share A/H that the
  // pond's own surface would have yielded is not there to enter.
  set_sediment_and_loads();
  s->pnd_principal_vol_m3(1) = 40000.0f;  // no outflow today
  const float area = 1.0f;                // ha, at 10^4 m3
  day();
  EXPECT_NEAR(s->pnd_day_inflow_m3, (8.0f + 2.0f - s->hru_day_surq_cnt - s->hru_latq(1)) * 1000.0f, 0.01f);
  EXPECT_NEAR(12.0f - s->hru_wyld(1), s->pnd_day_inflow_m3 / 1000.0f, 1e-5f);
  EXPECT_NEAR(40.0f - s->hru_sed_yield(1), s->pnd_day_sed_in_t + area / 100.0f * 40.0f, 1e-4f);
  EXPECT_NEAR(s->hru_day_latq_to_pnd, 0.5f, 1e-6f);
}

TEST_F(Pond, APondThatFallsDryPassesOnWhatItHeld) {
  // Tiny and in a dry week: the seepage is cut by the shortfall, the evaporation stays, and
  // its sediment and nutrients go on with the HRU's yields.
  set_sediment_and_loads();
  s->pnd_vol_m3(1) = 200.0f;
  s->pnd_ksat_mmhr(1) = 200.0f;
  s->hru_precip(1) = 0.0f;
  s->hru_day_surq_cnt = 0.0f;
  s->hru_latq(1) = 0.0f;
  const float area = 0.02f;
  const float sed0 = pond_sediment(*s);
  const float nut0 = pond_nutrients(*s) + hru_nutrients(*s) * 100.0f;
  const float sed_yield0 = s->hru_sed_yield(1);
  day();
  EXPECT_EQ(s->pnd_vol_m3(1), 0.0f);
  EXPECT_NEAR(s->pnd_day_evap_m3, 10.0f * 0.6f * 4.0f * area, 1e-4f);
  EXPECT_NEAR(s->pnd_day_seep_m3, 200.0f - s->pnd_day_evap_m3, 1e-3f);
  EXPECT_EQ(pond_nutrients(*s), 0.0f);
  EXPECT_NEAR(hru_nutrients(*s) * 100.0f, nut0, 1e-3f);
  EXPECT_NEAR(s->hru_sed_yield(1), sed_yield0 * 0.75f + s->pnd_day_sed_in_t + sed0, 1e-4f);
}

class PondSteps : public Pond {
 protected:
  void SetUp() override { Pond::SetUp(4); }
  void set_steps(const float (&q)[4], const float (&sed)[4], const float (&rain)[4]) {
    for (int k = 1; k <= 4; ++k) {
      s->hru_day_step_surq(k) = q[k - 1];
      s->hru_step_sed_t(k, 1) = sed[k - 1];
      s->hru_step_precip(k, 1) = rain[k - 1];
    }
  }
};

TEST_F(PondSteps, EveryStepBalancesAndTheDayKeepsTheirSums) {
  set_sediment_and_loads();
  s->bsn_rain_runoff_route_option = 3;
  s->pnd_principal_vol_m3(1) = 10500.0f;
  s->pnd_emergency_vol_m3(1) = 0.0f;  // everything above the principal leaves
  set_steps({0.0f, 4.0f, 3.0f, 1.0f}, {0.0f, 20.0f, 15.0f, 5.0f}, {0.0f, 5.0f, 3.0f, 2.0f});
  s->hru_day_surq_cnt = 8.0f;
  s->hru_wyld(1) = 12.0f;
  s->hru_sed_yield(1) = 40.0f;
  const float v0 = s->pnd_vol_m3(1);
  const float sed0 = pond_sediment(*s);
  const float nut0 = pond_nutrients(*s) + hru_nutrients(*s) * 100.0f;
  float q0 = 0.0f;
  for (int k = 1; k <= 4; ++k) q0 += s->hru_day_step_surq(k);
  day();
  EXPECT_NEAR(v0 + s->pnd_day_inflow_m3 + s->pnd_day_precip_m3 - s->pnd_day_seep_m3 - s->pnd_day_evap_m3 -
                  s->pnd_day_outflow_m3,
              s->pnd_vol_m3(1), 0.05f);
  EXPECT_GT(s->pnd_day_outflow_m3, 0.0f);
  EXPECT_NEAR(sed0 + s->pnd_day_sed_in_t, s->pnd_day_sed_settled_t + s->pnd_day_sed_out_t + pond_sediment(*s),
              1e-4f);
  EXPECT_NEAR(pond_nutrients(*s) + hru_nutrients(*s) * 100.0f, nut0, 1e-3f);
  // The day's runoff and yield follow the steps: what the steps lost and got back.
  float q = 0.0f;
  for (int k = 1; k <= 4; ++k) q += s->hru_day_step_surq(k);
  EXPECT_NEAR(s->hru_day_surq_cnt - 8.0f, q - q0, 1e-4f);
  EXPECT_NEAR(s->hru_wyld(1) - 12.0f, q - q0, 1e-4f);
  EXPECT_NEAR(q0 * 0.75f + s->pnd_day_outflow_m3 / 1000.0f, q, 1e-4f);
  EXPECT_NEAR(s->pnd_day_seep_mm, s->pnd_day_seep_m3 / 1000.0f, 1e-6f);
  // The HRU gives up a quarter of its 8 mm over 100 ha, 2,000 m3: the pond takes it all but the
  // runoff of its own surface (about 1 ha), whose rain it gets instead.
  EXPECT_NEAR(s->pnd_day_inflow_m3 + s->pnd_day_own_surface_m3, 2000.0f, 0.05f);
  EXPECT_GT(s->pnd_day_own_surface_m3, 70.0f);
  EXPECT_LT(s->pnd_day_own_surface_m3, 90.0f);
}

// A dry day of steps, below the principal spillway: each step seeps 0.5 mm/h x A x 240 / n and
// evaporates 6 x 4 mm x A / n m3 with the area A of the step's starting volume (1 ha per 10^4
// m3). Four steps (script of the same equations): 119.353554 and 23.870711 m3; one step: 120 and 24.
TEST_F(PondSteps, SeepageAndEvaporationAreSharedOverTheSteps) {
  struct Case {
    int steps;
    float seep, evap, left;
  };
  for (const Case c : {Case{4, 119.353554f, 23.870711f, 9856.775735f}, Case{1, 120.0f, 24.0f, 9856.0f}}) {
    SCOPED_TRACE(c.steps);
    Pond::SetUp(c.steps);
    s->bsn_rain_runoff_route_option = 3;
    s->hru_precip(1) = 0.0f;
    s->hru_day_surq_cnt = 0.0f;
    s->hru_latq(1) = 0.0f;
    s->hru_sa_st(1) = 5.0f;
    day();
    EXPECT_NEAR(s->pnd_day_seep_m3, c.seep, 1e-3f);
    EXPECT_NEAR(s->hru_sa_st(1), 5.0f + c.seep / 1000.0f, 1e-5f);  // over 100 ha
    EXPECT_NEAR(s->pnd_day_evap_m3, c.evap, 1e-3f);
    EXPECT_NEAR(s->pnd_vol_m3(1), c.left, 1e-2f);
    EXPECT_EQ(s->pnd_day_outflow_m3, 0.0f);
  }
}

TEST_F(PondSteps, TheDaysLoadsAreSharedOnce) {
  // No outflow: the HRU keeps (1 - f) of each load, whatever the number of steps.
  set_sediment_and_loads();
  s->pnd_principal_vol_m3(1) = 40000.0f;
  set_steps({1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
  day();
  EXPECT_EQ(s->pnd_day_outflow_m3, 0.0f);
  EXPECT_NEAR(s->hru_no3_surq(1), 0.2f * 0.75f, 1e-6f);
  EXPECT_NEAR(s->hru_orgn(1), 0.2f * 0.75f, 1e-6f);
}

TEST_F(PondSteps, ANearZeroDaySedimentKeepsTheClassesFiniteAndAddingUpToTheTotal) {
  // The steps bring no sediment; the spilling pond sends its suspended sediment back to a
  // day whose total is next to nothing. The classes share the new total by their own sum.
  struct Case {
    float sed_day, silt, clay;
  };
  for (const Case c : {Case{1e-42f, 0.0f, 0.0f}, {1e-30f, 1e-6f, 1e-6f}, {2.0f, 1.5f, 0.5f}}) {
    SCOPED_TRACE(c.sed_day);
    SetUp();
    s->bsn_rain_runoff_route_option = 3;
    s->pnd_sed_conc(1) = 5e-7f;  // 0.005 t in 10^4 m3
    s->pnd_sed_eq_conc(1) = 1e-6f;
    s->pnd_principal_vol_m3(1) = 9000.0f;
    s->pnd_emergency_vol_m3(1) = 0.0f;
    set_steps({1.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
    s->hru_sed_yield(1) = c.sed_day;
    s->hru_sed_silt(1) = c.silt;
    s->hru_sed_clay(1) = c.clay;
    const float sed0 = pond_sediment(*s);
    day();
    // Pond balance of the day, and the HRU gets what the pond released.
    EXPECT_GT(s->pnd_day_sed_out_t, 1e-4f);
    EXPECT_NEAR(sed0, s->pnd_day_sed_settled_t + s->pnd_day_sed_out_t + pond_sediment(*s), 1e-7f);
    EXPECT_NEAR(s->hru_sed_yield(1), c.sed_day + s->pnd_day_sed_out_t, 1e-7f);
    float sum = 0.0f;
    for (float x : {s->hru_sed_sand(1), s->hru_sed_silt(1), s->hru_sed_clay(1), s->hru_sed_smag(1), s->hru_sed_lag(1)}) {
      EXPECT_TRUE(std::isfinite(x));
      EXPECT_GE(x, 0.0f);
      sum += x;
    }
    if (c.silt + c.clay > 0.0f) {
      EXPECT_NEAR(sum, s->hru_sed_yield(1), 1e-6f * s->hru_sed_yield(1));
      EXPECT_NEAR(s->hru_sed_silt(1) / sum, c.silt / (c.silt + c.clay), 1e-6f);
    } else {
      EXPECT_EQ(sum, 0.0f);
    }
  }
}

}  // namespace
}  // namespace zelm
