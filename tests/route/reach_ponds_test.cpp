// The wet pond and the detention pond on a reach, step by step.
#include <gtest/gtest.h>

#include <cmath>

#include "../land/land_fixture.hpp"
#include "route/reach_ponds.hpp"
#include "route/routing.hpp"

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

}  // namespace
}  // namespace zelm
