#include "io/fixed_columns.hpp"

#include <string>

#include "io/free_format.hpp"
#include "io/messages.hpp"

namespace zelm {

namespace {

// The field without its blanks; false when it is too long to be a number.
bool squeeze(std::string_view field, char* buf, std::size_t cap, std::size_t& n) {
  n = 0;
  for (char c : field) {
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (n + 1 >= cap) return false;
    buf[n++] = c;
  }
  buf[n] = '\0';
  return true;
}

}  // namespace

bool parse_fixed_integer(std::string_view field, int& value) {
  char buf[64];
  std::size_t n;
  if (!squeeze(field, buf, sizeof buf, n)) return false;
  if (n == 0) {
    value = 0;
    return true;
  }
  return parse_integer(std::string_view(buf, n), value);
}

namespace {

// Digits without a point take the implied decimals: the point is put into the text
// ("500" with 3 decimals reads as ".500"), so the number is rounded once, as written.
template <class T>
bool parse_fixed(std::string_view field, int decimals, T& value) {
  char buf[64];
  std::size_t n;
  if (!squeeze(field, buf, sizeof buf, n)) return false;
  if (n == 0) {
    value = 0;
    return true;
  }
  std::string_view s(buf, n);
  // A sign or a point with no digit reads as 0, as a blank field does.
  std::string_view bare = s;
  if (bare.front() == '+' || bare.front() == '-') bare.remove_prefix(1);
  if (bare.empty() || bare == ".") {
    value = 0;
    return true;
  }
  if (decimals <= 0 || s.find('.') != std::string_view::npos) return parse_real(s, value);
  // The mantissa ends at an exponent letter or at a sign after its first character.
  std::size_t e = 1;
  while (e < n && std::string_view("eEdDqQ+-").find(s[e]) == std::string_view::npos) ++e;
  std::size_t first_digit = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  const std::size_t digit_count = e - first_digit;
  if (digit_count == 0) return false;
  char text[160];
  std::size_t t = 0;
  const auto d = static_cast<std::size_t>(decimals);
  if (d > 64) return false;
  for (std::size_t i = 0; i < first_digit; ++i) text[t++] = s[i];
  if (digit_count > d) {
    for (std::size_t i = first_digit; i < e - d; ++i) text[t++] = s[i];
    text[t++] = '.';
    for (std::size_t i = e - d; i < e; ++i) text[t++] = s[i];
  } else {
    text[t++] = '.';
    for (std::size_t i = digit_count; i < d; ++i) text[t++] = '0';
    for (std::size_t i = first_digit; i < e; ++i) text[t++] = s[i];
  }
  for (std::size_t i = e; i < n; ++i) text[t++] = s[i];
  return parse_real(std::string_view(text, t), value);
}

}  // namespace

bool parse_fixed_real(std::string_view field, int decimals, double& value) {
  return parse_fixed(field, decimals, value);
}

bool parse_fixed_real(std::string_view field, int decimals, float& value) {
  return parse_fixed(field, decimals, value);
}

std::string_view FixedFields::take(int width) {
  std::string_view f;
  std::size_t start = col_ > 0 ? static_cast<std::size_t>(col_ - 1) : 0;
  if (start < line_.size()) f = line_.substr(start, static_cast<std::size_t>(width));
  col_ += width;
  return f;
}

int FixedFields::I(int width) {
  std::string_view f = take(width);
  int v;
  if (!parse_fixed_integer(f, v)) in_->fail(std::string(msg::bad_integer) + " \"" + std::string(f) + "\"");
  return v;
}

namespace {
template <class T>
T read_real(const TextInput& in, std::string_view f, int decimals) {
  T v;
  if (!parse_fixed_real(f, decimals, v)) in.fail(std::string(msg::bad_real) + " \"" + std::string(f) + "\"");
  return v;
}
}  // namespace

double FixedFields::D(int width, int decimals) { return read_real<double>(*in_, take(width), decimals); }

float FixedFields::F(int width, int decimals) { return read_real<float>(*in_, take(width), decimals); }

std::string_view FixedFields::A(int width) { return take(width); }

bool FixedFields::try_I(int width, int& value) {
  int v;
  if (!parse_fixed_integer(take(width), v)) return false;
  value = v;
  return true;
}

bool FixedFields::try_F(int width, int decimals, float& value) {
  float v;
  if (!parse_fixed_real(take(width), decimals, v)) return false;
  value = v;
  return true;
}

}  // namespace zelm
