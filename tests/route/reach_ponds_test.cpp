// The wet pond and the detention pond on a reach, step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../land/land_fixture.hpp"
#include "route/reach_ponds.hpp"
#include "route/channel_hydraulics.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"

namespace zelm {
namespace {

using testing::land_store;
using testing::LandShape;

constexpr int steps = 24;

// Reach 1's output slot 1 under hourly sub-daily routing; every step brings `water` m3
// carrying `sed` t.
std::unique_ptr<State> pond_reach(float water, float sed) {
  auto s = land_store(LandShape{.steps = steps});
  s->bsn_rain_runoff_route_option = 3;
  s->cmd_cur_inum1 = 1;
  s->cmd_cur_ic = 1;
  s->calendar_year = 2001;
  s->month = 6;
  for (int k = 1; k <= steps; ++k) {
    s->hyd_step(2, 1, k) = water;
    s->hyd_step(3, 1, k) = sed;
    s->sub_step_water_temp(1, k) = 15.0f;
  }
  s->hyd_day(2, 1) = water * steps;
  s->hyd_day(3, 1) = sed * steps;
  return s;
}

void set_wet_pond(State& s) {
  s.bmp_wp_start_year(1) = 2001;
  s.bmp_wp_start_month(1) = 6;
  s.bmp_wp_geometry_flag(1) = 1;
  s.bmp_wp_pool_volume_m3(1) = 3000.0f;
  s.bmp_wp_pool_depth_m(1) = 2.0f;
  s.bmp_wp_storage_depth_m(1) = 1.0f;
  s.bmp_wp_side_slope(1) = 4.0f;
  s.bmp_wp_length_width_ratio(1) = 2.0f;
  s.bmp_wp_pipe_diameter_m(1) = 0.1524f;
  s.bmp_wp_pipe_length_m(1) = 5.0f;
  s.bmp_wp_pipe_n(1) = 0.012f;
  s.bmp_wp_pipe_loss_coef(1) = 0.1f;
  s.bmp_wp_particle_size(1) = 10.0f;
  s.bmp_wp_trap_exponent(1) = 3.0f;
  s.bmp_wp_volume_m3(1) = 3000.0f;  // a full permanent pool
}

void set_detention_pond(State& s) {
  s.bmp_dp_start_year(1) = 2001;
  s.bmp_dp_start_month(1) = 6;
  s.bmp_dp_shape_coef(1) = 1.0f;
  s.rch_slope(2, 1) = 0.1f;
  s.bmp_dp_stage_count(1) = 1;
  s.bmp_dp_outlet_count(1) = 1;
  s.bmp_dp_stage_type(1, 1) = 1;
  s.bmp_dp_stage_offset_m(1, 1) = 0.5f;
  s.bmp_dp_stage_height_m(1, 1) = 1.0f;
  s.bmp_dp_stage_width_m(1, 1) = 1.0f;
  s.bmp_dp_stage_coef(1, 1) = 1.0f;
  s.bmp_dp_spillway_length_m(1) = 5.0f;
}

float day_water(const State& s) {
  float w = 0.0f;
  for (int k = 1; k <= steps; ++k) w += s.hyd_step(2, 1, k);
  return w;
}
float day_sed(const State& s) {
  float w = 0.0f;
  for (int k = 1; k <= steps; ++k) w += s.hyd_step(3, 1, k);
  return w;
}

TEST(ReachPonds, BeforeTheirStartMonthThePondsChangeNothing) {
  auto s = pond_reach(100.0f, 0.1f);
  set_wet_pond(*s);
  set_detention_pond(*s);
  s->bmp_wp_start_month(1) = 7;
  s->bmp_dp_start_year(1) = 2002;
  s->bmp_dp_start_month(1) = 1;
  route_reach_pond_with_weir_outlet(*s);
  route_reach_pond_with_pipe_outlet(*s);
  EXPECT_FLOAT_EQ(day_water(*s), 2400.0f);
  EXPECT_FLOAT_EQ(s->bmp_wp_volume_m3(1), 3000.0f);
  EXPECT_FLOAT_EQ(s->bmp_dp_volume_m3(1), 0.0f);
  // Their records: nothing taken in or sent on, the store held through every step.
  EXPECT_EQ(s->bmp_wp_day(pond_record::inflow), 0.0f);
  EXPECT_EQ(s->bmp_wp_step(pond_record::volume, 7), 3000.0f);
  EXPECT_EQ(s->bmp_dp_day(pond_record::outflow), 0.0f);
}

TEST(ReachPonds, AnAutoSizedWetPondOfNoImperviousAreaHoldsThreeThousandCubicMetres) {
  auto s = pond_reach(10.0f, 0.0f);
  set_wet_pond(*s);
  s->bmp_wp_geometry_flag(1) = 0;
  s->hyd_drainage_area_km2(1) = 1.0f;
  s->hyd_impervious_area_km2(1) = 0.0f;
  s->sub_cn2(1) = 80.0f;
  ASSERT_LT(0.0296f * 0.162f * 247.11f * 1233.4f, 3000.0f);
  route_reach_pond_with_pipe_outlet(*s);
  EXPECT_FLOAT_EQ(s->bmp_wp_pool_volume_m3(1), 3000.0f);
  EXPECT_FLOAT_EQ(s->bmp_wp_pool_depth_m(1), 2.0f);
  EXPECT_GT(s->bmp_wp_storage_depth_m(1), 0.0f);
  EXPECT_TRUE(std::isfinite(s->bmp_wp_volume_m3(1)));
}

TEST(ReachPonds, AWetPondWithinATenthOfAMetreAboveItsPoolReleasesNothing) {
  auto s = pond_reach(1.0f, 0.0f);
  set_wet_pond(*s);
  s->bmp_wp_sed_conc(1) = 500.0f;
  s->bmp_wp_equilibrium_sed_conc(1) = 20.0f;
  route_reach_pond_with_pipe_outlet(*s);
  EXPECT_EQ(day_water(*s), 0.0f);
  EXPECT_EQ(s->hyd_day(2, 1), 0.0f);  // the day is its steps
  // The water is held and the suspended sediment settles towards its equilibrium.
  EXPECT_NEAR(s->bmp_wp_volume_m3(1), 3024.0f, 1e-2f);
  EXPECT_LT(s->bmp_wp_sed_conc(1), 500.0f);
  EXPECT_GE(s->bmp_wp_sed_conc(1), 20.0f);
  // Each hour (C - 20) x exp(-0.007667 x 1 x 1.0) + 20, diluted by the 1 m3 that came in:
  // about 480 x 0.8319 x 3000 / 3024 + 20 = 416.0 mg/L after the day (stepwise 416.012).
  EXPECT_NEAR(s->bmp_wp_sed_conc(1), 416.012f, 0.01f);
}

// 300 m3 in the first hour lift the full pool to a head of 0.1344 m: the pipe releases 49.213 m3
// that hour and 45.080 m3 the next at 0.112 m, then nothing below a tenth of a metre
// (stages and pipe flows worked in a short script).
TEST(ReachPonds, AWetPondReleasesWhileItsHeadIsAboveATenthOfAMetre) {
  auto s = pond_reach(0.0f, 0.0f);
  set_wet_pond(*s);
  s->hyd_step(2, 1, 1) = 300.0f;
  route_reach_pond_with_pipe_outlet(*s);
  EXPECT_NEAR(s->hyd_step(2, 1, 1), 49.2127f, 2e-3f);
  EXPECT_NEAR(s->hyd_step(2, 1, 2), 45.0805f, 2e-3f);
  EXPECT_EQ(s->hyd_step(2, 1, 3), 0.0f);
  EXPECT_NEAR(s->bmp_wp_volume_m3(1), 3205.707f, 0.01f);
}

TEST(ReachPonds, WetPondWaterAndSedimentBalance) {
  // No rain, seepage or evaporation: what enters leaves or stays, step after step; the
  // sediment leaving is never more than what entered and was held.
  for (float water : {50.0f, 500.0f, 5000.0f}) {
    auto s = pond_reach(water, 0.05f);
    set_wet_pond(*s);
    const float v0 = s->bmp_wp_volume_m3(1);
    route_reach_pond_with_pipe_outlet(*s);
    EXPECT_NEAR(v0 + water * steps, day_water(*s) + s->bmp_wp_volume_m3(1), 1e-4f * (v0 + water * steps))
        << water;
    EXPECT_LE(day_sed(*s), 0.05f * steps + 1e-6f) << water;
    EXPECT_FLOAT_EQ(s->hyd_day(2, 1), day_water(*s));
  }
}

TEST(ReachPonds, AnOverfilledWetPondPassesItsOverflow) {
  auto s = pond_reach(200000.0f, 1.0f);
  set_wet_pond(*s);
  route_reach_pond_with_pipe_outlet(*s);
  // The pond stays at its full volume and the rest passes with its share of sediment.
  EXPECT_NEAR(day_water(*s) + s->bmp_wp_volume_m3(1), 3000.0f + 200000.0f * steps, 1.0f * steps);
  EXPECT_GT(day_sed(*s), 0.9f * steps);
}

TEST(ReachPonds, TheDetentionPondWeirThenTheFullOpeningAndTheSpillway) {
  // Below the stage's top the pond releases by the weir formula; above it, by the opening
  // plus the spillway, which releases far more.
  auto low = pond_reach(5.0f, 0.01f);
  set_detention_pond(*low);
  route_reach_pond_with_weir_outlet(*low);
  auto high = pond_reach(500.0f, 0.01f);
  set_detention_pond(*high);
  route_reach_pond_with_weir_outlet(*high);
  EXPECT_GT(day_water(*high), 10.0f * day_water(*low));

  for (auto* s : {low.get(), high.get()}) {
    const float in = s == low.get() ? 5.0f * steps : 500.0f * steps;
    // No rain, evaporation or seepage: in = out + stored.
    EXPECT_NEAR(in, day_water(*s) + s->bmp_dp_volume_m3(1), 1e-4f * in);
    EXPECT_NEAR(0.01f * steps, day_sed(*s) + s->bmp_dp_sed_t(1), 1e-5f);
  }
}

TEST(ReachPonds, BelowSubDailyRoutingTheDayIsUnchanged) {
  auto s = pond_reach(100.0f, 0.1f);
  s->bsn_rain_runoff_route_option = 2;
  set_wet_pond(*s);
  route_reach_pond_with_pipe_outlet(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(2, 1), 2400.0f);
}

TEST(ReachPonds, ShapesAndOutlets) {
  // Stage of a pond: the volume of the shape at the stage found.
  const float w = 10.0f, z = 4.0f, r = 2.0f;
  const float h = solve_pond_stage(5000.0f, w, z, r);
  const float v = w * w * r * h + w * z * (r + 1.0f) * h * h + 4.0f / 3.0f * z * z * h * h * h;
  EXPECT_NEAR(v, 5000.0f, 0.1f);
  // A shape without width or side slope ends the search.
  EXPECT_TRUE(std::isfinite(solve_pond_stage(100.0f, 0.0f, 0.0f, 2.0f)));
  EXPECT_EQ(compute_pipe_outlet_flow(0.15f, 5.0f, 0.0f, 0.012f, 0.1f), 0.0f);
  EXPECT_GT(compute_pipe_outlet_flow(0.15f, 5.0f, 1.0f, 0.012f, 0.1f), 0.0f);
  // A half-cone pond's surface at depth 1 and radius 10.
  EXPECT_NEAR(compute_pond_surface_area(1.0f, 10.0f), 3.14159265f * 5.0f, 1e-4f);
  EXPECT_GT(compute_pond_wetted_area(1.0f, 10.0f), 0.0f);
}

// The stage, pipe and half-cone formulas against hand values:
// - stage: Newton on 200 h + 120 h^2 + 21.333 h^3 = 5000 gives h = 4.39179 m;
// - pipe of 0.15 m (0.49212 ft), 5 m long, n 0.012, Ke 0.1, 1 m head: losses 1 + 0.1 +
//   29 x 0.000144 x 5 / 0.12303^1.33 = 1.43886, pi x 0.49212^2 / 4 x sqrt(64.4 / 1.43886) /
//   35.31 = 0.0360386 m3/s;
// - wetted area at depth 1 and radius 10: e = sqrt(0.99), pi / 2 x (1 + 10 x asin(e) / e) =
//   24.78776 m2.
TEST(ReachPonds, StagePipeAndConeAreasByHand) {
  EXPECT_NEAR(solve_pond_stage(5000.0f, 10.0f, 4.0f, 2.0f), 4.39179f, 2e-4f);
  EXPECT_NEAR(compute_pipe_outlet_flow(0.15f, 5.0f, 1.0f, 0.012f, 0.1f), 0.0360386f, 2e-6f);
  EXPECT_NEAR(compute_pond_wetted_area(1.0f, 10.0f), 24.78776f, 2e-4f);
  // Depth 2 and radius 10: e = sqrt(0.96), pi / 2 x (4 + 20 x asin(e) / e) = 50.19251 m2;
  // depth 0.05 and radius 0.5: pi / 2 x (0.0025 + 0.025 x 1.478036) = 0.0619694 m2.
  EXPECT_NEAR(compute_pond_wetted_area(2.0f, 10.0f), 50.19251f, 4e-4f);
  EXPECT_NEAR(compute_pond_wetted_area(0.05f, 0.5f), 0.0619694f, 1e-6f);
}

// A wet pond sized every day from its drainage area by the design storm: the pool from the
// impervious share, the storage depth the highest stage of the 40 design rainfall values on a
// curve number of 80 (S = 2.5 in, abstraction 0.5 in) draining through the 0.1524 m pipe,
// worked value by value in a short script:
// - 1 km2 without impervious area: the 3000 m3 floor, bottom width 11.8287 ft, 7.68372 m;
// - 2 km2 of which 0.6 km2 impervious: (0.5463 x 0.09 + 0.328 x 0.3 + 0.0296) x 0.162 x 2 x
//   247.11 x 1233.4 = 17495.33 m3, bottom width 138.598 ft, 4.24122 m.
TEST(ReachPonds, AnAutoSizedWetPondByTheDesignStorm) {
  const struct {
    float drainage_km2, impervious_km2, pool_m3, storage_depth_m;
  } cases[] = {{1.0f, 0.0f, 3000.0f, 7.68372f}, {2.0f, 0.6f, 17495.33f, 4.24122f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drainage_km2);
    auto s = pond_reach(10.0f, 0.0f);
    set_wet_pond(*s);
    s->bmp_wp_geometry_flag(1) = 0;
    s->hyd_drainage_area_km2(1) = c.drainage_km2;
    s->hyd_impervious_area_km2(1) = c.impervious_km2;
    s->sub_cn2(1) = 80.0f;
    route_reach_pond_with_pipe_outlet(*s);
    EXPECT_NEAR(s->bmp_wp_pool_volume_m3(1), c.pool_m3, 2e-5f * c.pool_m3);
    EXPECT_NEAR(s->bmp_wp_storage_depth_m(1), c.storage_depth_m, 2e-4f * c.storage_depth_m);
  }
}

// A day of the wet pond with every term acting: 500 m3 and 0.05 t a step into a full 3000 m3
// pool, 2 mm of rain a step, a bottom losing 5 mm/h, an evaporation coefficient of 0.8 on a
// PET of 6 mm (its 24th share each hour), fine particles (size 0.001) settling at 25 C by the
// trap exponent 3 down to no less than 5 mg/L. The figures come from the pond's formulas
// worked step by step in a short script (bottom width 21.264 m, top 3011.35 m2, full volume
// 5585.5 m3; the first hour releases 63.059 m3 by the pipe).
TEST(ReachPonds, AWetPondDayWorkedStepByStep) {
  auto s = pond_reach(500.0f, 0.05f);
  set_wet_pond(*s);
  s->bmp_wp_particle_size(1) = 0.001f;
  s->bmp_wp_sed_conc(1) = 100.0f;
  s->bmp_wp_equilibrium_sed_conc(1) = 5.0f;
  s->bmp_wp_bottom_conductivity(1) = 5.0f;
  s->bmp_wp_evap_coef(1) = 0.8f;
  s->sub_pet(1) = 6.0f;
  for (int k = 1; k <= steps; ++k) {
    s->sub_step_precip(1, k) = 2.0f;
    s->sub_step_water_temp(1, k) = 25.0f;
  }
  route_reach_pond_with_pipe_outlet(*s);
  EXPECT_NEAR(s->hyd_step(2, 1, 1), 63.0594f, 2e-3f);
  EXPECT_NEAR(s->hyd_step(3, 1, 1), 0.00562944f, 2e-7f);
  EXPECT_NEAR(s->hyd_step(2, 1, 3), 99.6610f, 3e-3f);
  EXPECT_NEAR(day_water(*s), 9021.96f, 0.1f);
  EXPECT_NEAR(day_sed(*s), 0.776321f, 2e-5f);
  EXPECT_NEAR(s->bmp_wp_volume_m3(1), 5427.00f, 0.1f);
  EXPECT_NEAR(s->bmp_wp_sed_conc(1), 42.7874f, 2e-3f);
  // The day's record: rain and evaporation fall on the top area of 3011.35 m2 (2 mm and
  // 0.8 x 6 / 24 mm a step); the seepage is what the script's volumes leave, 3000 + 12000 +
  // 144.545 - 14.4545 - 9021.96 - 5427.00 = 681.13 m3. Of the 0.3 t held and the 1.2 t taken in,
  // 0.776321 t leaves and 42.7874 mg/L x 5427.00 m3 = 0.232207 t stays: settling, the water that
  // seeps and evaporates and the floor at 5 mg/L account for the other 0.491472 t.
  namespace pr = pond_record;
  const auto& day = s->bmp_wp_day;
  EXPECT_NEAR(day(pr::inflow), 12000.0f, 0.01f);
  EXPECT_NEAR(day(pr::outflow), 9021.96f, 0.1f);
  EXPECT_NEAR(day(pr::precip), 144.545f, 0.01f);
  EXPECT_NEAR(day(pr::evap), 14.4545f, 0.001f);
  EXPECT_NEAR(day(pr::seepage), 681.13f, 0.2f);
  EXPECT_NEAR(day(pr::volume), 5427.00f, 0.1f);
  EXPECT_NEAR(day(pr::sed_in), 1.2f, 1e-5f);
  EXPECT_NEAR(day(pr::sed_out), 0.776321f, 2e-5f);
  EXPECT_NEAR(day(pr::sed_held), 0.232207f, 2e-5f);
  EXPECT_NEAR(day(pr::sed_settled) + day(pr::sed_with_water) - day(pr::sed_floor), 0.491472f, 5e-5f);
  EXPECT_GT(day(pr::sed_settled), 0.0f);
  EXPECT_GT(day(pr::sed_with_water), 0.0f);  // more seeps and evaporates than rains
  // The steps add up to the day.
  double rain = 0.0;
  for (int k = 1; k <= steps; ++k) rain += s->bmp_wp_step(pr::precip, k);
  EXPECT_NEAR(rain, day(pr::precip), 1e-3);
}

// Days of the detention pond worked step by step in a short script from its formulas, with
// rain (2 mm a step), evaporation (0.8 of a PET of 6 mm, its 24th share each hour) and a bed
// losing 3 mm/h, outlet coefficients small enough that no stage passes all the water:
// - one weir stage (offset 0.5 m, 1 m high and wide, coefficient 0.001), 5 m3 a step: the
//   first hours by the weir formula (0.98982 m3), from the third by the full opening;
// - the same with 500 m3 a step: the full opening plus the 5 m spillway from the first hour;
// - an orifice (0.3 m, offset 0.2 m, coefficient 0.002) under a 2 m weir stage (offset
//   0.1 m, 1 m high), two outlets, 100 m3 a step.
TEST(ReachPonds, DetentionPondDaysWorkedStepByStep) {
  struct Stage {
    int type;
    float offset, height, width, diameter, coef;
  };
  const struct {
    const char* what;
    float water;
    int outlets;
    std::vector<Stage> stages;
    float first, third, day, sed, volume, held;
  } cases[] = {
      {"weir, low", 5.0f, 1, {{1, 0.5f, 1.0f, 1.0f, 0.0f, 0.001f}},
       0.989821f, 7.37066f, 111.2834f, 0.224574f, 7.59174f, 0.0154258f},
      {"weir, high", 500.0f, 1, {{1, 0.5f, 1.0f, 1.0f, 0.0f, 0.001f}},
       157.9953f, 260.1712f, 9323.893f, 0.187025f, 2636.510f, 0.0529747f},
      {"orifice under a weir", 100.0f, 2, {{2, 0.2f, 0.0f, 0.0f, 0.3f, 0.002f}, {1, 0.1f, 1.0f, 2.0f, 0.0f, 0.001f}},
       60.33735f, 83.95210f, 2279.115f, 0.228623f, 113.0367f, 0.0113771f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = pond_reach(c.water, 0.01f);
    set_detention_pond(*s);
    s->bmp_dp_outlet_count(1) = c.outlets;
    s->bmp_dp_stage_count(1) = static_cast<int>(c.stages.size());
    for (int st = 1; st <= s->bmp_dp_stage_count(1); ++st) {
      const Stage& g = c.stages[st - 1];
      s->bmp_dp_stage_type(1, st) = g.type;
      s->bmp_dp_stage_offset_m(1, st) = g.offset;
      s->bmp_dp_stage_height_m(1, st) = g.height;
      s->bmp_dp_stage_width_m(1, st) = g.width;
      s->bmp_dp_stage_orifice_dia_m(1, st) = g.diameter;
      s->bmp_dp_stage_coef(1, st) = g.coef;
    }
    s->bmp_dp_evap_coef(1) = 0.8f;
    s->hru_day_pet = 6.0f;
    s->rch_eff_cond(2, 1) = 3.0f;
    for (int k = 1; k <= steps; ++k) s->sub_step_precip(1, k) = 2.0f;
    route_reach_pond_with_weir_outlet(*s);
    EXPECT_NEAR(s->hyd_step(2, 1, 1), c.first, 2e-5f * c.first);
    EXPECT_NEAR(s->hyd_step(2, 1, 3), c.third, 2e-5f * c.third);
    EXPECT_NEAR(day_water(*s), c.day, 2e-5f * c.day);
    EXPECT_NEAR(day_sed(*s), c.sed, 2e-5f * c.sed);
    EXPECT_NEAR(s->bmp_dp_volume_m3(1), c.volume, 2e-5f * c.volume);
    EXPECT_NEAR(s->bmp_dp_sed_t(1), c.held, 2e-5f * c.held);
  }
}

// A pond keeps the water of its steps and passes their nitrogen and phosphorus on. The next
// reach, empty, receives in each step 2 kg of nitrate and 0.5 kg of organic P without water and
// loses a tenth of its inflow: the rest passes on, 0.9 x 24 x 2 = 43.2 kg of nitrate and
// 0.9 x 24 x 0.5 = 10.8 kg of organic P, whatever the reach's mixing or kinetics.
TEST(ReachPonds, LoadsAPondLeftWithoutWaterPassTheNextReach) {
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    constexpr int j = 2, in = 1, out = 4;
    auto s = testing::routing_store(steps);
    s->rch_length_km(j) = 5.0f;
    s->rch_width_m(2, j) = 10.0f;
    s->rch_depth_m(j) = 1.0f;
    s->rch_side_slope(j) = 2.0f;
    s->rch_manning_n(2, j) = 0.04f;
    s->rch_slope(2, j) = 0.001f;
    update_channel_hydraulics(*s, j);
    s->rch_bank_recession_factor(j) = 1.0f;
    s->sub_first_hru(j) = 2;
    s->sub_hru_count(j) = 1;
    s->hru_sub_frac(2) = 1.0f;
    s->hru_tmp_av(2) = 15.0f;
    s->year_index = s->year_first_day = s->day_loop_index = 1;
    s->month = 6;
    s->bsn_rain_runoff_route_option = 3;
    s->bsn_instream_wq_method = method;
    s->wq_chla_algae_ratio = 50.0f;
    s->run_headwater_sed_routing = 1;
    s->rch_sed_method(j) = 9;
    testing::set_current(*s, {2, out, j, in, j, 0.1f});
    s->hyd_day(hyd::no3, in) = 48.0f;
    s->hyd_day(hyd::orgp, in) = 12.0f;
    for (int k = 1; k <= steps; ++k) {
      s->hyd_step(hyd::no3, in, k) = 2.0f;
      s->hyd_step(hyd::orgp, in, k) = 0.5f;
    }
    route_reach(*s);
    EXPECT_EQ(s->rch_storage_m3(j), 0.0f);
    EXPECT_NEAR(s->hyd_day(hyd::no3, out), 43.2f, 1e-4f);
    EXPECT_NEAR(s->hyd_day(hyd::orgp, out), 10.8f, 1e-4f);
    EXPECT_NEAR(s->hyd_step(hyd::no3, out, 7), 1.8f, 1e-6f);
    EXPECT_NEAR(s->rch_day_output(13, j), 43.2f, 1e-4f);  // NO3_OUT
  }
}

}  // namespace
}  // namespace zelm
