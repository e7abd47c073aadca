// Snowfall and snowmelt by elevation band and lumped, and the snow-band file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "io/file_table.hpp"
#include "io/text_output.hpp"
#include "land/subbasin_command.hpp"
#include "land/surface_water.hpp"
#include "land_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

std::unique_ptr<State> snow_store() {
  auto s = testing::land_store();
  s->bsn_snow_cover_full_mm = 0.0f;  // full cover: melt not reduced
  for (int b = 1; b <= 10; ++b) {
    s->sub_band_snowfall_tmp(b, 1) = 1.0f;
    s->sub_band_melt_tmp(b, 1) = 0.5f;
    s->sub_band_melt_max(b, 1) = 4.5f;
    s->sub_band_melt_min(b, 1) = 1.5f;
    s->sub_band_pack_lag(b, 1) = 1.0f;
  }
  return s;
}

TEST(SnowMeltFactor, Day81IsTheMeanAndMidsummerTheJuneFactor) {
  EXPECT_FLOAT_EQ(snow_melt_factor(4.5f, 1.5f, 81), 3.0f);
  EXPECT_NEAR(snow_melt_factor(4.5f, 1.5f, 172), 4.5f, 0.001f);
  EXPECT_NEAR(snow_melt_factor(4.5f, 1.5f, 355), 1.5f, 0.01f);
}

TEST(LumpedSnow, ThePackBalancesOverAWinterAndSpring) {
  auto s = snow_store();
  // Cold snowy days, then a thaw; pack before + snowfall = pack after + melt, to 1e-4 mm.
  const struct {
    float tav, tmx, precip;
  } days[] = {{-5, -1, 10}, {-3, 2, 6}, {2, 8, 0}, {4, 10, 3}, {6, 12, 0}, {8, 14, 0}};
  float fallen = 0.0f, melted = 0.0f;
  for (const auto& d : days) {
    s->hru_tmp_av(1) = d.tav;
    s->hru_tmp_mx(1) = d.tmx;
    s->hru_precip(1) = d.precip;
    reset_hru_daily_state(*s);
    const float before = s->hru_sno(1);
    simulate_snow(*s);
    fallen += s->hru_day_snofall;
    melted += s->hru_day_snomelt;
    EXPECT_NEAR(before + s->hru_day_snofall, s->hru_sno(1) + s->hru_day_snomelt, 1e-4f);
    // The water reaching the soil is the rain plus the melt.
    EXPECT_NEAR(s->hru_day_precip_net, d.precip - s->hru_day_snofall + s->hru_day_snomelt, 1e-4f);
    ++s->day_of_year;
  }
  EXPECT_FLOAT_EQ(fallen, 16.0f);
  EXPECT_GT(melted, 0.0f);
}

TEST(SnowMeltAmount, APartlyCoveredPackAtALaggedPackTemperatureInBothModes) {
  // Pack lag 0.4: pack -1 -> 0.6 * -1 + 0.4 * 3 = 0.6 deg C. Day 120: factor 3 + 1.5 sin(39 / 58.09)
  // = 3.933091. 30 mm against full cover at 100 mm, S-curve 1 and 2: cover 0.3 / (0.3 + e^0.4)
  // = 0.167427; 120 mm covers fully.
  struct Case {
    const char* name;
    float snow, tmx, melt;
  };
  for (const Case c : {Case{"partly covered", 30.0f, 9.0f, 2.831576f},  // 3.933091 * (4.8 - 0.5) * 0.167427
                       Case{"fully covered", 120.0f, 9.0f, 16.912292f},  // 3.933091 * 4.3
                       Case{"a small melt", 30.0f, 1.0f, 0.197552f},     // 3.933091 * (0.8 - 0.5) * 0.167427
                       Case{"maximum at the base temperature", 30.0f, 0.5f, 0.0f}}) {
    for (const bool bands : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bands ? ", band mode" : ", lumped"));
      auto s = snow_store();
      s->bsn_snow_cover_full_mm = 100.0f;
      s->bsn_snow_cover_coef1 = 1.0f;
      s->bsn_snow_cover_coef2 = 2.0f;
      s->sub_band_pack_lag(1, 1) = 0.4f;
      s->day_of_year = 120;
      s->hru_tmp_av(1) = 3.0f;
      s->hru_tmp_mx(1) = c.tmx;
      s->hru_sno(1) = c.snow;
      s->hru_pack_tmp(1) = -1.0f;
      if (bands) {
        s->sub_band_elev_m(1, 1) = 500.0f;
        s->sub_band_frac(1, 1) = 1.0f;
        s->sub_band_frac(2, 1) = -1.0f;
        s->hru_band_tmp_av(1, 1) = 3.0f;
        s->hru_band_tmp_mx(1, 1) = c.tmx;
        s->hru_band_sno(1, 1) = c.snow;
        s->hru_band_pack_tmp(1, 1) = -1.0f;
      }
      s->hru_precip(1) = 0.0f;
      reset_hru_daily_state(*s);
      simulate_snow(*s);
      EXPECT_NEAR(bands ? s->hru_band_pack_tmp(1, 1) : s->hru_pack_tmp(1), 0.6f, 1e-6f);
      EXPECT_NEAR(s->hru_day_snomelt, c.melt, 1e-5f);
      EXPECT_NEAR(s->hru_sno(1), c.snow - c.melt, 1e-5f);
      EXPECT_NEAR(s->hru_day_precip_net, c.melt, 1e-5f);
    }
  }
}

TEST(SnowMeltAmount, AllTenBandsCount) {
  // Ten bands of a tenth each, all snowing 8 mm: 8 mm of snowfall on the HRU.
  auto s = snow_store();
  for (int b = 1; b <= 10; ++b) {
    s->sub_band_elev_m(b, 1) = 100.0f * static_cast<float>(b);
    s->sub_band_frac(b, 1) = 0.1f;
    s->hru_band_tmp_av(b, 1) = -3.0f;
    s->hru_band_tmp_mx(b, 1) = 0.0f;
    s->hru_band_precip(b, 1) = 8.0f;
  }
  s->hru_precip(1) = 8.0f;
  reset_hru_daily_state(*s);
  simulate_snow(*s);
  EXPECT_NEAR(s->hru_day_snofall, 8.0f, 1e-5f);
  EXPECT_NEAR(s->hru_sno(1), 8.0f, 1e-5f);
  EXPECT_EQ(s->hru_band_sno(10, 1), 8.0f);
}

TEST(LumpedSnow, AFirstBandWithoutElevationRunsLumpedEvenWithFractions) {
  auto s = snow_store();
  s->sub_band_frac(1, 1) = 0.5f;
  s->sub_band_frac(2, 1) = 0.5f;
  s->hru_band_precip(1, 1) = s->hru_band_precip(2, 1) = 99.0f;  // what band mode would see
  s->hru_tmp_av(1) = -4.0f;
  s->hru_precip(1) = 5.0f;
  reset_hru_daily_state(*s);
  simulate_snow(*s);
  EXPECT_EQ(s->hru_day_snofall, 5.0f);
  EXPECT_EQ(s->hru_sno(1), 5.0f);
  EXPECT_EQ(s->hru_band_sno(1, 1), 0.0f);
  // A day whose mean is the snowfall temperature itself snows too.
  s = snow_store();
  s->hru_tmp_av(1) = 1.0f;
  s->hru_tmp_mx(1) = 0.0f;  // too cold to melt
  s->hru_precip(1) = 5.0f;
  reset_hru_daily_state(*s);
  simulate_snow(*s);
  EXPECT_EQ(s->hru_day_snofall, 5.0f);
  EXPECT_EQ(s->hru_day_precip_net, 0.0f);
}

TEST(SubDailySnow, LumpedSnowfallEmptiesEveryStepAndBandSnowfallLowersEachByItsShare) {
  for (const bool banded : {false, true}) {
    SCOPED_TRACE(banded ? "bands" : "lumped");
    auto s = snow_store();
    s->dim.steps_per_day = 4;
    s->hru_precip(1) = 8.0f;
    for (int k = 1; k <= 4; ++k) s->hru_step_precip(k, 1) = 2.0f;
    s->hru_tmp_av(1) = -5.0f;
    if (banded) {
      s->sub_band_elev_m(1, 1) = 600.0f;
      s->sub_band_frac(1, 1) = 0.5f;
      s->sub_band_frac(2, 1) = 0.5f;
      s->sub_band_frac(3, 1) = -1.0f;
      s->hru_band_precip(1, 1) = s->hru_band_precip(2, 1) = 8.0f;
      s->hru_band_tmp_av(1, 1) = 5.0f;  // rain below, snow above
      s->hru_band_tmp_av(2, 1) = -5.0f;
    }
    reset_hru_daily_state(*s);
    simulate_snow(*s);
    // Lumped: all 8 mm are snow; bands: 4 mm of snow, 1 mm off each step.
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(s->hru_day_step_rain(k + 1), banded ? 1.0f : 0.0f) << k;
  }
}

class BandSnow : public ::testing::Test {
 protected:
  void SetUp() override {
    s = snow_store();
    const float elev[3] = {500, 900, 1300};
    const float frac[3] = {0.5f, 0.0f, 0.5f};
    for (int b = 1; b <= 3; ++b) {
      s->sub_band_elev_m(b, 1) = elev[b - 1];
      s->sub_band_frac(b, 1) = frac[b - 1];
    }
    s->sub_band_frac(4, 1) = -1.0f;  // ends the list
    s->sub_band_frac(5, 1) = 0.5f;
    s->hru_precip(1) = 8.0f;
  }
  void band_weather(int b, float tav, float tmx, float precip) {
    s->hru_band_tmp_av(b, 1) = tav;
    s->hru_band_tmp_mx(b, 1) = tmx;
    s->hru_band_precip(b, 1) = precip;
  }
  std::unique_ptr<State> s;
};

TEST(SubDailySnow, LumpedMeltAddsItsShareToEveryStep) {
  // Day 100: factor 3 + 1.5 sin(19 / 58.09) = 3.481917; pack at the day's 3 deg C (lag 1), full
  // cover: melt 3.481917 x ((3 + 9) / 2 - 0.5) = 19.150543 mm, a quarter of it on each step.
  // Band 2's parameters differ: the lumped mode reads band 1's only.
  auto s = snow_store();
  s->sub_band_snowfall_tmp(2, 1) = 10.0f;
  s->sub_band_melt_tmp(2, 1) = 5.0f;
  s->sub_band_melt_max(2, 1) = 9.0f;
  s->sub_band_pack_lag(2, 1) = 0.1f;
  s->dim.steps_per_day = 4;
  s->hru_precip(1) = 4.0f;
  for (int k = 1; k <= 4; ++k) s->hru_step_precip(k, 1) = 1.0f;
  s->hru_tmp_av(1) = 3.0f;
  s->hru_tmp_mx(1) = 9.0f;
  s->hru_sno(1) = 30.0f;
  reset_hru_daily_state(*s);
  simulate_snow(*s);
  EXPECT_NEAR(s->hru_day_snomelt, 19.150543f, 2e-5f);
  EXPECT_NEAR(s->hru_sno(1), 10.849457f, 2e-5f);
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(s->hru_day_step_rain(k + 1), 5.787636f, 1e-5f) << k;
  // On a day of one step the step takes all of the melt: 4 + 19.150543 mm.
  s->dim.steps_per_day = 1;
  s->hru_step_precip(1, 1) = 4.0f;
  s->hru_sno(1) = 30.0f;
  reset_hru_daily_state(*s);
  simulate_snow(*s);
  EXPECT_NEAR(s->hru_day_step_rain(2), 23.150543f, 2e-5f);
}

TEST(SubDailySnow, BandSnowfallOnADayOfOneStep) {
  // Two half bands, the upper one snowing: 4 of the 8 mm leave the single step.
  auto s = snow_store();
  s->dim.steps_per_day = 1;
  s->sub_band_elev_m(1, 1) = 600.0f;
  s->sub_band_frac(1, 1) = 0.5f;
  s->sub_band_frac(2, 1) = 0.5f;
  s->sub_band_frac(3, 1) = -1.0f;
  s->hru_band_precip(1, 1) = s->hru_band_precip(2, 1) = 8.0f;
  s->hru_band_tmp_av(1, 1) = 5.0f;
  s->hru_band_tmp_av(2, 1) = -5.0f;
  s->hru_precip(1) = 8.0f;
  s->hru_step_precip(1, 1) = 8.0f;
  reset_hru_daily_state(*s);
  simulate_snow(*s);
  EXPECT_FLOAT_EQ(s->hru_day_step_rain(2), 4.0f);
}

TEST_F(BandSnow, EachBandSnowsOrMeltsAndThePackBalances) {
  s->hru_band_sno(3, 1) = 20.0f;
  s->hru_band_sno(5, 1) = 7.0f;  // behind the end of the list: untouched
  band_weather(1, -2.0f, 1.0f, 8.0f);   // snow
  band_weather(2, -3.0f, 0.0f, 8.0f);   // snow, but fraction 0
  band_weather(3, 5.0f, 10.0f, 8.0f);   // rain and melt
  reset_hru_daily_state(*s);
  const float pack_before = 0.5f * 0.0f + 0.5f * 20.0f;
  simulate_snow(*s);
  EXPECT_FLOAT_EQ(s->hru_band_sno(1, 1), 8.0f);
  EXPECT_FLOAT_EQ(s->hru_band_sno(2, 1), 8.0f);  // kept, but not counted
  EXPECT_EQ(s->hru_band_sno(5, 1), 7.0f);
  EXPECT_FLOAT_EQ(s->hru_day_snofall, 4.0f);
  EXPECT_GT(s->hru_day_snomelt, 0.0f);
  // Balance of the counted bands, to 1e-4 mm.
  EXPECT_NEAR(pack_before + s->hru_day_snofall, s->hru_sno(1) + s->hru_day_snomelt, 1e-4f);
  EXPECT_NEAR(s->hru_day_precip_net, 8.0f - 4.0f + s->hru_day_snomelt, 1e-4f);
}

// The canopy held 1.5 mm of the 8: whether the bands rain or snow, that water is neither
// snow nor water reaching the ground (precipitation = held + snowfall + rain, to 1e-5 mm).
TEST_F(BandSnow, TheBandsKeepTheDaysInterception) {
  const struct {
    const char* day;
    float low_tav, high_tav, snowfall;
  } cases[] = {{"rain everywhere", 10.0f, 10.0f, 0.0f},
               {"snow everywhere", -5.0f, -5.0f, 6.5f},
               {"rain below, snow above", 10.0f, -5.0f, 3.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    s->hru_sno(1) = 0.0f;
    for (int b = 1; b <= 3; ++b) s->hru_band_sno(b, 1) = 0.0f;
    for (int b = 1; b <= 3; ++b) band_weather(b, b == 1 ? c.low_tav : c.high_tav, 15.0f, 8.0f);
    reset_hru_daily_state(*s);
    s->hru_day_precip_net = 6.5f;
    simulate_snow(*s);
    EXPECT_NEAR(s->hru_day_snofall, c.snowfall, 1e-5f);
    EXPECT_NEAR(s->hru_day_precip_net, 6.5f - c.snowfall, 1e-5f);
    EXPECT_NEAR(s->hru_sno(1), c.snowfall, 1e-5f);
  }
}

TEST_F(BandSnow, BandModeAndLumpedModeDifferOnAMixedDay) {
  // The low band rains, the high band snows; lumped, the HRU's mean temperature snows all.
  band_weather(1, 3.0f, 6.0f, 8.0f);
  band_weather(3, -3.0f, 0.0f, 8.0f);
  s->hru_tmp_av(1) = 0.0f;
  s->hru_tmp_mx(1) = 0.4f;
  reset_hru_daily_state(*s);
  simulate_snow(*s);
  const float band_net = s->hru_day_precip_net;
  EXPECT_NEAR(s->hru_day_snofall, 4.0f, 1e-6f);
  EXPECT_NEAR(band_net, 4.0f, 1e-5f);

  s->sub_band_elev_m(1, 1) = 0.0f;
  s->hru_sno(1) = 0.0f;
  reset_hru_daily_state(*s);
  simulate_snow(*s);
  EXPECT_EQ(s->hru_day_snofall, 8.0f);
  EXPECT_EQ(s->hru_day_precip_net, 0.0f);
}

TEST_F(BandSnow, WaterTheCanopyShedsReachesTheGroundAsRainInEveryBand) {
  // A canopy whose capacity fell lets go of water: the net water exceeds the precipitation by
  // the release, which falls as drip and never as a band's snow. Band 1 rains, band 3 snows
  // half of the 8 mm: 4 mm of rain + the release reach the ground.
  const struct {
    const char* name;
    float precip, released, net;
  } cases[] = {{"wet day", 8.0f, 1.5f, 4.0f + 1.5f}, {"dry day", 0.0f, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s->hru_precip(1) = c.precip;
    band_weather(1, 5.0f, 0.0f, c.precip);
    band_weather(2, 5.0f, 0.0f, c.precip);
    band_weather(3, -2.0f, 0.0f, c.precip);
    s->hru_band_sno(3, 1) = 0.0f;
    reset_hru_daily_state(*s);
    s->hru_day_precip_net = c.precip + c.released;
    simulate_snow(*s);
    EXPECT_FLOAT_EQ(s->hru_day_snofall, c.precip / 2.0f);
    EXPECT_FLOAT_EQ(s->hru_day_precip_net, c.net);
  }
}

TEST(SnowBandFile, OneLinePerHruAndDayInItsColumns) {
  auto s = snow_store();
  auto& out = s->files.open_memory_output(FileRole::output_snw, 0, "output.snw");
  s->day_of_year = 45;
  s->calendar_year = 2002;
  s->hru_id_sub_text(1) = "00003";
  s->hru_id_seq_text(1) = "0002";
  s->hru_band_sno(1, 1) = 12.5f;
  s->hru_band_sno(10, 1) = 0.125f;
  write_snow_band_line(*s);
  const std::string line = out.text();
  ASSERT_EQ(line.size(), 101u);
  EXPECT_EQ(line.substr(0, 20), "  45 2002 000030002 ");
  EXPECT_EQ(line.substr(20, 8), "  12.500");
  EXPECT_EQ(line.substr(92, 8), "   0.125");
}

TEST(SnowBandFile, TheDriverWritesALineForEveryHruButAWaterSurface) {
  auto s = testing::land_store({.subbasins = 1, .hrus_per_subbasin = 3});
  s->run_print_snw = 1;
  auto& out = s->files.open_memory_output(FileRole::output_snw, 0, "output.snw");
  s->plt_code(1) = "WATR";
  s->hru_plant_id(2) = 1;
  execute_subbasin_command(*s);
  const std::string text = out.text();
  EXPECT_EQ(text.size(), 2u * 101u);
}

}  // namespace
}  // namespace zelm
