// The counting pre-pass over small basins written for each test.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "input/startup_readers.hpp"
#include "input/subbasin_readers.hpp"
#include "io/errors.hpp"
#include "state/allocation.hpp"
#include "state/count_dimensions.hpp"
#include "state/state.hpp"
#include "basin_fixture.hpp"

namespace zelm::test {
namespace {

// The slot count is 1440 minutes divided by the step in whole numbers, plus one: step 7 gives 205
// + 1 = 206, and step 2000 gives 0 + 1 = 1. Steps 0 and -5 give 2, the same as one whole-day step.
// With option 1 the result is raised to at least 24, so step 120 moves from 13 to 24 while step 60
// keeps its 25.
TEST(CountDimensions, StepSlotsFollowTheStepAndTheHourlyOption) {
  struct Case {
    int step;
    std::string basin_option_line;  // line 18 of the basin parameter file
    int slots;
  };
  // The last two rows use step 120 because 13 lies below 24: had option 3 or the unreadable text
  // been taken for option 1, the result would be 24.
  const std::vector<Case> cases = {
      {60, "    0    | IEVENT", 25},
      {7, "    0    | IEVENT", 206},
      {0, "    0    | IEVENT", 2},
      {-5, "    0    | IEVENT", 2},
      {2000, "    0    | IEVENT", 1},
      // The hourly option: 24 slots, but never fewer than the run's steps need.
      {60, "    1    | IEVENT", 25},
      {120, "    1    | IEVENT", 24},
      {0, "    1    | IEVENT", 24},
      {7, "    1    | IEVENT", 206},
      {2000, "    1    | IEVENT", 24},
      {120, "    3    | IEVENT", 13},
      // An option that is not a number applies no rule.
      {120, "  one    | IEVENT", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step) + ", line 18 \"" + c.basin_option_line + "\"");
    // A new directory for each case keeps files written by one case from reaching the next.
    TempDir dir;
    MasterFile m;
    m.step_minutes = c.step;
    write_minimal_basin(dir, m);
    // Written after the minimal basin so that it replaces the basin file that came with it; the
    // other way round the option line would be lost.
    dir.write("basin.bsn", basin_file(c.basin_option_line));
    EXPECT_EQ(count_in(dir)->dim.steps_per_day, c.slots);
  }
}

TEST(CountDimensions, BasinFileMissingOrShortLeavesTheStepRule) {
  // The empty string stands for the missing file and is turned into a removal below, not into an
  // empty file.
  for (const std::string& basin : {std::string(), filler_lines(17)}) {
    TempDir dir;
    MasterFile m;
    // Step 120 tells the two outcomes apart: 1440 / 120 + 1 = 13 without the option, 24 with it.
    m.step_minutes = 120;
    write_minimal_basin(dir, m);
    if (basin.empty())
      dir.remove("basin.bsn");
    else
      dir.write("basin.bsn", basin);
    EXPECT_EQ(count_in(dir)->dim.steps_per_day, 13);
  }
}

// Year slots are the simulated years plus two. The gauge count is the largest over the kinds of
// weather input, where each kind takes the greater of its stated count and files times gauges per
// file. Ten gauges per file are assumed when that number is missing, and the result is at least 1.
TEST(CountDimensions, YearSlotsAndGaugeCounts) {
  struct Case {
    const char* what;
    MasterFile m;
    int gauges;
  };
  // The entries are filled in one member at a time, so a case states just the fields that differ
  // from the defaults of MasterFile.
  std::vector<Case> cases(6);
  cases[0] = {"no gauges at all", MasterFile(), 1};
  cases[1].what = "precipitation count derived from 3 files of 10";
  cases[1].m.precip_files = 3;
  cases[1].gauges = 30;
  cases[2].what = "temperature: 2 files, gauges per file missing";
  cases[2].m.tmp_files = 2;
  cases[2].gauges = 20;
  cases[3].what = "wind count the largest";
  cases[3].m.precip_gauges = 4;
  cases[3].m.wind_gauges = 9;
  cases[3].gauges = 9;
  // The stated 5 loses to 3 files x 10 columns = 30, since the files can hold gauges beyond the
  // stated number.
  cases[4].what = "the files' columns reach beyond the stated count";
  cases[4].m.precip_gauges = 5;
  cases[4].m.precip_files = 3;
  cases[4].m.precip_per_file = 10;
  cases[4].gauges = 30;
  // The opposite of the case before: 2 files x 10 columns = 20, and the stated 25 wins.
  cases[5].what = "stated count above the files' columns";
  cases[5].m.tmp_gauges = 25;
  cases[5].m.tmp_files = 2;
  cases[5].m.tmp_per_file = 10;
  cases[5].gauges = 25;
  // Taken by non-const reference because the year count is set on the case's own master file
  // before it is written.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.m.years = 10;
    write_minimal_basin(dir, c.m);
    auto s = count_in(dir);
    // 10 years + 2 = 12. The gauge fields have no part in this, so the value is the same in each
    // case.
    EXPECT_EQ(s->dim.year_slots, 12);
    EXPECT_EQ(s->dim.max_gauges, c.gauges);
  }
}

// Pins the floor of each count when the configuration names no subbasin. Most of the counts that
// size tables stay at 1 or more, while the dated files, management operations and septic types may
// be 0.
TEST(CountDimensions, CommentOnlyConfigurationGivesTheMinimumCounts) {
  TempDir dir;
  MasterFile m;
  m.lines = 60;  // ends before the septic line
  write_minimal_basin(dir, m);
  // A command record with code 0 closes the list. The lines starting with an asterisk are passed
  // over and add no command.
  dir.write("basin.fig", "* nothing but comments\n* and a closing record\n" + command_record(0, 0, 0));
  auto s = count_in(dir);
  const ModelDimensions& d = s->dim;
  EXPECT_EQ(d.subbasin_count, 1);
  EXPECT_EQ(d.hru_count, 1);
  EXPECT_EQ(d.reach_count, 1);
  EXPECT_EQ(d.reservoir_count, 1);
  EXPECT_EQ(d.hru_group_count, 1);
  EXPECT_EQ(d.hydrograph_count, 2);
  EXPECT_EQ(d.dated_file_count, 0);
  EXPECT_EQ(d.max_mgt_ops, 0);  // no HRU line read
  // The floor is 2 even without plantings; otherwise the value is the highest number of plantings
  // in a management file plus one.
  EXPECT_EQ(d.max_rotation_plantings, 2);
  // Layer slots are the deepest profile plus 4, and with no soil file read the profile counts 0
  // layers.
  EXPECT_EQ(d.layer_slots, 4);
  EXPECT_EQ(d.septic_type_max_id, 0);
  // One more than the number of pesticides in use, here 0 + 1.
  EXPECT_EQ(d.pesticide_use_count, 1);
  for (int c : {d.subdaily_record_count, d.monthly_record_count, d.annual_record_count,
                d.daily_record_count, d.constant_record_count})
    EXPECT_EQ(c, 1);
}

// The end of the file serves as the closing record. What was read before it still counts: the
// route command writes to hydrograph 5, which gives 5 + 1 = 6 slots, and one reach gives a reach
// count of 2.
TEST(CountDimensions, ConfigurationEndingWithoutItsClosingRecordEndsTheList) {
  TempDir dir;
  write_minimal_basin(dir);
  // The last argument leaves out the closing record that configuration_file otherwise adds.
  dir.write("basin.fig", configuration_file({{1, 1, 1, "sub1.sub"}, {2, 5, 1, "r1.rte"}}, false));
  auto s = count_in(dir);
  EXPECT_EQ(s->dim.subbasin_count, 1);
  EXPECT_EQ(s->dim.reach_count, 2);
  EXPECT_EQ(s->dim.hydrograph_count, 6);
  dir.write("basin.fig", "");
  EXPECT_EQ(count_in(dir)->dim.hydrograph_count, 2);
}

// A table must have room for as many records as there are commands and for the highest record
// number. Numbers 1, 1, 2 give 3 through the command count; a single 7 gives 7 through the number.
// The monthly case with 4 and 1 expects 5, one above its highest number.
TEST(CountDimensions, RecordCommandsCoverTheirCountAndHighestNumber) {
  struct Case {
    int code;
    std::vector<int> numbers;
    int expected;
  };
  const std::vector<Case> cases = {
      {10, {7}, 7},  {10, {1, 1, 2}, 3}, {6, {1, 1, 2}, 3}, {7, {4, 1}, 5},
      {8, {2}, 2},   {11, {1, 3}, 3},    {13, {1, 1, 2}, 3}, {13, {0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    TempDir dir;
    write_minimal_basin(dir);
    std::vector<Command> commands = {{1, 1, 1, "sub1.sub"}};
    // The record number n is the third field. The hydrograph slot stays at 2 because it has no
    // bearing on the counts checked here.
    for (int n : c.numbers) commands.push_back({c.code, 2, n, "record.dat"});
    dir.write("basin.fig", configuration_file(commands));
    const ModelDimensions d = count_in(dir)->dim;
    // Picks the count that belongs to the command code; the last branch serves code 13, the one
    // remaining code in the table.
    const int got = c.code == 6    ? d.subdaily_record_count
                    : c.code == 7  ? d.monthly_record_count
                    : c.code == 8  ? d.annual_record_count
                    : c.code == 10 ? d.daily_record_count
                    : c.code == 11 ? d.constant_record_count
                                   : d.dated_file_count;
    EXPECT_EQ(got, c.expected);
  }
}

// Mixes commands with and without a further line. If the record after an add or aeration command
// were taken for its file line, the route command standing there would be lost and the reach count
// would fall below 3.
TEST(CountDimensions, EntityCommandsAndTheirExtraLines) {
  TempDir dir;
  write_minimal_basin(dir);
  // The configuration names this file in upper case, so the HRU count also depends on the name
  // being lower-cased before the file is opened.
  dir.write("sub2.sub", subbasin_file(3, {HruLine(), HruLine(), HruLine()}));
  // Every code that takes a further line has one; add (5) and aeration (12) have none, so
  // the record after them is a command again.
  dir.write("basin.fig",
            configuration_file({{1, 1, 1, "sub1.sub"},
                                {1, 2, 2, "SUB2.SUB"},
                                {5, 3, 1},
                                {2, 4, 1, "r1.rte"},
                                {12, 5, 4},
                                {2, 6, 2, "r2.rte"},
                                {3, 7, 1, "res1.res"},
                                {17, 8, 1, "grp.hrg"},
                                {17, 9, 2, "grp.hrg"},
                                {16, 10, 0},
                                {3, 11, 2, "res2.res"}}));
  const ModelDimensions d = count_in(dir)->dim;
  EXPECT_EQ(d.subbasin_count, 2);
  // One HRU from the minimal basin's sub1.sub plus three from sub2.sub.
  EXPECT_EQ(d.hru_count, 4);
  // Two route commands plus one; subbasins and reservoirs, by contrast, are counted without an
  // extra entry.
  EXPECT_EQ(d.reach_count, 3);
  EXPECT_EQ(d.reservoir_count, 2);
  EXPECT_EQ(d.hru_group_count, 3);
  // The highest hydrograph number used is 11, and one slot is added to it.
  EXPECT_EQ(d.hydrograph_count, 12);
}

// Without landscape routing the highest slot 12 plus one makes 13, and the two transfers and the
// save bring it to 16. Landscape routing adds six slots per subbasin: 16 + 6 x 5 = 46. The HRU
// groups then need at least two per subbasin, hence 10 for five.
TEST(CountDimensions, HydrographSlotsWithTransfersSavesAndLandscapeRouting) {
  struct Case {
    bool landscape;
    int subbasins;
    int slots;
    int groups_at_least;
  };
  for (const Case& c : {Case{false, 1, 16, 1}, Case{true, 5, 46, 10}}) {
    SCOPED_TRACE(c.landscape ? "landscape routing" : "no landscape routing");
    TempDir dir;
    write_minimal_basin(dir);
    HruLine h;
    h.routing = c.landscape ? 1 : 0;
    // The subbasin commands below share this one file, so a single HRU line switches the routing
    // on for each of them.
    dir.write("sub1.sub", subbasin_file(1, {h}));
    std::vector<Command> commands;
    for (int k = 1; k <= c.subbasins; ++k) commands.push_back({1, k, k, "sub1.sub"});
    commands.push_back({4, 1, 1, "transfer"});
    commands.push_back({4, 2, 1, "transfer"});
    // The add writes to slot 12, well above the subbasin numbers, which makes it the highest slot
    // in both cases.
    commands.push_back({5, 12, 1});
    commands.push_back({9, 12, 1, "out.sav"});
    dir.write("basin.fig", configuration_file(commands));
    const auto s = count_in(dir);
    EXPECT_EQ(s->dim.hydrograph_count, c.slots);
    EXPECT_GE(s->dim.hru_group_count, c.groups_at_least);
    // The counting pass leaves this flag behind in the state along with the dimensions.
    EXPECT_EQ(s->landscape_routing_seen, c.landscape ? 1 : 0);
  }
}

// The hydrograph count is the larger of two needs, the slots the commands write to and the rows of
// the command table. Here the rows decide, which a count made from slot numbers alone would miss.
TEST(CountDimensions, CommandTableHoldsEveryCommandRecord) {
  // Twenty adds into one slot: the table needs a row for each record, the closing one too.
  TempDir dir;
  write_minimal_basin(dir);
  std::vector<Command> commands = {{1, 1, 1, "sub1.sub"}};
  for (int k = 0; k < 20; ++k) commands.push_back({5, 2, 1});
  dir.write("basin.fig", configuration_file(commands));
  // 1 subbasin + 20 adds + 1 closing record = 22 rows, against a highest slot of 2.
  EXPECT_EQ(count_in(dir)->dim.hydrograph_count, 22);

  // Landscape routing puts four rows per subbasin behind the configured ones.
  HruLine h;
  // Any of the routing values used in these tests other than 0 turns landscape routing on; the
  // test before this one uses 1.
  h.routing = 2;
  dir.write("sub1.sub", subbasin_file(1, {h}));
  // Extends the same list, so the twenty adds are still in it. With the two further subbasins it
  // holds 23 commands, and the closing record makes 24.
  for (int k = 2; k <= 3; ++k) commands.push_back({1, k, k, "sub1.sub"});
  dir.write("basin.fig", configuration_file(commands));
  // Rows: 24 records + 4 x 3 - 1 internal = 35; slots: 3 + 1 + 6 x 3 = 22.
  EXPECT_EQ(count_in(dir)->dim.hydrograph_count, 35);
}

// HRU counts are summed over the subbasins, but layers, operations and plantings are maxima over
// the files of the individual HRUs. The largest values are spread over different HRUs here, so
// skipping one of them would change a result.
TEST(CountDimensions, HrusAreSummedAndEachHruFileIsCounted) {
  TempDir dir;
  write_minimal_basin(dir);
  HruLine a, b, c;
  b.soil = "  DEEP.SOL";  // names are lower-cased and left-adjusted before opening
  b.management = "rot.mgt";
  c.chemistry = "pest.chm";
  dir.write("sub1.sub", subbasin_file(2, {a, b}));
  dir.write("sub2.sub", subbasin_file(1, {c}));
  dir.write("deep.sol", soil_file({10, 200, 500, 800, 1200, 1500, 2000, 0}));
  dir.write("rot.mgt", management_file({operation_line(1, 1), operation_line(5), operation_line(1, 2)}));
  dir.write("pest.chm", chemistry_file({1}));
  dir.write("basin.fig", configuration_file({{1, 1, 1, "sub1.sub"}, {1, 2, 2, "sub2.sub"}}));
  const auto s = count_in(dir);
  EXPECT_EQ(s->dim.hru_count, 3);
  // The depths of deep.sol stop at the 0 after seven layers, and 7 + 4 = 11.
  EXPECT_EQ(s->dim.layer_slots, 11);
  // Three operation lines plus one. Two of them have the planting code 1, which gives 2 + 1 = 3
  // plantings.
  EXPECT_EQ(s->dim.max_mgt_ops, 4);
  EXPECT_EQ(s->dim.max_rotation_plantings, 3);
  // The flag is set through the chemistry file of the HRU in the second subbasin; the use count is
  // then that one pesticide plus one.
  EXPECT_EQ(s->pst_referenced_flag(1), 1);
  EXPECT_EQ(s->dim.pesticide_use_count, 2);
}

TEST(CountDimensions, SubbasinFileEndingAmongItsHruLinesVisitsTheHrusItHolds) {
  TempDir dir;
  write_minimal_basin(dir);
  HruLine deep;
  deep.soil = "deep.sol";
  dir.write("deep.sol", soil_file({100, 200, 300, 400, 500, 600, 700, 800}));
  dir.write("sub1.sub", subbasin_file(3, {HruLine()}));  // says 3, holds 1
  dir.write("sub2.sub", subbasin_file(1, {deep}));
  dir.write("basin.fig", configuration_file({{1, 1, 1, "sub1.sub"}, {1, 2, 2, "sub2.sub"}}));
  const auto s = count_in(dir);
  // The stated counts are summed, 3 + 1, not the HRU lines found.
  EXPECT_EQ(s->dim.hru_count, 4);
  EXPECT_EQ(s->dim.layer_slots, 12);  // the second subbasin's HRU was still read
}

// A profile ends at the first depth of 0.001 or less, and the slots are its layers plus 4: depths
// 300 and 1000 followed by 0.001 give 2 + 4 = 6, while 0.002 counts as a third layer and gives 7.
// A first depth of 0 or an empty row counts as ten layers, so 14.
TEST(CountDimensions, SoilLayerSlotsFollowTheSoilReader) {
  struct Case {
    const char* what;
    std::vector<double> depths;
    int slots;
  };
  std::vector<double> twenty_five;
  // Depths of 100, 200 and so on up to 2500, more than the sixteen of the next list, to show that
  // the count is not capped at either length.
  for (int k = 1; k <= 25; ++k) twenty_five.push_back(100.0 * k);
  std::vector<double> sixteen(twenty_five.begin(), twenty_five.begin() + 16);
  const std::vector<Case> cases = {
      {"six depths then blanks", {10, 100, 300, 600, 1000, 1500}, 10},
      {"six depths then zeros", {10, 100, 300, 600, 1000, 1500, 0, 0}, 10},
      {"twenty-five depths", twenty_five, 29},
      {"sixteen depths", sixteen, 20},
      {"a depth of 0.001 ends the profile", {300, 1000, 0.001, 1500}, 6},
      {"a depth just above 0.001 does not", {300, 1000, 0.002}, 7},
      // The soil reader gives a profile without a first depth ten layers.
      {"first depth 0", {0, 300, 1000}, 14},
      {"empty depth row", {}, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_minimal_basin(dir);
    dir.write("h1.sol", soil_file(c.depths));
    EXPECT_EQ(count_in(dir)->dim.layer_slots, c.slots);
  }
}

// Each line after the headers counts as an operation, blank or unreadable ones too, and one is
// added: 40 lines give 41. Plantings are the lines with code 1 plus one, but at least 2, so a file
// with one planting and a file with none both give 2.
TEST(CountDimensions, ManagementOperationsAndPlantings) {
  // Builds n operation lines, of which the first ones, as many as plantings says, have code 1 and
  // the rest code 3, which is not a planting.
  auto lines = [](int n, int plantings) {
    std::vector<std::string> ops;
    for (int k = 0; k < n; ++k) ops.push_back(operation_line(k < plantings ? 1 : 3, 1));
    return ops;
  };
  struct Case {
    const char* what;
    std::vector<std::string> ops;
    int max_ops;
    int plantings;
  };
  const std::vector<Case> cases = {
      {"header lines only", {}, 1, 2},
      {"40 lines, 3 plantings", lines(40, 3), 41, 4},
      {"no planting", lines(12, 0), 13, 2},
      {"blank lines count as operation lines", {operation_line(1, 1), "\n", "\n"}, 4, 2},
      {"1200 lines, all of them counted", lines(1200, 0), 1201, 2},
      {"a code that is not a number still counts the line", {" 05 01    0.000 xx    1\n"}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_minimal_basin(dir);
    dir.write("h1.mgt", management_file(c.ops));
    const auto s = count_in(dir);
    EXPECT_EQ(s->dim.max_mgt_ops, c.max_ops);
    EXPECT_EQ(s->dim.max_rotation_plantings, c.plantings);
  }
}

// The practice tables are sized by the longest practice file, at least 20 lines, whatever
// the management files hold.
TEST(CountDimensions, PracticeLinesFollowTheLongestPracticeFile) {
  // Twenty-five lines exceed the minimum of 20, so this list is the one that makes the tables
  // grow.
  const std::vector<int> long_list(25, 6);
  std::string with_blanks = practice_file(long_list);
  // The text goes in right after the title line and adds one empty line and one of blanks.
  // Counting them would give 27 instead of 25.
  with_blanks.insert(with_blanks.find('\n') + 1, "\n   \n");  // blank lines are no practice
  struct Case {
    const char* what;
    std::string first, second;  // practice files of the two HRUs ("": none named)
    int counted, slots;
  };
  const std::vector<Case> cases = {
      {"no practice file", "", "", 0, 20},
      {"short files", practice_file({1, 2, 3}), practice_file({6}), 3, 20},
      {"25 lines and blank lines in the second HRU", practice_file({1, 2, 3}), with_blanks, 25, 25},
      {"title only", "Conservation practices\n", "", 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_minimal_basin(dir);
    HruLine a, b;
    // An HRU without a practice file keeps the default name. The files are written below in either
    // case, but an empty one is then not referred to.
    if (!c.first.empty()) a.practices = "a.ops";
    if (!c.second.empty()) b.practices = "b.ops";
    dir.write("a.ops", c.first);
    dir.write("b.ops", c.second);
    dir.write("sub1.sub", subbasin_file(2, {a, b}));
    dir.write("h1.mgt", management_file({operation_line(1, 0), operation_line(5, 0)}));
    auto s = count_in(dir);
    // Two operation lines plus one; the 25 practice lines must not raise it.
    EXPECT_EQ(s->dim.max_mgt_ops, 3);
    // The count itself is kept without the minimum. The floor of 20 shows up in the tables that
    // the allocation creates from it.
    EXPECT_EQ(s->dim.max_practice_lines, c.counted);
    allocate_model_arrays(*s);
    EXPECT_EQ(s->ops_practice_code.count(1), c.slots);
    EXPECT_EQ(s->ops_waterway_n.count(1), c.slots);
    if (c.second.empty()) continue;
    // The practice reader then takes the file whole.
    s->current_hru = 2;
    s->files.open_named_input(FileRole::practice_file, 0, dir.path() + "/b.ops");
    read_practice_schedule_file(*s);
    // Row of the last practice line in b.ops: 25 for the long list, 1 for the file with the single
    // code 6. Finding code 6 in row 25 shows that the blank lines took up no rows and that the
    // table was large enough.
    const int last = c.counted == 25 ? 25 : 1;
    EXPECT_EQ(s->ops_practice_code(last, 2), 6);
  }
}

// A pesticide is flagged once however often it is named, by an operation with code 4 or 15 or by a
// soil chemistry file. The use count is the number of flags plus one, so pesticides 5 and 17 give
// 3.
TEST(CountDimensions, PesticidesInUseAreCountedOnce) {
  std::vector<int> all(300);
  for (int k = 0; k < 300; ++k) all[k] = k + 1;
  struct Case {
    const char* what;
    std::vector<std::string> ops1, ops2;
    std::vector<int> chemistry;
    std::vector<int> flagged;
  };
  const std::vector<Case> cases = {
      {"5 and 17 named", {operation_line(4, 5)}, {operation_line(4, 17)}, {}, {5, 17}},
      {"the same pesticide twice and by a continuous application",
       {operation_line(4, 8)}, {operation_line(15, 8)}, {8}, {8}},
      {"from the soil chemistry files", {}, {}, {3, 250}, {3, 250}},
      {"numbers outside the database flag nothing",
       {operation_line(4, 0), operation_line(4, 301)}, {operation_line(15, -2)}, {0, 999}, {}},
      {"other codes flag nothing", {operation_line(3, 5), operation_line(1, 6)}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_minimal_basin(dir);
    // The database lists the numbers 1 to 300, which sets the range of flags: 0, -2, 301 and 999
    // fall outside it and must be ignored without an error.
    dir.write("pest.dat", one_line_database(all, 3));
    HruLine h2;
    // Just the management file differs, so operations from two separate files meet in the same set
    // of flags.
    h2.management = "h2.mgt";
    dir.write("sub1.sub", subbasin_file(2, {HruLine(), h2}));
    dir.write("h1.mgt", management_file(c.ops1));
    dir.write("h2.mgt", management_file(c.ops2));
    dir.write("h1.chm", chemistry_file(c.chemistry));
    const auto s = count_in(dir);
    ASSERT_EQ(s->dim.pesticide_max_id, 300);
    // Checked with ASSERT because the loop below indexes the flags up to 250; with a shorter array
    // those reads would go out of range.
    ASSERT_EQ(s->pst_referenced_flag.count(1), 300);
    // The exact count also catches flags set by mistake, which the loop over the expected numbers
    // would not notice.
    EXPECT_EQ(s->dim.pesticide_use_count, static_cast<int>(c.flagged.size()) + 1);
    for (int p : c.flagged) EXPECT_EQ(s->pst_referenced_flag(p), 1) << "pesticide " << p;
  }
}

// The chemistry file may be missing or end early without an input error. In the third text, 3 and
// 4 are valid pesticide numbers but stand on the first two lines, ahead of the pesticide lines, so
// they flag nothing.
TEST(CountDimensions, ChemistryFileWithoutPesticideLinesFlagsNothing) {
  for (const std::string& chm : {std::string(), filler_lines(11), std::string("   3\n   4\n")}) {
    TempDir dir;
    write_minimal_basin(dir);
    dir.write("pest.dat", one_line_database({1, 2, 3, 4}, 3));
    if (chm.empty())
      dir.remove("h1.chm");
    else
      dir.write("h1.chm", chm);
    EXPECT_EQ(count_in(dir)->dim.pesticide_use_count, 1);
  }
}

// The result is the highest record number, not the last one or the number of records: tillage
// gives 44 although record 3 follows it. Incomplete records at the end of a file, plant 40 and
// urban 9, are left out.
TEST(CountDimensions, DatabaseHighestRecordNumbers) {
  TempDir dir;
  write_minimal_basin(dir);
  std::string plants = plant_database({3, 12, 7});
  plants += "  40  LAST  5\n" + filler_lines(3, "  1.0  2.0");  // a record of 4 lines
  dir.write("plant.dat", plants);
  dir.write("till.dat", one_line_database({1, 2, 44, 3}, 4));
  dir.write("pest.dat", one_line_database({2, 9}, 3) + "   \n");
  // The unreadable line is passed over and reading goes on, so record 6 behind it is still found.
  dir.write("fert.dat", one_line_database({5}, 4) + "  xx unreadable\n" + one_line_database({6}, 4));
  dir.write("urban.dat", urban_database({1, 2}) + "  9 LAST only one line\n");
  const ModelDimensions d = count_in(dir)->dim;
  EXPECT_EQ(d.plant_max_id, 12);
  EXPECT_EQ(d.tillage_max_id, 44);
  EXPECT_EQ(d.pesticide_max_id, 9);
  EXPECT_EQ(d.fertilizer_max_id, 6);
  EXPECT_EQ(d.urban_max_id, 2);
}

// The plant records are counted as the plant reader takes them: each read of values runs on
// over blank lines, so a blank line between records or a record's values spread over two
// lines do not shift the records that follow.
TEST(CountDimensions, PlantRecordsAreCountedAsThePlantReaderReadsThem) {
  const std::string p3 = plant_database({3});
  const std::string p12 = plant_database({12});
  std::string spread = plant_database({12});  // line 2 of the record split in two
  // With a length of 0 replace removes nothing; it inserts a line break in front of these values,
  // so the read that takes them has to continue on the following line.
  spread.replace(spread.find("  0.05  0.50"), 0, "\n");
  struct Case {
    const char* what;
    std::string text;
    int highest;
  };
  // Each text has 12 as its highest complete record. In the last one, the 60 characters kept of
  // record 40 do not make a whole record, so 40 must not count.
  const std::vector<Case> cases = {
      {"a blank line between records", p3 + "\n" + p12, 12},
      {"blank lines before the first record and between", "\n\n" + p3 + "\n\n" + p12 + plant_database({7}), 12},
      {"values of a read on two lines", p3 + spread, 12},
      {"a record cut short after a blank line", p12 + "\n" + plant_database({40}).substr(0, 60), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_minimal_basin(dir);
    dir.write("plant.dat", c.text);
    auto s = count_in(dir);
    EXPECT_EQ(s->dim.plant_max_id, c.highest);
    // The plant reader then stores every record of the file within the tables.
    allocate_model_arrays(*s);
    s->files.open_named_input(FileRole::plant_database, 0, dir.path() + "/plant.dat");
    read_plant_database(*s);
    // Reading the code back at the highest number proves two things: the table has that row, and
    // the reader found the record's first line where the counting pass did.
    EXPECT_EQ(s->plt_code(c.highest).str(), "PLNT");
  }
  // Beyond the capacity, after a blank line: refused at the record's first line.
  TempDir dir;
  write_minimal_basin(dir);
  dir.write("plant.dat", p3 + "\n" + plant_database({5001}));
  try {
    count_in(dir);
    ADD_FAILURE() << "no input error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 7) << e.what();
    EXPECT_NE(e.message().find("5001"), std::string::npos) << e.what();
  }
}

// A database that yields no record still gets a highest number of 1. The four ways to get there
// are a missing file, an unnamed one, an empty one and one whose first record is numbered 0.
TEST(CountDimensions, MissingOrEmptyDatabasesGiveOneRecord) {
  TempDir dir;
  MasterFile m;
  m.tillage = "";  // not named
  write_minimal_basin(dir, m);
  dir.remove("plant.dat");
  dir.write("pest.dat", "");
  dir.write("urban.dat", "   0 URBN ends at once\n\n");
  const ModelDimensions d = count_in(dir)->dim;
  EXPECT_EQ(d.plant_max_id, 1);
  EXPECT_EQ(d.tillage_max_id, 1);
  EXPECT_EQ(d.pesticide_max_id, 1);
  EXPECT_EQ(d.urban_max_id, 1);
}

TEST(CountDimensions, RecordNumbersAboveTheTableCapacity) {
  // Among the records the reader stores, a number beyond the table is an input error.
  {
    TempDir dir;
    write_minimal_basin(dir);
    // Record 201 is on the second line, one record to a line, which is the line the error must
    // name.
    dir.write("fert.dat", one_line_database({1, 201}, 4));
    try {
      count_in(dir);
      FAIL() << "no error";
    } catch (const InputError& e) {
      EXPECT_NE(e.file().find("fert.dat"), std::string::npos);
      EXPECT_EQ(e.line(), 2);
      EXPECT_NE(e.message().find("201"), std::string::npos);
    }
  }
  // After the record numbered 0 the reader stores nothing more; such lines are not counted.
  {
    TempDir dir;
    write_minimal_basin(dir);
    dir.write("fert.dat", one_line_database({1, 4, 0, 2012, 7}, 4));
    // Behind the 0, the number 2012 is neither counted nor an error, while 7 lies within the table
    // and still lifts the result from 4 to 7.
    EXPECT_EQ(count_in(dir)->dim.fertilizer_max_id, 7);
  }
}

TEST(CountDimensions, SepticDatabase) {
  struct Case {
    const char* what;
    int cio_lines;
    std::string line78;
    std::string file;  // "" = not written
    int expected;
  };
  const std::vector<Case> cases = {
      {"empty line 78", 85, "", "", 0},
      {"file.cio of 60 lines", 60, "", "", 0},
      {"blank name", 85, "             ", "", 0},
      {"named, four title lines and no records", 85, "SEPTWQ.DAT", filler_lines(4), 1},
      {"named with records", 85, "  septwq.dat", septic_database({3, 1}), 3},
      {"named with a record cut short", 78, "septwq.dat", septic_database({2}) + "  9 LAST\n    1.0\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MasterFile m;
    m.lines = c.cio_lines;
    m.septic = c.line78;
    write_minimal_basin(dir, m);
    if (!c.file.empty()) dir.write("septwq.dat", c.file);
    EXPECT_EQ(count_in(dir)->dim.septic_type_max_id, c.expected);
  }
}

// Calls the counting function directly on a state whose directory has been set, without the
// count_in helper the other tests use.
TEST(CountDimensions, PlainCallCountsInTheRunDirectory) {
  TempDir dir;
  MasterFile m;
  m.years = 3;
  write_minimal_basin(dir, m);
  auto s = std::make_unique<State>();
  s->files.set_directory(dir.path());
  count_model_dimensions(*s);
  EXPECT_EQ(s->dim.year_slots, 5);
  EXPECT_EQ(s->dim.hru_count, 1);
  // The soil file of the minimal basin has two layers, and 2 + 4 = 6.
  EXPECT_EQ(s->dim.layer_slots, 6);
  EXPECT_EQ(s->dim.max_mgt_ops, 1);
}

// One faulty input and the error expected from it. The file and text fields describe the fault;
// named and line say where it must be reported, which can be another file: a missing configuration
// is reported in basin.fig, a blank configuration name in file.cio.
struct ErrorCase {
  const char* what;
  std::string file;     // written over the minimal basin's file ("" with text "": removed)
  std::string text;
  std::string named;    // the file the error names
  int line;             // the line it names
  std::string value;    // text the message holds
  // The default lets the cases that need no second file leave this member out of their braces.
  std::vector<std::pair<std::string, std::string>> more = {};  // further files written first
};

TEST(CountDimensions, InputErrorsNameTheFileTheLineAndTheValue) {
  MasterFile bad_years;
  bad_years.raw[8] = "   ten    | NBYR";
  MasterFile bad_gauges;
  bad_gauges.raw[26] = "  2.5    | NSTOT";
  MasterFile short_master;
  // The pass needs at least 53 lines of file.cio, so the error falls on the first missing line.
  short_master.lines = 52;
  MasterFile blank_configuration;
  blank_configuration.configuration = "";
  MasterFile directory_configuration;
  directory_configuration.configuration = "tree";
  std::string bad_soil = soil_file({300, 1000});
  // Puts two letters O in place of the zeros. The length of six characters stays the same, so the
  // columns of the other depths do not move.
  bad_soil.replace(bad_soil.find("300.00"), 6, "3OO.00");

  const std::vector<ErrorCase> cases = {
      {"file.cio missing", "file.cio", "", "file.cio", 1, "end of file"},
      {"file.cio of 52 lines", "file.cio", short_master.text(), "file.cio", 53, "end of file"},
      {"unreadable year count", "file.cio", bad_years.text(), "file.cio", 8, "\"ten\""},
      {"unreadable gauge count", "file.cio", bad_gauges.text(), "file.cio", 26, "\"2.5\""},
      {"blank configuration name", "file.cio", blank_configuration.text(), "file.cio", 7, "blank"},
      {"configuration a directory", "file.cio", directory_configuration.text(), "file.cio", 7,
       "directory: tree"},
      {"configuration missing", "basin.fig", "", "basin.fig", 1, "end of file"},
      {"subbasin command without its file line", "basin.fig", command_record(1, 1, 1),
       "basin.fig", 2, "end of file"},
      {"unreadable command field", "basin.fig", " subbasin      1     x     1\n", "basin.fig", 1,
       "\"     x\""},
      {"subbasin file of 60 lines", "sub1.sub", filler_lines(52) + value_line(1) + filler_lines(7),
       "sub1.sub", 61, "end of file"},
      {"unreadable HRU count", "sub1.sub", filler_lines(52) + "  1.5   | HRUTOT\n", "sub1.sub", 53,
       "\"1.5\""},
      {"HRU count below 0", "sub1.sub", subbasin_file(-2, {}), "sub1.sub", 53, "-2"},
      {"soil file of 7 lines", "h1.sol", filler_lines(7), "h1.sol", 8, "end of file"},
      {"unreadable depth", "h1.sol", bad_soil, "h1.sol", 8, "3OO.00"},
      {"management file of 29 lines", "h1.mgt", filler_lines(29), "h1.mgt", 30, "end of file"},
      {"blank soil file name", "sub1.sub", subbasin_file(1, {HruLine{"h1.mgt", "", "h1.chm", 0}}),
       "sub1.sub", 62, "blank"},
      // HRU counts are summed in 64 bits: the subbasin that takes the sum beyond an int is named.
      {"HRU count beyond an int", "sub1.sub", subbasin_file(2147483647, {HruLine()}), "sub1.sub", 53,
       "2147483647"},
      {"HRU counts whose sum is beyond an int", "sub2.sub", subbasin_file(2147483646, {HruLine()}),
       "sub2.sub", 53, "2147483646 (2147483647 HRUs in all)",
       {{"basin.fig", configuration_file({{1, 1, 1, "sub1.sub"}, {1, 2, 2, "sub2.sub"}})}}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_minimal_basin(dir);
    // These go in before the faulty file, so the fault itself is written last and cannot be
    // overwritten by them.
    for (const auto& [name, text] : c.more) dir.write(name, text);
    std::filesystem::create_directory(dir.path() + "/tree");  // for the case that names it
    if (c.text.empty())
      dir.remove(c.file);
    else
      dir.write(c.file, c.text);
    try {
      count_in(dir);
      ADD_FAILURE() << "no input error";
    } catch (const InputError& e) {
      const std::string& f = e.file();
      // Compares just the end of the path, since the temporary directory in front of it varies.
      // The min keeps the start position from wrapping below zero when the reported name is
      // shorter than the expected one; substr would then throw.
      EXPECT_EQ(f.substr(f.size() - std::min(f.size(), c.named.size())), c.named) << e.what();
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.message().find(c.value), std::string::npos) << e.what();
    }
  }
}

TEST(CountDimensions, NamedSepticDatabaseMustBeThereWithItsTitleLines) {
  struct Case {
    const char* what;
    // Needed because the missing and the empty file both have an empty text.
    bool present;
    std::string text;
    int line;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"missing", false, "", 0, "the septic database named on line 78 of file.cio does not exist"},
      {"empty", true, "", 1, "end of file where a line is required"},
      {"three title lines", true, filler_lines(3), 4, "end of file where a line is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MasterFile m;
    m.septic = "septwq.dat";
    write_minimal_basin(dir, m);
    if (c.present) dir.write("septwq.dat", c.text);
    try {
      count_in(dir);
      ADD_FAILURE() << "no input error";
    } catch (const InputError& e) {
      EXPECT_NE(e.file().find("septwq.dat"), std::string::npos);
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

// Runs the counting pass and the allocation in the order a run needs them: the arrays take their
// extents from the counts, and what the pass recorded in the state must survive.
TEST(CountDimensions, CountsSizeTheAllocation) {
  TempDir dir;
  write_minimal_basin(dir);
  dir.write("sub1.sub", subbasin_file(2, {HruLine(), HruLine()}));
  auto s = count_in(dir);
  allocate_model_arrays(*s);
  // Two HRU lines in sub1.sub give an array of two entries.
  EXPECT_EQ(s->hru_subbasin.count(1), 2);
  EXPECT_EQ(s->landscape_routing_seen, 0);
  EXPECT_EQ(s->pst_referenced_flag.count(1), 1);  // untouched by the allocation
}

}  // namespace
}  // namespace zelm::test
