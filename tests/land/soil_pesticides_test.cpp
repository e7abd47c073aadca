// Pesticides on the foliage and in the soil: wash-off, decay, movement with the water and
// the sorbed load on eroded soil.
#include <gtest/gtest.h>

#include <cmath>

#include "crop/plant_day.hpp"
#include "../support/small_store.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// One HRU of 100 ha with three layers (10, 300 and 1000 mm) and two pesticides in use,
// records 2 and 3.
class SoilPesticides : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelDimensions d = testing::unit_dimensions();
    d.pesticide_use_count = 3;
    d.pesticide_max_id = 3;
    d.layer_slots = 7;
    s = testing::allocated_store(d);
    s->current_hru = 1;
    s->year_index = 1;  // no warm-up
    s->hru_pest_flag(1) = 1;
    s->hru_area_ha(1) = 100.0f;
    s->hru_wshd_frac(1) = 1.0f;
    s->hru_layer_count(1) = 3;
    s->bsn_pst_perco_coef = 0.5f;
    s->pst_used_count = 2;
    s->pst_used_list(1) = 2;
    s->pst_used_list(2) = 3;
    const float depth[] = {10.0f, 300.0f, 1000.0f}, ul[] = {5.0f, 120.0f, 250.0f};
    for (int l = 1; l <= 3; ++l) {
      s->sol_depth_mm(l, 1) = depth[l - 1];
      s->sol_bulk_density(l, 1) = 1.3f;
      s->sol_ul(l, 1) = ul[l - 1];
      for (int k = 1; k <= 2; ++k) s->sol_pst_kd(k, l, 1) = 1.0f;
    }
    for (int r = 2; r <= 3; ++r) {
      s->pst_washoff_frac(r) = 0.4f;
      s->pst_soil_decay_factor(r) = 0.9f;
      s->pst_foliage_decay_factor(r) = 0.8f;
      s->pst_solubility_mgl(r) = 100.0f;
    }
  }
  float profile(int k) const {
    float sum = 0.0f;
    for (int l = 1; l <= 3; ++l) sum += s->sol_pst_kgha(k, l, 1);
    return sum;
  }
  std::unique_ptr<State> s;
};

TEST_F(SoilPesticides, RainWashesFoliageIntoTheTopLayer) {
  s->hru_pst_on_plant(1, 1) = 1.0f;
  s->hru_pst_on_plant(2, 1) = 9e-5f;  // too little to wash
  wash_off_pesticides(*s);
  EXPECT_FLOAT_EQ(s->hru_pst_on_plant(1, 1), 0.6f);
  EXPECT_FLOAT_EQ(s->sol_pst_kgha(1, 1, 1), 0.4f);
  EXPECT_EQ(s->hru_pst_on_plant(2, 1), 9e-5f);
  EXPECT_EQ(s->sol_pst_kgha(2, 1, 1), 0.0f);
  s->hru_pst_on_plant(2, 1) = 1e-4f;  // the least amount itself washes
  wash_off_pesticides(*s);
  EXPECT_FLOAT_EQ(s->hru_pst_on_plant(2, 1), 0.6e-4f);
}

// Decay keeps 0.9 in the soil and 0.8 on the foliage; the total counts what is lost, after
// the warm-up years like the applications.
TEST_F(SoilPesticides, DecayAboveTheLeastAmount) {
  s->year_index = 3;
  s->run_skip_years = 2;
  s->hru_wshd_frac(1) = 0.25f;
  s->sol_pst_kgha(1, 1, 1) = 1.0f;
  s->sol_pst_kgha(1, 2, 1) = 0.5f;
  s->sol_pst_kgha(1, 3, 1) = 9.9e-5f;  // below 1e-4: kept
  s->hru_pst_on_plant(1, 1) = 2.0f;
  s->hru_pst_on_plant(2, 1) = 1e-4f;  // at 1e-4: decays
  decay_pesticides(*s);
  EXPECT_FLOAT_EQ(s->sol_pst_kgha(1, 1, 1), 0.9f);
  EXPECT_FLOAT_EQ(s->sol_pst_kgha(1, 2, 1), 0.45f);
  EXPECT_EQ(s->sol_pst_kgha(1, 3, 1), 9.9e-5f);
  EXPECT_FLOAT_EQ(s->hru_pst_on_plant(1, 1), 1.6f);
  EXPECT_FLOAT_EQ(s->hru_pst_on_plant(2, 1), 0.8e-4f);
  EXPECT_FLOAT_EQ(s->wshd_pst_decay(1), (0.1f + 0.05f + 0.4f) * 0.25f);
  EXPECT_NEAR(s->wshd_pst_decay(2), 0.2e-4f * 0.25f, 1e-10f);

  s->year_index = 2;  // a warm-up year: the pools decay, the total stays
  decay_pesticides(*s);
  EXPECT_FLOAT_EQ(s->sol_pst_kgha(1, 1, 1), 0.81f);
  EXPECT_FLOAT_EQ(s->wshd_pst_decay(1), (0.1f + 0.05f + 0.4f) * 0.25f);
}

TEST_F(SoilPesticides, WithoutTheFlagOrARecordNothingIsTouched) {
  s->sol_pst_kgha(1, 1, 1) = 1.0f;
  s->hru_pst_on_plant(1, 1) = 1.0f;
  s->hru_surq_gen(1) = 10.0f;
  s->hru_sed_yield(1) = 50.0f;
  s->hru_day_enrich_ratio = 2.0f;
  for (int flag_case = 0; flag_case < 2; ++flag_case) {
    if (flag_case == 0) {
      s->hru_pest_flag(1) = 0;
    } else {
      s->hru_pest_flag(1) = 1;
      s->pst_used_list(1) = 0;  // a position without a record
    }
    wash_off_pesticides(*s);
    decay_pesticides(*s);
    move_pesticides_in_soil(*s);
    compute_sediment_pesticide(*s);
    EXPECT_EQ(s->sol_pst_kgha(1, 1, 1), 1.0f);
    EXPECT_EQ(s->hru_pst_on_plant(1, 1), 1.0f);
    EXPECT_EQ(s->hru_pest_surq(1, 1), 0.0f);
    EXPECT_EQ(s->hru_pest_sed(1, 1), 0.0f);
  }
}

// Top layer: z = 1 x 1.3 x 10 + 5 = 18 mm; 15 mm of water moves 1 - e^(-15/18) = 0.5654 of
// 1 kg/ha into (10 + 1) x 0.5 + 4 = 9.5 mm, c = 0.059516 kg/ha per mm. Percolation takes
// 4c, runoff 0.5c x 10, lateral flow 0.5c x 1. With a solubility of 1 mg/L, c = 0.01.
TEST_F(SoilPesticides, MovementOfTheTopLayerAndTheSolubilityCap) {
  const struct {
    float solubility;
    float perc, runoff, lateral;
  } cases[] = {{100.0f, 0.238064f, 0.297580f, 0.0297580f}, {1.0f, 0.04f, 0.05f, 0.005f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.solubility);
    SetUp();
    s->pst_solubility_mgl(2) = c.solubility;
    s->hru_layer_count(1) = 1;
    s->hru_surq_gen(1) = 10.0f;
    s->sol_perc(1, 1) = 4.0f;
    s->sol_latq(1, 1) = 1.0f;
    s->sol_pst_kgha(1, 1, 1) = 1.0f;
    move_pesticides_in_soil(*s);
    EXPECT_FLOAT_EQ(s->hru_pst_layer1_zdb(1, 1), 18.0f);
    EXPECT_NEAR(s->hru_day_pest_perc(1), c.perc, 1e-6f);
    EXPECT_NEAR(s->hru_pest_surq(1, 1), c.runoff, 1e-6f);
    EXPECT_NEAR(s->hru_day_pest_latq(1), c.lateral, 1e-6f);
    EXPECT_NEAR(s->sol_pst_kgha(1, 1, 1), 1.0f - c.perc - c.runoff - c.lateral, 1e-6f);
  }
}

// Below the top layer the water carries the dissolved share without the runoff coefficient:
// layer 2 (290 mm, Kd 1, bulk density 1.3, 120 mm of saturation water) holds zdb = 1 x 1.3 x
// 290 + 120 = 497 mm; 10 mm moving take 1 - exp(-10 / 497) of its 1 kg/ha at 0.0019920 kg/ha
// per mm: 8 mm percolate into layer 3 and 2 mm flow out laterally. A single millimetre
// percolating takes 1 - exp(-1 / 497) = 0.0020101.
TEST_F(SoilPesticides, MovementOutOfADeeperLayer) {
  struct Case {
    float perc, latq, leached, lateral;
  };
  for (const Case c : {Case{8.0f, 2.0f, 0.01593572f, 0.00398393f}, Case{1.0f, 0.0f, 0.00201006f, 0.0f}}) {
    SCOPED_TRACE(c.perc);
    SetUp();
    s->sol_perc(2, 1) = c.perc;
    s->sol_latq(2, 1) = c.latq;
    s->sol_pst_kgha(1, 2, 1) = 1.0f;
    move_pesticides_in_soil(*s);
    EXPECT_NEAR(s->sol_pst_kgha(1, 3, 1), c.leached, 1e-7f);
    EXPECT_NEAR(s->hru_day_pest_latq(1), c.lateral, 1e-7f);
    EXPECT_NEAR(s->sol_pst_kgha(1, 2, 1), 1.0f - c.leached - c.lateral, 1e-6f);
  }
}

TEST_F(SoilPesticides, NoMovementBelowTheLeastAmountOrWithoutMovingWater) {
  const struct {
    float amount, surq, perc, latq;
  } cases[] = {{9.9e-5f, 10.0f, 4.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    SetUp();
    s->hru_surq_gen(1) = c.surq;
    for (int l = 1; l <= 3; ++l) {
      s->sol_perc(l, 1) = c.perc;
      s->sol_latq(l, 1) = c.latq;
      s->sol_pst_kgha(1, l, 1) = c.amount;
    }
    move_pesticides_in_soil(*s);
    for (int l = 1; l <= 3; ++l) EXPECT_EQ(s->sol_pst_kgha(1, l, 1), c.amount) << l;
    EXPECT_EQ(s->hru_day_pest_perc(1), 0.0f);
    EXPECT_EQ(s->hru_pest_surq(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(s->hru_pst_layer1_zdb(1, 1), 18.0f);  // set whether or not anything moves
  }
}

// The sorbed load: 0.001 x 20 t x (100 x 1 x 0.5 / 18) x ratio / 100 ha, with the top-layer
// depth of the day's movement (18 mm, not the 1 mm left from an earlier day); the pesticide's
// own ratio overrides the day's. A large load takes the whole top layer and no more.
TEST_F(SoilPesticides, SedimentLoadUsesTodaysTopLayerDepth) {
  const struct {
    float own_ratio, sediment;
    float load;
  } cases[] = {{0.0f, 20.0f, 0.001f * 20.0f * (100.0f * 0.5f / 18.0f) * 3.0f / 100.0f},
               {1.5f, 20.0f, 0.001f * 20.0f * (100.0f * 0.5f / 18.0f) * 1.5f / 100.0f},
               {0.0f, 1e5f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.own_ratio);
    SetUp();
    s->hru_pst_layer1_zdb(1, 1) = 1.0f;
    s->hru_pst_enrich_ratio(1, 1) = c.own_ratio;
    s->hru_day_enrich_ratio = 3.0f;
    s->hru_sed_yield(1) = c.sediment;
    s->sol_pst_kgha(1, 1, 1) = 0.5f;
    move_pesticides_in_soil(*s);  // no water moves: the amount stays, the depth is set
    compute_sediment_pesticide(*s);
    EXPECT_NEAR(s->hru_pest_sed(1, 1), c.load, 1e-6f);
    EXPECT_NEAR(s->sol_pst_kgha(1, 1, 1), 0.5f - c.load, 1e-6f);
  }
}

// A day of the chain's four steps over three layers and two pesticides: what the soil and
// foliage held = what they hold + decayed + runoff + lateral flow + leached + sediment.
TEST_F(SoilPesticides, ADayBalancesThePesticide) {
  s->hru_surq_gen(1) = 12.0f;
  const float perc[] = {20.0f, 8.0f, 3.0f}, latq[] = {0.5f, 2.0f, 1.0f};
  for (int l = 1; l <= 3; ++l) {
    s->sol_perc(l, 1) = perc[l - 1];
    s->sol_latq(l, 1) = latq[l - 1];
    s->sol_pst_kgha(1, l, 1) = 0.8f / static_cast<float>(l);
    s->sol_pst_kgha(2, l, 1) = 0.05f;
  }
  s->pst_solubility_mgl(3) = 2.0f;  // the second pesticide is held to its solubility
  s->hru_pst_on_plant(1, 1) = 1.2f;
  s->hru_pst_on_plant(2, 1) = 0.3f;
  s->hru_sed_yield(1) = 40.0f;
  s->hru_day_enrich_ratio = 2.0f;
  float before[3];
  for (int k = 1; k <= 2; ++k) before[k] = profile(k) + s->hru_pst_on_plant(k, 1);
  wash_off_pesticides(*s);
  decay_pesticides(*s);
  move_pesticides_in_soil(*s);
  compute_sediment_pesticide(*s);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const float after = profile(k) + s->hru_pst_on_plant(k, 1);
    const float out = s->wshd_pst_decay(k) + s->hru_pest_surq(k, 1) + s->hru_day_pest_latq(k) +
                      s->hru_day_pest_perc(k) + s->hru_pest_sed(k, 1);
    EXPECT_GT(s->hru_pest_surq(k, 1), 0.0f);
    EXPECT_GT(s->hru_day_pest_perc(k), 0.0f);
    EXPECT_GT(s->hru_pest_sed(k, 1), 0.0f);
    EXPECT_NEAR(before[k], after + out, 1e-6f * before[k]);
  }
}

}  // namespace
}  // namespace zelm
