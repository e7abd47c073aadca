#pragma once
// The whole run in one fixed sequence: banner, counting and allocation, the start-up
// readers, summaries and headers, the passes, and the completion line.
#include <functional>

namespace zelm {

struct State;

// The operations the run calls, each over the state store. A default-constructed set
// holds the system's own; tests put recording ones in their place.
struct RunOperations {
  using Op = std::function<void(State&)>;
  RunOperations();

  Op count_model_dimensions;
  Op allocate_model_arrays;
  Op read_master_control_file;
  Op read_basin_parameters;
  Op read_stream_quality_parameters;
  Op read_forecast_weather_statistics;
  Op read_plant_database;
  Op read_tillage_database;
  Op read_pesticide_database;
  Op read_fertilizer_database;
  Op read_urban_database;
  Op read_septic_database;
  Op read_land_use_update_schedule;
  Op read_watershed_configuration;
  Op read_atmospheric_deposition_file;
  Op initialize_derived_parameters;
  Op write_run_setup_summary;
  Op write_input_summary_tables;
  Op open_measured_weather_files;
  Op write_output_file_headers;
  Op save_initial_state;
  Op step_through_years_and_days;
  Op check_water_balance_closure;
  Op finish_run_averages;
  Op write_pesticide_summary;
  Op restore_initial_state;
};

// Number of passes of the run and whether the initial state is saved, from the
// two-pass code and the forecast pass count.
struct PassPlan {
  int pass_count;
  bool save_initial_state;
};
PassPlan plan_passes(int run_variant, int run_forecast_passes);

// Fills the per-HRU label strings from hru_subbasin and hru_sub_seq.
void build_hru_labels(State& s);

// Runs the program in the current directory. Returns the exit status: 0 after a
// complete run, 1 when anything ends it early (an input error, a lack of memory, a fault
// of the program), always after a one-line message on the console.
int run_program(State& s, const RunOperations& ops = RunOperations());

}  // namespace zelm
