/*
 * Hands out the run's streams by role and number, one reusable slot each, and records in names_
 * how resolved file names are used. Opening a file first resolves its name and notes it as read or
 * written, which throws on a conflict before the file is touched, and then fills the slot. Inputs
 * come from contents_ when kept there, otherwise from disk. In a worker's table, output lookups
 * lead to memory buffers that share one journal. Inputs given as text and memory outputs bypass
 * the name records.
 */
#include "io/file_table.hpp"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string_view>

#include "io/errors.hpp"
#include "io/messages.hpp"

namespace zelm {

namespace {
std::pair<int, int> key(FileRole role, int number) { return {static_cast<int>(role), number}; }

// Calls f on each part of a name between slashes, empty parts included.
template <class F>
void for_each_part(std::string_view name, F f) {
  std::size_t start = 0;
  // With <= the end position is visited too: "a/" gives "a" and an empty part, and an empty name
  // gives one empty part.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    f(name.substr(start, end - start));
    start = end + 1;
  }
}

// The name without "." parts and repeated or trailing slashes, so that one file has one
// name; a leading slash stays.
std::string normal(std::string_view name) {
  // "./in//a.sub/" becomes "in/a.sub"; a ".." part is kept as it is.
  std::string out;
  if (!name.empty() && name.front() == '/') out.push_back('/');
  for_each_part(name, [&](std::string_view part) {
    if (part.empty() || part == ".") return;
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(part);
  });
  // A name such as "./" leaves nothing over, so it is returned as given.
  return out.empty() ? std::string(name) : out;
}

// Only a whole part counts, so "a..b" is accepted while "a/../b" is not.
bool has_parent_part(std::string_view name) {
  bool found = false;
  for_each_part(name, [&](std::string_view part) { found = found || part == ".."; });
  return found;
}

[[noreturn]] void refuse(const NameSource& at, const char* what, const std::string& name) {
  throw InputError(at.file, at.line, std::string(what) + " " + name);
}

std::string where(const NameSource& at) {
  std::string s = "\"" + at.file + "\"";
  if (at.line > 0) s += ", line " + std::to_string(at.line);
  return s;
}
}  // namespace

NameSource source_of(const TextInput& in) { return {in.name(), in.line_number()}; }
NameSource source_of(const TextInput& in, int line) { return {in.name(), line}; }

FileTable::FileTable() : console_(std::make_unique<TextOutput>()) { console_->open_stdout(); }

std::string FileTable::path(const std::string& name) const {
  if (directory_.empty() || name.empty() || name.front() == '/') return name;
  if (directory_.back() == '/') return directory_ + name;
  return directory_ + "/" + name;
}

// Absolute names are refused here because path() would pass them through without the run
// directory.
std::string FileTable::resolve(const std::string& name, const NameSource& at) const {
  if (!name.empty() && name.front() == '/') refuse(at, msg::name_outside_directory, name);
  if (has_parent_part(name)) refuse(at, msg::name_outside_directory, name);
  return path(normal(name));
}

// The first reading's source stays, so later errors point to where the name first appeared. The
// reference returned remains valid as names_ grows, since map entries do not move.
FileTable::Known& FileTable::note_read(const std::string& key, const NameSource& at, const std::string& name) {
  auto [it, first] = names_.try_emplace(key);
  Known& k = it->second;
  if (k.written) refuse(at, msg::input_named_like_result, name);
  if (!k.read) {
    k.read = true;
    k.source = at;
  }
  return k;
}

// The same role and number may write a name again, as when a stream is reopened; another writer is
// refused. A null `at` marks a name of the run's own, for which the stored source is blamed
// instead.
void FileTable::note_written(const std::string& key, Key writer, const NameSource* at, const std::string& name) {
  auto [it, first] = names_.try_emplace(key);
  Known& k = it->second;
  if (first) {
    k.source = at ? *at : NameSource{key, 0};
  } else if (k.read) {
    // A result file of the run's own naming blames the line that named the input.
    if (at) refuse(*at, msg::result_named_like_input, name);
    refuse(k.source, msg::input_named_like_result, name);
  } else if (k.writer != writer) {
    refuse(at ? *at : k.source, msg::result_named_twice, name);
  }
  k.written = true;
  k.writer = writer;
}

bool FileTable::read_kept(TextInput& in, const std::string& full) const {
  auto c = contents_.find(full);
  if (c == contents_.end()) return false;
  // The stored found flag goes along, so a file that was missing still counts as missing when
  // served from memory.
  in.open_shared(full, c->second.content, c->second.found);
  return true;
}

// An attempt that finds no file is counted as well.
void FileTable::read_disk(TextInput& in, const std::string& full, Known& known) {
  in.open(full);
  ++known.disk_reads;
}

void FileTable::keep(const std::string& full, const TextInput& in, bool found) {
  // A file that does not fit is passed over and will be read from disk again, while a smaller one
  // may still be kept: with 60 MiB held, 5 MiB is skipped but 4 MiB fits the 64 MiB limit exactly.
  if (!keep_contents_ || cached_bytes_ + in.content()->size() > content_cache_limit) return;
  // The size is added only when the entry is new, so cached_bytes_ counts each kept file once.
  if (contents_.emplace(full, Kept{in.content(), found}).second) cached_bytes_ += in.content()->size();
}

TextInput& FileTable::open_input(FileRole role, int number, const std::string& path) {
  const std::string full = this->path(normal(path));
  Known& known = note_read(full, {full, 0}, path);
  auto& slot = inputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextInput>();
  if (!read_kept(*slot, full)) {
    read_disk(*slot, full, known);
    // A missing file is not kept here, so a later open looks on the disk again.
    if (slot->exists()) keep(full, *slot, true);
  }
  return *slot;
}

TextInput& FileTable::open_named_input(FileRole role, int number, const std::string& name, const NameSource& at,
                                       IfMissing if_missing) {
  // Blank names get no entry in names_, so many inputs may leave a name blank without a conflict.
  if (name.find_first_not_of(' ') == std::string::npos) return open_text_input(role, number, name, "");
  const std::string full = resolve(name, at);
  Known& known = note_read(full, at, name);
  auto& slot = inputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextInput>();

  // One open per file: a file read before is taken from memory, and a missing one is
  // created only after the read has found nothing.
  if (!read_kept(*slot, full)) {
    read_disk(*slot, full, known);
    const bool there = slot->exists();
    if (!there && if_missing == IfMissing::create_empty) {
      // "a" creates a missing file and leaves one made meanwhile as it is.
      if (std::FILE* f = std::fopen(full.c_str(), "ab")) {
        std::fclose(f);
        known.created = true;
      }
    }
    // A file this run created empty is still the file that was not found.
    const bool found = there && !(known.created && slot->content()->empty());
    if (!found) slot->open_shared(full, slot->content(), false);
    // One not found is kept (as empty) once it has been created, or where it never will be.
    if (found || known.created || if_missing == IfMissing::create_empty) keep(full, *slot, found);
  }
  // An empty file (one an earlier run created, say) holds no more than a missing one.
  if (slot->exists() && !slot->content()->empty()) {
    // Slots are reused, so a note left by an earlier file under this role and number must not be
    // added to errors about this one.
    not_found_.erase(key(role, number));
  } else {
    const char* what = slot->exists() ? msg::named_file_empty : msg::named_file_not_found;
    not_found_[key(role, number)] = "\"" + name + "\" " + what + " " + where(at);
  }
  return *slot;
}

int FileTable::disk_reads(const std::string& name) const {
  auto it = names_.find(path(normal(name)));
  return it == names_.end() ? 0 : it->second.disk_reads;
}

// Noting the name now makes a later result file of the same name fail, even if the input has not
// been opened yet.
void FileTable::check_input_name(const std::string& name, const NameSource& at) {
  if (name.find_first_not_of(' ') == std::string::npos) return;
  note_read(resolve(name, at), at, name);
}

NameSource FileTable::source_of_name(const std::string& name) const {
  auto it = names_.find(path(normal(name)));
  return it == names_.end() ? NameSource{name, 0} : it->second.source;
}

std::string FileTable::not_found_note(FileRole role, int number) const {
  auto it = not_found_.find(key(role, number));
  return it == not_found_.end() ? std::string() : "; " + it->second;
}

// The byte count must return to 0 together with the map, or the limit would go on counting files
// no longer kept.
void FileTable::forget_contents() {
  contents_.clear();
  cached_bytes_ = 0;
}

TextInput& FileTable::open_text_input(FileRole role, int number, const std::string& name,
                                      std::string text) {
  auto& slot = inputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextInput>();
  slot->open_text(name, std::move(text));
  return *slot;
}

TextOutput& FileTable::open_output(FileRole role, int number, const std::string& path) {
  const std::string full = this->path(normal(path));
  // Noted before the open, so a name conflict is reported before the stream touches an existing
  // file.
  note_written(full, key(role, number), nullptr, path);
  auto& slot = outputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextOutput>();
  slot->open(full);
  return *slot;
}

TextOutput& FileTable::open_named_output(FileRole role, int number, const std::string& name,
                                         const NameSource& at) {
  if (name.find_first_not_of(' ') == std::string::npos) throw InputError(at.file, at.line, msg::blank_file_name);
  const std::string full = resolve(name, at);
  note_written(full, key(role, number), &at, name);
  auto& slot = outputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextOutput>();
  slot->open(full);
  return *slot;
}

TextOutput& FileTable::open_memory_output(FileRole role, int number, const std::string& name) {
  auto& slot = outputs_[key(role, number)];
  if (!slot) slot = std::make_unique<TextOutput>();
  slot->open_memory(name);
  return *slot;
}

// Closed streams keep their slot for reuse, so finding an entry is not enough: it must also be
// open.
TextInput* FileTable::find_input(FileRole role, int number) {
  auto it = inputs_.find(key(role, number));
  return it != inputs_.end() && it->second->is_open() ? it->second.get() : nullptr;
}

// A worker looks through its own buffers first and asks the main table only at the first use of an
// output. The pointer returned stays valid while buffered_ grows, because each buffer is held by
// its own unique_ptr.
TextOutput* FileTable::find_output(FileRole role, int number) {
  if (main_ != nullptr) {
    const Key k = key(role, number);
    for (Buffered& b : buffered_)
      if (b.key == k) return b.buffer.get();
    TextOutput* target = main_->find_output(role, number);
    if (target == nullptr) return nullptr;
    auto buffer = std::make_unique<TextOutput>();
    buffer->open_memory(target->name());
    buffer->journal_to(&journal_, target);
    buffered_.push_back({k, target, std::move(buffer)});
    return buffered_.back().buffer.get();
  }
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

// Inputs and outputs have separate maps, so one role and number can name a stream in both, and
// both are closed. A pair that was never opened is ignored.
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
  // The console is flushed and the kept contents are released before a failure is rethrown, so
  // both happen even when an output could not be closed.
  console_->flush();
  forget_contents();
  if (failure) std::rethrow_exception(failure);
}

void FileTable::capture_console() { console_->open_memory("console"); }

// Must run before the first output lookup, since console() takes the front of buffered_ as the
// console. Its key -1 matches no role, so find_output never returns it by key. The addresses of
// `main`, its console and journal_ are stored, so both tables must stay in place while the buffers
// are in use.
void FileTable::buffer_outputs_of(FileTable& main) {
  main_ = &main;
  directory_ = main.directory_;
  auto console = std::make_unique<TextOutput>();
  console->open_memory("console");
  console->journal_to(&journal_, &main.console());
  buffered_.push_back({Key{-1, 0}, &main.console(), std::move(console)});
}

}  // namespace zelm
