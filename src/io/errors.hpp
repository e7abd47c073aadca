#pragma once
// The two ways a run ends early. Both end the process with a non-zero status.
#include <stdexcept>
#include <string>

namespace zelm {

// A problem in an input file: the file, the line (0 when no line applies) and what is wrong.
class InputError : public std::runtime_error {
 public:
  InputError(std::string file, int line, std::string message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  std::string message_;
};

// Memory for the state store could not be obtained.
class OutOfMemory : public std::runtime_error {
 public:
  explicit OutOfMemory(const std::string& what_failed);
};

}  // namespace zelm
