// Urban loads of the impervious share: storm regression, build-up and wash-off, daily and
// by sub-daily steps.
#include "land/urban_loads.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "crop/plant_day.hpp"
#include "land_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// An HRU whose pervious loads stand at no3 1, orgn 2, orgp 0.4, solp 0.2 kg/ha and 10 t of
// sediment (sand 2, silt 4, clay 2, small 1, large aggregates 1).
void set_pervious_loads(State& s) {
  s.hru_no3_surq(1) = 1.0f;
  s.hru_orgn(1) = 2.0f;
  s.hru_orgp(1) = 0.4f;
  s.hru_solp_surq(1) = 0.2f;
  s.hru_sed_yield(1) = 10.0f;
  s.hru_sed_sand(1) = 2.0f;
  s.hru_sed_silt(1) = 4.0f;
  s.hru_sed_clay(1) = 2.0f;
  s.hru_sed_smag(1) = 1.0f;
  s.hru_sed_lag(1) = 1.0f;
}

std::unique_ptr<State> urban_store(int method, float impervious, int steps = 0) {
  auto s = testing::land_store({.steps = steps});
  s->hru_urban_type(1) = 1;
  s->hru_urban_method(1) = method;
  s->urb_impervious_frac(1) = impervious;
  s->urb_max_buildup_kgcurbkm(1) = 100.0f;
  s->urb_buildup_half_days(1) = 4.0f;
  s->urb_washoff_coef(1) = 1.0f;
  s->urb_curb_density_kmha(1) = 0.2f;
  s->urb_solids_no3_conc(1) = 1000.0f;
  s->urb_solids_tn_conc(1) = 5000.0f;
  s->urb_solids_tp_conc(1) = 2000.0f;
  set_pervious_loads(*s);
  return s;
}

float sediment_classes(const State& s) {
  return s.hru_sed_sand(1) + s.hru_sed_silt(1) + s.hru_sed_clay(1) + s.hru_sed_smag(1) + s.hru_sed_lag(1);
}

// Loads of 25.4 and 50.8 mm from 2.589 and 5.178 km2 of impervious area (f = 0.55), for each
// constituent in each rainfall region (short script of the regression with its table).
TEST(UrbanRegression, StormLoadsByConstituentAndRegion) {
  const struct {
    int constituent, region;
    float rain, area_km2;
    double kg;
  } cases[] = {
      {2, 1, 25.4f, 4.707273f, 3590.765}, {2, 1, 50.8f, 9.414545f, 10847.50},
      {3, 2, 25.4f, 4.707273f, 40.77457}, {3, 2, 50.8f, 9.414545f, 149.3546},
      {4, 3, 25.4f, 4.707273f, 5.277149}, {4, 3, 50.8f, 9.414545f, 17.66423},
      {2, 3, 25.4f, 4.707273f, 3627.942}, {2, 3, 50.8f, 9.414545f, 14622.84},
      {2, 2, 25.4f, 4.707273f, 1609.293}, {2, 2, 50.8f, 9.414545f, 5128.110},
      {3, 1, 25.4f, 4.707273f, 79.25114}, {3, 1, 50.8f, 9.414545f, 294.7524},
      {3, 3, 25.4f, 4.707273f, 11.31102}, {3, 3, 50.8f, 9.414545f, 25.41586},
      {4, 1, 25.4f, 4.707273f, 10.91852}, {4, 1, 50.8f, 9.414545f, 35.72113},
      {4, 2, 25.4f, 4.707273f, 3.737467}, {4, 2, 50.8f, 9.414545f, 11.61616},
      {1, 1, 25.4f, 4.707273f, 0.0},      {5, 1, 25.4f, 4.707273f, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.constituent << " region " << c.region << ", " << c.rain << " mm");
    auto s = urban_store(1, 0.55f);
    s->sub_precip_region(1) = c.region;
    s->hru_area_km2(1) = c.area_km2;
    s->hru_day_precip_net = c.rain;
    EXPECT_NEAR(evaluate_urban_regression(*s, c.constituent), c.kg, 2e-5 * c.kg);
  }
}

// 25.4 mm on 470.7 ha, f = 0.55, region 1: 3590.8 kg of solids, 79.25 kg N and 10.92 kg P.
TEST(UrbanRegression, BlendsTheImperviousShareOnARunoffDayOnly) {
  const struct {
    float rain, runoff;
    bool blended;
  } cases[] = {{25.4f, 5.0f, true}, {0.1f, 5.0f, false}, {0.05f, 5.0f, false}, {25.4f, 0.1f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rain << " mm of rain, " << c.runoff << " mm of runoff");
    auto s = urban_store(1, 0.55f);
    s->hru_area_km2(1) = 4.707273f;
    s->hru_area_ha(1) = 470.7273f;
    s->hru_day_precip_net = c.rain;
    s->hru_surq_gen(1) = c.runoff;
    compute_urban_loads_daily(*s);
    if (!c.blended) {
      EXPECT_EQ(s->hru_no3_surq(1), 1.0f);
      EXPECT_EQ(s->hru_orgn(1), 2.0f);
      EXPECT_EQ(s->hru_orgp(1), 0.4f);
      EXPECT_EQ(s->hru_solp_surq(1), 0.2f);
      EXPECT_EQ(s->hru_sed_yield(1), 10.0f);
      EXPECT_EQ(s->hru_sed_sand(1), 2.0f);
      continue;
    }
    EXPECT_NEAR(s->hru_no3_surq(1), 0.477779f, 1e-5f);
    EXPECT_NEAR(s->hru_orgn(1), 0.964818f, 1e-5f);
    EXPECT_NEAR(s->hru_orgp(1), 0.189568f, 1e-5f);
    EXPECT_NEAR(s->hru_solp_surq(1), 0.0931893f, 1e-5f);
    EXPECT_NEAR(s->hru_sed_yield(1), 6.474921f, 1e-4f);
    EXPECT_NEAR(s->hru_sed_silt(1), 3.774921f, 1e-4f);
    EXPECT_FLOAT_EQ(s->hru_sed_sand(1), 0.9f);
    EXPECT_NEAR(sediment_classes(*s), s->hru_sed_yield(1), 1e-4f);
  }
  // Just above the 0.1 mm of rain: 34.58169 kg of solids, 0.55 x 0.03458 t + 0.45 x 10 t.
  auto s = urban_store(1, 0.55f);
  s->hru_area_km2(1) = 4.707273f;
  s->hru_area_ha(1) = 470.7273f;
  s->hru_day_precip_net = 0.12f;
  s->hru_surq_gen(1) = 5.0f;
  compute_urban_loads_daily(*s);
  EXPECT_NEAR(s->hru_sed_yield(1), 4.519020f, 1e-5f);
}

TEST(UrbanBuildUp, ADryDayAddsADayOfBuildUp) {
  auto s = urban_store(2, 0.3f);
  s->hru_urban_buildup_days(1) = 2.5f;
  s->hru_surq_gen(1) = 0.1f;
  s->peak_rate = 5.0f;
  compute_urban_loads_daily(*s);
  EXPECT_FLOAT_EQ(s->hru_urban_buildup_days(1), 3.5f);
  EXPECT_EQ(s->hru_sed_yield(1), 10.0f);
  EXPECT_EQ(s->hru_no3_surq(1), 1.0f);
}

// After 4 days the curbs hold M t / (H + t) = 50 kg/km; a heavy storm (exponent capped at 24)
// washes it all: 50 x 0.2 = 10 kg/ha of solids, 1 t from 100 ha, with 0.01 kg/ha nitrate,
// 0.05 total N and 0.02 total P, blended with f = 0.05 (95 % stays pervious).
TEST(UrbanBuildUp, AFullWashOffAtTheLowestImperviousShare) {
  auto s = urban_store(2, 0.05f);
  s->hru_urban_buildup_days(1) = 4.0f;
  s->hru_surq_gen(1) = 20.0f;
  s->hru_day_halfhr_frac = 0.0f;  // taken as 1e-6: the duration runs to 24 h
  s->peak_rate = 50.0f;
  compute_urban_loads_daily(*s);
  EXPECT_EQ(s->hru_urban_buildup_days(1), 0.0f);  // restarts from a clean curb
  EXPECT_FLOAT_EQ(s->hru_no3_surq(1), 0.05f * 0.01f + 0.95f);
  EXPECT_FLOAT_EQ(s->hru_orgn(1), 0.05f * 0.04f + 0.95f * 2.0f);
  EXPECT_FLOAT_EQ(s->hru_orgp(1), 0.05f * 0.015f + 0.95f * 0.4f);
  EXPECT_FLOAT_EQ(s->hru_solp_surq(1), 0.05f * 0.005f + 0.95f * 0.2f);
  EXPECT_FLOAT_EQ(s->hru_sed_yield(1), 0.05f * 1.0f + 0.95f * 10.0f);
  EXPECT_FLOAT_EQ(s->hru_sed_silt(1), 0.05f * 1.0f + 0.95f * 4.0f);
  EXPECT_FLOAT_EQ(s->hru_sed_clay(1), 1.9f);
  EXPECT_NEAR(sediment_classes(*s), s->hru_sed_yield(1), 1e-5f);
}

// The wash-off exponent stops at 24: curbs holding 50000 kg per km keep 50000 e^-24 =
// 1.887567e-6 kg, the build-up of 4 x 1.887567e-6 / 1e5 = 7.550269e-11 days.
TEST(UrbanBuildUp, TheWashOffExponentStopsAt24) {
  auto s = urban_store(2, 0.05f);
  s->urb_max_buildup_kgcurbkm(1) = 1e5f;
  s->hru_urban_buildup_days(1) = 4.0f;
  s->hru_surq_gen(1) = 20.0f;
  s->hru_day_halfhr_frac = 0.0f;
  s->peak_rate = 50.0f;
  compute_urban_loads_daily(*s);
  EXPECT_NEAR(s->hru_urban_buildup_days(1), 7.550269e-11f, 1e-14f);
}

// Twelve days of build-up hold 0.75 M; a wash-off exponent of ln 1.5 (24 h of runoff at a
// peak of 0.0046929 m3/s from 1 km2) leaves 0.5 M, the build-up of H days.
TEST(UrbanBuildUp, AWashOffLeavingHalfTheLimitRestartsAtTheHalfTime) {
  auto s = urban_store(2, 0.4f);
  s->hru_urban_buildup_days(1) = 12.0f;
  s->hru_surq_gen(1) = 5.0f;
  s->hru_day_halfhr_frac = 0.3f;
  s->hru_tc_hr(1) = 30.0f;  // the duration is held to 24 h
  s->peak_rate = static_cast<float>(std::log(1.5) / (3.6 * 24.0));
  compute_urban_loads_daily(*s);
  EXPECT_NEAR(s->hru_urban_buildup_days(1), 4.0f, 1e-4f);
  // 25 kg per curb km washed: 5 kg/ha, 0.5 t from 100 ha.
  EXPECT_NEAR(s->hru_sed_yield(1), 0.4f * 0.5f + 0.6f * 10.0f, 1e-5f);
}

// A storm of a few hours: runoff lasts 4.605 / (-2 ln 0.7) + tc 2 = 8.455458 h, so the exponent
// is 0.1 m3/s x 3.6 / 2 km2 x 1 x 8.455458 = 1.521982; of the 75 kg per curb km of twelve
// days, 16.370906 are left (the build-up of 0.783024 days) and 11.725819 kg/ha wash off: 1.17 t
// from 100 ha, with 1000, 5000 and 2000 mg/kg of nitrate, N and P, blended at f = 0.4.
TEST(UrbanBuildUp, AStormOfHoursWashesByItsDurationAndPeak) {
  auto s = urban_store(2, 0.4f);
  s->hru_urban_buildup_days(1) = 12.0f;
  s->hru_surq_gen(1) = 5.0f;
  s->hru_day_halfhr_frac = 0.3f;
  s->hru_tc_hr(1) = 2.0f;
  s->hru_area_km2(1) = 2.0f;  // the peak per km2 counts: 0.1 m3/s from 2 km2
  s->peak_rate = 0.1f;
  compute_urban_loads_daily(*s);
  EXPECT_NEAR(s->hru_urban_buildup_days(1), 0.783024f, 1e-5f);
  EXPECT_NEAR(s->hru_sed_yield(1), 6.469033f, 1e-5f);
  EXPECT_NEAR(s->hru_no3_surq(1), 0.604690f, 1e-6f);
  EXPECT_NEAR(s->hru_orgn(1), 1.218761f, 1e-6f);
  EXPECT_NEAR(s->hru_orgp(1), 0.247035f, 1e-6f);
  EXPECT_NEAR(s->hru_solp_surq(1), 0.122345f, 1e-6f);
}

// Steps of 60 minutes: runoff from the impervious area in steps 10 to 13 (2, 0.5, 1 and
// 3 mm/h) and 0.02 mm/h in step 15, too little to wash. Across the wet steps the curbs keep
// what the last wash left, so the day's urban solids equal the fall of the build-up times the
// curb density; the HRU's sediment yield itself is left to the step records.
TEST(UrbanBuildUpSubdaily, StepsWashTheCurbsAndKeepTheSolidsBalance) {
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    auto s = urban_store(method, 0.5f, 24);
    s->hru_urban_buildup_days(1) = 4.0f;
    s->hru_surq_gen(1) = 6.0f;
    const float step_runoff[] = {2.0f, 0.5f, 1.0f, 3.0f};
    for (int i = 0; i < 4; ++i) s->hru_day_step_imperv_surq(10 + i) = step_runoff[i];
    s->hru_day_step_imperv_surq(15) = 0.02f;
    compute_urban_loads_subdaily(*s);
    EXPECT_EQ(s->hru_sed_yield(1), 10.0f);
    float solids_t = 0.0f;
    for (int i = 1; i <= 24; ++i) {
      const bool wet = i >= 10 && i <= 13;
      EXPECT_EQ(s->hru_day_step_urban_sed(i) > 0.0f, wet) << i;
      solids_t += s->hru_day_step_urban_sed(i);
    }
    // Nine dry steps before the storm, eleven after it.
    const float t_before = 4.0f + 9.0f / 24.0f;
    const float t_after = s->hru_urban_buildup_days(1) - 11.0f / 24.0f;
    const float held_before = 100.0f * t_before / (4.0f + t_before);
    const float held_after = 100.0f * t_after / (4.0f + t_after);
    const float washed_t = (held_before - held_after) * 0.2f * 0.001f * 100.0f * 0.5f;  // x curb km/ha x ha x f
    EXPECT_NEAR(solids_t, washed_t, 1e-4f * washed_t);
    EXPECT_LT(held_after, 0.01f * held_before);
    EXPECT_LT(s->hru_no3_surq(1), 1.0f);  // the urban share, carrying less nitrate, is blended in
  }
}

// One hour of 30 mm/h off the impervious area after four dry hours washes the curbs clean: of
// 100 x 4.16667 / 8.16667 = 51.02041 kg per curb km, 10.20408 kg/ha (0.5102041 t from the half
// of 100 ha); the nineteen dry hours after it build up again from nothing.
TEST(UrbanBuildUpSubdaily, AHeavyStepWashesTheCurbsClean) {
  auto s = urban_store(2, 0.5f, 24);
  s->hru_urban_buildup_days(1) = 4.0f;
  s->hru_surq_gen(1) = 30.0f;
  s->hru_day_step_imperv_surq(5) = 30.0f;
  compute_urban_loads_subdaily(*s);
  EXPECT_NEAR(s->hru_day_step_urban_sed(5), 0.5102041f, 1e-6f);
  EXPECT_NEAR(s->hru_urban_buildup_days(1), 19.0f / 24.0f, 1e-6f);
}

TEST(UrbanBuildUpSubdaily, ADayWithoutRunoffAddsADayOfBuildUp) {
  auto s = urban_store(2, 0.5f, 24);
  s->hru_urban_buildup_days(1) = 1.0f;
  s->hru_surq_gen(1) = 0.1f;
  s->hru_day_step_imperv_surq(5) = 3.0f;  // impervious runoff, but the day's runoff is too small
  compute_urban_loads_subdaily(*s);
  EXPECT_NEAR(s->hru_urban_buildup_days(1), 2.0f, 1e-5f);
  EXPECT_EQ(s->hru_day_step_urban_sed(5), 0.0f);
  EXPECT_EQ(s->hru_no3_surq(1), 1.0f);
}

}  // namespace
}  // namespace zelm
