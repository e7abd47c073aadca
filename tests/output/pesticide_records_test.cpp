// "output.pst" records by period and print code, and the per-pesticide summary block.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/file_table.hpp"
#include "output/period_writers.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Runs the pesticide writers on a small in-memory store and compares the text they produce with
// exact expected records. Each test, or each case in its loop, builds a fresh store with
// pesticide_store, fills load tables, calls one or more writers and splits the chosen output into
// records with lines. Print code, pass number and run variant live in that shared store and must
// be set before the writer runs, because they decide whether and in which output a record appears.
std::vector<std::string> lines(State& s, FileRole role) {
  std::vector<std::string> out;
  std::istringstream in(s.files.find_output(role)->text());
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Two HRUs in subbasin 1, the first carrying `pesticides` pesticides; the second has none.
std::unique_ptr<State> pesticide_store(int pesticides, int print_code) {
  auto d = testing::unit_dimensions();
  d.hru_count = 2;
  // One more than the number in use, so the dimension is still 1 when a test asks for no
  // pesticides.
  d.pesticide_use_count = pesticides + 1;
  auto s = testing::allocated_store(d);
  s->hru_total = 2;
  s->run_print_code = print_code;
  s->run_print_pesticide = 1;
  s->pst_used_count = pesticides;
  s->pass_number = 1;
  s->calendar_year = 2007;
  s->day_of_year = 123;
  s->prev_month = 5;
  for (int j = 1; j <= 2; ++j) {
    s->hru_id_sub_text(j) = "00001";
    s->hru_id_seq_text(j) = j == 1 ? "0001" : "0002";
    s->hru_wshd_frac(j) = 0.5f;
    s->hru_layer_count(j) = 2;
  }
  s->hru_pest_flag(1) = 1;
  // Slot k in use points at pesticide number 10 + k. Slot 1 is therefore number 11, which is why
  // the summary test names pst_name(11) and expects "# 11" in the heading.
  for (int k = 1; k <= pesticides; ++k) s->pst_used_list(k) = 10 + k;
  s->files.open_memory_output(FileRole::output_pst, 0, "memory");
  s->files.open_memory_output(FileRole::output_std, 0, "memory");
  s->files.open_memory_output(FileRole::output2_std, 0, "memory");
  return s;
}

TEST(PesticideRecords, EachPeriodWritesUnderItsPrintCodesWithTheHrusLoads) {
  struct Case {
    void (*write)(State&);
    int print_code;
    const char* lead;  // empty: no record
  };
  const Case cases[] = {
      {write_pesticide_daily_lines, 1, " 000010001 2007 123 "},
      {write_pesticide_daily_lines, 3, " 000010001 2007 123 "},
      {write_pesticide_daily_lines, 0, ""},
      {write_pesticide_daily_lines, 2, ""},
      {write_pesticide_monthly_lines, 0, " 000010001 2007   5 "},
      {write_pesticide_annual_lines, 2, " 000010001 2007     "},
  };
  for (const Case& c : cases) {
    auto s = pesticide_store(1, c.print_code);
    // The daily, monthly and annual tables get the same loads, so one expected text serves each
    // writer whichever of them it reads. The record must show 1.5 and 0.025 for HRU 1 and leave
    // out the 7.0 of HRU 2.
    for (auto* t : {&s->hru_pest_yield, &s->acc_pst_month, &s->acc_pst_year}) {
      (*t)(1, 1, 1) = 1.5f;
      (*t)(1, 2, 1) = 0.025f;
      (*t)(1, 1, 2) = 7.0f;  // HRU 2 has no pesticide flag
    }
    c.write(*s);
    const auto out = lines(*s, FileRole::output_pst);
    // An empty lead marks a print code under which the writer must stay silent, so the record
    // checks below are skipped.
    if (*c.lead == '\0') {
      EXPECT_TRUE(out.empty()) << c.print_code;
      continue;
    }
    ASSERT_EQ(out.size(), 1u) << c.lead;
    EXPECT_EQ(out[0], std::string(c.lead) + "      0.1500E+01       0.2500E-01 ");
  }
}

TEST(PesticideRecords, PeriodsWithoutLoadHaveNoRecordButTheAverageYearHasOne) {
  auto s = pesticide_store(1, 0);
  write_pesticide_monthly_lines(*s);
  write_pesticide_annual_lines(*s);
  EXPECT_TRUE(lines(*s, FileRole::output_pst).empty());
  // With no loads set, the average year still writes a heading and a zero record. The 2.0 passed
  // here is the number of years, printed as "2." where the other periods print the calendar year.
  write_pesticide_average_annual_lines(*s, 2.0f);
  const auto out = lines(*s, FileRole::output_pst);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "Average Annual Loadings");
  EXPECT_EQ(out[1], " 000010001   2.     " + std::string("      0.0000E+00       0.0000E+00 "));
}

TEST(PesticideRecords, RecordsHoldEveryPesticideInUse) {
  for (int used : {2, 17, 20}) {
    auto s = pesticide_store(used, 1);
    s->hru_pest_yield(used, 2, 1) = 3.0f;
    write_pesticide_daily_lines(*s);
    const auto out = lines(*s, FileRole::output_pst);
    ASSERT_EQ(out.size(), 1u) << used;
    // The lead takes 20 characters and each pesticide two 17-character values: 2 in use give 88,
    // 17 give 598 and 20 give 700. The last 17 characters are then the second value of the last
    // pesticide, the one set to 3.0 above.
    EXPECT_EQ(out[0].size(), static_cast<std::size_t>(20 + 34 * used)) << used;
    EXPECT_EQ(out[0].substr(out[0].size() - 17), "      0.3000E+01 ") << used;
  }
}

TEST(PesticideRecords, SummaryPrintsMilligramsAndLeavesTheTotalsInKilograms) {
  auto s = pesticide_store(1, 0);
  s->pst_name(11) = "ABCDEFGHIJKLMNOPQ";  // 17 characters: the last one is cut
  // Applied and decayed totals are held in kilograms and multiplied by 1,000,000 for print, so 0.5
  // appears as 500000 mg/ha.
  s->wshd_pst_applied(1) = 0.5f;
  s->wshd_pst_decay(1) = 0.25f;
  s->acc_wshd_pst_avg(1, 1) = 12.0f;  // mg/ha already
  s->acc_wshd_pst_avg(1, 2) = 3.0f;
  s->acc_wshd_pst_avg(1, 3) = 0.0009765625f;  // binary fractions print exactly
  s->acc_wshd_pst_avg(1, 4) = 0.001953125f;
  // The final amounts are weighted by the HRU's watershed fraction of 0.5. On the plant 0.1 x 0.5
  // gives 50000 mg/ha; in the ground the two layers add first, (0.2 + 0.4) x 0.5, giving 300000
  // mg/ha.
  s->hru_pst_on_plant(1, 1) = 0.1f;
  s->hru_pst_on_plant(1, 2) = 5.0f;  // HRU 2 carries no pesticide flag: not counted
  s->sol_pst_kgha(1, 1, 1) = 0.2f;
  s->sol_pst_kgha(1, 2, 1) = 0.4f;
  write_pesticide_summary(*s);
  write_pesticide_summary(*s);  // a second block reads the same values
  const auto out = lines(*s, FileRole::output_std);
  const std::vector<std::string> block = {
      "",
      "AVERAGE ANNUAL PESTICIDE SUMMARY DATA, PESTICIDE # 11: ABCDEFGHIJKLMNOP",
      "                   APPLIED =     500000.0000 mg/ha",
      "                   DECAYED =     250000.0000 mg/ha",
      "                   IN SURFACE RUNOFF ENTERING STREAM (DISSOLVED) =         12.0000 mg/ha",
      "                   IN SURFACE RUNOFF ENTERING STREAM (SORBED) =          3.0000 mg/ha",
      "                   LEACHED OUT OF SOIL PROFILE =        976.5625 mg/ha",
      "                   IN LATERAL FLOW ENTERING STREAM =       1953.1250 mg/ha",
      "",
      "                   FINAL AMOUNT OF PESTICIDE ON PLANT =      50000.0000 mg/ha",
      "                   FINAL AMOUNT OF PESTICIDE IN GROUND =     300000.0000 mg/ha",
  };
  // Two calls give two blocks of 11 lines. Equal blocks show that the unit conversion is not
  // written back into the totals, which would inflate the second one.
  ASSERT_EQ(out.size(), 2 * block.size());
  for (std::size_t i = 0; i < block.size(); ++i) {
    EXPECT_EQ(out[i], block[i]) << i;
    EXPECT_EQ(out[block.size() + i], block[i]) << i;
  }
  EXPECT_FLOAT_EQ(s->wshd_pst_applied(1), 0.5f);
  EXPECT_FLOAT_EQ(s->acc_wshd_pst_avg(1, 3), 0.0009765625f);
}

TEST(PesticideRecords, LaterPassesSummariseOnTheSecondFileInTheTwoPassModeOnly) {
  for (int variant : {0, 1}) {
    auto s = pesticide_store(1, 0);
    s->pass_number = 2;
    // On pass 2, variant 0 writes no summary at all, while variant 1 writes the full 11-line block
    // to the second file.
    s->run_variant = variant;
    write_pesticide_summary(*s);
    EXPECT_TRUE(lines(*s, FileRole::output_std).empty()) << variant;
    EXPECT_EQ(lines(*s, FileRole::output2_std).size(), variant == 1 ? 11u : 0u) << variant;
  }
}

TEST(PesticideRecords, NoPesticideInUseWritesNoSummary) {
  auto s = pesticide_store(0, 0);
  write_pesticide_summary(*s);
  EXPECT_TRUE(lines(*s, FileRole::output_std).empty());
}

}  // namespace
}  // namespace zelm
