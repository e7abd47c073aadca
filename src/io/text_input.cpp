/*
 * Holds one text in memory and hands it out line by line, counting lines for the error messages.
 * Both open and open_text end in open_shared, which starts at the first byte; next_line then
 * advances the position and count that skipping, rewinding and the errors rely on. Lines are views
 * into the shared content, so they last only while someone holds it.
 */
#include "io/text_input.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "io/errors.hpp"
#include "io/messages.hpp"

namespace zelm {

void TextInput::open(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  auto content = std::make_shared<std::string>();
  if (f) {
    // The file is read whole into our own buffer: no stdio buffer (and none of the extra
    // reads and the status call it costs per file; start-up opens thousands).
    std::setvbuf(f.get(), nullptr, _IONBF, 0);
    char buf[1 << 16];
    std::size_t n;
    // A short count is the end of the file (or an error): no further read to meet it again.
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
      content->append(buf, n);
      if (n < sizeof buf) break;
    }
  }
  open_shared(path, std::move(content), f != nullptr);
}

void TextInput::open_text(std::string name, std::string content) {
  open_shared(std::move(name), std::make_shared<const std::string>(std::move(content)), true);
}

void TextInput::open_shared(std::string name, std::shared_ptr<const std::string> content, bool found) {
  name_ = std::move(name);
  content_ = std::move(content);
  // text_ views the string that content_ owns, so content_ is set first; it must not be null, even
  // for a file not found.
  text_ = *content_;
  pos_ = 0;
  line_ = 0;
  open_ = true;
  exists_ = found;
}

void TextInput::close() {
  content_.reset();
  text_ = {};
  pos_ = 0;
  line_ = 0;
  open_ = false;
  exists_ = false;
}

bool TextInput::next_line(std::string_view& line) {
  // A line feed at the very end opens no further line: "a\nb\n" gives a and b, then false.
  if (pos_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', pos_);
  std::size_t next = end == std::string::npos ? text_.size() : end + 1;
  if (end == std::string::npos) end = text_.size();
  std::size_t stop = end;
  // The test against pos_ keeps an empty line from looking back into the line before it.
  if (stop > pos_ && text_[stop - 1] == '\r') --stop;
  line = text_.substr(pos_, stop - pos_);
  pos_ = next;
  ++line_;
  return true;
}

int TextInput::skip_lines(int n) {
  std::string_view line;
  int k = 0;
  while (k < n && next_line(line)) ++k;
  return k;
}

void TextInput::rewind() {
  pos_ = 0;
  line_ = 0;
}

void TextInput::rewind_past(int header_lines) {
  rewind();
  skip_lines(header_lines);
}

void TextInput::fail(const std::string& message) const { throw InputError(name_, line_, message); }

void TextInput::fail_at(int line, const std::string& message) const { throw InputError(name_, line, message); }

void TextInput::fail_end_of_file() const {
  // The line that was wanted follows the last one read, hence line_ + 1. A file not found has
  // empty text too, so it is tested first.
  if (!exists_) throw InputError(name_, line_ + 1, std::string(msg::end_of_file) + msg::file_not_found);
  if (text_.empty()) throw InputError(name_, line_ + 1, std::string(msg::end_of_file) + msg::file_empty);
  throw InputError(name_, line_ + 1, msg::end_of_file);
}

std::string_view required_line(TextInput& in) {
  std::string_view line;
  if (!in.next_line(line)) in.fail_end_of_file();
  return line;
}

void skip_required(TextInput& in, int n) {
  if (in.skip_lines(n) < n) in.fail_end_of_file();
}

}  // namespace zelm
