// The point-source record files read at start-up: constant, annual and monthly loads.
#include "input/point_source_files.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "io/text_input.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int title_lines = 6;

using Loads = float[point_source_load_count];

// Entry k takes load k of a record, so the order must match the load order given in the header.
// All entries have one type: two swapped entries would still compile and store loads in the wrong
// tables.
Array1<float> State::* const constant_tables[point_source_load_count] = {
    &State::rec_const_water, &State::rec_const_sed,     &State::rec_const_orgn,    &State::rec_const_orgp,
    &State::rec_const_no3,   &State::rec_const_nh3,     &State::rec_const_no2,     &State::rec_const_minp,
    &State::rec_const_cbod,  &State::rec_const_disox,   &State::rec_const_chla,    &State::rec_const_solpst,
    &State::rec_const_sorpst, &State::rec_const_bactp,  &State::rec_const_bactlp,  &State::rec_const_cmetal1,
    &State::rec_const_cmetal2, &State::rec_const_cmetal3,
};

// Same load order as the constant tables, indexed by record and year slot.
Array2<float> State::* const annual_tables[point_source_load_count] = {
    &State::rec_year_water, &State::rec_year_sed,     &State::rec_year_orgn,    &State::rec_year_orgp,
    &State::rec_year_no3,   &State::rec_year_nh3,     &State::rec_year_no2,     &State::rec_year_minp,
    &State::rec_year_cbod,  &State::rec_year_disox,   &State::rec_year_chla,    &State::rec_year_solpst,
    &State::rec_year_sorpst, &State::rec_year_bactp,  &State::rec_year_bactlp,  &State::rec_year_cmetal1,
    &State::rec_year_cmetal2, &State::rec_year_cmetal3,
};

// Same load order again, indexed by record, year slot and month.
Array3<float> State::* const monthly_tables[point_source_load_count] = {
    &State::rec_month_water, &State::rec_month_sed,     &State::rec_month_orgn,    &State::rec_month_orgp,
    &State::rec_month_no3,   &State::rec_month_nh3,     &State::rec_month_no2,     &State::rec_month_minp,
    &State::rec_month_cbod,  &State::rec_month_disox,   &State::rec_month_chla,    &State::rec_month_solpst,
    &State::rec_month_sorpst, &State::rec_month_bactp,  &State::rec_month_bactlp,  &State::rec_month_cmetal1,
    &State::rec_month_cmetal2, &State::rec_month_cmetal3,
};

// One record: `ints` leading integers, then the 18 loads, as one free-format list that may
// run on over several lines. Every value starts at 0, so an empty field between commas
// reads 0 rather than the value of an earlier record. False when the file ends before the
// record; `line` is the line the record begins on.
template <std::size_t N>
bool read_loads_record(TextInput& in, int (&ints)[N], Loads& loads, int& line) {
  for (int& v : ints) v = 0;
  for (float& v : loads) v = 0.0f;
  return read_free_record(in, std::span<int>(ints), std::span<float>(loads), &line);
}

// The year slot of a calendar year: 1 for the first simulated year; 0 outside the run.
int year_slot(const State& s, int year) {
  // The subtraction is done in long long so that an absurd year in the file can't overflow int.
  // With calendar_year 1990, 1992 gives slot 3 and 1989 gives 0.
  const long long slot = static_cast<long long>(year) - s.calendar_year + 1;
  // The limit is run_years + 2 or the size of the tables, whichever is smaller: 3 run years give
  // slots 1 to 5 if year_slots is at least 5.
  const int slots = std::min(s.run_years + 2, s.dim.year_slots);
  return slot >= 1 && slot <= slots ? static_cast<int>(slot) : 0;
}

}  // namespace

void read_constant_point_source_file(State& s) {
  TextInput& in = s.files.input(FileRole::point_source_file);
  const int r = s.inum1(s.cmd_index);
  skip_required(in, title_lines);
  Loads loads{};
  // The integer list is empty because this record carries no date. A file that ends before the
  // record is an error here, whereas the yearly and monthly readers take it as the end of their
  // records.
  if (!read_free_record(in, std::span<int>(), std::span<float>(loads))) in.fail_end_of_file();
  for (int k = 0; k < point_source_load_count; ++k) (s.*constant_tables[k])(r) = loads[k];
  s.files.close(FileRole::point_source_file);
}

// Records may come in any order, since the slot follows from the year. A year without a record
// leaves its table values as they were.
void read_yearly_point_source_file(State& s) {
  TextInput& in = s.files.input(FileRole::point_source_file);
  const int r = s.inum1(s.cmd_index);
  in.skip_lines(title_lines);
  // Slots count from 1, hence the extra element; element 0 stays unused. The marks last for one
  // call, so repeats are looked for within one file only.
  std::vector<char> filled(static_cast<std::size_t>(s.dim.year_slots) + 1, 0);
  int head[1];
  Loads loads;
  int year_line = 0;
  while (read_loads_record(in, head, loads, year_line)) {
    const int year = head[0];
    const int slot = year_slot(s, year);
    // Years without a slot are dropped before the repeat check, so a repeated year outside the
    // slots is no error.
    if (slot == 0) continue;
    if (filled[slot])
      in.fail_at(year_line, std::string(msg::record_repeated) + " year " + std::to_string(year));
    filled[slot] = 1;
    for (int k = 0; k < point_source_load_count; ++k) (s.*annual_tables[k])(r, slot) = loads[k];
  }
  s.files.close(FileRole::point_source_file);
}

void read_monthly_point_source_file(State& s) {
  TextInput& in = s.files.input(FileRole::point_source_file);
  const int r = s.inum1(s.cmd_index);
  in.skip_lines(title_lines);
  // Twelve marks per slot, with those of slot 0 unused. For 3 year slots the size is 48, and slot
  // 3, month 12 uses the last index, 3 * 12 + 11 = 47.
  std::vector<char> filled(static_cast<std::size_t>(s.dim.year_slots + 1) * 12, 0);
  int head[2];
  Loads loads;
  int month_line = 0;
  while (read_loads_record(in, head, loads, month_line)) {
    const int month = head[0], year = head[1];
    // The month is checked before the year, so a bad month stops the run even in a record whose
    // year would be passed over. The check also keeps the index into the marks and tables within
    // its year.
    if (month < 1 || month > 12)
      in.fail_at(month_line, std::string(msg::record_month_outside) + " " + std::to_string(month));
    const int slot = year_slot(s, year);
    if (slot == 0) continue;
    char& seen = filled[static_cast<std::size_t>(slot) * 12 + static_cast<std::size_t>(month - 1)];
    if (seen)
      in.fail_at(month_line,
                 std::string(msg::record_repeated) + " month " + std::to_string(month) + " of year " +
                     std::to_string(year));
    seen = 1;
    // The file gives the month before the year, but the tables take the year slot before the
    // month.
    for (int k = 0; k < point_source_load_count; ++k) (s.*monthly_tables[k])(r, slot, month) = loads[k];
  }
  s.files.close(FileRole::point_source_file);
}

}  // namespace zelm
