// Chlorophyll-a, CBOD and dissolved oxygen of an HRU's water yield.
#include <gtest/gtest.h>

#include <cmath>

#include "crop/plant_day.hpp"
#include "land/subbasin_command.hpp"
#include "land_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

class HruWaterQuality : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::land_store();
    s->wq_hru_chla_coef = 40.0f;
    s->hru_tmp_av(1) = 20.0f;  // water at 20 deg C
    s->hru_wyld(1) = 10.0f;
    s->hru_orgn(1) = 0.5f;
    s->hru_no3_surq(1) = 0.3f;
    s->sol_org_c_pct(1, 1) = 2.0f;
    s->hru_day_enrich_ratio = 1.5f;
    s->hru_sed_yield(1) = 10.0f;  // t from 1 km2
  }
  std::unique_ptr<State> s;
};

// chl-a = 40 x 0.8 kg/ha x 100 / 10 mm; C = 0.02 x 1.5 x 10 t x 1000 = 300 kg, so
// CBOD = 2.7 x 300 / (10 mm x 1 km2) = 81 mg/L; oxygen = e^-8.1 of saturation at 20 deg C.
TEST_F(HruWaterQuality, ConcentrationsOfAnErodingDay) {
  for (int model : {0, 1, 2}) {
    SCOPED_TRACE(model);
    s->bsn_carbon_model = model;
    s->sedc(1) = 3.0f;  // kg C/ha over 100 ha: the same 300 kg under the multi-pool model
    compute_hru_water_quality(*s);
    EXPECT_FLOAT_EQ(s->hru_chla(1), 320.0f);
    EXPECT_NEAR(s->hru_cbod(1), 81.0f, 1e-3f);
    EXPECT_NEAR(s->disox_saturation, 9.092f, 0.001f);
    EXPECT_NEAR(s->hru_disox(1), std::exp(-8.1) * 9.0925, 1e-5);
  }
}

TEST_F(HruWaterQuality, TheOxygenDemandSpreadsOverTheHrusWater) {
  // The same 300 kg of carbon in 10 mm off 2 km2: CBOD = 2.7 x 300 / (10 x 2) = 40.5 mg/L,
  // oxygen e^-4.05 of the 9.0925 mg/L saturation at 20 deg C (Standard Methods, 4500-O).
  s->hru_area_km2(1) = 2.0f;
  s->hru_area_ha(1) = 200.0f;
  for (int model : {0, 2}) {
    SCOPED_TRACE(model);
    s->bsn_carbon_model = model;
    s->sedc(1) = 1.5f;  // kg C/ha over 200 ha
    compute_hru_water_quality(*s);
    EXPECT_NEAR(s->hru_cbod(1), 40.5f, 1e-3f);
    EXPECT_NEAR(s->hru_disox(1), std::exp(-4.05) * 9.0925, 2e-5);
  }
}

TEST_F(HruWaterQuality, UnderTheMultiPoolModelTheCarbonComesFromTheSedimentCarbonAlone) {
  s->bsn_carbon_model = 2;
  s->sedc(1) = 0.0f;  // the soil's carbon and the enrichment do not count
  compute_hru_water_quality(*s);
  EXPECT_EQ(s->hru_cbod(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_disox(1), s->disox_saturation);
}

TEST_F(HruWaterQuality, NoWaterYieldGivesNoConcentrations) {
  for (float yield : {0.0001f, 0.0f, -1.0f}) {
    SCOPED_TRACE(yield);
    s->hru_chla(1) = s->hru_cbod(1) = s->hru_disox(1) = 7.0f;
    s->disox_saturation = 0.0f;  // as the HRU's day began
    s->hru_wyld(1) = yield;
    compute_hru_water_quality(*s);
    EXPECT_EQ(s->hru_chla(1), 0.0f);
    EXPECT_EQ(s->hru_cbod(1), 0.0f);
    EXPECT_EQ(s->hru_disox(1), 0.0f);
    EXPECT_EQ(s->disox_saturation, 0.0f);
  }
  s->hru_wyld(1) = 0.00011f;  // just above: concentrations again
  compute_hru_water_quality(*s);
  EXPECT_GT(s->hru_chla(1), 0.0f);
  EXPECT_GT(s->disox_saturation, 0.0f);
}

TEST_F(HruWaterQuality, NoSedimentGivesNoOxygenDemandAndSaturatedWater) {
  s->hru_sed_yield(1) = 0.0f;
  // Water at 5 + 0.75 x air: 20, 5 and 27.5 deg C. Saturation by the APHA equation of Benson
  // and Krause with its leading constant taken as -139.34410 (short script); Standard Methods,
  // table 4500-O:I, gives 9.092 and 12.770 mg/L at 20 and 5 deg C.
  struct Case {
    float air, saturation;
  };
  for (const Case c : {Case{20.0f, 9.092517f}, Case{0.0f, 12.771128f}, Case{30.0f, 7.897670f}}) {
    SCOPED_TRACE(c.air);
    s->hru_tmp_av(1) = c.air;
    compute_hru_water_quality(*s);
    EXPECT_EQ(s->hru_cbod(1), 0.0f);
    EXPECT_NEAR(s->disox_saturation, c.saturation, 2e-5f);
    EXPECT_EQ(s->hru_disox(1), s->disox_saturation);
  }
}

TEST_F(HruWaterQuality, FreezingAirGivesWaterAtATenthOfADegree) {
  const float at_floor = 14.579691f;  // the same equation at 0.1 deg C
  for (float air : {-6.54f, -10.0f, -40.0f}) {
    SCOPED_TRACE(air);
    s->hru_tmp_av(1) = air;
    compute_hru_water_quality(*s);
    EXPECT_NEAR(s->disox_saturation, at_floor, 2e-5f);
  }
  s->hru_tmp_av(1) = -6.53f;  // water at 0.1025 deg C: slightly less oxygen dissolves
  compute_hru_water_quality(*s);
  EXPECT_LT(s->disox_saturation, at_floor);
  EXPECT_NEAR(s->disox_saturation, 14.578662f, 2e-5f);
}

// The day chain gives the routine the day's own water yield: here ground water alone, 5 mm
// today after a dry yesterday, and none today after a wet yesterday.
TEST(HruWaterQualityInTheChain, TheConcentrationsFollowTodaysWaterYield) {
  const struct {
    float yesterday_yield, gw_today;
    bool oxygen_today;
  } cases[] = {{0.0f, 5.0f, true}, {10.0f, 0.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gw_today);
    auto s = testing::land_store();
    s->hru_tmp_av(1) = 20.0f;
    s->hru_wyld(1) = c.yesterday_yield;
    s->hru_gw_q(1) = c.gw_today;  // the aquifer keeps yesterday's flow: no recession
    s->hru_gw_alpha_fact(1) = 1.0f;
    s->hru_sa_st(1) = 1000.0f;
    execute_subbasin_command(*s);
    ASSERT_NEAR(s->hru_wyld(1), c.gw_today, 1e-4f);
    if (c.oxygen_today) {
      EXPECT_NEAR(s->hru_disox(1), 9.092517f, 1e-4f);  // saturated at 20 deg C: no sediment, no demand
      EXPECT_GT(s->sub_disox(1), 0.0f);
    } else {
      EXPECT_EQ(s->hru_disox(1), 0.0f);
    }
  }
}

}  // namespace
}  // namespace zelm
