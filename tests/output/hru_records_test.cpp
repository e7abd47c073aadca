// The HRU result records: layout, selections, the files each pass and variant write, and
// the binary records read back by a reader of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "../support/text_lines.hpp"
#include "io/file_table.hpp"
#include "land/subbasin_command.hpp"
#include "output/hru_records.hpp"
#include "output/period_writers.hpp"
#include "output/record_columns.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;

// Checks the daily, monthly, annual and average annual HRU records and the binary copy of the
// daily one. basin prepares a store on day 75 of 2003 with all HRUs and all 78 columns selected
// and both text files in memory; a test narrows the columns, sets a few state values, calls a
// writer and reads the lines back. The writers print column numbers in list order, while value_at
// takes the position in that list, so the two agree only under the full selection. The daily
// writer takes its HRU from current_hru, which write_day sets first.
std::unique_ptr<State> basin(int hrus = 2) {
  auto d = testing::unit_dimensions();
  d.hru_count = hrus;
  auto s = testing::allocated_store(d);
  s->files.capture_console();
  s->hru_total = hrus;
  s->pass_number = 1;
  s->calendar_year = 2003;
  s->leap_offset = 1;
  s->day_of_year = 75;
  s->month = 3;
  s->plt_code(1) = "CORN";
  for (int j = 1; j <= hrus; ++j) {
    s->hru_subbasin(j) = 1;
    s->hru_sub_gis(j) = 7001;
    s->hru_mgt_id(j) = 3;
    s->hru_area_km2(j) = 0.125f;
    s->hru_area_ha(j) = 12.5f;
    s->hru_id_sub_text(j) = "00001";
    s->hru_id_seq_text(j) = j == 1 ? "0001" : "0002";
    s->run_hru_print_list(j) = j;
  }
  s->run_hru_print_count = hrus;
  s->run_hru_print_var_count = 78;
  for (int k = 1; k <= 78; ++k) s->run_hru_print_vars(k) = k;
  s->files.open_memory_output(FileRole::output_hru, 0, "output.hru");
  s->files.open_memory_output(FileRole::output2_hru, 0, "output2.hru");
  return s;
}

// Replaces the selection: the count restarts at zero and is raised before each store, since the
// list is 1-based. {67, 1} puts 67 in slot 1 and 1 in slot 2; older entries past the count are
// left in place.
void select_columns(State& s, std::initializer_list<int> columns) {
  s.run_hru_print_var_count = 0;
  for (int c : columns) s.run_hru_print_vars(++s.run_hru_print_var_count) = c;
}

std::vector<std::string> lines_of(State& s, FileRole role) { return lines_of(s.files.find_output(role)->text()); }

void write_day(State& s, int hru) {
  s.current_hru = hru;
  write_hru_daily_output(s);
}

// The value printed at position p (1 for the first value) of a record.
double value_at(const std::string& line, int p, bool calendar) {
  // hru_value_start gives a 1-based column, hence the minus one; position 1 of the day form starts
  // at column 45, offset 44. The calendar flag must match the record, whose values sit seven
  // columns further right in that form.
  return std::stod(line.substr(static_cast<std::size_t>(hru_value_start(p, calendar) - 1), 10));
}

// An independent reader of sequential binary records: count, payload, count again.
struct BinaryRecord {
  std::vector<std::int32_t> ints;
  std::vector<float> reals;
};
// Returns the payloads without their counts. A payload of n bytes takes 8 + n in the file, so one
// of 336 bytes moves the position on by 344.
std::vector<std::vector<unsigned char>> binary_payloads(const std::string& bytes) {
  std::vector<std::vector<unsigned char>> out;
  std::size_t at = 0;
  auto read_u32 = [&](std::size_t pos) {
    std::uint32_t v = 0;
    // Builds the number from its highest byte down, so the file is read as little-endian on any
    // host. The cast to unsigned char keeps a byte of 128 or more from spreading its sign over the
    // upper bits.
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(bytes.at(pos + static_cast<std::size_t>(b)));
    return v;
  };
  while (at < bytes.size()) {
    const std::uint32_t n = read_u32(at);
    EXPECT_LE(at + 8 + n, bytes.size());
    // The expectation above does not stop the test, so this leaves the loop before a truncated
    // record is read past its end.
    if (at + 8 + n > bytes.size()) break;
    EXPECT_EQ(read_u32(at + 4 + n), n) << "the closing count differs from the leading one";
    out.emplace_back(bytes.begin() + static_cast<long>(at + 4), bytes.begin() + static_cast<long>(at + 4 + n));
    at += 8 + n;
  }
  return out;
}
std::int32_t int_at(const std::vector<unsigned char>& p, std::size_t offset) {
  std::uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | p.at(offset + static_cast<std::size_t>(b));
  return static_cast<std::int32_t>(v);
}
float real_at(const std::vector<unsigned char>& p, std::size_t offset) {
  const std::int32_t i = int_at(p, offset);
  float f;
  // Copies the bits unchanged; a numeric conversion would give a different value.
  std::memcpy(&f, &i, 4);
  return f;
}

TEST(HruDailyRecord, PrintsTheIdentificationThenTheSelectedValuesInTheFieldsOfTheirPositions) {
  auto s = basin();
  s->hru_plant_id(2) = 1;
  s->hru_precip(2) = 12.5f;
  // Column 67 is the sum of both parts, 1000 + 234.5 = 1234.5.
  s->hru_day_bactp_surq = 1000.0f;
  s->hru_day_bactp_sed = 234.5f;
  // The field form belongs to the position, not to the column: column 67 in position 1 prints as
  // 1234.500 and not in the exponent form of position 67.
  select_columns(*s, {67, 1});
  write_day(*s, 2);
  // Plant id 0 prints as "NOCR" in place of a plant code.
  s->hru_plant_id(1) = 0;
  write_day(*s, 1);
  const auto lines = lines_of(*s, FileRole::output_hru);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "CORN    2 000010002    1    3   75.12500E+00  1234.500    12.500");
  EXPECT_EQ(lines[1].substr(0, 10), "NOCR    1 ");
}

TEST(HruDailyRecord, AllColumnsGiveTheFullRecordWithEachValueAtItsDictionaryColumn) {
  // Every position shows precipitation, so each field can be read back at the start the
  // column dictionary gives for it, in the field's own form.
  for (const int calendar : {0, 1}) {
    auto s = basin();
    s->run_print_calendar_dates = calendar;
    s->hru_precip(1) = 12.345f;
    write_day(*s, 1);
    s->run_hru_print_var_count = 78;
    // The first record keeps the normal selection; this one repeats column 1 in all 78 positions,
    // so any field can be checked against the same number.
    for (int k = 1; k <= 78; ++k) s->run_hru_print_vars(k) = 1;
    write_day(*s, 1);
    // Fills hru_output_starts, so it has to come before the loop that reads them.
    init_output_header_tables(*s);
    const auto lines = lines_of(*s, FileRole::output_hru);
    ASSERT_EQ(lines.size(), 2u);
    // 44 lead characters, 780 for the values and two gaps make 826; the calendar lead adds seven.
    EXPECT_EQ(lines[0].size(), calendar == 1 ? 833u : 826u);
    EXPECT_EQ(lines[1].size(), lines[0].size());
    for (int p = 1; p <= 78; ++p) {
      const auto start = static_cast<std::size_t>(s->hru_output_starts(p));
      const double shown = p >= 69 && p <= 76 ? 12.3 : 12.345;  // e10.3 keeps three digits
      EXPECT_NEAR(std::stod(lines[1].substr(start - 1, 10)), shown, 1e-9) << "position " << p;
      // The field before ends just before this one.
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(lines[1][start - 2])) || lines[1][start - 2] == ' ')
          << "position " << p;
      // This is the last character of the field, since start is 1-based and the width is 10.
      // Numbers are set to the right, so a blank here would mean a shifted start.
      EXPECT_NE(lines[1][start + 8], ' ') << "position " << p;
    }
    EXPECT_NEAR(value_at(lines[0], 1, calendar == 1), 12.345, 5e-4);
  }
}

TEST(HruDailyRecord, CalendarFormCarriesMonthDayAndYear) {
  auto s = basin();
  s->run_print_calendar_dates = 1;
  select_columns(*s, {1});
  write_day(*s, 1);
  // Day 75 of a 365-day year is 16 March, as January and February take 59 days.
  EXPECT_EQ(lines_of(*s, FileRole::output_hru)[0], "NOCR    1 000010001    1    3  3 16 2003 .12500E+00     0.000");
}

TEST(HruDailyRecord, ColumnSeventyIsZeroAndColumnSeventySixRepeatsTheLateralNitrate) {
  auto s = basin();
  s->hru_no3_latq(1) = 3.25f;
  s->hru_wtab_cli(1) = 2.0f;
  write_day(*s, 1);
  const auto line = lines_of(*s, FileRole::output_hru).at(0);
  EXPECT_EQ(value_at(line, 70, false), 0.0);
  EXPECT_NEAR(value_at(line, 69, false), 2.0, 1e-6);
  EXPECT_NEAR(value_at(line, 55, false), 3.25, 1e-6);
  EXPECT_NEAR(value_at(line, 76, false), 3.25, 1e-6);
}

// 8 mm of lateral flow, a pond draining a quarter of the HRU and a wetland a fifth of the
// rest: the pond takes 2 mm, the wetland 1.2, and 4.8 mm reach the stream. The HRU's lateral
// flow is already net of both, so "LATQCNT" prints it as it stands, daily and in the periods.
TEST(HruDailyRecord, LateralFlowNetOfThePondAndWetlandIsTakenOffOnce) {
  auto s = basin();
  s->hru_latq(1) = 4.8f;
  // If the writer took these shares off again, columns 20 and 78 would show 4.8 - 3.2 = 1.6.
  s->hru_day_latq_to_pnd = 2.0f;
  s->hru_day_latq_to_wet = 1.2f;
  s->year_index = 1;
  // The accumulation also finds its HRU through current_hru, and it runs here before write_day
  // sets it.
  s->current_hru = 1;
  accumulate_hru_period_sums(*s);
  EXPECT_NEAR(s->acc_hru_month(71, 1), 4.8f, 1e-6f);
  write_day(*s, 1);
  const auto line = lines_of(*s, FileRole::output_hru).at(0);
  EXPECT_NEAR(value_at(line, 20, false), 4.8, 1e-6);
  EXPECT_NEAR(value_at(line, 78, false), 4.8, 1e-6);
}

TEST(HruDailyRecord, AHarvestIsPrintedInItsOwnHrusRecordOnly) {
  auto s = basin(3);
  // The print list becomes 2, 3, so the call for HRU 1 writes no line and four calls leave three
  // lines. The 4000 of HRU 1 must not turn up in the line of HRU 2.
  s->run_hru_print_list(1) = 2;
  s->run_hru_print_list(2) = 3;
  s->run_hru_print_count = 2;
  select_columns(*s, {66});
  s->hru_day_yield(1) = 4000.0f;  // kg/ha; HRU 1 is not printed
  s->hru_day_yield(3) = 2500.0f;  // printed in t/ha
  for (int j = 1; j <= 3; ++j) write_day(*s, j);
  // Printing clears the yield, so this second record shows 0 where the first showed 2.5.
  write_day(*s, 3);  // the next day: the yield was printed once
  const auto lines = lines_of(*s, FileRole::output_hru);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(5, 4), "   2");
  EXPECT_EQ(value_at(lines[0], 1, false), 0.0);
  EXPECT_NEAR(value_at(lines[1], 1, false), 2.5, 1e-6);
  EXPECT_EQ(value_at(lines[2], 1, false), 0.0);
}

TEST(HruDailyRecord, AYieldNoRecordPrintedIsGoneByTheHrusNextDay) {
  // A harvest on a day that prints no record of its HRU (a warm-up year, or the HRU not
  // selected then) is not printed in a later day's record; another HRU's yield stays.
  auto s = basin(2);
  select_columns(*s, {66});
  s->hru_day_yield(1) = 4000.0f;
  s->hru_day_yield(2) = 2500.0f;
  // The reset acts on the current HRU, so this decides whose yield is dropped; HRU 2 keeps its
  // 2500.
  s->current_hru = 1;
  reset_hru_daily_state(*s);
  write_day(*s, 1);
  write_day(*s, 2);
  const auto lines = lines_of(*s, FileRole::output_hru);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(value_at(lines[0], 1, false), 0.0);
  EXPECT_NEAR(value_at(lines[1], 1, false), 2.5, 1e-6);
}

TEST(HruDailyRecord, PassAndVariantChooseTheFiles) {
  struct Case {
    int variant, pass, calendar;
    // Expected number of lines in each text file, number of binary records, and length of the text
    // line, 0 if there is none.
    std::size_t output, output2, binary, length;
  };
  // Variant 0 writes binary even under calendar switch 2, which suppresses the text. Variant 1
  // writes the second file in both passes and keeps the day form of 826 characters under the
  // calendar switch. Variant 2 appends a blank and the year, so 826 becomes 831 and 833 becomes
  // 838. Variant 3 writes nothing.
  const Case cases[] = {
      {0, 1, 0, 1, 0, 1, 826}, {0, 1, 1, 1, 0, 1, 833}, {0, 1, 2, 0, 0, 1, 0},   {0, 2, 0, 0, 0, 0, 0},
      {1, 1, 0, 0, 1, 0, 826}, {1, 2, 1, 0, 1, 0, 826}, {2, 1, 0, 1, 0, 0, 831}, {2, 1, 1, 1, 0, 0, 838},
      {2, 1, 2, 0, 0, 0, 0},   {2, 2, 0, 0, 0, 0, 0},   {3, 1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto s = basin();
    s->run_variant = c.variant;
    s->pass_number = c.pass;
    s->run_print_calendar_dates = c.calendar;
    s->run_print_binary = 1;
    s->files.open_memory_output(FileRole::outputb_hru, 0, "outputb.hru");
    write_day(*s, 1);
    const auto one = lines_of(*s, FileRole::output_hru);
    const auto two = lines_of(*s, FileRole::output2_hru);
    const std::string where = "variant " + std::to_string(c.variant) + " pass " + std::to_string(c.pass) +
                              " calendar " + std::to_string(c.calendar);
    EXPECT_EQ(one.size(), c.output) << where;
    EXPECT_EQ(two.size(), c.output2) << where;
    EXPECT_EQ(binary_payloads(s->files.find_output(FileRole::outputb_hru)->text()).size(), c.binary) << where;
    const auto& text = one.empty() ? two : one;
    if (!text.empty()) {
      EXPECT_EQ(text[0].size(), c.length) << where;
    }
    if (c.variant == 2 && !text.empty()) {
      EXPECT_EQ(text[0].substr(text[0].size() - 5), " 2003") << where;
    }
  }
}

TEST(HruDailyRecord, BinaryRecordReadsBackAsTheTextRecordsValues) {
  auto s = basin();
  s->run_print_binary = 1;
  s->files.open_memory_output(FileRole::outputb_hru, 0, "outputb.hru");
  s->hru_precip(2) = 7.5f;
  s->hru_no3_latq(2) = 0.5f;
  write_day(*s, 2);
  select_columns(*s, {55, 1});
  write_day(*s, 2);
  const auto records = binary_payloads(s->files.find_output(FileRole::outputb_hru)->text());
  ASSERT_EQ(records.size(), 2u);
  const auto& all = records[0];
  // Five integers and the area make six lead words; with 78 values that is 84 words of four bytes,
  // 336 bytes.
  ASSERT_EQ(all.size(), 336u);
  EXPECT_EQ(int_at(all, 0), 2);
  EXPECT_EQ(int_at(all, 4), 7001);
  EXPECT_EQ(int_at(all, 8), 1);
  EXPECT_EQ(int_at(all, 12), 3);
  EXPECT_EQ(int_at(all, 16), 75);
  EXPECT_EQ(real_at(all, 20), 0.125f);
  EXPECT_EQ(real_at(all, 24), 7.5f);
  // Values start at byte 24, so column 55 lies 54 words further on.
  EXPECT_EQ(real_at(all, 24 + 4 * 54), 0.5f);
  // Two selected values give 24 + 8 = 32 bytes, and they follow the list order, column 55 before
  // column 1.
  ASSERT_EQ(records[1].size(), 32u);
  EXPECT_EQ(real_at(records[1], 24), 0.5f);
  EXPECT_EQ(real_at(records[1], 28), 7.5f);
}

TEST(HruPeriodRecords, MeansAreDividedByTheCalendarLengthOfThePeriod) {
  // A month begun on 15 March holds 17 days of sums, but its means divide by 31.
  struct Case {
    int month, leap_offset;
    bool annual;
    double divisor;
  };
  // leap_offset 0 stands for a leap year, which gives February 29 days and the year 366. The
  // annual cases have no month; their time field shows the year instead.
  const Case cases[] = {{3, 1, false, 31}, {2, 0, false, 29}, {2, 1, false, 28}, {4, 1, false, 30},
                        {0, 0, true, 366}, {0, 1, true, 365}};
  for (const Case& c : cases) {
    auto s = basin(1);
    s->prev_month = c.month;
    s->leap_offset = c.leap_offset;
    // Column 1 is a sum and prints undivided; the other seven are means, fed from the accumulator
    // elements set below.
    select_columns(*s, {1, 24, 7, 23, 25, 26, 27, 28});
    Array2<float>& acc = c.annual ? s->acc_hru_year : s->acc_hru_month;
    acc(1, 1) = 17.0f;
    for (int e : {57, 21, 20, 55, 56, 30, 58}) acc(e, 1) = 170.0f;
    if (c.annual) write_hru_annual_output(*s);
    else write_hru_monthly_output(*s);
    const auto lines = lines_of(*s, FileRole::output_hru);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(30, 4), c.annual ? "2003" : "   " + std::to_string(c.month).substr(0, 1));
    EXPECT_NEAR(value_at(lines[0], 1, false), 17.0, 1e-6);
    // For March 170 / 31 = 5.484, where the 17 days actually held would give 10. The tolerance
    // allows for rounding to three decimals.
    for (int p = 2; p <= 8; ++p) EXPECT_NEAR(value_at(lines[0], p, false), 170.0 / c.divisor, 6e-4) << p;
  }
}

// The average year's means divide the per-year sums by 365.4: 1827 / 365.4 = 5.0000, where
// 365 or 366 days would give 5.0055 or 4.9918.
TEST(HruPeriodRecords, AverageAnnualMeansAreDividedBy365Point4) {
  auto s = basin(1);
  select_columns(*s, {1, 24, 7, 23, 25, 26, 27, 28});
  // The sums are expected to be per year already: with 3.0 years passed in, 900 still prints as
  // 900 and not as 300.
  s->acc_hru_avg(1, 1) = 900.0f;
  for (int e : {57, 21, 20, 55, 56, 30, 58}) s->acc_hru_avg(e, 1) = 1827.0f;
  write_hru_average_annual(*s, 3.0f);
  const auto lines = lines_of(*s, FileRole::output_hru);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(value_at(lines[0], 1, false), 900.0, 1e-3);
  for (int p = 2; p <= 8; ++p) EXPECT_NEAR(value_at(lines[0], p, false), 5.0, 1e-3) << p;
}

TEST(HruPeriodRecords, AccumulatorElementsLandInTheirColumns) {
  auto s = basin(1);
  s->prev_month = 5;
  // Each element holds its own number, so a printed value tells which element fed the column.
  for (int e = 1; e <= 73; ++e) s->acc_hru_month(e, 1) = static_cast<float>(e);
  s->sol_sw(1) = 150.0f;
  // Column 64 shows this biomass in tonnes, 4. The yield in column 66 takes off the root fraction
  // and applies the harvest index: 4000 * (1 - 0.25) * 0.5 / 1000 = 1.5.
  s->bio_ms(1) = 4000.0f;
  s->rwtf(1) = 0.25f;
  s->hru_harvest_index(1) = 0.5f;
  write_hru_monthly_output(*s);
  const auto line = lines_of(*s, FileRole::output_hru).at(0);
  struct Expect {
    int column;
    double value;
  };
  // A few elements whose column differs from their number, the state columns and the
  // monthly yield the current biomass would give.
  for (const Expect& e : {Expect{18, 4}, {20, 5}, {12, 7}, {29, 14}, {17, 19}, {4, 22}, {60, 31}, {39, 54},
                          {74, 62}, {67, 63}, {78, 71}, {8, 150}, {64, 4}, {66, 1.5}, {70, 0}})
    EXPECT_NEAR(value_at(line, e.column, false), e.value, 1e-3 * (1 + e.value)) << "column " << e.column;
}

TEST(HruPeriodRecords, AverageAnnualPrintsTheYearsAndTheLastSimulatedYear) {
  struct Case {
    float years;
    int variant;
    const char* field;
  };
  // The number of years has four characters with one decimal, so 100.0 does not fit and prints as
  // asterisks.
  for (const Case& c : {Case{10.5f, 0, "10.5"}, {100.0f, 0, "****"}, {3.0f, 2, " 3.0"}}) {
    auto s = basin(1);
    s->run_variant = c.variant;
    s->calendar_year = 2006;  // the clock after three years from 2003
    select_columns(*s, {1});
    write_hru_average_annual(*s, c.years);
    const auto line = lines_of(*s, FileRole::output_hru).at(0);
    EXPECT_EQ(line.substr(30, 4), c.field);
    if (c.variant == 2) {
      // The clock already stands on the year after the run, so the record carries 2006 - 1.
      EXPECT_EQ(line.substr(line.size() - 5), " 2005");
    }
  }
}

TEST(HruPeriodRecords, TwoPassRunsPrintMonthsOfTheFirstPassOnlyAndYearsOfEvery) {
  auto s = basin(1);
  s->run_variant = 1;
  s->prev_month = 1;
  for (int pass : {1, 2}) {
    s->pass_number = pass;
    write_hru_monthly_output(*s);
    write_hru_annual_output(*s);
    write_hru_average_annual(*s, 1.0f);
  }
  // The first pass gives a monthly, an annual and an average line, the second only the last two: 3
  // + 2 = 5.
  EXPECT_EQ(lines_of(*s, FileRole::output2_hru).size(), 5u);
  EXPECT_TRUE(lines_of(*s, FileRole::output_hru).empty());
}

}  // namespace
}  // namespace zelm
