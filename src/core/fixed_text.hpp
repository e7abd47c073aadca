#pragma once
// Text of a fixed number of characters, padded with blanks, without a terminator.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zelm {

template <std::size_t N>
class FixedText {
 public:
  FixedText() { chars_.fill(' '); }
  FixedText(std::string_view s) { assign(s); }  // NOLINT: implicit from text on purpose
  FixedText(const char* s) { assign(s); }       // NOLINT

  // Longer text is cut to N characters, shorter text padded with blanks.
  void assign(std::string_view s) {
    chars_.fill(' ');
    std::copy_n(s.begin(), std::min(s.size(), N), chars_.begin());
  }
  FixedText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  FixedText& operator=(const char* s) {
    assign(s);
    return *this;
  }
  FixedText& operator=(const std::string& s) {
    assign(s);
    return *this;
  }

  static constexpr std::size_t size() { return N; }
  char* data() { return chars_.data(); }
  const char* data() const { return chars_.data(); }
  char& operator[](std::size_t i) { return chars_[i]; }
  char operator[](std::size_t i) const { return chars_[i]; }

  std::string_view view() const { return {chars_.data(), N}; }
  // The text without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && chars_[n - 1] == ' ') --n;
    return {chars_.data(), n};
  }
  std::string str() const { return std::string(trimmed()); }
  bool blank() const { return trimmed().empty(); }

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.chars_ == b.chars_; }
  friend bool operator==(const FixedText& a, std::string_view b) { return a == FixedText(b); }
  friend bool operator==(const FixedText& a, const char* b) { return a == FixedText(b); }

 private:
  std::array<char, N> chars_;
};

}  // namespace zelm
