// The master control file "file.cio": the run settings, the input files it names and the
// result files of the run.
#include <span>
#include <string>
#include <string_view>

#include "input/input_checks.hpp"
#include "input/startup_readers.hpp"
#include "io/file_name.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "io/text_input.hpp"
#include "output/startup_files.hpp"
#include "state/capacities.hpp"
#include "state/state.hpp"
#include "weather/random_streams.hpp"
#include "weather/weather.hpp"

namespace zelm {

namespace {

constexpr const char* master_file = "file.cio";

// Columns 1-13 of a line, and the names of a names line (six to a line).
FileName name_in(std::string_view line, int field = 0) {
  const std::size_t start = static_cast<std::size_t>(field) * 13;
  return start < line.size() ? FileName(line.substr(start, 13)) : FileName();
}

FileName mandatory_name(TextInput& in) { return name_in(required_line(in)); }

int mandatory_int(TextInput& in) {
  int v = 0;
  read_free(in, v);
  return v;
}

// An optional value line: false at the end of the file. A value that cannot be read
// leaves the setting as it stands, and reading goes on with the next line.
bool optional_int(TextInput& in, int& value) {
  std::string_view line;
  while (in.next_line(line)) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;  // no value here
    std::string_view tok;
    int v;
    if (first_value_token(line, tok) && parse_integer(tok, v)) value = v;
    return true;
  }
  return false;
}

// Reads a selection list of `read` entries and checks each against the `columns` it may name.
// A first entry of 0 or below selects everything; after it an entry of 0 is unused and one
// below 0 is refused.
void read_selection(TextInput& in, Array1<int>& list, int read, int columns, const char* what,
                    const char* beyond = msg::selection_outside_columns) {
  read_free_list(in, std::span<int>(&list(1), static_cast<std::size_t>(read)));
  for (int k = 1; k <= read; ++k) {
    if (list(k) > columns) in.fail(std::string(beyond) + " " + what + " " + std::to_string(list(k)));
    if (k > 1 && list(k) < 0)
      in.fail(std::string(msg::selection_entry_below_zero) + " " + what + " " + std::to_string(list(k)));
  }
  // The writers take the leading entries as many as are above 0: a 0 between two of them
  // would stand for a column (or HRU) and the last one would be lost.
  if (list(1) < 1) return;
  for (int k = 2; k < read; ++k)
    if (list(k) == 0)
      for (int later = k + 1; later <= read; ++later)
        if (list(later) > 0)
          in.fail(std::string(msg::selection_entry_after_gap) + " " + what + " " + std::to_string(list(later)));
}

// The count of entries above 0; a first entry of 0 or below selects all `all` entries.
void settle_selection(Array1<int>& list, int read, int all, int& count) {
  for (int k = 1; k <= read; ++k)
    if (list(k) > 0) ++count;
  if (list(1) > 0) return;
  for (int k = 1; k <= all; ++k) list(k) = k;
  count = all;
}

// Gauges of a series given by its files: gauges per file x files, within the gauge tables.
int derived_gauges(const TextInput& in, int line, const char* what, int per_file, int files, int capacity) {
  const long long total = static_cast<long long>(per_file) * files;
  if (total > capacity) count_error(in, line, what, total, capacity);
  return static_cast<int>(total);
}

void open_named(State& s, FileRole role, const FileName& name, const NameSource& at) {
  s.files.open_named_input(role, 0, name.str(), at);
}

}  // namespace

void read_master_control_file(State& s) {
  s.run_config_file = FileName();
  s.run_forecast_file = FileName();
  s.run_basin_file = FileName();
  s.run_plant_db_file = FileName();
  s.run_tillage_db_file = FileName();
  s.run_pesticide_db_file = FileName();
  s.run_fertilizer_db_file = FileName();
  s.run_urban_db_file = FileName();
  s.run_septic_db_file = FileName();

  TextInput& in = s.files.open_input(FileRole::master_control, 0, master_file);

  // Lines 1-11: title, configuration file, simulated period.
  required_line(in);
  required_line(in);
  s.run_title = Text240();
  for (int k = 0; k < 3; ++k) {
    std::string_view line = required_line(in).substr(0, 80);
    line.copy(s.run_title.data() + 80 * k, line.size());
  }
  required_line(in);
  s.run_config_file = mandatory_name(in);
  const int config_line = in.line_number();
  s.run_years = mandatory_int(in);
  s.calendar_year = mandatory_int(in);
  s.run_begin_day = mandatory_int(in);
  s.run_end_day = mandatory_int(in);
  lowercase_left_adjust(s.run_config_file);
  if (s.run_config_file.blank()) in.fail_at(config_line, msg::blank_file_name);
  open_named(s, FileRole::configuration, s.run_config_file, source_of(in, config_line));

  // Lines 12-45: weather and gauges.
  required_line(in);
  s.run_random_cycles = mandatory_int(in);
  s.run_precip_source = mandatory_int(in);
  s.run_step_minutes = mandatory_int(in);
  s.run_precip_dist_code = mandatory_int(in);
  read_free(in, s.run_precip_mexp_exponent);
  s.run_precip_file_count = mandatory_int(in);
  const int precip_files_line = in.line_number();
  s.run_precip_gage_count = mandatory_int(in);
  const int precip_gages_line = in.line_number();
  s.run_precip_gages_per_file = mandatory_int(in);
  s.run_tmp_source = mandatory_int(in);
  s.run_tmp_file_count = mandatory_int(in);
  const int tmp_files_line = in.line_number();
  s.run_tmp_gage_count = mandatory_int(in);
  const int tmp_gages_line = in.line_number();
  s.run_tmp_gages_per_file = mandatory_int(in);
  s.run_solar_source = mandatory_int(in);
  s.run_solar_gage_count = mandatory_int(in);
  const int solar_gages_line = in.line_number();
  s.run_humidity_source = mandatory_int(in);
  s.run_humidity_gage_count = mandatory_int(in);
  const int humidity_gages_line = in.line_number();
  s.run_wind_source = mandatory_int(in);
  s.run_wind_gage_count = mandatory_int(in);
  const int wind_gages_line = in.line_number();
  s.run_forecast_year = mandatory_int(in);
  s.run_forecast_day = mandatory_int(in);
  s.run_forecast_passes = mandatory_int(in);
  required_line(in);
  const int precip_names_line = in.line_number() + 1;
  for (int row = 0; row < 3; ++row) {
    std::string_view line = required_line(in);
    for (int f = 0; f < 6; ++f) s.run_precip_files(6 * row + f + 1) = name_in(line, f);
  }
  required_line(in);
  const int tmp_names_line = in.line_number() + 1;
  for (int row = 0; row < 3; ++row) {
    std::string_view line = required_line(in);
    for (int f = 0; f < 6; ++f) s.run_tmp_files(6 * row + f + 1) = name_in(line, f);
  }
  s.run_solar_file = mandatory_name(in);
  const int solar_line = in.line_number();
  s.run_humidity_file = mandatory_name(in);
  s.run_wind_file = mandatory_name(in);
  s.run_forecast_file = mandatory_name(in);

  s.dim.steps_per_day = s.run_step_minutes > 0 ? 1440 / s.run_step_minutes : 0;

  init_random_streams(s);
  // Every code but 0 draws mixed-exponential amounts, so every one needs the scale.
  if (s.run_precip_dist_code != 0) {
    if (s.run_precip_mexp_exponent <= 0.0f) s.run_precip_mexp_exponent = 1.3f;
    compute_mixed_exponential_scale(s);
  }

  // No stated meaning makes a negative number of files.
  if (s.run_precip_file_count < 0)
    in.fail_at(precip_files_line,
               std::string(msg::count_below_zero) + " precipitation files " + std::to_string(s.run_precip_file_count));
  if (s.run_tmp_file_count < 0)
    in.fail_at(tmp_files_line,
               std::string(msg::count_below_zero) + " temperature files " + std::to_string(s.run_tmp_file_count));
  // The name tables hold 18 files of each series, the gauge tables max_gauges gauges.
  if (s.run_precip_file_count > cap::weather_files)
    count_error(in, precip_files_line, "precipitation files", s.run_precip_file_count, cap::weather_files);
  if (s.run_tmp_file_count > cap::weather_files)
    count_error(in, tmp_files_line, "temperature files", s.run_tmp_file_count, cap::weather_files);
  const int gauges = s.dim.max_gauges;
  if (s.run_precip_gages_per_file <= 0) s.run_precip_gages_per_file = 10;
  if (s.run_precip_gage_count <= 0)
    s.run_precip_gage_count = derived_gauges(in, precip_gages_line, "precipitation gauges",
                                             s.run_precip_gages_per_file, s.run_precip_file_count, gauges);
  if (s.run_tmp_gages_per_file <= 0) s.run_tmp_gages_per_file = 10;
  if (s.run_tmp_gage_count <= 0)
    s.run_tmp_gage_count = derived_gauges(in, tmp_gages_line, "temperature gauges", s.run_tmp_gages_per_file,
                                          s.run_tmp_file_count, gauges);
  if (s.run_precip_gage_count > gauges)
    count_error(in, precip_gages_line, "precipitation gauges", s.run_precip_gage_count, gauges);
  if (s.run_tmp_gage_count > gauges)
    count_error(in, tmp_gages_line, "temperature gauges", s.run_tmp_gage_count, gauges);
  if (s.run_solar_gage_count > gauges)
    count_error(in, solar_gages_line, "solar radiation gauges", s.run_solar_gage_count, gauges);
  if (s.run_humidity_gage_count > gauges)
    count_error(in, humidity_gages_line, "relative humidity gauges", s.run_humidity_gage_count, gauges);
  if (s.run_wind_gage_count > gauges)
    count_error(in, wind_gages_line, "wind speed gauges", s.run_wind_gage_count, gauges);

  for (int k = 1; k <= s.run_precip_file_count; ++k) lowercase_left_adjust(s.run_precip_files(k));
  for (int k = 1; k <= s.run_tmp_file_count; ++k) lowercase_left_adjust(s.run_tmp_files(k));
  lowercase_left_adjust(s.run_solar_file);
  lowercase_left_adjust(s.run_humidity_file);
  lowercase_left_adjust(s.run_wind_file);
  lowercase_left_adjust(s.run_forecast_file);
  // The weather files are opened later; their names are checked where they are read.
  for (int k = 1; k <= s.run_precip_file_count; ++k)
    s.files.check_input_name(s.run_precip_files(k).str(), source_of(in, precip_names_line + (k - 1) / 6));
  for (int k = 1; k <= s.run_tmp_file_count; ++k)
    s.files.check_input_name(s.run_tmp_files(k).str(), source_of(in, tmp_names_line + (k - 1) / 6));
  s.files.check_input_name(s.run_solar_file.str(), source_of(in, solar_line));
  s.files.check_input_name(s.run_humidity_file.str(), source_of(in, solar_line + 1));
  s.files.check_input_name(s.run_wind_file.str(), source_of(in, solar_line + 2));

  if (s.run_forecast_file.blank()) {
    s.run_forecast_year = 0;
    s.run_forecast_day = 0;
  } else {
    open_named(s, FileRole::forecast_statistics, s.run_forecast_file, source_of(in, solar_line + 3));
  }
  if (s.run_forecast_year <= 0 || s.run_forecast_day <= 0 || s.run_forecast_passes <= 0) s.run_forecast_passes = 1;

  // Lines 46-53: the basin parameter file and the databases.
  required_line(in);
  s.run_basin_file = mandatory_name(in);
  const int basin_line = in.line_number();
  lowercase_left_adjust(s.run_basin_file);
  if (s.run_basin_file.blank()) in.fail_at(basin_line, msg::blank_file_name);
  open_named(s, FileRole::basin_parameters, s.run_basin_file, source_of(in, basin_line));
  required_line(in);
  struct Database {
    FileName& name;
    FileRole role;
  };
  const Database databases[] = {{s.run_plant_db_file, FileRole::plant_database},
                                {s.run_tillage_db_file, FileRole::tillage_database},
                                {s.run_pesticide_db_file, FileRole::pesticide_database},
                                {s.run_fertilizer_db_file, FileRole::fertilizer_database},
                                {s.run_urban_db_file, FileRole::urban_database}};
  const int first_database_line = in.line_number() + 1;
  for (const Database& db : databases) db.name = mandatory_name(in);
  int database_line = first_database_line;
  for (const Database& db : databases) {
    lowercase_left_adjust(db.name);
    open_named(s, db.role, db.name, source_of(in, database_line++));
  }

  // Lines 54-71: run variant, print settings and the selection lists.
  required_line(in);
  s.run_variant = mandatory_int(in);
  s.run_setup_only_code = mandatory_int(in);
  required_line(in);  // a name that is not used
  required_line(in);
  s.run_print_code = mandatory_int(in);
  s.run_skip_years = mandatory_int(in);
  s.run_print_log_flows = mandatory_int(in);
  s.run_print_pesticide = mandatory_int(in);
  required_line(in);
  required_line(in);
  read_selection(in, s.run_rch_print_vars, 20, cap::reach_print_vars, "reach column");
  required_line(in);
  read_selection(in, s.run_sub_print_vars, 15, s.dim.subbasin_output_var_count, "subbasin column");
  required_line(in);
  read_selection(in, s.run_hru_print_vars, 20, s.dim.hru_output_var_count, "HRU column");
  required_line(in);
  // The counting pre-pass has counted the basin's HRUs already.
  read_selection(in, s.run_hru_print_list, cap::hru_print_entries, s.dim.hru_count, "HRU",
                 msg::print_list_beyond_hrus);

  // Lines 72-85 may be missing; each setting of a missing line keeps its default.
  std::string_view line;
  bool more = in.next_line(line);  // title
  if (more) {
    more = in.next_line(line);
    if (more) {
      s.run_atmo_file = name_in(line);  // opened as written
      s.files.check_input_name(s.run_atmo_file.str(), source_of(in));
    }
  }
  more = more && optional_int(in, s.run_print_hourq);
  more = more && optional_int(in, s.run_print_swr);
  more = more && optional_int(in, s.run_print_snu);
  open_soil_nutrient_file(s);
  more = more && optional_int(in, s.run_headwater_sed_routing);
  if (more) {
    more = in.next_line(line);
    if (more) s.run_septic_db_file = name_in(line);
    lowercase_left_adjust(s.run_septic_db_file);
    if (more) s.files.check_input_name(s.run_septic_db_file.str(), source_of(in));
  }
  s.files.open_named_input(FileRole::land_use_schedule, 0, "lup.dat", {"lup.dat", 0});
  more = more && optional_int(in, s.run_print_binary);
  more = more && optional_int(in, s.run_print_wql);
  more = more && optional_int(in, s.run_print_vel_dep);
  more = more && optional_int(in, s.run_print_snw);
  open_snow_band_file(s);

  settle_selection(s.run_rch_print_vars, 20, cap::reach_print_vars, s.run_rch_print_var_count);
  settle_selection(s.run_sub_print_vars, 15, s.dim.subbasin_output_var_count, s.run_sub_print_var_count);
  settle_selection(s.run_hru_print_vars, 20, s.dim.hru_output_var_count, s.run_hru_print_var_count);
  settle_selection(s.run_hru_print_list, cap::hru_print_entries, s.dim.hru_count, s.run_hru_print_count);

  open_result_files(s);
  more = more && optional_int(in, s.run_print_mgt);
  open_management_log(s);
  more = more && optional_int(in, s.run_print_wtr);
  open_water_body_files(s);
  more = more && optional_int(in, s.run_print_calendar_dates);
  if (s.run_print_calendar_dates == 1) s.run_print_code = 1;

  open_final_result_files(s);
  s.files.close(FileRole::master_control);
}

}  // namespace zelm
