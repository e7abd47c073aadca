/*
 * Composes the text that what() returns for both exceptions, with InputError also keeping its
 * parts for callers.
 */
#include "io/errors.hpp"

#include "io/messages.hpp"

namespace zelm {

static std::string describe(const std::string& file, int line, const std::string& message) {
  std::string s = "Input error in file \"" + file + "\"";
  if (line > 0) s += ", line " + std::to_string(line);
  s += ": " + message;
  return s;
}

// The base class is built first, so describe() reads the strings before they are moved from.
InputError::InputError(std::string file, int line, std::string message)
    : std::runtime_error(describe(file, line, message)),
      file_(std::move(file)),
      line_(line),
      message_(std::move(message)) {}

OutOfMemory::OutOfMemory(const std::string& what_failed)
    : std::runtime_error(std::string(msg::out_of_memory) + ": " + what_failed) {}

}  // namespace zelm
