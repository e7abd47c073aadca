/*
 * Checks the calendar arithmetic that turns a day of the year into a month and a day of the month.
 * Each test gets a fresh State with its month table filled; the calendar tests set the leap offset
 * and the day, have the month set from them, and then ask for the day within the month the State
 * holds.
 */
#include "run/clock.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "state/state.hpp"

namespace zelm {
namespace {

struct CalendarCase {
  int year;
  int day;
  int month;         // expected month
  int day_of_month;  // expected day of month, checked when the month is the day's own
};

class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = std::make_unique<State>();
    // Twelve month starts plus a 13th entry, the year's end, which bounds December.
    s->month_cum_days.allocate("month_cum_days", {Extent(13)}, 0);
    fill_month_cum_days(*s);
  }
  std::unique_ptr<State> s;
};

TEST_F(CalendarTest, MonthAndDayOfMonthFromDayOfYear) {
  const CalendarCase cases[] = {
      {2001, 60, 3, 1},    // common year: day 60 is 1 March
      {2000, 60, 2, 29},   // leap year: day 60 is 29 February
      {2001, 59, 2, 28},
      {2001, 31, 1, 31},
      {2001, 32, 2, 1},
      {2001, 1, 1, 1},
      {2001, 365, 12, 31},
      {2000, 366, 12, 31},
      {2000, 335, 11, 30},
      {2000, 336, 12, 1},
      {2001, 334, 11, 30},
      {2001, 335, 12, 1},
      {1900, 60, 2, 29},   // no century rule: 1900 is a leap year
      {2100, 366, 12, 31},
  };
  for (const auto& c : cases) {
    // The table counts a leap year, so common years shift by 1 from March on: in 2001 March starts
    // after 60 - 1 = 59 days, making day 60 its first.
    s->leap_offset = leap_offset_of(c.year);
    s->day_of_year = c.day;
    set_month_from_day(*s);
    EXPECT_EQ(s->month, c.month) << c.year << " day " << c.day;
    EXPECT_EQ(day_of_month(*s, c.day), c.day_of_month) << c.year << " day " << c.day;
  }
}

TEST_F(CalendarTest, DaysOutsideTheYearFallBackToJanuary) {
  const struct {
    int year, day;
  } cases[] = {{2001, 366}, {2000, 367}, {2001, 0}, {2001, -5}, {2000, 400}};
  for (const auto& c : cases) {
    s->leap_offset = leap_offset_of(c.year);
    // Starts from July so that a month left unchanged fails the check.
    s->month = 7;
    s->day_of_year = c.day;
    set_month_from_day(*s);
    EXPECT_EQ(s->month, 1) << c.year << " day " << c.day;
  }
}

TEST_F(CalendarTest, LeapOffsetAndYearLength) {
  const struct {
    int year, offset;
  } cases[] = {{1900, 0}, {2000, 0}, {2001, 1}, {2003, 1}, {2004, 0}, {2100, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(leap_offset_of(c.year), c.offset) << c.year;
    EXPECT_EQ(366 - leap_offset_of(c.year), c.offset == 0 ? 366 : 365) << c.year;
  }
}

TEST_F(CalendarTest, DayOfMonthIsCountedInTheClocksMonthUncorrected) {
  s->leap_offset = 0;
  s->month = 3;
  // March starts after 60 days in a leap year, and 59 - 60 = -1.
  EXPECT_EQ(day_of_month(*s, 59), -1);
}

TEST_F(CalendarTest, MonthStartTable) {
  const int expected[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
  for (int m = 1; m <= 13; ++m) EXPECT_EQ(s->month_cum_days(m), expected[m - 1]) << m;
}

}  // namespace
}  // namespace zelm
