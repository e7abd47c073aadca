// Channel sediment routing of one reach: the simplified method, the particle-class methods,
// the sub-daily steps and the down-cutting, with the balance of every method.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "route/channel_hydraulics.hpp"
#include "route/reach_stages.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

constexpr int j = 2;  // the reach, routing slot 1 into slot 4

// Reach 2: 10 m wide, 1 m deep (bottom 6 m, bankfull area 8 m2), side slope 2, slope 0.001,
// erodible banks and bed, June.
std::unique_ptr<State> sediment_store(int steps = 0, float length_km = 5.0f) {
  auto s = testing::routing_store(steps);
  s->rch_length_km(j) = s->rch_length_init_km(j) = length_km;
  s->rch_width_m(2, j) = 10.0f;
  s->rch_depth_m(j) = s->rch_depth_init_m(j) = 1.0f;
  s->rch_side_slope(j) = 2.0f;
  s->rch_manning_n(2, j) = 0.04f;
  s->rch_slope(2, j) = s->rch_slope_init(j) = 0.001f;
  s->rch_width_depth_ratio(j) = 10.0f;
  update_channel_hydraulics(*s, j);
  s->rch_bank_critical_shear(j) = 1.0f;
  s->rch_bed_critical_shear(j) = 2.0f;
  s->rch_bank_erodibility(j) = 0.1f;
  s->rch_bed_erodibility(j) = 0.05f;
  s->rch_bank_bulk_density(j) = 1.4f;
  s->rch_bed_bulk_density(j) = 1.5f;
  s->rch_bank_sand_frac(j) = 0.15f;
  s->rch_bank_silt_frac(j) = 0.65f;
  s->rch_bank_clay_frac(j) = 0.15f;
  s->rch_bank_gravel_frac(j) = 0.05f;
  s->rch_bed_sand_frac(j) = 0.65f;
  s->rch_bed_silt_frac(j) = 0.15f;
  s->rch_bed_clay_frac(j) = 0.15f;
  s->rch_bed_gravel_frac(j) = 0.05f;
  for (int m = 1; m <= 12; ++m) s->rch_erodibility_month(j, m) = m == 6 ? 0.5f : 0.1f;
  s->rch_erodibility(j) = 0.5f;
  s->rch_cover(j) = 0.5f;
  s->rch_bed_d50_um(j) = 500.0f;
  s->rch_sed_orgn(j) = 1000.0f;
  s->rch_sed_orgp(j) = 200.0f;
  s->bsn_ch_peak_rate_factor = 1.0f;
  s->bsn_ch_sed_coef = 1e-4f;
  s->bsn_ch_sed_exponent = 1.0f;
  s->bsn_ch_bed_d50 = 0.5f;
  s->bsn_ch_bed_sigma_g = 1.5f;
  s->sub_first_hru(j) = 2;
  s->sub_hru_count(j) = 1;
  s->hru_sub_frac(2) = 1.0f;
  for (int k = 1; k <= steps; ++k) s->sub_step_water_temp(j, k) = 15.0f;
  s->month = 6;
  s->year_index = s->year_first_day = s->day_loop_index = 1;
  s->bsn_rain_runoff_route_option = steps > 0 ? 3 : 0;
  testing::set_current(*s, {2, 4, j, 1, j});
  return s;
}

// The water routing's day: outflow, storage left, depth, flow area and rate.
struct Day {
  float outflow, storage, depth, area, rate;
};
void set_day(State& s, const Day& d) {
  s.rch_day_outflow_m3 = d.outflow;
  s.rch_storage_m3(j) = d.storage;
  s.rch_day_flow_depth = d.depth;
  s.rch_day_flow_area = d.area;
  s.rch_day_flow_rate = d.rate;
}

// Inflow by class (sand, silt, clay, small and large aggregates, gravel) and its total.
void set_inflow(State& s, std::array<float, 6> c) {
  float total = 0.0f;
  for (int k = 0; k < 6; ++k) {
    s.hyd_day(hyd::sand + k, 1) = c[k];
    total += c[k];
  }
  s.hyd_day(hyd::sediment, 1) = total;
}

void route(State& s, int method) {
  for (int e = 55; e <= 59; ++e) s.rch_day_output(e, j) = 0.0f;
  s.rch_day_sed_out_t = s.rch_day_sand_out_t = s.rch_day_silt_out_t = s.rch_day_clay_out_t = 0.0f;
  s.rch_day_smagg_out_t = s.rch_day_lagg_out_t = s.rch_day_gravel_out_t = 0.0f;
  switch (method) {
    case 0: route_sediment_simplified_bagnold(s); break;
    case 1: route_sediment_bagnold(s); break;
    case 2: route_sediment_kodatie(s); break;
    case 3: route_sediment_molinas_wu(s); break;
    case 4: route_sediment_yang(s); break;
    default: route_sediment_subdaily(s); break;
  }
}

// Sediment the reach holds: in its water, in the channel deposit and on the floodplain.
double held(const State& s) {
  return static_cast<double>(s.rch_sed_stored_t(j)) + s.rch_sed_deposit_t(j) + s.rch_fp_deposit_t(j);
}

float element(const State& s, int e) { return s.rch_day_output(e, j); }

// A flow of 1 m3/s (86400 m3 a day, nothing stored) over a long reach that passes on all that
// the flow can carry: with nothing coming in and a large deposit to draw on, the sediment out
// is the capacity x the water, coefficient x v x 86400 under the velocity-linear capacity.
TEST(ChannelSediment, VelocityIsCappedAt5AndFloorsAt001ByDepthOrArea) {
  struct Case {
    int method;
    float depth, area, rate, v;
  };
  for (const Case& c : {Case{0, 0.5f, 10.0f, 100.0f, 5.0f}, {0, 0.5f, 10.0f, 50.0f, 5.0f},
                        {0, 0.5f, 10.0f, 20.0f, 2.0f}, {0, 0.005f, 10.0f, 20.0f, 0.01f},
                        {0, 0.5f, 0.005f, 0.01f, 2.0f}, {1, 0.5f, 10.0f, 100.0f, 5.0f},
                        {1, 0.5f, 0.005f, 0.01f, 0.01f}, {1, 0.005f, 10.0f, 20.0f, 2.0f}}) {
    SCOPED_TRACE(std::to_string(c.method) + " depth " + std::to_string(c.depth) + " area " + std::to_string(c.area));
    auto s = sediment_store(0, 500.0f);
    s->rch_sed_deposit_t(j) = 1.0e6f;
    s->rch_clay_deposit_t(j) = 1.0e6f;
    set_day(*s, {86400.0f, 0.0f, c.depth, c.area, c.rate});
    route(*s, c.method);
    EXPECT_NEAR(s->rch_day_sed_out_t / (1e-4 * 86400.0), c.v, c.v * 1e-4);
  }
}

// The peak-rate factor raises the velocity of the velocity-linear capacity only.
TEST(ChannelSediment, PeakRateFactorActsOnTheBagnoldCapacityOnly) {
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE(method);
    float out[2] = {};
    for (int f = 0; f < 2; ++f) {
      auto s = sediment_store(0, 500.0f);
      s->bsn_ch_peak_rate_factor = f == 0 ? 1.0f : 2.0f;
      s->rch_sed_deposit_t(j) = 1.0e6f;
      s->rch_clay_deposit_t(j) = 1.0e6f;
      set_day(*s, {86400.0f, 0.0f, 0.8f, 6.08f, 6.08f});  // 1 m/s
      route(*s, method);
      out[f] = s->rch_day_sed_out_t;
    }
    EXPECT_GT(out[0], 0.0f);
    if (method <= 1) {
      EXPECT_NEAR(out[1], 2.0f * out[0], out[0] * 1e-4f);
    } else {
      EXPECT_EQ(out[1], out[0]);
    }
  }
}

// Below the critical velocity the simplified method neither deposits nor erodes: what comes
// in and what the water held leave in the share outflow / water.
TEST(SimplifiedBagnold, BelowTheCriticalVelocityTheSedimentIsOnlySplitByTheOutflowShare) {
  for (float coef : {1.0f, 1e-9f}) {  // a capacity that would erode, one that would deposit
    SCOPED_TRACE(coef);
    auto s = sediment_store();
    s->bsn_ch_sed_coef = coef;
    s->bsn_ch_sed_velocity_threshold = 2.0f;
    s->rch_sed_stored_t(j) = 10.0f;
    s->rch_sed_deposit_t(j) = 5.0f;
    set_inflow(*s, {0, 50.0f, 0, 0, 0, 0});
    set_day(*s, {86400.0f, 43200.0f, 0.8f, 6.08f, 6.08f});
    route(*s, 0);
    EXPECT_NEAR(s->rch_day_sed_out_t, 40.0f, 1e-4f);
    EXPECT_NEAR(s->rch_sed_stored_t(j), 20.0f, 1e-4f);
    EXPECT_EQ(s->rch_sed_deposit_t(j), 5.0f);
    EXPECT_EQ(element(*s, 56), 0.0f);
    EXPECT_EQ(element(*s, 57), 0.0f);
  }
}

// A day without outflow (the water stays in the reach) or without depth moves nothing: the
// 50 t of inflow join the 3 t the water held, by class too, and the deposit stays as it was.
TEST(ChannelSediment, ADayWithoutOutflowOrDepthKeepsItsSedimentInTheWater) {
  const struct {
    const char* name;
    int method;
    float outflow, storage, depth;
  } cases[] = {
      {"simplified, no outflow", 0, 0.0f, 43200.0f, 0.8f}, {"simplified, no depth", 0, 86400.0f, 0.0f, 0.0f},
      {"classes, no outflow", 1, 0.0f, 43200.0f, 0.8f},    {"classes, no depth", 1, 86400.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = sediment_store();
    s->rch_sed_stored_t(j) = 3.0f;
    s->rch_silt_stored_t(j) = 3.0f;
    s->rch_sed_deposit_t(j) = 5.0f;
    s->rch_silt_deposit_t(j) = 5.0f;
    set_inflow(*s, {10.0f, 40.0f, 0, 0, 0, 0});
    set_day(*s, {c.outflow, c.storage, c.depth, 6.08f, 6.08f});
    route(*s, c.method);
    EXPECT_NEAR(s->rch_sed_stored_t(j), 53.0f, 1e-5f);
    EXPECT_EQ(s->rch_sed_deposit_t(j), 5.0f);
    EXPECT_EQ(s->rch_day_sed_out_t, 0.0f);
    for (int e = 55; e <= 58; ++e) EXPECT_EQ(element(*s, e), 0.0f) << e;
    if (c.method == 1) {
      EXPECT_NEAR(s->rch_sand_stored_t(j), 10.0f, 1e-5f);
      EXPECT_NEAR(s->rch_silt_stored_t(j), 43.0f, 1e-5f);
      EXPECT_EQ(s->rch_silt_deposit_t(j), 5.0f);
    }
  }
}

// Surplus capacity 1e-4 t/m3 x 86400 m3 = 8.64 t re-entrains the deposit first; only what is
// left erodes the bed, at the month's erodibility (0.5 in June) x the cover (0.5). The bed's
// organic N and P leave with it; the outflow's concentration is its TSS.
TEST(SimplifiedBagnold, TheBedErodesOnlyOnceTheDepositIsReentrained) {
  struct Case {
    float deposit, deposit_after, bed, out;
  };
  for (const Case& c : {Case{20.0f, 11.36f, 0.0f, 8.64f}, {8.64f, 0.0f, 0.0f, 8.64f}, {3.0f, 0.0f, 1.41f, 4.41f}}) {
    SCOPED_TRACE(c.deposit);
    auto s = sediment_store(0, 500.0f);
    s->rch_erodibility(j) = 0.2f;  // the year's value, which the daily method does not use
    s->rch_sed_deposit_t(j) = c.deposit;
    set_day(*s, {86400.0f, 0.0f, 0.8f, 6.08f, 6.08f});
    route(*s, 0);
    EXPECT_NEAR(s->rch_sed_deposit_t(j), c.deposit_after, 1e-4f);
    EXPECT_NEAR(element(*s, 56), c.bed, 1e-4f);
    EXPECT_EQ(element(*s, 57), 0.0f);
    EXPECT_NEAR(s->rch_day_sed_out_t, c.out, 1e-4f);
    EXPECT_EQ(s->rch_day_silt_out_t, s->rch_day_sed_out_t);
    EXPECT_NEAR(s->rch_sed_orgn_kg(j), c.bed * 1000.0f / 1000.0f, 1e-6f);
    EXPECT_NEAR(s->rch_sed_orgp_kg(j), c.bed * 200.0f / 1000.0f, 1e-6f);
    EXPECT_NEAR(element(*s, 59), c.out / 86400.0f * 1e6f, 1e-2f);
  }
}

// More load than the capacity carries deposits the travel share of the excess: 50 t in 86400 m3
// at 1 m/s over 5 km with capacity 1e-4 t/m3 deposits (50 - 8.64) x 5000 / 86400 = 2.393519 t.
TEST(SimplifiedBagnold, DepositsTheTravelShareOfTheExcessLoad) {
  auto s = sediment_store();
  set_inflow(*s, {0, 50.0f, 0, 0, 0, 0});
  set_day(*s, {86400.0f, 0.0f, 0.8f, 6.08f, 6.08f});
  route(*s, 0);
  EXPECT_NEAR(element(*s, 57), 2.393519f, 1e-5f);
  EXPECT_NEAR(s->rch_sed_deposit_t(j), 2.393519f, 1e-5f);
  EXPECT_NEAR(s->rch_day_sed_out_t, 47.60648f, 1e-4f);
  EXPECT_EQ(element(*s, 56), 0.0f);
}

// A surplus smaller than the deposit takes clay, then silt, small aggregates, sand, large
// aggregates and gravel, and erodes nothing; a larger one empties the deposit and erodes
// banks and bed with the rest.
TEST(ParticleClasses, ReentrainmentTakesClayFirstAndErodesOnlyBeyondTheDeposit) {
  struct Case {
    float surplus;
    std::array<float, 6> after;  // sand, silt, clay, small and large aggregates, gravel
  };
  for (const Case& c : {Case{15.0f, {10, 5, 0, 10, 10, 10}}, {35.0f, {5, 0, 0, 0, 10, 10}},
                        {75.0f, {0, 0, 0, 0, 0, 0}}}) {
    SCOPED_TRACE(c.surplus);
    auto s = sediment_store();
    s->bsn_ch_sed_coef = c.surplus / 86400.0f;  // at 1 m/s
    s->rch_sed_deposit_t(j) = 60.0f;
    for (Array1<float> State::*d : {&State::rch_sand_deposit_t, &State::rch_silt_deposit_t, &State::rch_clay_deposit_t,
                                    &State::rch_smag_deposit_t, &State::rch_lag_deposit_t, &State::rch_gravel_deposit_t})
      (s.get()->*d)(j) = 10.0f;
    set_day(*s, {86400.0f, 0.0f, 0.8f, 6.08f, 6.08f});
    route(*s, 1);
    const float after[6] = {s->rch_sand_deposit_t(j), s->rch_silt_deposit_t(j), s->rch_clay_deposit_t(j),
                            s->rch_smag_deposit_t(j), s->rch_lag_deposit_t(j), s->rch_gravel_deposit_t(j)};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(after[k], c.after[k], 1e-4f) << "class " << k;
    const float eroded = element(*s, 55) + element(*s, 56);
    if (c.surplus < 60.0f) {
      EXPECT_EQ(eroded, 0.0f);
    } else {
      EXPECT_GT(element(*s, 55), 0.0f);
      EXPECT_GT(element(*s, 56), 0.0f);
      EXPECT_NEAR(eroded, c.surplus - 60.0f, 1e-3f);
    }
    EXPECT_NEAR(s->rch_day_sed_out_t, c.surplus, 1e-3f);
    // Bank erosion, not bed erosion, releases organic N and P.
    EXPECT_NEAR(s->rch_sed_orgn_kg(j), element(*s, 55) * 1000.0f / 1000.0f, 1e-5f);
    EXPECT_NEAR(s->rch_sed_orgp_kg(j), element(*s, 55) * 200.0f / 1000.0f, 1e-5f);
  }
}

// Banks and bed erode at their excess-shear rates, worked out by hand from the bank-shear share
// SF = 10^(2.247 - 1.4026 log10(b / (2 d sqrt(1 + z^2)) + 1.5)) and tau = 9800 d S, with b = 6 m,
// z = 2, S = 0.001 over 5 km. In bank at d = 0.8 m: B = b + 2 d z = 9.2 m, h = d, SF = 34.903 %,
// Pbank = 520.697 t, Pbed = 867.915 t; out of bank at d = 1.5 m: B = 5 x 10 + 8 x 0.5 = 54 m,
// h = D = 1 m, SF = 51.896 %, Pbank = 4478.59 t, Pbed = 6484.53 t. A surplus beyond both takes
// both potentials; a smaller one splits by Pbank / (Pbank + Pbed).
TEST(ParticleClasses, BanksAndBedErodeTheirWorkedPotentials) {
  const struct {
    float depth, area, coef, bank, bed;
  } cases[] = {
      {0.8f, 6.08f, 0.05f, 520.697f, 867.915f},    // surplus 4320 t
      {0.8f, 6.08f, 0.005f, 161.990f, 270.010f},   // 432 t x 520.697 / 1388.612
      {1.5f, 33.0f, 0.2f, 4478.59f, 6484.53f},     // surplus 17280 t
      {1.5f, 33.0f, 0.005f, 176.478f, 255.522f},   // 432 t x 4478.59 / 10963.12
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.coef));
    auto s = sediment_store();
    s->bsn_ch_sed_coef = c.coef;
    set_day(*s, {86400.0f, 0.0f, c.depth, c.area, c.area});  // 1 m/s
    route(*s, 1);
    EXPECT_NEAR(element(*s, 55), c.bank, 2e-5f * c.bank);
    EXPECT_NEAR(element(*s, 56), c.bed, 2e-5f * c.bed);
    EXPECT_NEAR(s->rch_day_sed_out_t, c.bank + c.bed, 2e-5f * (c.bank + c.bed));
    // The banks' sand, silt, clay and gravel and the bed's, by their fractions.
    EXPECT_NEAR(s->rch_day_sand_out_t, 0.15f * c.bank + 0.65f * c.bed, 2e-5f * (c.bank + c.bed));
    EXPECT_NEAR(s->rch_day_silt_out_t, 0.65f * c.bank + 0.15f * c.bed, 2e-5f * (c.bank + c.bed));
    EXPECT_NEAR(s->rch_sed_orgn_kg(j), c.bank * 1000.0f / 1000.0f, 2e-5f * c.bank);
  }
}

// Settling over 5 km at 0.8 m and 1 m/s: x = 1055 L w / (d v), settled share 1 - exp(-x):
// silt x = 0.075279 (2.17545 of 30 t), clay x = 0.0030111 (0.0601324 of 20 t), small
// aggregates x = 0.67751 (4.921188 of 10 t), sand x capped at 20 (all 5 t).
TEST(ParticleClasses, EachClassSettlesItsWorkedShare) {
  auto s = sediment_store();
  s->bsn_ch_sed_coef = 1e-9f;
  set_inflow(*s, {5.0f, 30.0f, 20.0f, 10.0f, 0, 0});
  set_day(*s, {86400.0f, 0.0f, 0.8f, 6.08f, 6.08f});
  route(*s, 1);
  EXPECT_NEAR(s->rch_sand_deposit_t(j), 5.0f, 1e-5f);
  EXPECT_NEAR(s->rch_silt_deposit_t(j), 2.17545f, 2e-5f);
  EXPECT_NEAR(s->rch_clay_deposit_t(j), 0.0601324f, 1e-6f);
  EXPECT_NEAR(s->rch_smag_deposit_t(j), 4.921188f, 2e-5f);
  EXPECT_NEAR(s->rch_sed_deposit_t(j), 5.0f + 2.17545f + 0.0601324f + 4.921188f, 5e-5f);
  EXPECT_EQ(element(*s, 55) + element(*s, 56), 0.0f);
}

// Out of bank (1.5 m deep in a 1 m channel, 33 m2 of flow of which 20 m2 over the floodplain)
// the settling silt and clay go to the floodplain in the share 20 / 33, which a later day of
// surplus capacity does not take back; the channel deposit it re-entrains reports no
// deposition.
TEST(ParticleClasses, FloodplainDepositStaysAndAShrinkingDepositReportsNoDeposition) {
  auto s = sediment_store();
  s->bsn_ch_sed_coef = 1e-9f;
  set_inflow(*s, {0, 30.0f, 20.0f, 0, 0, 0});
  set_day(*s, {400000.0f, 0.0f, 1.5f, 33.0f, 33.0f});
  route(*s, 1);
  const float share = 20.0f / 33.0f;
  const float fp = s->rch_fp_deposit_t(j);
  EXPECT_GT(fp, 0.0f);
  EXPECT_NEAR(s->rch_fp_silt_deposit_t(j) + s->rch_fp_clay_deposit_t(j), fp, 1e-5f);
  EXPECT_NEAR(fp / (fp + s->rch_silt_deposit_t(j) + s->rch_clay_deposit_t(j)), share, 1e-5f);
  EXPECT_NEAR(element(*s, 58), fp, 1e-5f);
  EXPECT_NEAR(element(*s, 57), s->rch_sed_deposit_t(j), 1e-5f);

  const float channel = s->rch_sed_deposit_t(j);
  ASSERT_GT(channel, 0.0f);
  s->bsn_ch_sed_coef = 0.5f * channel / 86400.0f;  // re-entrains half of it at 1 m/s
  set_inflow(*s, {0, 0, 0, 0, 0, 0});
  set_day(*s, {86400.0f, 0.0f, 0.8f, 6.08f, 6.08f});
  // Yesterday's water left no sediment: today's outflow is the re-entrained deposit.
  s->rch_sed_stored_t(j) = 0.0f;
  for (Array1<float> State::*st : {&State::rch_sand_stored_t, &State::rch_silt_stored_t, &State::rch_clay_stored_t,
                                   &State::rch_smag_stored_t, &State::rch_lag_stored_t, &State::rch_gravel_stored_t})
    (s.get()->*st)(j) = 0.0f;
  route(*s, 1);
  EXPECT_NEAR(s->rch_sed_deposit_t(j), 0.5f * channel, 1e-4f);
  EXPECT_EQ(s->rch_fp_deposit_t(j), fp);
  EXPECT_EQ(element(*s, 57), 0.0f);
  EXPECT_EQ(element(*s, 58), 0.0f);
  // Only silt and clay count as suspended solids.
  EXPECT_NEAR(element(*s, 59), (s->rch_day_silt_out_t + s->rch_day_clay_out_t) / 86400.0f * 1e6f, 1e-3f);
}

// Down-cutting: only with degradation on and more than 1.4 x 10^6 m3 of water; the cut of
// d x 358.6 x S x erodibility = 1.7930 m (1 m deep, S 0.01, erodibility 0.5) deepens the
// channel past its start drop (0.01 x 0.1 km = 1 m, or 1.5 m over 0.15 km), which ends the
// cutting for good, and the slope stops at 0.0001. Over 0.5 km (a drop of 5 m) each day cuts
// again at the flatter slope S - c / L: 1.793, 1.15004 and 0.73762 m, to a depth of 4.68066 m
// and a slope of 0.00263868.
TEST(DownCutting, StopsAfterTheStartDropAndKeepsTheSlopeAtLeast00001) {
  for (int method = 0; method <= 5; ++method) {
    SCOPED_TRACE(method);
    struct Case {
      int degradation;
      float water;
      bool cuts;
      float length_km = 0.1f, depth = 2.793f, slope = 0.0001f;
    };
    for (const Case& c : {Case{1, 2.0e6f, true}, {1, 1.4e6f, false}, {0, 2.0e6f, false}, {1, 2.0e6f, true, 0.15f},
                          {1, 2.0e6f, true, 0.5f, 4.68066f, 0.00263868f}}) {
      SCOPED_TRACE(std::to_string(c.degradation) + " " + std::to_string(c.water) + " " + std::to_string(c.length_km));
      auto s = sediment_store(method == 5 ? 24 : 0, c.length_km);
      s->rch_slope(2, j) = s->rch_slope_init(j) = 0.01f;
      s->bsn_ch_degradation = c.degradation;
      for (int day = 1; day <= 3; ++day) {
        set_day(*s, {c.water, 0.0f, 1.0f, 8.0f, 8.0f});
        for (int k = 1; k <= 24 && method == 5; ++k) {
          s->rch_step_outflow_m3(k) = c.water / 24.0f;
          s->rch_step_depth(k) = 1.0f;
          s->rch_step_flow_area(k) = s->rch_step_flow_rate(k) = 8.0f;
          s->rch_step_hyd_radius(k) = 0.6f;
        }
        route(*s, method);
      }
      if (c.cuts) {
        EXPECT_NEAR(s->rch_depth_m(j), c.depth, 1e-4f);
        EXPECT_NEAR(s->rch_slope(2, j), c.slope, 1e-8f);
        EXPECT_NEAR(s->rch_width_m(2, j), 10.0f * c.depth, 1e-3f);
        EXPECT_EQ(s->rch_hydraulics(7, j), s->rch_depth_m(j));
      } else {
        EXPECT_EQ(s->rch_depth_m(j), 1.0f);
        EXPECT_EQ(s->rch_slope(2, j), 0.01f);
        EXPECT_EQ(s->rch_width_m(2, j), 10.0f);
      }
    }
  }
}

// Before + in + eroded = after + out per day, for every daily method, through days in bank,
// out of bank, eroding, depositing, without outflow and with too little water; the classes
// add up to the totals.
TEST(ChannelSedimentBalance, EveryDailyMethodKeepsItsSedimentDayByDay) {
  const Day days[] = {
      {86400.0f, 20000.0f, 0.8f, 6.08f, 6.08f},   // in bank
      {900000.0f, 50000.0f, 1.5f, 33.0f, 60.0f},  // out of bank and fast
      {20000.0f, 30000.0f, 0.3f, 2.0f, 0.3f},     // slow: settling
      {0.0f, 40000.0f, 0.0f, 0.0f, 0.0f},         // the reach holds its outflow
      {0.004f, 0.0f, 0.001f, 0.001f, 0.0001f},    // too little water to route
      {300000.0f, 10000.0f, 1.1f, 14.0f, 20.0f},  // just out of bank
  };
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE(method);
    auto s = sediment_store();
    s->cmd_cur_rval = 0.1f;
    s->bsn_ch_sed_coef = 0.002f;
    s->rch_sed_deposit_t(j) = 3.0f;
    s->rch_clay_deposit_t(j) = 1.0f;
    s->rch_silt_deposit_t(j) = 2.0f;
    int n = 0;
    for (const Day& d : days) {
      SCOPED_TRACE(++n);
      set_inflow(*s, {4.0f * n, 9.0f, 6.0f, 2.0f, 1.5f, 0.5f});
      set_day(*s, d);
      const double before = held(*s);
      const double in = 0.9 * s->hyd_day(hyd::sediment, 1);
      route(*s, method);
      const double eroded = element(*s, 55) + element(*s, 56);
      const double out = s->rch_day_sed_out_t;
      EXPECT_NEAR(before + in + eroded, held(*s) + out, 1e-5 * (before + in + eroded) + 1e-5);
      if (d.outflow <= 0.01f) {
        EXPECT_EQ(out, 0.0);
      }
      const double classes_out = static_cast<double>(s->rch_day_sand_out_t) + s->rch_day_silt_out_t +
                                 s->rch_day_clay_out_t + s->rch_day_smagg_out_t + s->rch_day_lagg_out_t +
                                 s->rch_day_gravel_out_t;
      EXPECT_NEAR(classes_out, out, 1e-5 * out + 1e-6);
      if (method == 0) {
        EXPECT_EQ(s->rch_day_silt_out_t, s->rch_day_sed_out_t);
        continue;
      }
      const double stores = static_cast<double>(s->rch_sand_stored_t(j)) + s->rch_silt_stored_t(j) +
                            s->rch_clay_stored_t(j) + s->rch_smag_stored_t(j) + s->rch_lag_stored_t(j) +
                            s->rch_gravel_stored_t(j);
      EXPECT_NEAR(stores, s->rch_sed_stored_t(j), 1e-5 * stores + 1e-6);
      const double deposits = static_cast<double>(s->rch_sand_deposit_t(j)) + s->rch_silt_deposit_t(j) +
                              s->rch_clay_deposit_t(j) + s->rch_smag_deposit_t(j) + s->rch_lag_deposit_t(j) +
                              s->rch_gravel_deposit_t(j);
      EXPECT_NEAR(deposits, s->rch_sed_deposit_t(j), 1e-5 * deposits + 1e-6);
      EXPECT_NEAR(s->rch_fp_silt_deposit_t(j) + s->rch_fp_clay_deposit_t(j), s->rch_fp_deposit_t(j),
                  1e-5 * s->rch_fp_deposit_t(j) + 1e-6);
    }
  }
}

// Steps of 1 h: outflow, end storage, depth, area and rate of each step.
struct Step {
  float outflow, storage, depth, area, rate;
};
void set_steps(State& s, const std::vector<Step>& steps) {
  for (int k = 1; k <= s.dim.steps_per_day; ++k) {
    const Step& st = steps[static_cast<std::size_t>(k - 1) % steps.size()];
    s.rch_step_outflow_m3(k) = st.outflow;
    s.rch_step_end_storage_m3(k) = st.storage;
    s.rch_step_depth(k) = st.depth;
    s.rch_step_flow_area(k) = st.area;
    s.rch_step_flow_rate(k) = st.rate;
    s.rch_step_hyd_radius(k) = st.depth * 0.8f;
  }
}

// Before + in + eroded = after + out for the sub-daily routing under each capacity model,
// with steps that flow, steps that hold their water and steps with too little of it.
TEST(ChannelSedimentBalance, SubDailyStepsKeepTheirSedimentUnderEveryModel) {
  const std::vector<Step> pattern = {{4000.0f, 9000.0f, 0.6f, 4.5f, 1.1f},
                                     {0.0f, 12000.0f, 0.6f, 4.5f, 0.0f},
                                     {0.004f, 0.0f, 0.01f, 0.005f, 0.0001f},
                                     {20000.0f, 8000.0f, 1.4f, 25.0f, 30.0f},
                                     {1500.0f, 2000.0f, 0.2f, 1.3f, 0.4f}};
  for (int model : {0, 1, 2, 3}) {
    SCOPED_TRACE(model);
    auto s = sediment_store(24);
    s->bsn_ch_erosion_model = model;
    s->bsn_ch_sed_coef = 0.002f;
    s->cmd_cur_rval = 0.1f;
    s->rch_sed_stored_t(j) = 7.0f;
    s->rch_sed_deposit_t(j) = 2.0f;
    for (int day = 1; day <= 3; ++day) {
      SCOPED_TRACE(day);
      set_steps(*s, pattern);
      double in = 0.0;
      for (int k = 1; k <= 24; ++k) {
        s->hyd_step(hyd::sediment, 1, k) = 0.5f * static_cast<float>(k % 4) * day;
        in += 0.9 * s->hyd_step(hyd::sediment, 1, k);
      }
      s->rch_day_outflow_m3 = 100000.0f;
      s->rch_day_flow_depth = 0.7f;
      const double before = held(*s);
      route(*s, 5);
      double steps_out = 0.0;
      for (int k = 1; k <= 24; ++k) steps_out += s->rch_step_sed_out_t(k);
      const double out = s->rch_day_sed_out_t;
      EXPECT_NEAR(out, steps_out, 1e-5 * out + 1e-6);
      EXPECT_EQ(s->rch_day_silt_out_t, s->rch_day_sed_out_t);
      EXPECT_EQ(s->rch_day_sand_out_t + s->rch_day_clay_out_t + s->rch_day_gravel_out_t, 0.0f);
      EXPECT_EQ(element(*s, 59), 0.0f);
      EXPECT_EQ(element(*s, 55), 0.0f);
      EXPECT_EQ(element(*s, 58), 0.0f);  // no floodplain in the steps
      EXPECT_NEAR(before + in + element(*s, 56), held(*s) + out, 1e-5 * (before + in) + 1e-5);
      EXPECT_EQ(s->rch_sed_stored_t(j), s->rch_step_sed_stored_t(24));
    }
  }
}

// One flowing step after a day's store: it starts from yesterday's sediment; a following
// step without flow keeps its inflow and the store, and the next flowing step starts from
// them. Capacity 0 (model 3): each flowing step deposits the share ft = L / (v x 86400) of
// what it carries and sends on outflow / water of the rest.
TEST(SubDailySediment, StepsStartFromTheStoreBeforeThemAndStepsWithoutFlowKeepTheirs) {
  auto s = sediment_store(4);
  s->bsn_ch_erosion_model = 3;
  s->rch_sed_stored_t(j) = 30.0f;
  set_steps(*s, {{6000.0f, 6000.0f, 0.8f, 6.0f, 6.0f}, {0.0f, 12000.0f, 0.8f, 6.0f, 0.0f},
                 {0.004f, 0.0f, 0.8f, 6.0f, 6.0f}, {6000.0f, 6000.0f, 0.8f, 6.0f, 6.0f}});
  for (int k = 1; k <= 4; ++k) s->hyd_step(hyd::sediment, 1, k) = k == 1 ? 0.0f : 4.0f;
  route(*s, 5);
  const double ft = 5000.0 / 86400.0;  // v = 1 m/s
  const double carried1 = 30.0 * (1.0 - ft);
  EXPECT_NEAR(s->rch_step_sed_out_t(1), 0.5 * carried1, 1e-4);
  EXPECT_NEAR(s->rch_step_sed_stored_t(2), 0.5 * carried1 + 4.0, 1e-4);
  EXPECT_NEAR(s->rch_step_sed_stored_t(3), 0.5 * carried1 + 8.0, 1e-4);
  const double carried4 = (0.5 * carried1 + 12.0) * (1.0 - ft);
  EXPECT_NEAR(s->rch_step_sed_out_t(4), 0.5 * carried4, 1e-4);
  EXPECT_NEAR(s->rch_sed_stored_t(j), 0.5 * carried4, 1e-4);
  EXPECT_NEAR(element(*s, 57), (30.0 + 0.5 * carried1 + 12.0) * ft, 1e-4);
  EXPECT_EQ(element(*s, 56), 0.0f);
}

// Models 3 and above carry nothing; Brownlie below its critical grain Froude number neither;
// above it the flow keeps more of its sediment.
TEST(SubDailySediment, NoCapacityBeyondModel2AndNoneForBrownlieBelowItsCriticalFroudeNumber) {
  const auto deposited = [](int model, float rate) {
    auto s = sediment_store(1);
    s->bsn_ch_erosion_model = model;
    set_steps(*s, {{86400.0f, 0.0f, 0.8f, 6.0f, rate}});
    s->hyd_step(hyd::sediment, 1, 1) = 100.0f;
    route(*s, 5);
    return element(*s, 57);
  };
  // 0.1 m/s: Fg = 1.11 under Fg0 = 1.86 for 0.5 mm sand at 15 C; capacity 0 deposits ft = 5000 / 8640 of it.
  EXPECT_NEAR(deposited(3, 0.6f), 100.0f * 5000.0f / 8640.0f, 1e-3f);
  EXPECT_EQ(deposited(7, 0.6f), deposited(3, 0.6f));
  EXPECT_EQ(deposited(1, 0.6f), deposited(3, 0.6f));
  EXPECT_LT(deposited(1, 12.0f), deposited(3, 12.0f));

  // Nothing to carry and no capacity: the step neither deposits nor takes up the deposit.
  auto s = sediment_store(1);
  s->bsn_ch_erosion_model = 3;
  s->rch_sed_deposit_t(j) = 2.0f;
  set_steps(*s, {{86400.0f, 0.0f, 0.8f, 6.0f, 6.0f}});
  route(*s, 5);
  EXPECT_EQ(s->rch_sed_deposit_t(j), 2.0f);
  EXPECT_EQ(s->rch_step_sed_out_t(1), 0.0f);
  EXPECT_EQ(element(*s, 57), 0.0f);
}

TEST(SubDailySediment, YangWithoutAReynoldsNumberSaysSoAndGoesOn) {
  auto s = sediment_store(2);
  s->files.capture_console();
  s->bsn_ch_erosion_model = 2;
  set_steps(*s, {{6000.0f, 6000.0f, 0.8f, 6.0f, 6.0f}});
  s->rch_step_hyd_radius(1) = -1.0f;  // no shear velocity: the Reynolds number is not a number
  s->hyd_step(hyd::sediment, 1, 1) = 10.0f;
  s->hyd_step(hyd::sediment, 1, 2) = 10.0f;
  route(*s, 5);
  EXPECT_EQ(s->files.console().text(), " Error in implementing Yang erosion model\n");
  EXPECT_TRUE(std::isfinite(s->rch_sed_stored_t(j)));
  EXPECT_TRUE(std::isfinite(s->rch_sed_deposit_t(j)));
  EXPECT_GT(s->rch_step_sed_out_t(2), 0.0f);
}

// Through the route command: the sediment the reach sends downstream is its day's outflow,
// daily and step by step, and the reach keeps the rest.
TEST(ChannelSedimentBalance, TheRouteCommandSendsOnWhatTheRoutingLetsThrough) {
  for (int steps : {0, 24}) {
    for (int method = 0; method <= 4; ++method) {
      SCOPED_TRACE(std::to_string(steps) + " steps, method " + std::to_string(method));
      auto s = sediment_store(steps);
      s->rch_sed_method(j) = method;
      s->bsn_ch_sed_coef = 0.001f;
      s->run_step_minutes = steps > 0 ? 60 : 0;
      s->run_headwater_sed_routing = 1;
      double before = held(*s);
      for (float water : {0.0f, 30000.0f, 400000.0f, 2.0e6f, 5000.0f}) {
        SCOPED_TRACE(water);
        set_inflow(*s, {3.0f, 8.0f, 5.0f, 1.0f, 1.0f, 0.5f});
        s->hyd_day(hyd::water, 1) = water;
        for (int k = 1; k <= steps; ++k) {
          s->hyd_step(hyd::water, 1, k) = water / 24.0f;
          s->hyd_step(hyd::sediment, 1, k) = s->hyd_day(hyd::sediment, 1) / 24.0f;
        }
        const double in = s->hyd_day(hyd::sediment, 1);
        route_reach(*s);
        const double out = s->hyd_day(hyd::sediment, 4);
        const double eroded = element(*s, 55) + element(*s, 56);
        EXPECT_NEAR(before + in + eroded, held(*s) + out, 1e-5 * (before + in + eroded) + 1e-5);
        EXPECT_EQ(s->rch_day_output(6, j), static_cast<float>(out));
        before = held(*s);
      }
    }
  }
}

}  // namespace
}  // namespace zelm
