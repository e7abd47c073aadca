// The land-use update schedule "lup.dat" and the day of the year of its dates.
#include "input/land_use_schedule.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/reading.hpp"
#include "../support/small_store.hpp"
#include "input/startup_readers.hpp"
#include "io/errors.hpp"
#include "state/allocation.hpp"
#include "state/clock.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

class LandUseSchedule : public ::testing::Test {
 protected:
  void SetUp() override {
    s_ = testing::allocated_store(testing::unit_dimensions());
    // Both day-of-year functions take this table as an argument, so it has to be filled before any
    // date is converted.
    fill_month_cum_days(*s_);
  }
  State& s() { return *s_; }
  // Reads into the current store without clearing it; a test that needs empty tables again calls
  // SetUp first.
  void read(const std::string& text) {
    testing::read_text(*s_, FileRole::land_use_schedule, read_land_use_update_schedule, text, "lup.dat");
  }
  std::unique_ptr<State> s_;
};

TEST_F(LandUseSchedule, DayOfYearCountedFor365DaysAndOnTheCalendar) {
  struct Case {
    int month, day;
    int counted;       // compute_day_of_year, every year
    int in_leap_year;  // calendar_day_of_year in 2004
  };
  // In the 365-day count 29 February and 1 March share day 60. In 2004 dates from 1 March on move
  // up by one, so 15 June is 167 instead of 166. Month 0 gives 0 whatever its day.
  const std::vector<Case> cases = {
      {1, 1, 1, 1},    {1, 31, 31, 31},   {2, 28, 59, 59},    {2, 29, 60, 60},
      {3, 1, 60, 61},  {6, 15, 166, 167}, {12, 31, 365, 366}, {0, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.month << "/" << c.day);
    EXPECT_EQ(compute_day_of_year(s().month_cum_days, c.day, c.month), c.counted);
    EXPECT_EQ(calendar_day_of_year(s().month_cum_days, c.day, c.month, 2004), c.in_leap_year);
    // 2003 is no leap year, so the calendar must agree with the 365-day count for every case.
    EXPECT_EQ(calendar_day_of_year(s().month_cum_days, c.day, c.month, 2003), c.counted);
  }
}

TEST_F(LandUseSchedule, EntriesAreStoredAtTheirNumbersWithTheirDates) {
  // The numbers are out of order and have gaps on purpose: an entry is stored under its written
  // number, not its position. The words after the first file name must not become part of it.
  read("    1    3    1 2001 Lup_2001.DAT  a comment\n"
       "    3   12   31 2004 lup2004.dat\n"
       "    2    0    5 2002 never.dat\n"
       "  100    7    4 2010 last.dat\n");
  const State& st = s();
  EXPECT_EQ(st.lup_update_day(1), 60);
  EXPECT_EQ(st.lup_update_year(1), 2001);
  EXPECT_EQ(st.lup_update_month(1), 3);
  EXPECT_EQ(st.lup_update_day_of_month(1), 1);
  EXPECT_EQ(st.lup_update_file(1).str(), "Lup_2001.DAT");  // case as written, padded to 17
  EXPECT_EQ(st.lup_update_file(1).view(), "Lup_2001.DAT     ");
  // The stored day is counted in a 365-day year even though 2004 has 366 days; month, day and year
  // are kept so that the calendar day can be worked out.
  EXPECT_EQ(st.lup_update_day(3), 365);
  // In the leap year the stored date still gives the calendar day.
  EXPECT_EQ(calendar_day_of_year(st.month_cum_days, st.lup_update_day_of_month(3), st.lup_update_month(3),
                                 st.lup_update_year(3)),
            366);
  EXPECT_EQ(st.lup_update_day(2), 0);  // month 0: no simulated day matches
  // 181 days up to the end of June and 4 more. Number 100 is the highest one used here that is
  // accepted; 101 is refused below.
  EXPECT_EQ(st.lup_update_day(100), 185);
  // No line carries number 4, so its place keeps day 0 and a blank name.
  EXPECT_EQ(st.lup_update_day(4), 0);
  EXPECT_TRUE(st.lup_update_file(4).blank());
  // Once reading is done, no input may remain open under this role.
  EXPECT_EQ(s().files.find_input(FileRole::land_use_schedule), nullptr);
}

TEST_F(LandUseSchedule, AZeroNumberOrAnEmptyFileGivesNoMoreUpdates) {
  read("");
  EXPECT_EQ(s().lup_update_day(1), 0);
  // The 0 comes first, so the valid line for number 1 after it must leave no trace.
  read("    0    3    1 2001 a.dat\n    1    3    1 2001 b.dat\n");
  EXPECT_EQ(s().lup_update_day(1), 0);
  EXPECT_TRUE(s().lup_update_file(1).blank());
}

TEST_F(LandUseSchedule, TheClosingLineMayCarryANote) {
  // Whatever follows the 0 is not read, nor are the lines after it.
  for (const char* end : {"    0  end of schedule", "    0", "    0    x    y    z ??", "    0\t-- end"}) {
    SCOPED_TRACE(end);
    // Entry 1 is the same in every pass; a fresh store makes sure that it was read in this one.
    SetUp();
    read(std::string("    1    3    1 2001 a.dat\n") + end + "\n    2    4    1 2001 b.dat\n");
    EXPECT_EQ(s().lup_update_day(1), 60);
    EXPECT_EQ(s().lup_update_file(1).str(), "a.dat");
    EXPECT_EQ(s().lup_update_day(2), 0);
    EXPECT_TRUE(s().lup_update_file(2).blank());
  }
}

TEST_F(LandUseSchedule, NumbersAndMonthsOutsideTheTablesAreRefused) {
  struct Case {
    std::string line;
    std::string in_message;
  };
  // Numbers run from 1 to 100. Month 13 is out of the tables, whereas month 0 is accepted above as
  // a date that never matches.
  const std::vector<Case> cases = {
      {"  101    3    1 2001 a.dat", "101"},
      {"   -1    3    1 2001 a.dat", "-1"},
      {"    1   13    1 2001 a.dat", "13"},
      {"    1    x    1 2001 a.dat", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      read("    1    3    1 2001 ok.dat\n" + c.line + "\n");
      // Reached only when nothing was thrown; without it a line accepted by mistake would pass the
      // test unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "lup.dat");
      EXPECT_EQ(e.line(), 2);
      EXPECT_NE(e.message().find(c.in_message), std::string::npos) << e.message();
    }
  }
}

}  // namespace
}  // namespace zelm
