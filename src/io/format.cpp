// Placeholder until the writer lands: only the integer field.
#include "io/format.hpp"

#include <charconv>

namespace zelm {

void put_I(std::string& out, long long v, int width, int min_digits) {
  char digits[32];
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  auto r = std::to_chars(digits, digits + sizeof digits, mag);
  int n = static_cast<int>(r.ptr - digits);
  int len = std::max(n, min_digits) + (v < 0 ? 1 : 0);
  if (len > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width - len), ' ');
  if (v < 0) out.push_back('-');
  out.append(static_cast<std::size_t>(std::max(0, min_digits - n)), '0');
  out.append(digits, static_cast<std::size_t>(n));
}

}  // namespace zelm
