// Bacteria on the land: wash-off from the foliage, net die-off, the losses with runoff,
// sediment and percolation, and the watershed totals.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "crop/plant_day.hpp"
#include "land_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

class LandBacteria : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::land_store();
    s->bsn_bact_temp_adj = 1.07f;
    s->bsn_bact_partition_coef = 75.0f;
    s->bsn_bact_perco_coef = 10.0f;
    s->hru_tmp_av(1) = 20.0f;
    s->sol_bulk_density(1, 1) = 1.3f;
    s->sol_depth_mm(1, 1) = 10.0f;
    s->sol_dry_mass(1, 1) = 130000.0f;  // 1.3 g/cm3 over 10 mm, kg/ha
    s->hru_area_ha(1) = 100.0f;
  }
  std::unique_ptr<State> s;
};

TEST_F(LandBacteria, RainOfATenthOfAnInchWashesTheFoliage) {
  const struct {
    float rain;
    float p_foliage, lp_foliage;  // left on the foliage
  } cases[] = {{2.53f, 1000.0f, 500.0f}, {2.54f, 700.0f, 250.0f}, {30.0f, 700.0f, 250.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rain);
    s->bsn_bactp_washoff_frac = 0.3f;
    s->bsn_bactlp_washoff_frac = 0.5f;
    s->hru_bactp_foliage(1) = 1000.0f;
    s->hru_bactlp_foliage(1) = 500.0f;
    s->hru_bactp_sol(1) = s->hru_bactlp_sol(1) = 0.0f;
    s->hru_day_precip_net = c.rain;
    simulate_bacteria(*s);
    EXPECT_FLOAT_EQ(s->hru_bactp_foliage(1), c.p_foliage);
    EXPECT_FLOAT_EQ(s->hru_bactlp_foliage(1), c.lp_foliage);
    EXPECT_FLOAT_EQ(s->hru_bactp_sol(1), 1000.0f - c.p_foliage);
    EXPECT_FLOAT_EQ(s->hru_bactlp_sol(1), 500.0f - c.lp_foliage);
  }
}

TEST_F(LandBacteria, NetDieOffFollowsTheAirTemperature) {
  const struct {
    float net_rate, air, threshold;
    float left;  // of 1000
  } cases[] = {
      {0.1f, 20.0f, 0.0f, 1000.0f * std::exp(-0.1f)},
      {0.1f, 30.0f, 0.0f, 1000.0f * std::exp(-0.1f * 1.967151f)},  // theta^10
      {-0.1f, 20.0f, 0.0f, 1000.0f * std::exp(0.1f)},              // growth above die-off
      {0.0f, 20.0f, 10.0f, 990.0f},                                // the threshold is taken off
      {2.0f, 20.0f, 100.0f, 0.0f},  // 135 - 100 = 35, below the threshold: emptied
      {0.0f, 20.0f, 500.0f, 500.0f},  // 1000 - 500 = 500, at the threshold, not below it: kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.net_rate << " at " << c.air << ", threshold " << c.threshold);
    s->hru_tmp_av(1) = c.air;
    s->bsn_bactp_min = s->bsn_bactlp_min = c.threshold;
    s->bsn_bactp_net_die_foliage = s->bsn_bactlp_net_die_foliage = c.net_rate;
    s->bsn_bactp_net_die_sol = s->bsn_bactlp_net_die_sol = c.net_rate;
    s->bsn_bactp_net_die_sorbed = s->bsn_bactlp_net_die_sorbed = c.net_rate;
    for (float* pool : {&s->hru_bactp_foliage(1), &s->hru_bactlp_foliage(1), &s->hru_bactp_sol(1),
                        &s->hru_bactlp_sol(1), &s->hru_bactp_sorb(1), &s->hru_bactlp_sorb(1)})
      *pool = 1000.0f;
    simulate_bacteria(*s);
    for (float pool : {s->hru_bactp_foliage(1), s->hru_bactlp_foliage(1), s->hru_bactp_sol(1), s->hru_bactlp_sol(1),
                       s->hru_bactp_sorb(1), s->hru_bactlp_sorb(1)})
      EXPECT_NEAR(pool, c.left, 1e-3f * c.left + 1e-6f);
  }
}

TEST_F(LandBacteria, TinyPoolsAreEmptiedExceptTheLessPersistentOnTheFoliage) {
  for (float* pool : {&s->hru_bactp_foliage(1), &s->hru_bactlp_foliage(1), &s->hru_bactp_sol(1), &s->hru_bactlp_sol(1),
                      &s->hru_bactp_sorb(1), &s->hru_bactlp_sorb(1)})
    *pool = 5e-7f;
  simulate_bacteria(*s);
  EXPECT_EQ(s->hru_bactlp_foliage(1), 5e-7f);
  for (float pool : {s->hru_bactp_foliage(1), s->hru_bactp_sol(1), s->hru_bactlp_sol(1), s->hru_bactp_sorb(1),
                     s->hru_bactlp_sorb(1)})
    EXPECT_EQ(pool, 0.0f);
  // Only a pool below 1e-6 is emptied: one of exactly 1e-6 stays (no die-off today).
  for (float* pool : {&s->hru_bactp_foliage(1), &s->hru_bactp_sol(1), &s->hru_bactlp_sol(1), &s->hru_bactp_sorb(1),
                      &s->hru_bactlp_sorb(1)})
    *pool = 1e-6f;
  simulate_bacteria(*s);
  for (float pool : {s->hru_bactp_foliage(1), s->hru_bactp_sol(1), s->hru_bactlp_sol(1), s->hru_bactp_sorb(1),
                     s->hru_bactlp_sorb(1)})
    EXPECT_EQ(pool, 1e-6f);
}

// Runoff: 20 mm / (1.3 x 10 x 75) of the solution; sediment: the sorbed pool x 2 / 0.013 x
// 0.0001 x 5 t / 100 ha; percolation: 13 mm / (130 x 10) of what the runoff left.
TEST_F(LandBacteria, LossesWithRunoffSedimentAndPercolation) {
  s->hru_bactp_sol(1) = 9750.0f;
  s->hru_bactlp_sol(1) = 975.0f;
  s->hru_bactp_sorb(1) = 13000.0f;
  s->hru_bactlp_sorb(1) = 1300.0f;
  s->hru_surq_gen(1) = 20.0f;
  s->hru_day_enrich_ratio = 2.0f;
  s->hru_sed_yield(1) = 5.0f;
  s->sol_perc(1, 1) = 13.0f;
  simulate_bacteria(*s);
  EXPECT_FLOAT_EQ(s->hru_day_bactp_surq, 200.0f);
  EXPECT_FLOAT_EQ(s->hru_day_bactlp_surq, 20.0f);
  EXPECT_FLOAT_EQ(s->hru_day_bactp_sed, 10.0f);
  EXPECT_FLOAT_EQ(s->hru_day_bactlp_sed, 1.0f);
  EXPECT_FLOAT_EQ(s->hru_day_bactp_perc, 95.5f);
  EXPECT_FLOAT_EQ(s->hru_day_bactlp_perc, 9.55f);
  EXPECT_FLOAT_EQ(s->hru_bactp_sol(1), 9750.0f - 200.0f - 95.5f);
  EXPECT_FLOAT_EQ(s->hru_bactp_sorb(1), 12990.0f);
}

TEST_F(LandBacteria, LossesNeverExceedThePoolsAndErosionNeedsAnEnrichmentRatio) {
  s->hru_bactp_sol(1) = 100.0f;
  s->hru_bactp_sorb(1) = 100.0f;
  s->hru_surq_gen(1) = 5000.0f;  // more than the whole solution pool
  s->hru_sed_yield(1) = 1e6f;
  s->hru_day_enrich_ratio = 0.0f;
  simulate_bacteria(*s);
  EXPECT_FLOAT_EQ(s->hru_day_bactp_surq, 100.0f);
  EXPECT_EQ(s->hru_bactp_sol(1), 0.0f);
  EXPECT_EQ(s->hru_day_bactp_sed, 0.0f);  // no erosion block today: the reset value
  EXPECT_EQ(s->hru_bactp_sorb(1), 100.0f);
  s->hru_day_enrich_ratio = 1.0f;
  simulate_bacteria(*s);
  EXPECT_FLOAT_EQ(s->hru_day_bactp_sed, 100.0f);
  EXPECT_EQ(s->hru_bactp_sorb(1), 0.0f);
}

// The watershed totals of a day at 25 deg C, for an HRU covering a quarter of the watershed,
// worked by hand from the pools (5000 in solution, 8000 sorbed) with theta^5 = 1.07^5 = 1.402552:
// die-off first, then runoff 20 / 975 and percolation 13 / 1300 of what is left in solution,
// sediment 2 / 0.013 x 1e-4 x 5 / 100 of the sorbed pool. The totals then balance the pools.
TEST_F(LandBacteria, TheWatershedTotalsOfADay) {
  s->bsn_bactp_net_die_sol = 0.2f;
  s->bsn_bactlp_net_die_sol = 0.5f;
  s->bsn_bactp_net_die_sorbed = 0.05f;
  s->bsn_bactlp_net_die_sorbed = -0.1f;  // growth counts as negative die-off
  s->hru_tmp_av(1) = 25.0f;
  s->hru_surq_gen(1) = 20.0f;
  s->hru_day_enrich_ratio = 2.0f;
  s->hru_sed_yield(1) = 5.0f;
  s->sol_perc(1, 1) = 13.0f;
  s->hru_wshd_frac(1) = 0.25f;
  struct Totals {
    float diegro_sol, diegro_sorbed, surq, sed, incorp;
  };
  // 0.25 x 5000 (1 - exp(-0.2 theta^5)); 0.25 x 8000 (1 - exp(-0.05 theta^5)); ...
  const Totals want_p{305.7523f, 135.4503f, 19.36918f, 1.434269f, 9.248785f};
  const Totals want_lp{630.0598f, -301.1347f, 12.71672f, 1.770104f, 6.072234f};
  for (int day = 1; day <= 2; ++day) {
    SCOPED_TRACE(day);
    s->hru_bactp_sol(1) = s->hru_bactlp_sol(1) = 5000.0f;
    s->hru_bactp_sorb(1) = s->hru_bactlp_sorb(1) = 8000.0f;
    s->wshd_bactp_diegro_sol = s->wshd_bactlp_diegro_sol = 0.0f;
    s->wshd_bactp_diegro_sorbed = s->wshd_bactlp_diegro_sorbed = 0.0f;
    s->wshd_bactp_surq = s->wshd_bactlp_surq = s->wshd_bactp_sed = s->wshd_bactlp_sed = 0.0f;
    s->wshd_bactp_incorp = s->wshd_bactlp_incorp = 0.0f;
    s->year_index = day;
    s->run_skip_years = 1;
    simulate_bacteria(*s);
    if (day == 1) {  // warm-up: the pools change, the totals do not
      EXPECT_NEAR(s->hru_bactp_sol(1), 3662.519f, 0.01f);
      EXPECT_EQ(s->wshd_bactp_surq + s->wshd_bactp_diegro_sol + s->wshd_bactlp_diegro_sorbed, 0.0f);
      continue;
    }
    const Totals got_p{s->wshd_bactp_diegro_sol, s->wshd_bactp_diegro_sorbed, s->wshd_bactp_surq, s->wshd_bactp_sed,
                       s->wshd_bactp_incorp};
    const Totals got_lp{s->wshd_bactlp_diegro_sol, s->wshd_bactlp_diegro_sorbed, s->wshd_bactlp_surq,
                        s->wshd_bactlp_sed, s->wshd_bactlp_incorp};
    for (const auto& [got, want] : {std::pair{got_p, want_p}, std::pair{got_lp, want_lp}}) {
      EXPECT_NEAR(got.diegro_sol, want.diegro_sol, 2e-3f);
      EXPECT_NEAR(got.diegro_sorbed, want.diegro_sorbed, 2e-3f);
      EXPECT_NEAR(got.surq, want.surq, 1e-4f);
      EXPECT_NEAR(got.sed, want.sed, 1e-5f);
      EXPECT_NEAR(got.incorp, want.incorp, 1e-4f);
    }
    EXPECT_NEAR(s->hru_bactp_sol(1), 3662.519f, 0.01f);
    EXPECT_NEAR(s->hru_bactp_sorb(1), 7452.462f, 0.01f);
    EXPECT_NEAR(s->hru_bactlp_sol(1), 2404.605f, 0.01f);
    EXPECT_NEAR(s->hru_bactlp_sorb(1), 9197.458f, 0.01f);
    // Pools before = pools after + every total, at the HRU's share.
    const float after_p = s->hru_bactp_sol(1) + s->hru_bactp_sorb(1);
    const float out_p = got_p.diegro_sol + got_p.diegro_sorbed + got_p.surq + got_p.sed + got_p.incorp;
    EXPECT_NEAR(0.25f * 13000.0f, 0.25f * after_p + out_p, 13000.0f * 1e-6f);
  }
}

}  // namespace
}  // namespace zelm
