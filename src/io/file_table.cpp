#include "io/file_table.hpp"

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace zelm {

namespace {
std::pair<int, int> key(FileRole role, int number) { return {static_cast<int>(role), number}; }
}  // namespace

FileTable::FileTable() : console_(std::make_unique<TextOutput>()) { console_->open_stdout(); }

std::string FileTable::path(const std::string& name) const {
  if (directory_.empty() || name.empty() || name.front() == '/') return name;
  if (directory_.back() == '/') return directory_ + name;
  return directory_ + "/" + name;
}

TextInput& FileTable::open_input(FileRole role, int number, const std::string& path) {
  auto& slot = inputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextInput>();
  slot->open(this->path(path));
  return *slot;
}

TextInput& FileTable::open_named_input(FileRole role, int number, const std::string& name) {
  if (name.find_first_not_of(' ') == std::string::npos) return open_text_input(role, number, name, "");
  // "a" creates a missing file and leaves an existing one as it is.
  if (std::FILE* f = std::fopen(path(name).c_str(), "ab")) std::fclose(f);
  return open_input(role, number, name);
}

TextInput& FileTable::open_text_input(FileRole role, int number, const std::string& name,
                                      std::string text) {
  auto& slot = inputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextInput>();
  slot->open_text(name, std::move(text));
  return *slot;
}

TextOutput& FileTable::open_output(FileRole role, int number, const std::string& path) {
  auto& slot = outputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextOutput>();
  slot->open(this->path(path));
  return *slot;
}

TextOutput& FileTable::open_memory_output(FileRole role, int number, const std::string& name) {
  auto& slot = outputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextOutput>();
  slot->open_memory(name);
  return *slot;
}

TextInput* FileTable::find_input(FileRole role, int number) {
  auto it = inputs_.find(key(role, number));
  return it != inputs_.end() && it->second->is_open() ? it->second.get() : nullptr;
}

TextOutput* FileTable::find_output(FileRole role, int number) {
  auto it = outputs_.find(key(role, number));
  return it != outputs_.end() && it->second->is_open() ? it->second.get() : nullptr;
}

TextInput& FileTable::input(FileRole role, int number) {
  TextInput* in = find_input(role, number);
  if (!in) throw std::logic_error("no input file is open under this role and number");
  return *in;
}

TextOutput& FileTable::output(FileRole role, int number) {
  TextOutput* out = find_output(role, number);
  if (!out) throw std::logic_error("no output file is open under this role and number");
  return *out;
}

void FileTable::rewind(FileRole role, int number, int header_lines) {
  input(role, number).rewind_past(header_lines);
}

void FileTable::close(FileRole role, int number) {
  if (auto it = inputs_.find(key(role, number)); it != inputs_.end()) it->second->close();
  if (auto it = outputs_.find(key(role, number)); it != outputs_.end()) it->second->close();
}

void FileTable::close_all() {
  for (auto& [k, in] : inputs_) in->close();
  // Every file is closed even when one cannot be written; the first failure is reported.
  std::exception_ptr failure;
  for (auto& [k, out] : outputs_) {
    try {
      out->close();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  console_->flush();
  if (failure) std::rethrow_exception(failure);
}

void FileTable::capture_console() { console_->open_memory("console"); }

}  // namespace zelm
