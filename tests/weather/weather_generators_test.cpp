// The weather generators, the measured temperature, radiation, humidity and wind readers,
// and thirty generated years of one station against its statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "weather/climate.hpp"
#include "weather/random_streams.hpp"
#include "weather_fixture.hpp"

namespace zelm {
namespace {

using testing::weather_store;

// Seeds whose next minimal-standard draw is known: 16807 x seed mod (2^31 - 1), over 2^31 - 1.
constexpr int seed_u0527 = 20000000;    // next draw 0.5273852
constexpr int seed_u0080 = 1077649127;  // next draw 0.0800000

int advanced(int seed) {
  draw_uniform(seed);
  return seed;
}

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
  seed = stream_seed(*s, 1, purpose::tmp_min);
  const float next_e2 = draw_normal(s->hru_wgn_uniform_tmn(1), draw_uniform(seed));
  seed = stream_seed(*s, 1, purpose::solar);
  const float next_e3 = draw_normal(s->hru_wgn_uniform_rad(1), draw_uniform(seed));
  generate_weather_residuals(*s, 1);
  EXPECT_NEAR(s->hru_wgn_residual(1, 1), 0.567f * r1 + 0.086f * r2 - 0.002f * r3 + 0.781f * next_e1, 1e-5f);
  EXPECT_NEAR(s->hru_wgn_residual(2, 1),
              0.253f * r1 + 0.504f * r2 - 0.050f * r3 + 0.328f * next_e1 + 0.637f * next_e2, 1e-5f);
  EXPECT_NEAR(s->hru_wgn_residual(3, 1),
              -0.006f * r1 - 0.039f * r2 + 0.244f * r3 + 0.238f * next_e1 - 0.341f * next_e2 + 0.873f * next_e3,
              1e-5f);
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
    float rad_max;  // 30 dd (h sin(sd) sin(lat) + sin(h) cos(sd) cos(lat)), MJ/m2
  } cases[] = {{70.0f, 355, 0.0f, 0.0f},         {0.0f, 1, 12.0f, 28.4859f},     {0.0f, 172, 12.0f, 26.6040f},
               {0.0f, 355, 12.0f, 28.3899f},     {40.0f, 172, 14.8634f, 33.4819f}, {40.0f, 355, 9.13596f, 10.7138f},
               {-30.0f, 100, 11.4575f, 22.8640f}};
  for (const auto& c : cases) {
    auto s = weather_store();
    s->sub_lat_sin(1) = std::sin(c.lat / 57.296f);
    s->sub_lat_cos(1) = std::cos(c.lat / 57.296f);
    s->day_of_year = c.day;
    compute_daylength_and_max_radiation(*s, 1);
    EXPECT_NEAR(s->hru_daylength(1), c.hours, 0.01f) << c.lat << " N, day " << c.day;
    EXPECT_NEAR(s->hru_rad_max(1), c.rad_max, 2e-4f * c.rad_max + 1e-5f) << c.lat << " N, day " << c.day;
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
      sum += s->hru_step_rad_frac(k, 1);
      if (s->hru_step_rad_frac(k, 1) > s->hru_step_rad_frac(peak, 1)) peak = k;
    }
    SCOPED_TRACE(c.minutes);
    EXPECT_NEAR(sum, 1.0f, 1e-4f);
    EXPECT_EQ(peak, c.noon_step);  // steps noon_step and noon_step + 1 tie
    EXPECT_NEAR(s->hru_step_rad_frac(c.noon_step + 1, 1), s->hru_step_rad_frac(c.noon_step, 1), 1e-6f);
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
  EXPECT_NEAR(s->hru_step_rad_frac(10, 1) / s->hru_step_rad_frac(12, 1), r10 / r12, 1e-5f);
  // Two steps of 12 h, centred on 6 and 18 h: the sun's hour angle is 90 degrees at both, so they
  // share the day's radiation equally.
  s->run_step_minutes = 720;
  s->dim.steps_per_day = 2;
  compute_daylength_and_max_radiation(*s, 1);
  EXPECT_NEAR(s->hru_step_rad_frac(1, 1), 0.5f, 1e-4f);
  EXPECT_NEAR(s->hru_step_rad_frac(2, 1), 0.5f, 1e-4f);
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

TEST(TemperatureGenerator, DayFromTheMeansDeviationsAndWetDays) {
  // Means 20 / 8 C (amp 6), wet-day fraction 0.3, deviations 3 / 2 C, residuals 0.7 / -0.4.
  const struct {
    float rain, mx, mn;
  } cases[] = {{0.0f, 23.9f, 7.2f},   // 20 + 6 x 0.3 + 3 x 0.7; 8 - 2 x 0.4
               {2.0f, 17.9f, 7.2f}};  // a wet day: 6 lower
  for (const auto& c : cases) {
    auto s = weather_store();
    s->wgn_tmp_mx_mean(3, 1) = 20.0f;
    s->wgn_tmp_mn_mean(3, 1) = 8.0f;
    s->wgn_tmp_mx_sd(3, 1) = 3.0f;
    s->wgn_tmp_mn_sd(3, 1) = 2.0f;
    s->wgn_wet_probs(3, 3, 1) = 0.3f;
    s->hru_wgn_residual(1, 1) = 0.7f;
    s->hru_wgn_residual(2, 1) = -0.4f;
    s->hru_precip(1) = c.rain;
    generate_temperature(*s, 1);
    EXPECT_NEAR(s->hru_tmp_mx(1), c.mx, 1e-5f) << c.rain;
    EXPECT_NEAR(s->hru_tmp_mn(1), c.mn, 1e-5f) << c.rain;
  }
}

TEST(SolarRadiationGenerator, FromTheMeanTheWetDaysAndTheResidual) {
  // Mean 15 MJ/m2 with a wet-day fraction of 0.3: 15 / 0.85 = 17.6471 on a dry day, half on a
  // wet one; then + (30 - r) x residual x 0.25 toward the clear-sky 30.
  const struct {
    float rain, residual, expected;
  } cases[] = {{0.0f, 0.6f, 19.5f},    // 17.6471 + 12.3529 x 0.15
               {5.0f, 0.6f, 12.0f},    // 8.8235 + 21.1765 x 0.15
               {0.0f, -8.0f, 1.5f}};   // 17.6471 - 12.3529 x 2 < 0: 5 % of 30
  for (const auto& c : cases) {
    auto s = weather_store();
    s->wgn_solar_mean(3, 1) = 15.0f;
    s->wgn_wet_probs(3, 3, 1) = 0.3f;
    s->hru_rad_max(1) = 30.0f;
    s->hru_wgn_residual(3, 1) = c.residual;
    s->hru_precip(1) = c.rain;
    generate_solar_radiation(*s, 1);
    EXPECT_NEAR(s->hru_solar(1), c.expected, 1e-4f) << c.rain << " / " << c.residual;
  }
}

TEST(HumidityGenerator, DrawFromTheModeOfTheMonth) {
  // Month means 24 / 10 C (17 C). Mode (rhm - 0.9 f) / (1 - 0.9 f), 0.5 rhm below 0.05, 0.1 mode + 0.9
  // on a wet day; triangle lower mode (1 - e^-mode), upper mode - (mode - 1) e^(mode - 1); the draw
  // u = 0.527385 lands above the mode's share and is rescaled by mode / mean of the triangle.
  const struct {
    int is_rh;
    float mean, wet_fraction, rain, expected;
  } cases[] = {
      {0, 9.0f, 0.2f, 0.0f, 0.511533f},  // dew point 9 C: rhm = e(9) / e(17) = 0.592430, mode 0.502963
      {0, 9.0f, 0.2f, 4.0f, 0.975942f},  // wet: mode 0.950296
      {1, 0.1f, 0.3f, 0.0f, 0.0475607f},  // (0.1 - 0.27) / 0.73 < 0.05: mode 0.05
  };
  for (const auto& c : cases) {
    auto s = weather_store();
    s->wgn_tmp_mx_mean(3, 1) = 24.0f;
    s->wgn_tmp_mn_mean(3, 1) = 10.0f;
    s->wgn_humidity_is_rh(1) = c.is_rh;
    s->wgn_humidity_mean(3, 1) = c.mean;
    s->wgn_wet_probs(3, 3, 1) = c.wet_fraction;
    s->hru_precip(1) = c.rain;
    stream_seed(*s, 1, purpose::humidity) = seed_u0527;
    generate_relative_humidity(*s, 1);
    EXPECT_NEAR(s->hru_rel_humidity(1), c.expected, 2e-4f * c.expected) << c.is_rh << " " << c.mean;
  }
}

TEST(WindGenerator, MeanTimesAWeibullDeviate) {
  auto s = weather_store();
  s->wgn_wind_mean(3, 1) = 3.5f;
  stream_seed(*s, 1, purpose::wind) = seed_u0527;
  generate_wind_speed(*s, 1);
  EXPECT_NEAR(s->hru_wind_speed(1), 3.06116f, 1e-4f);  // 3.5 x (-ln 0.527385)^0.3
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

TEST(PrecipitationGenerator, WetDayAmountsFollowTheirDistributions) {
  // Skewed normal: x = sqrt(-2 ln u1) cos(2 pi v), w = ((x - g/6) g/6 + 1)^3,
  // amount = ((w - 1) 2 / g x sd + mean) x adj; mean 6, sd 9 mm; v = 0.08.
  const struct {
    int code;
    float kept_uniform, skew, adj, expected;
  } cases[] = {
      {0, 0.3f, 1.2f, 1.15f, 21.9039f},  // x = 1.35981, w = 1.86979
      {0, 0.8f, 2.5f, 0.9f, 6.86521f},   // x = 0.58541, w = 1.22611
      {1, 0.3f, 1.2f, 1.15f, 18.0093f},  // mixed exponential: (-ln 0.08)^1.3 x 6 x 0.9
  };
  for (const auto& c : cases) {
    auto s = weather_store();
    s->hru_wet_state(1) = 1;
    s->wgn_wet_probs(1, 3, 1) = 1.0f;
    s->wgn_precip_dist(3, 1, 1) = 6.0f;
    s->wgn_precip_dist(3, 2, 1) = 9.0f;
    s->wgn_precip_dist(3, 3, 1) = c.skew;
    s->wgn_precip_adj(3, 1) = c.adj;
    s->run_precip_dist_code = c.code;
    s->run_precip_mexp_exponent = 1.3f;
    s->run_precip_mexp_scale = 0.9f;
    s->hru_wgn_uniform_rain(1) = c.kept_uniform;
    stream_seed(*s, 1, purpose::rain_amount) = seed_u0080;
    generate_precipitation(*s, 1);
    EXPECT_NEAR(s->hru_precip(1), c.expected, 2e-4f * c.expected) << c.code << " skew " << c.skew;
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
    EXPECT_GE(s->hru_step_precip(t, 1), 0.0f) << t;
    sum += s->hru_step_precip(t, 1);
  }
  for (int t = 25; t <= 30; ++t) EXPECT_EQ(s->hru_step_precip(t, 1), 0.0f) << "past the day: " << t;
  EXPECT_LE(sum, 30.0f + 1e-3f);
  EXPECT_GT(sum, 0.97f * 30.0f);
  EXPECT_GT(s->hru_day_halfhr_frac, 0.0f);
}

TEST(RainfallDistribution, StepsFollowTheDoubleExponentialStorm) {
  // 20 mm, tc 1.5 h, half-hour mode 0.3, hourly steps; stream 10 gives u = 0.527385 then 0.762863:
  // a = 0.293680 (upper 1 - e^(-125/25)), rtp = 0.338089, peak (1 - (1 - a)^3) x 20 / 1.5 = 8.63502 mm/h,
  // D = 20 / ((k1 + k2) 8.63502) = 10.6659 h, tp = 216.361 min. Step k = C(60 k) - C(60 (k - 1)).
  const float expected[] = {0.242518f, 0.627146f, 2.248933f, 6.643252f, 4.905537f, 2.555084f,
                            1.330834f, 0.693174f, 0.361045f, 0.188053f, 0.204425f};
  auto s = weather_store({.step_slots = 24});
  s->run_step_minutes = 60;
  s->dim.steps_per_day = 24;
  s->wgn_halfhr_frac(3, 1) = 0.3f;
  s->hru_tc_hr(1) = 1.5f;
  s->hru_precip(1) = 20.0f;
  stream_seed(*s, 1, purpose::rain_distribution) = seed_u0527;
  distribute_daily_rainfall(*s, 1);
  EXPECT_NEAR(s->hru_day_halfhr_frac, 0.293680f, 1e-5f);
  float sum = 0.0f;
  for (int k = 1; k <= 24; ++k) {
    const float want = k <= 11 ? expected[k - 1] : 0.0f;
    EXPECT_NEAR(s->hru_step_precip(k, 1), want, 2e-4f) << "step " << k;
    sum += s->hru_step_precip(k, 1);
  }
  EXPECT_NEAR(sum, 20.0f, 1e-4f);
}

// However the day is cut, its rain is all in its steps: a day of one step holds the whole day,
// one-minute steps share it, and a catchment without a time of concentration (no peak
// intensity) gets it all in the first step.
TEST(RainfallDistribution, EveryCutOfTheDayHoldsItsRain) {
  const struct {
    const char* name;
    int minutes;
    float tc;
  } cases[] = {{"one step", 1440, 1.5f}, {"one-minute steps", 1, 1.5f}, {"no time of concentration", 60, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = weather_store({.step_slots = 1440});
    s->run_step_minutes = c.minutes;
    s->dim.steps_per_day = 1440 / c.minutes;
    s->wgn_halfhr_frac(3, 1) = 0.3f;
    s->hru_tc_hr(1) = c.tc;
    s->hru_precip(1) = 20.0f;
    stream_seed(*s, 1, purpose::rain_distribution) = seed_u0527;
    distribute_daily_rainfall(*s, 1);
    float sum = 0.0f;
    for (int k = 1; k <= s->dim.steps_per_day; ++k) {
      EXPECT_GE(s->hru_step_precip(k, 1), 0.0f) << k;
      sum += s->hru_step_precip(k, 1);
    }
    EXPECT_NEAR(sum, 20.0f, 2e-3f);
    if (c.tc == 0.0f || c.minutes == 1440) {
      EXPECT_EQ(s->hru_step_precip(1, 1), 20.0f);
    }
  }
}

TEST(MeasuredTemperature, APairIsMissingOnlyWhenAValueIsMissingOrBothAreZero) {
  const struct {
    const char* record;
    bool generated;
  } cases[] = {{"1991 60  0.0  0.0", true}, {"1991 60  5.0 -5.0", false}, {"1991 60-99.0  3.0", true},
               {"1991 60 12.0-99.0", true}, {"1991 60 12.0  3.0", false},
               {"1991 60-97.0  3.0", false}, {"1991 60 12.0-97.0", false}};  // -97 is a value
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

// A dew point's humidity is e(dew point) / e(month's mean temperature, 17 C), by FAO
// Irrigation and Drainage Paper 56, Annex 2, Table 2.3: e(17) = 1.938, e(12) = 1.403,
// e(1) = 0.657, e(0) = 0.611 kPa (the table's three digits set the tolerance).
TEST(MeasuredHumidity, FractionsAreKeptOtherValuesAreDewPoints) {
  const struct {
    const char* value;
    float humidity;
  } cases[] = {{"   0.650", 0.65f},
               {"   1.000", 0.657f / 1.938f},
               {"   0.000", 0.611f / 1.938f},
               {"  12.000", 1.403f / 1.938f}};
  for (const auto& c : cases) {
    auto s = weather_store();
    s->wgn_tmp_mx_mean(3, 1) = 24.0f;
    s->wgn_tmp_mn_mean(3, 1) = 10.0f;  // the month's mean: 17 C
    s->run_humidity_gage_count = 1;
    s->sub_humidity_gage(1) = 1;
    s->files.open_text_input(FileRole::humidity_file, 0, "h.hmd", std::string("1991 60") + c.value + "\n");
    read_daily_humidity(*s);
    EXPECT_NEAR(s->hru_rel_humidity(1), c.humidity, 5e-4f) << c.value;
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

// A field written without a decimal point takes the decimals of its format, as a Fortran
// read does (gfortran reads "   11500" by F8.3 as 11.5 and "  125" by F5.1 as 12.5): F5.1 for
// temperature and PET, F8.3 for radiation, humidity and wind, each from column 8.
TEST(MeasuredSeries, FieldsWithoutAPointTakeTheDecimalsOfTheirFormat) {
  auto s = weather_store();
  s->run_tmp_file_count = s->run_tmp_gages_per_file = s->run_tmp_gage_count = 1;
  s->sub_tmp_gage(1) = 1;
  s->run_solar_gage_count = s->run_humidity_gage_count = s->run_wind_gage_count = 1;
  s->sub_solar_gage(1) = s->sub_humidity_gage(1) = s->sub_wind_gage(1) = 1;
  s->files.open_text_input(FileRole::tmp_gauge_file, 1, "t.tmp", "1991 60  350 -25\n");
  s->files.open_text_input(FileRole::solar_file, 0, "s.slr", "1991 60   11500\n");
  s->files.open_text_input(FileRole::humidity_file, 0, "h.hmd", "1991 60     650\n");
  s->files.open_text_input(FileRole::wind_file, 0, "w.wnd", "1991 60    3250\n");
  s->files.open_text_input(FileRole::pet_file, 0, "p.pet", "1991 60   45\n");
  read_daily_temperature(*s);
  read_daily_solar_radiation(*s);
  read_daily_humidity(*s);
  read_daily_wind_speed(*s);
  read_daily_pet(*s);
  EXPECT_FLOAT_EQ(s->hru_tmp_mx(1), 35.0f);
  EXPECT_FLOAT_EQ(s->hru_tmp_mn(1), -2.5f);
  EXPECT_FLOAT_EQ(s->hru_solar(1), 11.5f);
  EXPECT_FLOAT_EQ(s->hru_rel_humidity(1), 0.65f);
  EXPECT_FLOAT_EQ(s->hru_wind_speed(1), 3.25f);
  EXPECT_FLOAT_EQ(s->pet_file_day_mm, 4.5f);
}

// -97 is a measured value (only values below it are missing): a wind of -97.000 stays,
// -99.000 is generated (a positive speed).
TEST(MeasuredSeries, OnlyValuesBelowMinusNinetySevenAreMissing) {
  for (const auto& [field, kept] : {std::pair{"-97.000", true}, std::pair{"-99.000", false}}) {
    auto s = weather_store();
    for (int m = 1; m <= 12; ++m) s->wgn_wind_mean(m, 1) = 3.0f;
    s->run_wind_gage_count = 1;
    s->sub_wind_gage(1) = 1;
    s->files.open_text_input(FileRole::wind_file, 0, "w.wnd", std::string("1991 60 ") + field + "\n");
    read_daily_wind_speed(*s);
    if (kept) {
      EXPECT_FLOAT_EQ(s->hru_wind_speed(1), -97.0f);
    } else {
      EXPECT_GT(s->hru_wind_speed(1), 0.0f);
    }
  }
}

// Fields that fill their columns, so that each must be cut at its own width: two gauges'
// temperature pairs of 5 columns each, two radiation fields of 8.
TEST(MeasuredSeries, FieldsThatFillTheirColumnsAreCutAtTheirWidths) {
  auto s = weather_store({.subbasins = 2});
  s->run_tmp_file_count = 1;
  s->run_tmp_gages_per_file = s->run_tmp_gage_count = 2;
  s->run_solar_gage_count = 2;
  for (int k = 1; k <= 2; ++k) s->sub_tmp_gage(k) = s->sub_solar_gage(k) = k;
  s->files.open_text_input(FileRole::tmp_gauge_file, 1, "t.tmp", "1991 6035.00-2.5030.0010.00\n");
  s->files.open_text_input(FileRole::solar_file, 0, "s.slr", "1991 6011.5000012.25000\n");
  read_daily_temperature(*s);
  read_daily_solar_radiation(*s);
  const float want[3][2] = {{35.0f, -2.5f}, {30.0f, 10.0f}, {11.5f, 12.25f}};
  for (int j = 1; j <= 2; ++j) {
    EXPECT_FLOAT_EQ(s->hru_tmp_mx(j), want[j - 1][0]) << j;
    EXPECT_FLOAT_EQ(s->hru_tmp_mn(j), want[j - 1][1]) << j;
    EXPECT_FLOAT_EQ(s->hru_solar(j), want[2][j - 1]) << j;
  }
}

// A missing wind of a subbasin of two HRUs is drawn once, from the first HRU's stream; the
// second takes the same value and its stream stays where it was. Every HRU's residual chain
// advances with measured temperatures too.
TEST(MeasuredSeries, AMissingValueIsDrawnOncePerSubbasinAndResidualsAdvanceAlways) {
  auto s = weather_store({.subbasins = 1, .hrus_per_subbasin = 2});
  for (int m = 1; m <= 12; ++m) s->wgn_wind_mean(m, 1) = 3.0f;
  s->run_wind_gage_count = 1;
  s->sub_wind_gage(1) = 1;
  s->run_tmp_file_count = s->run_tmp_gages_per_file = s->run_tmp_gage_count = 1;
  s->sub_tmp_gage(1) = 1;
  s->files.open_text_input(FileRole::wind_file, 0, "w.wnd", "1991 60 -99.000\n");
  s->files.open_text_input(FileRole::tmp_gauge_file, 1, "t.tmp", "1991 60 12.0  3.0\n");
  const int wind1 = stream_seed(*s, 1, purpose::wind), wind2 = stream_seed(*s, 2, purpose::wind);
  const int tmx1 = stream_seed(*s, 1, purpose::tmp_max), tmx2 = stream_seed(*s, 2, purpose::tmp_max);
  read_daily_wind_speed(*s);
  read_daily_temperature(*s);
  EXPECT_GT(s->hru_wind_speed(1), 0.0f);
  EXPECT_EQ(s->hru_wind_speed(2), s->hru_wind_speed(1));
  EXPECT_NE(stream_seed(*s, 1, purpose::wind), wind1);
  EXPECT_EQ(stream_seed(*s, 2, purpose::wind), wind2);
  EXPECT_EQ(stream_seed(*s, 1, purpose::tmp_max), advanced(tmx1));
  EXPECT_EQ(stream_seed(*s, 2, purpose::tmp_max), advanced(tmx2));
  EXPECT_FLOAT_EQ(s->hru_tmp_mx(2), 12.0f);

  // Missing temperatures too: HRU 2, whose own residuals would give other values, takes HRU 1's.
  auto t = weather_store({.subbasins = 1, .hrus_per_subbasin = 2});
  t->run_tmp_file_count = t->run_tmp_gages_per_file = t->run_tmp_gage_count = 1;
  t->sub_tmp_gage(1) = 1;
  t->wgn_tmp_mx_mean(3, 1) = 20.0f;
  t->wgn_tmp_mn_mean(3, 1) = 8.0f;
  t->wgn_tmp_mx_sd(3, 1) = t->wgn_tmp_mn_sd(3, 1) = 3.0f;
  for (int k = 1; k <= 3; ++k) t->hru_wgn_residual_prev(k, 2) = 1.5f;
  t->files.open_text_input(FileRole::tmp_gauge_file, 1, "t.tmp", "1991 60-99.0-99.0\n");
  read_daily_temperature(*t);
  ASSERT_NE(t->hru_wgn_residual(1, 2), t->hru_wgn_residual(1, 1));
  EXPECT_EQ(t->hru_tmp_mx(2), t->hru_tmp_mx(1));
  EXPECT_EQ(t->hru_tmp_mn(2), t->hru_tmp_mn(1));
}

// A gauge count of 0 or less reads no field: the values are 0, not missing (a humidity of 0
// is a dew point of 0 C, here against a month's mean of 0 C: 1).
TEST(MeasuredSeries, ANegativeGaugeCountReadsNoField) {
  auto s = weather_store();
  s->run_solar_gage_count = s->run_humidity_gage_count = s->run_wind_gage_count = -3;
  s->sub_solar_gage(1) = s->sub_humidity_gage(1) = s->sub_wind_gage(1) = 1;
  s->files.open_text_input(FileRole::solar_file, 0, "s.slr", "1991 60  11.500\n");
  s->files.open_text_input(FileRole::humidity_file, 0, "h.hmd", "1991 60   0.650\n");
  s->files.open_text_input(FileRole::wind_file, 0, "w.wnd", "1991 60   3.250\n");
  read_daily_solar_radiation(*s);
  read_daily_humidity(*s);
  read_daily_wind_speed(*s);
  EXPECT_EQ(s->hru_solar(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_rel_humidity(1), 1.0f);
  EXPECT_EQ(s->hru_wind_speed(1), 0.0f);
}

// The PET field is 5 columns wide: a file with more digits is cut, as a Fortran F5.1 read
// cuts "  3.45" to "  3.4".
TEST(MeasuredSeries, ThePetFieldIsCutAtFiveColumns) {
  auto s = weather_store();
  s->files.open_text_input(FileRole::pet_file, 0, "p.pet", "1991 60  3.45\n");
  read_daily_pet(*s);
  EXPECT_FLOAT_EQ(s->pet_file_day_mm, 3.4f);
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
