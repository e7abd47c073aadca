// The daily climate driver: generated weather drawn once per subbasin, measured series by
// gauge, the climate-change adjustments and the elevation bands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "weather/climate.hpp"
#include "weather/random_streams.hpp"
#include "weather_fixture.hpp"

namespace zelm {
namespace {

using testing::weather_store;

void station(State& s, int sub) {
  s.sub_lat_sin(sub) = std::sin(40.0f / 57.296f);
  s.sub_lat_cos(sub) = std::cos(40.0f / 57.296f);
  for (int m = 1; m <= 12; ++m) {
    s.wgn_wet_probs(1, m, sub) = s.wgn_wet_probs(2, m, sub) = 1.0f;
    s.wgn_wet_probs(3, m, sub) = 1.0f;
    s.wgn_precip_dist(m, 1, sub) = 6.0f;
    s.wgn_precip_dist(m, 2, sub) = 3.0f;
    s.wgn_precip_dist(m, 3, sub) = 0.8f;
    s.wgn_tmp_mx_mean(m, sub) = 15.0f;
    s.wgn_tmp_mn_mean(m, sub) = 5.0f;
    s.wgn_tmp_mx_sd(m, sub) = s.wgn_tmp_mn_sd(m, sub) = 3.0f;
    s.wgn_solar_mean(m, sub) = 12.0f;
    s.wgn_humidity_mean(m, sub) = 0.6f;
    s.wgn_wind_mean(m, sub) = 2.5f;
  }
}

void all_generated(State& s) {
  s.run_precip_source = s.run_tmp_source = s.run_solar_source = s.run_humidity_source = s.run_wind_source = 2;
  s.bsn_pet_method = 1;
  s.run_step_minutes = 60;
  s.dim.steps_per_day = 24;
}

TEST(DailyClimate, GeneratedWeatherIsDrawnOncePerSubbasin) {
  auto s = weather_store({.subbasins = 2, .hrus_per_subbasin = 3});
  station(*s, 1);
  station(*s, 2);
  all_generated(*s);
  int seeds[7][11];
  for (int j = 1; j <= 6; ++j)
    for (int k = 1; k <= 10; ++k) seeds[j][k] = s->hru_rand_seeds(k, j);
  set_daily_climate(*s);
  for (int first : {1, 4})
    for (int j = first + 1; j <= first + 2; ++j) {
      SCOPED_TRACE(j);
      EXPECT_EQ(s->hru_precip(j), s->hru_precip(first));
      EXPECT_EQ(s->hru_tmp_mx(j), s->hru_tmp_mx(first));
      EXPECT_EQ(s->hru_tmp_mn(j), s->hru_tmp_mn(first));
      EXPECT_EQ(s->hru_tmp_av(j), s->hru_tmp_av(first));
      EXPECT_EQ(s->hru_solar(j), s->hru_solar(first));
      EXPECT_EQ(s->hru_rad_max(j), s->hru_rad_max(first));
      EXPECT_EQ(s->hru_daylength(j), s->hru_daylength(first));
      EXPECT_EQ(s->hru_wet_state(j), s->hru_wet_state(first));
      EXPECT_EQ(s->hru_step_rad_frac(12, j), s->hru_step_rad_frac(12, first));
      EXPECT_EQ(s->hru_rel_humidity(j), s->hru_rel_humidity(first));
      EXPECT_EQ(s->hru_wind_speed(j), s->hru_wind_speed(first));
      for (int k = 1; k <= 10; ++k) EXPECT_EQ(s->hru_rand_seeds(k, j), seeds[j][k]) << "slot " << k;
    }
  EXPECT_GT(s->hru_precip(1), 0.0f);
  EXPECT_GT(s->hru_step_rad_frac(12, 1), 0.0f);
  EXPECT_NE(s->hru_rand_seeds(s->wgn_stream_perm(purpose::wet_dry), 1), seeds[1][s->wgn_stream_perm(purpose::wet_dry)]);
  EXPECT_FLOAT_EQ(s->hru_tmp_av(1), (s->hru_tmp_mx(1) + s->hru_tmp_mn(1)) * 0.5f);
}

TEST(DailyClimate, MeasuredTemperatureByGaugeAndGeneratedRadiationBySubbasin) {
  auto s = weather_store({.subbasins = 2, .hrus_per_subbasin = 2});
  station(*s, 1);
  station(*s, 2);
  all_generated(*s);
  s->run_tmp_source = 1;
  s->run_tmp_file_count = 1;
  s->run_tmp_gages_per_file = s->run_tmp_gage_count = 2;
  s->sub_tmp_gage(1) = 2;
  s->sub_tmp_gage(2) = 1;
  s->files.open_text_input(FileRole::tmp_gauge_file, 1, "t.tmp", "1991 60 10.0  2.0 20.0  8.0\n");
  set_daily_climate(*s);
  for (int j : {1, 2}) {
    EXPECT_FLOAT_EQ(s->hru_tmp_mx(j), 20.0f);
    EXPECT_FLOAT_EQ(s->hru_tmp_av(j), 14.0f);
  }
  for (int j : {3, 4}) EXPECT_FLOAT_EQ(s->hru_tmp_mn(j), 2.0f);
  EXPECT_GT(s->hru_solar(1), 0.0f);
  EXPECT_EQ(s->hru_solar(2), s->hru_solar(1));
  EXPECT_EQ(s->hru_solar(4), s->hru_solar(3));
}

TEST(DailyClimate, HumidityEndsWithin001And099) {
  auto s = weather_store({.subbasins = 2});
  station(*s, 1);
  station(*s, 2);
  all_generated(*s);
  s->run_humidity_source = 1;
  s->run_humidity_gage_count = 2;
  s->sub_humidity_gage(1) = 1;
  s->sub_humidity_gage(2) = 2;
  s->files.open_text_input(FileRole::humidity_file, 0, "h.hmd", "1991 60   0.995   0.005\n");
  set_daily_climate(*s);
  EXPECT_FLOAT_EQ(s->hru_rel_humidity(1), 0.99f);
  EXPECT_FLOAT_EQ(s->hru_rel_humidity(2), 0.01f);
}

TEST(DailyClimate, ClimateChangeScalesPrecipitationAndShiftsTheRest) {
  auto s = weather_store();
  station(*s, 1);
  all_generated(*s);
  s->run_precip_source = 1;
  s->bsn_rain_runoff_route_option = 2;
  s->run_precip_file_count = s->run_precip_gages_per_file = s->run_precip_gage_count = 1;
  s->sub_precip_gage(1) = 1;
  std::string steps;
  for (int h = 1; h <= 24; ++h) steps += "1991 60" + std::string(h < 10 ? " " : "") + std::to_string(h) + ":00  0.50\n";
  s->files.open_text_input(FileRole::precip_gauge_file, 1, "p.pcp", steps);
  s->sub_cc_precip_pct(1, 3) = 10.0f;
  s->sub_cc_tmp_add(1, 3) = 2.0f;
  s->sub_cc_solar_add(1, 3) = -100.0f;
  set_daily_climate(*s);
  EXPECT_NEAR(s->hru_precip(1), 12.0f * 1.1f, 1e-4f);
  EXPECT_NEAR(s->hru_step_precip(5, 1), 0.55f, 1e-6f);
  EXPECT_FLOAT_EQ(s->hru_tmp_av(1), (s->hru_tmp_mx(1) + s->hru_tmp_mn(1)) * 0.5f);
  EXPECT_EQ(s->hru_solar(1), 0.0f);
}

// The same generated day with and without the month's climate change: the temperatures and
// the radiation shift by the amounts added, the humidity by the fraction added.
TEST(DailyClimate, ClimateChangeShiftsEachSeriesByItsOwnAmount) {
  const auto day = [](bool changed) {
    auto s = weather_store();
    station(*s, 1);
    all_generated(*s);
    // A dry day of a relative-humidity station: the humidity stays well inside its bounds.
    for (int m = 1; m <= 12; ++m) {
      s->wgn_wet_probs(1, m, 1) = s->wgn_wet_probs(2, m, 1) = s->wgn_wet_probs(3, m, 1) = 0.0f;
      s->wgn_humidity_mean(m, 1) = 0.5f;
    }
    s->wgn_humidity_is_rh(1) = 1;
    if (changed) {
      s->sub_cc_precip_pct(1, 3) = 20.0f;
      s->sub_cc_tmp_add(1, 3) = 2.0f;
      s->sub_cc_solar_add(1, 3) = 1.5f;
      s->sub_cc_humidity_add(1, 3) = 0.1f;
    }
    set_daily_climate(*s);
    return s;
  };
  const auto base = day(false), cc = day(true);
  ASSERT_LT(base->hru_rel_humidity(1), 0.85f);
  ASSERT_GT(base->hru_rel_humidity(1), 0.05f);
  EXPECT_NEAR(cc->hru_tmp_mx(1) - base->hru_tmp_mx(1), 2.0f, 1e-5f);
  EXPECT_NEAR(cc->hru_tmp_mn(1) - base->hru_tmp_mn(1), 2.0f, 1e-5f);
  EXPECT_NEAR(cc->hru_tmp_av(1) - base->hru_tmp_av(1), 2.0f, 1e-5f);
  EXPECT_NEAR(cc->hru_solar(1) - base->hru_solar(1), 1.5f, 1e-5f);
  EXPECT_NEAR(cc->hru_rel_humidity(1) - base->hru_rel_humidity(1), 0.1f, 1e-6f);
}

// One HRU with measured precipitation and temperature and elevation bands.
class Bands : public ::testing::Test {
 protected:
  void SetUp() override {
    s = weather_store();
    station(*s, 1);
    all_generated(*s);
    s->run_precip_source = s->run_tmp_source = 1;
    s->run_precip_file_count = s->run_precip_gages_per_file = s->run_precip_gage_count = 1;
    s->run_tmp_file_count = s->run_tmp_gages_per_file = s->run_tmp_gage_count = 1;
    s->sub_precip_gage(1) = s->sub_tmp_gage(1) = 1;
    s->gage_precip_elev_m(1) = 500;
    s->gage_tmp_elev_m(1) = 400;
    s->wgn_elev_m(1) = 2000.0f;  // not the reference of measured series
    s->sub_tmp_lapse(1) = -6.0f;
    s->sub_precip_lapse(1) = 100.0f;
  }
  void day(const char* precip, const char* tmp) {
    s->files.open_text_input(FileRole::precip_gauge_file, 1, "p.pcp", std::string("1991 60") + precip + "\n");
    s->files.open_text_input(FileRole::tmp_gauge_file, 1, "t.tmp", std::string("1991 60") + tmp + "\n");
    s->gage_precip_first_read(1) = s->gage_tmp_first_read(1) = 1;
    s->hru_band_precip.fill(0.0f);
    set_daily_climate(*s);
  }
  void bands(std::initializer_list<std::pair<float, float>> elev_frac) {
    int b = 0;
    for (auto [elev, frac] : elev_frac) {
      ++b;
      s->sub_band_elev_m(b, 1) = elev;
      s->sub_band_frac(b, 1) = frac;
    }
  }
  std::unique_ptr<State> s;
};

TEST_F(Bands, TemperatureAndPrecipitationLapseFromTheGauges) {
  bands({{300.0f, 0.5f}, {700.0f, 0.5f}});
  day(" 10.0", " 21.0 19.0");
  // Temperature: bands 100 m below and 300 m above the gauge at 400 m.
  EXPECT_NEAR(s->hru_band_tmp_av(1, 1), 20.0f + 0.6f, 1e-4f);
  EXPECT_NEAR(s->hru_band_tmp_av(2, 1), 20.0f - 1.8f, 1e-4f);
  EXPECT_NEAR(s->hru_tmp_av(1), 20.0f - 0.6f, 1e-4f);
  EXPECT_NEAR(s->hru_tmp_mx(1), 21.0f - 0.6f, 1e-4f);
  EXPECT_NEAR(s->hru_tmp_mn(1), 19.0f - 0.6f, 1e-4f);
  EXPECT_NEAR(s->hru_band_tmp_mn(2, 1), 19.0f - 1.8f, 1e-4f);
  // Precipitation: bands 200 m below and 200 m above the gauge at 500 m.
  EXPECT_EQ(s->hru_band_precip(1, 1), 0.0f);  // 10 - 20 mm: none
  EXPECT_NEAR(s->hru_band_precip(2, 1), 30.0f, 1e-4f);
  EXPECT_NEAR(s->hru_precip(1), 15.0f, 1e-4f);
}

TEST_F(Bands, AZeroFractionCountsAndANegativeOneEndsTheBands) {
  bands({{400.0f, 0.3f}, {1400.0f, 0.0f}, {900.0f, 0.7f}, {0.0f, -1.0f}, {3000.0f, 0.5f}});
  day("  0.0", " 21.0 19.0");
  EXPECT_NEAR(s->hru_tmp_av(1), 0.3f * 20.0f + 0.7f * (20.0f - 3.0f), 1e-4f);
  EXPECT_NEAR(s->hru_band_tmp_av(2, 1), 20.0f - 6.0f, 1e-4f);
  EXPECT_EQ(s->hru_band_tmp_av(5, 1), 0.0f);
}

TEST_F(Bands, TracesOfPrecipitationOnBands) {
  bands({{500.0f, 0.5f}, {500.0f, 0.5f}});
  day("  0.0", " 21.0 19.0");
  // Through the driver's band step only: the gauge's tenths cannot hold 0.005 mm.
  s->run_precip_source = 0;
  s->sub_precip_lapse(1) = 0.0f;
  for (const float p : {0.005f, 0.01f, 0.02f}) {
    s->hru_precip(1) = p;
    s->gage_tmp_first_read(1) = 1;
    s->files.open_text_input(FileRole::tmp_gauge_file, 1, "t.tmp", "1991 60 21.0 19.0\n");
    s->hru_band_precip.fill(0.0f);
    set_daily_climate(*s);
    EXPECT_NEAR(s->hru_precip(1), p > 0.01f ? p : 0.0f, 1e-7f) << p;
  }
}

// The steps follow the bands' mean shift as a share of the day's rain: bands 200 m below and
// above a reference at 500 m, a quarter and three quarters of the area, 100 mm/km: shifts of
// -20 and +20 mm, a mean shift of 0.25 x -20 + 0.75 x 20 = 10 mm. The lower band's rain cannot
// fall below 0, so the day is 0.75 x (P + 20) mm. Each step of more than 0.01 mm is multiplied
// by 1 + 10 / P: 2 for 10 mm; 834.33 for 0.012 mm, still a day of at least 0.01 mm.
TEST_F(Bands, SubdailyStepsGrowByTheBandsShiftOfTheDay) {
  // Steps 1, 12, 13 and 24 of the day.
  constexpr int at[4] = {1, 12, 13, 24};
  const struct {
    float day, steps[4], day_after, steps_after[4];
  } cases[] = {{10.0f, {0.02f, 7.975f, 0.005f, 2.0f}, 22.5f, {0.04f, 15.95f, 0.005f, 4.0f}},
               {0.012f, {0.012f, 0.0f, 0.0f, 0.0f}, 15.009f, {10.012f, 0.0f, 0.0f, 0.0f}}};
  bands({{300.0f, 0.25f}, {700.0f, 0.75f}});
  day("  0.0", " 21.0 19.0");
  s->run_precip_source = 0;
  s->wgn_elev_m(1) = 500.0f;  // the reference of rain that is neither measured nor generated
  s->bsn_rain_runoff_route_option = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    s->hru_precip(1) = c.day;
    for (int t = 1; t <= 24; ++t) s->hru_step_precip(t, 1) = 0.0f;
    for (int i = 0; i < 4; ++i) s->hru_step_precip(at[i], 1) = c.steps[i];
    s->gage_tmp_first_read(1) = 1;
    s->files.open_text_input(FileRole::tmp_gauge_file, 1, "t.tmp", "1991 60 21.0 19.0\n");
    s->hru_band_precip.fill(0.0f);
    set_daily_climate(*s);
    EXPECT_NEAR(s->hru_precip(1), c.day_after, 1e-4f);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(s->hru_step_precip(at[i], 1), c.steps_after[i], 2e-6f * c.day_after) << at[i];
  }
}

// Bands apply only when band 1 has an elevation and a fraction above 0: otherwise the HRU keeps
// the gauge's 20 deg C (the first band, 300 m below the gauge, would make it 21.8).
TEST_F(Bands, NoBandsWithoutAFirstBandElevationAndFraction) {
  for (auto [elev, frac] : {std::pair{0.0f, 1.0f}, std::pair{100.0f, 0.0f}}) {
    SCOPED_TRACE(elev);
    bands({{elev, frac}, {700.0f, 1.0f - frac}});
    day("  0.0", " 21.0 19.0");
    EXPECT_NEAR(s->hru_tmp_av(1), 20.0f, 1e-5f);
  }
}

TEST(DailyClimate, GeneratedRainFollowsItsChainWhateverTheRadiationSource) {
  // P(wet | dry) 0.1 and P(wet | wet) 0.9: half the days are wet. Measured radiation sets the
  // wet/dry state before the rain is drawn; the chain must still see the previous day.
  for (const int solar_source : {1, 2}) {
    auto s = weather_store({.subbasins = 1, .hrus_per_subbasin = 2});
    station(*s, 1);
    all_generated(*s);
    for (int m = 1; m <= 12; ++m) {
      s->wgn_wet_probs(1, m, 1) = 0.1f;
      s->wgn_wet_probs(2, m, 1) = 0.9f;
    }
    s->run_solar_source = solar_source;
    s->run_solar_gage_count = 1;
    s->sub_solar_gage(1) = 1;
    std::string records;
    for (int d = 1; d <= 365; ++d) records += "         15.000\n";
    s->files.open_text_input(FileRole::solar_file, 0, "s.slr", records);
    int wet = 0;
    for (int d = 1; d <= 365; ++d) {
      s->day_of_year = s->day_loop_index = d;
      s->hru_precip.fill(0.0f);
      set_daily_climate(*s);
      wet += s->hru_precip(1) > 0.0f;
      EXPECT_EQ(s->hru_wet_state(2), s->hru_wet_state(1));
    }
    EXPECT_NEAR(wet, 182, 45) << "solar source " << solar_source;
  }
}

TEST(DailyClimate, ThePetFileIsReadOnlyWhenPetComesFromIt) {
  for (const int method : {1, 3}) {
    auto s = weather_store();
    station(*s, 1);
    all_generated(*s);
    s->bsn_pet_method = method;
    s->run_wind_source = 1;
    s->run_wind_gage_count = 1;
    s->sub_wind_gage(1) = 1;
    s->files.open_text_input(FileRole::wind_file, 0, "w.wnd", "1991 60   4.000\n");
    s->files.open_text_input(FileRole::pet_file, 0, "p.pet", "1991 60  3.4\n");
    set_daily_climate(*s);
    EXPECT_FLOAT_EQ(s->pet_file_day_mm, method == 3 ? 3.4f : 0.0f) << method;
    EXPECT_EQ(s->files.input(FileRole::pet_file).line_number(), method == 3 ? 1 : 0);
    if (method == 1) {
      EXPECT_FLOAT_EQ(s->hru_wind_speed(1), 4.0f);
    }
  }
}

}  // namespace
}  // namespace zelm
