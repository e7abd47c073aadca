// Potential and actual evapotranspiration of an HRU's day, and the climatic water table.
#include <gtest/gtest.h>

#include <cmath>

#include "../input/hru_fixture.hpp"
#include "land/soil_column.hpp"

namespace zelm {
namespace {

class Evapotranspiration : public ::testing::Test {
 protected:
  void SetUp() override {
    s = testing::reader_state({.subbasins = 1, .hrus = 1, .layer_slots = 3});
    s->hru_subbasin(1) = 1;
    s->sub_co2_ppm(1) = 330.0f;
    s->hru_layer_count(1) = 3;
    const float depth[] = {100.0f, 400.0f, 1000.0f};
    for (int l = 1; l <= 3; ++l) {
      s->sol_depth_mm(l, 1) = depth[l - 1];
      s->sol_fc(l, 1) = 0.15f * depth[l - 1];
      s->sol_st(l, 1) = 0.15f * depth[l - 1];
      s->sol_no3(l, 1) = 10.0f;
    }
    s->hru_esco(1) = 0.95f;
    s->hru_wshd_frac(1) = 1.0f;
  }
  // The day of Example 18 of FAO Irrigation and Drainage Paper 56 (Allen et al., 1998,
  // Brussels, 6 July): mean 16.9 deg C (21.5 / 12.3), 100 m, Rs 22.07 and Rso 30.90 MJ/m2,
  // ea / es = 1.409 / 1.997, 10 km/h measured at 10 m.
  void fao56_example_18() {
    s->hru_tmp_av(1) = 16.9f;
    s->hru_tmp_mx(1) = 21.5f;
    s->hru_tmp_mn(1) = 12.3f;
    s->sub_elev_m(1) = 100.0f;
    s->hru_solar(1) = 22.07f;
    s->hru_rad_max(1) = 30.90f;
    s->hru_rel_humidity(1) = 1.409f / 1.997f;
    s->hru_wind_speed(1) = 10.0f / 3.6f;
  }
  float profile_water() const { return s->sol_st(1, 1) + s->sol_st(2, 1) + s->sol_st(3, 1); }
  std::unique_ptr<State> s;
};

TEST_F(Evapotranspiration, PenmanMonteithOnFao56Example18) {
  fao56_example_18();
  s->bsn_pet_method = 1;
  compute_potential_evapotranspiration(*s);
  // The formula as this system states it, evaluated by hand in double precision: lambda 2.4611,
  // gamma 0.066276, es 1.92651, delta 0.122178, net longwave -4.5839, net shortwave 16.9939,
  // ra 58.495 s/m, rc 49 s/m: 4.2314 mm.
  EXPECT_NEAR(s->hru_day_pet, 4.2314f, 0.003f);
  EXPECT_NEAR(s->hru_day_vpd, 0.56717f, 1e-4f);
  // The published reference value is 3.9 mm. This form is higher: its canopy resistance is 49 s/m
  // against 70, its cloud factor 0.9 Rs/Rso + 0.1 leaves more longwave loss (4.58 against 3.71
  // MJ/m2) but the smaller resistance outweighs it; its deficit from the mean temperature is
  // 0.567 kPa against 0.589.
  EXPECT_NEAR(s->hru_day_pet, 3.9f, 0.4f);
  EXPECT_EQ(s->hru_day_plant_et_max, 0.0f);  // nothing grows
}

TEST_F(Evapotranspiration, PriestleyTaylorOnFao56Example18) {
  fao56_example_18();
  s->bsn_pet_method = 0;
  compute_potential_evapotranspiration(*s);
  // By hand from this system's form: 1.28 x 0.122178 / (0.122178 + 0.066276) x 12.4100 / 2.4611.
  EXPECT_NEAR(s->hru_day_pet, 4.1845f, 0.003f);
  // The published form, alpha 1.26 with the example's own delta 0.122, gamma 0.0666, Rn 13.28 and
  // lambda 2.45, gives 4.418 mm: the larger coefficient is outweighed by the larger longwave loss.
  EXPECT_NEAR(s->hru_day_pet, 4.418f, 0.25f);
  // Under snow only a fifth of the radiation is absorbed.
  s->hru_sno(1) = 0.6f;
  compute_potential_evapotranspiration(*s);
  EXPECT_LT(s->hru_day_pet, 0.5f);
}

TEST_F(Evapotranspiration, HargreavesAndThePetFile) {
  s->hru_tmp_av(1) = 20.0f;
  s->hru_tmp_mx(1) = 28.0f;
  s->hru_tmp_mn(1) = 12.0f;
  s->hru_rad_max(1) = 30.0f;
  s->sub_hargreaves_coef(1) = 0.0023f;
  s->bsn_pet_method = 2;
  compute_potential_evapotranspiration(*s);
  // 30 x 37.59 / 30 / 2.45378 x 0.0023 x 37.8 x 4, by hand.
  EXPECT_NEAR(s->hru_day_pet, 5.3274f, 0.002f);
  s->hru_tmp_mx(1) = s->hru_tmp_mn(1) = 20.0f;
  compute_potential_evapotranspiration(*s);
  EXPECT_EQ(s->hru_day_pet, 0.0f);

  s->bsn_pet_method = 3;
  s->pet_file_day_mm = 3.25f;
  compute_potential_evapotranspiration(*s);
  EXPECT_EQ(s->hru_day_pet, 3.25f);
}

TEST_F(Evapotranspiration, PenmanMonteithRaisesACalmDaysWindAndBoundsTranspiration) {
  fao56_example_18();
  s->bsn_pet_method = 1;
  s->hru_wind_speed(1) = 0.0f;
  s->hru_growing(1) = 1;
  s->hru_plant_id(1) = 1;
  s->hru_lai(1) = 4.0f;
  s->hru_canopy_height(1) = 0.5f;
  s->plt_max_stomatal_conductance(1) = 0.006f;
  s->plt_stomatal_vpd_decline(1) = 0.2f;
  s->hru_day_albedo = 0.23f;
  compute_potential_evapotranspiration(*s);
  EXPECT_EQ(s->hru_wind_speed(1), 0.01f);
  EXPECT_GT(s->hru_day_pet, 0.0f);
  EXPECT_GT(s->hru_day_plant_et_max, 0.0f);
  EXPECT_LE(s->hru_day_plant_et_max, s->hru_day_pet);
}

// The plant's maximum transpiration on the FAO 56 Example 18 day at 400 ppm CO2 (short script
// of the same equations, with es = exp((16.78 T - 116.9) / (T + 237.3))): a 0.5 m canopy is
// measured at 170 cm with zom = 0.123 hc; a 2.5 m canopy at 350 cm with zom = 0.058 hc^1.19.
// At 40 % humidity the deficit of 1.156 kPa closes the stomata to 1 - 0.2 x 0.156; the
// transpiration never exceeds the PET.
TEST_F(Evapotranspiration, PenmanMonteithPlantTranspirationByCanopy) {
  struct Case {
    float height, lai, humidity, pet, plant;
  };
  for (const Case c : {Case{0.5f, 4.0f, 1.409f / 1.997f, 4.144180f, 3.567502f},
                       Case{2.5f, 1.0f, 0.4f, 5.672930f, 2.112241f}, Case{2.5f, 4.0f, 0.4f, 5.672930f, 5.672930f}}) {
    SCOPED_TRACE(::testing::Message() << c.height << " m, LAI " << c.lai << ", humidity " << c.humidity);
    SetUp();
    fao56_example_18();
    s->sub_co2_ppm(1) = 400.0f;
    s->hru_rel_humidity(1) = c.humidity;
    s->bsn_pet_method = 1;
    s->hru_growing(1) = 1;
    s->hru_plant_id(1) = 1;
    s->hru_lai(1) = c.lai;
    s->hru_canopy_height(1) = c.height;
    s->plt_max_stomatal_conductance(1) = 0.006f;
    s->plt_stomatal_vpd_decline(1) = 0.2f;
    s->hru_day_albedo = 0.23f;
    compute_potential_evapotranspiration(*s);
    EXPECT_NEAR(s->hru_day_pet, c.pet, 2e-4f);
    EXPECT_NEAR(s->hru_day_plant_et_max, c.plant, 2e-4f);
  }
}

TEST_F(Evapotranspiration, PetBelowTheCanopyStorageIsMetFromTheCanopy) {
  s->hru_day_pet = 2.0f;
  s->hru_canopy_storage_mm(1) = 3.0f;
  s->hru_day_plant_et_max = 1.5f;
  s->hru_lai(1) = 2.0f;
  const float sw = profile_water();
  compute_actual_evapotranspiration(*s);
  EXPECT_EQ(s->hru_day_canopy_evap_mm, 2.0f);
  EXPECT_FLOAT_EQ(s->hru_canopy_storage_mm(1), 1.0f);
  EXPECT_EQ(s->hru_day_plant_et_max, 0.0f);
  EXPECT_EQ(s->hru_day_soil_et, 0.0f);
  EXPECT_EQ(profile_water(), sw);
}

TEST_F(Evapotranspiration, SnowHalvesTheSoilDemand) {
  // Bare soil without leaves: the whole remaining demand could go to the soil, but 0.5 mm of
  // snow (cold, so none sublimates) halves it; just below 0.5 mm the shading by 0 kg/ha applies.
  s->hru_tmp_av(1) = -2.0f;
  struct Case {
    float snow, soil_et;
  };
  for (const Case c : {Case{0.5f, 2.0f}, Case{0.49f, 4.0f * std::exp(-5e-6f)}}) {
    SCOPED_TRACE(c.snow);
    SetUp();
    s->hru_tmp_av(1) = -2.0f;
    for (int l = 1; l <= 3; ++l) s->sol_st(l, 1) = 2.0f * s->sol_fc(l, 1);  // wet: no dryness damping
    s->hru_esco(1) = 1.0f;  // each layer gives only its increment of the depth-weighted share
    s->hru_sno(1) = c.snow;
    s->hru_day_pet = 4.0f;
    compute_actual_evapotranspiration(*s);
    // The deepest layer with its top above 500 mm ends at 1000 mm, where the share is 99.999 %.
    const float reach = 1000.0f / (1000.0f + std::exp(2.374f - 0.00713f * 1000.0f));
    EXPECT_NEAR(s->hru_day_soil_et, c.soil_et * reach, 1e-4f);
    EXPECT_EQ(s->hru_sno(1), c.snow);
  }
}

TEST_F(Evapotranspiration, SoilEvaporationByLayerOfADryTopsoil) {
  // PET 5 mm, LAI 1.5: plant demand 5 x 1.5 / 3 = 2.5 mm. 500 kg/ha of cover shades the soil to
  // e^(-5e-5 x 500.1) = 0.975303: 4.876515, cut to 5 x 4.876515 / 7.376515 = 3.305435 and then to
  // PET - 2.5 = 2.5 mm. Depth shares 2.5 z / (z + e^(2.374 - 0.00713 z)) at 100, 400, 1000 mm:
  // 2.374968, 2.496131, 2.499979; less 0.95 of the share above. Layer 1 at 10 of 15 mm is damped
  // by e^(2.5 (10 - 15) / 15): 1.032157, 0.239911, 0.128654 mm. Layer 2's nitrate moves up by
  // 0.1 x 0.239911 x 10 / 59.760089 = 0.0040146 kg/ha.
  s->hru_tmp_av(1) = 10.0f;
  s->sol_st(1, 1) = 10.0f;
  s->hru_lai(1) = 1.5f;
  s->hru_soil_cover_kgha(1) = 500.0f;
  s->hru_day_pet = 5.0f;
  compute_actual_evapotranspiration(*s);
  EXPECT_NEAR(s->hru_day_plant_et_max, 2.5f, 1e-6f);
  EXPECT_NEAR(s->sol_st(1, 1), 8.967843f, 2e-5f);
  EXPECT_NEAR(s->sol_st(2, 1), 59.760089f, 2e-5f);
  EXPECT_NEAR(s->sol_st(3, 1), 149.871346f, 2e-5f);
  EXPECT_NEAR(s->hru_day_soil_et, 1.400722f, 2e-5f);
  EXPECT_NEAR(s->sol_no3(1, 1), 10.0040146f, 1e-6f);
  EXPECT_NEAR(s->sol_no3(2, 1), 9.9959854f, 1e-6f);
}

TEST_F(Evapotranspiration, OnlyLayersNearTheSurfaceEvaporate) {
  s->hru_day_pet = 5.0f;
  for (int l = 1; l <= 3; ++l) s->sol_st(l, 1) = 2.0f * s->sol_fc(l, 1);
  // A first layer reaching 500 mm gives nothing, nor do the layers below it.
  s->sol_depth_mm(1, 1) = 500.0f;
  s->sol_depth_mm(2, 1) = 800.0f;
  s->sol_depth_mm(3, 1) = 1200.0f;
  const float sw = profile_water();
  compute_actual_evapotranspiration(*s);
  EXPECT_EQ(s->hru_day_soil_et, 0.0f);
  EXPECT_EQ(profile_water(), sw);
  // At 499 mm the first layer evaporates; the second (top at 499) too; the third (top 800) not.
  s->sol_depth_mm(1, 1) = 499.0f;
  s->hru_esco(1) = 0.5f;
  const float st3 = s->sol_st(3, 1);
  compute_actual_evapotranspiration(*s);
  EXPECT_GT(s->hru_day_soil_et, 0.0f);
  EXPECT_LT(s->sol_st(2, 1), 2.0f * s->sol_fc(2, 1));
  EXPECT_EQ(s->sol_st(3, 1), st3);
}

TEST_F(Evapotranspiration, WaterBalanceOfTheDay) {
  // Canopy, snow and soil water that leave count as canopy evaporation and soil ET (sublimation
  // included); nitrate moved up is kept. Cases: cold and warm, lumped and banded snow.
  struct Case {
    const char* name;
    float tmp, snow;
    bool bands;
  };
  for (const Case c : {Case{"cold", -1.0f, 3.0f, false}, Case{"warm", 4.0f, 1.0f, false},
                       Case{"warm, deep snow", 4.0f, 30.0f, false}, Case{"bands", 2.0f, 5.0f, true}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    s->hru_tmp_av(1) = c.tmp;
    s->hru_sno(1) = c.snow;
    if (c.bands) {
      s->sub_band_elev_m(1, 1) = s->sub_band_elev_m(2, 1) = 500.0f;
      s->sub_band_frac(1, 1) = s->sub_band_frac(2, 1) = 0.5f;
      s->hru_band_sno(1, 1) = 2.0f * c.snow;  // the second band is bare
      s->hru_band_tmp_av(1, 1) = s->hru_band_tmp_av(2, 1) = c.tmp;
    }
    s->sol_st(1, 1) = 8.0f;  // below field capacity: damped
    s->hru_canopy_storage_mm(1) = 0.7f;
    s->hru_lai(1) = 1.5f;
    s->hru_soil_cover_kgha(1) = 500.0f;
    s->hru_day_pet = 6.0f;
    const float before = profile_water() + s->hru_sno(1) + s->hru_canopy_storage_mm(1);
    const float no3 = s->sol_no3(1, 1) + s->sol_no3(2, 1);
    compute_actual_evapotranspiration(*s);
    const float after = profile_water() + s->hru_sno(1) + s->hru_canopy_storage_mm(1);
    EXPECT_NEAR(before - after, s->hru_day_canopy_evap_mm + s->hru_day_soil_et, 1e-4f);
    EXPECT_NEAR(s->sol_sw(1), profile_water(), 1e-4f);
    EXPECT_NEAR(s->sol_no3(1, 1) + s->sol_no3(2, 1), no3, 1e-4f);
    EXPECT_GE(s->hru_sno(1), 0.0f);
    EXPECT_LE(s->hru_day_soil_et + s->hru_day_plant_et_max + s->hru_day_canopy_evap_mm, 6.0f + 1e-5f);
    if (c.tmp <= 0.0f) {
      EXPECT_EQ(s->hru_sno(1), c.snow);
    }
  }
}

TEST_F(Evapotranspiration, ClimaticWaterTableFollowsThirtyDays) {
  s->hru_wtab_cli(1) = 1.0f;
  s->day30_index = 1;
  // No PET in 30 days: ratio 0, the depth stays.
  update_water_table_depth(*s);
  EXPECT_EQ(s->hru_wtab_cli(1), 1.0f);
  // A wet day (balance 10 - 2 - 3 = 5 against PET 3) moves a tenth of the way up to 0 m.
  s->hru_day_precip_net = 10.0f;
  s->hru_day_surq_cnt = 2.0f;
  s->hru_day_pet = 3.0f;
  s->day30_index = 2;
  update_water_table_depth(*s);
  EXPECT_FLOAT_EQ(s->hru_wtab_cli(1), 0.9f);
  // A dry day of PET 5.5 brings the 30-day ratio to -0.5 / 8.5 and moves that share of the
  // way down to 2.5 m.
  s->hru_day_precip_net = 0.0f;
  s->hru_day_surq_cnt = 0.0f;
  s->hru_day_pet = 5.5f;
  s->day30_index = 3;
  update_water_table_depth(*s);
  EXPECT_NEAR(s->hru_wtab_cli(1), 0.9f + 1.6f * 0.5f / 8.5f, 1e-5f);
  // A very dry month moves a tenth of the way at most.
  s->hru_ring_balance_mm(2, 1) = -30.0f;
  s->hru_wtab_cli(1) = 1.0f;
  update_water_table_depth(*s);
  EXPECT_FLOAT_EQ(s->hru_wtab_cli(1), 1.15f);
}

}  // namespace
}  // namespace zelm
