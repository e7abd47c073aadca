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

// Takes a store as it stands when a pass ends and checks that run sums turn into means over the
// simulated years, and that the average-annual records appear under the right print codes. Most
// tests start from ended_pass, change the years, carbon model or pools, call finish_run_averages,
// and then read either the store or the in-memory outputs. The number of years comes from the
// begin and end days, warm-up years and clock held in the store, so these must agree with one
// another before the call.
std::vector<std::string> lines(State& s, FileRole role) {
  std::vector<std::string> out;
  std::istringstream in(s.files.find_output(role)->text());
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Builds a run of three years with one of warm-up, so sums divide by 2 unless a test changes the
// years. The clock reads 2006, one past the last year, and leap_offset 1 describes that last year,
// 2005, as a common year.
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
  // Print column 6 takes its value from element 4 of the reach table, set to 60 below, so the
  // record should show 30.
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
  // HRU and subbasin records share their print codes, 0, 2 and 3, but the reach record is left out
  // under code 3. Code 1 writes none of them.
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
    // The start functions count characters from 1 and substr from 0, hence the minus 1.
    EXPECT_DOUBLE_EQ(std::stod(hru[0].substr(hru_value_start(1, false) - 1, 10)), 500.0);
    EXPECT_DOUBLE_EQ(std::stod(sub[0].substr(sub_value_start(1, false) - 1, 10)), 400.0);
    if (c.rch == 1) {
      EXPECT_DOUBLE_EQ(std::stod(rch[0].substr(rch_value_start(1, ReachRecordForm::day_of_year) - 1, 12)), 30.0);
    }
  }
}

TEST(RunAverages, ARunOfWarmUpYearsOnlyWritesNothing) {
  auto s = ended_pass(0);
  // As many warm-up years as run years leaves nothing to divide by. The sums must then stay as
  // they are, and no records are written.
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
  // A begin or end day of 0 means the year is not cut short at that side. Starting on day 100
  // leaves 266 of 365 days, so 1000 becomes about 1372.18; a full year plus 182 days is about
  // 1.4986 years and gives about 667.28.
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

// The forecast days are in every run sum, so they count in the years like any other day.
TEST(RunAverages, YearsCountTheDaysSimulatedForecastIncludedByTheirYearsLength) {
  struct Case {
    const char* what;
    int first_year, years, skip, begin, end, forecast_year, forecast_day;
    double expected;
  };
  // Each partial year counts by its own length: a leap year begun on day 60 gives 307 / 366, and
  // the full year after it adds 1. A forecast start changes nothing, so the run that ends on day
  // 200 counts 200 / 365 although its forecast begins on day 151.
  for (const Case& c : {
           Case{"three years, one warm-up", 2005, 3, 1, 0, 0, 0, 0, 2.0},
           {"one year from day 91 to the year end", 2007, 1, 0, 91, 365, 0, 0, (365.0 - 90) / 365},
           {"one year from day 91 to day 200", 2007, 1, 0, 91, 200, 0, 0, 110.0 / 365},
           {"a leap first year begun on day 60", 2004, 2, 0, 60, 0, 0, 0, (366.0 - 59) / 366 + 1},
           {"a forecast from day 101 of the last year", 2006, 2, 0, 0, 0, 2007, 101, 2.0},
           {"a forecast from the second year on", 2006, 3, 0, 0, 0, 2007, 1, 3.0},
           {"a forecast and an end day", 2007, 1, 0, 0, 200, 2007, 151, 200.0 / 365},
           {"a forecast after a warm-up year", 2001, 3, 1, 0, 0, 2003, 1, 2.0},
       }) {
    auto s = ended_pass(0);
    s->run_years = c.years;
    s->run_skip_years = c.skip;
    s->run_begin_day = c.begin;
    s->run_end_day = c.end;
    s->run_forecast_year = c.forecast_year;
    s->run_forecast_day = c.forecast_day;
    // The clock of an ended pass stands one year past the last year.
    s->calendar_year = c.first_year + c.years;
    // leap_offset describes the last year alone, 0 for a leap year and 1 otherwise. In the case
    // that starts in 2004 it is 1 for 2005, so the first year's 366 days cannot be taken from it.
    // Dividing by 4 is enough for the years in this table.
    s->leap_offset = (c.first_year + c.years - 1) % 4 == 0 ? 0 : 1;
    EXPECT_NEAR(simulated_year_count(*s), c.expected, 1e-6) << c.what;
  }
}

TEST(RunAverages, HumusMineralisationTotalsBecomeYearlyMeansUnderEveryCarbonModel) {
  for (int model : {0, 1, 2}) {
    // Print code 1 suppresses the average-annual records, yet the watershed totals must still be
    // divided by the 2 simulated years.
    auto s = ended_pass(1);
    s->bsn_carbon_model = model;
    s->wshd_humus_orgn_min = 10.0f;
    s->wshd_active_stable_orgn = 6.0f;
    s->wshd_humus_orgp_min = 4.0f;
    s->wshd_fert_n = 8.0f;
    finish_run_averages(*s);
    EXPECT_FLOAT_EQ(s->wshd_humus_orgn_min, 5.0f) << model;
    EXPECT_FLOAT_EQ(s->wshd_active_stable_orgn, 3.0f) << model;
    EXPECT_FLOAT_EQ(s->wshd_humus_orgp_min, 2.0f) << model;
    EXPECT_FLOAT_EQ(s->wshd_fert_n, 4.0f) << model;
  }
}

TEST(RunAverages, FinalSoilNutrientsWeighTheHruPoolsOfTheCarbonModel) {
  struct Case {
    int model;
    float orgn, orgp;
  };
  // Pools of one layer: active 1, stable 2, fresh 4, manure N 8; litter and humus N
  // 16 each; fresh P 1, humus P 2, manure P 4. Carbon model 1 keeps the active pool the
  // initial sum counts, so its final sum counts it too.
  for (const Case& c : {Case{0, 7.0f, 3.0f}, {1, 15.0f, 7.0f}, {2, 80.0f, 3.0f}, {9, 0.0f, 0.0f}}) {
    // Models 0 and 1 add up 1 + 2 + 4 for organic N, and model 1 adds the manure N of 8 to reach
    // 15. Model 2 uses five pools of 16 instead, 80 in all. An unknown model such as 9 leaves both
    // organic sums at 0.
    auto s = ended_pass(1);
    s->bsn_carbon_model = c.model;
    s->hru_layer_count(1) = 1;
    // The HRU covers half the watershed, so its pools are halved: nitrate 10 gives 5, and mineral
    // P 1 + 2 + 3 gives 3. These are final states, not run sums, so they are not divided by the
    // years as well.
    s->hru_wshd_frac(1) = 0.5f;
    s->sol_no3(1, 1) = 10.0f;
    s->sol_solp(1, 1) = 1.0f;
    s->sol_actp(1, 1) = 2.0f;
    s->sol_stap(1, 1) = 3.0f;
    s->sol_active_orgn(1, 1) = 1.0f;
    s->sol_stable_orgn(1, 1) = 2.0f;
    s->sol_fresh_orgn(1, 1) = 4.0f;
    s->sol_manure_n(1, 1) = 8.0f;
    for (auto* pool : {&s->sol_LMN, &s->sol_LSN, &s->sol_HPN, &s->sol_BMN, &s->sol_HSN}) (*pool)(1, 1) = 16.0f;
    s->sol_fop(1, 1) = 1.0f;
    s->sol_orgp(1, 1) = 2.0f;
    s->sol_manure_p(1, 1) = 4.0f;
    finish_run_averages(*s);
    EXPECT_FLOAT_EQ(s->wshd_final_soil_no3_kgha, 5.0f) << c.model;
    EXPECT_FLOAT_EQ(s->wshd_final_soil_minp_kgha, 3.0f) << c.model;
    EXPECT_FLOAT_EQ(s->wshd_final_soil_orgn_kgha, c.orgn / 2) << c.model;
    EXPECT_FLOAT_EQ(s->wshd_final_soil_orgp_kgha, c.orgp / 2) << c.model;
  }
}

TEST(RunAverages, CropMeansAreOfTheHarvestsAndZeroWithoutOne) {
  auto s = ended_pass(1);
  s->hru_crop_slot_count_yld(1) = 1;
  s->acc_crop_yield(1, 1) = 9000.0f;
  s->acc_crop_biomass(1, 1) = 15000.0f;
  // The divisor is the number of harvests, not the 2 simulated years: 9000 / 3 = 3000 and 15000 /
  // 3 = 5000.
  s->acc_crop_harvests(1, 1) = 3;
  finish_run_averages(*s);
  EXPECT_FLOAT_EQ(s->hru_crop_yield_avg(1, 1), 3000.0f);
  EXPECT_FLOAT_EQ(s->hru_crop_biomass_avg(1, 1), 5000.0f);
  s = ended_pass(1);
  s->hru_crop_slot_count_yld(1) = 1;
  s->acc_crop_yield(1, 1) = 9000.0f;
  // A leftover mean is planted while the harvest count stays unset. The result must be overwritten
  // with 0, neither kept nor divided by zero.
  s->hru_crop_yield_avg(1, 1) = 1.0f;
  finish_run_averages(*s);
  EXPECT_FLOAT_EQ(s->hru_crop_yield_avg(1, 1), 0.0f);
}

TEST(RunAverages, SepticTableListsEveryHruWithASystem) {
  auto s = testing::allocated_store([] {
    auto d = testing::unit_dimensions();
    d.hru_count = 3;
    return d;
  }());
  s->files.open_memory_output(FileRole::septic_out, 0, "memory");
  // HRU 2 keeps no status and must not be listed. HRU 1 has a system but no failure year and
  // prints "No Fail"; HRU 3 prints its failure year, 2.5, with three decimals.
  s->hru_sep_status(1) = 1;
  s->hru_sep_status(3) = 2;
  s->hru_sep_fail_year(3) = 2.5f;
  write_septic_failure_table(*s);
  EXPECT_EQ(s->files.find_output(FileRole::septic_out)->text(),
            "                    Year the first failure occured\n"
            "\n"
            "  HRU Failyr\n"
            "    1No Fail\n"
            "    3  2.500\n");
}

}  // namespace
}  // namespace zelm
