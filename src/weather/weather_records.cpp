/*
 * Reads a measured weather file record by record and holds its dates against the simulated day. On
 * the first read of a pass day_record searches for the starting record; after that each call
 * consumes one record, so it must be called once per simulated day. A missing start, an early end
 * or a wrong date goes to fail_date, which does not return.
 */
#include "weather/weather_records.hpp"

#include <algorithm>
#include <string>

#include "io/fixed_columns.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

[[noreturn]] void fail_date(const TextInput& in, int line, const char* what, int year, int day) {
  in.fail_at(line, std::string(what) + " " + std::to_string(year) + " " + std::to_string(day));
}

}  // namespace

GaugeRange gauge_range(int file, int files, int per_file, int count) {
  const int first = (file - 1) * per_file + 1;
  // With 10 gauges per file, 3 files and 25 gauges, file 3 gives 21 to 25; with 20 gauges it gives
  // 21 to 20, an empty range.
  const int last = file == files ? count : first + per_file - 1;
  return {first, last};
}

RecordDate record_date(const TextInput& in, std::string_view record) {
  FixedFields f(in, record);
  RecordDate d;
  d.year = f.I(4);
  d.day = f.I(3);
  return d;
}

std::string_view next_weather_record(TextInput& in, int year, int day) {
  std::string_view record;
  if (!in.next_line(record)) fail_date(in, in.line_number() + 1, msg::weather_file_ends, year, day);
  return record;
}

std::string_view find_start_record(TextInput& in, int year, int day, bool undated_starts) {
  std::string_view record;
  for (;;) {
    if (!in.next_line(record)) fail_date(in, 0, msg::weather_start_not_found, year, day);
    const RecordDate d = record_date(in, record);
    if ((undated_starts && !d.dated()) || (d.year == year && d.day == day)) return record;
  }
}

std::string_view next_day_record(TextInput& in, int year, int day) {
  const std::string_view record = next_weather_record(in, year, day);
  const RecordDate d = record_date(in, record);
  // An undated record passes unchecked, so its position alone decides its day.
  if (d.dated() && (d.year != year || d.day != day))
    fail_date(in, in.line_number(), msg::weather_date_out_of_step, year, day);
  return record;
}

std::string_view day_record(TextInput& in, int& first_read, const State& s, bool undated_starts) {
  if (first_read == 1) {
    first_read = 0;
    return find_start_record(in, s.calendar_year, s.year_first_day, undated_starts);
  }
  return next_day_record(in, s.calendar_year, s.day_loop_index);
}

}  // namespace zelm
