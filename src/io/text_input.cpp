#include "io/text_input.hpp"

#include <cstdio>
#include <memory>

#include "io/errors.hpp"
#include "io/messages.hpp"

namespace zelm {

void TextInput::open(const std::string& path) {
  name_ = path;
  text_.clear();
  pos_ = 0;
  line_ = 0;
  open_ = true;
  exists_ = false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return;
  exists_ = true;
  char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text_.append(buf, n);
}

void TextInput::open_text(std::string name, std::string content) {
  name_ = std::move(name);
  text_ = std::move(content);
  pos_ = 0;
  line_ = 0;
  open_ = true;
  exists_ = true;
}

void TextInput::close() {
  text_.clear();
  text_.shrink_to_fit();
  pos_ = 0;
  line_ = 0;
  open_ = false;
  exists_ = false;
}

bool TextInput::next_line(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', pos_);
  std::size_t next = end == std::string::npos ? text_.size() : end + 1;
  if (end == std::string::npos) end = text_.size();
  std::size_t stop = end;
  if (stop > pos_ && text_[stop - 1] == '\r') --stop;
  line = std::string_view(text_).substr(pos_, stop - pos_);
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
