#pragma once
// Checks every reader makes on what it stores: counts within their tables, record numbers
// within their databases.
#include "io/text_input.hpp"

namespace zelm {

// A count above the capacity of its table.
[[noreturn]] void count_error(const TextInput& in, int line, const char* what, long long value, int capacity);
// A record number outside 1..highest of a database is refused: nothing is written outside the tables.
void check_record(const TextInput& in, int line, const char* database, int number, int highest);
// A latitude, in degrees, on the line just read: no place lies outside -90 to 90.
void check_latitude(const TextInput& in, float degrees);

}  // namespace zelm
