#include "io/free_format.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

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

// A repeated value "r*c" (r copies of c; "r*" alone is r null values). False when the
// token has no repeat count.
bool split_repeat(std::string_view tok, int& count, std::string_view& value) {
  const std::size_t star = tok.find('*');
  if (star == std::string_view::npos || star == 0) return false;
  for (std::size_t i = 0; i < star; ++i)
    if (tok[i] < '0' || tok[i] > '9') return false;
  if (!parse_integer(tok.substr(0, star), count) || count < 1) return false;
  value = tok.substr(star + 1);
  return true;
}

// What a value that is not a number of the kind asked for means.
enum class Unreadable { error, zero };

template <class T>
void convert(const TextInput& in, std::string_view tok, T& value, Unreadable unreadable = Unreadable::error) {
  if constexpr (std::is_same_v<T, std::string>) {
    value.assign(tok);
  } else {
    bool read;
    if constexpr (std::is_same_v<T, int>)
      read = parse_integer(tok, value);
    else
      read = parse_real(tok, value);
    if (read) return;
    if (unreadable == Unreadable::zero) {
      value = T{};
      return;
    }
    bad_value(in, std::is_same_v<T, int> ? msg::bad_integer : msg::bad_real, tok);
  }
}

template <class T>
bool read_one(TextInput& in, T& value, Need need, Unreadable unreadable = Unreadable::error) {
  std::string_view line;
  while (in.next_line(line)) {
    LineScanner sc{line};
    std::string_view tok;
    switch (sc.next(tok)) {
      case LineScanner::none:
        continue;  // a blank line holds no value
      case LineScanner::token: {
        int count;
        std::string_view repeated;
        if constexpr (!std::is_same_v<T, std::string>) {
          if (split_repeat(tok, count, repeated)) {
            if (!repeated.empty()) convert(in, repeated, value, unreadable);
            return true;
          }
        }
        convert(in, tok, value, unreadable);
        return true;
      }
      case LineScanner::null_value:
      case LineScanner::end_list:
        return true;  // the value stands
    }
  }
  if (need == Need::mandatory) in.fail_end_of_file();
  return false;
}

// Takes the values of one list, from the next line on, into items 0 to n - 1 through
// `store`; a null value or a slash leaves its items. Returns how many items were passed;
// `at_end` tells whether the file ended before the list did. `first_line`, when given,
// receives the line of the first item.
template <class Store>
std::size_t scan_list(TextInput& in, std::size_t n, Store store, bool& at_end, int* first_line = nullptr) {
  at_end = false;
  std::size_t k = 0;
  std::string_view line;
  while (k < n) {
    if (!in.next_line(line)) {
      at_end = true;
      return k;
    }
    LineScanner sc{line};
    std::string_view tok;
    while (k < n) {
      auto kind = sc.next(tok);
      if (kind == LineScanner::none) break;
      if (k == 0 && first_line != nullptr) *first_line = in.line_number();
      if (kind == LineScanner::end_list) return n;
      if (kind == LineScanner::token) {
        int count;
        std::string_view repeated;
        if (split_repeat(tok, count, repeated)) {
          // The repeat fills at most the values still wanted; a null repeat leaves them.
          for (int r = 0; r < count && k < n; ++r, ++k)
            if (!repeated.empty()) store(k, repeated);
          continue;
        }
        store(k, tok);
      }
      ++k;
    }
  }
  return k;
}

template <class T>
bool read_list(TextInput& in, std::span<T> values, Need need, Unreadable unreadable = Unreadable::error) {
  bool at_end;
  const std::size_t k = scan_list(in, values.size(), [&](std::size_t i, std::string_view tok) {
    convert(in, tok, values[i], unreadable);
  }, at_end);
  if (!at_end) return true;
  if (need == Need::mandatory) in.fail_end_of_file();
  return k > 0;
}

bool read_record(TextInput& in, std::span<int> ints, std::span<float> reals, int* first_line) {
  bool at_end;
  const std::size_t k = scan_list(in, ints.size() + reals.size(), [&](std::size_t i, std::string_view tok) {
    if (i < ints.size())
      convert(in, tok, ints[i]);
    else
      convert(in, tok, reals[i - ints.size()]);
  }, at_end, first_line);
  if (!at_end) return true;
  if (k > 0) in.fail_end_of_file();
  return false;
}

// A number as the inputs write it, in the form from_chars reads: no leading '+', the
// exponent letters D and Q read as E, and an exponent written without its letter
// ("1.5-3", a form of fixed-column fields) gets one.
bool normalize_number(std::string_view tok, char* buf, std::size_t cap, std::size_t& n) {
  n = 0;
  if (!tok.empty() && tok.front() == '+') tok.remove_prefix(1);
  if (tok.empty() || tok.front() == '+' || tok.size() + 2 > cap) return false;
  bool exponent = false;
  for (std::size_t i = 0; i < tok.size(); ++i) {
    char c = tok[i];
    if (c == 'd' || c == 'D' || c == 'q' || c == 'Q') c = 'e';
    if (c == 'e' || c == 'E') {
      if (exponent) return false;
      exponent = true;
    } else if ((c == '+' || c == '-') && i > 0 && !exponent) {
      const char before = tok[i - 1];
      if ((before < '0' || before > '9') && before != '.') return false;
      buf[n++] = 'e';
      exponent = true;
    }
    buf[n++] = c;
  }
  buf[n] = '\0';
  return true;
}

template <class T>
bool parse_number(std::string_view tok, T& value) {
  char buf[72];
  std::size_t n;
  if (!normalize_number(tok, buf, sizeof buf, n) || n == 0) return false;
  T v;
  auto [p, ec] = std::from_chars(buf, buf + n, v, std::chars_format::general);
  if (ec != std::errc() || p != buf + n || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

bool parse_integer(std::string_view tok, int& value) {
  if (!tok.empty() && tok.front() == '+') tok.remove_prefix(1);
  if (tok.empty()) return false;
  auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), value);
  return ec == std::errc() && p == tok.data() + tok.size();
}

bool parse_real(std::string_view tok, double& value) { return parse_number(tok, value); }
bool parse_real(std::string_view tok, float& value) { return parse_number(tok, value); }

bool first_value_token(std::string_view line, std::string_view& tok) {
  LineScanner sc{line};
  return sc.next(tok) == LineScanner::token;
}

bool read_free(TextInput& in, int& v, Need need) { return read_one(in, v, need); }
bool read_free(TextInput& in, float& v, Need need) { return read_one(in, v, need); }
bool read_free(TextInput& in, double& v, Need need) { return read_one(in, v, need); }
bool read_free(TextInput& in, std::string& v, Need need) { return read_one(in, v, need); }
bool read_free_or_zero(TextInput& in, int& v) { return read_one(in, v, Need::optional, Unreadable::zero); }
bool read_free_or_zero(TextInput& in, float& v) { return read_one(in, v, Need::optional, Unreadable::zero); }
bool read_free_list_or_zero(TextInput& in, std::span<int> v) {
  return read_list(in, v, Need::optional, Unreadable::zero);
}
bool read_free_list_or_zero(TextInput& in, std::span<float> v) {
  return read_list(in, v, Need::optional, Unreadable::zero);
}
bool read_free_list(TextInput& in, std::span<int> v, Need need) { return read_list(in, v, need); }
bool read_free_list(TextInput& in, std::span<float> v, Need need) { return read_list(in, v, need); }
bool read_free_record(TextInput& in, std::span<int> ints, std::span<float> reals, int* first_line) {
  return read_record(in, ints, reals, first_line);
}

}  // namespace zelm
