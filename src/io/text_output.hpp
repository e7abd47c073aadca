#pragma once
// An output text file: one buffered stream for the whole run.
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "io/format.hpp"

namespace zelm {

class TextOutput {
 public:
  TextOutput() = default;
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;
  ~TextOutput();

  // Creates (or empties) the file. A file that cannot be created or written is an input
  // error naming it (raised by open, flush or close).
  void open(const std::string& path);
  // Writes to standard output.
  void open_stdout();
  // Keeps everything written in memory, from empty (tests read it with text(), also
  // after close()).
  void open_memory(std::string name);
  void close();

  bool is_open() const { return mode_ != Mode::closed; }
  const std::string& name() const { return name_; }

  // One record by a layout.
  void write(const Format& fmt, std::initializer_list<FormatItem> items) {
    fmt.append(buf_, items);
    maybe_flush();
  }
  void write(const Format& fmt, std::span<const FormatItem> items) {
    fmt.append(buf_, items);
    maybe_flush();
  }
  // Text as it stands, and a whole line.
  void put(std::string_view text) {
    buf_.append(text);
    maybe_flush();
  }
  void line(std::string_view text) {
    buf_.append(text);
    buf_.push_back('\n');
    maybe_flush();
  }
  // The buffer, for writers that build a line with the put_ field functions.
  std::string& buffer() { return buf_; }
  void maybe_flush() {
    if (buf_.size() >= flush_at_) flush();
  }
  void flush();

  // What a memory stream holds.
  const std::string& text() const { return buf_; }
  // Empties a memory stream, keeping its room.
  void clear_memory() { buf_.clear(); }

 private:
  enum class Mode { closed, file, standard, memory };
  Mode mode_ = Mode::closed;
  std::string name_;
  std::string buf_;
  std::size_t flush_at_ = 1 << 16;
  std::FILE* file_ = nullptr;
};

}  // namespace zelm
