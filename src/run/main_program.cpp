/*
 * Drives a simulation from the banner to the exit status by calling the members of RunOperations
 * in turn on one State. The operations return nothing, so each stage finds its data in what
 * earlier stages left in that State, and the order of the calls matters. Once the start-up calls
 * are done and the HRU labels built, run_passes repeats the time loop and its closing summaries as
 * often as plan_passes says. An exception from any stage ends up in run_program's handlers, which
 * let end_on_error report it, close the files and give status 1.
 */
#include "run/main_program.hpp"

#include <exception>
#include <new>
#include <string>

#include "input/startup_readers.hpp"
#include "io/errors.hpp"
#include "io/format.hpp"
#include "io/messages.hpp"
#include "output/run_summaries.hpp"
#include "run/passes.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {

// The zelm:: prefix is needed: inside the parentheses a bare name would mean the member itself,
// which would then be initialized from itself instead of from the free function.
RunOperations::RunOperations()
    : count_model_dimensions(zelm::count_model_dimensions),
      allocate_model_arrays(zelm::allocate_model_arrays),
      read_master_control_file(zelm::read_master_control_file),
      read_basin_parameters(zelm::read_basin_parameters),
      read_stream_quality_parameters(zelm::read_stream_quality_parameters),
      read_forecast_weather_statistics(zelm::read_forecast_weather_statistics),
      read_plant_database(zelm::read_plant_database),
      read_tillage_database(zelm::read_tillage_database),
      read_pesticide_database(zelm::read_pesticide_database),
      read_fertilizer_database(zelm::read_fertilizer_database),
      read_urban_database(zelm::read_urban_database),
      read_septic_database(zelm::read_septic_database),
      read_land_use_update_schedule(zelm::read_land_use_update_schedule),
      read_watershed_configuration(zelm::read_watershed_configuration),
      read_atmospheric_deposition_file(zelm::read_atmospheric_deposition_file),
      initialize_derived_parameters(zelm::initialize_derived_parameters),
      write_run_setup_summary(zelm::write_run_setup_summary),
      write_input_summary_tables(zelm::write_input_summary_tables),
      open_measured_weather_files(zelm::open_measured_weather_files),
      write_output_file_headers(zelm::write_output_file_headers),
      save_initial_state(zelm::save_initial_state),
      step_through_years_and_days(zelm::step_through_years_and_days),
      check_water_balance_closure(zelm::check_water_balance_closure),
      finish_run_averages(zelm::finish_run_averages),
      write_pesticide_summary(zelm::write_pesticide_summary),
      restore_initial_state(zelm::restore_initial_state) {}

namespace {

constexpr const char* program_identifier = "ZELM Dec 3 2012    VER 2012/Rev 583";

// Four lines of 38 characters with the names centred; the first preceded by one blank.
constexpr const char* banner_lines[4] = {"ZELM", "River Basin Simulation Model", "VER 2012/Rev 583",
                                         "Daily time step, HRU based"};

void write_banner(TextOutput& console) {
  std::string out = " ";
  for (const char* text : banner_lines) {
    std::string_view t(text);
    // An odd remainder puts the extra blank on the right. "ZELM" has 4 characters, so it gets 17
    // blanks on each side. The subtraction is unsigned, so a banner text may not exceed 38
    // characters.
    std::size_t left = (38 - t.size()) / 2;
    out.append(left, ' ');
    out.append(t);
    out.append(38 - left - t.size(), ' ');
    out.push_back('\n');
  }
  console.put(out);
  console.line(msg::reading_line);
  console.line("");
  console.flush();
}

void run_passes(State& s, const RunOperations& ops) {
  const PassPlan plan = plan_passes(s.run_variant, s.run_forecast_passes);
  if (plan.save_initial_state) ops.save_initial_state(s);
  // Code 4 ends the run before any pass, yet run_program still closes the files, prints the
  // completion line and returns 0.
  if (s.run_setup_only_code == 4) return;
  s.pass_number = 1;
  for (int p = 1; p <= plan.pass_count; ++p) {
    ops.step_through_years_and_days(s);
    ops.check_water_balance_closure(s);
    ops.finish_run_averages(s);
    ops.write_pesticide_summary(s);
    // The restore runs while pass_number still names the pass just finished.
    if (p < plan.pass_count) ops.restore_initial_state(s);
    // The next pass reads this number, for instance to choose its watershed summary file. After
    // the last pass it stands one above the pass count.
    s.pass_number = p + 1;
  }
}

// Ends a run that cannot go on: its message, then every file closed. A file that fails to
// close now does not hide the error that ended the run.
int end_on_error(State& s, const std::string& message) {
  // One line on the console, whatever the text of the exception holds.
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  try {
    TextOutput& console = s.files.console();
    console.line(line);
    console.flush();
  } catch (...) {
  }
  // A separate try block, so that a failing console does not keep the files from being closed.
  try {
    s.files.close_all();
  } catch (...) {
  }
  return 1;
}

}  // namespace

// The two-pass code wins over the forecast count: (1, 5) gives 2 passes, (0, 5) gives 5, and (0,
// 1) or (0, 0) gives one. The state is saved only when a later pass will restore it.
PassPlan plan_passes(int run_variant, int run_forecast_passes) {
  if (run_variant == 1) return {2, true};
  if (run_forecast_passes > 1) return {run_forecast_passes, true};
  return {1, false};
}

void build_hru_labels(State& s) {
  std::string field;
  // The bound is the size of the label array, and both source arrays must already be filled, so
  // this runs after the readers.
  for (int j = 1; j <= s.hru_id_sub_text.count(1); ++j) {
    field.clear();
    put_I(field, s.hru_subbasin(j), 5, 5);
    s.hru_id_sub_text(j) = field;
    field.clear();
    put_I(field, s.hru_sub_seq(j), 4, 4);
    s.hru_id_seq_text(j) = field;
  }
}

int run_program(State& s, const RunOperations& ops) {
  TextOutput& console = s.files.console();
  try {
    s.program_id = program_identifier;
    write_banner(console);

    ops.count_model_dimensions(s);
    ops.allocate_model_arrays(s);
    // Set again so that later stages find the identifier whatever counting and allocation left in
    // the field.
    s.program_id = program_identifier;
    ops.read_master_control_file(s);
    ops.read_basin_parameters(s);
    ops.read_stream_quality_parameters(s);
    // The time loop checks the forecast regions under this same condition, both values above 0.
    if (s.run_forecast_year > 0 && s.run_forecast_day > 0) ops.read_forecast_weather_statistics(s);
    ops.read_plant_database(s);
    ops.read_tillage_database(s);
    ops.read_pesticide_database(s);
    ops.read_fertilizer_database(s);
    ops.read_urban_database(s);
    ops.read_septic_database(s);
    ops.read_land_use_update_schedule(s);
    ops.read_watershed_configuration(s);
    ops.read_atmospheric_deposition_file(s);
    ops.initialize_derived_parameters(s);
    ops.write_run_setup_summary(s);
    ops.write_input_summary_tables(s);
    ops.open_measured_weather_files(s);
    ops.write_output_file_headers(s);
    build_hru_labels(s);

    run_passes(s, ops);

    // Closing comes before the completion line, so an exception here ends the run with status 1
    // and no claim of completion.
    s.files.close_all();
    console.line("");
    console.line(msg::completion_line);
    console.flush();
    s.pass_number = 1;
    return 0;
  } catch (const InputError& e) {
    return end_on_error(s, e.what());
  } catch (const OutOfMemory& e) {
    return end_on_error(s, e.what());
  } catch (const std::bad_alloc&) {
    // Memory ran out after the store was had, e.g. reading a huge input whole.
    return end_on_error(s, msg::memory_exhausted);
  } catch (const std::exception& e) {
    // A fault of the program itself; the run still ends with a message and status 1.
    return end_on_error(s, std::string(msg::program_fault) + " " + e.what());
  } catch (...) {
    return end_on_error(s, std::string(msg::program_fault) + " " + msg::unknown_exception);
  }
}

}  // namespace zelm
