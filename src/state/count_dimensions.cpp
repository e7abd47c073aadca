// The counting pre-pass: before anything is allocated, it reads what sizes the state store
// from "file.cio", the basin parameter file, the databases, the watershed configuration and
// every subbasin's and HRU's files, and keeps nothing of them but the counts. Each count
// must cover what the reader of the same file later stores, so where a reader takes more
// from a file than the plain count says, the count follows the reader.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <string_view>

#include "io/errors.hpp"
#include "io/file_name.hpp"
#include "io/fixed_columns.hpp"
#include "io/free_format.hpp"
#include "io/list_values.hpp"
#include "io/messages.hpp"
#include "io/text_input.hpp"
#include "state/allocation.hpp"
#include "state/capacities.hpp"
#include "state/count_dimensions.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Lines skipped before the counted lines of each file.
constexpr int basin_lines_before_option = 17;
constexpr int subbasin_lines_before_hru_count = 52;
constexpr int subbasin_lines_after_hru_count = 8;
constexpr int soil_lines_before_depths = 7;
constexpr int management_header_lines = 30;
constexpr int chemistry_lines_before_pesticides = 11;
constexpr int septic_title_lines = 4;

// Depth fields of the soil file's depth row, read from column 28 in 12 columns each.
constexpr int soil_depth_fields = 25;
constexpr int soil_depth_column = 28;
// The soil reader makes a profile whose first depth is missing ten layers deep.
constexpr int soil_layers_without_depths = 10;
// Room for the layers the soil reader adds: a top layer and two septic biozone boundaries,
// with one slot to spare.
constexpr int soil_added_layer_slots = 4;

// Every count, and the number one past it (the first HRU of the next subbasin, the channel
// slots), must fit in an int; sums are taken in 64 bits and checked against this.
constexpr long long count_ceiling = INT_MAX - 1;

constexpr int basin_option_hourly = 1;  // daily rain with Green & Ampt on 24 hourly steps
constexpr int hourly_step_slots = 24;

std::string path_in(const std::string& dir, std::string_view name) {
  if (dir.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
  std::string p = dir;
  if (p.back() != '/') p.push_back('/');
  p.append(name);
  return p;
}

// A blank name reads as an empty file.
void open_named(TextInput& in, const std::string& dir, const FileName& name) {
  if (name.blank())
    in.open_text(std::string(), std::string());
  else
    in.open(path_in(dir, name.trimmed()));
}

int required_value(TextInput& in) {
  int value = 0;
  read_free(in, value);
  return value;
}

[[noreturn]] void fail_value(const TextInput& in, const char* what, long long value) {
  in.fail(std::string(what) + " " + std::to_string(value));
}

// A mandatory file named on the last line read from `in`.
FileName required_name(const TextInput& in, std::string_view line, int first_column) {
  FileName name = file_name_field(line, first_column);
  if (name.blank()) in.fail(msg::blank_file_name);
  return name;
}

// Gauge slots of a series spread over files: a count of 0 or less is derived from the files
// and the gauges per file (10 when not given). Every file but the last holds its full number
// of gauge columns, so the slots also cover files x gauges per file.
long long gauge_slots(int count, int files, int per_file) {
  const long long per = per_file > 0 ? per_file : 10;
  const long long spread = per * std::max(files, 0);
  const long long total = count > 0 ? count : per * files;
  return std::max(total, spread);
}

struct MasterFileCounts {
  FileName configuration, basin, plant, tillage, pesticide, fertilizer, urban, septic;
  int years = 0;
  int step_minutes = 0;
  long long gauges = 0;
};

MasterFileCounts read_master_control_counts(const std::string& dir) {
  MasterFileCounts m;
  TextInput in;
  in.open(path_in(dir, "file.cio"));

  skip_required(in, 6);
  m.configuration = required_name(in, required_line(in), 1);  // line 7
  // A directory would read as an empty configuration.
  if (std::error_code ec; std::filesystem::is_directory(path_in(dir, m.configuration.trimmed()), ec))
    in.fail(std::string(msg::configuration_is_directory) + " " + std::string(m.configuration.trimmed()));
  m.years = required_value(in);                                // line 8
  if (m.years > INT_MAX - 2) fail_value(in, msg::count_too_large, m.years);
  skip_required(in, 6);
  m.step_minutes = required_value(in);  // line 15
  skip_required(in, 2);

  const int precip_files = required_value(in);     // line 18
  const int precip_gauges = required_value(in);    // line 19
  const int precip_per_file = required_value(in);  // line 20
  const long long precip = gauge_slots(precip_gauges, precip_files, precip_per_file);
  if (precip > INT_MAX) fail_value(in, msg::count_too_large, precip);
  skip_required(in, 1);
  const int tmp_files = required_value(in);     // line 22
  const int tmp_gauges = required_value(in);    // line 23
  const int tmp_per_file = required_value(in);  // line 24
  const long long tmp = gauge_slots(tmp_gauges, tmp_files, tmp_per_file);
  if (tmp > INT_MAX) fail_value(in, msg::count_too_large, tmp);
  skip_required(in, 1);
  const int solar_gauges = required_value(in);  // line 26
  skip_required(in, 1);
  const int humidity_gauges = required_value(in);  // line 28
  skip_required(in, 1);
  const int wind_gauges = required_value(in);  // line 30
  m.gauges = std::max({precip, tmp, static_cast<long long>(solar_gauges),
                       static_cast<long long>(humidity_gauges), static_cast<long long>(wind_gauges)});

  skip_required(in, 16);
  m.basin = file_name_field(required_line(in), 1);  // line 47
  skip_required(in, 1);
  m.plant = file_name_field(required_line(in), 1);       // line 49
  m.tillage = file_name_field(required_line(in), 1);     // line 50
  m.pesticide = file_name_field(required_line(in), 1);   // line 51
  m.fertilizer = file_name_field(required_line(in), 1);  // line 52
  m.urban = file_name_field(required_line(in), 1);       // line 53

  // The file may end anywhere from line 54 on; the septic database is named on line 78.
  std::string_view line;
  if (in.skip_lines(24) == 24 && in.next_line(line)) m.septic = file_name_field(line, 1);
  in.close();
  return m;
}

// The rainfall/runoff/routing option of the basin parameter file, or -1 when the file does
// not reach it or it is not a number.
int read_basin_routing_option(const std::string& dir, const FileName& name) {
  int option = -1;
  TextInput in;
  open_named(in, dir, name);
  std::string_view line, token;
  if (in.skip_lines(basin_lines_before_option) == basin_lines_before_option) {
    while (in.next_line(line)) {
      if (!first_value_token(line, token)) continue;  // a blank line holds no value
      if (!parse_integer(token, option)) option = -1;
      break;
    }
  }
  in.close();
  return option;
}

// How the record number of a fixed-column database record is written.
struct DatabaseLayout {
  int title_lines;   // before the first record; they must be there
  int record_lines;  // a record cut short by the end of the file does not count
  int number_width;  // columns 1..width
  int capacity;      // highest record number the reader can store
};

int record_number(const TextInput& in, std::string_view line, int width) {
  int number = 0;
  FixedFields f(in, line);
  if (!f.try_I(width, number)) number = 0;
  return number;
}

// The highest record number of a database, read to the end of the file (0 when it holds
// none). A number above the table's capacity is refused while it lies among the records the
// reader stores; after the record that ends the reader's records it is not counted.
int highest_record_number(const std::string& dir, const FileName& name, const DatabaseLayout& db) {
  TextInput in;
  open_named(in, dir, name);
  skip_required(in, db.title_lines);
  int highest = 0;
  bool reader_stopped = false;
  std::string_view line;
  while (in.next_line(line)) {
    const int number = record_number(in, line, db.number_width);
    const int first_line = in.line_number();
    if (in.skip_lines(db.record_lines - 1) < db.record_lines - 1) break;
    if (number == 0) reader_stopped = true;
    if (number > db.capacity) {
      if (!reader_stopped)
        in.fail_at(first_line, std::string(msg::record_above_capacity) + " " + std::to_string(number));
      continue;
    }
    highest = std::max(highest, number);
  }
  in.close();
  return highest;
}

// Passes over one plant record as the plant reader reads it: the number, code and class,
// then reads of 10 values each for the growth, nutrient and stress parameters, each
// starting on a new line and running on over blank lines, then one line of tree values.
// False when the file ends within the record.
bool next_plant_record(TextInput& in, ListValues& values, int& number, int& first_line) {
  number = 0;
  std::string_view code;
  int plant_class = 0;
  if (!ListRead(values)(number)(code)(plant_class).complete()) return false;
  first_line = in.line_number();
  for (int read = 0; read < 3; ++read) {
    float v[10];
    ListRead r(values);
    for (float& x : v) r(x);
    if (!r.complete()) return false;
  }
  std::string_view line;
  return in.next_line(line);
}

// The highest plant record number; as highest_record_number, with the records as the
// plant reader takes them (a blank line between records does not shift them).
int highest_plant_number(const std::string& dir, const FileName& name) {
  TextInput in;
  open_named(in, dir, name);
  ListValues values(in);
  int highest = 0;
  bool reader_stopped = false;
  int number = 0;
  int first_line = 0;
  while (next_plant_record(in, values, number, first_line)) {
    if (number <= 0) reader_stopped = true;
    if (number > cap::plant_names) {
      if (!reader_stopped)
        in.fail_at(first_line, std::string(msg::record_above_capacity) + " " + std::to_string(number));
      continue;
    }
    highest = std::max(highest, number);
  }
  in.close();
  return highest;
}

// Record commands count both the commands of their code and the highest number they name.
void count_record(int& count, int number) { count = std::max(count + 1, number); }

void count_soil_layers(State& s, const std::string& dir, const FileName& name) {
  TextInput in;
  open_named(in, dir, name);
  skip_required(in, soil_lines_before_depths);
  const std::string_view row = required_line(in);
  FixedFields f(in, row);
  f.tab(soil_depth_column);
  int layers = soil_depth_fields;
  for (int k = 0; k < soil_depth_fields; ++k) {
    if (f.F(12, 2) <= 0.001f) {
      layers = k;
      break;
    }
  }
  if (layers == 0) layers = soil_layers_without_depths;
  s.dim.layer_slots = std::max(s.dim.layer_slots, layers);
  in.close();
}

void flag_pesticide(State& s, int number) {
  if (number >= 1 && number <= s.dim.pesticide_max_id) s.pst_referenced_flag(number) = 1;
}

// Every operation line counts: the management reader stores them all.
void count_management_operations(State& s, const std::string& dir, const FileName& name) {
  TextInput in;
  open_named(in, dir, name);
  skip_required(in, management_header_lines);
  int operations = 0;
  int plantings = 0;
  std::string_view line;
  while (in.next_line(line)) {
    ++operations;
    FixedFields f(in, line);
    int code = 0;
    int number = 0;
    f.tab(17);
    if (!f.try_I(2, code)) code = 0;
    f.tab(20);
    if (!f.try_I(4, number)) number = 0;
    if (code == 1) ++plantings;
    if (code == 4 || code == 15) flag_pesticide(s, number);
  }
  ModelDimensions& d = s.dim;
  d.max_mgt_ops = std::max(d.max_mgt_ops, operations + 1);
  d.max_rotation_plantings = std::max(d.max_rotation_plantings, plantings);
  in.close();
}

// Practice lines as the practice reader takes them: after the title, every line that holds
// text. A blank name or a file that is not there holds none.
void count_practice_lines(State& s, const std::string& dir, const FileName& name) {
  if (name.blank()) return;
  TextInput in;
  open_named(in, dir, name);
  int lines = 0;
  std::string_view line;
  if (in.next_line(line)) {
    while (in.next_line(line))
      if (line.find_first_not_of(" \t\r") != std::string_view::npos) ++lines;
  }
  s.dim.max_practice_lines = std::max(s.dim.max_practice_lines, lines);
  in.close();
}

void count_chemistry_pesticides(State& s, const std::string& dir, const FileName& name) {
  if (name.blank()) return;
  TextInput in;
  open_named(in, dir, name);
  if (in.skip_lines(chemistry_lines_before_pesticides) == chemistry_lines_before_pesticides) {
    std::string_view line, token;
    while (in.next_line(line)) {
      int number = 0;
      if (first_value_token(line, token) && parse_integer(token, number)) flag_pesticide(s, number);
    }
  }
  in.close();
}

void count_subbasin_file(State& s, const std::string& dir, const FileName& name, int& first_hru) {
  ModelDimensions& d = s.dim;
  TextInput in;
  open_named(in, dir, name);
  skip_required(in, subbasin_lines_before_hru_count);
  const int hrus = required_value(in);  // line 53
  if (hrus < 0) fail_value(in, msg::count_below_zero, hrus);
  const long long total = static_cast<long long>(d.hru_count) + hrus;
  if (total > count_ceiling)
    in.fail(std::string(msg::count_too_large) + " " + std::to_string(hrus) + " (" + std::to_string(total) +
            " HRUs in all)");
  d.hru_count = static_cast<int>(total);
  skip_required(in, subbasin_lines_after_hru_count);
  count_hru_file_dimensions(s, in, first_hru, d.hru_count, dir);
  first_hru = d.hru_count + 1;
  in.close();
}

struct CommandCounts {
  std::string file;  // the configuration, named by the errors of the derived counts
  long long records = 0;  // command records, the closing record included
  int largest_slot = 0;
  long long transfers = 0;
  long long saves = 0;
};

// A count derived from the configuration's commands, refused when the tables cannot take it.
int configuration_count(const CommandCounts& c, long long count) {
  if (count > count_ceiling)
    throw InputError(c.file, 0, std::string(msg::count_too_large) + " " + std::to_string(count));
  return static_cast<int>(count);
}

CommandCounts count_configuration(State& s, const std::string& dir, const FileName& name) {
  ModelDimensions& d = s.dim;
  CommandCounts c;
  int first_hru = 1;
  TextInput in;
  open_named(in, dir, name);
  c.file = in.name();
  // A configuration that is not there stops the run; one that ends before its closing record
  // ends its list there, as the configuration reader takes it. The line that follows a
  // command must be there.
  if (!in.exists()) in.fail_end_of_file();
  std::string_view line;
  while (in.next_line(line)) {
    if (!line.empty() && line.front() == '*') continue;  // a comment

    FixedFields f(in, line);
    f.tab(11);
    const int icode = f.I(6);
    const int slot = f.I(6);
    const int inum1 = f.I(6);
    ++c.records;
    c.largest_slot = std::max(c.largest_slot, slot);

    switch (icode) {
      case 1: {
        const FileName subbasin_file = required_name(in, required_line(in), 11);
        ++d.subbasin_count;
        count_subbasin_file(s, dir, subbasin_file, first_hru);
        break;
      }
      case 2: required_line(in); ++d.reach_count; break;
      case 3: required_line(in); ++d.reservoir_count; break;
      case 4: required_line(in); ++c.transfers; break;
      case 6: required_line(in); count_record(d.subdaily_record_count, inum1); break;
      case 7: required_line(in); count_record(d.monthly_record_count, inum1); break;
      case 8: required_line(in); count_record(d.annual_record_count, inum1); break;
      case 9: required_line(in); ++c.saves; break;
      case 10: required_line(in); count_record(d.daily_record_count, inum1); break;
      case 11: required_line(in); count_record(d.constant_record_count, inum1); break;
      case 13: required_line(in); count_record(d.dated_file_count, inum1); break;
      case 14: required_line(in); ++c.saves; break;
      case 17: required_line(in); ++d.hru_group_count; break;
      default: break;  // no line follows the record
    }
    if (icode <= 0) break;
  }
  in.close();
  return c;
}

}  // namespace

void count_hru_file_dimensions(State& s, TextInput& subbasin_file, int first_hru, int hru_count,
                               const std::string& dir) {
  std::string_view line;
  for (int j = first_hru; j <= hru_count; ++j) {
    if (!subbasin_file.next_line(line)) return;
    const FileName management = file_name_field(line, 14);
    const FileName soil = file_name_field(line, 27);
    const FileName chemistry = file_name_field(line, 40);
    const FileName practices = file_name_field(line, 66);
    FixedFields f(subbasin_file, line);
    f.tab(105);
    int routing_switch = 0;
    if (f.try_I(6, routing_switch) && routing_switch != 0) s.landscape_routing_seen = 1;
    if (soil.blank() || management.blank()) subbasin_file.fail(msg::blank_file_name);

    count_soil_layers(s, dir, soil);
    count_management_operations(s, dir, management);
    count_chemistry_pesticides(s, dir, chemistry);
    count_practice_lines(s, dir, practices);
  }
}

void count_model_dimensions(State& s, const std::string& dir) {
  ModelDimensions& d = s.dim;
  s.landscape_routing_seen = 0;

  const MasterFileCounts m = read_master_control_counts(dir);
  d.year_slots = m.years + 2;
  d.steps_per_day = m.step_minutes > 0 ? 1440 / m.step_minutes + 1 : 2;
  d.max_gauges = m.gauges > 0 ? static_cast<int>(m.gauges) : 1;

  // Under the hourly option the sub-daily tables have 24 step slots, and never fewer than
  // the run's own steps.
  if (read_basin_routing_option(dir, m.basin) == basin_option_hourly)
    d.steps_per_day = std::max(hourly_step_slots,
                               m.step_minutes > 0 ? 1440 / m.step_minutes + 1 : 0);

  d.plant_max_id = highest_plant_number(dir, m.plant);
  d.urban_max_id = highest_record_number(dir, m.urban, {0, 2, 3, cap::urban_names});
  d.septic_type_max_id = 0;
  if (!m.septic.blank()) {
    const std::string path = path_in(dir, m.septic.trimmed());
    if (std::error_code ec; !std::filesystem::exists(path, ec))
      throw InputError(path, 0, msg::septic_database_missing);
    const int highest = highest_record_number(dir, m.septic, {septic_title_lines, 3, 3, cap::septic_names});
    d.septic_type_max_id = std::max(highest, 1);
  }
  d.fertilizer_max_id = highest_record_number(dir, m.fertilizer, {0, 1, 4, cap::fertilizer_names});
  d.pesticide_max_id = highest_record_number(dir, m.pesticide, {0, 1, 3, cap::pesticide_names});
  d.tillage_max_id = highest_record_number(dir, m.tillage, {0, 1, 4, cap::tillage_names});
  for (int* highest : {&d.plant_max_id, &d.urban_max_id, &d.fertilizer_max_id, &d.pesticide_max_id,
                       &d.tillage_max_id})
    *highest = std::max(*highest, 1);

  s.pst_referenced_flag.allocate("pst_referenced_flag", {Extent(d.pesticide_max_id)}, 0);

  d.subbasin_count = 0;
  d.hru_count = 0;
  d.reach_count = 1;
  d.reservoir_count = 0;
  d.hru_group_count = 1;
  d.subdaily_record_count = d.monthly_record_count = d.annual_record_count = 0;
  d.daily_record_count = d.constant_record_count = d.dated_file_count = 0;
  d.layer_slots = 0;
  d.max_mgt_ops = 0;
  d.max_rotation_plantings = 0;
  d.max_practice_lines = 0;
  const CommandCounts c = count_configuration(s, dir, m.configuration);

  const bool landscape = s.landscape_routing_seen != 0;
  const long long subbasins = d.subbasin_count;
  if (landscape)
    d.hru_group_count = configuration_count(c, std::max<long long>(d.hru_group_count, 2 * subbasins));
  for (int* count : {&d.hru_count, &d.subbasin_count, &d.reach_count, &d.constant_record_count,
                     &d.daily_record_count, &d.subdaily_record_count, &d.monthly_record_count,
                     &d.annual_record_count, &d.reservoir_count})
    *count = std::max(*count, 1);

  long long slots = std::max(c.largest_slot, 1) + c.transfers + c.saves + 1;
  if (landscape) slots += 6LL * d.subbasin_count;
  // The command table holds every command record, and under landscape routing four internal
  // rows per subbasin behind them.
  const long long command_rows = c.records + (landscape ? 4LL * d.subbasin_count - 1 : 0);
  d.hydrograph_count = configuration_count(c, std::max(slots, command_rows));

  d.max_rotation_plantings = std::max(d.max_rotation_plantings + 1, 2);
  d.layer_slots += soil_added_layer_slots;

  int flagged = 0;
  for (int k = 1; k <= d.pesticide_max_id; ++k) flagged += s.pst_referenced_flag(k) == 1 ? 1 : 0;
  d.pesticide_use_count = flagged + 1;
}

void count_model_dimensions(State& s) { count_model_dimensions(s, s.files.directory()); }

}  // namespace zelm
