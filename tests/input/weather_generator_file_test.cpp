// The weather-generator statistics file with its derived values, and the elevation band file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "input/subbasin_readers.hpp"
#include "weather/weather.hpp"
#include "hru_fixture.hpp"

namespace zelm {
namespace {

using testing::reader_state;

using testing::Station;
using Months = testing::Months;

Months all(float v) { return testing::all_months(v); }

class WeatherGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    s = reader_state({.hrus = 3});
    init_random_streams(*s);
    s->current_subbasin = 2;
    s->hru_total = 1;  // HRUs 2 and 3 belong to subbasin 2
    s->sub_hru_count(2) = 2;
    s->hru_layer_count(2) = 2;
    s->hru_layer_count(3) = 1;
    s->bsn_halfhr_rain_adj = 1.0f;
  }
  void read(const Station& st) {
    testing::read_text(*s, FileRole::weather_generator_file, read_weather_generator_file, st.text(), "test.wgn");
  }
  std::unique_ptr<State> s;
};

TEST_F(WeatherGenerator, WetDayProbabilitiesThatContradictAreRepaired) {
  struct Case {
    const char* what;
    int month;
    float p1, p2, wet_days;
    float expected_p1, expected_p2, wet_fraction;
  };
  const std::vector<Case> cases = {
      {"p2 <= p1 in a 30-day month", 4, 0.3f, 0.2f, 8.0f, 0.2f, 0.45f, 8.0f / 30.0f},
      {"consistent probabilities set the wet days", 1, 0.2f, 0.6f, 3.0f, 0.2f, 0.6f, 0.2f / 0.6f},
      {"February counts 29 days", 2, 0.2f, 0.6f, 3.0f, 0.2f, 0.6f, 0.2f / 0.6f},
      {"no dry-day probability", 7, 0.0f, 0.5f, 0.05f, 0.075f / 31.0f, 0.25f + 0.075f / 31.0f, 0.1f / 31.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Station st;
    st.rows[Station::p_wet_dry][c.month - 1] = c.p1;
    st.rows[Station::p_wet_wet][c.month - 1] = c.p2;
    st.rows[Station::wet_days][c.month - 1] = c.wet_days;
    read(st);
    EXPECT_NEAR(s->wgn_wet_probs(1, c.month, 2), c.expected_p1, 1e-6f);
    EXPECT_NEAR(s->wgn_wet_probs(2, c.month, 2), c.expected_p2, 1e-6f);
    EXPECT_NEAR(s->wgn_wet_probs(3, c.month, 2), c.wet_fraction, 1e-6f);
  }
  // 31 x 0.2 / 0.6 = 10.33 wet days in January: 60 mm fall as 5.81 mm per wet day.
  EXPECT_NEAR(s->wgn_precip_dist(1, 1, 2), 60.0f / (31.0f * 0.2f / 0.6f), 1e-4f);
}

TEST_F(WeatherGenerator, StationValuesAndTheirDerivations) {
  Station st;
  st.rows[Station::humidity][5] = 0.0f;
  st.rows[Station::skew][0] = 0.1f;
  read(st);
  EXPECT_EQ(s->wgn_humidity_is_rh(2), 1);  // 0.0 is still a fraction
  EXPECT_FLOAT_EQ(s->wgn_precip_dist(1, 3, 2), 0.2f);
  EXPECT_FLOAT_EQ(s->wgn_precip_dist(2, 2, 2), 8.0f);
  EXPECT_FLOAT_EQ(s->wgn_tmp_annual_mean(2), 17.5f);
  EXPECT_EQ(s->sub_lat(2), 40.0f);  // unset: the station's
  EXPECT_NEAR(s->sub_daylength_min(2), 7.6394f * std::acos(0.4348f * std::tan(40.0f / 57.296f)), 1e-4f);
  // 12 x 60 mm a year: region 2. The wet days of the year sum those of the months.
  EXPECT_EQ(s->sub_precip_region(2), 2);
  EXPECT_NEAR(s->sub_heat_units_annual(2), 17.5f * 366.0f, 0.1f);
  float wet = 0.0f;
  for (int m = 1; m <= 12; ++m) wet += s->wgn_wet_probs(3, m, 2) * (s->month_cum_days(m + 1) - s->month_cum_days(m));
  EXPECT_NEAR(s->wgn_wet_days_annual(2), wet, 1e-3f);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_GE(s->wgn_halfhr_frac(m, 2), 0.1f);
    EXPECT_LE(s->wgn_halfhr_frac(m, 2), 0.95f);
  }
  SetUp();
  s->run_precip_dist_code = 1;
  read(st);
  EXPECT_EQ(s->wgn_precip_adj(3, 2), 1.0f);
}

// Multipliers of the skewed-normal amounts for the default station (60 mm a month, sd 8,
// skew 1.5, wet-day probabilities 0.2 and 0.6) and for a wetter, more skewed one, from HRU 2's
// default rain-amount seed 1631331038 after its one draw at initialisation (857034417).
// Expected values from a short python3 script of the published steps in single precision:
// Park-Miller seed x 16807 mod (2^31 - 1) times 4.656612875e-10, Box-Muller cosine deviates
// from consecutive uniforms, 1000 amounts ((x - g/6) g/6 + 1)^3 - 1) 2/g sd + mean a month,
// each at least 0.01, multiplier = mean x 1000 / sum.
constexpr std::array<float, 12> default_station_adj = {0.9329429f, 1.0217164f, 0.9081873f, 0.9445034f,
                                                        0.9999434f, 0.9654905f, 0.9755600f, 0.9387767f,
                                                        0.9218003f, 0.8998853f, 0.9518428f, 0.9515570f};
constexpr std::array<float, 12> wet_station_adj = {1.0343964f, 1.1301962f, 0.9900706f, 1.0334694f,
                                                    1.1140223f, 1.0462608f, 1.0817086f, 1.0233638f,
                                                    1.0016080f, 0.9665596f, 1.0461855f, 1.0587637f};

Station wet_station() {
  Station st;
  st.rows[Station::precip] = all(90.0f);
  st.rows[Station::precip_sd] = all(14.0f);
  st.rows[Station::skew] = all(3.0f);
  return st;
}

void expect_multipliers(const State& s, int sub, const std::array<float, 12>& expected) {
  for (int m = 1; m <= 12; ++m) EXPECT_NEAR(s.wgn_precip_adj(m, sub), expected[m - 1], 2e-6f) << "month " << m;
}

TEST_F(WeatherGenerator, SkewedNormalMultipliersOfTwoStations) {
  read(Station());
  expect_multipliers(*s, 2, default_station_adj);
  SetUp();
  read(wet_station());
  expect_multipliers(*s, 2, wet_station_adj);
}

// Subbasins 2 and 3 draw from the same default seeds: the second reuses the first one's
// deviates and must still apply its own statistics, exactly as a fresh store would.
TEST_F(WeatherGenerator, SubbasinsOfOneSeedShareDeviatesNotMultipliers) {
  auto fresh = [](int cycles, int sub, const Station& st) {
    auto f = reader_state({.subbasins = 3, .hrus = 3});
    f->run_random_cycles = cycles;
    init_random_streams(*f);
    f->current_subbasin = sub;
    f->bsn_halfhr_rain_adj = 1.0f;
    testing::read_text(*f, FileRole::weather_generator_file, read_weather_generator_file, st.text(), "b.wgn");
    return f;
  };
  for (int cycles : {0, 3}) {
    SCOPED_TRACE(cycles);
    auto t = reader_state({.subbasins = 3, .hrus = 3});
    t->run_random_cycles = cycles;
    init_random_streams(*t);
    t->bsn_halfhr_rain_adj = 1.0f;
    // Under a seed code HRU 1 has seeds of its own: subbasin 1 may not lend its deviates on.
    for (int sub = 1; sub <= 3; ++sub) {
      t->current_subbasin = sub;
      const Station st = sub == 2 ? Station() : wet_station();
      testing::read_text(*t, FileRole::weather_generator_file, read_weather_generator_file, st.text(), "b.wgn");
    }
    for (int sub = 1; sub <= 3; ++sub) {
      SCOPED_TRACE(sub);
      auto alone = fresh(cycles, sub, sub == 2 ? Station() : wet_station());
      for (int m = 1; m <= 12; ++m) EXPECT_EQ(t->wgn_precip_adj(m, sub), alone->wgn_precip_adj(m, sub)) << m;
    }
    if (cycles == 0) {
      expect_multipliers(*t, 2, default_station_adj);
      expect_multipliers(*t, 3, wet_station_adj);
    } else {
      EXPECT_NE(t->wgn_precip_adj(1, 1), t->wgn_precip_adj(1, 3));  // same statistics, other seed
    }
  }
}

TEST_F(WeatherGenerator, LatitudeHumidityRegionAndTheSubbasinsHrus) {
  struct Case {
    const char* what;
    float sub_lat, station_lat, humidity, precip;
    float dormancy_basin;
    float lat, daylength_min;
    int humidity_is_rh, region;
    float dormancy;
  };
  const std::vector<Case> cases = {
      {"southern latitudes take the station's", -33.9f, 30.0f, 0.7f, 100.0f, -1.0f, 30.0f, -1, 1, 3, 0.5f},
      {"a polar station has no shortest day", 75.0f, 0.0f, -2.0f, 40.0f, -1.0f, 75.0f, 0.0f, 0, 1, 1.0f},
      {"the tropics", 10.0f, 0.0f, 5.0f, 50.0f, -1.0f, 10.0f, -1, 0, 2, -1.0f},
      {"the basin's dormancy threshold", 45.0f, 0.0f, 0.5f, 50.0f, 2.0f, 45.0f, -1, 1, 2, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    s->sub_lat(2) = c.sub_lat;
    s->bsn_dormancy_threshold_hr = c.dormancy_basin;
    s->run_begin_day = 100;  // April
    Station st;
    st.lat = c.station_lat;
    st.rows[Station::humidity][0] = c.humidity;
    st.rows[Station::precip] = all(c.precip);
    st.rows[Station::tmx][3] = 20.0f;
    st.rows[Station::tmn][3] = 6.0f;
    read(st);
    EXPECT_FLOAT_EQ(s->sub_lat(2), c.lat);
    if (c.daylength_min >= 0) {
      EXPECT_EQ(s->sub_daylength_min(2), c.daylength_min);
    }
    EXPECT_EQ(s->wgn_humidity_is_rh(2), c.humidity_is_rh);
    EXPECT_EQ(s->sub_precip_region(2), c.region);
    const float p = 12 * c.precip;
    for (int j : {2, 3}) {
      EXPECT_FLOAT_EQ(s->hru_dormancy_threshold_hr(j), c.dormancy);
      EXPECT_FLOAT_EQ(s->hru_init_sw_frac(j), p / (p + std::exp(9.043f - 0.002135f * p)));
      EXPECT_EQ(s->sol_tmp(1, j), 13.0f);  // the mean temperature of April
    }
    EXPECT_EQ(s->sol_tmp(2, 2), 13.0f);
    EXPECT_EQ(s->sol_tmp(2, 3), 0.0f);  // beyond the HRU's profile
    EXPECT_EQ(s->sol_tmp(1, 1), 0.0f);  // another subbasin's HRU
    EXPECT_EQ(s->current_hru, 3);
  }
}

TEST_F(WeatherGenerator, HalfHourFractionsFromTheSmoothedMaxima) {
  Station st;
  st.years = 0.0f;  // 10 years are used
  st.rows[Station::halfhr][0] = 30.0f;
  read(st);
  const float wet = 31.0f * 0.2f / 0.6f;
  const float mean = 60.0f / wet;
  const float smoothed = (12.0f + 30.0f + 12.0f) / 3.0f;
  const float x = std::log(0.5f / 10.0f / wet);
  EXPECT_NEAR(s->wgn_halfhr_frac(1, 2), std::clamp(1.0f - std::exp(smoothed / (x * mean)), 0.1f, 0.95f), 1e-5f);
}

TEST_F(WeatherGenerator, AMissingLineNamesTheFileAndLine) {
  const std::string text = Station().text();
  std::size_t cut = 0;
  for (int k = 0; k < 10; ++k) cut = text.find('\n', cut) + 1;
  const InputError e = testing::input_error_of([&] {
    testing::read_text(*s, FileRole::weather_generator_file, read_weather_generator_file, text.substr(0, cut),
                       "test.wgn");
  });
  EXPECT_EQ(e.file(), "test.wgn");
  EXPECT_EQ(e.line(), 11);
}

TEST(ElevationBandFile, BandsWithoutAValueTakeTheBasinsValue) {
  auto s = reader_state();
  s->current_subbasin = 2;
  s->bsn_snowfall_tmp = 1.0f;
  s->bsn_melt_tmp = 0.5f;
  s->bsn_melt_max = 4.5f;
  s->bsn_melt_min = 3.5f;
  s->bsn_pack_lag = 0.8f;
  // Only the snowfall temperatures, and only four bands of them.
  testing::read_text(*s, FileRole::elevation_band_file, read_elevation_band_snow_file,
                     "Bands\n   2.000  -1.500   0.000   3.250\n", "test.sno");
  const float expected[10] = {2.0f, 1.0f, 1.0f, 3.25f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  for (int b = 1; b <= 10; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(s->sub_band_snowfall_tmp(b, 2), expected[b - 1]);
    EXPECT_EQ(s->sub_band_melt_tmp(b, 2), 0.5f);
    EXPECT_EQ(s->sub_band_melt_max(b, 2), 4.5f);
    EXPECT_EQ(s->sub_band_melt_min(b, 2), 3.5f);
    EXPECT_EQ(s->sub_band_pack_lag(b, 2), 0.8f);
  }
  EXPECT_EQ(s->sub_band_snowfall_tmp(1, 1), 0.0f);
}

}  // namespace
}  // namespace zelm
