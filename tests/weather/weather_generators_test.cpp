// The weather generators, the measured temperature, radiation, humidity and wind readers,
// and thirty generated years of one station against its statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "weather/climate.hpp"
#include "weather/random_streams.hpp"
#include "weather_fixture.hpp"

namespace zelm {
namespace {

using testing::weather_store;

TEST(SaturationVaporPressure, MatchesPublishedTableValues) {
  // The Part's values, and FAO Irrigation and Drainage Paper 56, Annex 2, Table 2.3
  // (saturation vapour pressure by air temperature): 10 C 1.228, 20 C 2.338, 30 C 4.243 kPa.
  EXPECT_NEAR(saturation_vapor_pressure(0.0f), 0.611f, 0.001f);
  EXPECT_NEAR(saturation_vapor_pressure(20.0f), 2.34f, 0.005f);
  EXPECT_NEAR(saturation_vapor_pressure(10.0f), 1.228f, 0.005f);
  EXPECT_NEAR(saturation_vapor_pressure(30.0f), 4.243f, 0.01f);
  EXPECT_EQ(saturation_vapor_pressure(-237.3f), 0.0f);
}

TEST(WeatherResiduals, FollowTheSerialAndCrossCorrelationMatrices) {
  auto s = weather_store();
  // A draw of (1, 0, 0) needs uniforms with sqrt(-2 ln u1) cos(2 pi u2) = 1, 0, 0; rather than
  // search seeds, compare with the matrices on the residuals the streams give.
  const float e1 = [&] {
    int seed = stream_seed(*s, 1, purpose::tmp_max);
    return draw_normal(s->hru_wgn_uniform_tmx(1), draw_uniform(seed));
  }();
  const float e2 = [&] {
    int seed = stream_seed(*s, 1, purpose::tmp_min);
    return draw_normal(s->hru_wgn_uniform_tmn(1), draw_uniform(seed));
  }();
  const float e3 = [&] {
    int seed = stream_seed(*s, 1, purpose::solar);
    return draw_normal(s->hru_wgn_uniform_rad(1), draw_uniform(seed));
  }();
  generate_weather_residuals(*s, 1);
  // From residuals of 0: B e; B's first column is the Part's example (1, 0, 0) -> (0.781, 0.328, 0.238).
  EXPECT_NEAR(s->hru_wgn_residual(1, 1), 0.781f * e1, 1e-5f);
  EXPECT_NEAR(s->hru_wgn_residual(2, 1), 0.328f * e1 + 0.637f * e2, 1e-5f);
  EXPECT_NEAR(s->hru_wgn_residual(3, 1), 0.238f * e1 - 0.341f * e2 + 0.873f * e3, 1e-5f);
  EXPECT_EQ(s->hru_wgn_residual_prev(3, 1), s->hru_wgn_residual(3, 1));
  // The next day adds A times the previous residuals.
  const float r1 = s->hru_wgn_residual(1, 1), r2 = s->hru_wgn_residual(2, 1), r3 = s->hru_wgn_residual(3, 1);
  int seed = stream_seed(*s, 1, purpose::tmp_max);
  const float next_e1 = draw_normal(s->hru_wgn_uniform_tmx(1), draw_uniform(seed));
  generate_weather_residuals(*s, 1);
  EXPECT_NEAR(s->hru_wgn_residual(1, 1), 0.567f * r1 + 0.086f * r2 - 0.002f * r3 + 0.781f * next_e1, 1e-5f);
}

TEST(TemperatureGenerator, AMinimumAboveTheMaximumIsPutBelowIt) {
  const struct {
    float mx, mn, expected_mn;
  } cases[] = {{2.0f, 3.0f, 1.6f}, {-5.0f, -4.0f, -6.0f}, {10.0f, 3.0f, 3.0f}};
  for (const auto& c : cases) {
    auto s = weather_store();
    s->wgn_tmp_mx_mean(3, 1) = c.mx;
    s->wgn_tmp_mn_mean(3, 1) = c.mn;  // no deviations, no wet days: the day is the mean
    generate_temperature(*s, 1);
    EXPECT_FLOAT_EQ(s->hru_tmp_mx(1), c.mx);
    EXPECT_NEAR(s->hru_tmp_mn(1), c.expected_mn, 1e-5f) << c.mx << " / " << c.mn;
  }
}

TEST(DayLength, ByLatitudeAndDay) {
  const struct {
    float lat;
    int day;
    float hours;
  } cases[] = {{70.0f, 355, 0.0f}, {0.0f, 1, 12.0f}, {0.0f, 172, 12.0f}, {0.0f, 355, 12.0f}};
  for (const auto& c : cases) {
    auto s = weather_store();
    s->sub_lat_sin(1) = std::sin(c.lat / 57.296f);
    s->sub_lat_cos(1) = std::cos(c.lat / 57.296f);
    s->day_of_year = c.day;
    compute_daylength_and_max_radiation(*s, 1);
    EXPECT_NEAR(s->hru_daylength(1), c.hours, 0.01f) << c.lat << " N, day " << c.day;
    if (c.hours == 0.0f) {
      EXPECT_NEAR(s->hru_rad_max(1), 0.0f, 1e-5f);
    }
  }
}

TEST(DayLength, StepSharesOfRadiationPeakAtNoonWhateverTheStepLength) {
  const struct {
    int minutes;
    int noon_step;  // the step that ends at noon
  } cases[] = {{60, 12}, {30, 24}, {15, 48}};
  for (const auto& c : cases) {
    auto s = weather_store({.step_slots = 97});
    s->sub_lat_sin(1) = std::sin(40.0f / 57.296f);
    s->sub_lat_cos(1) = std::cos(40.0f / 57.296f);
    s->day_of_year = 172;
    s->run_step_minutes = c.minutes;
    s->dim.steps_per_day = 1440 / c.minutes;
    compute_daylength_and_max_radiation(*s, 1);
    float sum = 0.0f;
    int peak = 1;
    for (int k = 1; k <= s->dim.steps_per_day; ++k) {
      sum += s->hru_step_rad_frac(1, k);
      if (s->hru_step_rad_frac(1, k) > s->hru_step_rad_frac(1, peak)) peak = k;
    }
    SCOPED_TRACE(c.minutes);
    EXPECT_NEAR(sum, 1.0f, 1e-4f);
    EXPECT_EQ(peak, c.noon_step);  // steps noon_step and noon_step + 1 tie
    EXPECT_NEAR(s->hru_step_rad_frac(1, c.noon_step + 1), s->hru_step_rad_frac(1, c.noon_step), 1e-6f);
    EXPECT_EQ(s->hru_step_rad_frac(1, 1), 0.0f);  // night
  }
  // With hourly steps the share of step k follows cos((12.5 - k) x 0.2618) x yc + ys.
  auto s = weather_store({.step_slots = 25});
  s->sub_lat_sin(1) = std::sin(40.0f / 57.296f);
  s->sub_lat_cos(1) = std::cos(40.0f / 57.296f);
  s->day_of_year = 172;
  s->run_step_minutes = 60;
  s->dim.steps_per_day = 24;
  compute_daylength_and_max_radiation(*s, 1);
  const float sd = std::asin(0.4f * std::sin((172.0f - 82.0f) / 58.09f));
  const float ys = std::sin(sd) * s->sub_lat_sin(1), yc = std::cos(sd) * s->sub_lat_cos(1);
  const float r10 = std::cos(2.5f * 0.2618f) * yc + ys, r12 = std::cos(0.5f * 0.2618f) * yc + ys;
  EXPECT_NEAR(s->hru_step_rad_frac(1, 10) / s->hru_step_rad_frac(1, 12), r10 / r12, 1e-5f);
}

TEST(HumidityGenerator, ModeFromTheMeanAndTheWetDays) {
  // Mean 0.7 with a wet-day fraction of 0.3: mode 0.589 on a dry day, 0.959 on a wet day.
  // The deviate is rescaled so that its mean is the mode: the mean of many draws shows it.
  for (const float rain : {0.0f, 3.0f}) {
    auto s = weather_store();
    s->wgn_humidity_mean(3, 1) = 0.7f;
    s->wgn_wet_probs(3, 3, 1) = 0.3f;
    s->hru_precip(1) = rain;
    double sum = 0.0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
      generate_relative_humidity(*s, 1);
      sum += s->hru_rel_humidity(1);
    }
    if (rain > 0.0f) {
      // Draws above 0.99 are cut to 0.99, which pulls the wet-day mean a little below its mode.
      EXPECT_NEAR(sum / n, 0.959 - 0.025, 0.01);
    } else {
      EXPECT_NEAR(sum / n, 0.589, 0.01);
    }
  }
}

TEST(PrecipitationGenerator, MarkovChainDecidesTheWetDay) {
  // After a dry day with P(wet | dry) 0.2 the day is wet exactly when the draw is 0.2 or below.
  auto s = weather_store();
  for (int m = 1; m <= 12; ++m) {
    s->wgn_wet_probs(1, m, 1) = 0.2f;
    s->wgn_wet_probs(2, m, 1) = 0.9f;
    s->wgn_precip_dist(m, 1, 1) = 0.01f;  // tiny amounts: every wet day gets the 0.1 mm floor
    s->wgn_precip_dist(m, 3, 1) = 0.2f;
  }
  for (int state : {1, 2}) {
    int wet_as_expected = 0;
    for (int i = 0; i < 500; ++i) {
      s->hru_wet_state(1) = state;
      int seed = stream_seed(*s, 1, purpose::wet_dry);
      const float u = draw_uniform(seed);
      generate_precipitation(*s, 1);
      const bool wet = s->hru_precip(1) > 0.0f;
      wet_as_expected += wet == (u <= (state == 1 ? 0.2f : 0.9f));
      if (wet) {
        EXPECT_GE(s->hru_precip(1), 0.1f);
      }
    }
    EXPECT_EQ(wet_as_expected, 500) << "state " << state;
  }
}

TEST(PrecipitationGenerator, EveryMixedExponentialCodeHasAmounts) {
  for (int code : {1, 2}) {
    auto s = weather_store();
    s->run_precip_dist_code = code;
    s->run_precip_mexp_exponent = 1.3f;
    compute_mixed_exponential_scale(*s);
    for (int m = 1; m <= 12; ++m) {
      s->wgn_wet_probs(1, m, 1) = s->wgn_wet_probs(2, m, 1) = 1.0f;
      s->wgn_precip_dist(m, 1, 1) = 8.0f;
    }
    double sum = 0.0;
    for (int i = 0; i < 2000; ++i) {
      generate_precipitation(*s, 1);
      sum += s->hru_precip(1);
    }
    EXPECT_NEAR(sum / 2000.0, 8.0, 1.0) << "code " << code;
  }
}

TEST(RainfallDistribution, ALongStormIsCutAtTheEndOfTheDay) {
  auto s = weather_store({.step_slots = 30});
  s->run_step_minutes = 60;
  s->dim.steps_per_day = 24;
  s->wgn_halfhr_frac(3, 1) = 0.05f;
  s->hru_tc_hr(1) = 12.0f;  // a slow catchment: the storm would last about two days
  s->hru_precip(1) = 30.0f;
  distribute_daily_rainfall(*s, 1);
  float sum = 0.0f;
  for (int t = 1; t <= 24; ++t) {
    EXPECT_GE(s->hru_step_precip(1, t), 0.0f) << t;
    sum += s->hru_step_precip(1, t);
  }
  for (int t = 25; t <= 30; ++t) EXPECT_EQ(s->hru_step_precip(1, t), 0.0f) << "past the day: " << t;
  EXPECT_LE(sum, 30.0f + 1e-3f);
  EXPECT_GT(sum, 0.97f * 30.0f);
  EXPECT_GT(s->hru_day_halfhr_frac, 0.0f);
}

TEST(MeasuredTemperature, APairIsMissingOnlyWhenAValueIsMissingOrBothAreZero) {
  const struct {
    const char* record;
    bool generated;
  } cases[] = {{"1991 60  0.0  0.0", true}, {"1991 60  5.0 -5.0", false}, {"1991 60-99.0  3.0", true},
               {"1991 60 12.0-99.0", true}, {"1991 60 12.0  3.0", false}};
  for (const auto& c : cases) {
    auto s = weather_store();
    s->wgn_tmp_mx_mean(3, 1) = 30.0f;
    s->wgn_tmp_mn_mean(3, 1) = 20.0f;
    s->run_tmp_file_count = s->run_tmp_gages_per_file = s->run_tmp_gage_count = 1;
    s->sub_tmp_gage(1) = 1;
    s->files.open_text_input(FileRole::tmp_gauge_file, 1, "t.tmp", std::string(c.record) + "\n");
    read_daily_temperature(*s);
    EXPECT_EQ(s->hru_tmp_mx(1) > 20.0f, c.generated) << c.record;
  }
}

TEST(MeasuredHumidity, FractionsAreKeptOtherValuesAreDewPoints) {
  const struct {
    const char* value;
    float dew_point;  // -1000: taken as is
  } cases[] = {{"   0.650", -1000.0f}, {"   1.000", 1.0f}, {"   0.000", 0.0f}, {"  12.000", 12.0f}};
  for (const auto& c : cases) {
    auto s = weather_store();
    s->wgn_tmp_mx_mean(3, 1) = 24.0f;
    s->wgn_tmp_mn_mean(3, 1) = 10.0f;  // the month's mean: 17 C
    s->run_humidity_gage_count = 1;
    s->sub_humidity_gage(1) = 1;
    s->files.open_text_input(FileRole::humidity_file, 0, "h.hmd", std::string("1991 60") + c.value + "\n");
    read_daily_humidity(*s);
    const float expected = c.dew_point < -999.0f ? 0.65f
                                                 : saturation_vapor_pressure(c.dew_point) /
                                                       saturation_vapor_pressure(17.0f);
    EXPECT_NEAR(s->hru_rel_humidity(1), expected, 1e-6f) << c.value;
  }
}

TEST(MeasuredSolarRadiation, SetsTheDayLengthOfEveryHruAndFillsMissingValues) {
  auto s = weather_store({.subbasins = 2, .hrus_per_subbasin = 2});
  for (int k = 1; k <= 2; ++k) {
    s->sub_lat_sin(k) = std::sin(40.0f / 57.296f);
    s->sub_lat_cos(k) = std::cos(40.0f / 57.296f);
    s->wgn_solar_mean(3, k) = 14.0f;
    s->sub_solar_gage(k) = k;
  }
  s->run_solar_gage_count = 2;
  s->files.open_text_input(FileRole::solar_file, 0, "s.slr", "1991 60  11.500 -99.000\n");
  read_daily_solar_radiation(*s);
  for (int j = 1; j <= 4; ++j) EXPECT_GT(s->hru_daylength(j), 10.0f) << j;
  EXPECT_FLOAT_EQ(s->hru_solar(1), 11.5f);
  EXPECT_FLOAT_EQ(s->hru_solar(2), 11.5f);
  EXPECT_GT(s->hru_solar(3), 0.0f);
  EXPECT_EQ(s->hru_solar(4), s->hru_solar(3));
}

// Thirty generated years of one station with the same statistics every month.
TEST(GeneratedWeather, ThirtyYearsFollowTheStatistics) {
  auto s = weather_store();
  const float p_wd = 0.25f, p_ww = 0.55f;
  s->sub_lat_sin(1) = std::sin(40.0f / 57.296f);
  s->sub_lat_cos(1) = std::cos(40.0f / 57.296f);
  for (int m = 1; m <= 12; ++m) {
    s->wgn_wet_probs(1, m, 1) = p_wd;
    s->wgn_wet_probs(2, m, 1) = p_ww;
    s->wgn_wet_probs(3, m, 1) = p_wd / (1.0f - p_ww + p_wd);
    s->wgn_precip_dist(m, 1, 1) = 7.0f;
    s->wgn_precip_dist(m, 2, 1) = 8.0f;
    s->wgn_precip_dist(m, 3, 1) = 1.5f;
    s->wgn_tmp_mx_mean(m, 1) = 5.0f + 2.0f * m;
    s->wgn_tmp_mn_mean(m, 1) = -3.0f + 2.0f * m;
    s->wgn_tmp_mx_sd(m, 1) = 4.0f;
    s->wgn_tmp_mn_sd(m, 1) = 3.0f;
    s->wgn_solar_mean(m, 1) = 15.0f;
    s->wgn_humidity_mean(m, 1) = 0.7f;
    s->wgn_wind_mean(m, 1) = 3.0f;
  }
  s->run_precip_source = s->run_tmp_source = s->run_solar_source = s->run_humidity_source = 2;
  s->run_wind_source = 2;
  s->bsn_pet_method = 1;
  s->calendar_year = 2001;
  s->day_of_year = 0;
  const int years = 30;
  static const int days_in[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double wet[13] = {}, tmx[13] = {}, tmn[13] = {}, rh[13] = {};
  int days[13] = {};
  bool radiation_sound = true, humidity_in_range = true;
  for (int d = 0; d < years * 365; ++d) {
    testing::next_day(*s);
    s->hru_precip(1) = 0.0f;
    set_daily_climate(*s);
    const int m = s->month;
    ++days[m];
    wet[m] += s->hru_precip(1) > 0.0f;
    tmx[m] += s->hru_tmp_mx(1);
    tmn[m] += s->hru_tmp_mn(1);
    rh[m] += s->hru_rel_humidity(1);
    radiation_sound = radiation_sound && std::isfinite(s->hru_solar(1)) && s->hru_solar(1) >= 0.0f;
    humidity_in_range = humidity_in_range && s->hru_rel_humidity(1) >= 0.01f && s->hru_rel_humidity(1) <= 0.99f;
  }
  EXPECT_TRUE(radiation_sound);
  EXPECT_TRUE(humidity_in_range);
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    const double expected_wet = days_in[m] * p_wd / (1.0 - p_ww + p_wd);
    EXPECT_NEAR(wet[m] / years, expected_wet, 0.1 * expected_wet);
    EXPECT_NEAR(tmx[m] / days[m], s->wgn_tmp_mx_mean(m, 1), 1.0);
    EXPECT_NEAR(tmn[m] / days[m], s->wgn_tmp_mn_mean(m, 1), 1.0);
    EXPECT_NEAR(rh[m] / days[m], 0.7, 0.03);
  }
}

}  // namespace
}  // namespace zelm
