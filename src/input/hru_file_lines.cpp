#include "input/hru_file_lines.hpp"

#include "io/errors.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"

namespace zelm::hru_input {

std::string_view required_line(TextInput& in) {
  std::string_view line;
  if (!in.next_line(line)) in.fail_end_of_file();
  return line;
}

void skip_required(TextInput& in, int n) {
  if (in.skip_lines(n) < n) in.fail_end_of_file();
}

FileName file_name_field(std::string_view line, int column) {
  std::string_view field;
  const auto start = static_cast<std::size_t>(column - 1);
  if (start < line.size()) field = line.substr(start, FileName::size());
  FileName name(field);
  lowercase_left_adjust(name);
  return name;
}

void fail_at(const TextInput& in, int line, const std::string& message) {
  throw InputError(in.name(), line, message);
}

void check_record(const TextInput& in, int line, const char* database, int number, int highest) {
  if (number >= 1 && number <= highest) return;
  fail_at(in, line,
          std::string(msg::database_record_outside) + " " + database + " database (1 to " + std::to_string(highest) +
              "): " + std::to_string(number));
}

void count_error(const TextInput& in, int line, const char* what, long long value, int capacity) {
  fail_at(in, line,
          std::string(msg::count_too_large) + " " + what + " " + std::to_string(value) + " (at most " +
              std::to_string(capacity) + ")");
}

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
    values.at[n] = in.line_number();
    values.last = n;
  }
  return true;
}

}  // namespace zelm::hru_input
