// Transmission losses, erosivity, sub-daily erosion, the cover factor, MUSLE and enrichment.
#include <gtest/gtest.h>

#include <cmath>

#include "../input/hru_fixture.hpp"
#include "land/soil_column.hpp"
#include "land_fixture.hpp"
#include "weather/random_streams.hpp"

namespace zelm {
namespace {

class Erosion : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 1});
    s->hru_subbasin(1) = 1;
    s->hru_area_km2(1) = 0.5f;
    s->hru_area_ha(1) = 50.0f;
    s->rch_width_m(1, 1) = 2.0f;
    s->hru_trib_len_km(1) = 1.0f;
  }
  std::unique_ptr<State> s;
};

TEST_F(Erosion, TransmissionLossesKeepTheWater) {
  struct Case {
    const char* name;
    float k, runoff, peak;
    bool all_lost;
    float width = 2.0f, length = 1.0f;
  };
  for (const Case c : {Case{"no conductivity", 0.0f, 10.0f, 0.5f, false}, Case{"moderate", 5.0f, 10.0f, 0.5f, false},
                       // a = 2.6466 K dur / vo = 2.6466 K / (3600 peak) is 73: the whole volume is lost
                       Case{"slow runoff, leaky bed", 100.0f, 0.05f, 0.001f, true},
                       // a = 0.008822, bx = 0.019672: x = -bx x 100 m x 20 km = -39.3, past -30
                       Case{"wide, long tributary", 6.0f, 10.0f, 0.5f, true, 100.0f, 20.0f}}) {
    SCOPED_TRACE(c.name);
    s->rch_width_m(1, 1) = c.width;
    s->hru_trib_len_km(1) = c.length;
    s->rch_eff_cond(1, 1) = c.k;
    s->hru_day_surq_cnt = c.runoff;
    s->peak_rate = c.peak;
    s->hru_day_tloss = 0.0f;
    reduce_runoff_by_transmission_loss(*s);
    EXPECT_NEAR(s->hru_day_surq_cnt + s->hru_day_tloss, c.runoff, 1e-5f);
    EXPECT_GE(s->hru_day_tloss, 0.0f);
    if (c.k == 0.0f) {
      EXPECT_EQ(s->hru_day_tloss, 0.0f);
      EXPECT_EQ(s->peak_rate, 0.5f);
    } else if (c.all_lost) {
      EXPECT_EQ(s->hru_day_surq_cnt, 0.0f);
      EXPECT_EQ(s->peak_rate, 0.0f);
    } else {
      EXPECT_GT(s->hru_day_tloss, 0.0f);
      EXPECT_GT(s->hru_day_surq_cnt, 0.0f);
      EXPECT_LT(s->peak_rate, 0.5f);
    }
  }
}

TEST_F(Erosion, MusleUnderSnow) {
  s->hru_usle_c(1) = 0.2f;
  s->hru_usle_mult(1) = 3.0f;
  s->hru_surq_gen(1) = 20.0f;
  s->peak_rate = 2.0f;
  s->hru_sed_clay_frac(1) = 0.3f;
  compute_musle_sediment(*s, 0);
  const float bare = s->hru_sed_yield(1);
  EXPECT_NEAR(bare, std::pow(20.0f * 2.0f * 1000.0f * 0.5f, 0.56f) * 0.6f, 1e-3f * bare);
  EXPECT_FLOAT_EQ(s->hru_sed_clay(1), 0.3f * bare);
  // Each class takes its own share.
  s->hru_sed_sand_frac(1) = 0.1f;
  s->hru_sed_silt_frac(1) = 0.2f;
  s->hru_sed_smag_frac(1) = 0.25f;
  s->hru_sed_lag_frac(1) = 0.15f;
  compute_musle_sediment(*s, 0);
  EXPECT_FLOAT_EQ(s->hru_sed_sand(1), 0.1f * bare);
  EXPECT_FLOAT_EQ(s->hru_sed_silt(1), 0.2f * bare);
  EXPECT_FLOAT_EQ(s->hru_sed_smag(1), 0.25f * bare);
  EXPECT_FLOAT_EQ(s->hru_sed_lag(1), 0.15f * bare);
  // The second variant scales the yield by the ratio of the times of concentration.
  s->run_variant = 2;
  s->hru_tc_ratio_fact(1) = 0.5f;
  compute_musle_sediment(*s, 0);
  EXPECT_FLOAT_EQ(s->hru_sed_yield(1), 0.5f * bare);
  s->run_variant = 0;
  struct Case {
    float snow, yield;
  };
  for (const Case c : {Case{25.4f, bare / std::exp(3.0f)}, Case{100.0f, bare / std::exp(300.0f / 25.4f)}, Case{100.1f, 0.0f}}) {
    SCOPED_TRACE(c.snow);
    s->hru_sno(1) = c.snow;
    compute_musle_sediment(*s, 0);
    EXPECT_NEAR(s->hru_sed_yield(1), c.yield, 1e-4f * c.yield);
  }
}

TEST_F(Erosion, EnrichmentRatioCapAndDiluteRunoff) {
  struct Case {
    float yield, runoff, ratio;
  };
  // cy = 0.1 x Y / (50 ha x q): 2e-4 gives 0.78 x cy^-0.2468 = 6.4, capped at 3.5; 1.0 gives 0.78.
  // 1.2e-4 t stays, though too little to enrich (cy = 2.4e-8).
  for (const Case c : {Case{1.0f, 10.0f, 3.5f}, Case{5000.0f, 10.0f, 0.78f}, Case{5e-5f, 10.0f, 0.0f},
                       Case{1.2e-4f, 10.0f, 0.0f},
                       Case{500.0f, 10.0f, 1.376875f}}) {  // cy = 0.1: 0.78 x 0.1^-0.2468
    SCOPED_TRACE(c.yield);
    s->hru_sed_yield(1) = c.yield;
    s->hru_sed_silt(1) = 0.5f * c.yield;
    s->hru_surq_gen(1) = c.runoff;
    compute_enrichment_ratio(*s);
    EXPECT_NEAR(s->hru_day_enrich_ratio, c.ratio, 1e-4f);
    if (c.yield < 1e-4f) {
      EXPECT_EQ(s->hru_sed_yield(1), 0.0f);
      EXPECT_EQ(s->hru_sed_silt(1), 0.0f);
    } else {
      EXPECT_EQ(s->hru_sed_yield(1), c.yield);
    }
  }
}

TEST_F(Erosion, CoverFactorWithAndWithoutLandCover) {
  struct Case {
    int plant;
    float cover, c;
  };
  s->plt_ln_min_usle_c(1) = std::log(0.03f);
  for (const Case c : {Case{0, 0.0f, 0.8f}, Case{0, 1000.0f, std::exp(-0.2231f * std::exp(-1.15f))},
                       Case{1, 0.0f, std::exp(-0.2231f)},
                       Case{1, 1000.0f, std::exp((-0.2231f - std::log(0.03f)) * std::exp(-1.15f) + std::log(0.03f))}}) {
    SCOPED_TRACE(c.plant);
    s->hru_plant_id(1) = c.plant;
    s->hru_soil_cover_kgha(1) = c.cover;
    compute_usle_c_factor(*s);
    EXPECT_NEAR(s->hru_usle_c(1), c.c, 1e-5f);
  }
  // The residue-and-canopy method falls with leaves and residue.
  s->bsn_usle_c_method = 1;
  s->bsn_usle_c_residue_coef = 3e-4f;
  s->hru_soil_cover_kgha(1) = 0.0f;
  compute_usle_c_factor(*s);
  EXPECT_FLOAT_EQ(s->hru_usle_c(1), 1.0f);
  s->hru_lai(1) = 3.0f;
  s->hru_soil_cover_kgha(1) = 2000.0f;
  compute_usle_c_factor(*s);
  EXPECT_LT(s->hru_usle_c(1), 0.6f);
  EXPECT_GT(s->hru_usle_c(1), 0.0f);
}

TEST_F(Erosion, SubdailySplashAndFlowDetachment) {
  s->dim.steps_per_day = 2;
  s->run_step_minutes = 60;
  s->sol_clay_pct(1, 1) = 20.0f;
  s->sol_silt_pct(1, 1) = 40.0f;
  s->hru_slope(1) = 0.05f;
  s->hru_usle_k(1) = 0.3f;
  s->bsn_flow_detach_coef = 0.1f;
  s->bsn_flow_detach_adj = 1.0f;
  s->bsn_flow_detach_exp = 1.5f;
  s->sub_sed_delivery_ratio(1) = 1.0f;
  s->hru_step_precip(1, 1) = s->hru_step_precip(2, 1) = 20.0f;  // 20 mm/h: drops of 0.32 mm
  s->hru_day_step_surq(1) = 0.5f;                                // below 3 drop diameters: splash
  s->hru_day_step_surq(2) = 2.0f;                                // above: flow detachment only
  s->bsn_rain_runoff_route_option = 3;
  compute_subdaily_erosion(*s);
  const float hourly[] = {s->hru_step_sed_t(1, 1), s->hru_step_sed_t(2, 1)};
  s->bsn_splash_depth_coef = 0.0f;
  s->bsn_flow_detach_coef = 0.0f;  // splash alone
  compute_subdaily_erosion(*s);
  EXPECT_GT(s->hru_step_sed_t(1, 1), 0.0f);
  EXPECT_EQ(s->hru_step_sed_t(2, 1), 0.0f);
  // Daily-rain option: the detachment factor 24000 x area against 16.667 x area x 60 min.
  s->bsn_flow_detach_coef = 0.1f;
  s->bsn_rain_runoff_route_option = 1;
  compute_subdaily_erosion(*s);
  EXPECT_NEAR(s->hru_step_sed_t(2, 1), hourly[1] * 24000.0f / (16.667f * 60.0f), 1e-3f * s->hru_step_sed_t(2, 1));
  EXPECT_GT(hourly[0], 0.0f);
}

TEST_F(Erosion, TransmissionLossOfAModerateEvent) {
  {
    // 2 mm at 0.1 m3/s over the same bed: vo = 1000 m3, a = 0.1470333, bx = 0.3530573,
    // b = 0.8409908, bxx = 0.4935582, axx = -39.95385 m3: (bxx vo + axx) / 500 = 0.9072086 mm
    // are left, and the peak (axx - (1 - bxx) vo) / 10000 + bxx x 0.1 is below 0: none.
    s->rch_eff_cond(1, 1) = 20.0f;
    s->hru_day_surq_cnt = 2.0f;
    s->peak_rate = 0.1f;
    reduce_runoff_by_transmission_loss(*s);
    EXPECT_NEAR(s->hru_day_surq_cnt, 0.9072086f, 2e-6f);
    EXPECT_NEAR(s->hru_day_tloss, 1.0927914f, 2e-6f);
    EXPECT_EQ(s->peak_rate, 0.0f);
  }
  // 10 mm off 0.5 km2 at 0.5 m3/s over a bed of 20 mm/h, 2 m wide and 1 km long, by hand:
  // vo = 5000 m3, duration 2.77778 h, a = 2.6466 x 20 x 2.77778 / 5000 = 0.0294067,
  // bx = -2.22 ln(1 - a) = 0.0662619, b = e^(-0.4905 bx) = 0.968021, bxx = e^(-2 bx) = 0.875882,
  // axx = -0.2258 x 20 x 2.77778 / (1 - b) x (1 - bxx) = -48.68795 m3.
  s->rch_eff_cond(1, 1) = 20.0f;
  s->hru_day_surq_cnt = 10.0f;
  s->peak_rate = 0.5f;
  reduce_runoff_by_transmission_loss(*s);
  EXPECT_NEAR(s->hru_day_surq_cnt, 8.661445f, 2e-5f);  // (bxx vo + axx) / 500
  EXPECT_NEAR(s->hru_day_tloss, 1.338555f, 2e-5f);
  EXPECT_NEAR(s->peak_rate, 0.3710133f, 2e-6f);  // (axx - (1 - bxx) vo) / 10000 + bxx x 0.5
}

TEST_F(Erosion, SplashAndFlowDetachmentValuesOfAStep) {
  // Loam-like surface (20 % clay, 40 % silt, 40 % sand): splash factor 2. One-hour steps of 20 mm:
  // drops 0.188 x 20^0.182 = 0.324299 mm, direct energy 8.95 + 8.44 log10 20 = 19.93069, leaf drip
  // 15.8 sqrt(0.5 x 2) - 5.87 = 9.93; half the rain (LAI 0.5) through the leaves:
  // splash = (20 / 3600) x (0.5 x 19.93069 + 0.5 x 9.93) x 0.001 x 2 x e^(-0.5) x 0.5 = 5.030952e-5 t.
  // Detachment 11.02 x 0.1 x 0.3 x 0.8 x (q x 0.05 x 9.807)^1.5 x 16.667 x 0.5 x 60:
  // 16.054094 t at 0.5 mm, 128.43275 t at 2 mm (over 3 drop diameters: no splash). Delivery 0.8.
  s->dim.steps_per_day = 2;
  s->run_step_minutes = 60;
  s->bsn_rain_runoff_route_option = 3;
  s->sol_clay_pct(1, 1) = 20.0f;
  s->sol_silt_pct(1, 1) = 40.0f;
  s->hru_slope(1) = 0.05f;
  s->hru_usle_k(1) = 0.3f;
  s->hru_plant_id(1) = 0;
  s->hru_soil_cover_kgha(1) = 0.0f;  // cover factor 0.8
  s->hru_lai(1) = 0.5f;
  s->hru_canopy_height(1) = 2.0f;
  s->bsn_splash_depth_coef = 1000.0f;
  s->bsn_flow_detach_adj = 1.0f;
  s->bsn_flow_detach_exp = 1.5f;
  s->sub_sed_delivery_ratio(1) = 0.8f;
  s->hru_step_precip(1, 1) = s->hru_step_precip(2, 1) = 20.0f;
  s->hru_day_step_surq(1) = 0.5f;
  s->hru_day_step_surq(2) = 2.0f;
  struct Case {
    const char* name;
    float detach_coef, impervious, step1, step2;
  };
  for (const Case c : {Case{"splash alone", 0.0f, 0.0f, 4.024762e-5f, 0.0f},  // 0.8 x 5.030952e-5
                       Case{"splash and detachment", 0.1f, 0.0f, 12.843315f, 102.746202f},
                       // both act on the pervious 60 % alone
                       Case{"40 % impervious", 0.1f, 0.4f, 7.705989f, 61.647721f}}) {
    SCOPED_TRACE(c.name);
    s->bsn_flow_detach_coef = c.detach_coef;
    s->hru_urban_type(1) = c.impervious > 0.0f ? 1 : 0;
    s->urb_impervious_frac(1) = c.impervious;
    compute_subdaily_erosion(*s);
    EXPECT_NEAR(s->hru_step_sed_t(1, 1), c.step1, 2e-5f * c.step1);
    EXPECT_NEAR(s->hru_step_sed_t(2, 1), c.step2, 2e-5f * c.step2);
  }
  // A drizzle of 0.5 mm/h still splashes: drops 0.188 x 0.5^0.182 = 0.165718 mm, energy
  // 8.95 + 8.44 log10 0.5 = 6.409307; over 0.1 mm of runoff (e^(-0.1)):
  // (0.5 / 3600) x (0.5 x 6.409307 + 0.5 x 9.93) x 0.001 x 2 x e^(-0.1) x 0.5 x 0.8 = 8.213565e-7 t.
  s->hru_urban_type(1) = 0;
  s->bsn_flow_detach_coef = 0.0f;
  s->hru_step_precip(1, 1) = 0.5f;
  s->hru_day_step_surq(1) = 0.1f;
  compute_subdaily_erosion(*s);
  EXPECT_NEAR(s->hru_step_sed_t(1, 1), 8.213565e-7f, 2e-5f * 8.213565e-7f);
  // Further edges, each worked the same way:
  const struct {
    const char* name;
    float rain, runoff, canopy, sed;
  } edges[] = {
      // 15.8 sqrt(0.05) - 5.87 < 0: the leaves' drip has no energy, the direct half alone splashes
      {"a canopy of 0.1 m", 20.0f, 0.5f, 0.1f, 2.686350e-5f},
      // 8.95 + 8.44 log10 0.05 < 0: no direct energy, the leaves' drip alone (e^(-0.02))
      {"0.05 mm in the hour", 0.05f, 0.02f, 2.0f, 5.407429e-8f},
      // 0.0012 mm of runoff is more than the 0.001 below which nothing splashes
      {"0.0012 mm of runoff", 0.5f, 0.0012f, 2.0f, 9.066506e-7f},
  };
  for (const auto& e : edges) {
    SCOPED_TRACE(e.name);
    s->hru_step_precip(1, 1) = e.rain;
    s->hru_day_step_surq(1) = e.runoff;
    s->hru_canopy_height(1) = e.canopy;
    compute_subdaily_erosion(*s);
    EXPECT_NEAR(s->hru_step_sed_t(1, 1), e.sed, 2e-5f * e.sed);
  }
}

TEST_F(Erosion, SplashFactorOfEachTextureClassAndThePerviousShare) {
  // Splash alone scales with the texture's factor: 4.024762e-5 t for the factor 2 of the step
  // above (20 mm in an hour, LAI 0.5, canopy 2 m, 0.5 mm of runoff, delivery 0.8), by hand.
  s->dim.steps_per_day = 1;
  s->run_step_minutes = 60;
  s->bsn_rain_runoff_route_option = 3;
  s->hru_lai(1) = 0.5f;
  s->hru_canopy_height(1) = 2.0f;
  s->bsn_splash_depth_coef = 1000.0f;
  s->bsn_flow_detach_coef = 0.0f;
  s->sub_sed_delivery_ratio(1) = 0.8f;
  s->hru_step_precip(1, 1) = 20.0f;
  s->hru_day_step_surq(1) = 0.5f;
  struct Case {
    float clay, silt, factor;  // sand makes up 100 %
  };
  for (const Case c : {Case{45.0f, 40.0f, 2.0f},    // sand 15, silt to 40
                       Case{30.0f, 30.0f, 1.7f},    // clay 27 to 40, sand 20 to 45
                       Case{40.0f, 10.0f, 1.9f},    // clay from 35, sand 50
                       Case{45.0f, 45.0f, 1.6f},    // silt over 40, clay from 40
                       Case{5.0f, 80.0f, 1.2f},     // silt from 80, clay to 10
                       Case{10.0f, 60.0f, 1.5f},    // silt from 50
                       Case{25.0f, 20.0f, 2.1f},    // clay from 20, sand 55
                       Case{5.0f, 20.0f, 2.6f},     // clay 5 = sand 75 - 70
                       Case{10.0f, 5.0f, 3.0f},     // clay 10 >= 2 x 85 - 170
                       Case{2.0f, 5.0f, 1.9f}}) {   // sand 93
    SCOPED_TRACE(::testing::Message() << c.clay << " % clay, " << c.silt << " % silt");
    s->sol_clay_pct(1, 1) = c.clay;
    s->sol_silt_pct(1, 1) = c.silt;
    compute_subdaily_erosion(*s);
    EXPECT_NEAR(s->hru_step_sed_t(1, 1), 4.024762e-5f * c.factor / 2.0f, 1e-9f);
  }
  // An urban HRU of type 1, 40 % impervious: splash on the other 60 %.
  s->hru_urban_type(1) = 1;
  s->urb_impervious_frac(1) = 0.4f;
  s->sol_clay_pct(1, 1) = 20.0f;
  s->sol_silt_pct(1, 1) = 40.0f;
  compute_subdaily_erosion(*s);
  EXPECT_NEAR(s->hru_step_sed_t(1, 1), 0.6f * 4.024762e-5f, 1e-9f);
}

TEST_F(Erosion, ResidueAndCanopyCoverFactorAndTheUsleSoilLoss) {
  // e^(-3e-4 x 2000) x (1 - 3 / (3 + e^(1.748 - 5.244)) x e^(-0.01 x 1.5)) = 0.01357987.
  s->bsn_usle_c_method = 1;
  s->bsn_usle_c_residue_coef = 3e-4f;
  s->hru_soil_cover_kgha(1) = 2000.0f;
  s->hru_lai(1) = 3.0f;
  s->hru_canopy_height(1) = 1.5f;
  compute_usle_c_factor(*s);
  EXPECT_NEAR(s->hru_usle_c(1), 0.01357987f, 2e-7f);
  // 100 t/ha of residue: e^(-30) x 0.98... is below the floor of 1e-10.
  s->hru_soil_cover_kgha(1) = 100000.0f;
  compute_usle_c_factor(*s);
  EXPECT_EQ(s->hru_usle_c(1), 1e-10f);
  s->hru_soil_cover_kgha(1) = 2000.0f;
  // USLE loss of the day: 1.292 x EI 50 x (C 0.2 x 3) / 11.8 = 3.284746 t/ha.
  s->hru_usle_c(1) = 0.2f;
  s->hru_usle_mult(1) = 3.0f;
  s->hru_day_usle_ei = 50.0f;
  compute_musle_sediment(*s, 0);
  EXPECT_NEAR(s->hru_day_usle, 3.284746f, 2e-5f);
}

TEST_F(Erosion, ErosivityOfTheDay) {
  s->month = 6;
  s->wgn_halfhr_frac(6, 1) = 0.2f;
  s->wgn_stream_perm(4) = 4;
  s->hru_rand_seeds(4, 1) = 748932582;
  s->hru_usle_ei(1) = 7.0f;
  s->hru_day_precip_net = 0.0001f;
  compute_rainfall_erosivity(*s);
  EXPECT_EQ(s->hru_usle_ei(1), 7.0f);  // no rain: the last index stays
  s->hru_day_precip_net = 40.0f;
  compute_rainfall_erosivity(*s);
  EXPECT_GT(s->hru_day_usle_ei, 0.0f);
  EXPECT_TRUE(std::isfinite(s->hru_day_usle_ei));
  EXPECT_EQ(s->hru_usle_ei(1), s->hru_day_usle_ei);
}

// On sub-daily days the steps carry what the HRU releases: the loss comes out of them too, or
// the reaches would route the lost water while the aquifer is recharged with it.
TEST(TransmissionLossOfSteps, TheStepsLoseWhatTheDayLoses) {
  struct Case {
    const char* what;
    int option;
    float pervious[4], impervious[4];
    float k, peak;
  };
  for (const Case c : {Case{"pervious steps", 2, {1.0f, 3.0f, 4.0f, 2.0f}, {}, 50.0f, 2.0f},
                       Case{"pervious and impervious steps", 3, {0.5f, 0.5f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f, 2.0f}, 50.0f,
                            2.0f},
                       // a = 2.6466 K dur / vo is far above 1: every step is lost
                       Case{"slow runoff, leaky bed", 3, {0.01f, 0.02f, 0.01f, 0.01f}, {0.0f, 0.01f, 0.0f, 0.0f}, 5000.0f,
                            0.001f}}) {
    SCOPED_TRACE(c.what);
    auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 1, .steps = 4});
    s->bsn_rain_runoff_route_option = c.option;
    s->rch_eff_cond(1, 1) = c.k;
    s->rch_width_m(1, 1) = 3.0f;
    s->hru_trib_len_km(1) = 2.0f;
    float q0 = 0.0f;
    for (int k = 1; k <= 4; ++k) {
      s->hru_day_step_surq(k) = c.pervious[k - 1];
      s->hru_day_step_imperv_surq(k) = c.impervious[k - 1];
      q0 += c.pervious[k - 1] + c.impervious[k - 1];
    }
    s->hru_day_surq_cnt = q0;
    s->peak_rate = c.peak;
    reduce_runoff_by_transmission_loss(*s);
    ASSERT_GT(s->hru_day_tloss, 0.05f * q0);
    float steps = 0.0f;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_GE(s->hru_day_step_surq(k), 0.0f);
      EXPECT_GE(s->hru_day_step_imperv_surq(k), 0.0f);
      steps += s->hru_day_step_surq(k) + s->hru_day_step_imperv_surq(k);
    }
    // Balance: released before = steps after + loss, and the steps hold the day's release,
    // to 1e-5 mm.
    EXPECT_NEAR(steps, s->hru_day_surq_cnt, 1e-5f);
    EXPECT_NEAR(steps + s->hru_day_tloss, q0, 1e-5f);
  }
}


TEST_F(Erosion, ErosivityFromTheDaysHalfHourShare) {
  // The half-hour share is the generator's triangular draw between 0.02083 and
  // 1 - e^(-125 / 40), mode 0.2, taken here from a copy of the same stream. For that share
  // f: I30 = 2 R f, the peak intensity -2 R ln(1 - f), EI = R (12.1 + 8.9 (log10 I - 0.4343)) I30 / 1000.
  s->month = 6;
  s->wgn_halfhr_frac(6, 1) = 0.2f;
  s->wgn_stream_perm(4) = 4;
  s->hru_rand_seeds(4, 1) = 748932582;
  int seed = stream_seed(*s, 1, purpose::erosion_halfhr);
  const double f = draw_triangular(0.02083f, 0.2f, 1.0f - std::exp(-125.0f / 40.0f), seed);
  const double r = 40.0;
  const double ei = r * (12.1 + 8.9 * (std::log10(-2.0 * r * std::log(1.0 - f)) - 0.4343)) * (2.0 * r * f) / 1000.0;
  s->hru_day_precip_net = 40.0f;
  compute_rainfall_erosivity(*s);
  EXPECT_GT(f, 0.02083);
  EXPECT_NEAR(s->hru_day_usle_ei, ei, 1e-4 * ei);
}

}  // namespace
}  // namespace zelm
