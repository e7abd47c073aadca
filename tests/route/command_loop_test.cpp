/*
 * Drives execute_routing_commands on small hand-built command lists and checks what one call,
 * standing for one day, leaves in the state. Each test takes a fresh store from the fixture, fills
 * the input slots of hyd_day, installs rows with set_commands and then runs the loop. The checks
 * read the day's slots, the run totals that build up over repeated calls, the loop's
 * current-command fields and the sub-daily text output. Rows are positional: the code first, then
 * the output slot and the inputs, as in {5, 3, 1, 2}, which adds slots 1 and 2 into slot 3.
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

using testing::CommandRow;

TEST(CommandLoop, AnEmptyListDoesNothingAndLeavesNoRowRunning) {
  auto s = testing::routing_store();
  s->cmd_count = 0;
  // A leftover index from an earlier pass; the loop must reset it to 0 even when there is no row
  // to run.
  s->cmd_index = 4;
  s->hyd_day(hyd::water, 1) = 5.0f;
  execute_routing_commands(*s);
  EXPECT_EQ(s->cmd_index, 0);
  EXPECT_EQ(s->hyd_run_totals(1, 1), 0.0f);
}

// Codes that do nothing are passed over; a code 0 row ends the list for the day, every day.
TEST(CommandLoop, RowsThatDoNothingAreSkippedAndAClosingRowEndsTheList) {
  auto s = testing::routing_store();
  s->hyd_day(hyd::water, 1) = 10.0f;
  s->hyd_day(hyd::water, 2) = 30.0f;
  testing::set_commands(*s, {{5, 3, 1, 2},
                             {15, 3, 1, 2},
                             {16, 3, 1, 2},
                             {19, 3, 1, 2},
                             {-3, 3, 1, 2},
                             {5, 4, 3, 1},
                             {0},
                             {5, 5, 1, 2}});
  for (int day = 1; day <= 2; ++day) {
    SCOPED_TRACE(day);
    execute_routing_commands(*s);
    // The index stays on the code 0 row, the seventh, so the add in row 8 never runs and slot 5
    // keeps its zero.
    EXPECT_EQ(s->cmd_index, 7);
    // An add replaces its output slot: 10 + 30 is 40 on day 2 as well, not 80. Row 6 then adds
    // slot 1 to that fresh result, 40 + 10 = 50, so the order of rows matters.
    EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 3), 40.0f);
    EXPECT_FLOAT_EQ(s->hyd_day(hyd::water, 4), 50.0f);
    EXPECT_EQ(s->hyd_day(hyd::water, 5), 0.0f);
  }
  // Run totals: two days of each add command.
  EXPECT_FLOAT_EQ(s->hyd_run_totals(1, 3), 80.0f);
  EXPECT_FLOAT_EQ(s->hyd_run_totals(1, 4), 100.0f);
  EXPECT_EQ(s->hyd_run_totals(1, 5), 0.0f);
}

TEST(CommandLoop, TheApplyCommandKeepsTileFlowApartWhateverItsFlagReads) {
  auto s = testing::routing_store();
  CommandRow apply{18, 3, 1, 2, 1};
  // The row asks for 0, yet the current flag must read 1 after a code 18 command.
  apply.tile_apart = 0;
  testing::set_commands(*s, {apply});
  execute_routing_commands(*s);
  EXPECT_EQ(s->cmd_cur_tile_apart, 1);
}

// Every part that the run totals name, and only those, is summed over the days.
TEST(CommandLoop, RunTotalsSumTheSlotsWaterSedimentNutrientsAndPesticides) {
  auto s = testing::routing_store();
  const int parts[8] = {2, 3, 4, 5, 6, 7, 11, 12};
  // Each part holds its own number, so a total taken from the wrong part shows up as a wrong
  // value.
  for (int p = 1; p <= 33; ++p) s->hyd_day(p, 1) = static_cast<float>(p);
  testing::set_commands(*s, {{5, 3, 1, 2}});
  for (int day = 0; day < 3; ++day) execute_routing_commands(*s);
  // Total k + 1 belongs to parts[k]: the seventh, for example, sums part 11 over three days to 33.
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(s->hyd_run_totals(k + 1, 3), 3.0f * parts[k]) << k;
}

// With 24 steps, the commands whose water is sub-daily write 24 lines a day; the others none.
TEST(CommandLoop, SubdailyFlowLinesAreWrittenForTheCommandsThatCarrySteps) {
  struct Case {
    CommandRow row;
    int lines;
  };
  const Case cases[] = {
      {{1, 3, 1}, 24},        // subbasin
      {{2, 3, 1, 1}, 24},     // route
      {{5, 3, 1, 2}, 24},     // add
      {{6, 3, 1}, 24},        // sub-daily record
      {{3, 3, 1, 1}, 0},      // reservoir
      {{4, 1, 1, 0, 2, 0.5f, 1, 1}, 0},  // transfer
      {{7, 3, 1}, 0},         // monthly record
      {{8, 3, 1}, 0},         // annual record
      {{9, 3, 0}, 0},         // save loads
      {{10, 3, 1}, 0},        // daily record
      {{11, 3, 1}, 0},        // constant record
      {{12, 3, 1}, 0},        // aeration
      {{13, 3, 1}, 0},        // dated record
      {{14, 3, 0}, 0},        // save concentrations
      {{17, 3, 1, 1}, 0},     // HRU group sum
      {{18, 3, 1, 1, 1}, 0},  // HRU group apply
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.icode);
    auto s = testing::routing_store(24);
    // The print switch is on for every case, so a count of 0 comes from the command's code and not
    // from the switch.
    s->run_print_hourq = 1;
    TextOutput& out = s->files.open_memory_output(FileRole::hourq_out, 0, "hourq.out");
    s->calendar_year = 1990;
    s->day_loop_index = 17;
    s->month = 1;
    // The transfer's window of months is month 1 alone, which matches the current month set above.
    s->trn_first_month(1) = s->trn_last_month(1) = 1;
    s->year_index = 1;
    std::string undated;
    for (int k = 0; k < 24; ++k) undated += "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    s->files.open_text_input(FileRole::record_subdaily, 1, "sub.dat", undated);
    s->files.open_text_input(FileRole::record_daily, 1, "day.dat", undated);
    s->files.open_text_input(FileRole::record_dated, 1, "dated.dat", "");
    for (int k = 1; k <= 24; ++k) s->hyd_step(hyd::water, 3, k) = 1.5f * k;
    testing::set_commands(*s, {c.row});
    execute_routing_commands(*s);
    const auto lines = lines_of(out.text());
    EXPECT_EQ(static_cast<int>(lines.size()), c.lines);
    // EXPECT_EQ does not stop the test, so a wrong count must skip the indexing of lines below.
    if (static_cast<int>(lines.size()) != c.lines) continue;
    if (c.lines == 0) continue;
    // Characters 12 to 17 hold the step number, after six-wide year and day fields.
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(std::stoi(lines[k - 1].substr(12, 6)), k);
    // For codes 1 and 6 only the line count and the step numbers are checked, not the flow.
    if (c.row.icode != 2 && c.row.icode != 5) continue;
    // Step 2 of slot 3 was preset to 1.5 x 2 = 3.
    EXPECT_EQ(lines[1], "  1990    17     2     3 .30000E+01");
  }
}

TEST(CommandLoop, NoSubdailyLinesWithoutSteps) {
  auto s = testing::routing_store(0);
  s->run_print_hourq = 1;
  TextOutput& out = s->files.open_memory_output(FileRole::hourq_out, 0, "hourq.out");
  // The same add row writes 24 lines when the store has 24 steps.
  testing::set_commands(*s, {{5, 3, 1, 2}});
  execute_routing_commands(*s);
  EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace zelm
