#pragma once
// Fixed-column records written by layouts such as "(1X,' Executing year ',I4)":
// Iw, Iw.m, Fw.d, Ew.d, ESw.d, Aw, A, nX, Tn, quoted text, repeat counts n(...) and nD,
// and "/". A number too wide for its field fills the field with asterisks. When the
// values run out the line ends after the last value (quoted texts standing between that
// value and the next value field are still written).
//
// A layout is parsed once into a Format and then used for every record: callers keep
// their Formats as static const objects, so no layout is parsed in the day loop.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/fixed_text.hpp"

namespace zelm {

// One value of a record. Spans stand for as many values as they hold.
class FormatItem {
 public:
  enum class Kind : std::uint8_t { integer, real, text, integers, reals, doubles };
  FormatItem(int v) : kind_(Kind::integer), i_(v) {}               // NOLINT
  FormatItem(long v) : kind_(Kind::integer), i_(v) {}              // NOLINT
  FormatItem(long long v) : kind_(Kind::integer), i_(v) {}         // NOLINT
  FormatItem(float v) : kind_(Kind::real), r_(v) {}                // NOLINT
  FormatItem(double v) : kind_(Kind::real), r_(v) {}               // NOLINT
  FormatItem(std::string_view v) : kind_(Kind::text), s_(v) {}     // NOLINT
  FormatItem(const char* v) : kind_(Kind::text), s_(v) {}          // NOLINT
  FormatItem(const std::string& v) : kind_(Kind::text), s_(v) {}   // NOLINT
  template <std::size_t N>
  FormatItem(const FixedText<N>& v) : kind_(Kind::text), s_(v.view()) {}  // NOLINT
  FormatItem(std::span<const int> v) : kind_(Kind::integers), ints_(v) {}  // NOLINT
  FormatItem(std::span<const float> v) : kind_(Kind::reals), reals_(v) {}  // NOLINT
  FormatItem(std::span<const double> v) : kind_(Kind::doubles), doubles_(v) {}  // NOLINT

  Kind kind() const { return kind_; }
  long long integer() const { return i_; }
  double real() const { return r_; }
  std::string_view text() const { return s_; }
  std::span<const int> integers() const { return ints_; }
  std::span<const float> reals() const { return reals_; }
  std::span<const double> doubles() const { return doubles_; }

 private:
  Kind kind_;
  long long i_ = 0;
  double r_ = 0.0;
  std::string_view s_;
  std::span<const int> ints_;
  std::span<const float> reals_;
  std::span<const double> doubles_;
};

class Format {
 public:
  // A bad layout is a fault of the program, not of the inputs: std::logic_error.
  explicit Format(std::string_view layout);

  // Appends the record to `out`: one or more lines, each ended by '\n'.
  void append(std::string& out, std::initializer_list<FormatItem> items) const;
  void append(std::string& out, std::span<const FormatItem> items) const;

  struct Op;  // one parsed descriptor

 private:
  std::vector<Op> ops_;
  friend struct FormatRunner;
};

// Single fields, for writers that build a line field by field. Each appends exactly
// `width` characters (asterisks on overflow).
void put_I(std::string& out, long long v, int width, int min_digits = 0);
void put_F(std::string& out, double v, int width, int decimals);
void put_E(std::string& out, double v, int width, int decimals);
void put_ES(std::string& out, double v, int width, int decimals);
void put_A(std::string& out, std::string_view text, int width);

}  // namespace zelm
