#pragma once
// An input text file read line by line, with the number of the last line read,
// so that every error can name the file and the line.
#include <memory>
#include <string>
#include <string_view>

namespace zelm {

class TextInput {
 public:
  TextInput() = default;

  // Opens the file. A file that does not exist reads as an empty file (the reader
  // then meets the end of the file at once); exists() tells which.
  void open(const std::string& path);
  // A file held in memory, for fixtures.
  void open_text(std::string name, std::string content);
  // A file already read: `content` is shared, not copied. `found` false: the file was not
  // there, and an end of the file met while reading says so.
  void open_shared(std::string name, std::shared_ptr<const std::string> content, bool found);
  void close();

  bool is_open() const { return open_; }
  bool exists() const { return exists_; }
  // What was read, shared with whoever keeps it.
  const std::shared_ptr<const std::string>& content() const { return content_; }
  const std::string& name() const { return name_; }
  // The number of the last line read; 0 before the first.
  int line_number() const { return line_; }
  bool at_end() const { return pos_ >= text_.size(); }

  // The next line without its line end; false at the end of the file.
  bool next_line(std::string_view& line);
  // Passes over up to n lines; returns how many there were.
  int skip_lines(int n);
  // Back to the first line.
  void rewind();
  // Back to the first line, then past the header lines.
  void rewind_past(int header_lines);

  // Ends the run with an input error at the last line read.
  [[noreturn]] void fail(const std::string& message) const;
  // Ends the run with an input error at a given line (0: the file as a whole).
  [[noreturn]] void fail_at(int line, const std::string& message) const;
  // Ends the run with the end-of-file error; for a file that was not found or is empty,
  // the message says so.
  [[noreturn]] void fail_end_of_file() const;

 private:
  std::string name_;
  std::shared_ptr<const std::string> content_;
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 0;
  bool open_ = false;
  bool exists_ = false;
};

// The next line, which must be there.
std::string_view required_line(TextInput& in);
// Passes over n lines that must be there.
void skip_required(TextInput& in, int n);

}  // namespace zelm
