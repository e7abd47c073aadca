// The measured weather files: opened once at start-up and read past their headers, with the
// gauge elevations of the precipitation and temperature files.
#include <string>
#include <string_view>

#include "input/measured_weather.hpp"
#include "input/startup_readers.hpp"
#include "io/errors.hpp"
#include "io/file_name.hpp"
#include "io/fixed_columns.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"
#include "weather/weather_records.hpp"

namespace zelm {

namespace {

// Widths of the elevation fields and the columns before them.
constexpr int precip_elev_width = 5;
// Daily and sub-daily precipitation files differ only in the columns before the first elevation:
// the first gauge stands in columns 8 to 12 of a daily file and 13 to 17 of a sub-daily one.
constexpr int precip_daily_lead = 7;
constexpr int precip_subdaily_lead = 12;
constexpr int tmp_elev_width = 10;
constexpr int tmp_lead = 7;
constexpr const char* master_control_name = "file.cio";
// Lines of the master control file that hold the series' file counts and names (six names a line).
constexpr int precip_files_line = 18;
constexpr int tmp_files_line = 22;
constexpr int precip_names_line = 35;
constexpr int tmp_names_line = 39;
constexpr int solar_name_line = 42;
constexpr int humidity_name_line = 43;
constexpr int wind_name_line = 44;
constexpr int pet_file_line = 12;  // of the basin parameter file
constexpr int measured = 1;
constexpr int pet_from_file = 3;
constexpr int pet_penman_monteith = 1;

// Reads the header of a gauge file into the elevations of its gauges first to last.
void read_gauge_header(TextInput& in, Array1<int>& elev, GaugeRange g, int lead, int width) {
  // The elevations stand on the fourth line. A rewind skips gauge_file_header_lines instead, so
  // that count has to cover the same header.
  skip_required(in, 3);
  FixedFields f(in, required_line(in));
  f.skip(lead);
  // An elevation is stored under the gauge's number in the whole run, not its place in the file: a
  // file holding gauges 11 to 20 fills elev(11) to elev(20).
  for (int k = g.first; k <= g.last; ++k) elev(k) = f.I(width);
}

// The gauges of a file must fit the gauge tables.
void check_gauge_tables(const TextInput& in, GaugeRange g, int slots) {
  if (g.last > slots)
    in.fail_at(0, std::string(msg::gauge_table_outside) + " " + std::to_string(g.last) + " (the tables hold " +
                      std::to_string(slots) + ")");
}

// A measured series whose file is not named would read as zeros every day.
[[noreturn]] void fail_unnamed(const std::string& file, int line, const char* series) {
  throw InputError(file, line, std::string(msg::measured_series_without_file) + " " + series);
}

// A blank name is an error only for a measured series; otherwise nothing is opened. A named file
// is opened and must have its header even when the series is not measured. The parameter
// `measured` hides the constant of that name, and name_line serves the error alone.
void open_single_file(State& s, FileRole role, const FileName& name, int name_line, bool measured,
                      const char* series) {
  if (measured && name.blank()) fail_unnamed(master_control_name, name_line, series);
  if (name.blank()) return;
  skip_required(s.files.open_named_input(role, 0, name.str(), s.files.source_of_name(name.str())), single_file_header_lines);
}

}  // namespace

// With any other potential ET method the result is false even for wind source 1, so a blank wind
// file name is then accepted.
bool measured_wind_is_read(const State& s) {
  return s.run_wind_source == measured && s.bsn_pet_method == pet_penman_monteith;
}

// Sources other than 1 pass whatever their gauge number. With a count of 4, gauge 5 fails; with a
// count of 0 every gauge fails, and a negative count is reported as 0.
void check_weather_gauge(const TextInput& in, int source, int gauge, int count, const char* series) {
  if (source != 1 || (gauge >= 1 && gauge <= count)) return;
  in.fail(std::string(msg::gauge_outside) + " " + series + " gauge " + std::to_string(gauge) + " (" +
          std::to_string(count < 0 ? 0 : count) + " gauges)");
}

// The run's sources, file counts and names and the basin's ET and routing options must be set
// before this call, because they decide which files are needed and how their headers are laid out.
void open_measured_weather_files(State& s) {
  const bool subdaily = s.bsn_rain_runoff_route_option >= 2;
  const int slots = s.gage_precip_elev_m.upper(1);
  for (int k = 1; k <= s.run_precip_file_count; ++k) {
    const FileName& name = s.run_precip_files(k);
    const GaugeRange g =
        gauge_range(k, s.run_precip_file_count, s.run_precip_gages_per_file, s.run_precip_gage_count);
    if (name.blank() && s.run_precip_source == measured && g.last >= g.first)
      fail_unnamed(master_control_name, precip_names_line + (k - 1) / 6, "precipitation");
    if (name.blank()) continue;
    TextInput& in = s.files.open_named_input(FileRole::precip_gauge_file, k, name.str(), s.files.source_of_name(name.str()));
    // This comes before the header is read, because read_gauge_header stores by gauge number
    // without a check of its own.
    check_gauge_tables(in, g, slots);
    read_gauge_header(in, s.gage_precip_elev_m, g, subdaily ? precip_subdaily_lead : precip_daily_lead,
                      precip_elev_width);
  }
  for (int k = 1; k <= s.run_tmp_file_count; ++k) {
    const FileName& name = s.run_tmp_files(k);
    const GaugeRange g = gauge_range(k, s.run_tmp_file_count, s.run_tmp_gages_per_file, s.run_tmp_gage_count);
    if (name.blank() && s.run_tmp_source == measured && g.last >= g.first)
      fail_unnamed(master_control_name, tmp_names_line + (k - 1) / 6, "temperature");
    if (name.blank()) continue;
    TextInput& in = s.files.open_named_input(FileRole::tmp_gauge_file, k, name.str(), s.files.source_of_name(name.str()));
    check_gauge_tables(in, g, s.gage_tmp_elev_m.upper(1));
    read_gauge_header(in, s.gage_tmp_elev_m, g, tmp_lead, tmp_elev_width);
  }
  // With a count of 0 the loop above never runs and can't notice the missing file, so the error
  // points to the line of the counts instead of the names.
  if (s.run_precip_source == measured && s.run_precip_file_count < 1)
    fail_unnamed(master_control_name, precip_files_line, "precipitation");
  if (s.run_tmp_source == measured && s.run_tmp_file_count < 1)
    fail_unnamed(master_control_name, tmp_files_line, "temperature");
  open_single_file(s, FileRole::solar_file, s.run_solar_file, solar_name_line, s.run_solar_source == measured, "solar radiation");
  open_single_file(s, FileRole::humidity_file, s.run_humidity_file, humidity_name_line, s.run_humidity_source == measured,
                   "relative humidity");
  open_single_file(s, FileRole::wind_file, s.run_wind_file, wind_name_line, measured_wind_is_read(s), "wind speed");
  if (s.bsn_pet_method == pet_from_file && s.bsn_pet_file.blank())
    fail_unnamed(s.run_basin_file.str(), pet_file_line, "potential ET");
  open_single_file(s, FileRole::pet_file, s.bsn_pet_file, 0, false, "potential ET");
}

void rewind_measured_weather_files(State& s) {
  s.gage_precip_first_read.fill(1);
  s.gage_tmp_first_read.fill(1);
  s.run_solar_first_read = s.run_humidity_first_read = s.run_wind_first_read = s.run_pet_first_read = 1;
  // Files with blank names were never opened, so each one is looked up before it is rewound.
  for (int k = 1; k <= s.run_precip_file_count; ++k)
    if (s.files.find_input(FileRole::precip_gauge_file, k))
      s.files.rewind(FileRole::precip_gauge_file, k, gauge_file_header_lines);
  for (int k = 1; k <= s.run_tmp_file_count; ++k)
    if (s.files.find_input(FileRole::tmp_gauge_file, k))
      s.files.rewind(FileRole::tmp_gauge_file, k, gauge_file_header_lines);
  for (FileRole role : {FileRole::solar_file, FileRole::humidity_file, FileRole::wind_file, FileRole::pet_file})
    if (s.files.find_input(role)) s.files.rewind(role, 0, single_file_header_lines);
}

}  // namespace zelm
