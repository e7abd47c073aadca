// The reach result records: layouts, the log10 flows, the nitrate concentration, period
// means, the files each pass and variant write, the sub-daily and the binary records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/file_table.hpp"
#include "output/period_writers.hpp"
#include "output/reach_records.hpp"
#include "output/record_columns.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Checks the text and binary reach records against values placed directly in the day, sub-daily
// step and period tables. basin builds a store with two reach slots and in-memory outputs,
// select_columns may shorten the print list, a writer runs, and the tests read the result back
// through lines, value_at or payloads. Variant, pass, print code and calendar setting are shared
// state that select the file and the layout, so they have to be in place before the writer is
// called.
std::unique_ptr<State> basin() {
  auto d = testing::unit_dimensions();
  d.subbasin_count = 2;
  auto s = testing::allocated_store(d);  // one route command: reach slot 2 is never routed
  s->files.capture_console();
  s->subbasin_total = 2;
  s->sub_gis(1) = 5001;
  s->sub_gis(2) = 5002;
  s->rch_drainage_area_km2(1) = 12.5f;
  s->pass_number = 1;
  s->run_print_code = 1;
  s->calendar_year = 2003;
  s->day_of_year = 75;
  s->month = 3;
  s->leap_offset = 1;
  s->run_rch_print_var_count = 45;
  for (int k = 1; k <= 45; ++k) s->run_rch_print_vars(k) = k;
  s->files.open_memory_output(FileRole::output_rch, 0, "output.rch");
  s->files.open_memory_output(FileRole::output2_rch, 0, "output2.rch");
  s->files.open_memory_output(FileRole::outputb_rch, 0, "outputb.rch");
  return s;
}

// Rebuilds the one-based print list from its start. Entries past the new count keep what basin
// stored there, so the count alone marks the end: after {13, 2, 45} it is 3, while entries 4 to 45
// are still filled.
void select_columns(State& s, std::initializer_list<int> columns) {
  s.run_rch_print_var_count = 0;
  for (int c : columns) s.run_rch_print_vars(++s.run_rch_print_var_count) = c;
}

std::vector<std::string> lines(State& s, FileRole role = FileRole::output_rch) {
  std::vector<std::string> out;
  std::istringstream in(s.files.find_output(role)->text());
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Here p is the position in the print list, not the column number. rch_value_start counts
// characters from 1, hence the minus 1 for substr, and each value is 12 wide.
double value_at(const std::string& line, int p, ReachRecordForm form = ReachRecordForm::day_of_year) {
  return std::stod(line.substr(static_cast<std::size_t>(rch_value_start(p, form) - 1), 12));
}

// Payloads of the sequential binary records, each checked by its closing byte count.
std::vector<std::string> payloads(State& s) {
  const std::string& b = s.files.find_output(FileRole::outputb_rch)->text();
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Bytes are stored lowest first, so the loop starts at the highest one and shifts. at() throws
    // on a truncated record instead of reading past the end.
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(k)));
    return v;
  };
  std::vector<std::string> out;
  // Each record is a 4-byte length, the payload and the same length again. A 28-byte payload
  // therefore moves the position on by 36.
  for (std::size_t at = 0; at < b.size();) {
    const std::uint32_t n = u32(at);
    EXPECT_EQ(u32(at + 4 + n), n);
    out.push_back(b.substr(at + 4, n));
    at += 8 + n;
  }
  return out;
}

// Rebuilds the 32-bit pattern from its low-first bytes and copies it into a float, because a
// numeric conversion would change the value. The offset counts bytes from 0 within the payload.
float real_in(const std::string& payload, std::size_t offset) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(payload.at(offset + static_cast<std::size_t>(k)));
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

TEST(ReachDailyRecord, SelectedColumnsInListOrderWithTheirBinaryCopy) {
  auto s = basin();
  s->run_print_binary = 1;
  s->rch_day_output(2, 1) = 2.5f;
  s->rch_day_output(13, 1) = 43.2f;
  // The order is deliberately not ascending, as records follow the list. Column 45 is derived:
  // 43.2 / (2.5 x 86.4) = 0.2.
  select_columns(*s, {13, 2, 45});
  write_daily_reach(*s);
  const auto l = lines(*s);
  ASSERT_EQ(l.size(), 2u);  // an unrouted slot still has its record
  EXPECT_EQ(l[0], "REACH    1     5001    75  0.1250E+02  0.4320E+02  0.2500E+01  0.2000E+00");
  EXPECT_EQ(l[1], "REACH    2     5002    75  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00");
  const auto p = payloads(*s);
  ASSERT_EQ(p.size(), 2u);
  // Seven 4-byte items: three ahead of the drainage area, the area at offset 12, then the three
  // selected columns from offset 16.
  ASSERT_EQ(p[0].size(), 28u);
  EXPECT_EQ(real_in(p[0], 12), 12.5f);
  EXPECT_EQ(real_in(p[0], 16), 43.2f);
  EXPECT_EQ(real_in(p[0], 20), 2.5f);
}

TEST(ReachDailyRecord, AllColumnsSitAtTheirDictionaryColumns) {
  for (const int calendar : {0, 1, 2}) {  // 2: the calendar form of the alternate layouts
    auto s = basin();
    s->run_print_calendar_dates = calendar == 2 ? 1 : calendar;
    if (calendar == 2) s->run_variant = 2;
    // Each column holds its own number, so a value printed in the wrong place is seen at once, and
    // the sums below reveal which columns went into them.
    for (int k = 1; k <= 42; ++k) s->rch_day_output(k, 1) = static_cast<float>(k);
    write_daily_reach(*s);
    init_output_header_tables(*s);
    const std::string line = lines(*s).at(0);
    // The plain record is 25 characters of lead, 12 of area and 45 x 12 of values, 577 in all. The
    // calendar form adds 7; variant 2 with calendar dates adds 11, of which 5 are the year at the
    // end.
    EXPECT_EQ(line.size(), calendar == 1 ? 584u : calendar == 2 ? 588u : 577u);
    for (int p = 1; p <= 42; ++p)
      EXPECT_DOUBLE_EQ(std::stod(line.substr(static_cast<std::size_t>(s->rch_output_starts(p) - 1), 12)), p) << p;
    const auto at = [&](int p) { return std::stod(line.substr(static_cast<std::size_t>(s->rch_output_starts(p) - 1), 12)); };
    // Column 43 adds columns 9, 13, 15 and 17, and column 44 adds 11 and 19. Column 45 divides
    // column 13 by the flow in column 2 times 86.4, about 0.0752 here.
    EXPECT_DOUBLE_EQ(at(43), 9 + 13 + 17 + 15);
    EXPECT_DOUBLE_EQ(at(44), 11 + 19);
    EXPECT_NEAR(at(45), 13 / (2 * 86.4), 1e-4);
  }
}

TEST(ReachDailyRecord, LogFlowsAndTheNitrateConcentration) {
  struct Case {
    float flow;
    int log_flows;
    double shown_flow, concentration;
  };
  // 8.64 kg of nitrate a day in 1 m3/s is 0.1 mg/l.
  const Case cases[] = {{1.0f, 1, 0.0, 0.1},    {0.5f, 1, 0.0, 0.2},        {10.0f, 1, 1.0, 0.01},
                        {10.0f, 0, 10.0, 0.01}, {0.001f, 0, 0.001, 0.0},    {0.002f, 0, 0.002, 50.0}};
  // A logarithm below zero prints as 0, as for a flow of 0.5, while the concentration still uses
  // the real flow. At 0.001 m3/s the concentration is 0, but at 0.002 it is 8.64 / (0.002 x 86.4)
  // = 50, so the cut-off lies between them.
  for (const Case& c : cases) {
    auto s = basin();
    s->run_print_log_flows = c.log_flows;
    s->rch_day_output(2, 1) = c.flow;
    s->rch_day_output(13, 1) = 8.64f;
    select_columns(*s, {2, 45});
    write_daily_reach(*s);
    const auto line = lines(*s).at(0);
    // The tolerance grows with the value because the record keeps four significant digits.
    EXPECT_NEAR(value_at(line, 1), c.shown_flow, 1e-4 * (1 + c.shown_flow)) << c.flow;
    EXPECT_NEAR(value_at(line, 2), c.concentration, 1e-4 * (1 + c.concentration)) << c.flow;
  }
}

TEST(ReachDailyRecord, PassAndVariantChooseTheFiles) {
  struct Case {
    int variant, pass, calendar;
    std::size_t output, output2, binary, length;
  };
  const Case cases[] = {
      {0, 1, 0, 2, 0, 2, 49}, {0, 1, 1, 2, 0, 2, 56}, {0, 1, 2, 0, 0, 2, 0},  {0, 2, 0, 0, 0, 0, 0},
      {1, 1, 1, 0, 2, 0, 49}, {1, 2, 0, 0, 2, 0, 49}, {2, 1, 0, 2, 0, 0, 54}, {2, 1, 1, 2, 0, 0, 60},
      {2, 2, 0, 0, 0, 0, 0},
  };
  // Variant 0 writes text and binary on pass 1, and calendar setting 2 drops the text but keeps
  // the binary. Variant 1 uses the second file on both passes, ignores the calendar form and
  // writes no binary. Variant 2 uses the first file on pass 1 and ends each record with the year.
  // With one column the base length is 25 + 12 + 12 = 49.
  for (const Case& c : cases) {
    auto s = basin();
    s->run_variant = c.variant;
    s->pass_number = c.pass;
    s->run_print_calendar_dates = c.calendar;
    s->run_print_binary = 1;
    select_columns(*s, {1});
    write_daily_reach(*s);
    const std::string where = "variant " + std::to_string(c.variant) + " pass " + std::to_string(c.pass) +
                              " calendar " + std::to_string(c.calendar);
    const auto one = lines(*s);
    const auto two = lines(*s, FileRole::output2_rch);
    EXPECT_EQ(one.size(), c.output) << where;
    EXPECT_EQ(two.size(), c.output2) << where;
    EXPECT_EQ(payloads(*s).size(), c.binary) << where;
    // No case fills both text files, so the first one that has records is the one to measure.
    const auto& text = one.empty() ? two : one;
    if (!text.empty()) {
      EXPECT_EQ(text[0].size(), c.length) << where;
    }
    if (c.variant == 2 && !text.empty()) {
      EXPECT_EQ(text[0].substr(text[0].size() - 5), " 2003") << where;
    }
  }
}

TEST(ReachDailyRecord, SubdailyRecordsReplaceTheDailyOnesUnderPrintCodeThree) {
  auto s = basin();
  s->run_print_code = 3;
  s->bsn_rain_runoff_route_option = 3;
  s->dim.steps_per_day = 2;
  s->run_print_binary = 1;
  // The indexes are column, reach and step. Steps run inside reaches, so this value belongs in the
  // second record, and the first, for step 1, shows 0.
  s->rch_step_output(2, 1, 2) = 3.5f;
  select_columns(*s, {2});
  write_reach_daily_records(*s);
  const auto l = lines(*s);
  ASSERT_EQ(l.size(), 4u);  // two steps for each of two reaches
  EXPECT_EQ(l[1], "REACH    1     5001    75     2  0.1250E+02  0.3500E+01");
  EXPECT_EQ(value_at(l[0], 1, ReachRecordForm::subdaily), 0.0);
  // No binary copy is made of sub-daily records even though binary output is switched on.
  EXPECT_TRUE(payloads(*s).empty());
}

TEST(ReachPeriodRecords, MeansDivideByTheDaysAndTheBedPesticideIsTodays) {
  auto s = basin();
  s->prev_month = 4;
  s->year_first_day = 100;  // a first year from day 100 of a 365-day year
  s->day_loop_index = 365;
  for (auto* acc : {&s->acc_rch_month, &s->acc_rch_year}) {
    (*acc)(2, 1) = 532.0f;  // flow out
    (*acc)(4, 1) = 60.0f;   // sediment out, a sum
    (*acc)(7, 1) = 1.0f;    // organic N out
    (*acc)(16, 1) = 2.0f;   // nitrate out
  }
  s->rch_day_output(37, 1) = 9.0f;
  select_columns(*s, {2, 6, 37, 43, 45});
  // The monthly writer takes these 28 days as its divisor, 532 / 28 = 19. The annual writer
  // replaces them with its own count, 365 - 100 + 1 = 266, so its mean flow is 2.
  int days = 28;
  write_reach_monthly_output(*s, days);
  write_reach_annual_output(*s, days);
  EXPECT_EQ(days, 266);
  EXPECT_FLOAT_EQ(s->acc_rch_year(2, 1), 2.0f);  // left as a mean for the average year
  const auto l = lines(*s);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].substr(0, 25), "REACH    1     5001     4");
  EXPECT_EQ(l[2].substr(0, 25), "REACH    1     5001  2003");
  // Flow is a mean and sediment stays a sum of 60. The 9.0 comes from today's day record, column
  // 43 is organic N plus nitrate, 1 + 2, and the concentration column is 0 in period records.
  const double monthly[] = {19.0, 60.0, 9.0, 3.0, 0.0};
  const double annual[] = {2.0, 60.0, 9.0, 3.0, 0.0};
  for (int p = 1; p <= 5; ++p) {
    EXPECT_NEAR(value_at(l[0], p), monthly[p - 1], 1e-3) << p;
    EXPECT_NEAR(value_at(l[2], p), annual[p - 1], 1e-3) << p;
  }
  int none = 0;
  write_reach_monthly_output(*s, none);
  EXPECT_EQ(lines(*s).size(), 4u) << "a month without days has no record";
}

TEST(ReachPeriodRecords, AverageYearFieldAndTheLastSimulatedYear) {
  struct Case {
    float years;
    int variant;
    const char* field;
  };
  // The year count has a five-character field with one decimal. 1000.0 needs six, so the field
  // fills with asterisks.
  for (const Case& c : {Case{10.5f, 0, " 10.5"}, {3.0f, 2, "  3.0"}, {1000.0f, 0, "*****"}}) {
    auto s = basin();
    s->run_variant = c.variant;
    s->calendar_year = 2006;  // the clock after the last simulated year, 2005
    select_columns(*s, {1});
    write_reach_average_annual(*s, c.years);
    const auto line = lines(*s).at(0);
    EXPECT_EQ(line.substr(20, 5), c.field);
    // Variant 2 puts a year at the end of the record, which has to be the last simulated one and
    // so one less than the clock.
    if (c.variant == 2) {
      EXPECT_EQ(line.substr(line.size() - 5), " 2005");
    }
  }
}

}  // namespace
}  // namespace zelm
