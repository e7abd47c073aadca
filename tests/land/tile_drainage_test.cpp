// Tile flow by the Hooghoudt and Kirkham equations and by drain time; depression storage.
#include <gtest/gtest.h>

#include <cmath>

#include "../input/hru_fixture.hpp"
#include "land/soil_column.hpp"

namespace zelm {
namespace {

// One 2 m layer of 10 mm/h over an impervious layer at 2 m; drains 1 m deep, 20 m apart,
// radius 50 mm; nothing ponds.
class TileDrainage : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 1, .layer_slots = 2});
    s->hru_layer_count(1) = 1;
    s->sol_depth_mm(1, 1) = 2000.0f;
    s->sol_ksat(1, 1) = 10.0f;
    s->hru_lat_ksat_mult(1) = 1.0f;
    s->hru_impervious_depth_mm(1) = 2000.0f;
    s->hru_drain_depth_mm(1) = 1000.0f;
    s->hru_drain_spacing_mm(1) = 20000.0f;
    s->hru_drain_radius_mm(1) = 50.0f;
    s->hru_drain_coef_mmday(1) = 100.0f;
  }
  // Tile flow with the water table depth_mm below the surface.
  float flow(float depth_mm) {
    s->hru_wt_height_mm(1) = 2000.0f - depth_mm;
    compute_tile_drainage_hooghoudt(*s);
    return s->hru_day_tile;
  }
  std::unique_ptr<State> s;
};

TEST_F(TileDrainage, HooghoudtWithMoodysEquivalentDepth) {
  // Table 600 mm deep, 400 mm above the drains. By hand from this system's form with pi = 3.142857:
  // d/L 0.05, alpha 3.475, de = 1000 / (1 + 0.05 (8/pi ln 20 - alpha)) = 828.14 mm,
  // q = 96 x 10 x 400 x (2 de + 400) / L^2 = 1.97403 mm/day.
  EXPECT_NEAR(flow(600.0f), 1.97403f, 2e-4f);
  // Hooghoudt's published steady-state form q = (8 K de m + 4 K m^2) / L^2 with K in mm/day and
  // Moody's de at the true pi gives 1.97383 mm/day: only the value of pi differs (de 828.03 mm).
  EXPECT_NEAR(flow(600.0f), 1.97383f, 5e-4f);
  // Two layers of 10 and 2 mm/h: the conductivity weighs the saturated 400 and 1000 mm of each,
  // Ke = (400 x 10 + 1000 x 2) / 1400 = 4.285714, and the flow is 1.97403 x 0.4285714, under 1 mm.
  s->hru_layer_count(1) = 2;
  s->sol_depth_mm(1, 1) = 1000.0f;
  s->sol_depth_mm(2, 1) = 2000.0f;
  s->sol_ksat(2, 1) = 2.0f;
  EXPECT_NEAR(flow(600.0f), 0.8460125f, 1e-5f);
}

TEST_F(TileDrainage, NoFlowUnlessTheTableStandsAboveTheDrains) {
  EXPECT_EQ(flow(1000.5f), 0.0f);  // within 1 mm below the drains
  EXPECT_EQ(flow(1001.0f), 0.0f);
  EXPECT_EQ(flow(1500.0f), 0.0f);
  EXPECT_GT(flow(999.0f), 0.0f);
  // Half a millimetre above them: 96 x 10 x 0.5 x (2 x 828.1402 + 0.5) / 20000^2 = 0.00198814.
  EXPECT_NEAR(flow(999.5f), 0.00198814f, 1e-8f);
  // Capped at the drainage coefficient.
  s->hru_drain_coef_mmday(1) = 1.5f;
  EXPECT_EQ(flow(300.0f), 1.5f);
}

TEST_F(TileDrainage, DegenerateDrainsCarryNothing) {
  struct Case {
    const char* name;
    float drain_depth, radius;
  };
  for (const Case c : {Case{"drains on the impervious layer", 2000.0f, 50.0f}, Case{"no radius", 1000.0f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    s->hru_drain_depth_mm(1) = c.drain_depth;
    s->hru_drain_radius_mm(1) = c.radius;
    const float q = flow(100.0f);
    EXPECT_EQ(q, 0.0f);
  }
}

TEST_F(TileDrainage, PondedSurfaceUsesKirkham) {
  // Water table at the surface and 2 mm ponded: Kirkham's equation, which drains far faster than
  // Hooghoudt's for the same table.
  s->hru_depstor_mm(1) = 5.0f;
  s->hru_day_precip_net = 10.0f;
  s->hru_day_infil = 8.0f;  // 2 mm stay on the surface, above a fifth of the storage
  const float kirkham = flow(0.0f);
  s->hru_day_infil = 9.5f;  // 0.5 mm: below a fifth of the storage
  const float hooghoudt = flow(0.0f);
  EXPECT_GT(kirkham, 0.0f);
  EXPECT_GT(hooghoudt, 0.0f);
  EXPECT_NE(kirkham, hooghoudt);
  EXPECT_TRUE(std::isfinite(kirkham));
}

TEST_F(TileDrainage, KirkhamAndWideDrainHooghoudtValues) {
  // By hand with pi = 3.142857, drains 1000 mm above the impervious layer at 2000 mm, radius 50:
  // tan(pi 1950 / 8000) / tan(pi 50 / 8000) = 48.97205. Kirkham: 2 mm ponded on a saturated
  // profile, q = 301.5929 x 10 x 1002 / (g L). At L = 3000 mm the cosh sum is 0.399545 and
  // g = 2 ln 48.97205 + 2 x 0.399545 = 8.581590; at 20000 mm the sum vanishes, g = 7.782501.
  // Hooghoudt at d/L = 0.333: de = pi 3000 / (8 (ln 60 - 1.15)) = 400.2831 mm, table 400 mm
  // above the drains: 96 x 10 x 400 x (2 de + 400) / 3000^2 = 51.22416 mm/day.
  // At d/L = 0.25: alpha = 3.275, de = 1000 / (1 + 0.25 (8/pi ln 20 - alpha)) = 479.0132 mm,
  // 96 x 10 x 400 x (2 de + 400) / 4000^2 = 32.59263. A table 6 mm down is not ponded: Hooghoudt
  // with m = 994, 96 x 10 x 994 x (2 x 828.1402 + 994) / 20000^2 = 6.322509. Drains 40 mm above
  // the impervious layer, under their 50 mm radius: the tan ratio 0.59995 is below 1, g = 1 and
  // 301.5929 x 10 x 1962 / 40000 = 147.9313. A pothole of 2 ha holding 4000 ponds 4000 / 2000 = 2.
  struct Case {
    const char* name;
    float spacing, table_depth, infil, tile;
    float drain = 1000.0f, pot_area = 0.0f, pot_volume = 0.0f;
  };
  for (const Case c : {Case{"Kirkham, close drains", 3000.0f, 0.0f, 8.0f, 117.38155f},
                       Case{"Kirkham, wide drains", 20000.0f, 0.0f, 8.0f, 19.41510f},
                       Case{"Hooghoudt, d/L above 0.3", 3000.0f, 600.0f, 10.0f, 51.22416f},
                       Case{"Hooghoudt, d/L 0.25", 4000.0f, 600.0f, 10.0f, 32.59263f},
                       Case{"ponded over a table 6 mm down", 20000.0f, 6.0f, 8.0f, 6.322509f},
                       Case{"Kirkham, drains within a radius of the layer", 40000.0f, 0.0f, 8.0f, 147.9313f, 1960.0f},
                       Case{"Kirkham, ponded in a pothole", 3000.0f, 0.0f, 10.0f, 117.38155f, 1000.0f, 2.0f, 4000.0f}}) {
    SCOPED_TRACE(c.name);
    s->hru_drain_coef_mmday(1) = 200.0f;
    s->hru_drain_spacing_mm(1) = c.spacing;
    s->hru_drain_depth_mm(1) = c.drain;
    s->pot_area_ha(1) = c.pot_area;
    s->pot_volume_mm(1) = c.pot_volume;
    s->hru_depstor_mm(1) = 5.0f;
    s->hru_day_precip_net = 10.0f;
    s->hru_day_infil = c.infil;
    EXPECT_NEAR(flow(c.table_depth), c.tile, 2e-5f * c.tile);
  }
}

TEST_F(TileDrainage, DepressionStorageNeverNegative) {
  struct Case {
    float slope, storage;
  };
  // Roughness 20 mm: 0.348 - 2.4 x slope, held at 0 on slopes steeper than 0.145.
  for (const Case c : {Case{0.0f, 0.348f}, Case{0.1f, 0.108f}, Case{0.3f, 0.0f}}) {
    SCOPED_TRACE(c.slope);
    s->hru_slope(1) = c.slope;
    update_depression_storage(*s);
    EXPECT_NEAR(s->hru_depression_storage_mm(1), c.storage, 1e-5f);
  }
}

TEST_F(TileDrainage, DrainTimeMethodIsCappedByTheDrainageCoefficient) {
  s->sol_sw(1) = 400.0f;
  s->hru_fc_mm(1) = 300.0f;
  s->hru_wt_height_mm(1) = 1500.0f;
  s->hru_drain_time_hr(1) = 24.0f;
  s->bsn_drain_coef_mm = 1000.0f;
  // Table 500 mm above drains 1000 mm above the impervious layer: a third of the 100 mm excess,
  // drained by 1 - exp(-1) in a day.
  drain_water_table_by_drain_time(*s, 1000.0f);
  EXPECT_NEAR(s->hru_day_tile, 100.0f / 3.0f * (1.0f - std::exp(-1.0f)), 1e-3f);
  for (const float hours : {24.0f, 1.0f, 0.0f}) {
    s->hru_drain_time_hr(1) = hours;
    s->bsn_drain_coef_mm = 10.0f;
    drain_water_table_by_drain_time(*s, 1000.0f);
    EXPECT_EQ(s->hru_day_tile, 10.0f);
  }
  s->sol_sw(1) = 300.0f;  // at field capacity nothing drains
  drain_water_table_by_drain_time(*s, 1000.0f);
  EXPECT_EQ(s->hru_day_tile, 0.0f);
  s->sol_sw(1) = 250.0f;  // nor below it
  drain_water_table_by_drain_time(*s, 1000.0f);
  EXPECT_EQ(s->hru_day_tile, 0.0f);
  // Half a millimetre above it: a third of 0.5 mm x (1 - exp(-1)) = 0.1053534 mm.
  s->sol_sw(1) = 300.5f;
  s->hru_drain_time_hr(1) = 24.0f;
  drain_water_table_by_drain_time(*s, 1000.0f);
  EXPECT_NEAR(s->hru_day_tile, 0.1053534f, 2e-6f);
}

}  // namespace
}  // namespace zelm
