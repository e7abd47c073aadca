// Bacteria on the land: wash-off from the foliage, net die-off, the losses with runoff,
// sediment and percolation, and the watershed totals.
#include <gtest/gtest.h>

#include <cmath>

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

// Every count that leaves the solution and sorbed pools lands in exactly one watershed total:
// pools before = pools after + die-off + runoff + sediment + percolation.
TEST_F(LandBacteria, TheWatershedTotalsBalanceThePools) {
  s->bsn_bactp_net_die_sol = 0.2f;
  s->bsn_bactlp_net_die_sol = 0.5f;
  s->bsn_bactp_net_die_sorbed = 0.05f;
  s->bsn_bactlp_net_die_sorbed = -0.1f;  // growth counts as negative die-off
  s->hru_tmp_av(1) = 25.0f;
  s->hru_surq_gen(1) = 20.0f;
  s->hru_day_enrich_ratio = 2.0f;
  s->hru_sed_yield(1) = 5.0f;
  s->sol_perc(1, 1) = 13.0f;
  s->hru_wshd_frac(1) = 1.0f;
  for (int day = 1; day <= 3; ++day) {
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
    const float after_p = s->hru_bactp_sol(1) + s->hru_bactp_sorb(1);
    const float after_lp = s->hru_bactlp_sol(1) + s->hru_bactlp_sorb(1);
    if (day == 1) {  // warm-up: the pools change, the totals do not
      EXPECT_LT(after_p, 13000.0f);
      EXPECT_EQ(s->wshd_bactp_surq + s->wshd_bactp_diegro_sol + s->wshd_bactlp_diegro_sorbed, 0.0f);
      continue;
    }
    const float out_p = s->wshd_bactp_diegro_sol + s->wshd_bactp_diegro_sorbed + s->wshd_bactp_surq +
                        s->wshd_bactp_sed + s->wshd_bactp_incorp;
    const float out_lp = s->wshd_bactlp_diegro_sol + s->wshd_bactlp_diegro_sorbed + s->wshd_bactlp_surq +
                         s->wshd_bactlp_sed + s->wshd_bactlp_incorp;
    EXPECT_NEAR(13000.0f, after_p + out_p, 13000.0f * 1e-6f);
    EXPECT_NEAR(13000.0f, after_lp + out_lp, 13000.0f * 1e-6f);
    EXPECT_LT(s->wshd_bactlp_diegro_sorbed, 0.0f);
    EXPECT_FLOAT_EQ(s->wshd_bactp_surq, s->hru_day_bactp_surq);
    EXPECT_FLOAT_EQ(s->wshd_bactp_incorp, s->hru_day_bactp_perc);
  }
}

}  // namespace
}  // namespace zelm
