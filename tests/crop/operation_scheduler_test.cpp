#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crop/management.hpp"
#include "state/clock.hpp"
#include "../support/small_store.hpp"

namespace zelm {
namespace {

struct Entry {
  int code;
  int month = 0;  // 0: scheduled by heat units
  int day = 0;
  float hu = 0.0f;
  int p1 = 0;
  float p4 = 0.0f;
};

// One HRU in subbasin 3 with the given schedule, its log kept in memory. The tables hold
// just the schedule, as they do for the HRU with the longest one, whose appended year-end
// entry takes the last slot.
std::unique_ptr<State> scheduled(const std::vector<Entry>& entries, bool log = true) {
  ModelDimensions d = testing::unit_dimensions();
  d.max_mgt_ops = static_cast<int>(entries.size());
  d.plant_max_id = 2;
  d.subbasin_count = 3;
  auto s = testing::allocated_store(d);
  fill_month_cum_days(*s);
  s->hru_total = 1;
  s->current_hru = 1;
  s->hru_subbasin(1) = 3;
  s->hru_id_sub_text(1) = std::string("00003");
  s->hru_id_seq_text(1) = std::string("0001");
  s->calendar_year = 2003;
  s->leap_offset = 1;
  s->plt_code(2) = std::string("CORN");
  s->hru_op_count(1) = static_cast<int>(entries.size());
  int k = 1;
  for (const Entry& e : entries) {
    s->ops_code(k, 1) = e.code;
    s->ops_month(k, 1) = e.month;
    s->ops_day_of_month(k, 1) = e.day;
    s->ops_day(k, 1) = e.month > 0 ? s->month_cum_days(e.month) + e.day - (e.month > 2 ? 1 : 0) : 0;
    s->ops_hu_frac(k, 1) = e.hu;
    s->ops_param1(k, 1) = e.p1;
    s->ops_param4(k, 1) = e.p4;
    ++k;
  }
  s->run_print_mgt = log ? 1 : 0;
  s->files.open_memory_output(FileRole::output_mgt, 0, "output.mgt");
  return s;
}

void set_day(State& s, int day) {
  s.day_of_year = day;
  set_month_from_day(s);
}

std::vector<std::string> log_lines(State& s) {
  std::vector<std::string> lines;
  std::istringstream in(s.files.output(FileRole::output_mgt).text());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Operation labels and days of year of the log, "label@day".
std::vector<std::string> logged(State& s) {
  std::vector<std::string> out;
  for (const std::string& l : log_lines(s)) {
    std::string label = l.substr(43, 15);
    label.erase(0, label.find_first_not_of(' '));
    out.push_back(label + "@" + std::to_string(std::stoi(l.substr(22, 6))));
  }
  return out;
}

TEST(OperationScheduler, PerformsTheDueOperationsOfADayInListOrderInOneCall) {
  // Two entries on 10 April, a heat-unit entry already passed behind them, then one that
  // is not due yet and a dated one behind it that must wait.
  auto s = scheduled({{12, 4, 10}, {13, 4, 10, 0.0f, 0}, {12, 0, 0, 0.1f}, {16, 0, 0, 0.9f}, {12, 4, 10}, {17}});
  s->pot_released(1) = 1;
  s->phubase(1) = 0.2f;
  set_day(*s, 100);  // 10 April of 2003
  execute_due_operations(*s);
  EXPECT_EQ(logged(*s), (std::vector<std::string>{"STREET SWEEP@100", "RELEASE/IMPOUND@100", "STREET SWEEP@100"}));
  EXPECT_EQ(s->pot_released(1), 0);
  EXPECT_EQ(s->hru_next_op(1), 4);
  // The next day nothing is due: the fraction 0.9 is not passed, and the dated entry waits.
  set_day(*s, 101);
  execute_due_operations(*s);
  EXPECT_EQ(log_lines(*s).size(), 3u);
  // Dated entries of one day go round the same way.
  auto t = scheduled({{12, 4, 10}, {12, 4, 10}});
  set_day(*t, 100);
  execute_due_operations(*t);
  EXPECT_EQ(log_lines(*t).size(), 3u);
}

TEST(OperationScheduler, AHeatUnitEntryDoesNotPullTheDatedEntryBehindIt) {
  // The base heat units have passed 0.1; the entry behind waits for 1 May.
  auto s = scheduled({{12, 0, 0, 0.1f}, {13, 5, 1}, {17}});
  s->pot_released(1) = 1;
  s->phubase(1) = 0.2f;
  set_day(*s, 100);
  execute_due_operations(*s);
  EXPECT_EQ(logged(*s), std::vector<std::string>{"STREET SWEEP@100"});
  EXPECT_EQ(s->pot_released(1), 1);
  EXPECT_EQ(s->hru_next_op(1), 2);
}

TEST(OperationScheduler, DatedEntriesFireOnTheirCalendarDateInLeapYears) {
  for (int year : {2003, 2004}) {
    auto s = scheduled({{12, 3, 1}, {17}});
    s->calendar_year = year;
    s->leap_offset = year % 4 == 0 ? 0 : 1;
    const int first_of_march = year % 4 == 0 ? 61 : 60;
    set_day(*s, first_of_march - 1);
    execute_due_operations(*s);
    EXPECT_TRUE(log_lines(*s).empty()) << year;
    set_day(*s, first_of_march);
    execute_due_operations(*s);
    EXPECT_EQ(logged(*s), std::vector<std::string>{"STREET SWEEP@" + std::to_string(first_of_march)}) << year;
  }
}

TEST(OperationScheduler, PlantingByHeatUnitsMakesTheNextEntryWaitForThePlantsOwnHeatUnits) {
  auto s = scheduled({{1, 0, 0, 0.15f, 2, 1500.0f}, {12, 0, 0, 0.3f}, {17}});
  s->phubase(1) = 0.4f;  // both fractions passed on the base heat units
  set_day(*s, 120);
  execute_due_operations(*s);
  EXPECT_EQ(logged(*s), std::vector<std::string>{"PLANT@120"});
  EXPECT_EQ(s->hru_growing(1), 1);
  EXPECT_EQ(s->hru_next_op(1), 2);
  s->phuacc(1) = 0.31f;
  execute_due_operations(*s);
  EXPECT_EQ(logged(*s), (std::vector<std::string>{"PLANT@120", "STREET SWEEP@120"}));
}

TEST(OperationScheduler, APlantingWithFewHeatUnitsUses1700AndTheScheduleKeepsIt) {
  auto s = scheduled({{1, 5, 1, 0.0f, 2, 650.0f}, {17}});
  set_day(*s, 121);
  execute_due_operations(*s);
  EXPECT_FLOAT_EQ(s->hru_phu_plant(1), 1700.0f);
  EXPECT_FLOAT_EQ(s->ops_param4(1, 1), 1700.0f);
  EXPECT_EQ(s->hru_plant_id(1), 2);
  EXPECT_EQ(s->hru_tree_age_unset(1), 1);
  // 700 is kept as written.
  auto t = scheduled({{1, 5, 1, 0.0f, 2, 700.0f}, {17}});
  set_day(*t, 121);
  execute_due_operations(*t);
  EXPECT_FLOAT_EQ(t->hru_phu_plant(1), 700.0f);
}

TEST(OperationScheduler, TheYearEndSweepPerformsTheRemainingHeatUnitEntriesUpToTheYearEnd) {
  auto s = scheduled({{12, 0, 0, 1.1f}, {13, 0, 0, 1.2f}, {17}, {16, 0, 0, 0.1f}});
  s->phubase(1) = 0.5f;
  s->year_end_flag = 1;
  set_day(*s, 366);  // the day after the last day of 2003
  execute_due_operations(*s);
  // The records carry the day after the year's last day; the sweep stops at the year end.
  EXPECT_EQ(logged(*s), (std::vector<std::string>{"STREET SWEEP@366", "RELEASE/IMPOUND@366"}));
  EXPECT_EQ(s->hru_next_op(1), 3);
  EXPECT_EQ(s->hru_ops_year_done(1), 1);
}

TEST(OperationScheduler, TheYearEndEntryHoldsTheIndexAndTheListWraps) {
  auto s = scheduled({{12, 4, 10}, {17, 4, 10}});
  set_day(*s, 100);
  execute_due_operations(*s);
  EXPECT_EQ(s->hru_next_op(1), 2);
  EXPECT_EQ(s->hru_ops_year_done(1), 1);
  perform_scheduled_operation(*s);  // again: nothing moves
  EXPECT_EQ(s->hru_next_op(1), 2);
  // An entry at the end of the list wraps the index to 1.
  auto t = scheduled({{17}, {12, 4, 10}});
  t->hru_next_op(1) = 2;
  set_day(*t, 100);
  perform_scheduled_operation(*t);
  EXPECT_EQ(t->hru_next_op(1), 1);
}

TEST(ManagementLog, TheAutomaticIrrigationAndContinuousPesticideLayouts) {
  // Automatic irrigation: the depth under "irr amt", 70 blanks, then i10, 10x, i10. The
  // continuous pesticide writes the HRU number in a7.
  auto s = scheduled({{17}});
  set_day(*s, 100);
  s->irrsc(1) = 3;
  s->irrno(1) = 12;
  ManagementExtras irr;
  irr.at(mgt_irr_amt, 19.05f).wide_sources = true;
  write_management_record(*s, 1, "         ", " AUTOIRR", 0.0f, irr);
  ManagementExtras pest;
  pest.at(mgt_amount, 1.5f).hru_width = 7;
  write_management_record(*s, 1, "         ", "CONT PEST", 0.0f, pest);
  const auto lines = log_lines(*s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 248u);
  EXPECT_EQ(lines[0].substr(128, 20), std::string(10, ' ') + "     19.05");
  EXPECT_EQ(lines[0].substr(148), std::string(70, ' ') + "         3" + std::string(10, ' ') + "        12");
  EXPECT_EQ(lines[1].substr(0, 16), "00003    0001  2");
  EXPECT_EQ(lines[1].size(), 131u + 30u);
  EXPECT_EQ(lines[1].substr(151), "      1.50");
}

TEST(ManagementLog, AnOperationNamesItsRecordOrLeavesTheNameBlank) {
  // Tillage and pesticide lines naming no record have nothing to mix or apply, and no name.
  struct Case {
    int code, record;
    const char* name;
  };
  for (const Case c : {Case{6, 0, "               "}, {4, 0, "               "}, {6, 1, "       FALLPLOW"}}) {
    SCOPED_TRACE(c.code);
    auto s = scheduled({{c.code, 4, 10, 0.0f, c.record}, {17}});
    s->til_name(1) = std::string("FALLPLOW");
    set_day(*s, 100);
    execute_due_operations(*s);
    const auto lines = log_lines(*s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(28, 15), c.name);
    EXPECT_EQ(lines[0].substr(43, 15), c.code == 6 ? "        TILLAGE" : "           PEST");
    EXPECT_EQ(s->hru_ops_year_done(1), 1);
    if (c.code == 4) {
      EXPECT_EQ(s->hru_pest_flag(1), 1);
    }
  }
}

TEST(OperationScheduler, AStrayCodeIsSteppedOverWithoutARecord) {
  auto s = scheduled({{0, 4, 10}, {12, 4, 10}, {17}});
  set_day(*s, 100);
  execute_due_operations(*s);
  EXPECT_EQ(logged(*s), std::vector<std::string>{"STREET SWEEP@100"});
}

TEST(OperationScheduler, WithoutTheLogTheStateChangesAreTheSame) {
  for (bool log : {true, false}) {
    auto s = scheduled({{13, 4, 10}, {1, 4, 10, 0.0f, 2, 650.0f}, {17}}, log);
    set_day(*s, 100);
    execute_due_operations(*s);
    EXPECT_EQ(s->pot_released(1), 0);
    EXPECT_EQ(s->hru_growing(1), 1);
    EXPECT_EQ(s->hru_next_op(1), 3);
    EXPECT_EQ(log_lines(*s).size(), log ? 2u : 0u);
  }
}

TEST(OperationScheduler, AScheduleWithoutAYearEndDoesNotSweepForEver) {
  auto s = scheduled({{12, 0, 0, 0.1f}, {12, 0, 0, 0.1f}});
  s->phubase(1) = 0.5f;
  set_day(*s, 100);
  execute_due_operations(*s);
  EXPECT_EQ(log_lines(*s).size(), 3u);
  // Dated entries of one day go round the same way.
  auto t = scheduled({{12, 4, 10}, {12, 4, 10}});
  set_day(*t, 100);
  execute_due_operations(*t);
  EXPECT_EQ(log_lines(*t).size(), 3u);
}

TEST(OperationSchedulerStart, SkipsOnlyTheFirstYearsDatedEntriesBeforeTheBeginDay) {
  // This replaces the blocking of the first year by an entry dated before the begin day.
  struct Case {
    std::vector<Entry> entries;
    int begin;
    int next;
  };
  const std::vector<Case> cases = {
      {{{12, 1, 30}, {13, 2, 10}, {12, 8, 1}, {17}}, 100, 3},          // two entries before 10 April
      {{{12, 1, 30}, {12, 0, 0, 0.2f}, {17}}, 100, 2},                 // a heat-unit entry stops the skip
      {{{12, 4, 10}, {17}}, 100, 1},                                   // due on the begin day itself
      {{{12, 1, 30}, {17}, {12, 1, 30}, {17}}, 100, 2},                // the next year's entries stay
      {{{12, 1, 30}, {13, 2, 10}, {17}}, 100, 3},                      // resting on the last entry
      {{{12, 1, 30}, {17}}, 1, 1},                                     // a run from 1 January
  };
  for (const Case& c : cases) {
    auto s = scheduled(c.entries);
    s->run_begin_day = c.begin;
    skip_operations_before_begin_day(*s);
    EXPECT_EQ(s->hru_next_op(1), c.next) << c.entries.size() << " entries, begin " << c.begin;
  }
  // The entry after the skipped one is performed on its day in the first year.
  auto s = scheduled({{12, 1, 30}, {13, 8, 1}, {17}});
  s->run_begin_day = 100;
  skip_operations_before_begin_day(*s);
  set_day(*s, 213);  // 1 August of 2003
  execute_due_operations(*s);
  EXPECT_EQ(logged(*s), std::vector<std::string>{"RELEASE/IMPOUND@213"});
}

TEST(OperationDispatcher, SettingsTakeTheirDefaults) {
  struct Case {
    float p5, p6, p10;
    int p1, p2;
    float eff, max;
    int type, source, source_no;
  };
  const std::vector<Case> cases = {
      {0.0f, 0.0f, 0.0f, 0, 0, 1.0f, 25.4f, 1, 4, 3},
      {1.5f, 1e-7f, 0.5f, -1, 0, 1.0f, 25.4f, 1, 4, 3},
      {0.6f, 30.0f, 7.0f, 2, 3, 0.6f, 30.0f, 2, 3, 7},
      {1.0f, 30.0f, 1.0f, 2, 3, 1.0f, 30.0f, 2, 3, 1},  // subbasin 1 is a source like any other
  };
  for (const Case& c : cases) {
    auto s = scheduled({{10, 4, 10}, {17}});
    s->irrsc(1) = 4;
    s->ops_param1(1, 1) = c.p1;
    s->ops_param2(1, 1) = c.p2;
    s->ops_param5(1, 1) = c.p5;
    s->ops_param6(1, 1) = c.p6;
    s->ops_param10(1, 1) = c.p10;
    perform_scheduled_operation(*s);
    EXPECT_FLOAT_EQ(s->hru_auto_irr_eff(1), c.eff);
    EXPECT_FLOAT_EQ(s->hru_auto_irr_max(1), c.max);
    EXPECT_EQ(s->hru_auto_irr_trigger_type(1), c.type);
    EXPECT_EQ(s->hru_auto_irr_source(1), c.source);
    EXPECT_EQ(s->hru_auto_irr_source_no(1), c.source_no);
    EXPECT_EQ(s->hru_auto_irr_on(1), 1);
    EXPECT_TRUE(log_lines(*s).empty());
  }
  auto s = scheduled({{11, 4, 10}, {9, 4, 10, 0.0f, 5, 40.0f}, {17}});
  s->hru_plant_id(1) = 2;
  s->plt_yield_n_frac(2) = 0.02f;
  s->plt_rue(2) = 30.0f;
  s->plt_harvest_index(2) = 0.5f;
  s->ops_param8(1, 1) = 1e-6f;  // at the threshold: the default
  perform_scheduled_operation(*s);
  EXPECT_FLOAT_EQ(s->hru_auto_n_max_app_kgha(1), 250.0f);
  EXPECT_FLOAT_EQ(s->hru_auto_n_max_year_kgha(1), 350.0f);
  EXPECT_FLOAT_EQ(s->hru_auto_n_target_factor(1), 1.3f);
  EXPECT_FLOAT_EQ(s->hru_auto_fert_surface_frac(1), 0.8f);
  EXPECT_FLOAT_EQ(s->hru_auto_n_target(1), 0.02f * 30.0f * 350.0f);
  perform_scheduled_operation(*s);  // grazing without a manure amount drops 0.95 of the eaten
  EXPECT_FLOAT_EQ(s->hru_graze_manure_kgha(1), 38.0f);
  EXPECT_EQ(s->hru_graze_on(1), 1);

  // A plant whose harvest index is 1 or more aims at 1000 instead of 350 per unit of yield N
  // and radiation use: 0.02 x 30 x 1000.
  auto h = scheduled({{11, 4, 10}, {17}});
  h->hru_plant_id(1) = 2;
  h->plt_yield_n_frac(2) = 0.02f;
  h->plt_rue(2) = 30.0f;
  h->plt_harvest_index(2) = 1.0f;
  perform_scheduled_operation(*h);
  EXPECT_FLOAT_EQ(h->hru_auto_n_target(1), 600.0f);

  // The continuous applications start counting: fertiliser on its first day, pesticide at 0.
  auto c = scheduled({{14, 4, 10, 0.0f, 30, 12.0f}, {15, 4, 10, 0.0f, 2, 0.5f}, {17}});
  c->ops_param3(1, 1) = 7;
  c->ops_param3(2, 1) = 5;
  perform_scheduled_operation(*c);
  perform_scheduled_operation(*c);
  EXPECT_EQ(c->hru_cont_fert_duration(1), 30);
  EXPECT_EQ(c->hru_cont_fert_since(1), 7);
  EXPECT_EQ(c->hru_cont_fert_days(1), 1);
  EXPECT_FLOAT_EQ(c->hru_cont_fert_kgha(1), 12.0f);
  EXPECT_FLOAT_EQ(c->hru_cont_pest_id(1), 2.0f);
  EXPECT_EQ(c->hru_cont_pest_interval(1), 5);
  EXPECT_EQ(c->hru_cont_pest_days(1), 0);
  EXPECT_EQ(c->hru_cont_fert_on(1) + c->hru_cont_pest_on(1), 2);
}

TEST(OperationDispatcher, IrrigationSettingsAndTheSourcesItServesItself) {
  // HRU 1 (10 ha, subbasin 3) holds 50 mm in its shallow aquifer. Reaches and reservoirs
  // (sources 1 and 2) are served by the routing; the aquifers and outside water by the operation.
  struct Case {
    int source;
    float p10;
    int source_no;
    float applied;
  };
  for (const Case c : {Case{3, 0.0f, 3, 20.0f}, {5, 1.0f, 1, 20.0f}, {1, 1.0f, 1, 0.0f}, {2, 0.0f, 3, 0.0f}}) {
    SCOPED_TRACE(c.source);
    auto s = scheduled({{2, 4, 10, 0.0f, 0, 20.0f}, {17}});
    s->sub_first_hru(3) = 1;
    s->sub_hru_count(3) = 1;
    s->hru_area_ha(1) = 10.0f;
    s->hru_sa_st(1) = 50.0f;
    s->hru_fc_mm(1) = 100.0f;
    s->ops_param2(1, 1) = c.source;
    s->ops_param10(1, 1) = c.p10;
    perform_scheduled_operation(*s);
    EXPECT_EQ(s->hru_irr_op_source_no(1), c.source_no);
    EXPECT_FLOAT_EQ(s->hru_irr_op_source_factor(1), 1.0f);
    EXPECT_EQ(s->hru_irr_op_today(1), 1);
    EXPECT_NEAR(s->hru_irr_mm(1) + s->hru_irr_runoff(1), c.applied, 1e-4f);
    EXPECT_NEAR(s->hru_sa_st(1), c.source == 3 ? 30.0f : 50.0f, 1e-4f);
  }
}

TEST(ManagementLog, RecordsKeepTheirColumns) {
  auto s = scheduled({{1, 4, 10, 0.0f, 2, 1800.0f}, {2, 4, 10, 0.0f, 0, 25.0f}, {5, 4, 10}, {17}});
  s->phubase(1) = 0.25f;
  s->sol_sw(1) = 123.456f;
  s->sol_rsd(1, 1) = 1000.0f;
  s->sumno3(1) = 12.5f;
  s->sumsolp(1) = 3.25f;
  s->irrsc(1) = 3;
  s->irrno(1) = 12;
  s->ops_param2(2, 1) = 1;  // from a reach: served by the routing
  set_day(*s, 100);
  s->bio_ms(1) = 0.0f;
  execute_due_operations(*s);
  const auto lines = log_lines(*s);
  ASSERT_EQ(lines.size(), 3u);
  const std::string head = "00003 0001  2003     4   100";
  EXPECT_EQ(lines[0], head + "           CORN          PLANT      0.25      0.00    123.46      0.00   1000.00     12.50      3.25");
  EXPECT_EQ(lines[1].size(), 232u);
  EXPECT_EQ(lines[1].substr(43, 15), "       IRRIGATE");
  EXPECT_EQ(lines[1].substr(28, 15), std::string(15, ' '));
  EXPECT_EQ(lines[1].substr(128, 20), "          " "     25.00");
  EXPECT_EQ(lines[1].substr(148, 70), std::string(70, ' '));
  EXPECT_EQ(lines[1].substr(218), "      3     12");
  EXPECT_EQ(s->hru_irr_op_source_no(1), 3);  // the HRU's subbasin
  EXPECT_EQ(s->hru_irr_op_today(1), 1);
  // Harvest and kill: the stresses close the record, and the heat units restart.
  EXPECT_EQ(lines[2].size(), 218u);
  EXPECT_EQ(lines[2].substr(43, 15), "      HARV/KILL");
  EXPECT_FLOAT_EQ(s->phubase(1), 0.0f);
  EXPECT_FLOAT_EQ(s->phuacc(1), 0.0f);
}

}  // namespace
}  // namespace zelm
