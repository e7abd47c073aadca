#pragma once
// The constant, annual and monthly point-source record files, read whole at start-up for
// the record inum1 of the command row being read (cmd_index). Each reads the stream opened
// for it (FileRole::point_source_file) and closes it.
//
// Loads of a record, always in this order: water (m3), sediment (t), organic N, organic P,
// nitrate N, ammonium N, nitrite N, mineral P, CBOD, dissolved oxygen, chlorophyll-a (kg),
// soluble and sorbed pesticide (mg), persistent and less persistent bacteria (count),
// conservative metals 1 to 3 (kg); all per day.

namespace zelm {

struct State;

inline constexpr int point_source_load_count = 18;

// Header lines of the record files read day by day: the daily and sub-daily record files
// (command codes 10 and 6) and the dated inflow files (code 13).
inline constexpr int record_header_lines = 6;
inline constexpr int dated_header_lines = 9;

// Six title lines, then the 18 loads of every day of the run; all must be there.
void read_constant_point_source_file(State& s);
// Six title lines, then records of a calendar year and its 18 loads. Each record goes to
// the year slot of its year (slot 1 the first simulated year); records of years outside
// the run are passed over, and a second record of one year is an input error.
void read_yearly_point_source_file(State& s);
// Six title lines, then records of a month, a calendar year and 18 loads, each stored under
// its own month and year; a month outside 1 to 12 or a second record of one month is an
// input error.
void read_monthly_point_source_file(State& s);

}  // namespace zelm
