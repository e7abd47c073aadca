// Lateral-flow sediment and the lags of the surface and subsurface loads leaving an HRU.
#include <gtest/gtest.h>

#include "../input/hru_fixture.hpp"
#include "land/soil_column.hpp"

namespace zelm {
namespace {

class Lags : public ::testing::Test {
 protected:
  void SetUp() override { s = testing::reader_state({.subbasins = 1, .hrus = 1}); }
  std::unique_ptr<State> s;
};

TEST_F(Lags, SubsurfaceStoresKeepTheWaterAndNitrate) {
  // Over 60 days: what entered = what was released + what the store still holds, for a
  // lateral share of 0.3 and tile shares of 0.6 and 0 (an HRU whose drains release nothing).
  for (const float rt : {0.6f, 0.0f}) {
    SCOPED_TRACE(rt);
    SetUp();
    s->hru_latq_lag_frac(1) = 0.3f;
    s->hru_tile_lag_frac(1) = rt;
    double in[4] = {}, out[4] = {};
    for (int day = 0; day < 60; ++day) {
      const float wet = day % 5 == 0 ? 1.0f : 0.0f;
      s->hru_latq(1) = 4.0f * wet + 0.01f;
      s->hru_no3_latq(1) = 0.2f * wet;
      s->hru_day_tile = 6.0f * wet;
      s->hru_no3_tile(1) = 0.5f * wet;
      in[0] += s->hru_latq(1), in[1] += s->hru_no3_latq(1), in[2] += s->hru_day_tile, in[3] += s->hru_no3_tile(1);
      lag_subsurface_flow(*s);
      out[0] += s->hru_latq(1), out[1] += s->hru_no3_latq(1), out[2] += s->hru_day_tile, out[3] += s->hru_no3_tile(1);
    }
    for (int e = 0; e < 4; ++e) {
      SCOPED_TRACE(e + 1);
      EXPECT_NEAR(in[e], out[e] + s->hru_subsurf_lag_store(e + 1, 1), 1e-4 * (1.0 + in[e]));
    }
    if (rt == 0.0f) {
      EXPECT_EQ(out[2], 0.0);
      EXPECT_NEAR(s->hru_subsurf_lag_store(3, 1), in[2], 1e-3);
    }
  }
}

TEST_F(Lags, EachSubsurfaceStoreReleasesItsOwnShare) {
  // Stores of 2 mm, 0.1 kg/ha, 3 mm, 0.2 kg/ha and 0.05 kg/ha of tile P; today 4, 0.3, 6, 0.5
  // and 0.03 more. Lateral share 0.3, tile share 0.6, by hand: lateral 0.3 x 6 = 1.8 mm with
  // 0.3 x 0.4 = 0.12 kg/ha of nitrate; tile 0.6 x 9 = 5.4 mm with 0.6 x 0.7 = 0.42 kg/ha and
  // 0.6 x 0.08 = 0.048 kg/ha of P. A pesticide held at 2 kg/ha decays by 0.9 a day and takes
  // today's 0.5: 0.3 x 2.3 = 0.69 kg/ha leave with the lateral flow.
  s->hru_latq_lag_frac(1) = 0.3f;
  s->hru_tile_lag_frac(1) = 0.6f;
  const float held[] = {2.0f, 0.1f, 3.0f, 0.2f};
  for (int e = 1; e <= 4; ++e) s->hru_subsurf_lag_store(e, 1) = held[e - 1];
  s->hru_tile_solp_lag_store(1) = 0.05f;
  s->hru_latq(1) = 4.0f;
  s->hru_no3_latq(1) = 0.3f;
  s->hru_day_tile = 6.0f;
  s->hru_no3_tile(1) = 0.5f;
  s->hru_solp_tile(1) = 0.03f;
  s->hru_pest_flag(1) = 1;
  s->pst_used_count = 1;
  s->pst_used_list(1) = 1;
  s->pst_soil_decay_factor(1) = 0.9f;
  s->hru_pst_lag_store(1, 3, 1) = 2.0f;
  s->hru_day_pest_latq(1) = 0.5f;
  lag_subsurface_flow(*s);
  EXPECT_NEAR(s->hru_latq(1), 1.8f, 1e-5f);
  EXPECT_NEAR(s->hru_no3_latq(1), 0.12f, 1e-6f);
  EXPECT_NEAR(s->hru_day_tile, 5.4f, 1e-5f);
  EXPECT_NEAR(s->hru_no3_tile(1), 0.42f, 1e-6f);
  EXPECT_NEAR(s->hru_solp_tile(1), 0.048f, 1e-6f);
  EXPECT_NEAR(s->hru_day_pest_latq(1), 0.69f, 1e-6f);
  EXPECT_NEAR(s->hru_pst_lag_store(1, 3, 1), 1.61f, 1e-6f);
  const float left[] = {4.2f, 0.28f, 3.6f, 0.28f};
  for (int e = 1; e <= 4; ++e) EXPECT_NEAR(s->hru_subsurf_lag_store(e, 1), left[e - 1], 1e-5f) << e;
}

TEST_F(Lags, SurfaceLoadsWithAFullShareAndWithoutLoads) {
  // A share of 1 passes every load the same day; a load of 0 releases 0 (nothing is made up).
  s->hru_surlag_frac(1) = 1.0f;
  s->hru_sed_yield(1) = 3.0f;
  s->hru_sed_clay(1) = 1.0f;
  s->hru_orgn(1) = 0.4f;
  lag_surface_runoff_loads(*s);
  EXPECT_FLOAT_EQ(s->hru_sed_yield(1), 3.0f);
  EXPECT_FLOAT_EQ(s->hru_sed_clay(1), 1.0f);
  EXPECT_FLOAT_EQ(s->hru_orgn(1), 0.4f);
  for (float* v : {&s->hru_orgp(1), &s->hru_no3_surq(1), &s->hru_sed_sand(1), &s->hru_sed_minp_act(1)}) {
    EXPECT_EQ(*v, 0.0f);
  }
  for (int e = 2; e <= 17; ++e) EXPECT_EQ(s->hru_surq_lag_store(e, 1), 0.0f) << e;
}

TEST_F(Lags, SurfaceStoreBalanceOverDays) {
  s->hru_surlag_frac(1) = 0.25f;
  double in = 0.0, out = 0.0;
  for (int day = 0; day < 30; ++day) {
    s->hru_orgp(1) = day % 3 == 0 ? 0.9f : 0.0f;
    in += s->hru_orgp(1);
    lag_surface_runoff_loads(*s);
    out += s->hru_orgp(1);
  }
  EXPECT_NEAR(in, out + s->hru_surq_lag_store(4, 1), 1e-5);
}

TEST_F(Lags, StepSedimentCarriesIntoTheNextDay) {
  s->bsn_rain_runoff_route_option = 3;
  s->hru_surlag_frac(1) = 0.5f;
  s->dim.steps_per_day = 2;
  s->hru_step_sed_t(1, 1) = 8.0f;
  lag_surface_runoff_loads(*s);
  // Step 1 releases 4 and holds 4; step 2 releases 2 and holds 2.
  EXPECT_FLOAT_EQ(s->hru_step_sed_t(1, 1), 4.0f);
  EXPECT_FLOAT_EQ(s->hru_step_sed_t(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(s->hru_sed_yield(1), 6.0f);
  s->hru_step_sed_t(1, 1) = s->hru_step_sed_t(2, 1) = 0.0f;
  lag_surface_runoff_loads(*s);
  EXPECT_FLOAT_EQ(s->hru_step_sed_t(1, 1), 1.0f);  // the 2 held at the end of yesterday
  EXPECT_FLOAT_EQ(s->hru_sed_yield(1), 1.5f);
}

TEST_F(Lags, LateralFlowSedimentAndNegativeLoads) {
  s->hru_latq(1) = 3.0f;
  s->hru_gw_q(1) = 2.0f;
  s->hru_area_km2(1) = 0.5f;
  s->hru_latgw_sed_conc(1) = 0.02f;
  s->hru_sed_clay_frac(1) = 0.4f;
  s->hru_latgw_orgn_mgl(1) = 1.0f;
  s->hru_sed_silt(1) = -1.0f;  // a load driven below 0 earlier in the day
  add_lateral_flow_sediment(*s);
  EXPECT_FLOAT_EQ(s->hru_sed_yield(1), 0.05f);  // 5 mm x 0.5 km2 x 0.02
  EXPECT_FLOAT_EQ(s->hru_sed_clay(1), 0.02f);
  EXPECT_FLOAT_EQ(s->hru_orgn(1), 5.0f / 10000.0f);
  EXPECT_EQ(s->hru_sed_silt(1), 0.0f);
}

TEST_F(Lags, EverySurfaceLoadHasItsOwnStore) {
  // A share of 0.3: each load releases 0.3 of itself today and 0.3 x 0.7 of itself tomorrow;
  // loads of different sizes show any two that share a store. Bacteria pass unlagged, only
  // floored at 0.
  s->hru_surlag_frac(1) = 0.3f;
  float* const loads[] = {&s->hru_sed_yield(1), &s->hru_sed_sand(1),     &s->hru_sed_silt(1),
                          &s->hru_sed_clay(1),  &s->hru_sed_smag(1),     &s->hru_sed_lag(1),
                          &s->hru_orgn(1),      &s->hru_orgp(1),         &s->hru_no3_surq(1),
                          &s->hru_solp_surq(1), &s->hru_sed_minp_act(1), &s->hru_sed_minp_sta(1)};
  for (int i = 0; i < 12; ++i) *loads[i] = 1.0f + static_cast<float>(i);
  s->hru_day_bactp_surq = 0.5f;
  s->hru_day_bactlp_surq = -2.0f;
  s->hru_day_bactp_sed = 0.25f;
  s->hru_day_bactlp_sed = 3.0f;
  lag_surface_runoff_loads(*s);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(*loads[i], 0.3f * (1.0f + static_cast<float>(i)), 1e-5f) << i;
  EXPECT_EQ(s->hru_day_bactp_surq, 0.5f);
  EXPECT_EQ(s->hru_day_bactlp_surq, 0.0f);
  EXPECT_EQ(s->hru_day_bactp_sed, 0.25f);
  EXPECT_EQ(s->hru_day_bactlp_sed, 3.0f);
  for (float* v : loads) *v = 0.0f;
  lag_surface_runoff_loads(*s);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(*loads[i], 0.21f * (1.0f + static_cast<float>(i)), 1e-5f) << i;
}

TEST_F(Lags, LateralFlowSedimentTakesEachClassFraction) {
  // 4 mm of lateral and groundwater flow from 2 km2 at 0.05 t per mm km2: 0.4 t, split by
  // the class fractions; organic N and P at 1.5 and 2 mg/L: 4 x 1.5 / 10000 kg/ha and 4 x 2.
  s->hru_latq(1) = 1.0f;
  s->hru_gw_q(1) = 3.0f;
  s->hru_area_km2(1) = 2.0f;
  s->hru_latgw_sed_conc(1) = 0.05f;
  const float fractions[] = {0.1f, 0.2f, 0.3f, 0.15f, 0.25f};
  s->hru_sed_sand_frac(1) = fractions[0];
  s->hru_sed_silt_frac(1) = fractions[1];
  s->hru_sed_clay_frac(1) = fractions[2];
  s->hru_sed_smag_frac(1) = fractions[3];
  s->hru_sed_lag_frac(1) = fractions[4];
  s->hru_latgw_orgn_mgl(1) = 1.5f;
  s->hru_latgw_orgp_mgl(1) = 2.0f;
  s->hru_orgn(1) = 0.1f;
  add_lateral_flow_sediment(*s);
  EXPECT_NEAR(s->hru_sed_yield(1), 0.4f, 1e-6f);
  const float classes[] = {s->hru_sed_sand(1), s->hru_sed_silt(1), s->hru_sed_clay(1), s->hru_sed_smag(1),
                           s->hru_sed_lag(1)};
  for (int c = 0; c < 5; ++c) EXPECT_NEAR(classes[c], 0.4f * fractions[c], 1e-6f) << c;
  EXPECT_NEAR(s->hru_orgn(1), 0.1f + 6.0f / 10000.0f, 1e-7f);
  EXPECT_NEAR(s->hru_orgp(1), 8.0f / 10000.0f, 1e-7f);
  EXPECT_NEAR(s->hru_day_latgw_orgn, 6.0f / 10000.0f, 1e-8f);
}

// Three subbasins added together before a single route: the reach tables hold two entries,
// and the HRU of subbasin 3 has no reach of its number. Its pesticide lag takes the reach
// file's default reaction rates (0.007 and 0.05 a day); subbasin 2 takes its reach's.
// Stores of 2 kg/ha, today's 1 and 0.5 kg/ha, a lag share of 0.4: released = 0.4 x (2 e^-k + load).
TEST(PesticideLag, EverySubbasinHasItsReactionRatesWhenFewerReachesAreRouted) {
  ModelDimensions d = testing::unit_dimensions();
  d.subbasin_count = 3;
  d.hru_count = 3;
  d.reach_count = 2;
  d.pesticide_use_count = 2;
  auto s = testing::allocated_store(d);
  s->pst_used_count = 1;
  s->rch_pst_react_coef(2) = 0.1f;
  s->rch_pst_bed_react_coef(2) = 0.2f;
  const struct {
    int hru;
    double dissolved, sorbed;
  } cases[] = {{2, 1.1238699, 0.8549846}, {3, 1.1944196, 0.9609835}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hru);
    const int j = c.hru;
    s->current_hru = j;
    s->hru_subbasin(j) = j;
    s->hru_pest_flag(j) = 1;
    s->hru_surlag_frac(j) = 0.4f;
    s->hru_pst_lag_store(1, 1, j) = 2.0f;
    s->hru_pst_lag_store(1, 2, j) = 2.0f;
    s->hru_pest_surq(1, j) = 1.0f;
    s->hru_pest_sed(1, j) = 0.5f;
    lag_surface_runoff_loads(*s);
    EXPECT_NEAR(s->hru_pest_surq(1, j), c.dissolved, 1e-6);
    EXPECT_NEAR(s->hru_pest_sed(1, j), c.sorbed, 1e-6);
    // What was held and what came in is released or still held.
    EXPECT_NEAR(s->hru_pest_surq(1, j) + s->hru_pst_lag_store(1, 1, j), c.dissolved / 0.4, 1e-5);
  }
}

TEST_F(Lags, TileSolublePhosphorusTravelsWithTheTileWater) {
  // Tile shares of 0.6 and 0: the released P is the share of the store the water's share is,
  // and what entered = what was released + what the store still holds, every day.
  for (const float rt : {0.6f, 0.0f}) {
    SCOPED_TRACE(rt);
    SetUp();
    s->hru_latq_lag_frac(1) = 1.0f;
    s->hru_tile_lag_frac(1) = rt;
    double in = 0.0, out = 0.0;
    float held = 0.0f;
    for (int day = 0; day < 20; ++day) {
      const float wet = day % 5 == 0 ? 1.0f : 0.0f;
      s->hru_day_tile = 6.0f * wet;
      s->hru_solp_tile(1) = 0.05f * wet;
      in += s->hru_solp_tile(1);
      const float before = held + s->hru_solp_tile(1);
      lag_subsurface_flow(*s);
      out += s->hru_solp_tile(1);
      held = s->hru_tile_solp_lag_store(1);
      EXPECT_NEAR(before, s->hru_solp_tile(1) + held, 1e-7f) << day;
      if (before * rt >= 1e-6f) {
        EXPECT_NEAR(s->hru_solp_tile(1), before * rt, 1e-7f) << day;
      }
    }
    EXPECT_NEAR(in, out + held, 1e-6);
    if (rt == 0.0f) {
      EXPECT_EQ(out, 0.0);
    }
  }
}

}  // namespace
}  // namespace zelm
