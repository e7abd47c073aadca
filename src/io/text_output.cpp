#include "io/text_output.hpp"

#include "io/errors.hpp"
#include "io/messages.hpp"

namespace zelm {

namespace {
constexpr std::size_t file_flush_at = 1 << 16;
}

TextOutput::~TextOutput() {
  // A failed last write cannot be reported from here; close() reports it when called.
  try {
    close();
  } catch (...) {
  }
}

void TextOutput::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw InputError(path, 0, msg::cannot_create);
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the buffer here is the only one
  name_ = path;
  mode_ = Mode::file;
  flush_at_ = file_flush_at;
  buf_.reserve(flush_at_ + 4096);
}

void TextOutput::open_stdout() {
  close();
  name_ = "standard output";
  mode_ = Mode::standard;
  file_ = stdout;
  flush_at_ = 0;  // console lines appear as they are written
}

void TextOutput::open_memory(std::string name) {
  close();
  buf_.clear();
  name_ = std::move(name);
  mode_ = Mode::memory;
  flush_at_ = static_cast<std::size_t>(-1);
}

void TextOutput::flush() {
  if (journal_ != nullptr) {
    if (buf_.size() > journaled_) journal_->push_back({target_, this, journaled_, buf_.size(), true});
    journaled_ = buf_.size();
    return;
  }
  if ((mode_ == Mode::file || mode_ == Mode::standard) && !buf_.empty()) {
    const bool ok = std::fwrite(buf_.data(), 1, buf_.size(), file_) == buf_.size();
    buf_.clear();
    // A lost console line is no reason to stop a run; a lost result line is.
    if (mode_ == Mode::standard)
      std::fflush(file_);
    else if (!ok)
      throw InputError(name_, 0, msg::cannot_write);
  }
}

void TextOutput::close_journal_entry() {
  if (journal_ == nullptr || buf_.size() <= journaled_) return;
  journal_->push_back({target_, this, journaled_, buf_.size(), false});
  journaled_ = buf_.size();
}

void TextOutput::close() {
  if (mode_ == Mode::closed) return;
  bool ok = true;
  try {
    flush();
  } catch (const InputError&) {
    ok = false;
  }
  if (mode_ == Mode::file && file_ && std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  if (mode_ != Mode::memory) buf_.clear();
  mode_ = Mode::closed;
  flush_at_ = file_flush_at;
  if (!ok) throw InputError(name_, 0, msg::cannot_write);
}

}  // namespace zelm
