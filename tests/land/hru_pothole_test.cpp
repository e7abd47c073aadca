// The HRU's pothole: what it takes from the HRU, what it spills, settles, drains, seeps and
// evaporates, and its line of "output.pot".
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "io/file_table.hpp"
#include "land/edge_of_field.hpp"
#include "land/impoundments.hpp"
#include "land_fixture.hpp"

namespace zelm {
namespace {

class Pothole : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::land_store();
    s->hru_area_ha(1) = 100.0f;
    s->hru_slope(1) = 0.05f;
    s->pot_drain_frac(1) = 0.5f;
    s->pot_released(1) = 0;
    s->pot_vol_max_mm(1) = 100.0f;
    s->pot_tile_cap_mm(1) = 0.0f;
    s->pot_ksat_mmhr(1) = 0.0f;
    s->sol_ksat(1, 1) = 0.0f;
    s->bsn_pot_evap_lai = 3.0f;
    s->hru_lai(1) = 3.0f;  // no evaporation unless a test lowers it
    s->hru_day_pet = 4.0f;
    s->hru_day_surq_cnt = 10.0f;
    s->hru_wyld(1) = 12.0f;
  }
  void set_loads(float per_ha) {
    for (float* x : {&s->hru_no3_surq(1), &s->hru_solp_surq(1), &s->hru_orgn(1), &s->hru_orgp(1),
                     &s->hru_sed_minp_sta(1), &s->hru_sed_minp_act(1), &s->hru_no3_latq(1)})
      *x = per_ha;
  }
  void route() {
    s->current_hru = 1;
    route_hru_pothole(*s);
  }
  std::unique_ptr<State> s;
};

TEST_F(Pothole, ADayWorkedThroughEveryStep) {
  // Hand-worked day: 2 mm held, half of 10 mm of runoff enters, a 1 mm tile, 0.1 mm/h through
  // the bottom and LAI 1 of a limit of 3; the HRU yields 2 t (1 clay, 0.6 silt, 0.4 sand).
  s->pot_volume_mm(1) = 2.0f;
  s->pot_clay_t(1) = s->pot_sed_t(1) = 0.3f;
  s->pot_tile_cap_mm(1) = 1.0f;
  s->pot_ksat_mmhr(1) = 0.1f;
  s->hru_lai(1) = 1.0f;
  s->hru_sed_yield(1) = 2.0f;
  s->hru_sed_clay(1) = 1.0f;
  s->hru_sed_silt(1) = 0.6f;
  s->hru_sed_sand(1) = 0.4f;
  route();
  EXPECT_FLOAT_EQ(s->hru_day_surq_cnt, 5.0f);
  EXPECT_FLOAT_EQ(s->pot_inflow_mm(1), 5.0f);
  // 7 mm over 100 ha is 7000 m3: a cone of slope 0.05 of 0.8207 ha; d = 7 / 0.8207 / 10.
  EXPECT_NEAR(s->pot_sed_in_t(1), 1.3f, 1e-6f);
  EXPECT_NEAR(s->pot_day_sed_in_t, 1.0f, 1e-6f);
  EXPECT_NEAR(s->pot_day_outflow_mm, 0.0f, 1e-6f);
  EXPECT_NEAR(s->pot_tile_mm(1), 1.0f, 1e-6f);
  EXPECT_NEAR(s->pot_day_seep_mm, 0.019698f, 1e-5f);
  EXPECT_NEAR(s->hru_pot_seep_mm(1), 0.019698f, 1e-5f);
  EXPECT_NEAR(s->pot_day_evap_mm, 2.666667f, 1e-5f);
  EXPECT_NEAR(s->pot_volume_mm(1), 3.313635f, 1e-5f);
  EXPECT_NEAR(s->pot_area_ha(1), 0.498541f, 1e-4f);
  // Clay keeps d/20 = 0.04264 of 0.8 t, silt d/2000 of 0.3 t; sand settles; the tile takes
  // 1 / 3.3136 of what is left.
  EXPECT_NEAR(s->pot_day_sed_out_t, 0.010334f, 1e-5f);
  EXPECT_NEAR(s->pot_sed_t(1), 0.034243f - 0.010334f, 1e-5f);
  EXPECT_NEAR(s->pot_clay_t(1), 0.034115f - 0.010295f, 1e-5f);
  EXPECT_EQ(s->pot_sand_t(1), 0.0f);
  EXPECT_NEAR(s->hru_sed_yield(1), 1.0f + 0.010334f, 1e-5f);
  // The yield lost the 5 mm taken and gained the tile water.
  EXPECT_NEAR(s->hru_wyld(1), 12.0f - 5.0f + 1.0f, 1e-5f);
}

TEST_F(Pothole, TheWatershedTotalsTakeTheHrusShare) {
  // A quarter of the watershed, by hand: half of 10 mm of runoff in, 4 mm spill over a cap of
  // 1, a 0.5 mm tile, 0.1 mm/h through the bottom of the cone the 5 mm filled (0.6558 ha):
  // 0.1 x 0.6558 x 240 / 1000 = 0.01574 mm; LAI 2 of 3 would evaporate a third of 4 mm, more
  // than the 0.48426 mm left.
  s->hru_wshd_frac(1) = 0.25f;
  s->year_index = 2;
  s->run_skip_years = 1;
  s->hru_day_precip_net = 12.0f;
  s->pot_vol_max_mm(1) = 1.0f;
  s->pot_tile_cap_mm(1) = 0.5f;
  s->pot_ksat_mmhr(1) = 0.1f;
  s->hru_lai(1) = 2.0f;
  route();
  EXPECT_NEAR(s->wshd_pot_overflow, 0.25f * 4.0f, 1e-6f);
  EXPECT_NEAR(s->wshd_pot_tile, 0.25f * 0.5f, 1e-6f);
  EXPECT_NEAR(s->wshd_pot_seep, 0.25f * 0.015740f, 1e-6f);
  EXPECT_NEAR(s->wshd_pot_evap, 0.25f * 0.484260f, 1e-6f);
  EXPECT_NEAR(s->wshd_pot_precip, 0.25f * 12.0f, 1e-6f);
  // A warm-up year adds nothing.
  s->year_index = 1;
  route();
  EXPECT_NEAR(s->wshd_pot_tile, 0.25f * 0.5f, 1e-6f);
}

TEST_F(Pothole, AReleasedPotholeTakesNothing) {
  s->pot_released(1) = 1;
  s->pot_volume_mm(1) = 4.0f;
  s->pot_day_precip_mm = s->pot_day_evap_mm = s->pot_day_seep_mm = 3.0f;  // yesterday's
  s->pot_day_outflow_mm = s->pot_day_sed_in_t = s->pot_day_sed_out_t = 3.0f;
  set_loads(1.0f);
  s->hru_sed_yield(1) = 2.0f;
  s->run_print_wtr = 1;
  s->files.open_memory_output(FileRole::output_pot, 0, "output.pot");
  route();
  EXPECT_EQ(s->hru_day_surq_cnt, 10.0f);
  EXPECT_EQ(s->hru_wyld(1), 12.0f);
  EXPECT_EQ(s->hru_sed_yield(1), 2.0f);
  EXPECT_EQ(s->hru_no3_surq(1), 1.0f);
  EXPECT_EQ(s->pot_volume_mm(1), 4.0f);
  EXPECT_EQ(s->pot_no3_kg(1), 0.0f);
  EXPECT_TRUE(s->files.find_output(FileRole::output_pot)->text().empty());
  // The day's values start at 0 and stay there.
  for (float v : {s->pot_day_precip_mm, s->pot_day_evap_mm, s->pot_day_seep_mm, s->pot_day_outflow_mm,
                  s->pot_day_sed_in_t, s->pot_day_sed_out_t})
    EXPECT_EQ(v, 0.0f);
}

TEST_F(Pothole, AFullPotholeSpillsTheWholeInflowWithItsShareOfTheLoads) {
  s->pot_volume_mm(1) = 100.0f;
  s->pot_sed_t(1) = s->pot_clay_t(1) = 9.0f;
  s->pot_no3_kg(1) = 90.0f;
  s->hru_sed_yield(1) = s->hru_sed_clay(1) = 2.0f;
  s->hru_no3_surq(1) = 0.2f;
  route();
  EXPECT_FLOAT_EQ(s->pot_day_outflow_mm, 5.0f);
  EXPECT_FLOAT_EQ(s->pot_volume_mm(1), 100.0f);
  EXPECT_FLOAT_EQ(s->hru_wyld(1), 12.0f);  // what it took came back
  // The spill is 5 of 105 mm: that share of the 10 t and 100 kg held after the inflow.
  const float r = 5.0f / 105.0f;
  EXPECT_NEAR(s->pot_day_sed_out_t, r * 10.0f, 1e-5f);
  EXPECT_NEAR(s->hru_no3_surq(1), 0.1f + r * 100.0f / 100.0f, 1e-6f);
}

TEST_F(Pothole, ShallowWaterKeepsDOverTwentyOfItsClay) {
  // A pothole as wide as its HRU: d = volume / area / 10 stays small. Clay keeps 0.5 d / 10
  // up to d = 10 and 1 - 5 / d above; silt 0.5 d / 1000; the sediment-bound N and P keep
  // 0.75 of the clay's share, nitrate and soluble P lose their set fractions (0.2 and 0.1).
  struct Case {
    float volume_mm, clay_kept;
  };
  for (const Case c : {Case{2.0f, 0.01f}, {20.0f, 0.1f}, {60.0f, 0.3f}, {120.0f, 1.0f - 5.0f / 12.0f}}) {
    SCOPED_TRACE(c.volume_mm);
    SetUp();
    s->hru_area_ha(1) = 1.0f;
    s->hru_slope(1) = 0.0001f;  // a flat cone covers the whole HRU
    s->pot_vol_max_mm(1) = 1000.0f;
    s->hru_day_surq_cnt = 0.0f;
    s->pot_volume_mm(1) = c.volume_mm;
    s->pot_clay_t(1) = 1.0f;
    s->pot_silt_t(1) = 1.0f;
    s->pot_sed_t(1) = 2.0f;
    s->pot_orgn_kg(1) = 2.0f;
    s->pot_no3_kg(1) = 1.0f;
    s->pot_orgp_kg(1) = 1.0f;
    s->pot_minp_sta_kg(1) = 0.5f;
    s->pot_minp_act_kg(1) = 0.4f;
    s->pot_solp_kg(1) = 0.3f;
    s->pot_no3_loss_frac(1) = 0.2f;
    s->pot_solp_loss_frac(1) = 0.1f;
    route();
    ASSERT_FLOAT_EQ(s->pot_area_ha(1), 1.0f);
    const float d = c.volume_mm / 1.0f / 10.0f;
    const float silt_kept = 0.5f * d / 1000.0f;
    EXPECT_NEAR(s->pot_clay_t(1), c.clay_kept, 1e-6f);
    EXPECT_NEAR(s->pot_silt_t(1), silt_kept, 1e-6f);
    EXPECT_NEAR(s->pot_sed_t(1), c.clay_kept + silt_kept, 1e-6f);
    EXPECT_NEAR(s->pot_orgn_kg(1), 2.0f * 0.75f * c.clay_kept, 1e-6f);
    EXPECT_NEAR(s->hru_day_settled_n, 3.0f - 1.5f * c.clay_kept - 0.8f, 1e-5f);
    EXPECT_NEAR(s->hru_day_settled_p, 2.2f - 1.9f * 0.75f * c.clay_kept - 0.27f, 1e-5f);
  }
}

TEST_F(Pothole, EvaporationFallsWithLeafAreaAndStopsAtTheLimit) {
  struct Case {
    float limit, lai, evap;
  };
  for (const Case c : {Case{3.0f, 0.0f, 4.0f}, {3.0f, 1.5f, 2.0f}, {3.0f, 3.0f, 0.0f}, {3.0f, 4.0f, 0.0f},
                       {0.8f, 0.2f, 3.0f}}) {  // (1 - 0.2 / 0.8) x 4 mm
    SCOPED_TRACE(c.lai);
    SetUp();
    s->bsn_pot_evap_lai = c.limit;
    s->hru_lai(1) = c.lai;
    route();
    EXPECT_NEAR(s->pot_day_evap_mm, c.evap, 1e-6f);
    EXPECT_NEAR(s->pot_volume_mm(1), 5.0f - c.evap, 1e-6f);
  }
}

TEST(PotholeGeometry, AreaOfAConeWithItsFloorAndCeiling) {
  // A right circular cone holds V = pi r^2 h / 3 (elementary solid geometry): r = 100 m and
  // side slope 0.05 (h = 5 m) hold 52360 m3, 13.09 mm over 400 ha, under pi r^2 = 3.1416 ha.
  const float v_mm = 3.14159265f * 10000.0f * 5.0f / 3.0f / (10.0f * 400.0f);
  EXPECT_NEAR(pothole_surface_area_ha(v_mm, 400.0f, 0.05f), 3.1416f, 0.01f);
  EXPECT_FLOAT_EQ(pothole_surface_area_ha(0.0f, 400.0f, 0.05f), 0.001f);
  EXPECT_FLOAT_EQ(pothole_surface_area_ha(1e-12f, 400.0f, 0.05f), 0.001f);
  EXPECT_FLOAT_EQ(pothole_surface_area_ha(500.0f, 2.0f, 0.0001f), 2.0f);
}

TEST_F(Pothole, WaterAndNutrientBalance) {
  // Held + taken = held after + spill + tile + seepage + evaporation; the nitrate and soluble
  // P with nothing removed: HRU load x area + pool is the same before and after.
  struct Case {
    const char* name;
    float held, cap, tile_cap, ksat, lai, q;
  };
  for (const Case c : {Case{"spill and tile", 95.0f, 100.0f, 2.0f, 0.5f, 0.0f, 20.0f},
                       {"tile empties it", 0.5f, 100.0f, 50.0f, 0.5f, 0.0f, 2.0f},
                       {"seepage and evaporation", 10.0f, 100.0f, 0.0f, 20.0f, 1.0f, 8.0f},
                       {"no runoff", 3.0f, 100.0f, 1.0f, 0.1f, 2.0f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->pot_volume_mm(1) = c.held;
    s->pot_vol_max_mm(1) = c.cap;
    s->pot_tile_cap_mm(1) = c.tile_cap;
    s->pot_ksat_mmhr(1) = c.ksat;
    s->hru_lai(1) = c.lai;
    s->hru_day_surq_cnt = c.q;
    s->hru_wyld(1) = c.q + 1.0f;
    set_loads(0.4f);
    s->pot_no3_kg(1) = 3.0f;
    s->pot_solp_kg(1) = 1.0f;
    const float wyld0 = s->hru_wyld(1);
    route();
    const float out = s->pot_day_outflow_mm + s->pot_tile_mm(1) + s->pot_day_seep_mm + s->pot_day_evap_mm;
    EXPECT_NEAR(c.held + s->pot_inflow_mm(1), s->pot_volume_mm(1) + out, 1e-4f);
    EXPECT_NEAR(s->pot_inflow_mm(1), 0.5f * c.q, 1e-6f);
    // The HRU's yield lost the inflow and got back the spill and the tile water.
    EXPECT_NEAR(s->hru_wyld(1), wyld0 - s->pot_inflow_mm(1) + s->pot_day_outflow_mm + s->pot_tile_mm(1), 1e-4f);
    EXPECT_NEAR(s->hru_no3_surq(1) * 100.0f + s->pot_no3_kg(1), 40.0f + 3.0f, 1e-3f);
    EXPECT_NEAR(s->hru_solp_surq(1) * 100.0f + s->pot_solp_kg(1), 40.0f + 1.0f, 1e-3f);
    EXPECT_EQ(s->hru_no3_latq(1), 0.4f);  // lateral flow does not pass the pothole
    for (float x : {s->pot_sed_t(1), s->pot_clay_t(1), s->pot_silt_t(1), s->pot_orgn_kg(1), s->pot_no3_kg(1)})
      EXPECT_GE(x, 0.0f);
  }
}

TEST_F(Pothole, SedimentAndNutrientBalanceOfASpillingDrainingDay) {
  // A flat pothole covering its 1 ha HRU, 395 + 5 mm in a capacity of 200: it spills half;
  // then d = 200 / 1 / 10 = 20, so clay keeps 1 - 5/20 = 0.75 and organic N 0.75 x 0.75; a
  // 10 mm tile takes 10/190 of the rest. Held before + HRU before = held after + HRU after +
  // settled.
  s->hru_area_ha(1) = 1.0f;
  s->hru_slope(1) = 0.0001f;
  s->pot_volume_mm(1) = 395.0f;
  s->pot_vol_max_mm(1) = 200.0f;
  s->pot_tile_cap_mm(1) = 10.0f;
  s->pot_clay_t(1) = s->pot_sed_t(1) = 2.0f;
  s->hru_sed_yield(1) = s->hru_sed_clay(1) = 2.0f;
  s->hru_orgn(1) = 0.1f;
  route();
  ASSERT_FLOAT_EQ(s->pot_day_outflow_mm, 200.0f);
  // Clay: 3 t after the inflow, 1.5 spilled, 0.375 settled, 1.125 x 10/190 with the tile water.
  const float tile_clay = 1.125f * 10.0f / 190.0f;
  EXPECT_NEAR(s->pot_clay_t(1), 1.125f - tile_clay, 1e-5f);
  EXPECT_NEAR(s->hru_sed_clay(1), 1.0f + 1.5f + tile_clay, 1e-5f);
  EXPECT_NEAR(2.0f + 2.0f, s->pot_clay_t(1) + s->hru_sed_clay(1) + 0.375f, 1e-5f);
  // The total follows its classes.
  EXPECT_NEAR(s->pot_sed_t(1), s->pot_clay_t(1), 1e-5f);
  EXPECT_NEAR(s->hru_sed_yield(1), s->hru_sed_clay(1), 1e-5f);
  EXPECT_NEAR(s->pot_day_sed_out_t, 1.5f + tile_clay, 1e-5f);
  // Organic N: 0.05 kg in, 0.025 spilled, 0.0109375 settled, 0.0140625 x 10/190 with the tile.
  const float tile_orgn = 0.0140625f * 10.0f / 190.0f;
  EXPECT_NEAR(s->pot_orgn_kg(1), 0.0140625f - tile_orgn, 1e-6f);
  EXPECT_NEAR(s->hru_orgn(1), 0.05f + 0.025f + tile_orgn, 1e-6f);
  EXPECT_NEAR(s->pot_orgn_kg(1) + s->hru_orgn(1) + 0.0109375f, 0.1f, 1e-6f);
}

TEST_F(Pothole, TheTileNeverTakesMoreSedimentThanThePotholeHolds) {
  // A tile draining most of a small pool, which seepage then nearly empties.
  s->hru_day_surq_cnt = 0.0f;
  s->pot_volume_mm(1) = 3.0f;
  s->pot_tile_cap_mm(1) = 2.5f;
  s->pot_ksat_mmhr(1) = 0.75f;  // leaves about 0.1 mm
  s->hru_area_ha(1) = 1.0f;
  s->pot_sed_t(1) = s->pot_clay_t(1) = 1.0f;
  route();
  EXPECT_GE(s->pot_clay_t(1), 0.0f);
  EXPECT_GE(s->pot_sed_t(1), 0.0f);
  EXPECT_LE(s->hru_sed_clay(1), 1.0f);
}

TEST_F(Pothole, ItsLineInOutputPot) {
  s->run_print_wtr = 1;
  s->files.open_memory_output(FileRole::output_pot, 0, "output.pot");
  s->day_of_year = 123;
  s->calendar_year = 2002;
  s->hru_subbasin(1) = 1;
  s->pot_tile_cap_mm(1) = 1.0f;
  s->sol_st(1, 1) = 50.0f;
  // Every value apart, by hand: 5 mm in over a cap of 4 spills 1; the cone of 5000 m3 at
  // slope 0.05 covers 3.1416 (15000 / 0.15708)^0.6666 / 1e4 = 0.6558 ha; 1 mm to the tile,
  // 1 mm/h x 0.6558 x 240 / 1000 = 0.1574 seeps, LAI 1.5 of 3 evaporates half of 4 mm, and
  // 0.8426 mm left covers 0.2001 ha.
  s->pot_vol_max_mm(1) = 4.0f;
  s->pot_ksat_mmhr(1) = 1.0f;
  s->hru_lai(1) = 1.5f;
  route();
  const std::string& text = s->files.find_output(FileRole::output_pot)->text();
  ASSERT_EQ(text.size(), 111u);
  EXPECT_EQ(text.substr(0, 20), "    1    1  123 2002");
  std::istringstream values(text.substr(20));
  std::vector<float> v(9);
  for (float& x : v) values >> x;
  const float expected[9] = {5.0f, 0.66f, 1.0f, 0.16f, 2.0f, 50.0f, 1.0f, 0.84f, 0.20f};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(v[i], expected[i]) << i;
}

}  // namespace
}  // namespace zelm
