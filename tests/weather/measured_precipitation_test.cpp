// Measured precipitation: gauges over files, the first-read date search, dated records that
// must follow the simulated days, missing days generated once per subbasin, sub-daily records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "io/errors.hpp"
#include "weather/climate.hpp"
#include "weather/random_streams.hpp"
#include "weather_fixture.hpp"
#include "../support/reading.hpp"

namespace zelm {
namespace {

using testing::input_error_of;
using testing::weather_store;
using testing::WeatherShape;

// The year takes four columns and the day three, both right-aligned, so day 60 of 1991 gives "1991
// 60" and a record's values start in column 8.
std::string date(int year, int day) {
  char b[16];
  std::snprintf(b, sizeof b, "%4d%3d", year, day);
  return b;
}
// One daily value, five columns wide: 12.5 gives " 12.5". A value such as -99.0 fills all five, so
// neighbouring gauges may stand with no blank between them and can only be told apart by column.
std::string f51(float v) {
  char b[16];
  std::snprintf(b, sizeof b, "%5.1f", v);
  return b;
}
// One step value, six columns wide: 0.5 gives "  0.50" and -99 gives "-99.00".
std::string f62(float v) {
  char b[16];
  std::snprintf(b, sizeof b, "%6.2f", v);
  return b;
}

// Puts all gauges into file 1, so the count per file and the total are the same. The caller still
// has to assign each subbasin its gauge.
void one_file(State& s, int gauges, const std::string& text) {
  s.run_precip_file_count = 1;
  s.run_precip_gages_per_file = gauges;
  s.run_precip_gage_count = gauges;
  s.files.open_text_input(FileRole::precip_gauge_file, 1, "gauges.pcp", text);
}

// Every wet-day draw is wet, amounts about 5 mm.
void always_wet(State& s) {
  for (int k = 1; k <= s.subbasin_total; ++k)
    for (int m = 1; m <= 12; ++m) {
      // Entry 1 is the chance of rain after a dry day, entry 2 after a wet one. With both at 1 in
      // every month, the result depends neither on the previous day's state nor on the date.
      s.wgn_wet_probs(1, m, k) = s.wgn_wet_probs(2, m, k) = 1.0f;
      s.wgn_precip_dist(m, 1, k) = 5.0f;
      s.wgn_precip_dist(m, 2, k) = 2.0f;
      s.wgn_precip_dist(m, 3, k) = 0.5f;
    }
}

TEST(MeasuredPrecipitation, FifteenGaugesInTwoFilesOfTen) {
  auto s = weather_store({.subbasins = 15, .gauges = 20});
  s->run_precip_file_count = 2;
  s->run_precip_gages_per_file = 10;
  s->run_precip_gage_count = 15;
  // Gauge numbers run on from file to file: gauge 12 is the second field of the second file. That
  // file holds only five of its ten possible fields, which the total of 15 gauges allows for.
  std::string first = date(1991, 60), second = date(1991, 60);
  for (int g = 1; g <= 10; ++g) first += f51(static_cast<float>(g));
  for (int g = 11; g <= 15; ++g) second += f51(static_cast<float>(g));
  s->files.open_text_input(FileRole::precip_gauge_file, 1, "a.pcp", first + "\n");
  s->files.open_text_input(FileRole::precip_gauge_file, 2, "b.pcp", second + "\n");
  // The gauges are assigned in reverse, so subbasin 1 reads gauge 15. A mix-up of gauge and
  // subbasin numbers would show everywhere but at 8.
  for (int k = 1; k <= 15; ++k) s->sub_precip_gage(k) = 16 - k;
  read_daily_precipitation(*s);
  for (int j = 1; j <= 15; ++j) EXPECT_FLOAT_EQ(s->hru_precip(j), static_cast<float>(16 - j)) << j;
}

TEST(MeasuredPrecipitation, FirstReadSkipsToTheFirstSimulatedDay) {
  // A file from 1 January 1990; the run starts on 1 March 1991, 424 records later.
  auto s = weather_store();
  std::string text;
  int n = 0;
  // Record n, counted from 0, carries (n % 100) x 0.5 mm, so neighbouring days differ and a search
  // that stops one record off is noticed. Day 60 of 1991 is n = 365 + 59 = 424, with 24 x 0.5 =
  // 12.0 mm.
  for (int year = 1990; year <= 1991; ++year)
    for (int day = 1; day <= 365 && n < 430; ++day, ++n) text += date(year, day) + f51(n % 100 * 0.5f) + "\n";
  one_file(*s, 1, text);
  s->sub_precip_gage(1) = 1;
  read_daily_precipitation(*s);
  const TextInput& in = s->files.input(FileRole::precip_gauge_file, 1);
  EXPECT_EQ(in.line_number(), 425);
  EXPECT_FLOAT_EQ(s->hru_precip(1), 424 % 100 * 0.5f);
  s->day_loop_index = s->day_of_year = 61;
  read_daily_precipitation(*s);
  EXPECT_FLOAT_EQ(s->hru_precip(1), 425 % 100 * 0.5f);
}

TEST(MeasuredPrecipitation, AFileWithoutDatesStartsAtTheFirstSimulatedDay) {
  auto s = weather_store();
  // The date columns are blank, so there is nothing to search for or compare: the first record
  // serves the first day read and the second the day after.
  one_file(*s, 1, "       12.5\n        3.0\n");
  s->sub_precip_gage(1) = 1;
  read_daily_precipitation(*s);
  EXPECT_FLOAT_EQ(s->hru_precip(1), 12.5f);
  s->day_loop_index = 61;
  read_daily_precipitation(*s);
  EXPECT_FLOAT_EQ(s->hru_precip(1), 3.0f);
}

TEST(MeasuredPrecipitation, RecordsOffTheSimulatedDaysAreInputErrors) {
  const struct {
    const char* what;
    std::string text;
    int reads;  // days read, the last one failing
    // The line the error must name. At the end of the file it is one past the last record, 2 for a
    // file of one line; when the search finds no first day it is 0, as no single record is at
    // fault.
    int line;
    const char* says;
  } cases[] = {
      {"a gap: day 62 where day 61 is due", date(1991, 60) + "  1.0\n" + date(1991, 62) + "  2.0\n", 2, 2,
       "expected year and day 1991 61"},
      {"a repeated day", date(1991, 60) + "  1.0\n" + date(1991, 60) + "  2.0\n", 2, 2, "1991 61"},
      {"the file ends before the run", date(1991, 60) + "  1.0\n", 2, 2, "ends before the run does"},
      {"the first day is never found", date(1990, 1) + "  1.0\n" + date(1990, 2) + "  1.0\n", 1, 0,
       "no record of the first simulated day, year and day 1991 60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case, so that each begins with the search for the first day and not
    // where the last case stopped.
    auto s = weather_store();
    one_file(*s, 1, c.text);
    s->sub_precip_gage(1) = 1;
    // If no read fails, the helper returns an error with an empty file name and line -1, so the
    // checks below fail too.
    const InputError e = input_error_of([&] {
      for (int d = 0; d < c.reads; ++d) {
        s->day_loop_index = 60 + d;
        read_daily_precipitation(*s);
      }
    });
    EXPECT_EQ(e.file(), "gauges.pcp");
    EXPECT_EQ(e.line(), c.line);
    EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
  }
}

TEST(MeasuredPrecipitation, AMissingDayIsGeneratedOncePerSubbasin) {
  auto s = weather_store({.subbasins = 2, .hrus_per_subbasin = 3});
  always_wet(*s);
  // Gauge 1 reads -99.0 and gauge 2 -97.0, in adjoining five-column fields. HRUs 1 to 3 lie in
  // subbasin 1 and HRUs 4 to 6 in subbasin 2.
  one_file(*s, 2, date(1991, 60) + "-99.0-97.0\n");
  s->sub_precip_gage(1) = 1;
  s->sub_precip_gage(2) = 2;
  // A copy of HRU 1's wet/dry seed, advanced by one draw. The store's own seed must equal it after
  // the read, which shows that one draw was made for the subbasin and not one per HRU.
  int expected_seed = stream_seed(*s, 1, purpose::wet_dry);
  draw_uniform(expected_seed);
  // Also compared with HRU 3 below, so the check relies on HRUs 2 and 3 starting from the same
  // wet/dry seed.
  const int untouched = stream_seed(*s, 2, purpose::wet_dry);
  read_daily_precipitation(*s);
  EXPECT_GE(s->hru_precip(1), 0.1f);
  EXPECT_EQ(s->hru_precip(2), s->hru_precip(1));
  EXPECT_EQ(s->hru_precip(3), s->hru_precip(1));
  EXPECT_EQ(stream_seed(*s, 1, purpose::wet_dry), expected_seed);  // advanced once
  EXPECT_EQ(stream_seed(*s, 2, purpose::wet_dry), untouched);
  EXPECT_EQ(stream_seed(*s, 3, purpose::wet_dry), untouched);
  for (int j = 4; j <= 6; ++j) EXPECT_FLOAT_EQ(s->hru_precip(j), -97.0f) << "-97 is a value, not missing";
}

// Sub-daily layout with hourly steps.
class SubdailyPrecipitation : public ::testing::Test {
 protected:
  // The step length and the steps per day must agree: 24 steps of 60 minutes make a day. Generated
  // days are set to be wet, so that a filled-in day differs from one left at zero.
  void SetUp() override {
    s = weather_store({.gauges = 1, .step_slots = 25});
    s->bsn_rain_runoff_route_option = 2;
    s->run_step_minutes = 60;
    s->dim.steps_per_day = 24;
    s->sub_precip_gage(1) = 1;
    always_wet(*s);
    // Kept in memory so that the tests can read the date reports. The pointer refers into the
    // store's files and is valid only while `s` lives.
    std_out = &s->files.open_memory_output(FileRole::input_std, 0, "input.std");
  }
  // A day of 24 records: date in columns 1 to 7, hour in 8 and 9, colon in 10, minute in 11 and
  // 12, value from 13. The default `missing_step` of 0 matches no hour, so no value is missing.
  static std::string steps(int year, int day, float each, int missing_step = 0) {
    std::string t;
    for (int h = 1; h <= 24; ++h)
      t += date(year, day) + (h < 10 ? " " : "") + std::to_string(h) + ":00" + f62(h == missing_step ? -99.0f : each) +
           "\n";
    return t;
  }
  // Reads on from where the previous call stopped, so days must be called in the order of the
  // file. The steps are cleared first, so that nonzero ones come from this read.
  void day(int d) {
    s->day_loop_index = s->day_of_year = d;
    s->hru_step_precip.fill(0.0f);
    read_daily_precipitation(*s);
  }
  float step_sum() const {
    float sum = 0.0f;
    for (int t = 1; t <= 24; ++t) sum += s->hru_step_precip(t, 1);
    return sum;
  }
  std::unique_ptr<State> s;
  TextOutput* std_out = nullptr;
};

TEST_F(SubdailyPrecipitation, ColumnTenTellsADailyRecordFromTheSteps) {
  // Day 61 is a single record with a blank in column 10. Day 62 comes out as 24 x 0.25 = 6 mm only
  // if the reader took exactly that one record for day 61.
  one_file(*s, 1, steps(1991, 60, 0.5f) + date(1991, 61) + "      42.0\n" + steps(1991, 62, 0.25f));
  day(60);
  EXPECT_NEAR(s->hru_precip(1), 12.0f, 1e-4f);
  EXPECT_FLOAT_EQ(s->hru_step_precip(7, 1), 0.5f);
  day(61);
  EXPECT_FLOAT_EQ(s->hru_precip(1), 42.0f);
  EXPECT_EQ(step_sum(), 0.0f);
  day(62);
  EXPECT_NEAR(s->hru_precip(1), 6.0f, 1e-4f);
  EXPECT_EQ(std_out->text(), "");
}

// Unlike the daily layout, where a gap stops the run with an input error, step records of day 62
// are used for day 61: 24 x 1.0 = 24 mm. The report is written once per record, hence 24 equal
// lines.
TEST_F(SubdailyPrecipitation, ARecordOfAnotherDayIsReportedAndItsValuesUsed) {
  one_file(*s, 1, steps(1991, 60, 0.5f) + steps(1991, 62, 1.0f));
  day(60);
  day(61);
  EXPECT_NEAR(s->hru_precip(1), 24.0f, 1e-4f);
  const std::string line =
      "          ERROR: Precipitation data dates do not match for simulation year: 1991 and julian date:  61\n";
  ASSERT_EQ(std_out->text().size(), 24 * line.size());
  EXPECT_EQ(std_out->text().substr(0, line.size()), line);
}

TEST_F(SubdailyPrecipitation, ADayWithAMissingStepIsGeneratedAndItsStepsAreZero) {
  // Steps 1 to 4 hold valid values before the missing fifth, so they too must end at zero and not
  // keep their 0.5 mm.
  one_file(*s, 1, steps(1991, 60, 0.5f, 5));
  day(60);
  EXPECT_GE(s->hru_precip(1), 0.1f);  // generated, not 23 x 0.5 - 99
  for (int t = 1; t <= 24; ++t) EXPECT_EQ(s->hru_step_precip(t, 1), 0.0f) << t;
}

// A field without a decimal point takes the decimals of its format, as a Fortran read does
// (gfortran reads "  125" by F5.1 as 12.5 and "   125" by F6.2 as 1.25).
TEST_F(SubdailyPrecipitation, FieldsWithoutAPointTakeTheDecimalsOfTheirFormat) {
  std::string text;
  for (int h = 1; h <= 24; ++h) text += date(1991, 60) + (h < 10 ? " " : "") + std::to_string(h) + ":00   125\n";
  // The daily record among step records takes one decimal, so 420 is 42.0 mm, while the steps take
  // two.
  one_file(*s, 1, text + date(1991, 61) + "       420\n");
  day(60);
  EXPECT_FLOAT_EQ(s->hru_step_precip(7, 1), 1.25f);
  EXPECT_NEAR(s->hru_precip(1), 30.0f, 1e-4f);  // 24 x 1.25
  day(61);
  EXPECT_FLOAT_EQ(s->hru_precip(1), 42.0f);
  // A second store without the sub-daily settings, to check the plain daily layout with its
  // five-column field.
  auto d = weather_store();
  d->sub_precip_gage(1) = 1;
  one_file(*d, 1, date(1991, 60) + "  125\n");
  read_daily_precipitation(*d);
  EXPECT_FLOAT_EQ(d->hru_precip(1), 12.5f);
}

// Step records written by an I2 minute (" 0") leave column 11 blank: column 10 alone marks
// them as steps.
TEST_F(SubdailyPrecipitation, ABlankAfterTheSeparatorStillMarksAStep) {
  std::string text;
  for (int h = 1; h <= 24; ++h) text += date(1991, 60) + (h < 10 ? " " : "") + std::to_string(h) + ": 0" + f62(0.5f) + "\n";
  one_file(*s, 1, text);
  day(60);
  EXPECT_NEAR(s->hru_precip(1), 12.0f, 1e-4f);
  EXPECT_FLOAT_EQ(s->hru_step_precip(24, 1), 0.5f);
}

TEST_F(SubdailyPrecipitation, AFileWithoutTheFirstDayIsAnInputError) {
  // The file holds only the day before the first simulated one, so the search passes all 24
  // records and reaches the end.
  one_file(*s, 1, steps(1991, 59, 0.5f));
  const InputError e = input_error_of([&] { day(60); });
  EXPECT_EQ(e.file(), "gauges.pcp");
  EXPECT_EQ(e.line(), 0);
  EXPECT_NE(e.message().find("no record of the first simulated day, year and day 1991 60"), std::string::npos)
      << e.message();
}

TEST(MeasuredPrecipitation, DailyAmountsSpreadOverTheStepsUnderOptionOne) {
  auto s = weather_store({.gauges = 1, .step_slots = 25});
  s->bsn_rain_runoff_route_option = 1;
  s->run_step_minutes = 60;
  s->dim.steps_per_day = 24;
  s->sub_precip_gage(1) = 1;
  s->hru_tc_hr(1) = 2.0f;
  // Entry 3 is March, the month of both days read here, 60 and 61 of 1991.
  s->wgn_halfhr_frac(3, 1) = 0.3f;
  // The dry day comes first: it must leave the steps at zero, and the 18 mm of the next day must
  // then add up in full.
  one_file(*s, 1, date(1991, 60) + "  0.0\n" + date(1991, 61) + " 18.0\n");
  read_daily_precipitation(*s);
  for (int t = 1; t <= 24; ++t) EXPECT_EQ(s->hru_step_precip(t, 1), 0.0f);
  s->day_loop_index = 61;
  read_daily_precipitation(*s);
  float sum = 0.0f;
  for (int t = 1; t <= 24; ++t) {
    EXPECT_GE(s->hru_step_precip(t, 1), 0.0f);
    sum += s->hru_step_precip(t, 1);
  }
  EXPECT_NEAR(sum, 18.0f, 1e-3f);  // the storm ends within the day: every mm lands in a step
}

// Under option 1 a measured day of 0.01 mm or more is spread over the steps, less is not.
TEST(MeasuredPrecipitation, OnlyAmountsOfAHundredthOfAMillimetreOrMoreAreSpread) {
  // The amounts are written out as text because one printed decimal would turn 0.012 into 0.0.
  // Each fills the five-column field, and its own decimal point overrides the format's single
  // decimal. The middle case sits on the limit itself and must still be spread.
  for (const auto& [field, spread] : {std::pair{"0.012", true}, std::pair{"0.010", true}, std::pair{"0.005", false}}) {
    SCOPED_TRACE(field);
    auto s = weather_store({.gauges = 1, .step_slots = 25});
    s->bsn_rain_runoff_route_option = 1;
    s->run_step_minutes = 60;
    s->dim.steps_per_day = 24;
    s->sub_precip_gage(1) = 1;
    s->hru_tc_hr(1) = 2.0f;
    s->wgn_halfhr_frac(3, 1) = 0.3f;
    one_file(*s, 1, date(1991, 60) + field + "\n");
    read_daily_precipitation(*s);
    float sum = 0.0f;
    for (int t = 1; t <= 24; ++t) sum += s->hru_step_precip(t, 1);
    EXPECT_NEAR(sum, spread ? std::stof(field) : 0.0f, 1e-6f);
  }
}

}  // namespace
}  // namespace zelm
