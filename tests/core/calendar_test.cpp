#include "core/calendar.hpp"

#include <gtest/gtest.h>

namespace zelm {
namespace {

TEST(Calendar, MonthAndDayOfMonthFromDayOfYear) {
  const struct {
    int year, day;
    int month, day_of_month;  // expected
  } cases[] = {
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
    const int offset = leap_offset_of(c.year);
    const int month = month_of_day(c.day, offset);
    EXPECT_EQ(month, c.month) << c.year << " day " << c.day;
    EXPECT_EQ(day_of_month(c.day, month, offset), c.day_of_month) << c.year << " day " << c.day;
  }
}

TEST(Calendar, DaysOutsideTheYearFallBackToJanuary) {
  const struct {
    int year, day;
  } cases[] = {{2001, 366}, {2000, 367}, {2001, 0}, {2001, -5}, {2000, 400}};
  for (const auto& c : cases) EXPECT_EQ(month_of_day(c.day, leap_offset_of(c.year)), 1) << c.year << " day " << c.day;
}

TEST(Calendar, LeapOffset) {
  const struct {
    int year, offset;
  } cases[] = {{1900, 0}, {2000, 0}, {2001, 1}, {2002, 1}, {2003, 1}, {2004, 0}, {2100, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(leap_offset_of(c.year), c.offset) << c.year;
}

TEST(Calendar, LeapYearMonthStartsGiveTheMonthLengths) {
  const int lengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  EXPECT_EQ(leap_year_month_start(1), 0);
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(leap_year_month_start(m + 1) - leap_year_month_start(m), lengths[m - 1]) << "month " << m;
  EXPECT_EQ(leap_year_month_start(13), 366);
  // Outside the table: the start of the year, not a read past its ends.
  for (int m : {0, -1, 14}) EXPECT_EQ(leap_year_month_start(m), 0) << "month " << m;
}

TEST(Calendar, DayOfMonthCountsWithinTheGivenMonth) {
  const struct {
    int day, month, offset;
    int expected;
  } cases[] = {
      {59, 3, 0, -1},   // a day before the month is not corrected
      {59, 3, 1, 0},
      {100, 2, 1, 69},  // no offset before March
      {15, 0, 1, 15},   // the clock's month before the first day: counted from the year's start
      {15, -3, 0, 15},
      {400, 13, 1, 400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(day_of_month(c.day, c.month, c.offset), c.expected)
        << "day " << c.day << " month " << c.month << " offset " << c.offset;
}

}  // namespace
}  // namespace zelm
