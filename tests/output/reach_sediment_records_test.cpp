// The records of "output.sed": the layout, the columns each takes from the day record or a
// period table, and the suspended solids as a mean over the period's days.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/file_table.hpp"
#include "output/period_writers.hpp"
#include "output/reach_sediment_records.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Two subbasin numbers; only reach 1 carries values.
std::unique_ptr<State> basin() {
  auto d = testing::unit_dimensions();
  d.subbasin_count = 2;
  auto s = testing::allocated_store(d);
  s->subbasin_total = 2;
  s->sub_gis(1) = 5001;
  s->sub_gis(2) = 5002;
  s->rch_drainage_area_km2(1) = 12.5f;
  s->calendar_year = 2003;
  s->day_of_year = 75;
  s->prev_month = 3;
  s->files.open_memory_output(FileRole::output_sed, 0, "output.sed");
  return s;
}

std::vector<std::string> lines(State& s) {
  std::vector<std::string> out;
  std::istringstream in(s.files.find_output(FileRole::output_sed)->text());
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Column c (1 to 19) of a record; 0 is the drainage area.
double column(const std::string& line, int c) { return std::stod(line.substr(25 + 12 * static_cast<std::size_t>(c), 12)); }

// Day-record elements of the 19 columns, in order.
constexpr int day_elements[19] = {5, 6, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};

TEST(ReachSedimentRecords, DailyRecordTakesTheDayRecordElementsInColumnOrder) {
  auto s = basin();
  for (int e : day_elements) s->rch_day_output(e, 1) = 1.5f * static_cast<float>(e);
  write_daily_sediment(*s);
  const auto l = lines(*s);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].substr(0, 37), "REACH    1     5001    75  0.1250E+02");
  EXPECT_EQ(l[1].substr(0, 25), "REACH    2     5002    75");
  for (const std::string& r : l) EXPECT_EQ(r.size(), 25u + 20u * 12u);
  for (int c = 1; c <= 19; ++c) {
    EXPECT_NEAR(column(l[0], c), 1.5 * day_elements[c - 1], 1e-3) << "column " << c;
    EXPECT_EQ(column(l[1], c), 0.0) << "column " << c;
  }
  // The values line up under their header texts, as SED_INtons starting in column 40.
  EXPECT_EQ(l[0].substr(37, 12), "  0.7500E+01");
}

// A month prints the mean of its daily TSS and leaves the sum for the year; the year turns its
// sum into its mean in place for the average year; the average year prints its table as it is.
TEST(ReachSedimentRecords, PeriodTssIsTheMeanOfTheDaysAndTheOtherColumnsSums) {
  auto s = basin();
  s->acc_rch_month(3, 1) = 40.0f;
  s->acc_rch_month(54, 1) = 7.0f;
  s->acc_rch_month(58, 1) = 300.0f;
  int days = 30;
  write_reach_sediment_monthly_output(*s, days);
  int none = 0;
  write_reach_sediment_monthly_output(*s, none);  // a month without simulated days
  s->acc_rch_year(3, 1) = 480.0f;
  s->acc_rch_year(58, 1) = 3650.0f;
  int year_days = 365;
  write_reach_sediment_annual_output(*s, year_days);
  s->acc_rch_avg(3, 1) = 455.0f;
  s->acc_rch_avg(58, 1) = 12.5f;
  write_sediment_average_annual(*s, 2.0f);

  const auto l = lines(*s);
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0].substr(0, 25), "REACH    1     5001     3");
  EXPECT_EQ(column(l[0], 1), 40.0);
  EXPECT_EQ(column(l[0], 15), 7.0);
  EXPECT_EQ(column(l[0], 19), 10.0);
  EXPECT_EQ(s->acc_rch_month(58, 1), 300.0f);
  EXPECT_EQ(l[2].substr(0, 25), "REACH    1     5001  2003");
  EXPECT_EQ(column(l[2], 1), 480.0);
  EXPECT_EQ(column(l[2], 19), 10.0);
  EXPECT_EQ(s->acc_rch_year(58, 1), 10.0f);
  EXPECT_EQ(l[4].substr(0, 25), "REACH    1     5001   2.0");
  EXPECT_EQ(column(l[4], 1), 455.0);
  EXPECT_EQ(column(l[4], 19), 12.5);
}

}  // namespace
}  // namespace zelm
