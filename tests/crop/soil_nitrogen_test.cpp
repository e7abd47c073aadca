// Soil nitrogen of an HRU: deposition, nitrate carried by the day's water, static
// mineralisation and denitrification, nitrification and volatilisation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "crop/plant_day.hpp"
#include "crop/soil_nutrients.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

// One HRU of three layers (bottoms 10, 300 and 1000 mm), after the warm-up years, the whole
// watershed, so the watershed totals are the HRU's amounts.
std::unique_ptr<State> soil() {
  ModelDimensions d = testing::unit_dimensions();
  d.layer_slots = 5;
  d.year_slots = 2;
  auto s = testing::allocated_store(d);
  s->hru_total = 1;
  s->current_hru = 1;
  s->hru_subbasin(1) = 1;
  s->hru_wshd_frac(1) = 1.0f;
  s->year_index = 2;
  s->run_skip_years = 1;
  s->hru_layer_count(1) = 3;
  const float bottoms[] = {10.0f, 300.0f, 1000.0f};
  for (int k = 1; k <= 3; ++k) {
    s->sol_depth_mm(k, 1) = bottoms[k - 1];
    s->sol_fc(k, 1) = 20.0f * k;
    s->sol_ul(k, 1) = 40.0f * k;
    s->sol_st(k, 1) = 10.0f * k;
    s->sol_tmp(k, 1) = 15.0f;
    s->sol_no3(k, 1) = 20.0f;
    s->sol_nh4(k, 1) = 4.0f;
    s->sol_active_orgn(k, 1) = 100.0f;
    s->sol_stable_orgn(k, 1) = 4000.0f;
    s->sol_fresh_orgn(k, 1) = k <= 2 ? 12.0f : 0.0f;
    s->sol_rsd(k, 1) = k <= 2 ? 2000.0f : 0.0f;
    s->sol_orgp(k, 1) = 500.0f;
    s->sol_fop(k, 1) = k <= 2 ? 2.0f : 0.0f;
    s->sol_solp(k, 1) = 10.0f;
    s->sol_org_c_pct(k, 1) = 1.5f;
  }
  s->bsn_no3_perco_coef = 0.2f;
  s->bsn_humus_active_frac = 0.02f;
  s->bsn_humus_min_rate = 0.0003f;
  s->bsn_residue_decay_min = 0.01f;
  s->bsn_denit_rate_coef = 1.4f;
  s->bsn_denit_sw_threshold = 1.3f;
  s->hru_plant_id(1) = 1;
  s->plt_residue_decay_coef(1) = 0.05f;
  return s;
}

float soil_n(const State& s) {
  float n = 0.0f;
  for (int k = 1; k <= s.hru_layer_count(1); ++k)
    n += s.sol_no3(k, 1) + s.sol_nh4(k, 1) + s.sol_active_orgn(k, 1) + s.sol_stable_orgn(k, 1) +
         s.sol_fresh_orgn(k, 1);
  return n;
}

float soil_p(const State& s) {
  float p = 0.0f;
  for (int k = 1; k <= s.hru_layer_count(1); ++k) p += s.sol_solp(k, 1) + s.sol_orgp(k, 1) + s.sol_fop(k, 1);
  return p;
}

TEST(NitrogenDeposition, MonthlyAndAnnualInputsReachLayerOneAndOnlyWetNitrateIsCountedAsRain) {
  struct Case {
    int timestep;
    float precip;
    float no3_added, nh4_added, nrain;
  };
  // Monthly: rain 1.5 and 0.8 mg/L, dry 0.02 and 0.03 kg/ha a day. Annual: rain 2 and 1 mg/L,
  // dry 7.3 and 3.65 kg/ha a year.
  const Case cases[] = {
      {1, 0.0f, 0.02f, 0.03f, 0.0f},                  // a rainless day still gets the month's dry deposition
      {1, 10.0f, 0.15f + 0.02f, 0.08f + 0.03f, 0.15f},
      {0, 0.0f, 0.02f, 0.01f, 0.0f},
      {0, 25.0f, 0.5f + 0.02f, 0.25f + 0.01f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "timestep " << c.timestep << ", precipitation " << c.precip);
    auto s = soil();
    s->bsn_atmo_timestep = c.timestep;
    s->atmo_month_index = 2;
    s->sub_rain_no3_mon(2, 1) = 1.5f;
    s->sub_rain_nh4_mon(2, 1) = 0.8f;
    s->sub_dry_no3_mon(2, 1) = 0.02f;
    s->sub_dry_nh4_mon(2, 1) = 0.03f;
    s->sub_rain_no3_mon(1, 1) = s->sub_dry_no3_mon(1, 1) = 9.0f;  // another month's values
    s->sub_rain_no3(1) = 2.0f;
    s->sub_rain_nh4(1) = 1.0f;
    s->sub_dry_no3(1) = 7.3f;
    s->sub_dry_nh4(1) = 3.65f;
    s->hru_day_precip_net = c.precip;
    add_nitrogen_deposition(*s);
    EXPECT_NEAR(s->sol_no3(1, 1) - 20.0f, c.no3_added, 1e-5f);
    EXPECT_NEAR(s->sol_nh4(1, 1) - 4.0f, c.nh4_added, 1e-5f);
    EXPECT_FLOAT_EQ(s->sol_no3(2, 1), 20.0f);
    EXPECT_NEAR(s->hru_day_nrain, c.nrain, 1e-6f);
    EXPECT_NEAR(s->wshd_no3_rain, c.nrain, 1e-6f);
    EXPECT_NEAR(s->wshd_n_deposition, c.no3_added + c.nh4_added, 1e-5f);
  }
}

TEST(NitrogenDeposition, AMonthOutsideTheSeriesAddsNothingAndTheWarmUpCountsNothing) {
  auto s = soil();
  s->bsn_atmo_timestep = 1;
  s->atmo_month_index = s->sub_rain_no3_mon.upper(1) + 1;
  s->hru_day_precip_net = 10.0f;
  add_nitrogen_deposition(*s);
  EXPECT_FLOAT_EQ(s->sol_no3(1, 1), 20.0f);

  s->bsn_atmo_timestep = 0;
  s->sub_rain_no3(1) = 2.0f;
  s->year_index = 1;
  add_nitrogen_deposition(*s);
  EXPECT_NEAR(s->sol_no3(1, 1), 20.2f, 1e-5f);
  EXPECT_EQ(s->wshd_no3_rain, 0.0f);
  EXPECT_EQ(s->wshd_n_deposition, 0.0f);
}

// The first month of the series counts like any other; month 0 lies outside it.
TEST(NitrogenDeposition, TheFirstMonthOfTheSeriesCountsAndMonthZeroAddsNothing) {
  for (int month : {1, 0}) {
    auto s = soil();
    s->bsn_atmo_timestep = 1;
    s->atmo_month_index = month;
    s->sub_rain_no3_mon(1, 1) = 1.5f;
    s->sub_dry_nh4_mon(1, 1) = 0.03f;
    s->hru_day_precip_net = 10.0f;
    add_nitrogen_deposition(*s);
    EXPECT_NEAR(s->sol_no3(1, 1), month == 1 ? 20.15f : 20.0f, 1e-5f) << month;  // 1.5 mg/L x 10 mm
    EXPECT_NEAR(s->sol_nh4(1, 1), month == 1 ? 4.03f : 4.0f, 1e-6f) << month;
  }
}

TEST(RiparianBuffer, RemovesNoneUpToAbout4MetresAndAllFromAbout50Metres) {
  struct Case {
    float width, removed, tol;
  };
  // The linear fit reaches 0 at 3.96 m and 1 at 49.83 m only to its rounding.
  const Case cases[] = {{0.0f, 0.0f, 0.0f},        {3.96f, 2.8e-5f, 2e-6f}, {35.0f, 0.6767f, 1e-5f},
                        {49.83f, 0.999994f, 2e-6f}, {80.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_NEAR(buffer_no3_removal(c.width), c.removed, c.tol) << c.width;
}

// Layer 1 alone (10 mm of nitrate, 10 mm held at saturation) with 6 mm each of runoff, tile flow,
// lateral flow and percolation: w = 24 mm, v = 10 (1 - e^-2.4) = 9.0928, c = v / w = 0.378867.
TEST(NitrateMovement, ADrainInLayerOneServesRunoffThenTileThenLateralFlowThenPercolation) {
  struct Case {
    float coef;
    float surface, tile, lateral, perc;
  };
  const float c = 0.378867f;
  const Case cases[] = {
      // runoff and lateral flow of layer 1 carry coef x c, tile flow and percolation c
      {0.2f, 6.0f * 0.2f * c, 6.0f * c, 6.0f * 0.2f * c, 6.0f * c},
      // a high coefficient lets runoff take 6.8 kg: tile flow then takes its share from what is
      // left, lateral flow the rest, and nothing remains to percolate
      {3.0f, 6.0f * 3.0f * c, 6.0f * c, 10.0f - 6.0f * 4.0f * c, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.coef);
    auto s = soil();
    s->hru_layer_count(1) = 1;
    s->sol_no3(1, 1) = 10.0f;
    s->sol_ul(1, 1) = 10.0f;
    s->hru_drain_layer(1) = 1;
    s->hru_surq_gen(1) = s->hru_day_tile = s->sol_latq(1, 1) = s->sol_perc(1, 1) = 6.0f;
    s->bsn_no3_perco_coef = k.coef;
    move_nitrate(*s);
    EXPECT_NEAR(s->hru_no3_surq(1), k.surface, 1e-4f);
    EXPECT_NEAR(s->hru_no3_tile(1), k.tile, 1e-4f);
    EXPECT_NEAR(s->wshd_soil_no3_latq, k.lateral, 1e-4f);
    EXPECT_NEAR(s->hru_no3_leached(1), k.perc, 1e-4f);
    EXPECT_GE(s->sol_no3(1, 1), 0.0f);
  }
}

TEST(NitrateMovement, TheDaysNitrateLeavesOnlyWithTheWaterAndTheBufferTakesItsShareOfTheLateralFlow) {
  struct Case {
    int drain;
    float buffer_m;
    float surq, tile;
  };
  const Case cases[] = {{0, 35.0f, 8.0f, 0.0f}, {1, 0.0f, 3.0f, 5.0f}, {2, 20.0f, 0.0f, 12.0f},
                        {3, 60.0f, 15.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "drain layer " << c.drain << ", buffer " << c.buffer_m);
    auto s = soil();
    s->hru_drain_layer(1) = c.drain;
    s->hru_buffer_width_m(1) = c.buffer_m;
    s->hru_anion_excl_frac(1) = 0.5f;
    s->hru_surq_gen(1) = c.surq;
    s->hru_day_tile = c.tile;
    for (int k = 1; k <= 3; ++k) {
      s->sol_no3(k, 1) = 5.0f * k;
      s->sol_perc(k, 1) = 12.0f / k;
      s->sol_latq(k, 1) = 1.5f * k;
    }
    const float before = soil_n(*s);
    move_nitrate(*s);
    const float after = soil_n(*s);
    const float out = s->hru_no3_surq(1) + s->hru_no3_tile(1) + s->wshd_soil_no3_latq + s->hru_no3_leached(1);
    EXPECT_NEAR(before, after + out, 1e-4f);
    EXPECT_GT(s->hru_no3_leached(1), 0.0f);
    EXPECT_EQ(s->hru_no3_tile(1) > 0.0f, c.drain > 0);
    const float kept = 1.0f - buffer_no3_removal(c.buffer_m);
    EXPECT_NEAR(s->hru_no3_latq(1), s->wshd_soil_no3_latq * kept, 1e-6f);
    EXPECT_NEAR(s->wshd_no3_buffer_removed, s->wshd_soil_no3_latq * (1.0f - kept), 1e-6f);
    for (int k = 1; k <= 3; ++k) EXPECT_GE(s->sol_no3(k, 1), 0.0f);
  }
}

// A failing septic system's overflow has put nitrate into the day's runoff before: the soil's
// runoff nitrate joins it.
TEST(NitrateMovement, RunoffNitrateAlreadyInTheDaysLoadIsKept) {
  auto s = soil();
  s->hru_no3_surq(1) = 0.5f;
  s->hru_surq_gen(1) = 10.0f;
  move_nitrate(*s);
  EXPECT_GT(s->wshd_soil_no3_surq, 0.0f);
  EXPECT_NEAR(s->hru_no3_surq(1), 0.5f + s->wshd_soil_no3_surq, 1e-6f);
}

TEST(NitrateMovement, ALayerWithoutMobileWaterKeepsItsNitrateAndTracesAreCleared) {
  auto s = soil();
  s->sol_no3(1, 1) = 5e-7f;
  move_nitrate(*s);
  EXPECT_EQ(s->sol_no3(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->sol_no3(2, 1), 20.0f);
  EXPECT_FLOAT_EQ(s->sol_no3(3, 1), 20.0f);
  EXPECT_EQ(s->hru_no3_leached(1), 0.0f);
}

// The top layer takes its temperature and water from layer 2: a warm layer 1 over a frozen
// layer 2 does nothing, a frozen layer 1 over a warm layer 2 mineralises and denitrifies.
TEST(StaticMineralisation, TheTopLayerFollowsTheTemperatureOfTheLayerBelow) {
  struct Case {
    float t1, t2;
    bool layer1_acts;
  };
  const Case cases[] = {{10.0f, 0.0f, false}, {10.0f, -3.0f, false}, {-2.0f, 10.0f, true}, {10.0f, 10.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t1 << " over " << c.t2);
    auto s = soil();
    s->sol_tmp(1, 1) = c.t1;
    s->sol_tmp(2, 1) = c.t2;
    s->sol_st(2, 1) = 2.0f * s->sol_fc(2, 1);  // wet enough to denitrify
    s->sol_tmp(3, 1) = 0.0f;
    mineralize_nutrients_static(*s);
    EXPECT_EQ(s->sol_active_orgn(1, 1) != 100.0f, c.layer1_acts);
    EXPECT_EQ(s->sol_rsd(1, 1) < 2000.0f, c.layer1_acts);
    EXPECT_EQ(s->sol_no3(1, 1) < 20.0f, c.layer1_acts);  // denitrification outweighs mineralisation
    EXPECT_EQ(s->sol_active_orgn(2, 1) != 100.0f, c.t2 > 0.0f);
    EXPECT_FLOAT_EQ(s->sol_active_orgn(3, 1), 100.0f);  // layer 3 at 0 degC
    EXPECT_EQ(s->wdntl > 0.0f, c.t2 > 0.0f);
  }
}

// With two layers the top layer still takes the climate of layer 2.
TEST(StaticMineralisation, InATwoLayerProfileTheTopLayerFollowsLayerTwo) {
  auto s = soil();
  s->hru_layer_count(1) = 2;
  s->sol_tmp(1, 1) = -2.0f;
  s->sol_tmp(2, 1) = 10.0f;
  mineralize_nutrients_static(*s);
  EXPECT_NE(s->sol_active_orgn(1, 1), 100.0f);
  EXPECT_LT(s->sol_rsd(1, 1), 2000.0f);
  auto t = soil();
  t->hru_layer_count(1) = 2;
  t->sol_tmp(1, 1) = 10.0f;
  t->sol_tmp(2, 1) = 0.0f;
  mineralize_nutrients_static(*t);
  EXPECT_EQ(t->sol_active_orgn(1, 1), 100.0f);
  EXPECT_EQ(t->sol_rsd(1, 1), 2000.0f);
}

// Empty humus pools are held at 1e-6 kg/ha (layer 3 has no residue to feed them).
TEST(StaticMineralisation, EmptyHumusPoolsAreHeldAtTheirFloor) {
  auto s = soil();
  s->sol_active_orgn(3, 1) = 0.0f;
  s->sol_stable_orgn(3, 1) = 0.0f;
  mineralize_nutrients_static(*s);
  EXPECT_FLOAT_EQ(s->sol_active_orgn(3, 1), 1e-6f);
  EXPECT_FLOAT_EQ(s->sol_stable_orgn(3, 1), 1e-6f);
}

// An HRU that is a quarter of the watershed adds a quarter of each amount to the totals.
TEST(SoilNitrogenShare, EachWatershedTotalIsTheHrusAmountTimesItsShare) {
  auto s = soil();
  s->hru_wshd_frac(1) = 0.25f;
  s->bsn_atmo_timestep = 0;
  s->sub_rain_no3(1) = 2.0f;
  s->sub_rain_nh4(1) = 1.0f;
  s->sub_dry_no3(1) = 7.3f;
  s->sub_dry_nh4(1) = 3.65f;
  s->hru_day_precip_net = 10.0f;
  add_nitrogen_deposition(*s);
  EXPECT_NEAR(s->wshd_no3_rain, 0.25f * 0.2f, 1e-7f);                                  // 2 mg/L x 10 mm
  EXPECT_NEAR(s->wshd_n_deposition, 0.25f * (0.2f + 0.02f + 0.1f + 0.01f), 1e-7f);

  s->hru_drain_layer(1) = 2;
  s->hru_surq_gen(1) = 5.0f;
  s->hru_day_tile = 4.0f;
  for (int k = 1; k <= 3; ++k) s->sol_perc(k, 1) = s->sol_latq(k, 1) = 3.0f;
  move_nitrate(*s);
  EXPECT_GT(s->hru_no3_tile(1), 0.0f);
  EXPECT_NEAR(s->wshd_soil_no3_surq, 0.25f * s->hru_no3_surq(1), 1e-7f);
  EXPECT_NEAR(s->wshd_soil_no3_tile, 0.25f * s->hru_no3_tile(1), 1e-7f);
  EXPECT_NEAR(s->wshd_soil_no3_latq, 0.25f * s->hru_no3_latq(1), 1e-7f);  // no buffer
  EXPECT_NEAR(s->wshd_soil_no3_leached, 0.25f * s->hru_no3_leached(1), 1e-7f);

  for (int k = 1; k <= 3; ++k) s->sol_st(k, 1) = 2.5f * s->sol_fc(k, 1);
  mineralize_nutrients_static(*s);
  EXPECT_GT(s->wdntl, 0.0f);
  EXPECT_NEAR(s->wshd_humus_orgn_min, 0.25f * s->hru_day_humus_orgn_min, 1e-8f);
  EXPECT_NEAR(s->wshd_active_stable_orgn, 0.25f * s->hru_day_active_stable_orgn, 1e-8f);
  EXPECT_NEAR(s->wshd_humus_orgp_min, 0.25f * s->hru_day_humus_orgp_min, 1e-8f);
  EXPECT_NEAR(s->wshd_fresh_orgn_min, 0.25f * s->hru_day_fresh_orgn_min, 1e-7f);
  EXPECT_NEAR(s->wshd_fresh_orgp_min, 0.25f * s->hru_day_fresh_orgp_min, 1e-7f);
  EXPECT_NEAR(s->wshd_denitrification, 0.25f * s->wdntl, 1e-6f);

  const float no3 = s->sol_no3(1, 1) + s->sol_no3(2, 1) + s->sol_no3(3, 1);
  const float nh4 = s->sol_nh4(1, 1) + s->sol_nh4(2, 1) + s->sol_nh4(3, 1);
  nitrify_and_volatilize(*s);
  const float nitrified = s->sol_no3(1, 1) + s->sol_no3(2, 1) + s->sol_no3(3, 1) - no3;
  const float lost = nh4 - (s->sol_nh4(1, 1) + s->sol_nh4(2, 1) + s->sol_nh4(3, 1));
  EXPECT_NEAR(s->wshd_nitrification, 0.25f * nitrified, 1e-5f);
  EXPECT_NEAR(s->wshd_volatilization, 0.25f * (lost - nitrified), 1e-5f);
}

// thickness / 1000 x 10000 x bulk density x 1000 x (1 - rock / 100) kg/ha, worked by hand.
TEST(SoilNitrogenLayerMass, IsTheLayersThicknessTimesItsBulkDensityLessTheRock) {
  auto s = soil();
  s->sol_bulk_density(1, 1) = 1.6f;
  s->sol_bulk_density(2, 1) = 1.3f;
  s->sol_rock_pct(2, 1) = 10.0f;
  EXPECT_NEAR(layer_soil_mass_kgha(*s, 1, 1), 1.6e5f, 0.1f);    // 10 mm
  EXPECT_NEAR(layer_soil_mass_kgha(*s, 2, 1), 3.393e6f, 1.0f);  // 290 mm, 10 % rock
}

TEST(StaticMineralisation, WithoutAPlantResidueDecaysAtTheFixedRateInTheTopTwoLayersOnly) {
  struct Case {
    float decay_min, t;
    float kept;
  };
  const Case cases[] = {{0.01f, 15.0f, 0.95f}, {0.01f, 2.0f, 0.95f}, {0.08f, 15.0f, 0.92f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "minimum " << c.decay_min << ", " << c.t << " degC");
    auto s = soil();
    s->hru_plant_id(1) = 0;
    s->bsn_residue_decay_min = c.decay_min;
    for (int k = 1; k <= 3; ++k) s->sol_tmp(k, 1) = c.t;
    s->sol_rsd(3, 1) = 500.0f;
    s->sol_fresh_orgn(3, 1) = 3.0f;
    mineralize_nutrients_static(*s);
    EXPECT_NEAR(s->sol_rsd(1, 1), 2000.0f * c.kept, 1e-2f);
    EXPECT_NEAR(s->sol_rsd(2, 1), 2000.0f * c.kept, 1e-2f);
    EXPECT_NEAR(s->sol_fresh_orgn(2, 1), 12.0f * c.kept, 1e-4f);
    EXPECT_NEAR(s->hru_day_fresh_orgn_min, 2.0f * 12.0f * (1.0f - c.kept), 1e-4f);
    EXPECT_NEAR(s->hru_day_fresh_orgp_min, 2.0f * 2.0f * (1.0f - c.kept), 1e-5f);  // layer 3 releases no P
    EXPECT_FLOAT_EQ(s->sol_rsd(3, 1), 500.0f);
    EXPECT_FLOAT_EQ(s->sol_fresh_orgn(3, 1), 3.0f);
  }
}

// With the default threshold 1.3 the water factor 0.1 + 0.9 sqrt(st / fc) allows
// denitrification from st = (1.2 / 0.9)^2 fc = 1.778 fc.
TEST(StaticMineralisation, DenitrificationStartsAtAbout178PercentOfFieldCapacity) {
  struct Case {
    float wetness;
    bool denitrifies;
  };
  const Case cases[] = {{1.0f, false}, {1.77f, false}, {1.785f, true}, {2.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wetness);
    auto s = soil();
    s->sol_st(3, 1) = c.wetness * s->sol_fc(3, 1);
    s->sol_st(2, 1) = s->sol_fc(2, 1);
    mineralize_nutrients_static(*s);
    EXPECT_EQ(s->wdntl > 0.0f, c.denitrifies);
    EXPECT_EQ(s->wshd_denitrification > 0.0f, c.denitrifies);
    EXPECT_EQ(s->sol_no3(3, 1) < 20.0f, c.denitrifies);
  }
}

// One layer through every step, worked by hand from the formulas (a short script): water factor
// 0.1 + 0.9 sqrt(st / fc), temperature factor 0.9 T / (T + exp(9.93 - 0.312 T)) + 0.1, the
// active/stable exchange 1e-5 ((1 / 0.02 - 1) active - stable), humus mineralisation
// 0.0003 sqrt(f) active with P at 1.4 hn orgp / humus, residue decay 0.05 min(fn, fp) sqrt(f)
// split 80/20, then denitrification no3 (1 - exp(-1.4 tf orgC)). The second row has residue P
// scarce enough that the P factor, not the N factor, limits the decay.
TEST(StaticMineralisation, EachStepMovesTheAmountItsFormulaGives) {
  struct Case {
    float t, st, active, stable, no3, orgp, solp, fop, org_c;
    float x, hn, hp, rn, rp, dn;
    float active_after, no3_after, orgp_after, solp_after, rsd_after;
  };
  const Case cases[] = {
      // sw 0.90498, tf 0.165672, fn 0.732358 limits, d 0.0141788
      {15.0f, 40.0f, 100.0f, 4000.0f, 20.0f, 500.0f, 10.0f, 2.0f, 1.5f,
       0.009f, 0.01161522f, 0.001983087f, 0.1701454f, 0.02835757f, 5.920185f,
       100.0134f, 14.22755f, 500.0037f, 10.02467f, 1971.642f},
      // sw 1.0859, tf 0.773353, fp 0.269992 limits, d 0.012371
      {25.0f, 60.0f, 300.0f, 6000.0f, 5.0f, 400.0f, 1.0f, 1.0f, 2.0f,
       0.087f, 0.08245186f, 0.007329054f, 0.1484521f, 0.01237101f, 4.604606f,
       299.8602f, 0.5966072f, 399.9951f, 1.017226f, 1975.258f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    auto s = soil();
    s->hru_layer_count(1) = 1;
    s->sol_depth_mm(1, 1) = 300.0f;
    s->sol_fc(1, 1) = 50.0f;
    s->sol_st(1, 1) = c.st;
    s->sol_tmp(1, 1) = c.t;
    s->sol_active_orgn(1, 1) = c.active;
    s->sol_stable_orgn(1, 1) = c.stable;
    s->sol_no3(1, 1) = c.no3;
    s->sol_orgp(1, 1) = c.orgp;
    s->sol_solp(1, 1) = c.solp;
    s->sol_fop(1, 1) = c.fop;
    s->sol_org_c_pct(1, 1) = c.org_c;
    s->bsn_denit_sw_threshold = 0.5f;
    mineralize_nutrients_static(*s);
    const auto near = [](float got, float want) { EXPECT_NEAR(got, want, 2e-5f * std::fabs(want) + 1e-6f); };
    near(s->hru_day_active_stable_orgn, c.x);
    near(s->hru_day_humus_orgn_min, c.hn);
    near(s->hru_day_humus_orgp_min, c.hp);
    near(s->hru_day_fresh_orgn_min, c.rn);
    near(s->hru_day_fresh_orgp_min, c.rp);
    near(s->wdntl, c.dn);
    near(s->sol_active_orgn(1, 1), c.active_after);
    near(s->sol_no3(1, 1), c.no3_after);
    near(s->sol_orgp(1, 1), c.orgp_after);
    near(s->sol_solp(1, 1), c.solp_after);
    near(s->sol_rsd(1, 1), c.rsd_after);
    near(s->sol_fresh_orgn(1, 1), 12.0f - c.rn);
    near(s->sol_fop(1, 1), c.fop - c.rp);
  }
}

// Rates t = 0.41 (T - 5) / 10, kn = t w with w = st / (0.25 fc) below a quarter of capacity, and
// kv = 0.15 t dz with dz = 1 - z / (z + exp(4.706 - 0.0305 z)) at the mid-depth z; the day's
// loss nh4 (1 - exp(-(kn + kv))) is split by 1 - exp(-k). Worked by hand (a short script).
TEST(Nitrification, TheLossAndItsSplitFollowTheTemperatureWaterAndDepthFactors) {
  struct Case {
    float t, st, fc, bottom;
    float nitrified, volatilised;
  };
  const Case cases[] = {
      {15.0f, 10.0f, 20.0f, 10.0f, 1.28007f, 0.2159774f},    // z 5: dz 0.949982, w 1
      {30.0f, 3.0f, 60.0f, 100.0f, 0.7127999f, 0.1874231f},  // z 50: dz 0.32497, w 0.2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bottom);
    auto s = soil();
    s->hru_layer_count(1) = 1;
    s->sol_depth_mm(1, 1) = c.bottom;
    s->sol_tmp(1, 1) = c.t;
    s->sol_st(1, 1) = c.st;
    s->sol_fc(1, 1) = c.fc;
    nitrify_and_volatilize(*s);
    EXPECT_NEAR(s->wshd_nitrification, c.nitrified, 2e-5f * c.nitrified);
    EXPECT_NEAR(s->wshd_volatilization, c.volatilised, 2e-5f * c.volatilised);
    EXPECT_NEAR(s->sol_no3(1, 1), 20.0f + c.nitrified, 2e-5f);
    EXPECT_NEAR(s->sol_nh4(1, 1), 4.0f - c.nitrified - c.volatilised, 2e-5f);
  }
}

TEST(Nitrification, NoLayerBelowAbout5Point024DegreesNitrifiesAndAmmoniumKeepsItsFloor) {
  struct Case {
    float t;
    bool acts;
  };
  const Case cases[] = {{-5.0f, false}, {5.0f, false}, {5.02f, false}, {5.03f, true}, {25.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    auto s = soil();
    for (int k = 1; k <= 3; ++k) s->sol_tmp(k, 1) = c.t;
    nitrify_and_volatilize(*s);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(s->sol_nh4(k, 1) < 4.0f, c.acts) << k;
      EXPECT_GE(s->sol_nh4(k, 1), 1e-6f);
    }
    EXPECT_EQ(s->wshd_nitrification > 0.0f, c.acts);
  }
  auto s = soil();
  s->sol_nh4(1, 1) = 2e-6f;
  s->sol_tmp(1, 1) = 35.0f;
  nitrify_and_volatilize(*s);
  EXPECT_FLOAT_EQ(s->sol_nh4(1, 1), 1e-6f);  // nearly all of it goes: the floor holds
}

// The biozone of a working septic system keeps its nitrate and ammonium from these routines;
// humus mineralisation still runs there, and a failing system's biozone is an ordinary layer.
TEST(SoilNitrogenSeptic, AnActiveSystemsBiozoneIsNeitherDenitrifiedNorNitrified) {
  for (int status : {0, 1, 2}) {
    SCOPED_TRACE(status);
    auto s = soil();
    s->hru_sep_status(1) = status;
    s->hru_sep_bz_layer(1) = 2;
    for (int k = 1; k <= 3; ++k) s->sol_st(k, 1) = 2.5f * s->sol_fc(k, 1);
    mineralize_nutrients_static(*s);
    const float no3_after_min = s->sol_no3(2, 1);
    nitrify_and_volatilize(*s);
    const bool skipped = status == 1;
    EXPECT_EQ(no3_after_min > 20.0f, skipped);  // mineralised, not denitrified
    EXPECT_EQ(s->sol_nh4(2, 1) == 4.0f, skipped);
    EXPECT_LT(s->sol_nh4(3, 1), 4.0f);
    EXPECT_LT(s->sol_no3(3, 1), 20.0f);
    EXPECT_GT(s->hru_day_humus_orgn_min, 0.0f);
  }
}

// Soil N changes only by denitrification and volatilisation; soil organic and solution P not
// at all.
TEST(SoilNitrogenBalance, MineralisationAndNitrificationLoseOnlyWhatIsDenitrifiedAndVolatilised) {
  struct Case {
    float wetness, t;
    int plant;
  };
  const Case cases[] = {{0.6f, 15.0f, 1}, {2.2f, 25.0f, 1}, {1.2f, 8.0f, 0}, {0.1f, 5.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "wetness " << c.wetness << ", " << c.t << " degC");
    auto s = soil();
    s->hru_plant_id(1) = c.plant;
    for (int k = 1; k <= 3; ++k) {
      s->sol_st(k, 1) = c.wetness * s->sol_fc(k, 1);
      s->sol_tmp(k, 1) = c.t;
    }
    const double n0 = soil_n(*s), p0 = soil_p(*s);
    mineralize_nutrients_static(*s);
    nitrify_and_volatilize(*s);
    EXPECT_NEAR(n0, soil_n(*s) + s->wdntl + s->wshd_volatilization, 2e-3);
    EXPECT_NEAR(p0, soil_p(*s), 1e-3);
    EXPECT_NEAR(s->wshd_denitrification, s->wdntl, 1e-6f);
    EXPECT_GT(s->wshd_nitrification, 0.0f);
  }
}

// A deep, nearly dry layer just above the nitrification threshold loses so little that both
// rates are below 1e-6 a day: the little ammonium that goes is still moved, never made.
TEST(SoilNitrogenBalance, ATinyAmmoniumLossMovesAmountsNotRates) {
  auto s = soil();
  s->hru_layer_count(1) = 1;
  s->sol_depth_mm(1, 1) = 4000.0f;
  s->sol_tmp(1, 1) = 5.03f;
  s->sol_fc(1, 1) = 60.0f;
  s->sol_st(1, 1) = 1.5e-3f;  // water factor 1e-4
  s->sol_no3(1, 1) = 0.0f;
  s->sol_nh4(1, 1) = 1e-3f;
  nitrify_and_volatilize(*s);
  const double after = static_cast<double>(s->sol_no3(1, 1)) + s->sol_nh4(1, 1) + s->wshd_volatilization;
  EXPECT_NEAR(after, 1e-3, 1e-10);
  EXPECT_GT(s->sol_no3(1, 1), 0.0f);
}

}  // namespace
}  // namespace zelm
