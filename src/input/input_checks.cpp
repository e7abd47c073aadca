/*
 * Reports out-of-range input through the reader's own failure calls, with the offending value in
 * the message.
 */
#include "input/input_checks.hpp"

#include <string>

#include "io/messages.hpp"

namespace zelm {

// Makes no comparison itself; the caller has already found the count too large.
void count_error(const TextInput& in, int line, const char* what, long long value, int capacity) {
  in.fail_at(line, std::string(msg::count_too_large) + " " + what + " " + std::to_string(value) + " (at most " +
                       std::to_string(capacity) + ")");
}

void check_record(const TextInput& in, int line, const char* database, int number, int highest) {
  if (number >= 1 && number <= highest) return;
  in.fail_at(line, std::string(msg::database_record_outside) + " " + database + " database (1 to " +
                       std::to_string(highest) + "): " + std::to_string(number));
}

void check_latitude(const TextInput& in, float degrees) {
  // Tests for being inside the range, so a NaN, which fails such comparisons, is refused too.
  if (degrees >= -90.0f && degrees <= 90.0f) return;
  in.fail(std::string(msg::latitude_outside) + " " + std::to_string(degrees));
}

}  // namespace zelm
