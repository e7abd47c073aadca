#pragma once
// Every text the system prints on the console or in an error, in one place.
namespace zelm::msg {

inline constexpr const char* out_of_memory = "Out of memory: the state store cannot be allocated";

// Reading.
inline constexpr const char* end_of_file = "end of file where a line is required";
inline constexpr const char* bad_integer = "cannot read an integer from";
inline constexpr const char* bad_real = "cannot read a number from";

// Console lines of the run.
inline constexpr const char* reading_line = " Program reading from file.cio . . . executing";
inline constexpr const char* completion_line = " Execution successfully completed ";

}  // namespace zelm::msg
