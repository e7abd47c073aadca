/*
 * Runs the two save commands against a small in-memory store and reads back the text they write.
 * Each test fills hydrograph slot 3 with day or step values, opens a memory output under a role
 * and number, makes one command current and then calls the save function. The records are cut at
 * fixed character positions, so a change of field width or order in the output breaks these tests.
 * One test checks the store instead, because saving can also rewrite the slot's day values.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/file_table.hpp"
#include "route/routing.hpp"
#include "routing_fixture.hpp"
#include "state/state.hpp"
#include "../support/text_lines.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;

std::unique_ptr<State> save_store() {
  auto s = testing::routing_store(24);
  s->calendar_year = 1990;
  s->day_loop_index = 45;
  s->year_index = 1;
  return s;
}

// Loads accept file numbers 1 to 10 and concentrations 1 to 50; the cases sit just outside both
// ends, while other tests write to 10 and 50 themselves.
TEST(SaveCommands, FileNumbersOutsideTheirTablesWriteNothing) {
  struct Case {
    int code, number;
  };
  for (const Case c : {Case{9, 0}, Case{9, 11}, Case{14, 0}, Case{14, 51}}) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.number));
    auto s = save_store();
    s->hyd_day(hyd::water, 3) = 100.0f;
    const FileRole role = c.code == 9 ? FileRole::save_loads : FileRole::save_concentrations;
    // Opened under the same out-of-range number, so a record that got past the range check would
    // show up as text.
    TextOutput& out = s->files.open_memory_output(role, c.number, "save.out");
    // The row is positional: command code, hydrograph slot, file number. Fields left out keep
    // their zero defaults, which asks for daily records.
    testing::set_current(*s, {c.code, 3, c.number});
    if (c.code == 9)
      save_hydrograph_loads(*s);
    else
      save_hydrograph_concentrations(*s);
    EXPECT_EQ(out.text(), "");
  }
}

TEST(SaveCommands, DailyLoadsRecordInColumnOrder) {
  auto s = save_store();
  // Entry i is the hydrograph index printed in column i. Storing i + 1 there makes the columns
  // read 1 to 18 in turn: index 14 sits sixth, so it holds 6.
  const int order[18] = {2, 3, 4, 5, 6, 14, 15, 7, 16, 17, 13, 11, 12, 18, 19, 20, 21, 22};
  for (int i = 0; i < 18; ++i) s->hyd_day(order[i], 3) = static_cast<float>(i + 1);
  s->hyd_day(hyd::temperature, 3) = 12.34f;
  TextOutput& out = s->files.open_memory_output(FileRole::save_loads, 10, "save.out");
  testing::set_current(*s, {9, 3, 10});
  save_hydrograph_loads(*s);
  const auto lines = lines_of(out.text());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 10), "  45 1990 ");
  for (int i = 0; i < 18; ++i) {
    std::ostringstream want;
    // Each field is 11 characters plus one separator, so column 2 starts at 13 + 24 = 37.
    const std::string field = lines[0].substr(13 + 12 * i, 11);
    EXPECT_FLOAT_EQ(std::stof(field), static_cast<float>(i + 1)) << i << " '" << field << "'";
  }
  EXPECT_EQ(lines[0].substr(13 + 12 * 18), "       12.3");
}

// 24 steps give 24 records a day, numbered 0 to 23, with dates unless comma-separated.
TEST(SaveCommands, SubdailyLoadsRecordsPerStep) {
  for (int comma : {0, 1}) {
    SCOPED_TRACE(comma);
    auto s = save_store();
    s->bsn_rain_runoff_route_option = 3;
    for (int k = 1; k <= 24; ++k) s->hyd_step(hyd::water, 3, k) = static_cast<float>(k);
    TextOutput& out = s->files.open_memory_output(FileRole::save_loads, 1, "save.out");
    // The fourth value asks for a record per step, the fifth for commas. With commas the date and
    // step number are dropped, so the first value starts at position 0 instead of 13.
    testing::set_current(*s, {9, 3, 1, 1, comma});
    save_hydrograph_loads(*s);
    const auto lines = lines_of(out.text());
    ASSERT_EQ(lines.size(), 24u);
    for (int k = 1; k <= 24; ++k) {
      const std::string& l = lines[k - 1];
      if (comma) {
        EXPECT_EQ(l.substr(11, 1), ",");
        EXPECT_FLOAT_EQ(std::stof(l.substr(0, 11)), static_cast<float>(k));
      } else {
        EXPECT_EQ(l.substr(0, 10), "  45 1990 ");
        EXPECT_EQ(std::stoi(l.substr(10, 2)), k - 1);
        EXPECT_FLOAT_EQ(std::stof(l.substr(13, 11)), static_cast<float>(k));
      }
    }
  }
}

// Concentration fields touch, with no separator, so the stride is 11. A trailing piece shorter
// than a full field is ignored.
std::vector<float> values_of(const std::string& line, int first_column) {
  std::vector<float> v;
  for (std::size_t c = static_cast<std::size_t>(first_column); c + 11 <= line.size() + 0; c += 11)
    v.push_back(std::stof(line.substr(c, 11)));
  return v;
}

TEST(SaveCommands, DailyConcentrations) {
  auto s = save_store();
  s->hyd_day(hyd::water, 3) = 86400.0f;  // 1 m3/s
  // The load counts as tonnes: 86.4 t in 86400 m3 is 0.001 t/m3, or 1000 mg/L. Nitrate counts as
  // kilograms: 172.8 / 86400 = 0.002 kg/m3, or 2 mg/L.
  s->hyd_day(hyd::sediment, 3) = 86.4f;  // 1000 mg/L
  s->hyd_day(hyd::no3, 3) = 172.8f;      // 2 mg/L
  s->hyd_day(hyd::chla, 3) = 0.864f;     // 10 ug/L
  s->hyd_day(hyd::solpst, 3) = 8.64e7f;  // 1 mg/L
  s->hyd_day(hyd::bactp, 3) = 33.0f;     // held as a concentration
  s->hyd_day(hyd::temperature, 3) = 14.0f;
  TextOutput& out = s->files.open_memory_output(FileRole::save_concentrations, 50, "conc.out");
  testing::set_current(*s, {14, 3, 50});
  save_hydrograph_concentrations(*s);
  const auto lines = lines_of(out.text());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 17), " 1990   45      0");
  const auto v = values_of(lines[0], 17);
  ASSERT_EQ(v.size(), 19u);
  const float want[19] = {1, 1000, 0, 0, 2, 0, 0, 0, 0, 0, 10, 1, 0, 33, 0, 0, 0, 0, 14};
  // The tolerance grows with the value: 0.001 where zero is expected, about 1 at 1000.
  for (int i = 0; i < 19; ++i) EXPECT_NEAR(v[i], want[i], 1e-3 * (1 + want[i])) << i;

  // A day without water: all zeros, the temperature too.
  s->hyd_day(hyd::water, 3) = 0.1f;
  // The loads from the first call are still set, so the zeros come from the lack of water. This
  // record is appended, hence index 1.
  save_hydrograph_concentrations(*s);
  const auto dry = values_of(lines_of(out.text())[1], 17);
  for (float x : dry) EXPECT_EQ(x, 0.0f);
}

// With sub-daily routing and daily records, the saved slot's day is rebuilt from its steps.
TEST(SaveCommands, ConcentrationsRebuildTheDayFromTheSteps) {
  auto s = save_store();
  s->bsn_rain_runoff_route_option = 3;
  // Stale day values that the rebuild must replace; sediment has no step values, so its day ends
  // at 0.
  s->hyd_day(hyd::water, 3) = 5.0f;
  s->hyd_day(hyd::sediment, 3) = 5.0f;
  for (int k = 1; k <= 24; ++k) {
    s->hyd_step(hyd::water, 3, k) = k <= 12 ? 100.0f : 300.0f;
    s->hyd_step(hyd::temperature, 3, k) = k <= 12 ? 20.0f : 10.0f;
    s->hyd_step(hyd::no3, 3, k) = 0.5f;
  }
  s->files.open_memory_output(FileRole::save_concentrations, 1, "conc.out");
  testing::set_current(*s, {14, 3, 1, 0});
  save_hydrograph_concentrations(*s);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 3), 4800.0f);
  // Weighted by water: (1200 * 20 + 3600 * 10) / 4800 = 12.5, where a plain mean would give 15.
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::temperature, 3), 12.5f);
  EXPECT_FLOAT_EQ(s->hyd_day(hyd::no3, 3), 12.0f);
  EXPECT_EQ(s->hyd_day(hyd::sediment, 3), 0.0f);
}

// Sub-daily concentration records start after the warm-up years.
TEST(SaveCommands, SubdailyConcentrationsAfterTheWarmUpYears) {
  for (int year : {1, 2}) {
    auto s = save_store();
    // With one year skipped, year index 1 writes nothing and index 2 is the first to write.
    s->run_skip_years = 1;
    s->year_index = year;
    s->bsn_rain_runoff_route_option = 3;
    for (int k = 1; k <= 24; ++k) s->hyd_step(hyd::water, 3, k) = 3600.0f;  // 1 m3/s for an hour
    TextOutput& out = s->files.open_memory_output(FileRole::save_concentrations, 1, "conc.out");
    testing::set_current(*s, {14, 3, 1, 1});
    save_hydrograph_concentrations(*s);
    const auto lines = lines_of(out.text());
    ASSERT_EQ(lines.size(), year == 1 ? 0u : 24u) << year;
    if (year == 1) continue;
    // The last of 24 steps is numbered 23. Values start at 15 here, not at 17 as in the daily
    // record.
    EXPECT_EQ(lines[23].substr(0, 15), " 1990   45   23");
    EXPECT_NEAR(values_of(lines[23], 15)[0], 1.0f, 1e-3);
  }
}

}  // namespace
}  // namespace zelm
