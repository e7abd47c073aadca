#pragma once
// The measured weather files as the daily readers see them: which gauges a file holds, its
// header lines, and the reading of its day records with their dates.
#include <string_view>

#include "io/text_input.hpp"

namespace zelm {

struct State;

// Header lines above the first record: three titles and the elevation line of a gauge file,
// one title line of the other files.
inline constexpr int gauge_file_header_lines = 4;
inline constexpr int single_file_header_lines = 1;

// A value below this is missing.
inline constexpr float missing_below = -97.0f;

// The gauges first to last of file k of a series spread over several files; the last file
// ends at the series' gauge count (last < first: the file holds no gauge).
struct GaugeRange {
  int first;
  int last;
};
GaugeRange gauge_range(int file, int files, int per_file, int count);

// The date columns of a record: year (I4), day of year (I3). Blank columns read 0.
struct RecordDate {
  int year = 0;
  int day = 0;
  bool dated() const { return year + day > 0; }
};
RecordDate record_date(const TextInput& in, std::string_view record);

// The next record; the end of the file ends the run with an error that names the file and
// the date the record was expected for.
std::string_view next_weather_record(TextInput& in, int year, int day);
// The first record of a pass: the one dated `year`, `day`, or, when `undated_starts`, the
// first undated one (a file without dates starts at the first simulated day). A file
// without it ends the run.
std::string_view find_start_record(TextInput& in, int year, int day, bool undated_starts = true);
// A later record: a dated record must carry the simulated day, or the series has a gap or
// a repeat and every later value would land on the wrong day.
std::string_view next_day_record(TextInput& in, int year, int day);
// The record of the simulated day of a daily-layout file, by its first-read flag.
std::string_view day_record(TextInput& in, int& first_read, const State& s, bool undated_starts = true);

}  // namespace zelm
