#include <gtest/gtest.h>

#include <string>

#include "io/errors.hpp"
#include "io/file_table.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// The hydrograph part of each load of a record, in record order.
const int load_parts[18] = {2, 3, 4, 5, 6, 14, 15, 7, 16, 17, 13, 11, 12, 18, 19, 20, 21, 22};

std::string record(int day, int year, float first) {
  std::string t = std::to_string(day) + " " + std::to_string(year);
  for (int i = 0; i < 18; ++i) t += " " + std::to_string(first + i);
  return t + "\n";
}

void on_day(State& s, int day, int year) {
  s.day_loop_index = s.day_of_year = day;
  s.calendar_year = year;
}

TEST(PointSources, ConstantRecordFillsEachPartAndSpreadsOverTheSteps) {
  auto s = testing::routing_store(24);
  s->bsn_rain_runoff_route_option = 3;
  s->rec_const_water(1) = 2400.0f;
  s->rec_const_sed(1) = 100.0f;
  s->rec_const_nh3(1) = 7.0f;
  s->rec_const_cmetal3(1) = 3.0f;
  s->hyd_day(hyd::sand, 3) = 9.0f;  // left from an earlier day
  s->hyd_day(hyd::temperature, 3) = 9.0f;
  testing::set_current(*s, {11, 3, 1});
  load_constant_point_source(*s);
  EXPECT_EQ(s->hyd_day(hyd::water, 3), 2400.0f);
  EXPECT_EQ(s->hyd_day(hyd::sediment, 3), 100.0f);
  EXPECT_EQ(s->hyd_day(hyd::silt, 3), 100.0f);
  for (int p : {1, 23, 25, 26, 27, 28}) EXPECT_EQ(s->hyd_day(p, 3), 0.0f) << p;
  EXPECT_EQ(s->hyd_day(hyd::nh4, 3), 7.0f);
  EXPECT_EQ(s->hyd_day(hyd::cmetal3, 3), 3.0f);
  for (int k = 1; k <= 24; ++k) {
    EXPECT_FLOAT_EQ(s->hyd_step(hyd::water, 3, k), 100.0f) << k;
    EXPECT_EQ(s->hyd_step(hyd::silt, 3, k), 0.0f) << k;  // the silt is not split
  }
}

// Every one of the 18 loads goes to its part and, with sub-daily routing, a 24th of it to
// each step; with the option 2 the steps are cleared of an earlier day's values.
TEST(PointSources, EachLoadOfAConstantRecordSpreadsOverTheSteps) {
  for (int option : {2, 3}) {
    SCOPED_TRACE(option);
    auto s = testing::routing_store(24);
    s->bsn_rain_runoff_route_option = option;
    Array1<float> State::* const loads[18] = {
        &State::rec_const_water, &State::rec_const_sed,    &State::rec_const_orgn,    &State::rec_const_orgp,
        &State::rec_const_no3,   &State::rec_const_nh3,    &State::rec_const_no2,     &State::rec_const_minp,
        &State::rec_const_cbod,  &State::rec_const_disox,  &State::rec_const_chla,    &State::rec_const_solpst,
        &State::rec_const_sorpst, &State::rec_const_bactp, &State::rec_const_bactlp,  &State::rec_const_cmetal1,
        &State::rec_const_cmetal2, &State::rec_const_cmetal3};
    for (int i = 0; i < 18; ++i) ((*s).*loads[i])(1) = 24.0f * (i + 1);
    // An earlier day's values in every part of the day and of its steps.
    for (int p = 1; p <= 33; ++p) {
      s->hyd_day(p, 3) = 5.0f;
      for (int k = 1; k <= 24; ++k) s->hyd_step(p, 3, k) = 5.0f;
    }
    testing::set_current(*s, {11, 3, 1});
    load_constant_point_source(*s);
    for (int i = 0; i < 18; ++i) {
      EXPECT_FLOAT_EQ(s->hyd_day(load_parts[i], 3), 24.0f * (i + 1)) << i;
      for (int k = 1; k <= 24; ++k)
        EXPECT_FLOAT_EQ(s->hyd_step(load_parts[i], 3, k), option == 3 ? i + 1.0f : 0.0f) << i << " step " << k;
    }
    for (int p : {1, 8, 9, 10, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33}) {
      EXPECT_EQ(s->hyd_day(p, 3), 0.0f) << p;
      for (int k = 1; k <= 24; ++k) EXPECT_EQ(s->hyd_step(p, 3, k), 0.0f) << p << " step " << k;
    }
    EXPECT_FLOAT_EQ(s->hyd_day(hyd::silt, 3), 48.0f);
  }
}

TEST(PointSources, MonthlyAndAnnualRecordsTakeTheirYearAndMonth) {
  auto s = testing::routing_store(0);
  s->year_index = 3;
  s->month = 2;
  s->rec_month_water(1, 3, 2) = 55.0f;
  s->rec_month_water(1, 2, 3) = 1.0f;
  s->rec_year_water(1, 3) = 66.0f;
  testing::set_current(*s, {7, 3, 1});
  load_monthly_point_source(*s);
  EXPECT_EQ(s->hyd_day(hyd::water, 3), 55.0f);
  testing::set_current(*s, {8, 4, 1});
  load_annual_point_source(*s);
  EXPECT_EQ(s->hyd_day(hyd::water, 4), 66.0f);
}

TEST(PointSources, DailyFileIsSearchedForTheRunsFirstDayThenReadDayByDay) {
  auto s = testing::routing_store(0);
  s->year_first_day = 5;
  std::string text = record(5, 1988, 1.0f) + record(200, 1989, 2.0f) + record(4, 1990, 3.0f) +
                     record(5, 1990, 10.0f) + record(6, 1990, 20.0f);
  s->files.open_text_input(FileRole::record_daily, 1, "day.dat", text);
  testing::set_current(*s, {10, 3, 1});
  on_day(*s, 5, 1990);
  read_daily_point_source(*s);
  for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(s->hyd_day(load_parts[i], 3), 10.0f + i) << i;
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::silt, 3), 11.0f);
  on_day(*s, 6, 1990);
  read_daily_point_source(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 3), 20.0f);
}

TEST(PointSources, UndatedDailyRecordsAreUsedFromTheFirstOn) {
  auto s = testing::routing_store(0);
  s->year_first_day = 5;
  s->files.open_text_input(FileRole::record_daily, 1, "day.dat", record(0, 0, 1.0f) + record(0, 0, 2.0f));
  testing::set_current(*s, {10, 3, 1});
  on_day(*s, 5, 1990);
  read_daily_point_source(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 3), 1.0f);
  on_day(*s, 6, 1990);
  read_daily_point_source(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 3), 2.0f);
}

// Only a record whose day and year add up to less than 1 stops the search: day 1 of year 0
// is a date before the run and is passed over.
TEST(PointSources, TheSearchPassesOverDayOneOfYearZero) {
  auto s = testing::routing_store(0);
  s->year_first_day = 5;
  s->files.open_text_input(FileRole::record_daily, 1, "day.dat", record(1, 0, 1.0f) + record(5, 1990, 2.0f));
  testing::set_current(*s, {10, 3, 1});
  on_day(*s, 5, 1990);
  read_daily_point_source(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 3), 2.0f);
}

// A dated record that is not today's would be used on the wrong day: the run stops there.
TEST(PointSources, DailyRecordsOfAnotherDayAreRefusedAtTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    int days;  // days simulated from day 5
    int line;
    const char* value;
  };
  const Case cases[] = {
      {"a day missing", record(5, 1990, 1.0f) + record(7, 1990, 1.0f), 2, 2, "day 7 year 1990"},
      {"records beginning after the first day", record(9, 1990, 1.0f), 1, 1, "day 9 year 1990"},
      {"a year too late", record(5, 1991, 1.0f), 1, 1, "day 5 year 1991"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = testing::routing_store(0);
    s->year_first_day = 5;
    s->files.open_text_input(FileRole::record_daily, 1, "day.dat", c.text);
    testing::set_current(*s, {10, 3, 1});
    try {
      for (int d = 0; d < c.days; ++d) {
        on_day(*s, 5 + d, 1990);
        read_daily_point_source(*s);
      }
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "day.dat");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(e.message().find(c.value), std::string::npos) << e.message();
    }
  }
}

TEST(PointSources, DailyFileEndingBeforeTheRunStopsIt) {
  auto s = testing::routing_store(0);
  s->year_first_day = 5;
  s->files.open_text_input(FileRole::record_daily, 1, "day.dat", record(5, 1990, 1.0f));
  testing::set_current(*s, {10, 3, 1});
  on_day(*s, 5, 1990);
  read_daily_point_source(*s);
  on_day(*s, 6, 1990);
  EXPECT_THROW(read_daily_point_source(*s), InputError);
}

// Balance: the day holds the sum of its steps.
TEST(PointSources, SubdailyRecordsFillTheStepsAndTheirSumTheDay) {
  auto s = testing::routing_store(4);
  s->year_first_day = 1;
  std::string text = "1 1990 0";
  for (int i = 0; i < 18; ++i) text += " 9";
  text += "\n";  // before the first day... of the year before
  text.replace(0, 6, "1 1989");
  for (int k = 0; k < 4; ++k) {
    text += "1 1990 " + std::to_string(k);
    for (int i = 0; i < 18; ++i) text += " " + std::to_string(k + 1);
    text += "\n";
  }
  s->files.open_text_input(FileRole::record_subdaily, 1, "sub.dat", text);
  testing::set_current(*s, {6, 3, 1});
  on_day(*s, 1, 1990);
  read_subdaily_point_source(*s);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(s->hyd_step(hyd::water, 3, k), static_cast<float>(k)) << k;
  for (int i = 0; i < 18; ++i) EXPECT_EQ(s->hyd_day(load_parts[i], 3), 10.0f) << i;
  EXPECT_EQ(s->hyd_day(hyd::silt, 3), 10.0f);
}

std::string dated(int day, int year, float water) {
  return std::to_string(day) + " " + std::to_string(year) + " " + std::to_string(water) + " 1 2 3 4 5\n";
}

// Records for days 10 and 20 of a run that starts on day 1: inflow on exactly those days,
// and the end of the file after them ends the inflow, not the run.
TEST(PointSources, DatedInflowOnItsOwnDaysOnly) {
  auto s = testing::routing_store(2);
  s->bsn_rain_runoff_route_option = 3;
  s->year_first_day = 1;
  s->files.open_text_input(FileRole::record_dated, 1, "in.dat",
                           dated(300, 1989, 7.0f) + dated(10, 1990, 100.0f) + dated(20, 1990, 200.0f));
  testing::set_current(*s, {13, 3, 1});
  float total = 0.0f;
  for (int d = 1; d <= 40; ++d) {
    on_day(*s, d, 1990);
    read_dated_daily_inflow(*s);
    const float w = s->hyd_day(hyd::water, 3);
    total += w;
    EXPECT_EQ(w, d == 10 ? 100.0f : d == 20 ? 200.0f : 0.0f) << d;
    EXPECT_EQ(s->hyd_step(hyd::water, 3, 1), w / 2.0f) << d;
  }
  EXPECT_EQ(total, 300.0f);
  EXPECT_EQ(s->hyd_day(hyd::minp, 3), 0.0f);
}

// A dated record's six values go to water, sediment, organic N, organic P, nitrate and
// mineral P, and half of each to each of two steps.
TEST(PointSources, DatedInflowFillsItsSixParts) {
  auto s = testing::routing_store(2);
  s->bsn_rain_runoff_route_option = 3;
  s->year_first_day = 1;
  s->files.open_text_input(FileRole::record_dated, 1, "in.dat", dated(1, 1990, 100.0f) + dated(2, 1990, 1.0f));
  testing::set_current(*s, {13, 3, 1});
  on_day(*s, 1, 1990);
  read_dated_daily_inflow(*s);
  const int parts[6] = {hyd::water, hyd::sediment, hyd::orgn, hyd::orgp, hyd::no3, hyd::minp};
  const float values[6] = {100.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s->hyd_day(parts[i], 3), values[i]) << i;
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(s->hyd_step(parts[i], 3, k), values[i] / 2.0f) << i << " step " << k;
  }
  for (int p = 8; p <= 33; ++p) EXPECT_EQ(s->hyd_day(p, 3), 0.0f) << p;
}

// As after its last inflow, a file whose records all come before the run gives no inflow.
TEST(PointSources, DatedInflowEndingBeforeTheRunGivesNone) {
  auto s = testing::routing_store(0);
  s->year_first_day = 1;
  s->files.open_text_input(FileRole::record_dated, 1, "in.dat", dated(300, 1989, 7.0f) + dated(310, 1989, 8.0f));
  testing::set_current(*s, {13, 3, 1});
  for (int d = 1; d <= 3; ++d) {
    on_day(*s, d, 1990);
    read_dated_daily_inflow(*s);
    EXPECT_EQ(s->hyd_day(hyd::water, 3), 0.0f) << d;
  }
}

TEST(PointSources, DatedInflowOutOfDateOrderIsRefused) {
  auto s = testing::routing_store(0);
  s->year_first_day = 1;
  s->files.open_text_input(FileRole::record_dated, 1, "in.dat", dated(10, 1990, 1.0f) + dated(10, 1990, 2.0f));
  testing::set_current(*s, {13, 3, 1});
  try {
    for (int d = 1; d <= 10; ++d) {
      on_day(*s, d, 1990);
      read_dated_daily_inflow(*s);
    }
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_NE(e.message().find("day 10 year 1990"), std::string::npos) << e.message();
  }
}

}  // namespace
}  // namespace zelm
