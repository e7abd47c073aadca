// Filter strips, the riparian buffer, the grassed waterway, the generic removal practice and
// the concentration caps on one HRU's loads of the day.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "crop/plant_day.hpp"
#include "land/edge_of_field.hpp"
#include "land_fixture.hpp"

namespace zelm {
namespace {

using testing::land_store;

// Loads of a day on HRU 1: sediment 10 t in its five classes, nutrients, one pesticide,
// bacteria.
void set_loads(State& s) {
  s.current_hru = 1;
  s.hru_surq_gen(1) = 10.0f;
  s.hru_sed_yield(1) = 10.0f;
  s.hru_sed_sand(1) = 2.0f;
  s.hru_sed_silt(1) = 2.0f;
  s.hru_sed_clay(1) = 2.0f;
  s.hru_sed_smag(1) = 2.0f;
  s.hru_sed_lag(1) = 2.0f;
  s.hru_orgn(1) = 3.0f;
  s.hru_orgp(1) = 1.0f;
  s.hru_sed_minp_act(1) = 0.5f;
  s.hru_sed_minp_sta(1) = 0.5f;
  s.hru_no3_surq(1) = 2.0f;
  s.hru_solp_surq(1) = 0.4f;
  s.hru_no3_latq(1) = 1.0f;
  s.hru_no3_gw(1) = 1.0f;
  s.hru_solp_gw(1) = 0.1f;
  s.hru_pest_flag(1) = 1;
  s.pst_used_count = 1;
  s.hru_pest_surq(1, 1) = 0.02f;
  s.hru_pest_sed(1, 1) = 0.01f;
  s.hru_day_bactp_surq = 100.0f;
  s.hru_day_bactlp_surq = 50.0f;
  s.hru_day_bactp_sed = 20.0f;
  s.hru_day_bactlp_sed = 10.0f;
  s.hru_day_latgw_orgn = 0.0f;
  s.sol_ksat(1, 1) = 10.0f;
}

std::vector<float> loads_of(const State& s) {
  return {s.hru_sed_yield(1),    s.hru_sed_sand(1),     s.hru_sed_silt(1),      s.hru_sed_clay(1),
          s.hru_sed_smag(1),     s.hru_sed_lag(1),      s.hru_orgn(1),          s.hru_orgp(1),
          s.hru_sed_minp_act(1), s.hru_sed_minp_sta(1), s.hru_no3_surq(1),      s.hru_solp_surq(1),
          s.hru_no3_latq(1),     s.hru_no3_gw(1),       s.hru_solp_gw(1),       s.hru_pest_surq(1, 1),
          s.hru_pest_sed(1, 1),  s.hru_day_bactp_surq,  s.hru_day_bactlp_surq, s.hru_day_bactp_sed,
          s.hru_day_bactlp_sed};
}

float class_sum(const State& s) {
  return s.hru_sed_sand(1) + s.hru_sed_silt(1) + s.hru_sed_clay(1) + s.hru_sed_smag(1) + s.hru_sed_lag(1);
}

// A practice only takes: no load grows, none goes negative, and the classes still add up to
// the sediment yield.
void expect_nothing_created(const std::vector<float>& before, const State& s) {
  const std::vector<float> after = loads_of(s);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_LE(after[i], before[i] * (1.0f + 1e-6f)) << "load " << i;
    EXPECT_GE(after[i], 0.0f) << "load " << i;
  }
  EXPECT_NEAR(class_sum(s), s.hru_sed_yield(1), 1e-4f);
}

void set_strip(State& s, float ratio, float conc, float chan) {
  s.hru_filter_on(1) = 1.0f;
  s.hru_filter_area_ratio(1) = ratio;
  s.hru_filter_conc_frac(1) = conc;
  s.hru_filter_chan_frac(1) = chan;
}

TEST(FilterStrip, RunoffAtOrBelowTheThresholdChangesNothing) {
  for (float q : {0.0f, 0.0001f}) {
    auto s = land_store();
    set_loads(*s);
    set_strip(*s, 40.0f, 0.5f, 0.2f);
    s->hru_surq_gen(1) = q;
    const auto before = loads_of(*s);
    apply_filter_strip(*s);
    EXPECT_EQ(loads_of(*s), before) << q;
  }
}

TEST(FilterStrip, SixtyPercentTakesTheLargeAggregatesBeforeTheSand) {
  auto s = land_store();
  set_loads(*s);
  s->hru_area_ha(1) = 1.0f;
  s->sol_ksat(1, 1) = 0.01f;  // a tight top layer: no runoff reduction
  s->hru_sed_sand(1) = 5.0f;
  s->hru_sed_lag(1) = 5.0f;
  s->hru_sed_silt(1) = s->hru_sed_clay(1) = s->hru_sed_smag(1) = 0.0f;
  // All sheet flow; a loading of 19/1.04 kg/m2 gives 79 - 19 = 60 % sediment reduction.
  set_strip(*s, 19.0f * 9.0f / 10.4f, 0.0f, 0.0f);
  apply_filter_strip(*s);
  EXPECT_NEAR(s->hru_sed_yield(1), 4.0f, 1e-3f);
  EXPECT_NEAR(s->hru_sed_lag(1), 0.0f, 1e-3f);
  EXPECT_NEAR(s->hru_sed_sand(1), 4.0f, 1e-3f);
  // No runoff reduction, so runoff-borne pesticide passes; the nitrate section still
  // removes its 39.4 % floor.
  EXPECT_FLOAT_EQ(s->hru_pest_surq(1, 1), 0.02f);
  EXPECT_NEAR(s->hru_no3_surq(1), 2.0f * (1.0f - 0.394f), 1e-4f);
}

TEST(FilterStrip, SectionsWithoutContributingAreaHaveNoWeight) {
  // cf = 0: everything is sheet flow, whatever share of the concentrated flow is channelised.
  auto a = land_store();
  auto b = land_store();
  set_loads(*a);
  set_loads(*b);
  set_strip(*a, 40.0f, 0.0f, 0.0f);
  set_strip(*b, 40.0f, 0.0f, 0.9f);
  apply_filter_strip(*a);
  apply_filter_strip(*b);
  EXPECT_EQ(loads_of(*a), loads_of(*b));

  // ch = 1 with cf = 0.95: only the 5 % sheet-flow part is treated.
  auto c = land_store();
  set_loads(*c);
  set_strip(*c, 40.0f, 0.95f, 1.0f);
  const auto before = loads_of(*c);
  apply_filter_strip(*c);
  EXPECT_GE(c->hru_sed_yield(1), 0.95f * 10.0f - 1e-4f);
  EXPECT_LT(c->hru_sed_yield(1), 10.0f);
  expect_nothing_created(before, *c);
}

TEST(FilterStrip, ASandyTopLayerRemovesAllRunoffBorneLoads) {
  auto s = land_store();
  set_loads(*s);
  s->sol_ksat(1, 1) = 500.0f;
  s->hru_sed_yield(1) = 0.001f;  // next to no sediment loading
  s->hru_sed_sand(1) = 0.001f;
  s->hru_sed_silt(1) = s->hru_sed_clay(1) = s->hru_sed_smag(1) = s->hru_sed_lag(1) = 0.0f;
  set_strip(*s, 40.0f, 0.0f, 0.0f);
  const auto before = loads_of(*s);
  apply_filter_strip(*s);
  EXPECT_FLOAT_EQ(s->hru_pest_surq(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_day_bactp_surq, 0.0f);
  EXPECT_NEAR(s->hru_sed_yield(1), 0.0f, 1e-9f);
  expect_nothing_created(before, *s);
}

TEST(FilterStrip, EveryLoadOnlyShrinks) {
  for (float conc : {0.1f, 0.5f, 0.95f})
    for (float ratio : {5.0f, 40.0f, 300.0f}) {
      auto s = land_store();
      set_loads(*s);
      set_strip(*s, ratio, conc, 0.3f);
      const auto before = loads_of(*s);
      apply_filter_strip(*s);
      expect_nothing_created(before, *s);
      // The runoff itself passes.
      EXPECT_FLOAT_EQ(s->hru_surq_gen(1), 10.0f);
    }
}

TEST(FilterStrip, TrappingLeavesTheUntrappedShareOfEveryLoad) {
  auto s = land_store();
  set_loads(*s);
  s->hru_filter_trap_eff(1) = 0.4f;
  s->hru_filter_bact_pass(1) = 0.3f;
  const auto before = loads_of(*s);
  trap_in_filter_strip(*s);
  const auto after = loads_of(*s);
  // Sediment, classes, N, P and pesticides (entries 0 to 16) keep 60 %, except the
  // subsurface nitrate and groundwater P (12 to 14), which the strip never sees.
  for (std::size_t i = 0; i < 17; ++i) {
    const float kept = i >= 12 && i <= 14 ? 1.0f : 0.6f;
    EXPECT_NEAR(after[i], before[i] * kept, 1e-6f) << "load " << i;
  }
  for (std::size_t i = 17; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i] * 0.3f, 1e-4f);
}

TEST(FilterStrip, BothSectionsReduceByTheFittedEquations) {
  // 10 ha draining onto a strip of 0.5 ha, 40 % of the runoff concentrated and a quarter of
  // that channelised; worked by hand from the strip's fitted equations:
  // S = 0.45 and 0.05 ha, A = 6 and 3 ha, loadings 133.33 and 600 mm, 1.333 and 6 kg/m2;
  // R = 75.8 - 10.8 ln L + 25.9 ln 10 = 82.594 and 66.350; SR = 79 - 1.04 Ls + 0.213 R =
  // 95.206 and 86.893; weighted over the 10 ha: Rt = 69.4615, SRt = 83.1913,
  // ONt = 68.1182 (0.036 SR^1.69), PPt = 75.1217 (0.903 SR), NOt = 76.0255 (0.584 R + 39.4),
  // SPt = 61.7954 (0.51 R + 29.3).
  auto s = land_store();
  set_loads(*s);
  s->hru_area_ha(1) = 10.0f;
  s->hru_sed_lag(1) = 1.0f;
  s->hru_sed_sand(1) = 3.0f;
  s->hru_sed_smag(1) = 2.0f;
  s->hru_sed_silt(1) = 3.0f;
  s->hru_sed_clay(1) = 1.0f;
  set_strip(*s, 20.0f, 0.4f, 0.25f);
  apply_filter_strip(*s);
  EXPECT_NEAR(s->hru_sed_yield(1), 10.0f * (1.0f - 0.831913f), 1e-4f);
  // 8.3191 t removed: the large aggregates, the sand, the small aggregates, then silt.
  EXPECT_NEAR(s->hru_sed_lag(1) + s->hru_sed_sand(1) + s->hru_sed_smag(1), 0.0f, 1e-5f);
  EXPECT_NEAR(s->hru_sed_silt(1), 3.0f - 2.319130f, 1e-4f);
  EXPECT_NEAR(s->hru_sed_clay(1), 1.0f, 1e-6f);
  EXPECT_NEAR(s->hru_orgn(1), 3.0f * (1.0f - 0.681182f), 1e-4f);
  EXPECT_NEAR(s->hru_orgp(1), 1.0f * (1.0f - 0.751217f), 1e-5f);
  EXPECT_NEAR(s->hru_sed_minp_act(1), 0.5f * (1.0f - 0.751217f), 1e-5f);
  EXPECT_NEAR(s->hru_sed_minp_sta(1), 0.5f * (1.0f - 0.751217f), 1e-5f);
  EXPECT_NEAR(s->hru_no3_surq(1), 2.0f * (1.0f - 0.760255f), 1e-5f);
  EXPECT_NEAR(s->hru_solp_surq(1), 0.4f * (1.0f - 0.617954f), 1e-5f);
  EXPECT_NEAR(s->hru_pest_surq(1, 1), 0.02f * (1.0f - 0.694615f), 1e-7f);
  EXPECT_NEAR(s->hru_pest_sed(1, 1), 0.01f * (1.0f - 0.831913f), 1e-7f);
  EXPECT_NEAR(s->hru_day_bactp_surq, 100.0f * (1.0f - 0.694615f), 1e-3f);
  EXPECT_NEAR(s->hru_day_bactlp_surq, 50.0f * (1.0f - 0.694615f), 1e-3f);
  EXPECT_NEAR(s->hru_day_bactp_sed, 20.0f * (1.0f - 0.831913f), 1e-4f);
  EXPECT_NEAR(s->hru_day_bactlp_sed, 10.0f * (1.0f - 0.831913f), 1e-4f);
  // Subsurface loads are the riparian buffer's, not the strip's.
  EXPECT_FLOAT_EQ(s->hru_no3_latq(1), 1.0f);
}

TEST(FilterStrip, LateralFlowOrganicNitrogenIsNotFiltered) {
  auto s = land_store();
  set_loads(*s);
  s->hru_orgn(1) = 1.0f;
  s->hru_day_latgw_orgn = 0.3f;
  s->hru_filter_trap_eff(1) = 0.4f;
  trap_in_filter_strip(*s);
  EXPECT_NEAR(s->hru_orgn(1), 0.3f + 0.7f * 0.6f, 1e-6f);
}

TEST(RiparianBuffer, RemovalGrowsWithWidthAndStopsAtAll) {
  const struct {
    float width, kept;
  } cases[] = {{2.0f, 1.0f}, {10.0f, 1.0f - 0.16531f}, {48.0f, 1.0f - (2.1661f * 48.0f - 5.1302f) / 100.0f},
               {60.0f, 0.0f}};
  for (const auto& c : cases) {
    auto s = land_store();
    set_loads(*s);
    s->hru_filter_width_m(1) = c.width;
    apply_riparian_buffer_no3_removal(*s);
    EXPECT_NEAR(s->hru_no3_latq(1), c.kept, 1e-4f) << c.width;
    EXPECT_NEAR(s->hru_no3_gw(1), c.kept, 1e-4f) << c.width;
    EXPECT_GE(s->hru_no3_gw(1), 0.0f);
  }
}

// A waterway installed on HRU 1 through the dated practice, so that its rating is built.
void install_waterway(State& s, float width, float depth) {
  s.current_hru = 1;
  s.hru_area_km2(1) = 0.5f;
  s.hru_area_ha(1) = 50.0f;
  s.hru_slope(1) = 0.02f;
  s.hru_tc_ovrlnd_hr(1) = 0.5f;
  s.ops_practice_year(1, 1) = s.calendar_year;
  s.ops_practice_day(1, 1) = s.day_of_year;
  s.ops_practice_code(1, 1) = 7;
  s.ops_waterway_on(1, 1) = 1.0f;
  s.ops_waterway_n(1, 1) = 0.35f;
  s.ops_waterway_sed_coef(1, 1) = 0.005f;
  s.ops_waterway_depth_m(1, 1) = depth;
  s.ops_waterway_width_m(1, 1) = width;
  s.ops_waterway_length_km(1, 1) = 0.7f;
  s.ops_waterway_slope(1, 1) = 0.015f;
  apply_scheduled_conservation_practices(s);
}

TEST(GrassedWaterway, LittleRunoffChangesNothing) {
  auto s = land_store();
  install_waterway(*s, 10.0f, 0.3f);
  set_loads(*s);
  s->hru_surq_gen(1) = 0.001f;
  const auto before = loads_of(*s);
  route_grassed_waterway(*s);
  EXPECT_EQ(loads_of(*s), before);
}

TEST(GrassedWaterway, TheFirstDepthTriedOnATwoMetreBottomIsOneCentimetre) {
  auto s = land_store();
  install_waterway(*s, 2.0f + 16.0f * 0.1f, 0.1f);
  ASSERT_NEAR(s->hru_waterway_rating(6, 1), 2.0f, 1e-5f);
  set_loads(*s);
  s->hru_surq_gen(1) = 0.002f;  // a peak of microlitres per second
  route_grassed_waterway(*s);
  EXPECT_NEAR(s->rch_day_flow_depth, 0.01f, 1e-6f);
  EXPECT_NEAR(s->rch_day_flow_area, 0.0208f, 1e-6f);
}

TEST(GrassedWaterway, FiltersAboveTheWaterAndDepositsWhatTheFlowCannotCarry) {
  // 5 mm off 0.5 km2 in a waterway 0.5 m deep, 10 km long, 2 m wide at the bottom, n 0.1,
  // slope 0.01, tc 0.5 h; worked by hand: V = 2500 m3, peak = 2 (V/10800)/(1.5 x 0.5) =
  // 0.617284 m3/s, first reached at 0.36 m (area 1.7568 m2); grass F = 0.2 x 0.14 x 8.06 x
  // 10000 = 2256.8 m2; R = 95.6 - 10.79 ln(2.5e6/2256.8) = 19.9610; SR = 79 - 1.04 x
  // 4.4311 + 0.213 R = 78.6434; deposition 2500 (S/2500 - 0.002 v^1.5).
  struct Case {
    const char* name;
    float celerity, full_area, full_flow;
    double depth, area, runoff_cut, sed_cut, remaining;  // the cuts in %, remaining of the 10 t
  };
  const Case cases[] = {
      // v = 0.617284/1.7568 = 0.351368: of 2.135659 t the flow carries 2500 x 0.002 v^1.5 = 1.041392.
      {"flow velocity", 2.0f, 99.0f, 99.0f, 0.36, 1.7568, 19.9610, 78.6434, 1.041392},
      // v capped at 0.2 m/s: the flow carries 5 x 0.2^1.5 = 0.447214 t.
      {"capped at the celerity", 0.2f, 99.0f, 99.0f, 0.36, 1.7568, 19.9610, 78.6434, 0.447214},
      // Above a bankfull flow of 0.3 m3/s the water fills the 0.5 m2 section: no grass above
      // it; v = 0.617284/0.5 = 1.234568: of the 10 t the flow carries 5 x 1.234568^1.5 = 6.858711.
      {"above bankfull", 2.0f, 0.5f, 0.3f, 0.5, 0.5, 0.0, 0.0, 6.858711},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = land_store();
    set_loads(*s);
    s->hru_surq_gen(1) = 5.0f;
    s->hru_area_km2(1) = 0.5f;
    s->hru_area_ha(1) = 50.0f;
    s->hru_waterway_depth(1) = 0.5f;
    s->hru_waterway_length(1) = 10.0f;
    s->hru_waterway_slope(1) = 0.01f;
    s->hru_waterway_n(1) = 0.1f;
    s->hru_waterway_tc(1) = 0.5f;
    s->hru_waterway_sed_coef(1) = 0.002f;
    s->hru_waterway_rating(1, 1) = c.full_area;
    s->hru_waterway_rating(5, 1) = c.full_flow;
    s->hru_waterway_rating(6, 1) = 2.0f;
    s->hru_waterway_rating(9, 1) = c.celerity;
    route_grassed_waterway(*s);
    EXPECT_NEAR(s->peak_rate, 0.617284f, 1e-5f);
    EXPECT_NEAR(s->rch_day_flow_depth, c.depth, 1e-5);
    EXPECT_NEAR(s->rch_day_flow_area, c.area, 1e-4);
    const double f = c.remaining / 10.0;
    EXPECT_NEAR(s->hru_sed_yield(1), c.remaining, 2e-4);
    EXPECT_NEAR(s->hru_orgp(1), 1.0 * f, 2e-5);
    EXPECT_NEAR(s->hru_orgn(1), 3.0 * f, 6e-5);
    EXPECT_NEAR(s->hru_day_bactp_sed, 20.0 * f, 4e-4);
    EXPECT_NEAR(s->hru_no3_surq(1), 2.0 * (1.0 - c.runoff_cut / 100.0), 1e-5);
    EXPECT_NEAR(s->hru_day_bactp_surq, 100.0 * (1.0 - c.runoff_cut / 100.0), 1e-3);
    EXPECT_NEAR(s->hru_pest_sed(1, 1), 0.01 * (1.0 - c.sed_cut / 100.0), 1e-7);
  }
}

TEST(GrassedWaterway, APeakAboveBankfullOnlyDeposits) {
  auto s = land_store();
  install_waterway(*s, 4.0f, 0.05f);
  set_loads(*s);
  s->hru_surq_gen(1) = 80.0f;
  ASSERT_GT(2.0f * 80.0f * 1000.0f * 0.5f / 10800.0f / (1.5f * s->hru_waterway_tc(1)),
            s->hru_waterway_rating(5, 1));
  const auto before = loads_of(*s);
  route_grassed_waterway(*s);
  EXPECT_FLOAT_EQ(s->rch_day_flow_depth, s->hru_waterway_depth(1));
  // No grass above the water: dissolved loads pass.
  EXPECT_FLOAT_EQ(s->hru_no3_surq(1), 2.0f);
  EXPECT_FLOAT_EQ(s->hru_solp_surq(1), 0.4f);
  EXPECT_FLOAT_EQ(s->hru_pest_surq(1, 1), 0.02f);
  expect_nothing_created(before, *s);
}

TEST(GrassedWaterway, EveryLoadOnlyShrinksAndTheClassesFollow) {
  for (float q : {1.0f, 5.0f, 20.0f}) {
    auto s = land_store();
    install_waterway(*s, 10.0f, 0.4f);
    set_loads(*s);
    s->hru_surq_gen(1) = q;
    const auto before = loads_of(*s);
    route_grassed_waterway(*s);
    expect_nothing_created(before, *s);
  }
}

TEST(GrassedWaterway, ZeroSedimentClearsSedimentLoadsButNotLateralOrganicN) {
  auto s = land_store();
  install_waterway(*s, 10.0f, 0.4f);
  set_loads(*s);
  s->hru_sed_yield(1) = 0.0f;
  s->hru_sed_sand(1) = s->hru_sed_silt(1) = s->hru_sed_clay(1) = s->hru_sed_smag(1) = s->hru_sed_lag(1) = 0.0f;
  s->hru_day_latgw_orgn = 0.2f;
  route_grassed_waterway(*s);
  EXPECT_FLOAT_EQ(s->hru_sed_yield(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_orgp(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_sed_minp_act(1), 0.0f);
  EXPECT_NEAR(s->hru_orgn(1), 0.2f, 1e-6f);
}

TEST(GrassedWaterway, AWaterwayWithoutSectionEndsWithFiniteLoads) {
  auto s = land_store();
  install_waterway(*s, 0.0f, 0.0f);
  set_loads(*s);
  const auto before = loads_of(*s);
  route_grassed_waterway(*s);
  for (float v : loads_of(*s)) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(std::isfinite(s->peak_rate));
  expect_nothing_created(before, *s);
}

TEST(GenericRemoval, PercentagesTakeTheirLoadsAndLeaveTheClasses) {
  auto s = land_store();
  set_loads(*s);
  s->hru_practice_sed_pct(1) = 100.0f;
  s->hru_practice_partp_pct(1) = 50.0f;
  s->hru_practice_solp_pct(1) = 10.0f;
  s->hru_practice_orgn_pct(1) = 20.0f;
  s->hru_practice_no3_pct(1) = 30.0f;
  s->hru_practice_bact_pct(1) = 40.0f;
  apply_user_bmp_removal(*s);
  EXPECT_FLOAT_EQ(s->hru_sed_yield(1), 0.0f);
  EXPECT_FLOAT_EQ(class_sum(*s), 10.0f);  // the classes keep their values
  EXPECT_FLOAT_EQ(s->hru_orgp(1), 0.5f);
  EXPECT_FLOAT_EQ(s->hru_sed_minp_sta(1), 0.25f);
  EXPECT_FLOAT_EQ(s->hru_solp_gw(1), 0.09f);
  EXPECT_FLOAT_EQ(s->hru_orgn(1), 2.4f);
  EXPECT_FLOAT_EQ(s->hru_no3_latq(1), 0.7f);
  EXPECT_FLOAT_EQ(s->hru_day_bactlp_sed, 6.0f);
}

TEST(ConcentrationCaps, CapsActOnTheWaterYieldConcentration) {
  const struct {
    const char* name;
    float wyld, sed_max, orgn_max, no3_max, sed, orgn, no3_surq, no3_lat;
  } cases[] = {
      // 10 mm, 2 t on 50 ha: 400 mg/L, capped at 100 to 0.5 t.
      {"sediment", 10.0f, 100.0f, 0.0f, 0.0f, 0.5f, 3.0f, 2.0f, 1.0f},
      // 3 kg/ha of organic N in 10 mm is 30 mg/L; a cap of 12 leaves 1.2 kg/ha.
      {"organic N", 10.0f, 0.0f, 12.0f, 0.0f, 2.0f, 1.2f, 2.0f, 1.0f},
      // Nitrate 4 kg/ha in 10 mm is 40 mg/L; a cap of 20 halves each of the three loads.
      {"nitrate", 10.0f, 0.0f, 0.0f, 20.0f, 2.0f, 3.0f, 1.0f, 0.5f},
      // At 0.1 mm of water yield or less nothing is capped.
      {"dry", 0.1f, 1.0f, 1.0f, 1.0f, 2.0f, 3.0f, 2.0f, 1.0f},
  };
  for (const auto& c : cases) {
    auto s = land_store();
    set_loads(*s);
    s->hru_area_ha(1) = 50.0f;
    s->hru_sed_yield(1) = 2.0f;
    s->hru_wyld(1) = c.wyld;
    s->hru_sed_conc_max(1) = c.sed_max;
    s->hru_orgn_conc_max(1) = c.orgn_max;
    s->hru_no3_conc_max(1) = c.no3_max;
    cap_hru_loads_at_concentration(*s);
    EXPECT_NEAR(s->hru_sed_yield(1), c.sed, 1e-5f) << c.name;
    EXPECT_NEAR(s->hru_orgn(1), c.orgn, 1e-5f) << c.name;
    EXPECT_NEAR(s->hru_no3_surq(1), c.no3_surq, 1e-5f) << c.name;
    EXPECT_NEAR(s->hru_no3_latq(1), c.no3_lat, 1e-5f) << c.name;
    EXPECT_NEAR(s->hru_no3_gw(1), c.no3_lat, 1e-5f) << c.name;
  }
}

TEST(ConcentrationCaps, SedimentBoundPhosphorusSharesItsCapAndLeavesOrganicN) {
  auto s = land_store();
  set_loads(*s);
  s->hru_wyld(1) = 10.0f;
  s->hru_sedp_conc_max(1) = 10.0f;  // 2 kg/ha of sediment-bound P is 20 mg/L
  cap_hru_loads_at_concentration(*s);
  EXPECT_NEAR(s->hru_orgp(1), 0.5f, 1e-6f);
  EXPECT_NEAR(s->hru_sed_minp_act(1), 0.25f, 1e-6f);
  EXPECT_NEAR(s->hru_sed_minp_sta(1), 0.25f, 1e-6f);
  EXPECT_FLOAT_EQ(s->hru_orgn(1), 3.0f);
}

}  // namespace
}  // namespace zelm
