// The subbasin result records: layout, selection, period sources and the binary twin.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/file_table.hpp"
#include "output/period_writers.hpp"
#include "output/record_columns.hpp"
#include "output/run_summaries.hpp"
#include "output/subbasin_records.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Two subbasins of 500 ha, each with one HRU, and both outputs held in memory. The current HRU is
// 2, which lies in subbasin 2, so the daily tests set and expect that subbasin's values.
std::unique_ptr<State> basin() {
  auto d = testing::unit_dimensions();
  d.subbasin_count = 2;
  d.hru_count = 2;
  auto s = testing::allocated_store(d);
  s->files.capture_console();
  s->subbasin_total = 2;
  s->hru_total = 2;
  s->hru_subbasin(1) = 1;
  s->hru_subbasin(2) = 2;
  s->current_hru = 2;
  s->wshd_area_ha = 1000.0f;
  for (int i = 1; i <= 2; ++i) {
    // 101 and 102 differ from the subbasin numbers, so a record that printed one in place of the
    // other would fail.
    s->sub_gis(i) = 100 + i;
    s->sub_wshd_frac(i) = 0.5f;
    s->sub_area_km2(i) = 5.0f;
  }
  s->pass_number = 1;
  s->calendar_year = 2003;
  s->day_of_year = 75;
  s->month = 3;
  s->leap_offset = 1;
  s->run_sub_print_var_count = 22;
  // All 22 columns are selected in their own order; tests that need fewer lower the count or
  // replace the first entries.
  for (int k = 1; k <= 22; ++k) s->run_sub_print_vars(k) = k;
  s->files.open_memory_output(FileRole::output_sub, 0, "output.sub");
  s->files.open_memory_output(FileRole::outputb_sub, 0, "outputb.sub");
  return s;
}

std::vector<std::string> lines(State& s) {
  std::vector<std::string> out;
  std::istringstream in(s.files.find_output(FileRole::output_sub)->text());
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Payloads of the sequential binary records, read by the byte count at either end.
std::vector<std::string> payloads(State& s) {
  const std::string& b = s.files.find_output(FileRole::outputb_sub)->text();
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // The lowest byte comes first in the file, so the value is built from the fourth byte down:
    // 24, 0, 0, 0 gives 24. The cast keeps bytes above 127 from turning negative, and `at` throws
    // if a record is cut short.
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(k)));
    return v;
  };
  std::vector<std::string> out;
  for (std::size_t at = 0; at < b.size();) {
    const std::uint32_t n = u32(at);
    EXPECT_EQ(u32(at + 4 + n), n);
    out.push_back(b.substr(at + 4, n));
    // A record takes its payload plus two counts of 4 bytes: 32 bytes for a payload of 24.
    at += 8 + n;
  }
  return out;
}

TEST(SubbasinDailyRecord, SelectedColumnsFollowTheAreaAndTheBinaryPayloadHoldsThem) {
  auto s = basin();
  s->sub_perc(2) = 1.5f;
  s->sub_snomelt(2) = 0.25f;
  s->run_print_binary = 1;
  s->run_sub_print_var_count = 2;
  s->run_sub_print_vars(1) = 6;
  s->run_sub_print_vars(2) = 2;
  write_subbasin_daily_output(*s);
  ASSERT_EQ(lines(*s).size(), 1u);
  // Day and area touch: "75.50000E+01" is day 75 followed by the 5 km2 area as ".50000E+01". The
  // values come in the order of the selection, column 6 before column 2.
  EXPECT_EQ(lines(*s)[0], "BIGSUB   2      102   75.50000E+01 0.150E+01 0.250E+00");
  const auto p = payloads(*s);
  ASSERT_EQ(p.size(), 1u);
  // Each selected column adds 4 bytes to a fixed 16: 16 + 2 * 4 = 24 here, and 16 + 22 * 4 = 104
  // with all columns.
  EXPECT_EQ(p[0].size(), 24u);
  // Subbasin, GIS number and day are all below 256, so the low byte of each integer is enough to
  // check it.
  EXPECT_EQ(static_cast<unsigned char>(p[0][0]), 2);
  EXPECT_EQ(static_cast<unsigned char>(p[0][4]), 102);
  EXPECT_EQ(static_cast<unsigned char>(p[0][8]), 75);
}

TEST(SubbasinDailyRecord, AllColumnsSitAtTheirDictionaryColumns) {
  for (const int calendar : {0, 1}) {
    auto s = basin();
    s->run_print_calendar_dates = calendar;
    s->run_print_binary = 1;
    s->sub_sed(2) = 250.0f;  // 500 ha: 0.5 t/ha
    s->sub_chla(2) = 50.0f;  // 0.1 per ha
    s->sub_no3_tile(2) = 2.0f;
    write_subbasin_daily_output(*s);
    // Fills `sub_output_starts`, which `at` reads below, so it has to run before the first lookup
    // and after the calendar switch is set.
    init_output_header_tables(*s);
    const std::string line = lines(*s).at(0);
    EXPECT_EQ(line.size(), calendar == 1 ? 262u : 255u);
    auto at = [&](int p) { return std::stod(line.substr(static_cast<std::size_t>(s->sub_output_starts(p) - 1), 10)); };
    EXPECT_DOUBLE_EQ(at(10), 0.5);
    EXPECT_DOUBLE_EQ(at(19), 0.1);
    EXPECT_DOUBLE_EQ(at(22), 2.0);
    // `stod` throws on a field with no number at its start, so this finds blank or shifted columns
    // whose values are not checked above.
    for (int p = 1; p <= 22; ++p) EXPECT_NO_THROW(at(p)) << p;
    EXPECT_EQ(payloads(*s).at(0).size(), 104u);
  }
}

TEST(SubbasinDailyRecord, OtherCalendarSwitchValuesWriteOnlyTheBinaryRecord) {
  auto s = basin();
  s->run_print_calendar_dates = 2;
  s->run_print_binary = 1;
  write_subbasin_daily_output(*s);
  EXPECT_TRUE(lines(*s).empty());
  EXPECT_EQ(payloads(*s).size(), 1u);
}

TEST(SubbasinPeriodRecords, PeriodSumsByElementSoilWaterOfTheLastDayAndNoWaterQuality) {
  auto s = basin();
  s->prev_month = 4;
  // Each element holds its own index, so a printed value tells which element it came from.
  for (int e = 1; e <= 22; ++e) s->acc_sub_month(e, 1) = static_cast<float>(e);
  s->acc_sub_month(19, 1) = 99.0f;  // never printed
  s->sub_sw(1) = 123.0f;
  s->sub_chla(1) = 7.0f;
  write_subbasin_monthly_output(*s);
  const auto l = lines(*s);
  ASSERT_EQ(l.size(), 2u);
  // The period is `prev_month`, 4, and not the current month, 3.
  EXPECT_EQ(l[0].substr(0, 34), "BIGSUB   1      101    4.50000E+01");
  // Indexed by column, with entry 0 unused. Column 5 expects the soil water from the state;
  // columns 19 to 21 expect 0, so neither the 99 nor the chlorophyll of 7 may show up; column 22
  // takes element 18.
  const double expected[23] = {0, 1, 2, 5, 6, 123, 13, 3, 12, 4, 7, 8, 9, 10, 11, 14, 15, 16, 17, 0, 0, 0, 18};
  for (int p = 1; p <= 22; ++p)
    EXPECT_DOUBLE_EQ(std::stod(l[0].substr(static_cast<std::size_t>(sub_value_start(p, false) - 1), 10)), expected[p])
        << "column " << p;
}

TEST(SubbasinPeriodRecords, PeriodFieldsOfTheYearAndTheAverageYear) {
  auto s = basin();
  s->run_sub_print_var_count = 1;
  write_subbasin_annual_output(*s);
  write_subbasin_average_annual(*s, 10.5f);
  write_subbasin_average_annual(*s, 100.0f);
  const auto l = lines(*s);
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0].substr(20, 4), "2003");
  EXPECT_EQ(l[2].substr(20, 4), "10.5");
  // "100.0" needs five characters and the field has four, so it is filled with asterisks.
  EXPECT_EQ(l[4].substr(20, 4), "****");
}

}  // namespace
}  // namespace zelm
