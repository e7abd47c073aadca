#include "io/text_output.hpp"

#include "io/errors.hpp"

namespace zelm {

TextOutput::~TextOutput() { close(); }

void TextOutput::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw InputError(path, 0, "cannot create the file");
  name_ = path;
  mode_ = Mode::file;
  buf_.reserve(flush_at_ + 4096);
}

void TextOutput::open_stdout() {
  close();
  name_ = "standard output";
  mode_ = Mode::standard;
  file_ = stdout;
}

void TextOutput::open_memory(std::string name) {
  close();
  name_ = std::move(name);
  mode_ = Mode::memory;
  flush_at_ = static_cast<std::size_t>(-1);
}

void TextOutput::flush() {
  if ((mode_ == Mode::file || mode_ == Mode::standard) && !buf_.empty()) {
    std::fwrite(buf_.data(), 1, buf_.size(), file_);
    buf_.clear();
    std::fflush(file_);
  }
}

void TextOutput::close() {
  flush();
  if (mode_ == Mode::file && file_) std::fclose(file_);
  file_ = nullptr;
  if (mode_ != Mode::memory) buf_.clear();
  mode_ = Mode::closed;
  flush_at_ = 1 << 16;
}

}  // namespace zelm
