// The watershed lines of the day, month and year, the period sums and their closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "../support/text_lines.hpp"
#include "io/file_table.hpp"
#include "output/daily_outputs.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;

std::unique_ptr<State> basin() {
  auto s = testing::allocated_store(testing::unit_dimensions());
  s->files.capture_console();
  s->hru_total = 1;
  s->subbasin_total = 1;
  s->hru_subbasin(1) = 1;
  s->pass_number = 1;
  s->run_precip_source = 1;  // measured, from gauge 1 of no file: no rain
  s->sub_precip_gage(1) = 1;
  s->run_years = 1;
  s->calendar_year = 2003;
  s->wshd_area_ha = 100.0f;
  return s;
}

bool has_time_field(const std::string& l) { return l.size() == 158 && std::isdigit(static_cast<unsigned char>(l[4])); }

// The watershed lines, without the yearly header blocks: those with a time field, and the
// empty line before the annual one.
std::vector<std::string> value_lines(const std::string& text) {
  const auto lines = lines_of(text);
  std::vector<std::string> out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const bool between = lines[k].empty() && k + 1 < lines.size() && has_time_field(lines[k + 1]);
    if (has_time_field(lines[k]) || between) out.push_back(lines[k]);
  }
  return out;
}

// Column c (1..19) of a watershed line.
double column(const std::string& line, int c) {
  const std::size_t at = c <= 15 ? 5 + 8 * (c - 1) : 126 + 8 * (c - 16);
  return std::stod(line.substr(at, 8));
}
int time_field(const std::string& line) { return std::stoi(line.substr(0, 5)); }

// A day of 1 mm of rain, 2 t of sediment and a maximum temperature of the day number, so
// that each period line shows its own day count.
LoopServices rain_every_day() {
  LoopServices sv;
  sv.execute_routing_commands = [](State& s) {
    s.wshd_day_values(1) = 1.0f;
    s.wshd_day_values(12) = 2.0f;
    s.wshd_day_values(8) = static_cast<float>(s.day_of_year);
    s.wshd_day_values(35) = 100.0f + static_cast<float>(s.day_of_year);
  };
  return sv;
}

TEST(PeriodDays, CountTheSimulatedDaysOfTheClosedMonth) {
  struct Case {
    const char* what;
    int leap_offset, prev_month, month_counter, begin_day, end_day, day_loop_index, expected;
  };
  const std::vector<Case> cases = {
      {"start on day 60 of a common year", 1, 3, 1, 60, 0, 90, 31},
      {"end on day 349 of a common year", 1, 12, 12, 0, 349, 349, 15},
      {"February of a common year", 1, 2, 2, 0, 0, 59, 28},
      {"February of a leap year", 0, 2, 2, 0, 0, 60, 29},
      {"December of a leap year", 0, 12, 12, 0, 0, 366, 31},
      {"first month without a begin day", 1, 1, 1, 0, 0, 31, 31},
      {"begin and end in one month", 1, 3, 1, 60, 70, 70, 11},
  };
  for (const Case& c : cases) {
    auto s = basin();
    s->leap_offset = c.leap_offset;
    s->prev_month = c.prev_month;
    s->month_counter = c.month_counter;
    s->run_begin_day = c.begin_day;
    s->run_end_day = c.end_day;
    s->day_loop_index = c.day_loop_index;
    s->year_index = s->run_years = 1;
    EXPECT_EQ(closed_month_days(*s), c.expected) << c.what;
  }
}

TEST(WatershedLines, OneLineLayoutWithOverflowInItsOwnField) {
  auto s = basin();
  TextOutput& out = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
  s->run_print_code = 1;
  s->day_of_year = 45;
  const int items[19] = {1, 3, 4, 104, 5, 109, 35, 7, 108, 6, 12, 42, 45, 46, 44, 40, 43, 41, 111};
  for (int c = 0; c < 19; ++c) s->wshd_day_values(items[c]) = static_cast<float>(c + 1) + 0.25f;
  s->wshd_day_values(1) = 123456.0f;   // too wide for f8.2
  s->wshd_day_values(12) = 250.0f;     // tonnes over 100 ha
  write_daily_outputs(*s);
  EXPECT_EQ(out.text(),
            "   45********    2.25    3.25    4.25    5.25    6.25    7.25    8.25    9.25   10.25    2.50"
            "   12.25   13.25   14.25   15.25    16.25   17.25   18.25   19.25\n");
  // The day's sums hold the sediment per hectare.
  EXPECT_FLOAT_EQ(s->acc_wshd_month(12), 250.0f / (100.0f + 1e-6f));
  EXPECT_FLOAT_EQ(s->acc_wshd_month(1), 123456.0f);
}

TEST(WatershedLines, ABasinWithoutAreaAddsNothingUnderTheDailyCodes) {
  for (int code : {0, 1, 3}) {
    auto s = basin();
    TextOutput& out = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
    s->run_print_code = code;
    s->wshd_area_ha = 0.0f;
    s->day_of_year = 45;
    s->wshd_day_values(1) = 3.0f;
    write_daily_outputs(*s);
    EXPECT_EQ(out.text(), "") << code;
    EXPECT_FLOAT_EQ(s->acc_wshd_month(1), code == 0 ? 3.0f : 0.0f) << code;
  }
}

TEST(WatershedLines, EachPrintCodeGivesItsLinesInOrder) {
  struct Case {
    int print_code;
    int daily, monthly;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 12}, {1, 365, 12}, {2, 0, 0}, {3, 365, 12}}) {
    auto s = basin();
    TextOutput& out = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
    s->run_print_code = c.print_code;
    step_through_years_and_days(*s, rain_every_day());
    const auto lines = value_lines(out.text());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.daily + c.monthly + 2)) << c.print_code;
    // Daily lines carry 1 mm, a month line its day count; the empty line precedes the year.
    int month = 0, days_in_month = 0;
    for (std::size_t k = 0; k + 2 < lines.size(); ++k) {
      const double rain = column(lines[k], 1);
      if (c.daily > 0 && rain == 1.0) {
        ++days_in_month;
        continue;
      }
      ++month;
      EXPECT_EQ(time_field(lines[k]), month) << c.print_code;
      if (c.daily > 0) {
        EXPECT_EQ(rain, days_in_month) << c.print_code << " month " << month;
      }
      days_in_month = 0;
    }
    EXPECT_EQ(month, c.monthly);
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(time_field(lines.back()), 2003);
    EXPECT_EQ(column(lines.back(), 1), 365.0);
    EXPECT_EQ(column(lines.back(), 11), 7.30);  // 365 days of 2 t over 100 ha
    EXPECT_EQ(column(lines.back(), 7), 465.0);  // the soil water of the last day, not a sum
  }
}

TEST(WatershedLines, MonthIsTheSumOfItsDaysAndYearOfItsMonths) {
  auto s = basin();
  TextOutput& out = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
  s->run_print_code = 1;
  s->run_begin_day = 20;
  s->run_end_day = 349;
  LoopServices sv = rain_every_day();
  int closed_days = 0;
  sv.close_month_summaries = [&](State& st) {
    close_month_summaries(st);
    if (month_end_reached(st)) closed_days += st.period_days;
  };
  step_through_years_and_days(*s, sv);
  EXPECT_EQ(closed_days, 330);
  double day_sum = 0, month_sum = 0;
  int months = 0;
  const auto lines = value_lines(out.text());
  for (std::size_t k = 0; k + 2 < lines.size(); ++k) {
    if (column(lines[k], 1) == 1.0 && time_field(lines[k]) >= 20) {
      day_sum += column(lines[k], 11);
      continue;
    }
    EXPECT_NEAR(column(lines[k], 11), day_sum, 0.005 * 31);
    month_sum += column(lines[k], 11);
    day_sum = 0;
    ++months;
  }
  EXPECT_EQ(months, 12);
  EXPECT_NEAR(column(lines.back(), 11), month_sum, 0.005 * 12);
  EXPECT_EQ(column(lines.back(), 1), 330.0);  // days 20 to 349 simulated
}

TEST(WatershedLines, PartialYearMeansAreTakenOverTheDaysSimulated) {
  auto s = basin();
  TextOutput& out = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
  s->run_print_code = 0;
  s->run_end_day = 45;  // January and half of February
  step_through_years_and_days(*s, rain_every_day());
  const auto lines = value_lines(out.text());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(time_field(lines[1]), 2);
  EXPECT_EQ(column(lines[1], 1), 14.0);  // the partial month gets its line
  // The year's mean maximum temperature over days 1..45 is 23, not the sum of two monthly
  // means over 12; the run table receives it at the year close.
  EXPECT_FLOAT_EQ(s->acc_wshd_avg(8), 23.0f);
}

TEST(WatershedLines, WarmUpYearShowsOnlyItsHeaderBlock) {
  auto s = basin();
  TextOutput& out = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
  s->run_print_code = 1;
  s->run_years = 2;
  s->run_skip_years = 1;
  step_through_years_and_days(*s, rain_every_day());
  const auto lines = lines_of(out.text());
  const auto second_header = std::find(lines.begin() + 1, lines.end(), std::string("1"));
  ASSERT_NE(second_header, lines.end());
  EXPECT_EQ(std::distance(lines.begin(), second_header), 11);  // year 1: the block's 11 lines
  EXPECT_EQ(value_lines(out.text()).size(), 366u + 12 + 2);  // 2004 is a leap year
  EXPECT_EQ(time_field(value_lines(out.text()).back()), 2004);
  EXPECT_EQ(column(value_lines(out.text()).back(), 1), 366.0);
}

TEST(WatershedLines, LaterPassesWriteOnlyInTheTwoPassMode) {
  struct Case {
    int pass, variant;
    bool first, second;
  };
  for (const Case& c : std::vector<Case>{{1, 1, true, false}, {2, 1, false, true}, {2, 0, false, false}}) {
    auto s = basin();
    TextOutput& first = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
    TextOutput& second = s->files.open_memory_output(FileRole::output2_std, 0, "output2.std");
    s->pass_number = c.pass;
    s->run_variant = c.variant;
    s->run_print_code = 0;
    step_through_years_and_days(*s, rain_every_day());
    EXPECT_EQ(value_lines(first.text()).size(), c.first ? 14u : 0u) << c.pass << c.variant;
    EXPECT_EQ(value_lines(second.text()).size(), c.second ? 14u : 0u) << c.pass << c.variant;
    // The sums are kept whether or not a file shows them: the second pass prints its values.
    if (c.second) {
      EXPECT_EQ(column(value_lines(second.text()).back(), 1), 365.0);
    }
    EXPECT_FLOAT_EQ(s->acc_wshd_avg(1), 365.0f);
  }
}

// The clock as the month close sees it after the last day of a year.
void at_year_end(State& s) {
  s.year_index = 1;
  s.run_years = 2;
  s.prev_month = 12;
  s.month = 1;
  s.leap_offset = 1;
  s.month_counter = 12;
  s.day_loop_index = 365;
  s.year_first_day = 1;
}

TEST(PeriodClose, RollsEveryKindUpAndClearsWhatItClosed) {
  auto s = basin();
  at_year_end(*s);
  s->acc_hru_month(5, 1) = 2.0f;
  s->acc_hru_year(5, 1) = 30.0f;
  s->acc_wtr_month(3, 1) = 1.0f;
  s->acc_sub_month(22, 1) = 4.0f;
  s->acc_rch_month(62, 1) = 5.0f;
  s->acc_res_month(41, 1) = 6.0f;
  s->acc_res_year(41, 1) = 60.0f;
  s->acc_pst_month(1, 4, 1) = 7.0f;
  s->acc_wshd_pst_month(1, 5) = 8.0f;
  s->acc_wshd_month(39) = 9.0f;   // snowfall
  s->acc_wshd_month(108) = 3.0f;  // potential ET
  s->acc_hru_yield_year(1) = 1.5f;
  s->acc_hru_biomass_year(1) = 2.5f;
  s->hru_lai_max_year(1) = 3.5f;
  s->atmo_month_index = 4;
  close_month_summaries(*s);
  EXPECT_EQ(s->atmo_month_index, 5);
  EXPECT_FLOAT_EQ(s->acc_wshd_calendar_month(12, 2), 9.0f);
  EXPECT_FLOAT_EQ(s->acc_wshd_calendar_month(12, 8), 3.0f);
  EXPECT_FLOAT_EQ(s->acc_hru_avg(5, 1), 32.0f);
  EXPECT_FLOAT_EQ(s->acc_wtr_avg(3, 1), 1.0f);
  EXPECT_FLOAT_EQ(s->acc_sub_avg(22, 1), 4.0f);
  EXPECT_FLOAT_EQ(s->acc_rch_avg(62, 1), 5.0f);
  EXPECT_FLOAT_EQ(s->acc_pst_avg(1, 4, 1), 7.0f);
  EXPECT_FLOAT_EQ(s->acc_wshd_pst_avg(1, 5), 8.0f);
  EXPECT_FLOAT_EQ(s->acc_wshd_avg(39), 9.0f);
  EXPECT_FLOAT_EQ(s->acc_hru_yield_avg(1), 1.5f);
  EXPECT_FLOAT_EQ(s->acc_hru_biomass_avg(1), 2.5f);
  EXPECT_FLOAT_EQ(s->acc_hru_lai_max_avg(1), 3.5f);
  for (float v : {s->acc_hru_month(5, 1), s->acc_hru_year(5, 1), s->acc_res_month(41, 1), s->acc_res_year(41, 1),
                  s->acc_pst_year(1, 4, 1), s->acc_wshd_year(39), s->acc_wshd_month(39)})
    EXPECT_EQ(v, 0.0f);
  // The annual sources stay for the start-of-year reset.
  EXPECT_FLOAT_EQ(s->acc_hru_yield_year(1), 1.5f);
  // The reservoir records divide by the days of the year.
  EXPECT_EQ(s->period_days, 365);
}

TEST(PeriodClose, AMonthInsideTheYearDoesNotCloseIt) {
  auto s = basin();
  at_year_end(*s);
  s->prev_month = 4;
  s->month = 5;
  s->month_counter = 4;
  s->day_loop_index = 120;
  s->acc_sub_month(1, 1) = 4.0f;
  close_month_summaries(*s);
  EXPECT_EQ(s->period_days, 30);
  EXPECT_FLOAT_EQ(s->acc_sub_year(1, 1), 4.0f);
  EXPECT_FLOAT_EQ(s->acc_sub_avg(1, 1), 0.0f);
  s->prev_month = s->month = 5;  // a day inside May: nothing closes
  s->acc_sub_month(1, 1) = 1.0f;
  close_month_summaries(*s);
  EXPECT_FLOAT_EQ(s->acc_sub_month(1, 1), 1.0f);
}

}  // namespace
}  // namespace zelm
