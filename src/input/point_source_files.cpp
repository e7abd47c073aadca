// The point-source record files read at start-up: constant, annual and monthly loads.
#include "input/point_source_files.hpp"

#include <algorithm>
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

Array1<float> State::* const constant_tables[point_source_load_count] = {
    &State::rec_const_water, &State::rec_const_sed,     &State::rec_const_orgn,    &State::rec_const_orgp,
    &State::rec_const_no3,   &State::rec_const_nh3,     &State::rec_const_no2,     &State::rec_const_minp,
    &State::rec_const_cbod,  &State::rec_const_disox,   &State::rec_const_chla,    &State::rec_const_solpst,
    &State::rec_const_sorpst, &State::rec_const_bactp,  &State::rec_const_bactlp,  &State::rec_const_cmetal1,
    &State::rec_const_cmetal2, &State::rec_const_cmetal3,
};

Array2<float> State::* const annual_tables[point_source_load_count] = {
    &State::rec_year_water, &State::rec_year_sed,     &State::rec_year_orgn,    &State::rec_year_orgp,
    &State::rec_year_no3,   &State::rec_year_nh3,     &State::rec_year_no2,     &State::rec_year_minp,
    &State::rec_year_cbod,  &State::rec_year_disox,   &State::rec_year_chla,    &State::rec_year_solpst,
    &State::rec_year_sorpst, &State::rec_year_bactp,  &State::rec_year_bactlp,  &State::rec_year_cmetal1,
    &State::rec_year_cmetal2, &State::rec_year_cmetal3,
};

Array3<float> State::* const monthly_tables[point_source_load_count] = {
    &State::rec_month_water, &State::rec_month_sed,     &State::rec_month_orgn,    &State::rec_month_orgp,
    &State::rec_month_no3,   &State::rec_month_nh3,     &State::rec_month_no2,     &State::rec_month_minp,
    &State::rec_month_cbod,  &State::rec_month_disox,   &State::rec_month_chla,    &State::rec_month_solpst,
    &State::rec_month_sorpst, &State::rec_month_bactp,  &State::rec_month_bactlp,  &State::rec_month_cmetal1,
    &State::rec_month_cmetal2, &State::rec_month_cmetal3,
};

// Values separated by blanks or commas, one record running on over as many lines as it takes.
class RecordValues {
 public:
  explicit RecordValues(TextInput& in) : in_(in) {}

  // The next value; false at the end of the file.
  bool next(std::string_view& token) {
    for (;;) {
      while (pos_ < line_.size() && is_separator(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) break;
      if (!in_.next_line(line_)) return false;
      pos_ = 0;
    }
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !is_separator(line_[pos_])) ++pos_;
    token = line_.substr(start, pos_ - start);
    return true;
  }

  // The first value of a record: false when the file ends before it (no more records).
  bool first_integer(int& value) {
    std::string_view token;
    if (!next(token)) return false;
    integer(token, value);
    return true;
  }
  // A value inside a record: the file must not end before it.
  void integer(int& value) { integer(required(), value); }
  void real(float& value) {
    const std::string_view token = required();
    if (!parse_real(token, value)) in_.fail(std::string(msg::bad_real) + " \"" + std::string(token) + "\"");
  }
  void loads(Loads& loads) {
    for (float& v : loads) real(v);
  }

  const TextInput& input() const { return in_; }

 private:
  static bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }
  std::string_view required() {
    std::string_view token;
    if (!next(token)) in_.fail_end_of_file();
    return token;
  }
  void integer(std::string_view token, int& value) {
    if (!parse_integer(token, value)) in_.fail(std::string(msg::bad_integer) + " \"" + std::string(token) + "\"");
  }

  TextInput& in_;
  std::string_view line_;
  std::size_t pos_ = 0;
};

// The year slot of a calendar year: 1 for the first simulated year; 0 outside the run.
int year_slot(const State& s, int year) {
  const long long slot = static_cast<long long>(year) - s.calendar_year + 1;
  const int slots = std::min(s.run_years + 2, s.dim.year_slots);
  return slot >= 1 && slot <= slots ? static_cast<int>(slot) : 0;
}

}  // namespace

void read_constant_point_source_file(State& s) {
  TextInput& in = s.files.input(FileRole::point_source_file);
  const int r = s.inum1(s.cmd_index);
  skip_required(in, title_lines);
  RecordValues values(in);
  Loads loads;
  values.loads(loads);
  for (int k = 0; k < point_source_load_count; ++k) (s.*constant_tables[k])(r) = loads[k];
  s.files.close(FileRole::point_source_file);
}

void read_yearly_point_source_file(State& s) {
  TextInput& in = s.files.input(FileRole::point_source_file);
  const int r = s.inum1(s.cmd_index);
  in.skip_lines(title_lines);
  RecordValues values(in);
  std::vector<char> filled(static_cast<std::size_t>(s.dim.year_slots) + 1, 0);
  int year = 0;
  Loads loads;
  while (values.first_integer(year)) {
    const int year_line = in.line_number();
    values.loads(loads);
    const int slot = year_slot(s, year);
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
  RecordValues values(in);
  std::vector<char> filled(static_cast<std::size_t>(s.dim.year_slots + 1) * 12, 0);
  int month = 0, year = 0;
  Loads loads;
  while (values.first_integer(month)) {
    const int month_line = in.line_number();
    values.integer(year);
    values.loads(loads);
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
    for (int k = 0; k < point_source_load_count; ++k) (s.*monthly_tables[k])(r, slot, month) = loads[k];
  }
  s.files.close(FileRole::point_source_file);
}

}  // namespace zelm
