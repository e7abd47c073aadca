/*
 * Walks a table of line descriptions in step with a text file, keeping each value and its line
 * number in a record and, where the table names one, in an array of the HRU.
 */
#include "input/hru_file_lines.hpp"

#include "io/free_format.hpp"

namespace zelm::hru_input {

bool read_value_lines(State& s, TextInput& in, int j, std::span<const ValueLine> table, int first, int last,
                      int mandatory, LineValues& values) {
  for (int n = first; n <= last; ++n) {
    const ValueLine& line = table[static_cast<std::size_t>(n - 1)];
    const Need need = n <= mandatory ? Need::mandatory : Need::optional;
    bool got = true;
    switch (line.kind) {
      case LineKind::skip: {
        std::string_view text;
        got = in.next_line(text);
        if (!got && need == Need::mandatory) in.fail_end_of_file();
        break;
      }
      case LineKind::real:
        got = read_free(in, values.real[n], need);
        if (got && line.real) (s.*line.real)(j) = values.real[n];
        break;
      case LineKind::integer:
        got = read_free(in, values.integer[n], need);
        if (got && line.integer) (s.*line.integer)(j) = values.integer[n];
        break;
    }
    if (!got) return false;
    // Taken after the read, so when blank lines were passed this is the line the value stood on;
    // an early return leaves it untouched.
    values.at[n] = in.line_number();
    values.last = n;
  }
  return true;
}

}  // namespace zelm::hru_input
