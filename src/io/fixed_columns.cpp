#include "io/fixed_columns.hpp"

#include <cmath>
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

bool parse_fixed_real(std::string_view field, int decimals, double& value) {
  char buf[64];
  std::size_t n;
  if (!squeeze(field, buf, sizeof buf, n)) return false;
  if (n == 0) {
    value = 0.0;
    return true;
  }
  std::string_view s(buf, n);
  if (s.find('.') != std::string_view::npos) return parse_real(s, value);
  // No point: the mantissa carries the implied decimals, an exponent applies after them.
  std::size_t e = s.find_first_of("eEdD");
  double mant;
  if (!parse_real(s.substr(0, e), mant)) return false;
  double scale = std::pow(10.0, -decimals);
  if (e == std::string_view::npos) {
    value = mant * scale;
    return true;
  }
  int exponent;
  if (!parse_integer(s.substr(e + 1), exponent)) return false;
  value = mant * scale * std::pow(10.0, exponent);
  return std::isfinite(value);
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

double FixedFields::D(int width, int decimals) {
  std::string_view f = take(width);
  double v;
  if (!parse_fixed_real(f, decimals, v)) in_->fail(std::string(msg::bad_real) + " \"" + std::string(f) + "\"");
  return v;
}

float FixedFields::F(int width, int decimals) { return static_cast<float>(D(width, decimals)); }

std::string_view FixedFields::A(int width) { return take(width); }

bool FixedFields::try_I(int width, int& value) {
  int v;
  if (!parse_fixed_integer(take(width), v)) return false;
  value = v;
  return true;
}

bool FixedFields::try_F(int width, int decimals, float& value) {
  double v;
  if (!parse_fixed_real(take(width), decimals, v)) return false;
  value = static_cast<float>(v);
  return true;
}

}  // namespace zelm
