// Interception, soil cracks and retention-irrigation water of the surface-water driver.
#include <gtest/gtest.h>

#include "land/subbasin_command.hpp"
#include "land/surface_water.hpp"
#include "land_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

std::unique_ptr<State> canopy_store(int steps) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = steps});
  s->hru_plant_id(1) = 1;
  s->plt_max_lai(1) = 4.0f;
  s->hru_canopy_max_mm(1) = 4.0f;
  s->hru_lai(1) = 2.0f;  // room for 2 mm today
  return s;
}

float step_rain(const State& s) {
  float r = 0.0f;
  for (int k = 2; k <= s.dim.steps_per_day + 1; ++k) r += s.hru_day_step_rain(k);
  return r;
}

TEST(Interception, RainIsCanopyGrowthPlusThroughfall) {
  struct Case {
    const char* what;
    float rain, storage_before, growth;
  };
  for (const Case c : {Case{"less than the room: all held", 1.5f, 0.0f, 1.5f},
                       Case{"more than the room", 5.0f, 0.5f, 1.5f}, Case{"half a millimetre over the room", 2.0f, 0.5f, 1.5f},
                       Case{"a full canopy", 3.0f, 2.0f, 0.0f},
                       Case{"leaves lost since yesterday: the canopy sheds", 1.0f, 3.0f, -1.0f}}) {
    SCOPED_TRACE(c.what);
    auto s = canopy_store(0);
    s->hru_canopy_storage_mm(1) = c.storage_before;
    s->hru_precip(1) = c.rain;
    reset_hru_daily_state(*s);
    intercept_rainfall(*s);
    const float growth = s->hru_canopy_storage_mm(1) - c.storage_before;
    EXPECT_NEAR(growth, c.growth, 1e-6f);
    // Balance, to 1e-6 mm.
    EXPECT_NEAR(c.rain, growth + s->hru_day_precip_net, 1e-6f);
  }
}

TEST(Interception, StepsFillTheCanopyOnceAndTheDayLosesOnlyWhatItHeld) {
  auto s = canopy_store(4);
  s->bsn_rain_runoff_route_option = 2;
  s->hru_precip(1) = 6.0f;
  const float steps[4] = {1.0f, 0.5f, 3.0f, 1.5f};
  for (int k = 1; k <= 4; ++k) s->hru_step_precip(k, 1) = steps[k - 1];
  reset_hru_daily_state(*s);
  intercept_rainfall(*s);
  const float growth = s->hru_canopy_storage_mm(1);
  EXPECT_FLOAT_EQ(growth, 2.0f);
  // Steps 1 and 2 are held whole, step 3 gives up the last 0.5 mm of room.
  EXPECT_EQ(s->hru_day_step_rain(2), 0.0f);
  EXPECT_EQ(s->hru_day_step_rain(3), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_day_step_rain(4), 2.5f);
  EXPECT_FLOAT_EQ(s->hru_day_step_rain(5), 1.5f);
  // Balance of the steps and of the day, to 1e-6 mm.
  EXPECT_NEAR(6.0f, growth + step_rain(*s), 1e-6f);
  EXPECT_NEAR(6.0f, growth + s->hru_day_precip_net, 1e-6f);
}

TEST(Interception, ACanopyAboveTodaysRoomShedsItsExcessIntoTheFirstWetStep) {
  auto s = canopy_store(2);
  s->bsn_rain_runoff_route_option = 2;
  s->hru_canopy_storage_mm(1) = 3.0f;  // today's room is 2 mm
  s->hru_precip(1) = 1.0f;
  s->hru_step_precip(1, 1) = 1.0f;
  reset_hru_daily_state(*s);
  intercept_rainfall(*s);
  EXPECT_FLOAT_EQ(s->hru_canopy_storage_mm(1), 2.0f);
  // Balance: rain + storage before = storage after + water reaching the ground, to 1e-6 mm.
  EXPECT_NEAR(1.0f + 3.0f, s->hru_canopy_storage_mm(1) + step_rain(*s), 1e-6f);
  EXPECT_NEAR(1.0f + 3.0f, s->hru_canopy_storage_mm(1) + s->hru_day_precip_net, 1e-6f);
}

TEST(Interception, NoLandCoverOrATinyLeafAreaHoldsNothing) {
  for (const float lai_max : {0.0f, 0.0009f}) {
    auto s = canopy_store(0);
    s->plt_max_lai(1) = lai_max;
    s->hru_precip(1) = 3.0f;
    reset_hru_daily_state(*s);
    intercept_rainfall(*s);
    EXPECT_EQ(s->hru_day_precip_net, 3.0f);
    EXPECT_EQ(s->hru_canopy_storage_mm(1), 0.0f);
  }
}

TEST(SoilCracks, ADryProfileOpensSlowlyAndAWetOneAtOnce) {
  struct Case {
    const char* what;
    float sw, st, crack_before, crack_after;
  };
  // Potential 20 mm x (100 - st) / 100.
  for (const Case c : {Case{"dry, opening: 1% a day", 50.0f, 50.0f, 0.0f, 0.1f},
                       Case{"dry, opening from 5 mm: 0.99 x 5 + 0.01 x 10", 50.0f, 50.0f, 5.0f, 5.05f},
                       Case{"dry, closing: at once", 50.0f, 50.0f, 15.0f, 10.0f},
                       Case{"wet, opening: at once", 95.0f, 50.0f, 0.0f, 10.0f},
                       Case{"above field capacity: none", 95.0f, 120.0f, 5.0f, 0.0f}}) {
    SCOPED_TRACE(c.what);
    auto s = testing::land_store();
    s->sol_crack_vol_max(1, 1) = 20.0f;
    s->sol_sw(1) = c.sw;
    s->sol_st(1, 1) = c.st;
    s->sol_crack_vol(1, 1) = c.crack_before;
    compute_crack_volume(*s);
    EXPECT_NEAR(s->sol_crack_vol(1, 1), c.crack_after, 1e-5f);
    EXPECT_NEAR(s->hru_day_crack_vol_mm, c.crack_after, 1e-5f);
  }
}

TEST(SoilCracks, CracksLargerThanTheRunoffTakeAllOfItAndOfEveryStep) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 3});
  s->hru_surq_gen(1) = 3.0f;
  for (int k = 1; k <= 3; ++k) s->hru_day_step_surq(k) = 1.0f;
  s->hru_day_crack_vol_mm = 2.5f;
  subtract_crack_flow(*s);
  EXPECT_FLOAT_EQ(s->hru_surq_gen(1), 0.5f);
  EXPECT_EQ(s->hru_day_step_surq(1), 0.0f);
  EXPECT_EQ(s->hru_day_step_surq(2), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_day_step_surq(3), 0.5f);
  s->hru_day_crack_vol_mm = 10.0f;
  subtract_crack_flow(*s);
  EXPECT_EQ(s->hru_surq_gen(1), 0.0f);
  EXPECT_EQ(s->hru_day_step_surq(3), 0.0f);
  // Cracks of 1.5 mm are full within the second step: the third keeps its runoff.
  s->hru_surq_gen(1) = 3.0f;
  for (int k = 1; k <= 3; ++k) s->hru_day_step_surq(k) = 1.0f;
  s->hru_day_crack_vol_mm = 1.5f;
  subtract_crack_flow(*s);
  EXPECT_FLOAT_EQ(s->hru_surq_gen(1), 1.5f);
  EXPECT_EQ(s->hru_day_step_surq(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_day_step_surq(2), 0.5f);
  EXPECT_FLOAT_EQ(s->hru_day_step_surq(3), 1.0f);
}

TEST(RetentionIrrigation, WaterTheProfileCannotHoldRunsOffInsteadOfVanishing) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 2});
  s->hru_ri_irrigated(1) = 1;
  s->bmp_ri_irr_area_km2(1) = 1.0f;  // the whole HRU
  s->hru_layer_count(1) = 2;
  s->sol_ul(2, 1) = 100.0f;
  s->sol_st(2, 1) = 90.0f;
  // Rooms 100 and 10 mm; 80 + 60 mm are pumped onto the 1 km2.
  s->bmp_ri_step_pumped_m3(1) = 80000.0f;
  s->bmp_ri_step_pumped_m3(2) = 60000.0f;
  const float soil_before = s->sol_st(1, 1) + s->sol_st(2, 1);
  reset_hru_daily_state(*s);
  route_surface_water(*s);
  EXPECT_FLOAT_EQ(s->hru_day_step_ri_irr_mm(1), 80.0f);
  EXPECT_FLOAT_EQ(s->hru_day_step_ri_irr_mm(2), 60.0f);
  EXPECT_FLOAT_EQ(s->sol_st(1, 1), 150.0f);
  EXPECT_FLOAT_EQ(s->sol_st(2, 1), 100.0f);
  const float soil_gain = s->sol_st(1, 1) + s->sol_st(2, 1) - soil_before;
  // Balance: applied = soil gain + runoff, to 1e-4 mm; the runoff is released the same day.
  EXPECT_NEAR(140.0f, soil_gain + s->hru_surq_gen(1), 1e-4f);
  EXPECT_NEAR(s->hru_surq_gen(1), 30.0f, 1e-4f);
}

TEST(RetentionIrrigation, ThePumpedWaterSpreadsOverTheWholeIrrigatedArea) {
  // 6000 m3 pumped in a step over 3 km2 of irrigated pervious land is 2 mm, on this HRU's
  // pervious 1.5 of its 2 km2 as on every other irrigated HRU. The profile has room for 1.5:
  // 0.5 mm runs off the same day.
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 2});
  s->hru_ri_irrigated(1) = 1;
  s->hru_area_km2(1) = 2.0f;
  s->hru_urban_type(1) = 1;
  s->urb_impervious_frac(1) = 0.25f;
  s->bmp_ri_irr_area_km2(1) = 3.0f;
  s->hru_layer_count(1) = 1;
  s->sol_st(1, 1) = 100.0f;
  s->sol_ul(1, 1) = 101.5f;
  s->bmp_ri_step_pumped_m3(1) = 6000.0f;
  reset_hru_daily_state(*s);
  route_surface_water(*s);
  EXPECT_FLOAT_EQ(s->hru_day_step_ri_irr_mm(1), 2.0f);
  EXPECT_EQ(s->hru_day_step_ri_irr_mm(2), 0.0f);
  EXPECT_FLOAT_EQ(s->sol_st(1, 1), 101.5f);
  EXPECT_NEAR(s->hru_day_surq_cnt, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace zelm
