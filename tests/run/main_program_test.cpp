#include "run/main_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/errors.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// What the fake master control reader leaves in the run settings.
struct Settings {
  // Keep the order of these five fields: the pass plan table fills them by position, so {1, 5, 4,
  // 0, 0} means variant 1, five forecast passes, set-up code 4 and no forecast date.
  int run_variant = 0;
  int run_forecast_passes = 1;
  int run_setup_only_code = 0;
  int run_forecast_year = 0;
  int run_forecast_day = 0;
};

// Runs the program with every operation replaced by one that records its name.
struct TracedRun {
  std::vector<std::string> trace;
  // Gets one entry per restore, so its length tells how many restores ran as well as when.
  std::vector<int> pass_at_restore;
  std::unique_ptr<State> state = std::make_unique<State>();
  // Starts at a value that no test expects, so a run that was not made cannot pass for status 0.
  // Tests that call run_program themselves leave it untouched.
  int status = -1;

  RunOperations operations(const Settings& set) {
    RunOperations ops;
    // The inner lambda keeps the bare name pointer, which is sound because the names passed in are
    // string literals.
    auto rec = [this](const char* name) {
      return [this, name](State&) { trace.emplace_back(name); };
    };
    // The small dimensions must be in place here because the next step really allocates by them.
    // The whole of dim is assigned first; zeroing the counts before that would be undone by the
    // assignment.
    ops.count_model_dimensions = [this](State& s) {
      trace.emplace_back("count_model_dimensions");
      s.dim = testing::unit_dimensions();
      // No record files.
      s.dim.subdaily_record_count = s.dim.monthly_record_count = s.dim.annual_record_count = 0;
      s.dim.daily_record_count = s.dim.constant_record_count = 0;
      s.dim.max_mgt_ops = 0;
    };
    ops.allocate_model_arrays = [this](State& s) {
      trace.emplace_back("allocate_model_arrays");
      allocate_model_arrays(s);
    };
    // The settings are captured by value because callers pass a temporary Settings{} that is gone
    // before run_program calls this.
    ops.read_master_control_file = [this, set](State& s) {
      trace.emplace_back("read_master_control_file");
      s.run_variant = set.run_variant;
      s.run_forecast_passes = set.run_forecast_passes;
      s.run_setup_only_code = set.run_setup_only_code;
      s.run_forecast_year = set.run_forecast_year;
      s.run_forecast_day = set.run_forecast_day;
    };
    ops.read_basin_parameters = rec("read_basin_parameters");
    ops.read_stream_quality_parameters = rec("read_stream_quality_parameters");
    ops.read_forecast_weather_statistics = rec("read_forecast_weather_statistics");
    ops.read_plant_database = rec("read_plant_database");
    ops.read_tillage_database = rec("read_tillage_database");
    ops.read_pesticide_database = rec("read_pesticide_database");
    ops.read_fertilizer_database = rec("read_fertilizer_database");
    ops.read_urban_database = rec("read_urban_database");
    ops.read_septic_database = rec("read_septic_database");
    ops.read_land_use_update_schedule = rec("read_land_use_update_schedule");
    ops.read_watershed_configuration = rec("read_watershed_configuration");
    ops.read_atmospheric_deposition_file = rec("read_atmospheric_deposition_file");
    ops.initialize_derived_parameters = rec("initialize_derived_parameters");
    ops.write_run_setup_summary = rec("write_run_setup_summary");
    ops.write_input_summary_tables = rec("write_input_summary_tables");
    ops.open_measured_weather_files = rec("open_measured_weather_files");
    ops.write_output_file_headers = rec("write_output_file_headers");
    ops.save_initial_state = rec("save_initial_state");
    // The pass number becomes part of the entry, as in "step_through_years_and_days 2", so a trace
    // comparison also checks the numbering of passes.
    ops.step_through_years_and_days = [this](State& s) {
      trace.push_back("step_through_years_and_days " + std::to_string(s.pass_number));
    };
    ops.check_water_balance_closure = rec("check_water_balance_closure");
    ops.finish_run_averages = rec("finish_run_averages");
    ops.write_pesticide_summary = rec("write_pesticide_summary");
    ops.restore_initial_state = [this](State& s) {
      trace.emplace_back("restore_initial_state");
      pass_at_restore.push_back(s.pass_number);
    };
    return ops;
  }

  void run(const Settings& set) {
    state->files.capture_console();
    status = run_program(*state, operations(set));
  }

  // Counts entries that begin with the name, since the yearly loop's entries end in a pass number.
  // A name that is the beginning of another step's name would count both.
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& t : trace) n += t.rfind(name, 0) == 0;
    return n;
  }
};

// Holds the steps of a run without a forecast date. The forecast statistics reader and the saving
// of the initial state are left out because they depend on the settings.
const std::vector<std::string> startup_order = {
    "count_model_dimensions",         "allocate_model_arrays",
    "read_master_control_file",       "read_basin_parameters",
    "read_stream_quality_parameters", "read_plant_database",
    "read_tillage_database",          "read_pesticide_database",
    "read_fertilizer_database",       "read_urban_database",
    "read_septic_database",           "read_land_use_update_schedule",
    "read_watershed_configuration",   "read_atmospheric_deposition_file",
    "initialize_derived_parameters",  "write_run_setup_summary",
    "write_input_summary_tables",     "open_measured_weather_files",
    "write_output_file_headers",
};

const std::vector<std::string> pass_steps(int p) {
  return {"step_through_years_and_days " + std::to_string(p), "check_water_balance_closure",
          "finish_run_averages", "write_pesticide_summary"};
}

// With the default settings no statistics, save or restore may appear. Comparing whole vectors
// catches an extra, missing or swapped step alike.
TEST(MainProgram, OnePassRunsTheStartUpStepsInOrderThenThePass) {
  TracedRun r;
  r.run(Settings{});
  std::vector<std::string> expected = startup_order;
  for (const auto& step : pass_steps(1)) expected.push_back(step);
  EXPECT_EQ(r.trace, expected);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.state->pass_number, 1);
}

TEST(MainProgram, TwoPassModeSavesOnceAndRestoresBetweenThePasses) {
  TracedRun r;
  Settings set;
  set.run_variant = 1;
  set.run_forecast_passes = 5;  // ignored in the two-pass mode
  r.run(set);
  std::vector<std::string> expected = startup_order;
  expected.push_back("save_initial_state");
  for (const auto& step : pass_steps(1)) expected.push_back(step);
  expected.push_back("restore_initial_state");
  for (const auto& step : pass_steps(2)) expected.push_back(step);
  EXPECT_EQ(r.trace, expected);
  // The restore runs while pass_number still names the pass just finished.
  EXPECT_EQ(r.pass_at_restore, std::vector<int>{1});
  // The last pass was traced as number 2, yet the number must stand at 1 again once the run
  // returns.
  EXPECT_EQ(r.state->pass_number, 1);
}

// Variant 1 gives two passes whatever the forecast count; the other variants shown give the
// forecast count, but at least one. Restores fall between passes, so {2, 3, 0, 0, 0} expects 3
// passes, 1 save and 2 restores.
TEST(MainProgram, PassPlanByModeAndForecastPasses) {
  const struct {
    Settings set;
    int passes, saves, restores;
  } cases[] = {
      {{1, 5, 0, 0, 0}, 2, 1, 1},
      {{1, 1, 0, 0, 0}, 2, 1, 1},  // two-pass mode saves even with one forecast pass
      {{2, 3, 0, 0, 0}, 3, 1, 2},
      {{0, 1, 0, 0, 0}, 1, 0, 0},
      {{0, 0, 0, 0, 0}, 1, 0, 0},
      {{0, 4, 0, 0, 0}, 4, 1, 3},
      {{1, 5, 4, 0, 0}, 0, 1, 0},  // set-up only: the save happens, no pass runs
      {{0, 1, 4, 0, 0}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TracedRun r;
    r.run(c.set);
    SCOPED_TRACE("variant " + std::to_string(c.set.run_variant) + " forecast passes " +
                 std::to_string(c.set.run_forecast_passes) + " setup code " +
                 std::to_string(c.set.run_setup_only_code));
    EXPECT_EQ(r.count("step_through_years_and_days"), c.passes);
    EXPECT_EQ(r.count("check_water_balance_closure"), c.passes);
    EXPECT_EQ(r.count("write_pesticide_summary"), c.passes);
    EXPECT_EQ(r.count("save_initial_state"), c.saves);
    EXPECT_EQ(r.count("restore_initial_state"), c.restores);
    // Holds for the set-up only rows too: a run without a pass still ends as a success with the
    // completion line.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.state->files.console().text().find(" Execution successfully completed \n"),
              std::string::npos);
  }
}

// Both the year and the day must be above zero: {2005, 0} and {0, 100} each lack one half of the
// date and skip the reader.
TEST(MainProgram, ForecastStatisticsAreReadOnlyWithAForecastDate) {
  const struct {
    int year, day;
    bool read;
  } cases[] = {{2005, 100, true}, {0, 100, false}, {2005, 0, false}, {-1, -1, false}};
  for (const auto& c : cases) {
    TracedRun r;
    Settings set;
    set.run_forecast_year = c.year;
    set.run_forecast_day = c.day;
    r.run(set);
    EXPECT_EQ(r.count("read_forecast_weather_statistics"), c.read ? 1 : 0) << c.year << "/" << c.day;
    if (c.read) {
      // Between the stream quality file and the plant database.
      auto at = [&](const std::string& n) {
        return std::find(r.trace.begin(), r.trace.end(), n) - r.trace.begin();
      };
      EXPECT_EQ(at("read_forecast_weather_statistics"), at("read_stream_quality_parameters") + 1);
      EXPECT_EQ(at("read_plant_database"), at("read_forecast_weather_statistics") + 1);
    }
  }
}

TEST(MainProgram, ConsoleShowsTheBannerAndTheCompletionLine) {
  TracedRun r;
  r.run(Settings{});
  const std::string& out = r.state->files.console().text();
  // Four banner lines of 38 characters, the first preceded by one blank.
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits at newlines and drops text after the last one, so lines.back() is the last finished
  // line.
  for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(out.substr(start, nl - start));
  // Eight is four banner lines, the reading line, a blank, then a second blank and the completion
  // line. The assertion also guards the indexing below.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0].size(), 39u);
  EXPECT_EQ(lines[0][0], ' ');
  for (int i = 1; i < 4; ++i) EXPECT_EQ(lines[i].size(), 38u) << i;
  EXPECT_NE(lines[0].find("ZELM"), std::string::npos);
  EXPECT_EQ(lines[4], " Program reading from file.cio . . . executing");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines.back(), " Execution successfully completed ");
  EXPECT_EQ(r.state->program_id.str(), "ZELM Dec 3 2012    VER 2012/Rev 583");
  // The text compared above has 35 characters, while size() reports the fixed width of 80; str()
  // leaves out the padding at the end.
  EXPECT_EQ(r.state->program_id.size(), 80u);
}

TEST(MainProgram, AnInputErrorEndsTheRunWithItsMessageAndNonZeroStatus) {
  TracedRun r;
  RunOperations ops = r.operations(Settings{});
  // Overwrites the recorder, so this step leaves no entry in the trace when it throws.
  ops.read_plant_database = [](State&) { throw InputError("plant.dat", 12, "bad record"); };
  r.state->files.capture_console();
  int status = run_program(*r.state, ops);
  EXPECT_NE(status, 0);
  const std::string& out = r.state->files.console().text();
  EXPECT_NE(out.find("plant.dat"), std::string::npos);
  EXPECT_NE(out.find("12"), std::string::npos);
  EXPECT_EQ(out.find("Execution successfully completed"), std::string::npos);
  // Tillage comes directly after plants in the start-up order, so a count of zero shows that the
  // run stopped at the failing step.
  EXPECT_EQ(r.count("read_tillage_database"), 0);
  EXPECT_EQ(r.count("step_through_years_and_days"), 0);
}

TEST(MainProgram, AnyExceptionEndsTheRunWithOneMessageLineAndStatus1) {
  struct Case {
    const char* what;
    std::function<void(State&)> op;
    const char* message;  // the console's last line
  };
  // The line break in "first\nsecond" has to come out as a blank, which keeps the message on one
  // line. The thrown 42 carries no text of its own, hence the fixed wording for an unknown type.
  const std::vector<Case> cases = {
      {"a fault of the program", [](State&) { throw std::logic_error("no input file is open"); },
       "Program fault, the run stops: no input file is open"},
      {"memory running out while reading", [](State&) { throw std::bad_alloc(); },
       "Out of memory: the run cannot go on"},
      {"a text of two lines", [](State&) { throw std::runtime_error("first\nsecond"); },
       "Program fault, the run stops: first second"},
      {"not a standard exception", [](State&) { throw 42; },
       "Program fault, the run stops: an exception of unknown type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TracedRun r;
    RunOperations ops = r.operations(Settings{});
    ops.read_watershed_configuration = c.op;
    r.state->files.capture_console();
    EXPECT_EQ(run_program(*r.state, ops), 1);
    const std::string& out = r.state->files.console().text();
    const std::string last = std::string(c.message) + "\n";
    // Must stop the test if the output is too short: the unsigned subtraction in the next check
    // would wrap, and substr would throw.
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last) << out;
    // The message is the only line after the banner's blank line.
    EXPECT_EQ(out.rfind("\n\n" + last), out.size() - last.size() - 2) << out;
    EXPECT_EQ(out.find("Execution successfully completed"), std::string::npos);
    EXPECT_EQ(r.count("read_atmospheric_deposition_file"), 0);
  }
}

// The subbasin label is five characters wide and the sequence label four, padded with zeros on the
// left. A number too long for its width is not cut: 100000 needs six digits and becomes five
// asterisks.
TEST(MainProgram, HruLabelsCarrySubbasinAndSequenceWithLeadingZeros) {
  const struct {
    int subbasin, seq;
    const char* sub_text;
    const char* seq_text;
  } cases[] = {
      {7, 12, "00007", "0012"},
      {1, 1, "00001", "0001"},
      {99999, 9999, "99999", "9999"},
      {100000, 10000, "*****", "****"},
  };
  State s;
  // The four arrays must be allocated before build_hru_labels runs, as no start-up step does it
  // here.
  s.hru_subbasin.allocate("hru_subbasin", {Extent(4)}, 0);
  s.hru_sub_seq.allocate("hru_sub_seq", {Extent(4)}, 0);
  s.hru_id_sub_text.allocate("hru_id_sub_text", {Extent(4)}, Text5());
  s.hru_id_seq_text.allocate("hru_id_seq_text", {Extent(4)}, Text4());
  // HRU arrays count from 1 and the case table from 0, hence the j - 1.
  for (int j = 1; j <= 4; ++j) {
    s.hru_subbasin(j) = cases[j - 1].subbasin;
    s.hru_sub_seq(j) = cases[j - 1].seq;
  }
  build_hru_labels(s);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(s.hru_id_sub_text(j).view(), cases[j - 1].sub_text) << j;
    EXPECT_EQ(s.hru_id_seq_text(j).view(), cases[j - 1].seq_text) << j;
  }
}

}  // namespace
}  // namespace zelm
