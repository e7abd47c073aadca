// The HRU-group sum and apply commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../land/land_fixture.hpp"
#include "route/routing.hpp"

namespace zelm {
namespace {

using testing::land_store;
using testing::LandShape;

// One subbasin of two HRUs of 10 ha each, two groups over them; slot 5 the input, 6 the output.
std::unique_ptr<State> two_groups() {
  auto s = land_store(LandShape{.subbasins = 1, .hrus_per_subbasin = 2, .groups = 2});
  s->sub_area_km2(1) = 0.2f;
  for (int j = 1; j <= 2; ++j) {
    s->hru_area_ha(j) = 10.0f;
    s->hru_area_km2(j) = 0.1f;
    s->hru_sub_frac(j) = 0.5f;
    s->hru_slope(j) = 0.05f;
    s->hru_slope_len_m(j) = 50.0f;
    s->hru_ovrlnd_n(j) = 0.15f;
    s->sol_ksat(1, j) = 5.0f;
    s->sol_depth_mm(1, j) = 300.0f;
  }
  // Group 1 is HRU 1, group 2 is HRU 2.
  s->grp_hru_frac(1, 1) = 1.0f;
  s->grp_hru_frac(2, 2) = 1.0f;
  for (int g = 1; g <= 2; ++g) {
    s->grp_area_km2(1, g) = 0.1f;
    s->grp_usle_k(1, g) = 0.3f;
    s->grp_width(1, g) = 100.0f;
    s->grp_slope(1, g) = 0.05f;
    s->grp_slope_length_m(1, g) = 50.0f;
    s->grp_capacity_coef(1, g) = 50.0f;
    s->grp_usle_c_sum(1, g) = 0.2f;
  }
  s->cmd_cur_tile_apart = 1;
  return s;
}

void select_apply(State& s, int group, float f) {
  s.cmd_cur_inum1 = group;
  s.cmd_cur_inum2 = 5;
  s.cmd_cur_inum3 = 1;
  s.cmd_cur_ic = 6;
  s.cmd_cur_rval = f;
}

TEST(HruGroupSum, AGroupOfNoShareYieldsZerosAndSharesWeighSediment) {
  auto s = two_groups();
  s->grp_hru_frac(1, 1) = 1e-10f;
  for (int p = 1; p <= 33; ++p) s->hyd_day(p, 6) = 7.0f;
  s->hru_wyld(1) = 10.0f;
  s->hru_sed_yield(1) = 2.0f;
  s->cmd_cur_inum1 = 1;
  s->cmd_cur_inum2 = 1;
  s->cmd_cur_ic = 6;
  sum_hru_group_into_hydrograph(*s);
  for (int p = 1; p <= 33; ++p) EXPECT_EQ(s->hyd_day(p, 6), 0.0f) << p;

  // HRU 1 half in each group: the two sums hold its water and sediment once.
  s->grp_hru_frac(1, 1) = 0.5f;
  s->grp_hru_frac(2, 1) = 0.5f;
  s->grp_hru_frac(2, 2) = 0.0f;
  s->grp_area_km2(1, 1) = s->grp_area_km2(1, 2) = 0.1f;  // each half is 5 ha of a 10 ha group
  float water = 0.0f, sed = 0.0f;
  for (int g = 1; g <= 2; ++g) {
    s->cmd_cur_inum1 = g;
    sum_hru_group_into_hydrograph(*s);
    water += s->hyd_day(2, 6);
    sed += s->hyd_day(3, 6);
  }
  EXPECT_NEAR(water, 10.0f * 10.0f * 10.0f, 1e-3f);  // 10 mm on the HRU's 10 ha
  EXPECT_NEAR(sed, 2.0f, 1e-6f);
}

TEST(HruGroupApply, HalfOfAThousandCubicMetresIsFiveMillimetresOnTenHectares) {
  auto s = two_groups();
  s->pot_vol_max_mm(1) = 100.0f;  // a pothole keeps the run-on as it arrives
  s->hyd_day(29, 5) = 1000.0f;
  select_apply(*s, 1, 0.5f);
  apply_hydrograph_to_hru_group(*s, 1);
  EXPECT_NEAR(s->pot_volume_mm(1), 5.0f, 1e-5f);
  EXPECT_EQ(s->pot_volume_mm(2), 0.0f);  // not in the group
  for (int p = 29; p <= 33; ++p) EXPECT_EQ(s->hyd_day(p, 5), 0.0f) << p;

  // With the tile part joined to the surface, half of 1000 + 400 m3 is 7 mm.
  auto t = two_groups();
  t->pot_vol_max_mm(1) = 100.0f;
  t->cmd_cur_tile_apart = 0;
  t->hyd_day(hyd::surq, 5) = 1000.0f;
  t->hyd_day(hyd::tile, 5) = 400.0f;
  select_apply(*t, 1, 0.5f);
  apply_hydrograph_to_hru_group(*t, 1);
  EXPECT_NEAR(t->pot_volume_mm(1), 7.0f, 1e-5f);
  EXPECT_EQ(t->hyd_day(hyd::tile, 6), 0.0f);

  // A group of half a hectare receives too: 50 m3 is 10 mm on it.
  auto u = two_groups();
  u->pot_vol_max_mm(1) = 100.0f;
  u->grp_area_km2(1, 1) = 0.005f;
  u->hyd_day(hyd::surq, 5) = 50.0f;
  select_apply(*u, 1, 1.0f);
  apply_hydrograph_to_hru_group(*u, 1);
  EXPECT_NEAR(u->pot_volume_mm(1), 10.0f, 1e-4f);
}

TEST(HruGroupApply, TheGroupReceivesExactlyTheVolumeTaken) {
  // Group 0 (the whole subbasin), two HRUs without potholes: the surface run-on either
  // leaves again (surface, lateral, percolation parts) or stays in the soil.
  auto s = two_groups();
  s->hyd_day(29, 5) = 3000.0f;
  s->hyd_day(2, 5) = 3000.0f;
  select_apply(*s, 0, 1.0f);
  const float sw_before = s->sol_sw(1) + s->sol_sw(2);
  apply_hydrograph_to_hru_group(*s, 0);
  const float stored = (s->sol_sw(1) + s->sol_sw(2) - sw_before) * 10.0f * 10.0f;  // m3 on 10 ha each
  const float out = s->hyd_day(29, 6) + s->hyd_day(30, 6) + s->hyd_day(32, 6);
  EXPECT_NEAR(out + stored, 3000.0f, 0.5f);
  EXPECT_NEAR(s->hyd_day(2, 6), out, 1e-3f);
  EXPECT_GT(stored, 0.0f);
}

TEST(HruGroupApply, SedimentAboveTheCapacityIsCutWithItsNutrients) {
  const struct {
    float sed, water, want_er;
  } cases[] = {{5.0f, 1000.0f, 3.0f},         // 0.005 t/m3: ratio 3
               {10.0f, 1000.0f, 3.0f},        // 0.01 t/m3 exactly: still 3
               {50.0f, 1000.0f, 1.633762f},   // 0.05 t/m3: 0.78 x 0.05^-0.2468
               {5.0f, 0.0f, 0.01732961f}};    // no water: 5 t / 1e-6 m3, 0.78 x (5e6)^-0.2468
  for (const auto& c : cases) {
    auto s = two_groups();
    s->hyd_day(29, 5) = 100.0f;
    s->hyd_day(2, 5) = c.water;
    s->hyd_day(3, 5) = c.sed;
    s->hyd_day(4, 5) = 10.0f;
    s->hyd_day(5, 5) = 2.0f;
    s->grp_capacity_coef(1, 1) = 0.5f;
    select_apply(*s, 1, 1.0f);
    apply_hydrograph_to_hru_group(*s, 1);
    // coefficient x cover x run-on depth (1 mm) x erodibility x width^1.4 x slope^1.4 x area
    const float capacity = 0.5f * 0.2f * 1.0f * 0.3f * std::pow(100.0f, 1.4f) *
                           std::pow(0.05f, 1.4f) * 0.1f * 100.0f;
    ASSERT_LT(capacity, c.sed);
    EXPECT_NEAR(s->hyd_day(3, 6), capacity, capacity * 1e-5f);
    EXPECT_NEAR(capacity, 2.855481f, 1e-5f);  // 0.5 x 0.2 x 0.3 x 100^1.4 x 0.05^1.4 x 10
    const float er = c.want_er;
    EXPECT_NEAR(s->hru_day_enrich_ratio, er, 1e-5f * er);
    const float share = std::min(capacity / c.sed * er, 1.0f);
    EXPECT_NEAR(s->hyd_day(4, 6), 10.0f * share, 1e-4f);
    EXPECT_NEAR(s->hyd_day(5, 6), 2.0f * share, 1e-5f);
    // Sediment taken = sediment passed on + deposited: nothing is passed beyond the offer.
    EXPECT_LE(s->hyd_day(3, 6), c.sed);
  }
}

// A slot without surface run-on leaves the group's wet soil as it is: its percolation ran
// in the HRU's own day.
TEST(HruGroupApply, NoSurfaceRunOnLeavesTheSoilAlone) {
  auto s = two_groups();
  s->sol_st(1, 1) = 140.0f;  // 40 mm above field capacity, free to drain sideways
  s->sol_sw(1) = 140.0f;
  s->sol_ksat(1, 1) = 50.0f;
  s->sol_tmp(1, 1) = 10.0f;
  s->hru_lat_slope_len_m(1) = 50.0f;
  s->hyd_day(hyd::sediment, 5) = 1.0f;
  select_apply(*s, 1, 1.0f);
  apply_hydrograph_to_hru_group(*s, 1);
  EXPECT_EQ(s->sol_st(1, 1), 140.0f);
  EXPECT_EQ(s->hyd_day(hyd::water, 6), 0.0f);
  EXPECT_EQ(s->hru_perc(1), 0.0f);
}

TEST(HruGroupApply, LateralRunOnIntoASaturatedProfileReturns) {
  auto s = two_groups();
  s->sol_st(1, 1) = s->sol_ul(1, 1);
  s->hyd_day(30, 5) = 400.0f;
  s->cmd_cur_aux_number = 1;  // no surface part
  select_apply(*s, 1, 1.0f);
  apply_hydrograph_to_hru_group(*s, 1);
  EXPECT_NEAR(s->hyd_day(30, 6), 400.0f, 1e-3f);
  EXPECT_NEAR(s->hyd_day(2, 6), 400.0f, 1e-3f);
  EXPECT_FLOAT_EQ(s->sol_st(1, 1), s->sol_ul(1, 1));

  // Into a dry profile it stays: 400 m3 on 10 ha is 4 mm.
  auto d = two_groups();
  d->hyd_day(30, 5) = 400.0f;
  d->cmd_cur_aux_number = 1;
  select_apply(*d, 1, 1.0f);
  apply_hydrograph_to_hru_group(*d, 1);
  EXPECT_NEAR(d->sol_st(1, 1), 54.0f, 1e-4f);
  EXPECT_NEAR(d->sol_sw(1), 54.0f, 1e-4f);
  EXPECT_EQ(d->hyd_day(30, 6), 0.0f);

  // Over two layers of 100 and 200 mm the 4 mm part by thickness: 4 / 3 and 8 / 3 mm.
  auto t = two_groups();
  t->hru_layer_count(1) = 2;
  t->sol_depth_mm(1, 1) = 100.0f;
  t->sol_depth_mm(2, 1) = 300.0f;
  t->sol_ul(2, 1) = 150.0f;
  t->sol_st(2, 1) = 50.0f;
  t->hyd_day(30, 5) = 400.0f;
  t->cmd_cur_aux_number = 1;
  select_apply(*t, 1, 1.0f);
  apply_hydrograph_to_hru_group(*t, 1);
  EXPECT_NEAR(t->sol_st(1, 1), 50.0f + 4.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(t->sol_st(2, 1), 50.0f + 8.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(t->sol_sw(1), 104.0f, 1e-4f);
}

TEST(HruGroupApply, GroundwaterRunOnSharedOverTheGroupUnlessSkipped) {
  for (int skip : {0, 1}) {
    auto s = two_groups();
    s->hru_gw_runon(1) = s->hru_gw_runon(2) = 0.7f;
    s->hyd_day(32, 5) = 2000.0f;
    s->cmd_cur_skip_gw = skip;
    s->cmd_cur_aux_number = 1;
    select_apply(*s, 0, 1.0f);
    apply_hydrograph_to_hru_group(*s, 0);
    // 2000 m3 over the subbasin's 20 ha: 10 mm on each HRU, 2000 m3 in all.
    const float want = skip == 1 ? 0.7f : 10.0f;
    EXPECT_NEAR(s->hru_gw_runon(1), want, 1e-5f) << skip;
    EXPECT_NEAR(s->hru_gw_runon(2), want, 1e-5f) << skip;
  }
}

// The run-on reruns the receiving HRUs' percolation with the run-on infiltration alone: the
// HRU's own irrigation and septic effluent entered (or wait for) its own percolation, and the
// tile flow and saturation excess the run-on causes leave in the output slot.
TEST(HruGroupApply, RunOnTakesInOnlyItsOwnWaterAndWhatLeavesIsInTheSlot) {
  struct Case {
    const char* what;
    float irrigation, carried, effluent, soil, drain_depth;
    int part;  // the output part that must carry water, besides the surface
    float lateral_slope_len = 0.0f;
  };
  for (const Case c : {Case{"pending irrigation", 7.0f, 0.0f, 0.0f, 50.0f, 0.0f, 0},
                       Case{"irrigation waiting for the next day", 0.0f, 6.0f, 0.0f, 50.0f, 0.0f, 0},
                       Case{"septic effluent", 0.0f, 0.0f, 3.0f, 50.0f, 0.0f, 0},
                       Case{"tile flow", 0.0f, 0.0f, 0.0f, 135.0f, 800.0f, 31},
                       Case{"saturation excess", 0.0f, 0.0f, 0.0f, 145.0f, 0.0f, 29},
                       Case{"lateral flow", 0.0f, 0.0f, 0.0f, 135.0f, 0.0f, 30, 50.0f}}) {
    SCOPED_TRACE(c.what);
    auto s = two_groups();
    s->bsn_drain_coef_mm = 10.0f;
    for (int j = 1; j <= 2; ++j) {
      s->sol_ksat(1, j) = 2000.0f;  // the 15 mm of run-on all infiltrate
      s->sol_tmp(1, j) = 10.0f;
      s->sol_st(1, j) = c.soil;
      s->sol_sw(j) = c.soil;
      s->hru_irr_mm(j) = c.irrigation;
      s->hru_irr_carry_mm(j) = c.carried;
      s->hru_lat_slope_len_m(j) = c.lateral_slope_len;
      if (c.effluent > 0.0f) {
        s->hru_sep_status(j) = 1;
        s->hru_sep_bz_layer(j) = 1;
        s->hru_sep_hlr_mm(j) = c.effluent;
      }
      if (c.drain_depth > 0.0f) {
        s->hru_impervious_depth_mm(j) = 1000.0f;
        s->hru_drain_depth_mm(j) = c.drain_depth;
        s->hru_drain_time_hr(j) = 24.0f;
      }
    }
    s->hyd_day(29, 5) = 3000.0f;  // 15 mm over the 20 ha
    s->hyd_day(2, 5) = 3000.0f;
    select_apply(*s, 0, 1.0f);
    const float soil_before = s->sol_st(1, 1) + s->sol_st(1, 2);
    apply_hydrograph_to_hru_group(*s, 0);
    const double stored = (s->sol_st(1, 1) + s->sol_st(1, 2) - soil_before) * 10.0 * 10.0;  // m3 on 10 ha each
    double out = 0.0;
    for (int p = 29; p <= 32; ++p) out += s->hyd_day(p, 6);
    // Balance: run-on = stored + every part of the output, to 0.05 m3 of the 3000.
    EXPECT_NEAR(stored + out, 3000.0, 0.05);
    EXPECT_NEAR(s->hyd_day(2, 6), out, 0.01);
    if (c.part > 0) {
      EXPECT_GT(s->hyd_day(c.part, 6), 10.0f);
    }
    EXPECT_EQ(s->hru_irr_mm(1), c.irrigation);
    EXPECT_EQ(s->hru_irr_carry_mm(1), c.carried);
    EXPECT_EQ(s->hru_sep_hlr_mm(1), c.effluent);
  }
}

// HRU 1 (10 ha, all of group 1) yields 6 mm: 2 of surface runoff, 1.5 lateral, 1 from the
// shallow and 0.5 from the deep aquifer, 0.3 from its pothole's tile and 0.7 from its drains.
// The flow parts carry all 600 m3: 200 surface, 150 lateral, 150 groundwater, 100 tile.
TEST(HruGroupSum, TheFlowPartsCarryTheWholeYield) {
  auto s = two_groups();
  s->hru_wyld(1) = 6.0f;
  s->hru_surq_cnt(1) = 2.0f;
  s->hru_latq(1) = 1.5f;
  s->hru_gw_q(1) = 1.0f;
  s->hru_gw_q_deep(1) = 0.5f;
  s->pot_tile_mm(1) = 0.3f;
  s->cmd_cur_inum1 = 1;
  s->cmd_cur_inum2 = 1;
  s->cmd_cur_ic = 6;
  sum_hru_group_into_hydrograph(*s);
  EXPECT_NEAR(s->hyd_day(hyd::water, 6), 600.0f, 1e-3f);
  EXPECT_NEAR(s->hyd_day(hyd::surq, 6), 200.0f, 1e-3f);
  EXPECT_NEAR(s->hyd_day(hyd::latq, 6), 150.0f, 1e-3f);
  EXPECT_NEAR(s->hyd_day(hyd::gw, 6), 150.0f, 1e-3f);
  EXPECT_NEAR(s->hyd_day(hyd::tile, 6), 100.0f, 1e-3f);
}

// Half of a slot of 100 m3 surface, 50 lateral, 30 tile and 20 groundwater flow applied to
// group 2 with every part kept off the group by its switch: each part's half passes on in the
// output slot, 100 m3 in all, and the group takes in nothing.
TEST(HruGroupApply, APartASwitchKeepsOffTheGroupPassesOn) {
  auto s = two_groups();
  s->hyd_day(hyd::surq, 5) = 100.0f;
  s->hyd_day(hyd::latq, 5) = 50.0f;
  s->hyd_day(hyd::tile, 5) = 30.0f;
  s->hyd_day(hyd::gw, 5) = 20.0f;
  s->hyd_day(hyd::water, 5) = 200.0f;
  s->cmd_cur_aux_number = s->cmd_cur_tile_apart = s->cmd_cur_skip_lateral = s->cmd_cur_skip_gw = 1;
  select_apply(*s, 2, 0.5f);
  const float soil_before = s->sol_st(1, 2);
  apply_hydrograph_to_hru_group(*s, 1);
  const struct {
    int part;
    float passed;
  } parts[] = {{hyd::surq, 50.0f}, {hyd::latq, 25.0f}, {hyd::tile, 15.0f}, {hyd::gw, 10.0f}, {hyd::water, 100.0f}};
  for (const auto& p : parts) EXPECT_NEAR(s->hyd_day(p.part, 6), p.passed, 1e-4f) << p.part;
  EXPECT_EQ(s->sol_st(1, 2), soil_before);
  EXPECT_EQ(s->hru_gw_runon(2), 0.0f);
}

// Group 1 holds half of HRU 1 (5 ha) and a quarter of HRU 2 (2.5 ha): every load of the sum is
// the HRU's yield per hectare times its hectares in the group, the cover factor the shares'
// weighted sum, and the temperature the last HRU's 0.75 x mean air temperature + 5.
TEST(HruGroupSum, LoadsWeighByTheHectaresInTheGroup) {
  auto s = two_groups();
  s->grp_hru_frac(1, 1) = 0.5f;
  s->grp_hru_frac(1, 2) = 0.25f;
  const struct {
    float tmp, orgn, orgp, no3_latq, no3_gw, no3_surq, solp_surq, solp_gw, usle_c;
  } hru[2] = {{20.0f, 2.0f, 0.3f, 1.0f, 2.0f, 3.0f, 0.2f, 0.1f, 0.2f},
              {12.0f, 4.0f, 0.6f, 0.5f, 0.25f, 0.25f, 0.4f, 0.0f, 0.08f}};
  for (int j = 1; j <= 2; ++j) {
    const auto& h = hru[j - 1];
    s->hru_tmp_av(j) = h.tmp;
    s->hru_orgn(j) = h.orgn;
    s->hru_orgp(j) = h.orgp;
    s->hru_no3_latq(j) = h.no3_latq;
    s->hru_no3_gw(j) = h.no3_gw;
    s->hru_no3_surq(j) = h.no3_surq;
    s->hru_solp_surq(j) = h.solp_surq;
    s->hru_solp_gw(j) = h.solp_gw;
    s->hru_usle_c(j) = h.usle_c;
  }
  s->cmd_cur_inum1 = 1;
  s->cmd_cur_inum2 = 1;
  s->cmd_cur_ic = 6;
  sum_hru_group_into_hydrograph(*s);
  const struct {
    int part;
    float want;
  } parts[] = {
      {hyd::temperature, 14.0f},  // 0.75 x 12 + 5, HRU 2 the last
      {hyd::orgn, 20.0f},         // 2 x 5 + 4 x 2.5
      {hyd::orgp, 3.0f},          // 0.3 x 5 + 0.6 x 2.5
      {hyd::no3, 32.5f},          // (1 + 2 + 3) x 5 + (0.5 + 0.25 + 0.25) x 2.5
      {hyd::minp, 2.5f},          // (0.2 + 0.1) x 5 + 0.4 x 2.5
  };
  for (const auto& p : parts) EXPECT_NEAR(s->hyd_day(p.part, 6), p.want, 1e-5f) << p.part;
  EXPECT_NEAR(s->grp_usle_c_sum(1, 1), 0.12f, 1e-7f);  // 0.2 x 0.5 + 0.08 x 0.25
}

// 1000 m3 of surface run-on on group 1 (HRU 1, 10 ha) is 10 mm. The overland flow crosses
// the 50 m slope at v = (10 / 24)^0.4 x 0.05^0.3 / 0.15^0.6 = 0.895265 in 50 / (v x 3600) =
// 0.0155137 h, and at 200 mm/h the dry soil takes in 3.102743 mm of it: 689.726 m3 run on.
TEST(HruGroupApply, TheRunOnInfiltratesWhileItCrossesTheSlope) {
  auto s = two_groups();
  s->sol_ksat(1, 1) = 200.0f;
  s->sol_tmp(1, 1) = 10.0f;
  s->hyd_day(hyd::surq, 5) = 1000.0f;
  s->hyd_day(hyd::water, 5) = 1000.0f;
  select_apply(*s, 1, 1.0f);
  const float soil_before = s->sol_st(1, 1);
  apply_hydrograph_to_hru_group(*s, 1);
  EXPECT_NEAR(s->hyd_day(hyd::surq, 6), 689.7257f, 2e-3f);
  EXPECT_NEAR(s->sol_st(1, 1) - soil_before, 3.102743f, 2e-5f);
  // Balance: the run-on is what runs on plus what the soil took in, to 0.01 m3.
  EXPECT_NEAR(s->hyd_day(hyd::water, 6) + (s->sol_st(1, 1) - soil_before) * 10.0f * 10.0f, 1000.0f, 0.01f);
}

}  // namespace
}  // namespace zelm
