// The end of a pass: run sums become averages of the simulated years, and the
// average-annual HRU, subbasin and reach records follow the print code.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/file_table.hpp"
#include "output/record_columns.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

std::vector<std::string> lines(State& s, FileRole role) {
  std::vector<std::string> out;
  std::istringstream in(s.files.find_output(role)->text());
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::unique_ptr<State> ended_pass(int print_code) {
  auto s = testing::allocated_store(testing::unit_dimensions());
  s->files.capture_console();
  s->hru_total = s->subbasin_total = 1;
  s->run_hru_print_list(1) = 1;
  s->run_hru_print_count = 1;
  s->run_hru_print_vars(1) = 1;
  s->run_hru_print_var_count = 1;
  s->run_sub_print_vars(1) = 1;
  s->run_sub_print_var_count = 1;
  s->run_rch_print_vars(1) = 6;
  s->run_rch_print_var_count = 1;
  s->pass_number = 1;
  s->run_print_code = print_code;
  s->wshd_area_ha = 100.0f;
  s->run_years = 3;
  s->run_skip_years = 1;
  s->leap_offset = 1;
  s->calendar_year = 2006;
  s->acc_hru_avg(1, 1) = 1000.0f;
  s->acc_sub_avg(1, 1) = 800.0f;
  s->acc_rch_avg(4, 1) = 60.0f;  // sediment out
  for (FileRole r : {FileRole::output_hru, FileRole::output_sub, FileRole::output_rch})
    s->files.open_memory_output(r, 0, "memory");
  return s;
}

TEST(RunAverages, AverageYearRecordsOfTheSimulatedYearsByPrintCode) {
  struct Case {
    int print_code;
    std::size_t hru, sub, rch;
  };
  for (const Case& c : {Case{0, 1, 1, 1}, {2, 1, 1, 1}, {3, 1, 1, 0}, {1, 0, 0, 0}}) {
    auto s = ended_pass(c.print_code);
    finish_run_averages(*s);
    const auto hru = lines(*s, FileRole::output_hru);
    const auto sub = lines(*s, FileRole::output_sub);
    const auto rch = lines(*s, FileRole::output_rch);
    ASSERT_EQ(hru.size(), c.hru) << c.print_code;
    ASSERT_EQ(sub.size(), c.sub) << c.print_code;
    ASSERT_EQ(rch.size(), c.rch) << c.print_code;
    if (c.hru == 0) continue;
    // Three years, one of them warm-up: the sums divide by 2.
    EXPECT_EQ(hru[0].substr(30, 4), " 2.0");
    EXPECT_DOUBLE_EQ(std::stod(hru[0].substr(hru_value_start(1, false) - 1, 10)), 500.0);
    EXPECT_DOUBLE_EQ(std::stod(sub[0].substr(sub_value_start(1, false) - 1, 10)), 400.0);
    if (c.rch == 1) {
      EXPECT_DOUBLE_EQ(std::stod(rch[0].substr(rch_value_start(1, ReachRecordForm::day_of_year) - 1, 12)), 30.0);
    }
  }
}

TEST(RunAverages, ARunOfWarmUpYearsOnlyWritesNothing) {
  auto s = ended_pass(0);
  s->run_skip_years = 3;
  finish_run_averages(*s);
  EXPECT_TRUE(lines(*s, FileRole::output_hru).empty());
  EXPECT_FLOAT_EQ(s->acc_hru_avg(1, 1), 1000.0f);
}

TEST(RunAverages, PartYearsCountByTheirShareOfTheLastYearsLength) {
  struct Case {
    int years, skip, begin, end;
    double divisor;
  };
  for (const Case& c : {Case{3, 1, 0, 0, 2.0}, {1, 0, 100, 0, 266.0 / 365}, {2, 0, 0, 182, 1 + 182.0 / 365}}) {
    auto s = ended_pass(0);
    s->run_years = c.years;
    s->run_skip_years = c.skip;
    s->run_begin_day = c.begin;
    s->run_end_day = c.end;
    finish_run_averages(*s);
    EXPECT_NEAR(s->acc_hru_avg(1, 1), 1000.0 / c.divisor, 1e-2) << c.years << " " << c.begin << " " << c.end;
  }
}

}  // namespace
}  // namespace zelm
