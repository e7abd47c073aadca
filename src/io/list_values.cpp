/*
 * Hands out the items of value lines one at a time and stores them into the variables of a record.
 * Each call operator asks take for one token, and take asks ListValues::next, which fetches a new
 * line when the current one is used up. Constructing a ListRead drops whatever is left of the line
 * before, so every read begins on a fresh line.
 */
#include "io/list_values.hpp"

#include <cfloat>
#include <cmath>

#include "io/free_format.hpp"

namespace zelm {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

ListValues::Got ListValues::next(std::string_view& token) {
  for (;;) {
    if (!has_line_) {
      if (!in_.next_line(line_)) return Got::end_of_file;
      has_line_ = true;
      pos_ = 0;
    }
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    if (pos_ >= line_.size()) {
      has_line_ = false;  // the read goes on with the next line
      continue;
    }
    const char c = line_[pos_];
    if (c == '/') return Got::end_of_list;
    if (c == ',') {
      ++pos_;
      return Got::null_value;
    }
    const std::size_t start = pos_;
    if (c == '\'' || c == '"') {
      std::size_t close = line_.find(c, pos_ + 1);
      if (close == std::string_view::npos) close = line_.size();
      token = line_.substr(start + 1, close - start - 1);
      pos_ = close < line_.size() ? close + 1 : close;
    } else {
      while (pos_ < line_.size() && !is_blank(line_[pos_]) && line_[pos_] != ',' && line_[pos_] != '/')
        ++pos_;
      token = line_.substr(start, pos_ - start);
    }
    // A value ends at blanks followed by at most one comma.
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    // Only one comma is taken, so "3,,5" gives 3, then a null value from the second comma, then 5.
    if (pos_ < line_.size() && line_[pos_] == ',') ++pos_;
    return Got::value;
  }
}

// A null value returns false without stopping the read, so only its own item is passed over; a
// slash or the end of the file makes every later item return false without touching the input.
bool ListRead::take(std::string_view& tok) {
  if (stopped_) return false;
  switch (values_.next(tok)) {
    case ListValues::Got::value:
      return true;
    case ListValues::Got::null_value:
      return false;
    case ListValues::Got::end_of_list:
      stopped_ = true;
      return false;
    case ListValues::Got::end_of_file:
      stopped_ = true;
      end_of_file_ = true;
      return false;
  }
  return false;
}

ListRead& ListRead::operator()(int& v) {
  std::string_view tok;
  if (take(tok) && !parse_integer(tok, v)) stopped_ = true;
  return *this;
}

ListRead& ListRead::operator()(float& v) {
  std::string_view tok;
  double d;
  if (!take(tok)) return *this;
  // The range check comes before the cast, as converting a double beyond the range of float is
  // undefined.
  if (parse_real(tok, d) && std::fabs(d) <= FLT_MAX)
    v = static_cast<float>(d);
  else
    stopped_ = true;
  return *this;
}

ListRead& ListRead::operator()(std::string_view& v) {
  std::string_view tok;
  if (take(tok)) v = tok;
  return *this;
}

}  // namespace zelm
