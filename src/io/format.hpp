#pragma once
// Fixed-column records written by layouts such as "(1X,' Executing year ',I4)":
// Iw, Iw.m, Fw.d, Ew.d, ESw.d, Aw, A, nX, Tn, TLn, TRn, quoted text ('' or "" doubled
// inside), ":", "/", repeat counts n(...), nF10.3 and n/, nested groups; letters in
// either case. A number too wide for its field fills the field with asterisks.
//
// The record follows the rules of the layouts' origin:
// - X and T move the position only; blanks appear when something is written beyond the
//   end of the line, and a field written to the left of the end replaces the characters
//   there. A move at the end of a line adds nothing.
// - When the values run out the line ends at the next value field (or at the end of the
//   layout): the quoted texts, moves and slashes before it are still written.
// - When values remain at the end of the layout, a new line starts and the layout
//   restarts at its last top-level group (with that group's count), or at its start
//   when it has none.
// - Every line, the last one too, ends with '\n'.
// Reals print the digits of their exact binary value rounded to the field (a tie to the
// even digit); a negative value keeps its sign when it rounds to zero ("-0.000"). In
// F fields the 0 before the point, and in E fields the leading 0, goes when the field is
// one column short for it; exponents beyond two digits drop the E ("0.100+101"). NaN and
// infinities print right-aligned as "NaN", "Infinity" or "Inf" as room allows.
// Integers in real fields and reals in integer fields (truncated) are converted; a text
// in a number field or a number in a text field is a fault of the program.
//
// A layout is parsed once into a Format and then used for every record: callers keep
// their Formats as static const objects, so no layout is parsed in the day loop, and
// writing a record allocates nothing beyond the growth of the output string.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.hpp"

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

  // One parsed descriptor. Groups and repeat counts are unrolled when the layout is
  // parsed, so a record is one walk over a flat list.
  struct Op {
    enum class Kind : std::uint8_t {
      I, F, E, ES, A,           // value fields
      text,                     // quoted text
      skip,                     // nX and TRn: move right
      tab,                      // Tn: move to column n
      tab_left,                 // TLn: move left
      slash,                    // end the line
      colon,                    // stop here when the values have run out
    };
    Kind kind;
    int width = 0;   // field width; the count of X, T, TL, TR; 0 for A: the text's own length
    int digits = 0;  // m of Iw.m (1 when not given), d of Fw.d, Ew.d, ESw.d
    std::uint32_t text_offset = 0;  // quoted text, in texts_
    std::uint32_t text_length = 0;
  };

 private:
  std::vector<Op> ops_;
  std::string texts_;           // the quoted texts, one after another
  std::size_t reversion_ = 0;   // where the layout restarts when values remain at its end
  bool reversion_has_value_ = false;
  friend class FormatParser;
};

// Single fields, for writers that build a line field by field. Each appends exactly
// `width` characters (asterisks on overflow); a width of 0 takes the value's own length
// (and put_A then writes the whole text).
void put_I(std::string& out, long long v, int width, int min_digits = 0);
void put_F(std::string& out, double v, int width, int decimals);
void put_E(std::string& out, double v, int width, int decimals);
void put_ES(std::string& out, double v, int width, int decimals);
void put_A(std::string& out, std::string_view text, int width);

}  // namespace zelm
