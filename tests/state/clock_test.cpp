#include "state/clock.hpp"

#include <gtest/gtest.h>

#include "../support/small_store.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// The helpers work on the clock's own fields: day_of_year, leap_offset and month.
TEST(ClockHelpers, WorkOnTheClockOfTheStore) {
  auto s = testing::allocated_store(testing::unit_dimensions());
  const struct {
    int day, offset;
    int month, day_of_month;
  } cases[] = {{60, 1, 3, 1}, {60, 0, 2, 29}, {366, 1, 1, 366}, {0, 0, 1, 0}};
  for (const auto& c : cases) {
    s->month = 7;
    s->day_of_year = c.day;
    s->leap_offset = c.offset;
    set_month_from_day(*s);
    EXPECT_EQ(s->month, c.month) << "day " << c.day;
    EXPECT_EQ(day_of_month(*s, c.day), c.day_of_month) << "day " << c.day;
  }
}

TEST(ClockHelpers, DayOfMonthBeforeTheFirstMonthIsSet) {
  auto s = testing::allocated_store(testing::unit_dimensions());
  fill_month_cum_days(*s);
  s->month = 0;  // the clock before the first day: no entry 0 in the month table
  s->leap_offset = 1;
  EXPECT_EQ(day_of_month(*s, 20), 20);
  s->month = 3;
  EXPECT_EQ(day_of_month(*s, 59), 0);  // a common year: 28 February is day 0 of March
}

}  // namespace
}  // namespace zelm
