// Times of concentration, lag fractions, bank recession and the sub-daily unit hydrographs.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "hru_fixture.hpp"
#include "input/derived_parameters.hpp"

namespace zelm {
namespace {

// Overland time of a 50 m slope of roughness 0.1 and slope 0.05, worked by hand:
// 0.0556 x 5^0.6 / 0.05^0.3 = 0.0556 x 2.62653 / 0.40708 = 0.35873 h.
constexpr float overland_50m = 0.35873f;

float channel_time(float length_km, float area_km2) {
  return 0.62f * length_km * std::pow(0.05f, 0.75f) / (std::pow(area_km2, 0.125f) * std::pow(0.01f, 0.375f));
}

// Subbasin 1 (30 km2 of a 100 km2 watershed, tributary 2 km) with HRUs 1 and 2 (shares 0.4
// and 0.6); subbasin 2 with HRU 3, the whole of it.
class RunoffTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 2, .hrus = 3});
    s->subbasin_total = 2;
    s->hru_total = 3;
    s->wshd_area_km2 = 100.0f;
    s->sub_wshd_frac(1) = 0.3f;
    s->sub_wshd_frac(2) = 0.7f;
    s->bsn_surlag = 4.0f;
    const int sub[] = {1, 1, 2};
    const float wshd[] = {0.12f, 0.18f, 0.7f};
    for (int j = 1; j <= 3; ++j) {
      s->hru_subbasin(j) = sub[j - 1];
      s->hru_wshd_frac(j) = wshd[j - 1];
      s->hru_slope_len_m(j) = 50.0f;
      s->hru_ovrlnd_n(j) = 0.1f;
      s->hru_slope(j) = 0.05f;
      s->hru_trib_len_km(j) = 2.0f;
      s->hru_lat_slope_len_m(j) = 20.0f;
      s->hru_layer_count(j) = 2;
      s->sol_ksat(1, j) = 10.0f;
      s->sol_ksat(2, j) = 26.0f;
      s->hru_gw_alpha(j) = 0.048f * j;
    }
    for (int b = 1; b <= 2; ++b) {
      s->rch_manning_n(1, b) = 0.05f;
      s->rch_slope(1, b) = 0.01f;
      s->sub_first_hru(b) = b == 1 ? 1 : 3;
    }
  }
  std::unique_ptr<State> s;
};

TEST_F(RunoffTiming, TimesOfConcentrationAndTributaryShares) {
  s->hru_slope_len_m(2) = 100.0f;  // the subbasin's last HRU has a longer slope
  initialize_runoff_timing_and_unit_hydrographs(*s);
  EXPECT_NEAR(s->hru_tc_ovrlnd_hr(1), overland_50m, 1e-4f);
  const float overland_100m = overland_50m * std::pow(2.0f, 0.6f);
  EXPECT_NEAR(s->hru_tc_ovrlnd_hr(2), overland_100m, 1e-4f);
  // The subbasin keeps the time of its last HRU's overland flow, with the whole tributary.
  EXPECT_NEAR(s->sub_tc_hr(1), overland_100m + channel_time(2.0f, 30.0f), 1e-4f);
  EXPECT_NEAR(s->hru_trib_len_km(1), 0.8f, 1e-6f);
  EXPECT_NEAR(s->hru_trib_len_km(2), 1.2f, 1e-6f);
  EXPECT_NEAR(s->hru_tc_hr(1), overland_50m + channel_time(0.8f, 12.0f), 1e-4f);
  // HRU 1's ratio is taken while the subbasin still holds the time with HRU 1's overland flow.
  EXPECT_NEAR(s->hru_tc_ratio_fact(1), std::sqrt(s->hru_tc_hr(1) / (overland_50m + channel_time(2.0f, 30.0f))), 1e-4f);
  EXPECT_LE(s->hru_tc_ratio_fact(2), 0.95f);
  // A one-HRU subbasin's time is the HRU's, since the HRU covers the whole of it.
  EXPECT_NEAR(s->sub_tc_hr(2), s->hru_tc_hr(3), 1e-5f);
  EXPECT_EQ(s->hru_tc_ratio_fact(3), 0.95f);
}

TEST_F(RunoffTiming, SurfaceLagPerDayPerStepOrNone) {
  struct Case {
    const char* what;
    int option, variant, minutes;
    float step_hours;  // 0: no lag
  };
  for (const Case c : {Case{"daily", 0, 0, 0, 24.0f}, Case{"daily Green & Ampt", 1, 0, 60, 24.0f},
                       Case{"30-minute steps", 2, 0, 30, 0.5f}, Case{"alternate layouts", 0, 2, 0, 0.0f}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    s->bsn_rain_runoff_route_option = c.option;
    s->run_variant = c.variant;
    s->run_step_minutes = c.minutes;
    initialize_runoff_timing_and_unit_hydrographs(*s);
    for (int j = 1; j <= 3; ++j) {
      const float tc = s->hru_tc_hr(j);
      const float expected = c.step_hours == 0.0f   ? 1.0f
                             : c.step_hours == 24.0f ? 1.0f - std::exp(-4.0f / tc)
                                                     : 1.0f - std::exp(-4.0f / (tc / c.step_hours));
      EXPECT_NEAR(s->hru_surlag_frac(j), expected, 1e-6f) << j;
    }
  }
}

TEST_F(RunoffTiming, LateralAndTileLags) {
  s->hru_latq_lag_frac(1) = 5.0f;  // travel time given, days
  struct Tile {
    int layer;
    float lag_hr, frac;
  };
  // No drains: 0. Drains with a lag of 0.01 h or less release the same day.
  const Tile tiles[] = {{0, 10.0f, 0.0f}, {2, 10.0f, 1.0f - std::exp(-2.4f)}, {2, 0.01f, 1.0f}};
  for (int j = 1; j <= 3; ++j) {
    s->hru_drain_layer(j) = tiles[j - 1].layer;
    s->hru_drain_lag_hr(j) = tiles[j - 1].lag_hr;
  }
  initialize_runoff_timing_and_unit_hydrographs(*s);
  EXPECT_NEAR(s->hru_latq_lag_frac(1), 1.0f - std::exp(-0.2f), 1e-6f);
  // Not given: 10.4 x 20 m over the most conductive layer, 26 mm/h, gives 8 days.
  EXPECT_NEAR(s->hru_latq_lag_frac(2), 1.0f - std::exp(-1.0f / 8.0f), 1e-6f);
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(s->hru_tile_lag_frac(j), tiles[j - 1].frac, 1e-6f) << j;
}

TEST_F(RunoffTiming, BankRecessionAndReachHydraulics) {
  s->rch_bank_alpha(1) = 0.0f;
  s->rch_bank_alpha(2) = 0.3f;
  s->rch_length_km(1) = 5.0f;
  s->rch_depth_m(1) = 1.0f;
  s->rch_width_m(2, 1) = 10.0f;
  s->rch_manning_n(2, 1) = 0.05f;
  s->rch_slope(2, 1) = 0.001f;
  s->rch_hydraulics(1, 2) = 42.0f;  // reach 2 has no length: left as it is
  initialize_runoff_timing_and_unit_hydrographs(*s);
  EXPECT_FLOAT_EQ(s->rch_bank_alpha(1), 0.048f);  // the first HRU's baseflow constant
  EXPECT_NEAR(s->rch_bank_recession_factor(1), std::exp(-0.048f), 1e-7f);
  EXPECT_NEAR(s->rch_bank_recession_factor(2), std::exp(-0.3f), 1e-7f);
  EXPECT_NEAR(s->rch_hydraulics(1, 1), 8.0f, 1e-5f);
  EXPECT_EQ(s->rch_hydraulics(1, 2), 42.0f);
  EXPECT_EQ(s->sub_uh_len(1), 0);  // daily runs build no unit hydrograph
}

// A subbasin's unit hydrograph on a run of `minutes`-long steps.
class UnitHydrograph : public ::testing::Test {
 protected:
  void make(int minutes) {
    ModelDimensions d = testing::unit_dimensions();
    d.steps_per_day = 1440 / minutes;
    s = testing::allocated_store(d);
    s->files.capture_console();
    s->run_step_minutes = minutes;
    s->dim.steps_per_day = 1440 / minutes;  // the run's step count, as the settings leave it
    s->bsn_uh_gamma_alpha = 1.0f;
  }
  int build(int shape, float tc_hr) {
    s->bsn_uh_type = shape;
    s->sub_tc_hr(1) = tc_hr;
    return build_unit_hydrograph(*s, 1);
  }
  double sum(int len) const {
    double t = 0.0;
    for (int i = 1; i <= len; ++i) t += s->sub_uh(1, i);
    return t;
  }
  std::unique_ptr<State> s;
};

TEST_F(UnitHydrograph, EveryShapeSumsToOne) {
  for (const int minutes : {60, 15}) {
    make(minutes);
    for (const int shape : {1, 2}) {
      for (const float tc : {0.3f, 2.0f, 9.0f, 30.0f}) {
        SCOPED_TRACE(::testing::Message() << minutes << " min, shape " << shape << ", tc " << tc);
        const int len = build(shape, tc);
        EXPECT_GE(len, 2);
        EXPECT_LE(len, 2 * s->dim.steps_per_day + 1);
        EXPECT_EQ(s->sub_uh_len(1), len);
        EXPECT_NEAR(sum(len), 1.0, 1e-5);
        for (int i = 1; i <= len; ++i) EXPECT_GE(s->sub_uh(1, i), 0.0f);
      }
    }
  }
}

TEST_F(UnitHydrograph, TriangleOfTwoHoursAndCutAtTwoDays) {
  make(60);
  // tc 2.5 h: base 0.6 x 2.5 + 0.5 = 2 h, peak 0.75 h, which truncates to 0 steps and becomes 1.
  // Shape values 1, 0 at steps 1, 2: ordinates 0.5, 0.5.
  ASSERT_EQ(build(1, 2.5f), 2);
  EXPECT_FLOAT_EQ(s->sub_uh(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(s->sub_uh(1, 2), 0.5f);
  // tc 200 h: the base is held at 48 h, peak 18 h.
  ASSERT_EQ(build(1, 200.0f), 48);
  EXPECT_NEAR(sum(48), 1.0, 1e-5);
  // The shape peaks at the end of step 18; each ordinate is the mean over its step.
  EXPECT_NEAR(s->sub_uh(1, 19) / s->sub_uh(1, 18), (1.0f + 29.0f / 30.0f) / (17.0f / 18.0f + 1.0f), 1e-5f);
  EXPECT_NEAR(s->sub_uh(1, 48) / s->sub_uh(1, 1), (1.0f / 30.0f) / (1.0f / 18.0f), 1e-5f);
}

TEST_F(UnitHydrograph, APeakShorterThanAStepStillRisesAndFalls) {
  make(60);
  // tc 0.1 h: base 0.56 h is one step, peak under a step becomes one step, and the base
  // gains a step so that the hydrograph has a falling limb.
  ASSERT_EQ(build(1, 0.1f), 2);
  EXPECT_GT(s->sub_uh(1, 2), 0.0f);
  EXPECT_GE(build(2, 0.1f), 2);
  EXPECT_NEAR(sum(s->sub_uh_len(1)), 1.0, 1e-5);
}

TEST_F(UnitHydrograph, ASlowGammaIsCutAtTwoDaysWithAMessage) {
  make(60);
  s->bsn_uh_gamma_alpha = 0.5f;
  const int len = build(2, 40.0f);
  EXPECT_EQ(len, 48);
  EXPECT_NEAR(sum(len), 1.0, 1e-5);
  EXPECT_NE(s->files.console().text().find("Unit Hydrograph duration is too long"), std::string::npos);

  s->files.capture_console();
  s->bsn_uh_gamma_alpha = 3.0f;
  const int quick = build(2, 2.0f);
  EXPECT_LT(quick, 48);
  EXPECT_EQ(s->files.console().text().find("too long"), std::string::npos);
}

// A sharp gamma (alpha 5) with its peak at step 20 starts below the 1e-4 cut: its first shape
// value is 0.05^5 x e^4.75 = 3.6e-5. Cut there it would be one ordinate that sends the whole
// runoff in the first step; the cut waits for the falling limb and ends at step 87, the first
// step past the peak below 1e-4. Ordinates from the formula in double precision.
TEST_F(UnitHydrograph, ASharpGammaRisesToItsPeakBeforeTheTailIsCut) {
  make(15);
  s->bsn_uh_gamma_alpha = 5.0f;
  // tc 21.5 h: base 0.6 x 21.5 + 0.5 = 13.4 h, peak 0.375 x 13.4 = 5.025 h = 20.1 steps -> 20.
  ASSERT_EQ(build(2, 21.5f), 87);
  const struct {
    int step;
    double ordinate;
  } expected[] = {{1, 7.922519e-07}, {2, 2.053646e-05}, {10, 1.468149e-02}, {20, 4.372628e-02},
                  {21, 4.373538e-02}, {40, 1.007968e-02}, {86, 4.866357e-06}, {87, 4.016939e-06}};
  for (const auto& e : expected) EXPECT_NEAR(s->sub_uh(1, e.step), e.ordinate, 1e-4 * e.ordinate) << e.step;
  EXPECT_NEAR(sum(87), 1.0, 1e-5);
}

TEST_F(RunoffTiming, SubDailyRunsBuildEveryUnitHydrograph) {
  ModelDimensions d = testing::unit_dimensions();
  d.subbasin_count = 2;
  d.hru_count = 3;
  d.reach_count = 3;
  d.steps_per_day = 24;
  auto big = testing::allocated_store(d);
  big->dim.steps_per_day = 24;
  // The timing inputs of the fixture, moved over to a store with room for 60-minute hydrographs.
  for (Array1<float> State::*a : {&State::hru_wshd_frac, &State::hru_slope_len_m, &State::hru_ovrlnd_n,
                                  &State::hru_slope, &State::hru_trib_len_km, &State::hru_lat_slope_len_m})
    for (int j = 1; j <= 3; ++j) ((*big).*a)(j) = ((*s).*a)(j);
  for (int j = 1; j <= 3; ++j) {
    big->hru_subbasin(j) = s->hru_subbasin(j);
    big->hru_layer_count(j) = 2;
    big->sol_ksat(1, j) = 10.0f;
  }
  for (int b = 1; b <= 2; ++b) {
    big->sub_wshd_frac(b) = s->sub_wshd_frac(b);
    big->rch_manning_n(1, b) = 0.05f;
    big->rch_slope(1, b) = 0.01f;
    big->sub_first_hru(b) = s->sub_first_hru(b);
  }
  big->subbasin_total = 2;
  big->hru_total = 3;
  big->wshd_area_km2 = 100.0f;
  big->bsn_surlag = 4.0f;
  big->bsn_rain_runoff_route_option = 2;
  big->run_step_minutes = 60;
  initialize_runoff_timing_and_unit_hydrographs(*big);
  for (int b = 1; b <= 2; ++b) {
    EXPECT_GE(big->sub_uh_len(b), 2) << b;
    double total = 0.0;
    for (int i = 1; i <= big->sub_uh_len(b); ++i) total += big->sub_uh(b, i);
    EXPECT_NEAR(total, 1.0, 1e-5) << b;
  }
}

}  // namespace
}  // namespace zelm
