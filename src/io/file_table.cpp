#include "io/file_table.hpp"

#include <stdexcept>

namespace zelm {

namespace {
std::pair<int, int> key(FileRole role, int number) { return {static_cast<int>(role), number}; }
}  // namespace

FileTable::FileTable() : console_(std::make_unique<TextOutput>()) { console_->open_stdout(); }

TextInput& FileTable::open_input(FileRole role, int number, const std::string& path) {
  auto& slot = inputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextInput>();
  slot->open(path);
  return *slot;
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
  slot->open(path);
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
  for (auto& [k, out] : outputs_) out->close();
  console_->flush();
}

void FileTable::capture_console() { console_->open_memory("console"); }

}  // namespace zelm
