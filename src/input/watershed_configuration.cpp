// The watershed configuration: the routing command table and, as its commands name them,
// every subbasin, reach, reservoir, point-source and HRU group file, the record streams that
// the command loop reads day by day and the save files it writes. Everything is read in the
// order of the command lines, so each reader sees what the lines before it have set.
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/hru_group_file.hpp"
#include "input/point_source_files.hpp"
#include "input/reach_files.hpp"
#include "input/reservoir_files.hpp"
#include "input/startup_readers.hpp"
#include "input/subbasin_readers.hpp"
#include "io/file_name.hpp"
#include "io/fixed_columns.hpp"
#include "io/format.hpp"
#include "io/messages.hpp"
#include "io/text_input.hpp"
#include "io/text_output.hpp"
#include "state/capacities.hpp"
#include "state/clock.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int name_column = 11;  // file names and transfer fields begin after 10 skipped columns
constexpr int save_loads_files = 10;
constexpr int save_concentration_files = 50;

// One command line.
struct Row {
  int icode = 0, ic = 0, inum1 = 0, inum2 = 0, inum3 = 0;
  float rval = 0.0f;
  int aux_code = 0, aux_number = 0;
  int skip_lateral = 0, skip_gw = 0, tile_apart = 1;
};

// The alternate layout has narrower number fields and neither the eighth field nor the flags.
Row read_row(const TextInput& in, std::string_view line, bool alternate) {
  FixedFields f(in, line);
  f.skip(10);
  Row r;
  r.icode = f.I(6);
  r.ic = f.I(6);
  r.inum1 = f.I(6);
  r.inum2 = f.I(6);
  if (alternate) {
    r.inum3 = f.I(5);
    r.rval = f.F(8, 0);
    r.aux_code = f.I(8);
    return r;
  }
  r.inum3 = f.I(6);
  r.rval = f.F(6, 3);
  r.aux_code = f.I(9);
  r.aux_number = f.I(3);
  // A flag counts only with its digit in the last of its three columns.
  r.skip_lateral = f.A(3) == "  1" ? 1 : 0;
  r.skip_gw = f.A(3) == "  1" ? 1 : 0;
  r.tile_apart = f.A(3) == "  0" ? 0 : 1;
  return r;
}

void store_row(State& s, int row, const Row& r) {
  s.icode(row) = r.icode;
  s.ic(row) = r.ic;
  s.inum1(row) = r.inum1;
  s.inum2(row) = r.inum2;
  s.inum3(row) = r.inum3;
  s.cmd_rval(row) = r.rval;
  s.cmd_aux_code(row) = r.aux_code;
  s.cmd_aux_number(row) = r.aux_number;
  s.cmd_skip_lateral_flag(row) = r.skip_lateral;
  s.cmd_skip_gw_flag(row) = r.skip_gw;
  s.cmd_tile_apart_flag(row) = r.tile_apart;
}

std::string_view field(std::string_view line, int column, int width) {
  const auto start = static_cast<std::size_t>(column - 1);
  return start < line.size() ? line.substr(start, static_cast<std::size_t>(width)) : std::string_view();
}

// The file-name line of a command: one or two names of 13 characters from column 11.
struct Names {
  FileName first, second;
  std::string_view first_as_written;
};

Names read_names(TextInput& in) {
  const std::string_view line = required_line(in);
  Names n;
  n.first_as_written = field(line, name_column, FileName::size());
  n.first = FileName(n.first_as_written);
  n.second = FileName(field(line, name_column + FileName::size(), FileName::size()));
  lowercase_left_adjust(n.first);
  lowercase_left_adjust(n.second);
  return n;
}

const FileName& required(const TextInput& in, const FileName& name) {
  if (name.blank()) in.fail(msg::blank_file_name);
  return name;
}

// The label of a record: its file name as written, up to the first ".", at most 10 characters.
Text10 record_label(std::string_view name_as_written) {
  const std::size_t dot = name_as_written.find('.');
  if (dot == std::string_view::npos || dot == 0) return Text10();
  return Text10(name_as_written.substr(0, dot));
}

[[noreturn]] void fail_outside(const TextInput& in, const char* what, int value, int lo, int hi) {
  in.fail(std::string(what) + " " + msg::outside_its_table + " (" + std::to_string(lo) + " to " +
          std::to_string(hi) + "): " + std::to_string(value));
}

void within(const TextInput& in, const char* what, int value, int lo, int hi) {
  if (value < lo || value > hi) fail_outside(in, what, value, lo, hi);
}

// Numbers that name one entity, stream or table row: a second command may not take one
// already taken, or it would replace what the first one read.
class Taken {
 public:
  explicit Taken(int count) : taken_(static_cast<std::size_t>(count > 0 ? count : 0) + 1, 0) {}
  void take(const TextInput& in, const char* what, int number) {
    char& t = taken_[static_cast<std::size_t>(number)];
    if (t) in.fail(std::string(what) + " " + msg::already_used + " " + std::to_string(number));
    t = 1;
  }
  bool taken(int number) const {
    return number >= 1 && static_cast<std::size_t>(number) < taken_.size() &&
           taken_[static_cast<std::size_t>(number)] != 0;
  }

 private:
  std::vector<char> taken_;
};

// The record kinds of the record commands: their table sizes and, for those read day by
// day, their streams.
struct RecordKind {
  int code;
  int ModelDimensions::*count;
  FileRole role;
  int header_lines;  // 0: the file is read whole at once
};

const RecordKind record_kinds[] = {
    {6, &ModelDimensions::subdaily_record_count, FileRole::record_subdaily, record_header_lines},
    {7, &ModelDimensions::monthly_record_count, FileRole::point_source_file, 0},
    {8, &ModelDimensions::annual_record_count, FileRole::point_source_file, 0},
    {10, &ModelDimensions::daily_record_count, FileRole::record_daily, record_header_lines},
    {11, &ModelDimensions::constant_record_count, FileRole::point_source_file, 0},
    {13, &ModelDimensions::dated_file_count, FileRole::record_dated, dated_header_lines},
};

// A transfer's destination, checked once every reach and reservoir is known: the
// destination's command may come after the transfer.
struct Destination {
  int line, number;
};

struct Reading {
  explicit Reading(const State& s)
      : subbasins(s.dim.subbasin_count),
        reaches(s.dim.reach_count),
        reservoirs(s.dim.reservoir_count),
        transfers(cap::transfers),
        save_loads(save_loads_files),
        save_concentrations(save_concentration_files) {
    for (const RecordKind& k : record_kinds) records.emplace_back(s.dim.*k.count);
  }
  Taken subbasins, reaches, reservoirs, transfers, save_loads, save_concentrations;
  std::vector<Taken> records;  // by position in record_kinds
  int transfer_rows = 0;       // transfers given a row of their own (alternate layout)
  std::set<std::pair<int, int>> groups_read;  // (subbasin, group) of the group files read
  std::vector<Destination> destinations;
};

// The run title as three lines of 80 characters, then two empty lines.
void write_title(const State& s, TextOutput& out) {
  const std::string_view title = s.run_title.view();
  for (int k = 0; k < 3; ++k) out.line(title.substr(static_cast<std::size_t>(80 * k), 80));
  out.line("");
  out.line("");
}

// The calendar date of the run's first simulated day, with the first year's leap offset.
// The clock is left as it was.
void first_simulated_date(State& s, int& month, int& day) {
  const int saved_day = s.day_of_year, saved_month = s.month, saved_leap = s.leap_offset;
  const int first_day = s.run_begin_day > 0 ? s.run_begin_day : 1;
  s.leap_offset = leap_offset_of(s.calendar_year);
  s.day_of_year = first_day;
  set_month_from_day(s);
  month = s.month;
  day = day_of_month(s, first_day);
  s.day_of_year = saved_day;
  s.month = saved_month;
  s.leap_offset = saved_leap;
}

void write_save_loads_head(State& s, TextOutput& out, bool comma_separated) {
  if (comma_separated) {
    int month = 0, day = 0;
    first_simulated_date(s, month, day);
    static const Format date_line("(I4,I2,I2,A)");
    out.write(date_line, {s.calendar_year, month, day, ", Point Discharge File created with Save Comand"});
    return;
  }
  write_title(s, out);
  out.line(
      " DAY YEAR HR   WATER m^3    SED tons     ORGN kg     ORGP kg    NO3-N kg    NH3-N kg    NO2-N kg "
      "    MINP kg     CBOD kg    DISOX kg     CHLA kg   SOLPST mg   SORPST mg     BACTP #    BACTLP # "
      "CMETAL#1 kg CMETAL#2 kg CMETAL#3 kg   TEMP degC ");
}

void write_save_concentrations_head(const State& s, TextOutput& out) {
  write_title(s, out);
  out.line(
      " Year  Day Step  FLOWm^3/s    SEDmg/L   ORGNmg/L   ORGPmg/L    NO3mg/L    NH3mg/L    NO2mg/L"
      "   MINPmg/L   CBODmg/L  DISOXmg/L   CHLAug/L SOLPSTmg/L SORPSTmg/L  BACTPct/L BACTLPct/L"
      "CMETAL1mg/LCMETAL2mg/LCMETAL3mg/L   TEMPdegC");
}

// Drainage and impervious areas of the command's output slot, from the slots written before it.
void update_slot_areas(State& s, const Row& r) {
  auto& area = s.hyd_drainage_area_km2;
  auto& impervious = s.hyd_impervious_area_km2;
  switch (r.icode) {
    case 1:
      area(r.ic) = s.sub_area_km2(r.inum1);
      break;
    case 2:
    case 3:
      // A reach or a reservoir passes on the water of its input slot alone, so its outlet
      // drains what that slot drains: adding the slot numbered like the reach would count the
      // subbasin twice where the input holds it already.
      area(r.ic) = area(r.inum2);
      impervious(r.ic) = impervious(r.inum2);
      break;
    case 5:
      area(r.ic) = area(r.inum1) + area(r.inum2);
      impervious(r.ic) = impervious(r.inum1) + impervious(r.inum2);
      break;
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
      // A record stands for the land above it: its line gives the area that land drains.
      area(r.ic) = r.rval;
      break;
    case 12:
      // Aeration below a structure passes its input slot on unchanged.
      area(r.ic) = area(r.inum1);
      impervious(r.ic) = impervious(r.inum1);
      break;
    case 17:
      area(r.ic) = s.grp_area_km2(r.inum2, r.inum1);
      break;
    case 18:
      area(r.ic) = area(r.inum2);
      // Group 0 is the whole subbasin, which has no group row.
      if (r.inum1 >= 1 && s.grp_slope_length_m(r.inum3, r.inum1) > 0.0f)
        s.grp_width(r.inum3, r.inum1) = area(r.inum2) * 100.0f / s.grp_slope_length_m(r.inum3, r.inum1);
      break;
    default:
      break;
  }
}

void read_subbasin_command(State& s, TextInput& in, const Row& r) {
  const Names names = read_names(in);
  s.sub_gis(r.inum1) = r.aux_code;
  s.hyd_gis_code(r.ic) = r.aux_code;
  ++s.subbasin_total;
  s.files.open_named_input(FileRole::subbasin_file, 0, required(in, names.first).str(), source_of(in));
  s.current_subbasin = r.inum1;
  s.current_command_slot = r.ic;
  read_subbasin_file(s);
  s.files.close(FileRole::subbasin_file);
  s.hru_total += s.sub_hru_count(r.inum1);
}

void read_route_command(State& s, TextInput& in) {
  const Names names = read_names(in);
  ++s.reach_total;
  s.files.open_named_input(FileRole::reach_file, 0, required(in, names.first).str(), source_of(in));
  s.files.open_named_input(FileRole::reach_quality_file, 0, names.second.str(), source_of(in));
  read_reach_file(s);
  read_reach_quality_file(s);
}

void read_reservoir_command(State& s, TextInput& in) {
  const Names names = read_names(in);
  ++s.reservoir_total;
  s.files.open_named_input(FileRole::reservoir_file, 0, required(in, names.first).str(), source_of(in));
  read_reservoir_file(s);
  if (!names.second.blank()) {
    s.files.open_named_input(FileRole::reservoir_quality_file, 0, names.second.str(), source_of(in));
    read_reservoir_quality_file(s);
  }
  default_reservoir_quality_parameters(s);
}

void read_transfer_command(State& s, TextInput& in, Reading& reading, Row& r, bool alternate) {
  // The alternate layout carries no transfer number: each transfer gets a row of its own.
  const int number = alternate ? ++reading.transfer_rows : r.aux_number;
  within(in, msg::transfer_number, number, 1, cap::transfers);
  reading.transfers.take(in, msg::transfer_number, number);
  r.aux_number = number;
  s.cmd_aux_number(s.cmd_index) = number;

  FixedFields f(in, required_line(in));
  f.skip(10);
  const int first_month = f.I(4);
  const int last_month = f.I(4);
  const int source_slot = f.I(4);
  if (r.ic != 2) within(in, msg::transfer_source_slot, source_slot, 1, s.dim.hydrograph_count);
  s.trn_first_month(number) = first_month;
  s.trn_last_month(number) = last_month;
  s.trn_source_slot(number) = source_slot;
}

void read_record_command(State& s, TextInput& in, const Row& r, const RecordKind& kind) {
  const Names names = read_names(in);
  const std::string name = required(in, names.first).str();
  if (kind.header_lines > 0) {
    // Read day by day by the command loop: positioned past its header lines.
    TextInput& records = s.files.open_named_input(kind.role, r.inum1, name, source_of(in));
    skip_required(records, kind.header_lines);
    return;
  }
  if (r.icode == 7) s.hyd_monthly_file_stem(r.ic) = record_label(names.first_as_written);
  if (r.icode == 11) s.hyd_constant_file_stem(r.ic) = record_label(names.first_as_written);
  s.files.open_named_input(FileRole::point_source_file, 0, name, source_of(in));
  if (r.icode == 7) read_monthly_point_source_file(s);
  if (r.icode == 8) read_yearly_point_source_file(s);
  if (r.icode == 11) read_constant_point_source_file(s);
}

void read_save_command(State& s, TextInput& in, Reading& reading, const Row& r) {
  const Names names = read_names(in);
  const bool loads = r.icode == 9;
  // A file number outside the save tables opens no file.
  if (r.inum1 < 1 || r.inum1 > (loads ? save_loads_files : save_concentration_files)) return;
  (loads ? reading.save_loads : reading.save_concentrations).take(in, msg::save_file_number, r.inum1);
  const std::string name = required(in, names.first).str();
  if (loads) {
    write_save_loads_head(s, s.files.open_named_output(FileRole::save_loads, r.inum1, name, source_of(in)),
                          r.inum3 != 0);
  } else {
    write_save_concentrations_head(
        s, s.files.open_named_output(FileRole::save_concentrations, r.inum1, name, source_of(in)));
  }
}

void read_hru_group_command(State& s, TextInput& in, const Row& r) {
  const Names names = read_names(in);
  s.files.open_named_input(FileRole::hru_group_file, 0, required(in, names.first).str(), source_of(in));
  s.current_subbasin = r.inum2;
  read_routing_unit_file(s);
  s.files.close(FileRole::hru_group_file);
}

// Checks the numbers of a command against the tables they index, then reads its extra
// lines and files.
void read_command(State& s, TextInput& in, Reading& reading, Row& r, bool alternate) {
  const ModelDimensions& d = s.dim;
  const auto slot = [&](int value) { within(in, msg::slot_number, value, 1, d.hydrograph_count); };
  switch (r.icode) {
    case 0:
    case 15:
    case 16:
      break;
    case 1:
      slot(r.ic);
      within(in, msg::subbasin_number, r.inum1, 1, d.subbasin_count);
      reading.subbasins.take(in, msg::subbasin_number, r.inum1);
      read_subbasin_command(s, in, r);
      break;
    case 2:
      slot(r.ic);
      within(in, msg::reach_number, r.inum1, 1, d.reach_count);
      // A reach shares its number, and the tables kept under it, with its subbasin.
      if (r.inum1 > d.subbasin_count)
        in.fail(std::string(msg::reach_above_subbasins) + " (" + std::to_string(d.subbasin_count) +
                "): " + std::to_string(r.inum1));
      slot(r.inum2);
      reading.reaches.take(in, msg::reach_number, r.inum1);
      if (r.inum3 == 0) r.inum3 = s.inum3(s.cmd_index) = r.inum1;
      read_route_command(s, in);
      break;
    case 3:
      slot(r.ic);
      within(in, msg::reservoir_number, r.inum1, 1, d.reservoir_count);
      slot(r.inum2);
      reading.reservoirs.take(in, msg::reservoir_number, r.inum1);
      read_reservoir_command(s, in);
      break;
    case 4:
      // The source is a reservoir for kind 2, a reach otherwise; the destination is a row of
      // the pending transfers, by reach or reservoir number.
      if (r.ic == 2)
        within(in, msg::reservoir_number, r.inum1, 1, d.reservoir_count);
      else
        within(in, msg::reach_number, r.inum1, 1, d.reach_count);
      within(in, msg::transfer_destination, r.inum3, 1, d.hydrograph_count);
      reading.destinations.push_back({in.line_number(), r.inum3});
      read_transfer_command(s, in, reading, r, alternate);
      break;
    case 5:
      slot(r.ic);
      slot(r.inum1);
      slot(r.inum2);
      break;
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 13: {
      std::size_t k = 0;
      while (record_kinds[k].code != r.icode) ++k;
      slot(r.ic);
      within(in, msg::record_number, r.inum1, 1, d.*record_kinds[k].count);
      reading.records[k].take(in, msg::record_number, r.inum1);
      read_record_command(s, in, r, record_kinds[k]);
      break;
    }
    case 9:
    case 14:
      slot(r.ic);
      read_save_command(s, in, reading, r);
      break;
    case 12:
      slot(r.ic);
      slot(r.inum1);
      break;
    case 17:
      slot(r.ic);
      within(in, msg::group_number, r.inum1, 1, d.hru_group_count);
      within(in, msg::subbasin_number, r.inum2, 1, d.subbasin_count);
      if (!reading.subbasins.taken(r.inum2))
        in.fail(std::string(msg::group_before_subbasin) + " " + std::to_string(r.inum2));
      // The shares of a second file would replace those of the first.
      if (!reading.groups_read.insert({r.inum2, r.inum1}).second)
        in.fail(std::string(msg::group_read_twice) + " " + std::to_string(r.inum1) + " of subbasin " +
                std::to_string(r.inum2));
      read_hru_group_command(s, in, r);
      break;
    case 18:
      slot(r.ic);
      within(in, msg::group_number, r.inum1, 0, d.hru_group_count);
      slot(r.inum2);
      within(in, msg::subbasin_number, r.inum3, 1, d.subbasin_count);
      // Group 0 is the whole subbasin; groups 1 and 2 of a subbasin that splits its HRUs
      // into landscape groups are set by the subbasin's own command. Any other group has
      // no shares, area or slope length unless a group file was read for it above.
      if (r.inum1 >= 1 && reading.groups_read.count({r.inum3, r.inum1}) == 0 &&
          !(r.inum1 <= 2 && reading.subbasins.taken(r.inum3) && s.sub_landscape_routing(r.inum3) > 0))
        in.fail(std::string(msg::group_not_read) + " " + std::to_string(r.inum1) + " of subbasin " +
                std::to_string(r.inum3));
      break;
    default:
      in.fail(std::string(msg::unknown_command_code) + " " + std::to_string(r.icode));
  }
}

}  // namespace

void read_watershed_configuration(State& s) {
  TextInput& in = s.files.input(FileRole::configuration);
  const bool alternate = s.run_variant == 2;
  Reading reading(s);
  s.cmd_index = 0;
  std::string_view line;
  // The end of the file ends the list as a closing command would.
  while (in.next_line(line)) {
    if (!line.empty() && line.front() == '*') continue;  // a comment
    Row r = read_row(in, line, alternate);
    if (s.cmd_index + 1 > s.dim.hydrograph_count)
      in.fail(std::string(msg::too_many_commands) + " " + std::to_string(s.cmd_index + 1));
    ++s.cmd_index;
    store_row(s, s.cmd_index, r);
    read_command(s, in, reading, r, alternate);
    update_slot_areas(s, r);
    if (r.icode == 0) break;
  }
  for (const Destination& dest : reading.destinations) {
    if (!reading.reaches.taken(dest.number) && !reading.reservoirs.taken(dest.number))
      in.fail_at(dest.line, std::string(msg::transfer_to_nothing) + " " + std::to_string(dest.number));
    else if (reading.reaches.taken(dest.number) && reading.reservoirs.taken(dest.number))
      // The pending table is shared by number: whichever command ran first would take the water.
      in.fail_at(dest.line, std::string(msg::transfer_to_both) + " " + std::to_string(dest.number));
  }
  // A file with no command at all (empty, or a name that is no file) would run a basin of
  // nothing to a successful end.
  if (s.cmd_index == 0) in.fail_at(in.line_number() + 1, msg::configuration_without_commands);
  s.cmd_count = s.cmd_index;
  s.files.close(FileRole::configuration);
}

}  // namespace zelm
