#include "io/free_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "io/messages.hpp"

namespace zelm {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Walks the values of one line.
struct LineScanner {
  std::string_view line;
  std::size_t pos = 0;

  enum Kind { none, token, null_value, end_list };

  // The next item of the line: a token, a null value (empty field between commas),
  // the list end (a slash) or nothing more on this line.
  Kind next(std::string_view& tok) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    if (pos >= line.size()) return none;
    char c = line[pos];
    if (c == '/') return end_list;
    if (c == ',') {
      ++pos;
      return null_value;
    }
    std::size_t start = pos;
    if (c == '\'' || c == '"') {
      std::size_t close = line.find(c, pos + 1);
      if (close == std::string_view::npos) close = line.size();
      tok = line.substr(pos + 1, close - pos - 1);
      pos = close < line.size() ? close + 1 : close;
    } else {
      while (pos < line.size() && !is_blank(line[pos]) && line[pos] != ',' && line[pos] != '/') ++pos;
      tok = line.substr(start, pos - start);
    }
    // A value ends at blanks followed by at most one comma.
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    if (pos < line.size() && line[pos] == ',') ++pos;
    return token;
  }
};

[[noreturn]] void bad_value(const TextInput& in, const char* what, std::string_view tok) {
  in.fail(std::string(what) + " \"" + std::string(tok) + "\"");
}

template <class T>
void convert(const TextInput& in, std::string_view tok, T& value) {
  if constexpr (std::is_same_v<T, int>) {
    if (!parse_integer(tok, value)) bad_value(in, msg::bad_integer, tok);
  } else if constexpr (std::is_same_v<T, std::string>) {
    value.assign(tok);
  } else {
    double d;
    if (!parse_real(tok, d)) bad_value(in, msg::bad_real, tok);
    value = static_cast<T>(d);
  }
}

template <class T>
bool read_one(TextInput& in, T& value, Need need) {
  std::string_view line;
  while (in.next_line(line)) {
    LineScanner sc{line};
    std::string_view tok;
    switch (sc.next(tok)) {
      case LineScanner::none:
        continue;  // a blank line holds no value
      case LineScanner::token:
        convert(in, tok, value);
        return true;
      case LineScanner::null_value:
      case LineScanner::end_list:
        return true;  // the value stands
    }
  }
  if (need == Need::mandatory) in.fail_end_of_file();
  return false;
}

template <class T>
bool read_list(TextInput& in, std::span<T> values, Need need) {
  std::size_t k = 0;
  std::string_view line;
  while (k < values.size()) {
    if (!in.next_line(line)) {
      if (need == Need::mandatory) in.fail_end_of_file();
      return k > 0;
    }
    LineScanner sc{line};
    std::string_view tok;
    while (k < values.size()) {
      auto kind = sc.next(tok);
      if (kind == LineScanner::none) break;
      if (kind == LineScanner::end_list) return true;
      if (kind == LineScanner::token) convert(in, tok, values[k]);
      ++k;
    }
  }
  return true;
}

}  // namespace

bool parse_integer(std::string_view tok, int& value) {
  if (!tok.empty() && tok.front() == '+') tok.remove_prefix(1);
  if (tok.empty()) return false;
  auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), value);
  return ec == std::errc() && p == tok.data() + tok.size();
}

bool parse_real(std::string_view tok, double& value) {
  if (tok.empty() || tok.size() > 60) return false;
  char buf[64];
  std::size_t n = 0;
  for (char c : tok) buf[n++] = (c == 'd' || c == 'D') ? 'e' : c;  // 1.0d0 is a double-precision form
  buf[n] = '\0';
  const char* start = buf[0] == '+' ? buf + 1 : buf;
  if (*start == '\0') return false;
  auto [p, ec] = std::from_chars(start, buf + n, value);
  if (ec == std::errc::result_out_of_range) return false;
  return ec == std::errc() && p == buf + n && std::isfinite(value);
}

bool first_value_token(std::string_view line, std::string_view& tok) {
  LineScanner sc{line};
  return sc.next(tok) == LineScanner::token;
}

bool read_free(TextInput& in, int& v, Need need) { return read_one(in, v, need); }
bool read_free(TextInput& in, float& v, Need need) { return read_one(in, v, need); }
bool read_free(TextInput& in, double& v, Need need) { return read_one(in, v, need); }
bool read_free(TextInput& in, std::string& v, Need need) { return read_one(in, v, need); }
bool read_free_list(TextInput& in, std::span<int> v, Need need) { return read_list(in, v, need); }
bool read_free_list(TextInput& in, std::span<float> v, Need need) { return read_list(in, v, need); }

}  // namespace zelm
