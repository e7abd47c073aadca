#pragma once
// Lenient free-format reading for the files whose unreadable values read as zero
// (the in-stream water-quality file and the plant database): values end at blanks or
// a comma, a read that runs out of values on its line goes on with the next line, and a
// value that cannot be read leaves itself and the rest of the read at their values.
#include <string_view>

#include "io/text_input.hpp"

namespace zelm {

class ListValues {
 public:
  explicit ListValues(TextInput& in) : in_(in) {}

  // Starts a read: its first value comes from the next line of the file.
  void start() { has_line_ = false; }

  enum class Got { value, null_value, end_of_list, end_of_file };
  // The next item of the current read. A null value (an empty field between commas)
  // and the end of the list (a slash) leave the variable as it stands.
  Got next(std::string_view& token);

 private:
  TextInput& in_;
  std::string_view line_;
  std::size_t pos_ = 0;
  bool has_line_ = false;
};

// Reads the items of one read in order: integers, reals and texts of a record line.
// Returns false only when the file ends before the read is complete. An item that cannot
// be read as its kind stops the read there; it and the items after it keep their values.
class ListRead {
 public:
  explicit ListRead(ListValues& values) : values_(values) { values_.start(); }
  ListRead& operator()(int& v);
  ListRead& operator()(float& v);
  ListRead& operator()(std::string_view& v);
  bool complete() const { return !end_of_file_; }

 private:
  // The next token, or false when the read has stopped.
  bool take(std::string_view& tok);
  ListValues& values_;
  bool stopped_ = false;
  bool end_of_file_ = false;
};

}  // namespace zelm
