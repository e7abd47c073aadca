// The start-up readers of the weather: the measured files' headers, the forecast region
// statistics and the atmospheric deposition file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cio_fixture.hpp"
#include "input/measured_weather.hpp"
#include "input/startup_readers.hpp"
#include "io/errors.hpp"
#include "io/file_name.hpp"
#include "../support/reading.hpp"
#include "../weather/weather_fixture.hpp"

namespace zelm {
namespace {

using testing::input_error_of;
using testing::RunDir;
using testing::weather_store;

// Gives the numbers 100 x k for k from first to last, each right-aligned in width columns, so
// fields(1, 3, 5) is "  100  200  300". A gauge's expected elevation then follows from its number
// alone, and a value read from the wrong column or file shows up at once.
std::string fields(int first, int last, int width) {
  std::string t;
  char b[32];
  for (int k = first; k <= last; ++k) {
    std::snprintf(b, sizeof b, "%*d", width, 100 * k);
    t += b;
  }
  return t;
}

// Each test gets its own run directory and a state with tables for 20 gauges. The state's file
// names are resolved in that directory, so a test writes its files through dir and names them in
// the state before it calls the reader.
class MeasuredWeatherFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    s = weather_store({.subbasins = 1, .gauges = 20});
    s->files.set_directory(dir.path().string());
  }
  // Declared before the state, so it is destroyed after it: the directory must outlast the files
  // the state holds open.
  RunDir dir{"weather_files"};
  std::unique_ptr<State> s;
};

TEST_F(MeasuredWeatherFiles, GaugeElevationsOfTwoFilesOfTenGaugesWithACountOf15) {
  s->run_precip_file_count = 2;
  s->run_precip_gages_per_file = 10;
  // Two files of ten gauges have room for 20, but the total stops the reading after five gauges of
  // the second file. That file's header holds only those five values.
  s->run_precip_gage_count = 15;
  s->run_precip_files(1) = FileName("a.pcp");
  s->run_precip_files(2) = FileName("b.pcp");
  // Three title lines come before the elevations, which start in column 8 after the seven
  // characters of the label. Precipitation fields are five columns wide, while the temperature
  // file below uses ten per gauge.
  dir.write("a.pcp", "t\nt\nt\nElev   " + fields(1, 10, 5) + "\n1991 60\n");
  dir.write("b.pcp", "t\nt\nt\nElev   " + fields(11, 15, 5) + "\n1991 60\n");
  s->run_tmp_file_count = 1;
  s->run_tmp_gages_per_file = s->run_tmp_gage_count = 3;
  s->run_tmp_files(1) = FileName("a.tmp");
  dir.write("a.tmp", "t\nt\nt\nElev   " + fields(1, 3, 10) + "\n");
  s->run_solar_file = FileName("a.slr");
  dir.write("a.slr", "title\n1991 60  12.000\n");
  open_measured_weather_files(*s);
  for (int g = 1; g <= 15; ++g) EXPECT_EQ(s->gage_precip_elev_m(g), 100 * g) << g;
  // The slot after the last gauge keeps its zero, which shows that the second file was not read to
  // its full ten gauges.
  EXPECT_EQ(s->gage_precip_elev_m(16), 0);
  for (int g = 1; g <= 3; ++g) EXPECT_EQ(s->gage_tmp_elev_m(g), 100 * g) << g;
  EXPECT_EQ(s->files.input(FileRole::precip_gauge_file, 2).line_number(), 4);  // at the first record
  EXPECT_EQ(s->files.input(FileRole::solar_file).line_number(), 1);
  EXPECT_EQ(s->files.find_input(FileRole::humidity_file), nullptr);  // no name, not opened
}

TEST_F(MeasuredWeatherFiles, SubdailyFilesHoldTheElevationsFromColumn13) {
  for (const int option : {0, 2}) {
    s->bsn_rain_runoff_route_option = option;
    s->run_precip_file_count = 1;
    s->run_precip_gages_per_file = s->run_precip_gage_count = 1;
    s->run_precip_files(1) = FileName("a.pcp");
    // One line serves both layouts: columns 8 to 12 hold 12345 and columns 13 to 17 hold 678.
    // Option 0 must take the first field and option 2 the second.
    dir.write("a.pcp", "t\nt\nt\n       12345  678\n");
    open_measured_weather_files(*s);
    EXPECT_EQ(s->gage_precip_elev_m(1), option == 0 ? 12345 : 678) << option;
  }
}

TEST_F(MeasuredWeatherFiles, ShortHeadersAndGaugesBeyondTheTablesAreInputErrors) {
  s->run_precip_file_count = 1;
  s->run_precip_files(1) = FileName("a.pcp");
  s->run_precip_gages_per_file = s->run_precip_gage_count = 1;
  // The file ends after its titles, so the elevation line itself is missing.
  dir.write("a.pcp", "t\nt\nt\n");
  InputError e = input_error_of([&] { open_measured_weather_files(*s); });
  EXPECT_NE(e.file().find("a.pcp"), std::string::npos) << e.file();

  // One gauge more than the 20 the fixture's tables hold. The elevation line is present but
  // carries no values, so the expected message shows that the gauge number is what gets reported.
  s->run_precip_gages_per_file = s->run_precip_gage_count = 21;
  dir.write("a.pcp", "t\nt\nt\nElev\n");
  e = input_error_of([&] { open_measured_weather_files(*s); });
  EXPECT_NE(e.file().find("a.pcp"), std::string::npos);
  EXPECT_NE(e.message().find("beyond the gauge tables: 21"), std::string::npos) << e.message();
}

// The error names the line of file.cio that holds the series' (empty) name, or its file count
// when there are no files: lines 18 and 22 hold the counts, 35-37 and 39-41 the names six to a
// line, 42-44 the solar, humidity and wind names.
TEST_F(MeasuredWeatherFiles, AMeasuredSeriesWithoutItsFileIsAnInputError) {
  // Each case switches on one measured series in a fresh state and gives the file and line the
  // error must point to. The lambdas capture nothing, which lets them convert to the plain
  // function pointer.
  const struct {
    const char* what;
    void (*set)(State&);
    const char* file;
    int line;
  } cases[] = {
      {"precipitation",
       [](State& st) {
         st.run_precip_source = 1;
         // With a file counted but not named, the error belongs to the name line, 35. The next
         // case leaves the count at zero and so expects the count line, 18.
         st.run_precip_file_count = st.run_precip_gages_per_file = st.run_precip_gage_count = 1;
       },
       "file.cio", 35},
      {"precipitation", [](State& st) { st.run_precip_source = 1; }, "file.cio", 18},
      {"temperature", [](State& st) { st.run_tmp_source = 1; }, "file.cio", 22},
      {"temperature",
       [](State& st) {
         st.run_tmp_source = 1;
         st.run_tmp_file_count = st.run_tmp_gages_per_file = st.run_tmp_gage_count = 1;
       },
       "file.cio", 39},
      {"solar radiation", [](State& st) { st.run_solar_source = 1; }, "file.cio", 42},
      {"relative humidity", [](State& st) { st.run_humidity_source = 1; }, "file.cio", 43},
      {"wind speed",
       [](State& st) {
         st.run_wind_source = 1;
         // Both settings are needed for this error: a measured wind series alone asks for no file,
         // as the last check of this test shows.
         st.bsn_pet_method = 1;
       },
       "file.cio", 44},
      {"potential ET",
       [](State& st) {
         // Method 3 takes potential ET from a file that is named in the basin file, so the error
         // points there and not to file.cio.
         st.bsn_pet_method = 3;
         st.run_basin_file = FileName("basin.bsn");
       },
       "basin.bsn", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new state for each case keeps the settings of the one before from raising its error again.
    auto st = weather_store();
    c.set(*st);
    const InputError e = input_error_of([&] { open_measured_weather_files(*st); });
    EXPECT_EQ(e.file(), c.file);
    EXPECT_EQ(e.line(), c.line);
    EXPECT_NE(e.message().find(c.what), std::string::npos) << e.message();
  }
  // The seventh file's name stands first on the second names line.
  s->run_precip_source = 1;
  s->run_precip_file_count = s->run_precip_gage_count = 7;
  s->run_precip_gages_per_file = 1;
  for (int k = 1; k <= 6; ++k) {
    const std::string name = "g" + std::to_string(k) + ".pcp";
    s->run_precip_files(k) = FileName(name);
    dir.write(name, "t\nt\nt\nElev   " + fields(k, k, 5) + "\n1991 60\n");
  }
  const InputError seventh = input_error_of([&] { open_measured_weather_files(*s); });
  EXPECT_EQ(seventh.file(), "file.cio");
  EXPECT_EQ(seventh.line(), 36) << seventh.message();
  // Generated series need no file; wind is read only for Penman-Monteith.
  auto st = weather_store();
  st->run_precip_source = st->run_tmp_source = st->run_solar_source = 2;
  st->run_wind_source = 1;
  EXPECT_EQ(input_error_of([&] { open_measured_weather_files(*st); }).line(), -1);
}

TEST_F(MeasuredWeatherFiles, RewoundFilesStartTheNextPassAtTheFirstSimulatedDayAgain) {
  s->run_precip_source = 1;
  s->run_precip_file_count = s->run_precip_gages_per_file = s->run_precip_gage_count = 1;
  s->run_precip_files(1) = FileName("a.pcp");
  s->sub_precip_gage(1) = 1;
  // The records begin a day before the first simulated day. The 9.0 of day 59 must be skipped, in
  // the first pass and again after the rewind.
  dir.write("a.pcp", "t\nt\nt\nElev  100\n1991 59  9.0\n1991 60  1.0\n1991 61  2.0\n");
  s->bsn_pet_method = 3;
  s->bsn_pet_file = FileName("a.pet");
  dir.write("a.pet", "title\n1991 60  4.0\n1991 61  5.0\n");
  open_measured_weather_files(*s);
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    for (int day = 60; day <= 61; ++day) {
      // The test plays the part of the day loop, so it sets both day counters before each call.
      // Day 60 expects 1.0 of rain and 4.0 of potential ET, day 61 expects 2.0 and 5.0.
      s->day_loop_index = s->day_of_year = day;
      set_daily_climate(*s);
      EXPECT_FLOAT_EQ(s->hru_precip(1), static_cast<float>(day - 59));
      EXPECT_FLOAT_EQ(s->pet_file_day_mm, static_cast<float>(day - 56));
    }
    // Without this the second pass would start behind the record of day 61, with nothing left to
    // read.
    rewind_measured_weather_files(*s);
  }
  // Unlike the gauge files, the PET file must carry its dates.
  dir.write("a.pet", "title\n         4.0\n");
  // Opening again picks up the rewritten file. It must succeed even without dates, because the
  // error is expected only when the first day is read.
  open_measured_weather_files(*s);
  s->day_loop_index = s->day_of_year = 60;
  const InputError e = input_error_of([&] { set_daily_climate(*s); });
  EXPECT_NE(e.message().find("no record of the first simulated day"), std::string::npos) << e.message();
}

// Twelve equal monthly values in fields of six columns, so a test may check whichever month suits
// its arithmetic.
std::string row(float v) {
  std::string t;
  char b[16];
  for (int m = 0; m < 12; ++m) {
    std::snprintf(b, sizeof b, "%6.2f", v);
    t += b;
  }
  return t + "\n";
}

// One region takes twelve lines: a name, the region number and ten monthly rows. The checks below
// rely on the fifth row, 80 of rain in the month, the seventh, a skew of 0.1, and the last three:
// p1, p2 and the wet days.
std::string region(int number, float tmx, float p1, float p2, float wet_days) {
  char b[16];
  std::snprintf(b, sizeof b, "%6d", number);
  return "region\n" + std::string(b) + "\n" + row(tmx) + row(2.0f) + row(3.0f) + row(2.5f) + row(80.0f) +
         row(6.0f) + row(0.1f) + row(p1) + row(p2) + row(wet_days);
}

TEST(ForecastStatistics, RegionsWithTheGeneratorsDerivations) {
  auto s = weather_store({.subbasins = 3});
  testing::read_text(*s, FileRole::forecast_statistics, read_forecast_weather_statistics,
                     "forecast\n     3\n" + region(0, 11.0f, 0.3f, 0.2f, 8.0f) + region(3, 13.0f, 0.2f, 0.6f, 5.0f) +
                         region(-3, 12.0f, 0.3f, 0.2f, 8.0f),
                     "test.wst");
  // Regions 0 and -3 both fill region 1; the later one stands.
  EXPECT_FLOAT_EQ(s->wgn_fc_tmp_mx_mean(4, 1), 12.0f);
  EXPECT_FLOAT_EQ(s->wgn_fc_tmp_mx_mean(4, 3), 13.0f);
  // No record names region 2, so its values stay zero.
  EXPECT_EQ(s->wgn_fc_tmp_mx_mean(4, 2), 0.0f);
  // April, 30 days: p1 0.3 and p2 0.2 contradict each other and come from the 8 wet days.
  EXPECT_NEAR(s->wgn_fc_wet_probs(1, 4, 1), 0.2f, 1e-6f);
  // The wet fraction is 8 / 30 = 0.267. The expected pair fits p1 = 0.75 x 0.267 = 0.2 and p2 =
  // 0.25 + 0.2 = 0.45, which puts p2 above p1 again.
  EXPECT_NEAR(s->wgn_fc_wet_probs(2, 4, 1), 0.45f, 1e-6f);
  EXPECT_NEAR(s->wgn_fc_wet_probs(3, 4, 1), 8.0f / 30.0f, 1e-6f);
  // The month's rain is spread over its wet days: 80 / 8 = 10 for each.
  EXPECT_NEAR(s->wgn_fc_precip_dist(4, 1, 1), 80.0f / 8.0f, 1e-4f);
  EXPECT_FLOAT_EQ(s->wgn_fc_precip_dist(4, 3, 1), 0.2f);  // skew 0.1 raised to 0.2
  // March, 31 days, consistent probabilities: 31 x 0.2 / (1 - 0.6 + 0.2) = 10.33 wet days.
  EXPECT_NEAR(s->wgn_fc_wet_probs(3, 3, 3) * 31.0f, 10.333f, 1e-3f);
}

TEST(ForecastStatistics, ARegionBeyondTheTablesIsAnInputError) {
  auto s = weather_store({.subbasins = 2});
  const InputError e = input_error_of([&] {
    testing::read_text(*s, FileRole::forecast_statistics, read_forecast_weather_statistics,
                       "forecast\n     1\n" + region(5, 11.0f, 0.3f, 0.5f, 8.0f), "test.wst");
  });
  EXPECT_EQ(e.file(), "test.wst");
  EXPECT_EQ(e.line(), 4);
  EXPECT_NE(e.message().find("5"), std::string::npos) << e.message();
}

// Gives n values in fields of ten columns with three decimals, each 0.001 above the one before:
// f103(11, 3) holds 11.000, 11.001 and 11.002. The decimals thus tell a value's place in the
// series.
std::string f103(float v, int n) {
  std::string t;
  char b[16];
  for (int k = 0; k < n; ++k) {
    std::snprintf(b, sizeof b, "%10.3f", v + 0.001f * static_cast<float>(k));
    t += b;
  }
  return t;
}

class Deposition : public ::testing::Test {
 protected:
  // Replaces the whole state, so a test may call it again for another size but must then repeat
  // its other settings; files already written stay in the directory. The run length and the year
  // slots are separate so that a run can be made longer than its tables.
  void make(int subbasins, int years, int year_slots) {
    s = weather_store({.subbasins = subbasins, .year_slots = year_slots});
    s->files.set_directory(dir.path().string());
    s->run_years = years;
    s->bsn_rain_no3 = 1.5f;
  }
  RunDir dir{"deposition"};
  std::unique_ptr<State> s;
};

TEST_F(Deposition, WithoutAFileRainCarriesTheBasinNitrate) {
  make(2, 1, 3);
  read_atmospheric_deposition_file(*s);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(s->sub_rain_no3(k), 1.5f);
    EXPECT_EQ(s->sub_rain_nh4(k), 0.0f);
    EXPECT_EQ(s->sub_dry_no3(k), 0.0f);
  }
}

TEST_F(Deposition, AnnualValuesForThreeOfFiveSubbasins) {
  make(5, 1, 3);
  s->run_atmo_file = FileName("Dep.Dat");  // used as written
  std::string t = "t\nt\nt\nt\nt\n";
  // After an eight-character label come rain ammonium, rain nitrate, dry ammonium and dry nitrate.
  // Only the first varies with the subbasin, 0.1 x k.
  for (int k = 1; k <= 3; ++k) t += "sub     " + f103(0.1f * k, 1) + f103(0.2f, 1) + f103(3.0f, 1) + f103(4.0f, 1) + "\n";
  dir.write("Dep.Dat", t);
  read_atmospheric_deposition_file(*s);
  EXPECT_FLOAT_EQ(s->sub_rain_nh4(3), 0.3f);
  EXPECT_FLOAT_EQ(s->sub_rain_no3(3), 0.2f);
  EXPECT_FLOAT_EQ(s->sub_dry_nh4(3), 3.0f);
  EXPECT_FLOAT_EQ(s->sub_dry_no3(3), 4.0f);
  // The file ends before these subbasins. For annual values that is no error: they keep the
  // basin's rain nitrate and zero for the rest.
  for (int k : {4, 5}) {
    EXPECT_EQ(s->sub_rain_no3(k), 1.5f);
    EXPECT_EQ(s->sub_rain_nh4(k), 0.0f);
    EXPECT_EQ(s->sub_dry_nh4(k), 0.0f);
  }
}

TEST_F(Deposition, MonthlySeriesContinueOverLinesOf600Values) {
  // Sixty years: 720 months, more than the 600 of one line; the tables hold every month.
  const struct {
    int years;
    int lines_per_record;
  } cases[] = {{10, 1}, {60, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.years);
    make(2, c.years, c.years + 2);
    s->bsn_atmo_timestep = 1;
    s->run_atmo_file = FileName("dep.dat");
    const int n = 12 * c.years;
    std::string t = "t\nt\nt\nt\nt\n     3  1998\n";
    for (int k = 1; k <= 2; ++k)
      for (int r = 1; r <= 4; ++r)
        for (int first = 0; first < n; first += 600)
          t += f103(static_cast<float>(10 * k + r) + 0.001f * first, std::min(600, n - first)) + "\n";
    dir.write("dep.dat", t);
    read_atmospheric_deposition_file(*s);
    EXPECT_EQ(s->atmo_first_month, 3);
    EXPECT_EQ(s->atmo_first_year, 1998);
    EXPECT_NEAR(s->sub_rain_nh4_mon(1, 1), 11.0f, 1e-3f);
    // Dry nitrate is the fourth record, so subbasin 2 starts at 24. For 720 months the last value
    // is 24.719, which comes from the second line of the record.
    EXPECT_NEAR(s->sub_dry_no3_mon(n, 2), 24.0f + 0.001f * static_cast<float>(n - 1), 2e-3f);
    EXPECT_NEAR(s->sub_rain_no3_mon(n, 1), 12.0f + 0.001f * static_cast<float>(n - 1), 2e-3f);
    // Two subbasins with four records each make eight records after the six header lines: 6 + 8 =
    // 14 lines for ten years, 6 + 16 = 22 for sixty.
    EXPECT_EQ(s->files.input(FileRole::deposition_file).line_number(), 6 + 8 * c.lines_per_record);
  }
}

TEST_F(Deposition, AMissingMonthlyRecordAndASeriesLongerThanItsTableAreInputErrors) {
  make(1, 2, 4);
  s->bsn_atmo_timestep = 1;
  s->run_atmo_file = FileName("dep.dat");
  // Only the first of the subbasin's four records is there, complete with its 24 months. Unlike a
  // short annual file, this must fail.
  dir.write("dep.dat", "t\nt\nt\nt\nt\n     1  2001\n" + f103(1.0f, 24) + "\n");
  InputError e = input_error_of([&] { read_atmospheric_deposition_file(*s); });
  EXPECT_NE(e.file().find("dep.dat"), std::string::npos);

  make(1, 60, 3);  // tables of 600 months sized for a shorter run
  s->bsn_atmo_timestep = 1;
  s->run_atmo_file = FileName("dep.dat");
  e = input_error_of([&] { read_atmospheric_deposition_file(*s); });
  // The file from the first half is still in place. The error stands at the start-date line,
  // before the series, so it comes from the length 12 x 60 = 720 and not from the missing values.
  EXPECT_EQ(e.line(), 6);
  EXPECT_NE(e.message().find("720"), std::string::npos) << e.message();
}

}  // namespace
}  // namespace zelm
