// Soil phosphorus of an HRU: solution P carried by the day's water and the two mineral P
// models.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "crop/plant_day.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

// One HRU of `layers` layers of 200 mm, 2.6e6 kg/ha each, after the warm-up years, the whole
// watershed.
std::unique_ptr<State> soil(int layers) {
  ModelDimensions d = testing::unit_dimensions();
  d.layer_slots = 5;
  auto s = testing::allocated_store(d);
  s->hru_total = 1;
  s->current_hru = 1;
  s->hru_wshd_frac(1) = 1.0f;
  s->year_index = 2;
  s->run_skip_years = 1;
  s->day_of_year = 150;
  s->year_first_day = 1;
  s->hru_layer_count(1) = layers;
  for (int k = 1; k <= layers; ++k) {
    s->sol_depth_mm(k, 1) = 200.0f * k;
    s->sol_bulk_density(k, 1) = 1.3f;
    s->sol_dry_mass(k, 1) = 2.6e6f;
    s->sol_p_perc_coef(k, 1) = 10.0f;
    s->sol_solp(k, 1) = 8.0f;
    s->sol_actp(k, 1) = 20.0f;
    s->sol_stap(k, 1) = 80.0f;
    s->sol_fc(k, 1) = 40.0f;
    s->sol_st(k, 1) = 40.0f;
    s->sol_clay_pct(k, 1) = 20.0f;
    s->sol_org_c_pct(k, 1) = 1.0f;
    s->sol_p_stable_rate_param(k, 1) = 2.8f;
  }
  s->bsn_p_partition_coef = 175.0f;
  s->bsn_p_perco_coef = 10.0f;
  s->bsn_p_availability_index = 0.4f;
  return s;
}

float solution_p(const State& s) {
  float p = 0.0f;
  for (int k = 1; k <= s.hru_layer_count(1); ++k) p += s.sol_solp(k, 1);
  return p;
}

float mineral_p(const State& s) {
  float p = 0.0f;
  for (int k = 1; k <= s.hru_layer_count(1); ++k) p += s.sol_solp(k, 1) + s.sol_actp(k, 1) + s.sol_stap(k, 1);
  return p;
}

// Percolation of 1e6 mm asks for far more than any cap allows.
TEST(SolublePhosphorusMovement, LeachingTakesAtMostHalfOfLayerOneAndAFifthOfADeeperLayer) {
  auto s = soil(4);
  for (int k = 1; k <= 4; ++k) s->sol_perc(k, 1) = 1e6f;
  move_soluble_phosphorus(*s);
  EXPECT_FLOAT_EQ(s->sol_solp(1, 1), 4.0f);              // half of 8 left
  EXPECT_FLOAT_EQ(s->sol_solp(2, 1), 0.8f * (8.0f + 4.0f));  // a fifth of 12 gone
  EXPECT_FLOAT_EQ(s->sol_solp(3, 1), 0.8f * (8.0f + 2.4f));
  EXPECT_FLOAT_EQ(s->sol_solp(4, 1), 8.0f + 0.2f * 10.4f);   // the deepest layer passes none on
  EXPECT_NEAR(s->wshd_p_leached, 0.2f * 10.4f, 1e-5f);   // what reached the deepest layer
}

// The profile loses solution P only to runoff, tile flow and, for a single layer, to leaching
// below it; the tile loss is bounded by the drain layer's pool and kept as the HRU's tile P.
TEST(SolublePhosphorusMovement, ThePoolsLoseOnlyWhatRunoffTileFlowAndLeachingBelowTheProfileCarry) {
  struct Case {
    int layers, drain, biozone;
    float surq, tile, perc;
  };
  const Case cases[] = {
      {1, 0, 0, 20.0f, 0.0f, 30.0f},    {2, 1, 0, 5.0f, 10.0f, 40.0f},   {3, 2, 0, 0.0f, 25.0f, 60.0f},
      {4, 2, 3, 12.0f, 8.0f, 80.0f},    {4, 3, 0, 3.0f, 1e7f, 50.0f},  // a tile flow asking for more than the layer holds
      {4, 2, 2, 3.0f, 30.0f, 50.0f},                                   // the biozone layer is left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.layers << " layers, drain " << c.drain << ", tile " << c.tile);
    auto s = soil(c.layers);
    s->hru_drain_layer(1) = c.drain;
    s->hru_sep_bz_layer(1) = c.biozone;
    s->hru_surq_gen(1) = c.surq;
    s->hru_day_tile = c.tile;
    for (int k = 1; k <= c.layers; ++k) s->sol_perc(k, 1) = c.perc / k;
    const float before = solution_p(*s);
    const float deepest = s->sol_solp(c.layers, 1);
    move_soluble_phosphorus(*s);
    const float below = c.layers == 1 ? s->wshd_p_leached : 0.0f;
    EXPECT_NEAR(before, solution_p(*s) + s->hru_solp_surq(1) + s->hru_solp_tile(1) + below, 1e-4f);
    EXPECT_NEAR(s->wshd_solp_tile, s->hru_solp_tile(1), 1e-6f);
    if (c.layers > 1) {
      EXPECT_NEAR(s->wshd_p_leached, s->sol_solp(c.layers, 1) - deepest, 1e-5f);
    }
    const bool tile_loss = c.drain >= 2 && c.drain < c.layers && c.drain != c.biozone && c.tile > 0.0f;
    EXPECT_EQ(s->hru_solp_tile(1) > 0.0f, tile_loss);
    if (c.biozone > 0) {
      // The biozone keeps what it holds and receives, and passes nothing on.
      EXPECT_GE(s->sol_solp(c.biozone, 1), 8.0f);
      EXPECT_LE(s->sol_solp(c.biozone + 1, 1), 8.0f);
    }
    for (int k = 1; k <= c.layers; ++k) EXPECT_GE(s->sol_solp(k, 1), 0.0f) << k;
  }
}

// The day's runoff may hold a failing septic system's soluble P already (0.2 kg/ha here).
TEST(SolublePhosphorusMovement, RunoffCarriesThePartitionedShareOfLayerOne) {
  auto s = soil(2);
  s->hru_surq_gen(1) = 30.0f;
  s->hru_solp_surq(1) = 0.2f;
  move_soluble_phosphorus(*s);
  // 8 x 30 / (1.3 x 200 x 175)
  EXPECT_NEAR(s->hru_solp_surq(1), 0.2f + 8.0f * 30.0f / (1.3f * 200.0f * 175.0f), 1e-6f);
}

TEST(StaticMineralPhosphorus, APoolOfOnePointFiveMovesOneTwelfthToTheActivePool) {
  auto s = soil(1);
  s->sol_solp(1, 1) = 1.5f;
  s->sol_actp(1, 1) = 1.0f;
  s->sol_stap(1, 1) = 4.0f;  // in balance with the active pool: no stable flow
  balance_mineral_phosphorus(*s);
  EXPECT_NEAR(s->hru_day_labile_active_p, 0.0833f, 1e-4f);
  EXPECT_NEAR(s->sol_solp(1, 1), 1.5f - 0.08333f, 1e-4f);
  EXPECT_NEAR(s->sol_actp(1, 1), 1.08333f, 1e-4f);
  EXPECT_FLOAT_EQ(s->sol_stap(1, 1), 4.0f);
  EXPECT_NEAR(s->wshd_active_solution_p, 0.0833f, 1e-4f);
}

// y = 0.0006 (4 actp - stap), a tenth of that when negative; x = (solp - 0.4 / 0.6 actp) times 0.1
// when positive, 0.6 when negative. Worked by hand.
TEST(StaticMineralPhosphorus, TheStableFlowIsTheActiveExcessOverAQuarterOfTheStablePool) {
  struct Case {
    float solp, actp, stap, x, y;
  };
  const Case cases[] = {{3.0f, 5.0f, 2.0f, -0.2f, 0.0108f},          // 0.6 (3 - 3.3333); 0.0006 x 18
                        {3.0f, 1.0f, 40.0f, 0.2333333f, -0.00216f}};  // 0.1 (3 - 0.6667); 0.1 x 0.0006 x -36
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actp);
    auto s = soil(1);
    s->sol_solp(1, 1) = c.solp;
    s->sol_actp(1, 1) = c.actp;
    s->sol_stap(1, 1) = c.stap;
    balance_mineral_phosphorus(*s);
    EXPECT_NEAR(s->hru_day_labile_active_p, c.x, 1e-6f);
    EXPECT_NEAR(s->hru_day_active_stable_p, c.y, 1e-7f);
    EXPECT_NEAR(s->wshd_active_stable_p, c.y, 1e-7f);
    EXPECT_NEAR(s->sol_stap(1, 1), c.stap + c.y, 1e-6f);
    EXPECT_NEAR(s->sol_actp(1, 1), c.actp - c.y + c.x, 1e-6f);
  }
}

// With an index above 0.625 a desorption can ask for more than the active pool holds: only
// what it holds moves.
TEST(StaticMineralPhosphorus, TheThreePoolsKeepTheirSumWhicheverWayTheFlowsRun) {
  struct Case {
    float pai, solp, actp, stap;
  };
  const Case cases[] = {{0.4f, 1.5f, 1.0f, 4.0f},  {0.4f, 0.1f, 5.0f, 2.0f}, {0.4f, 3.0f, 0.5f, 40.0f},
                        {0.7f, 0.1f, 1.0f, 0.0f},  {0.8f, 0.0f, 2.0f, 1.0f}, {0.05f, 9.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pai " << c.pai << ", pools " << c.solp << " " << c.actp << " " << c.stap);
    auto s = soil(1);
    s->bsn_p_availability_index = c.pai;
    s->sol_solp(1, 1) = c.solp;
    s->sol_actp(1, 1) = c.actp;
    s->sol_stap(1, 1) = c.stap;
    balance_mineral_phosphorus(*s);
    EXPECT_NEAR(mineral_p(*s), c.solp + c.actp + c.stap, 1e-5f);
    EXPECT_GE(s->sol_actp(1, 1), 0.0f);
    EXPECT_NEAR(s->sol_solp(1, 1), c.solp - s->hru_day_labile_active_p, 1e-5f);
    EXPECT_NEAR(s->sol_stap(1, 1), c.stap + s->hru_day_active_stable_p, 1e-5f);
  }
}

// The day's sorption rate is a on the first day (no day counted yet), a x 1^b = a on the
// second and a x 2^b on the third, with a = 0.918 exp(-4.603 psp), b = -0.238 ln a - 1.126 and
// the index psp = -0.045 ln(clay) + 0.001 cs - 0.035 orgC + 0.43 (cs 50 / 2.6e6 x 1e6 = 19.23
// mg/kg on the first day: 0.20003), moved a thirtieth a day. The stable flow is
// (0.0023 x 2.8 + 0.005) ((1 + r) actp e - stap) with e = 25.044 (ca (1 + r))^-0.3833 at most 10,
// moved a hundredth a day. Every value worked by hand from those formulas (a short script).
TEST(DynamicMineralPhosphorus, TheFirstThreeSorptionDaysUseTheRatesAAAndATimesTwoToTheB) {
  auto s = soil(1);
  s->sol_clay_pct(1, 1) = 1.0f;
  s->sol_org_c_pct(1, 1) = 7.12f;
  s->sol_solp(1, 1) = 50.0f;  // far above equilibrium with the active pool: sorption
  s->sol_actp(1, 1) = 10.0f;
  s->sol_stap(1, 1) = 40.0f;
  s->sol_st(1, 1) = 80.0f;  // wetter than field capacity: water factor 1
  struct Day {
    float psp, x, y, solp, actp, stap;
  };
  const Day days[] = {{0.2000308f, 17.36436f, 0.972455f, 32.63564f, 26.39191f, 40.97246f},   // rate a, e 10
                      {0.1998081f, 9.531221f, 3.302369f, 23.10441f, 32.62076f, 44.27482f},   // rate a
                      {0.1994708f, 2.967852f, 4.146722f, 20.13656f, 31.44189f, 48.42155f}};  // a 2^b
  for (int day = 1; day <= 3; ++day) {
    SCOPED_TRACE(day);
    const Day& d = days[day - 1];
    s->hru_day_labile_active_p = 0.0f;
    s->hru_day_active_stable_p = 0.0f;
    balance_mineral_phosphorus_dynamic(*s);
    EXPECT_NEAR(s->sol_p_avail_index(1, 1), d.psp, 1e-6f);
    EXPECT_NEAR(s->hru_day_labile_active_p, d.x, 2e-5f * d.x);
    EXPECT_NEAR(s->hru_day_active_stable_p, d.y, 2e-5f * d.y);
    EXPECT_NEAR(s->sol_solp(1, 1), d.solp, 1e-4f);
    EXPECT_NEAR(s->sol_actp(1, 1), d.actp, 1e-4f);
    EXPECT_NEAR(s->sol_stap(1, 1), d.stap, 1e-4f);
    EXPECT_EQ(s->sol_p_sorb_days(1, 1), day);
    EXPECT_EQ(s->sol_p_desorb_days(1, 1), 0);
  }
}

// Desorption at half of field capacity: rate (0.79 - 1.08 psp) exp(-0.29), water factor 0.5 on
// both flows, and a stable ratio e below its cap (6.6987 on the first day). Worked by hand.
TEST(DynamicMineralPhosphorus, DesorptionAndTheStableFlowFollowTheIndexTheRatioAndTheWaterFactor) {
  auto s = soil(1);
  s->sol_solp(1, 1) = 0.5f;
  s->sol_actp(1, 1) = 60.0f;
  s->sol_stap(1, 1) = 10.0f;
  s->sol_st(1, 1) = 20.0f;
  struct Day {
    float psp, ratio, x, y;
  };
  const Day days[] = {{0.2603844f, 6.698655f, -3.925683f, 3.051142f}, {0.2604347f, 6.701904f, -2.711511f, 2.673769f}};
  for (int day = 1; day <= 2; ++day) {
    SCOPED_TRACE(day);
    const Day& d = days[day - 1];
    s->hru_day_labile_active_p = 0.0f;
    s->hru_day_active_stable_p = 0.0f;
    balance_mineral_phosphorus_dynamic(*s);
    EXPECT_NEAR(s->sol_p_avail_index(1, 1), d.psp, 1e-6f);
    EXPECT_NEAR(s->sol_p_stable_ratio(1, 1), d.ratio, 2e-5f * d.ratio);
    EXPECT_NEAR(s->hru_day_labile_active_p, d.x, 2e-5f * -d.x);
    EXPECT_NEAR(s->hru_day_active_stable_p, d.y, 2e-5f * d.y);
    EXPECT_EQ(s->sol_p_desorb_days(1, 1), day);
  }
}

TEST(DynamicMineralPhosphorus, ALayerWithoutClayTakesTheIndexPointFourAndALaterDayMovesItAThirtieth) {
  auto s = soil(1);
  s->sol_clay_pct(1, 1) = 0.0f;
  balance_mineral_phosphorus_dynamic(*s);
  EXPECT_FLOAT_EQ(s->sol_p_avail_index(1, 1), 0.4f);
  s->sol_clay_pct(1, 1) = 1.0f;
  s->sol_org_c_pct(1, 1) = 10.0f;  // the day's index alone would be at its lower limit 0.1
  balance_mineral_phosphorus_dynamic(*s);
  EXPECT_NEAR(s->sol_p_avail_index(1, 1), (29.0f * 0.4f + 0.1f) / 30.0f, 1e-6f);
}

TEST(DynamicMineralPhosphorus, TheSorptionDaysRestartAtTheFirstDayOfEveryPass) {
  struct Case {
    int year_index, first_day, day;
    int sorb_after;
  };
  const Case cases[] = {{1, 1, 1, 1}, {1, 120, 120, 1}, {1, 120, 121, 6}, {2, 1, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "year " << c.year_index << ", day " << c.day);
    auto s = soil(1);
    s->sol_solp(1, 1) = 50.0f;
    s->year_index = c.year_index;
    s->run_skip_years = 0;
    s->year_first_day = c.first_day;
    s->day_of_year = c.day;
    s->sol_p_sorb_days(1, 1) = 5;
    s->sol_p_desorb_days(1, 1) = 0;
    balance_mineral_phosphorus_dynamic(*s);
    EXPECT_EQ(s->sol_p_sorb_days(1, 1), c.sorb_after);
  }
}

TEST(DynamicMineralPhosphorus, MovesOnlyWhatThePoolsHoldAndNothingInAVeryRichLayer) {
  struct Case {
    float solp, actp, stap, fc_share;
    bool rich;
  };
  // 10000 mg/kg of a 2.6e6 kg/ha layer is 26000 kg/ha.
  const Case cases[] = {{50.0f, 10.0f, 40.0f, 1.0f, false},  {0.5f, 60.0f, 10.0f, 0.5f, false},
                        {2.0f, 1.0f, 500.0f, 0.1f, false},   {20000.0f, 4000.0f, 3000.0f, 1.0f, true},
                        {5.0f, 2.0f, 0.0f, 1.0f, false},
                        {1.0f, 1.0f, 25000.0f, 1.0f, false}};  // 9616 mg/kg, nearly all stable: still moves
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pools " << c.solp << " " << c.actp << " " << c.stap);
    auto s = soil(1);
    s->sol_solp(1, 1) = c.solp;
    s->sol_actp(1, 1) = c.actp;
    s->sol_stap(1, 1) = c.stap;
    s->sol_st(1, 1) = c.fc_share * s->sol_fc(1, 1);
    const float before = std::max(c.solp, 1e-6f) + std::max(c.actp, 1e-6f) + std::max(c.stap, 1e-6f);
    balance_mineral_phosphorus_dynamic(*s);
    EXPECT_NEAR(mineral_p(*s), before, 1e-5f * before);
    EXPECT_NEAR(s->sol_solp(1, 1), std::max(c.solp, 1e-6f) - s->hru_day_labile_active_p, 1e-5f * before);
    for (float p : {s->sol_solp(1, 1), s->sol_actp(1, 1), s->sol_stap(1, 1)}) EXPECT_GE(p, 0.0f);
    if (c.rich) {
      EXPECT_EQ(s->sol_solp(1, 1), c.solp);
      EXPECT_EQ(s->sol_actp(1, 1), c.actp);
      EXPECT_EQ(s->hru_day_labile_active_p, 0.0f);
      EXPECT_EQ(s->hru_day_active_stable_p, 0.0f);
    } else {
      EXPECT_NE(s->hru_day_labile_active_p, 0.0f);
    }
  }
}

}  // namespace
}  // namespace zelm
