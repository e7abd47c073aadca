#pragma once
// Every text the system prints on the console or in an error, in one place.
namespace zelm::msg {

inline constexpr const char* out_of_memory = "Out of memory: the state store cannot be allocated";

// Reading.
inline constexpr const char* end_of_file = "end of file where a line is required";
inline constexpr const char* bad_integer = "cannot read an integer from";
inline constexpr const char* bad_real = "cannot read a number from";

// Writing.
inline constexpr const char* cannot_create = "cannot create the file";
inline constexpr const char* cannot_write = "cannot write the file";
inline constexpr const char* blank_file_name = "blank file name where a file is required";
inline constexpr const char* count_below_zero = "count below 0:";
inline constexpr const char* count_too_large = "count too large for the tables:";
inline constexpr const char* record_above_capacity = "record number above the capacity of its table:";

// The master control file.
inline constexpr const char* selection_outside_columns = "selection names a column beyond its table:";

// Console lines of the run.
inline constexpr const char* reading_line = " Program reading from file.cio . . . executing";
inline constexpr const char* completion_line = " Execution successfully completed ";

}  // namespace zelm::msg
