// Percolation, lateral flow, crack flow, saturation excess and the water table of a profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../input/hru_fixture.hpp"
#include "land/soil_column.hpp"

namespace zelm {
namespace {

// A three-layer profile (bottoms 300, 800 and 1500 mm) at field capacity, warm, on a slope,
// with the impervious layer 1.5 m below it.
class Percolation : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 1, .layer_slots = 3});
    s->hru_subbasin(1) = 1;
    s->hru_layer_count(1) = 3;
    const float depth[] = {300.0f, 800.0f, 1500.0f};
    float top = 0.0f;
    for (int l = 1; l <= 3; ++l) {
      const float thick = depth[l - 1] - top;
      top = depth[l - 1];
      s->sol_depth_mm(l, 1) = depth[l - 1];
      s->sol_fc(l, 1) = 0.15f * thick;
      s->sol_ul(l, 1) = 0.35f * thick;
      s->sol_st(l, 1) = s->sol_fc(l, 1);
      s->sol_ksat(l, 1) = 5.0f;
      s->sol_tmp(l, 1) = 10.0f;
      s->sol_wtab_factor(l, 1) = 2.0f;
      s->sol_crack_vol(l, 1) = 0.05f * thick;
      s->hru_fc_mm(1) += s->sol_fc(l, 1);
      s->hru_ul_mm(1) += s->sol_ul(l, 1);
    }
    s->hru_slope(1) = 0.05f;
    s->hru_lat_slope_len_m(1) = 50.0f;
    s->hru_impervious_depth_mm(1) = 3000.0f;
    s->hru_area_ha(1) = 10.0f;
    s->hru_wt_depth_mm(1) = 2000.0f;
    s->sol_sw(1) = stored();
    s->hru_wt_prev_sw_mm(1) = stored();
    s->hru_drain_time_hr(1) = 48.0f;
    s->bsn_drain_coef_mm = 10.0f;
  }
  float stored() const { return s->sol_st(1, 1) + s->sol_st(2, 1) + s->sol_st(3, 1); }
  // Water that left the profile today, or was put on the surface above it.
  float out() const { return s->hru_perc(1) + s->hru_latq(1) + s->hru_day_tile + s->hru_surq_gen(1) + s->pot_volume_mm(1); }
  std::unique_ptr<State> s;
};

TEST_F(Percolation, ProfileWaterBalance) {
  // stored before + infiltration + irrigation + seepage + septic effluent
  //   = stored after + percolation (crack water included) + lateral + tile + surface surplus.
  struct Case {
    const char* name;
    float infil, irr, seep;
    int crack, wt_method, tile_method, septic;
    float drain_depth, first_tmp;
  };
  const Case cases[] = {
      {"plain", 40.0f, 0.0f, 0.0f, 0, 0, 0, 0, 0.0f, 10.0f},
      {"frozen top", 40.0f, 5.0f, 2.0f, 0, 0, 0, 0, 0.0f, -1.0f},
      {"cracks", 30.0f, 0.0f, 0.0f, 1, 0, 0, 0, 0.0f, 10.0f},
      {"drain time", 120.0f, 0.0f, 0.0f, 0, 0, 0, 0, 1000.0f, 10.0f},
      {"hooghoudt", 120.0f, 0.0f, 0.0f, 0, 0, 1, 0, 1000.0f, 10.0f},
      {"tracked table", 120.0f, 0.0f, 0.0f, 0, 1, 1, 0, 1000.0f, 10.0f},
      {"beyond saturation", 900.0f, 0.0f, 0.0f, 0, 0, 0, 0, 0.0f, 10.0f},
      {"active septic", 20.0f, 0.0f, 0.0f, 0, 0, 0, 1, 0.0f, 10.0f},
      {"failing septic", 400.0f, 0.0f, 0.0f, 0, 0, 0, 2, 0.0f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->hru_day_infil = c.infil;
    s->hru_irr_mm(1) = c.irr;
    s->hru_pot_seep_mm(1) = c.seep;
    s->bsn_crack_flow = c.crack;
    s->hru_day_crack_vol_mm = 12.0f;
    s->sol_st(1, 1) = 0.5f * s->sol_fc(1, 1);  // a dry top takes crack water
    s->bsn_wt_method = c.wt_method;
    s->bsn_tile_method = c.tile_method;
    s->hru_drain_depth_mm(1) = c.drain_depth;
    s->hru_drain_spacing_mm(1) = 15000.0f;
    s->hru_drain_radius_mm(1) = 40.0f;
    s->hru_drain_coef_mmday(1) = 20.0f;
    s->hru_lat_ksat_mult(1) = 1.0f;
    s->sol_tmp(1, 1) = c.first_tmp;
    float septic_in = 0.0f;
    if (c.septic != 0) {
      s->hru_sep_status(1) = c.septic;
      s->hru_sep_type(1) = 1;
      s->hru_sep_bz_layer(1) = 2;
      s->hru_sep_hlr_mm(1) = 3.0f;
      s->sep_no3_conc(1) = 20.0f;
      septic_in = 3.0f;
    }
    const float before = stored();
    percolate_soil_water(*s);
    EXPECT_NEAR(before + c.infil + c.irr + c.seep + septic_in, stored() + out(), 2e-4f);
    EXPECT_NEAR(s->sol_sw(1), stored(), 1e-4f);
    EXPECT_EQ(s->hru_pot_seep_mm(1), 0.0f);
    for (int l = 1; l <= 3; ++l) {
      EXPECT_GE(s->sol_st(l, 1), 0.0f);
      EXPECT_LE(s->sol_st(l, 1), s->sol_ul(l, 1) + 1e-4f);
    }
    EXPECT_GE(s->hru_day_tile, 0.0f);
    if (c.drain_depth > 0.0f && c.wt_method == 0) {
      EXPECT_GT(s->hru_day_tile, 0.0f);
    }
  }
}

TEST_F(Percolation, AnActiveSepticBiozoneNeverEndsADayAboveSaturation) {
  // 10 mm of effluent a day into the second layer (saturation 175 mm). The biozone lets at
  // most 24 k through, so with a clay of low conductivity nearly all of it backs up: the
  // layers above fill to saturation and the rest surfaces, as runoff released the same day
  // (the day's runoff lag has run before percolation). Every day balances.
  for (const float ksat : {0.01f, 5.0f}) {
    SCOPED_TRACE(ksat);
    SetUp();
    for (int l = 1; l <= 3; ++l) s->sol_ksat(l, 1) = ksat;
    s->hru_sep_status(1) = 1;
    s->hru_sep_type(1) = 1;
    s->hru_sep_bz_layer(1) = 2;
    s->hru_sep_hlr_mm(1) = 10.0f;
    float surfaced = 0.0f;
    for (int day = 1; day <= 60; ++day) {
      s->hru_perc(1) = s->hru_latq(1) = s->hru_surq_gen(1) = s->hru_day_surq_cnt = 0.0f;
      s->hru_day_infil = day % 7 == 0 ? 15.0f : 0.0f;
      const float before = stored();
      percolate_soil_water(*s);
      ASSERT_NEAR(before + s->hru_day_infil + 10.0f, stored() + out(), 2e-4f) << day;
      ASSERT_EQ(s->hru_day_surq_cnt, s->hru_surq_gen(1)) << day;
      for (int l = 1; l <= 3; ++l) ASSERT_LE(s->sol_st(l, 1), s->sol_ul(l, 1) + 1e-4f) << day << " " << l;
      surfaced += s->hru_surq_gen(1);
    }
    if (ksat < 1.0f) {
      // 600 mm of effluent and 120 mm of rain against 0.24 mm a day through the biozone
      // and the room of layers 1 and 2 (60 + 100 mm): most of it surfaces.
      EXPECT_NEAR(s->sol_st(1, 1), s->sol_ul(1, 1), 1e-3f);
      EXPECT_NEAR(s->sol_st(2, 1), s->sol_ul(2, 1), 1e-3f);
      EXPECT_GT(surfaced, 720.0f - 160.0f - 60.0f * 0.24f - 60.0f * 2.0f);
    }
  }
}

TEST_F(Percolation, ProfileWaterBalanceOverTheDayWithEvaporation) {
  // Percolation with cracks, drains and a septic biozone, then the day's evapotranspiration:
  // change in stored water = infiltration + irrigation + seepage + effluent - percolation
  //   - lateral - tile - surface surplus - soil evaporation (transpiration is taken elsewhere).
  s->bsn_crack_flow = 1;
  s->hru_day_crack_vol_mm = 6.0f;
  s->sol_st(2, 1) = 0.6f * s->sol_fc(2, 1);
  s->hru_day_infil = 35.0f;
  s->hru_irr_mm(1) = 4.0f;
  s->hru_pot_seep_mm(1) = 1.5f;
  s->hru_sep_status(1) = 1;
  s->hru_sep_type(1) = 1;
  s->hru_sep_bz_layer(1) = 3;
  s->hru_sep_hlr_mm(1) = 2.0f;
  s->hru_drain_depth_mm(1) = 1200.0f;
  s->hru_drain_time_hr(1) = 24.0f;
  s->hru_esco(1) = 0.9f;
  s->hru_wshd_frac(1) = 1.0f;
  s->hru_tmp_av(1) = 18.0f;
  s->hru_solar(1) = 22.0f;
  s->hru_rad_max(1) = 28.0f;
  s->hru_rel_humidity(1) = 0.6f;
  s->sub_elev_m(1) = 300.0f;
  const float before = stored();
  percolate_soil_water(*s);
  compute_potential_evapotranspiration(*s);
  compute_actual_evapotranspiration(*s);
  EXPECT_GT(s->hru_day_soil_et, 0.0f);
  EXPECT_GT(s->hru_day_crack_flow_mm, 0.0f);
  EXPECT_NEAR(stored() - before,
              35.0f + 4.0f + 1.5f + 2.0f - out() - (s->hru_day_soil_et - s->hru_day_snow_subl_mm), 2e-4f);
  EXPECT_NEAR(s->sol_sw(1), stored(), 1e-4f);
}

// 30 mm into the profile at field capacity, worked layer by layer (short script of the same
// equations). Layer 1: ho = 2 x 30 / (60 / 300) = 300, lateral 300 x Ksat x 0.05 / 50 x 0.024;
// travel time 60 / Ksat h (at least 2), percolation 30 (1 - exp(-24 / tt)). The bottom layer's
// percolation is cut by z / (z + exp(8.833 - 2.598 z)) with z = 1.5 m to the impervious layer.
// With a Ksat of 20 the first layer's two flows exceed its excess and share it.
TEST_F(Percolation, LayerFlowsOfADayFromFieldCapacity) {
  struct Case {
    const char* name;
    float ksat1, ksat2;
    float perc[3], lat[3];
  };
  const Case cases[] = {
      {"Ksat 5", 5.0f, 5.0f, {25.939942f, 18.126981f, 0.111231f}, {0.036f, 0.031128f, 0.021752f}},
      {"Ksat 20 over 1", 20.0f, 1.0f, {29.856640f, 6.370575f, 0.039091f}, {0.143360f, 0.007166f, 0.007645f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->sol_ksat(1, 1) = c.ksat1;
    s->sol_ksat(2, 1) = c.ksat2;
    s->hru_day_infil = 30.0f;
    const float before = stored();
    percolate_soil_water(*s);
    for (int l = 1; l <= 3; ++l) {
      SCOPED_TRACE(l);
      EXPECT_NEAR(s->sol_perc(l, 1), c.perc[l - 1], 2e-5f * c.perc[l - 1] + 1e-6f);
      EXPECT_NEAR(s->sol_latq(l, 1), c.lat[l - 1], 2e-6f);
    }
    EXPECT_NEAR(s->hru_perc(1), c.perc[2], 1e-5f);
    EXPECT_NEAR(s->hru_latq(1), c.lat[0] + c.lat[1] + c.lat[2], 5e-6f);
    EXPECT_NEAR(before + 30.0f, stored() + out(), 2e-4f);
  }
  EXPECT_NEAR(s->sol_perc_travel_hr(1, 1), 3.0f, 1e-6f);  // 60 mm / 20 mm/h
  EXPECT_NEAR(s->sol_perc_travel_hr(2, 1), 100.0f, 1e-4f);
}

// The tracked water table moves by the change in profile water times the factor of the first
// layer reaching below it (layer 2 here, factor 3), never deeper than the impervious layer.
TEST_F(Percolation, TrackedWaterTableFollowsTheProfileWater) {
  struct Case {
    float prev_sw, depth, height;
  };
  // The profile stays at field capacity, 225 mm: 400 + (235 - 225) x 3 = 430 mm deep, 2570 mm
  // above the impervious layer at 3000; 10 mm more water lifts it by 30 mm; 1000 mm less would
  // take it 3000 mm down, so it stops on the impervious layer.
  for (const Case c : {Case{235.0f, 430.0f, 2570.0f}, Case{215.0f, 370.0f, 2630.0f}, Case{1225.0f, 3000.0f, 0.0f}}) {
    SCOPED_TRACE(c.prev_sw);
    SetUp();
    s->bsn_wt_method = 1;
    s->hru_wt_depth_mm(1) = 400.0f;
    s->hru_wt_prev_sw_mm(1) = c.prev_sw;
    s->sol_wtab_factor(1, 1) = 2.0f;
    s->sol_wtab_factor(2, 1) = 3.0f;
    percolate_soil_water(*s);
    EXPECT_NEAR(s->hru_wt_depth_mm(1), c.depth, 1e-3f);
    EXPECT_NEAR(s->hru_wt_height_mm(1), c.height, 1e-3f);
    EXPECT_NEAR(s->hru_wt_prev_sw_mm(1), 225.0f, 1e-4f);
  }
}

// A failing system's biozone (layer 2) 10 mm above saturation: the surplus backs up into layer
// 1, which is 5 mm short of saturation, so 5 mm surface. Each layer reached gets the effluent's
// loads at its water / 100 (185 mm in layer 2, 105 mm in layer 1), organic N and P split in
// halves; the surfacing water carries nitrate and soluble P at 5 / 100.
TEST_F(Percolation, AFailingSepticSystemsEffluentBacksUpWithItsLoads) {
  s->hru_sep_status(1) = 2;
  s->hru_sep_type(1) = 1;
  s->hru_sep_bz_layer(1) = 2;
  s->sep_no3_conc(1) = 20.0f;
  s->sep_no2_conc(1) = 1.0f;
  s->sep_nh4_conc(1) = 30.0f;
  s->sep_orgn_conc(1) = 10.0f;
  s->sep_orgp_conc(1) = 4.0f;
  s->sep_solp_conc(1) = 6.0f;
  s->sol_st(2, 1) = 185.0f;
  s->sol_st(1, 1) = 100.0f;
  redistribute_layer_excess(*s, 2);
  EXPECT_FLOAT_EQ(s->sol_st(2, 1), 175.0f);
  EXPECT_FLOAT_EQ(s->sol_st(1, 1), 105.0f);
  EXPECT_FLOAT_EQ(s->hru_surq_gen(1), 5.0f);
  EXPECT_EQ(s->hru_sep_fail_counter(1), 1);
  EXPECT_FLOAT_EQ(s->hru_no3_surq(1), 1.05f);  // 21 mg/L x 0.05
  EXPECT_FLOAT_EQ(s->hru_solp_surq(1), 0.3f);
  struct Layer {
    int l;
    float x;  // water / 100
  };
  for (const Layer c : {Layer{2, 1.85f}, Layer{1, 1.05f}}) {
    SCOPED_TRACE(c.l);
    EXPECT_NEAR(s->sol_no3(c.l, 1), 21.0f * c.x, 1e-4f);
    EXPECT_NEAR(s->sol_nh4(c.l, 1), 30.0f * c.x, 1e-4f);
    EXPECT_NEAR(s->sol_fresh_orgn(c.l, 1), 5.0f * c.x, 1e-4f);
    EXPECT_NEAR(s->sol_stable_orgn(c.l, 1), 5.0f * c.x, 1e-4f);
    EXPECT_NEAR(s->sol_fop(c.l, 1), 2.0f * c.x, 1e-4f);
    EXPECT_NEAR(s->sol_orgp(c.l, 1), 2.0f * c.x, 1e-4f);
    EXPECT_NEAR(s->sol_solp(c.l, 1), 6.0f * c.x, 1e-4f);
  }
  // A nearly dry biozone still takes its loads: 0.5 mm gives x = 0.005.
  SetUp();
  s->hru_sep_status(1) = 2;
  s->hru_sep_type(1) = 1;
  s->hru_sep_bz_layer(1) = 2;
  s->sep_no3_conc(1) = 20.0f;
  s->sep_no2_conc(1) = 1.0f;
  s->sol_st(2, 1) = 0.5f;
  redistribute_layer_excess(*s, 2);
  EXPECT_NEAR(s->sol_no3(2, 1), 0.105f, 1e-6f);
  EXPECT_EQ(s->sol_no3(1, 1), 0.0f);  // nothing moved up
}

// An active system's biozone half a millimetre above saturation passes the surplus up to a
// layer with room; nothing surfaces.
TEST_F(Percolation, AnActiveBiozonesSmallSurplusMovesUp) {
  s->hru_sep_status(1) = 1;
  s->hru_sep_bz_layer(1) = 2;
  s->sol_st(2, 1) = 175.5f;
  redistribute_layer_excess(*s, 2);
  EXPECT_FLOAT_EQ(s->sol_st(2, 1), 175.0f);
  EXPECT_FLOAT_EQ(s->sol_st(1, 1), 45.5f);
  EXPECT_EQ(s->hru_surq_gen(1), 0.0f);
}

// An active system's biozone (layer 2: fc 75, ul 175 mm) conducts k = min(Ksat, (st - fc) x
// Ksat / (ul - fc)) and passes at most 24 k a day. Ksat 5, 40 mm above fc: k = 2, tt = 50 h,
// 40 (1 - exp(-24 / 50)) = 15.248664 mm. Ksat 0.5, 150 mm above fc: k = 0.5, tt = 200 h,
// 150 (1 - exp(-0.12)) = 16.96 is cut to 12 mm. Lateral flow 2 x excess / (100 / 500) x Ksat x
// 0.05 / 50 x 0.024.
TEST_F(Percolation, AnActiveBiozoneConductsByItsWetness) {
  struct Case {
    float ksat, excess, travel, perc, lat;
  };
  for (const Case c : {Case{5.0f, 40.0f, 50.0f, 15.248664f, 0.048f}, Case{0.5f, 150.0f, 200.0f, 12.0f, 0.018f}}) {
    SCOPED_TRACE(c.ksat);
    SetUp();
    s->hru_sep_status(1) = 1;
    s->hru_sep_bz_layer(1) = 2;
    s->sol_ksat(2, 1) = c.ksat;
    s->sol_st(2, 1) = 75.0f + c.excess;
    s->hru_day_layer_excess_mm = c.excess;
    compute_layer_percolation(*s, 2);
    EXPECT_NEAR(s->sol_perc_travel_hr(2, 1), c.travel, 1e-3f);
    EXPECT_NEAR(s->hru_day_layer_perc_mm, c.perc, 1e-4f);
    EXPECT_NEAR(s->hru_sep_biozone_perc(1), c.perc, 1e-4f);
    EXPECT_NEAR(s->hru_day_layer_latq_mm, c.lat, 1e-6f);
  }
}

TEST_F(Percolation, AFrozenLayerPassesNothingButItsSurplusAboveSaturation) {
  s->sol_tmp(1, 1) = 0.0f;
  s->hru_day_infil = 30.0f;  // excess 30 mm, still below saturation (60 mm of room above fc)
  percolate_soil_water(*s);
  EXPECT_EQ(s->sol_perc(1, 1), 0.0f);
  EXPECT_EQ(s->sol_latq(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->sol_st(1, 1), 45.0f + 30.0f);

  SetUp();
  s->sol_tmp(1, 1) = -3.0f;
  s->hru_day_infil = 80.0f;  // 20 mm beyond saturation of the first layer
  percolate_soil_water(*s);
  EXPECT_NEAR(s->sol_perc(1, 1), 20.0f, 1e-4f);
  EXPECT_EQ(s->sol_latq(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->sol_st(1, 1), s->sol_ul(1, 1));
}

TEST_F(Percolation, NoDeepPercolationCloseAboveTheImperviousLayer) {
  // Bottom layer well above field capacity; what leaves the profile bottom shrinks to nothing as the
  // impervious layer comes up under it.
  struct Case {
    float gap_mm, most;
  };
  for (const Case c : {Case{0.0f, 0.0f}, Case{0.05f, 0.0f}, Case{100.0f, 1e-3f}}) {
    SCOPED_TRACE(c.gap_mm);
    SetUp();
    s->sol_st(3, 1) = s->sol_fc(3, 1) + 50.0f;
    s->hru_impervious_depth_mm(1) = 1500.0f + c.gap_mm;
    percolate_soil_water(*s);
    EXPECT_LE(s->hru_perc(1), c.most);
    EXPECT_GT(s->sol_latq(3, 1), 0.0f);  // the water still moves down the slope
  }
  SetUp();
  s->sol_st(3, 1) = s->sol_fc(3, 1) + 50.0f;
  percolate_soil_water(*s);
  EXPECT_GT(s->hru_perc(1), 0.1f);  // 1.5 m of room below
}

TEST_F(Percolation, SaturatedProfileSpillsToThePotholeOrRunsOff) {
  // Water above the saturation of every layer comes back to the surface: into the pothole where
  // the HRU has one, else into the day's surface runoff (never lost).
  for (const float pothole : {0.0f, 0.4f}) {
    SCOPED_TRACE(pothole);
    SetUp();
    s->hru_impervious_depth_mm(1) = 1500.0f;  // nothing leaves at the bottom
    s->hru_slope(1) = 0.0f;                   // nor down the slope
    s->pot_drain_frac(1) = pothole;
    for (int l = 1; l <= 3; ++l) s->sol_st(l, 1) = s->sol_ul(l, 1);
    s->hru_day_infil = 25.0f;
    percolate_soil_water(*s);
    EXPECT_NEAR(pothole > 0.0f ? s->pot_volume_mm(1) : s->hru_surq_gen(1), 25.0f, 1e-3f);
    EXPECT_EQ(pothole > 0.0f ? s->hru_surq_gen(1) : s->pot_volume_mm(1), 0.0f);
    EXPECT_NEAR(stored(), s->hru_ul_mm(1), 1e-3f);
  }
}

TEST_F(Percolation, CrackFlowBypassesTheSurfaceLayer) {
  // Crack flow equal to the day's infiltration: the top layer gets none of it from the surface,
  // dry layers below fill up to field capacity, the rest leaves the profile.
  s->bsn_crack_flow = 1;
  s->hru_day_infil = 10.0f;
  s->hru_day_crack_vol_mm = 10.0f;
  s->sol_st(2, 1) = s->sol_fc(2, 1) - 4.0f;
  const float top = s->sol_st(1, 1);
  percolate_soil_water(*s);
  EXPECT_EQ(s->hru_day_crack_flow_mm, 10.0f);
  EXPECT_EQ(s->sol_st(1, 1), top);
  EXPECT_FLOAT_EQ(s->sol_st(2, 1), s->sol_fc(2, 1));
  EXPECT_NEAR(s->sol_perc(1, 1), 4.0f, 1e-5f);  // counted as passing the first layer
  EXPECT_NEAR(s->hru_perc(1), 6.0f, 1e-4f);
}

// The crack walk of 10 mm of infiltration into 12 mm of cracks: the bottom layer's share
// 0.5 x 35 / 700 x 12 = 0.3 mm leaves the profile, layer 2 (4 mm short of field capacity) and
// layer 1 (2 mm short) fill up, the remaining 3.7 mm leaves at the bottom too. Cracks of
// 1.2e-4 mm still flow: 3e-6 mm out at the bottom, the rest into layer 2.
TEST_F(Percolation, CrackWaterFillsTheDryLayersFromTheBottomUp) {
  struct Case {
    float cracks, bottom_out, into_2, into_1;
  };
  for (const Case c : {Case{12.0f, 4.0f, 4.0f, 2.0f}, Case{1.2e-4f, 3e-6f, 1.17e-4f, 0.0f}}) {
    SCOPED_TRACE(c.cracks);
    SetUp();
    s->hru_day_infil = 10.0f;
    s->hru_day_crack_vol_mm = c.cracks;
    s->sol_st(2, 1) = 71.0f;
    s->sol_st(1, 1) = 43.0f;
    fill_soil_cracks(*s);
    EXPECT_FLOAT_EQ(s->hru_day_crack_flow_mm, std::min(c.cracks, 10.0f));
    EXPECT_NEAR(s->hru_perc(1), c.bottom_out, 1e-6f);
    EXPECT_NEAR(s->sol_perc(3, 1), c.bottom_out, 1e-6f);
    EXPECT_NEAR(s->sol_st(2, 1), 71.0f + c.into_2, 1e-5f);
    EXPECT_NEAR(s->sol_perc(1, 1), c.into_2, 1e-6f);  // what layer 2 took passed layer 1
    EXPECT_NEAR(s->sol_st(1, 1), 43.0f + c.into_1, 1e-5f);
  }
}

TEST_F(Percolation, WetnessWaterTableAndDrains) {
  // At or below field capacity the table lies on the impervious layer: drains 1 m deep stay dry.
  s->hru_drain_depth_mm(1) = 1000.0f;
  s->bsn_tile_method = 0;
  percolate_soil_water(*s);
  EXPECT_EQ(s->hru_wt_height_mm(1), 0.0f);
  EXPECT_EQ(s->hru_day_tile, 0.0f);
  // Half-way from field capacity to the fill point of the profile the table stands at half height.
  SetUp();
  s->hru_slope(1) = 0.0f;
  s->hru_impervious_depth_mm(1) = 1500.0f;  // no deep percolation to blur the profile water
  s->bsn_wt_method = 0;
  const float top = std::max(1.1f * s->hru_fc_mm(1), 0.5f * s->hru_ul_mm(1));
  s->sol_st(1, 1) += 0.5f * (top - s->hru_fc_mm(1));
  s->sol_tmp(1, 1) = -1.0f;  // the top layer holds its water
  percolate_soil_water(*s);
  EXPECT_NEAR(s->hru_wt_height_mm(1), 750.0f, 0.1f);
}

TEST_F(Percolation, TileFlowIsLimitedToTheWaterAboveFieldCapacity) {
  // Drains running with the table high, but only 3 mm above field capacity in the profile.
  s->bsn_wt_method = 1;
  s->hru_wt_depth_mm(1) = 100.0f;
  s->hru_drain_depth_mm(1) = 1000.0f;
  s->bsn_tile_method = 1;
  s->hru_drain_spacing_mm(1) = 5000.0f;
  s->hru_drain_radius_mm(1) = 40.0f;
  s->hru_drain_coef_mmday(1) = 50.0f;
  s->hru_lat_ksat_mult(1) = 1.0f;
  s->sol_ksat(1, 1) = s->sol_ksat(2, 1) = s->sol_ksat(3, 1) = 50.0f;
  s->hru_slope(1) = 0.0f;
  s->hru_impervious_depth_mm(1) = 1500.0f;
  s->sol_st(3, 1) += 3.0f;
  s->sol_tmp(3, 1) = -1.0f;  // frozen bottom keeps its 3 mm for the drains
  percolate_soil_water(*s);
  EXPECT_NEAR(s->hru_day_tile, 3.0f, 1e-4f);
  for (int l = 1; l <= 3; ++l) EXPECT_NEAR(s->sol_st(l, 1), s->sol_fc(l, 1), 1e-4f);
}

TEST_F(Percolation, WaterBroughtToTheSurfaceRunsOffTheSameDay) {
  // The runoff lag has run before percolation: water the profile sends back to the surface
  // joins the day's released runoff (and, on sub-daily days, its steps), never only the
  // generated runoff, which nothing releases any more.
  struct Case {
    const char* name;
    int septic, option;
  };
  for (const Case c : {Case{"saturated profile", 0, 0}, Case{"saturated profile, sub-daily", 0, 2},
                       Case{"failing septic system", 2, 0}, Case{"failing septic system, sub-daily", 2, 3}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->bsn_rain_runoff_route_option = c.option;
    s->dim.steps_per_day = c.option >= 2 ? 1 : 0;
    s->hru_day_surq_cnt = 2.0f;  // what the lag released
    s->hru_day_step_surq(1) = c.option >= 2 ? 2.0f : 0.0f;
    float in = 0.0f;
    if (c.septic == 0) {
      s->hru_impervious_depth_mm(1) = 1500.0f;
      s->hru_slope(1) = 0.0f;
      for (int l = 1; l <= 3; ++l) s->sol_st(l, 1) = s->sol_ul(l, 1);
      in = 25.0f;
    } else {
      s->hru_sep_status(1) = 2;
      s->hru_sep_type(1) = 1;
      s->hru_sep_bz_layer(1) = 2;
      s->hru_sep_hlr_mm(1) = 3.0f;
      s->sep_no3_conc(1) = 20.0f;
      in = 400.0f + 3.0f;
    }
    s->hru_day_infil = c.septic == 0 ? 25.0f : 400.0f;
    const float before = stored();
    percolate_soil_water(*s);
    const float surfaced = s->hru_day_surq_cnt - 2.0f;
    ASSERT_GT(surfaced, 1.0f);
    // Balance: stored before + in = stored after + perc + lateral + tile + released at the
    // surface, to 2e-4 mm.
    EXPECT_NEAR(before + in, stored() + s->hru_perc(1) + s->hru_latq(1) + s->hru_day_tile + surfaced, 2e-4f);
    EXPECT_NEAR(s->hru_surq_gen(1), surfaced, 1e-5f);
    if (c.option >= 2) {
      EXPECT_NEAR(s->hru_day_step_surq(1), s->hru_day_surq_cnt, 1e-5f);
    }
  }
}

TEST_F(Percolation, AFailingSepticSystemsOrganicNitrogenGoesIntoThePoolsTheCarbonModelKeeps) {
  // A failing system loads its effluent into the biozone layer by the water the layer holds:
  // 50 mg/L of organic N in the w mm of layer 2 bring 0.01 x 50 x w kg/ha, half fresh and half
  // stable (w is about 78: field capacity, 75 mm, and 3 mm of effluent). The multi-pool
  // model rebuilds the fresh and the stable pool from its litter and humus pools every day, so
  // there the halves belong in the metabolic litter and the passive humus.
  for (int model : {0, 2}) {
    SCOPED_TRACE(model);
    SetUp();
    s->bsn_carbon_model = model;
    s->sol_ksat(2, 1) = 0.01f;
    s->hru_sep_status(1) = 2;
    s->hru_sep_type(1) = 1;
    s->hru_sep_bz_layer(1) = 2;
    s->hru_sep_hlr_mm(1) = 3.0f;
    s->sep_orgn_conc(1) = 50.0f;
    s->sol_LSN(2, 1) = 4.0f;
    s->sol_fresh_orgn(2, 1) = 4.0f;
    s->sol_HPN(2, 1) = 100.0f;
    s->sol_stable_orgn(2, 1) = 100.0f;
    percolate_soil_water(*s);
    const float w = s->sol_st(2, 1);
    ASSERT_GT(w, 77.0f);
    ASSERT_LE(w, 78.0f);
    const float half = 0.5f * 0.01f * 50.0f * w;
    EXPECT_NEAR(s->sol_fresh_orgn(2, 1), 4.0f + half, 1e-4f);
    EXPECT_NEAR(s->sol_stable_orgn(2, 1), 100.0f + half, 1e-4f);
    if (model == 2) {
      EXPECT_NEAR(s->sol_LMN(2, 1), half, 1e-4f);
      EXPECT_NEAR(s->sol_HPN(2, 1), 100.0f + half, 1e-4f);
      EXPECT_EQ(s->sol_LSN(2, 1), 4.0f);
    }
  }
}

}  // namespace
}  // namespace zelm
