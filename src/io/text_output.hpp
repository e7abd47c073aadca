#pragma once
// An output text file: one buffered stream for the whole run.
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/format.hpp"

namespace zelm {

class TextOutput;

// One write to a memory buffer that stands for another output: the text from `begin` to `end`
// of the buffer, to be written to `target` as it was written, write by write.
struct JournalEntry {
  TextOutput* target;
  const TextOutput* buffer;
  std::size_t begin, end;
  bool checked;  // the write was followed by the flush check
};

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
  void clear_memory() {
    buf_.clear();
    journaled_ = 0;
  }
  // A memory stream that notes each write in `journal`, as a write to `target`.
  void journal_to(std::vector<JournalEntry>* journal, TextOutput* target) {
    journal_ = journal;
    target_ = target;
    flush_at_ = 0;
  }
  // Notes the text written since the last write noted, as written without the flush check.
  void close_journal_entry();

 private:
  enum class Mode { closed, file, standard, memory };
  Mode mode_ = Mode::closed;
  std::string name_;
  std::string buf_;
  std::size_t flush_at_ = 1 << 16;
  std::FILE* file_ = nullptr;
  std::vector<JournalEntry>* journal_ = nullptr;
  TextOutput* target_ = nullptr;
  std::size_t journaled_ = 0;  // the buffer's text up to here is in the journal
};

}  // namespace zelm
