#include "io/format.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace zelm {

namespace {

// Decimals beyond this are refused, which keeps every number within the field buffers.
constexpr int max_decimals = 99;
// A fixed-point double needs at most 309 integer digits, the point and the decimals.
constexpr std::size_t number_buffer = 320 + max_decimals;

void stars(std::string& out, int width) { out.append(static_cast<std::size_t>(width), '*'); }

void blanks(std::string& out, int n) {
  if (n > 0) out.append(static_cast<std::size_t>(n), ' ');
}

// A number field is built in a local buffer with room for its blanks before it, so that
// the common field goes into the output by one append.
constexpr int pad_room = 32;

// Appends `pad` blanks and the len characters at `text`, which has pad_room characters
// of its buffer before it.
void emit(std::string& out, char* text, int len, int pad) {
  if (pad <= pad_room) {
    std::memset(text - pad_room, ' ', pad_room);  // a fixed size: a few stores, no call
    out.append(text - pad, static_cast<std::size_t>(len + pad));
  } else {
    out.append(static_cast<std::size_t>(pad), ' ');
    out.append(text, static_cast<std::size_t>(len));
  }
}

// Iw.m with m >= 0: at least m digits (Iw is Iw.1); Iw.0 prints a zero as blanks.
void write_I(std::string& out, long long v, int width, int min_digits) {
  const unsigned long long mag =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char digits[24];
  int n = 0;
  if (mag != 0) n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
  const int zeros = std::max(0, min_digits - n);
  const int len = n + zeros + (v < 0 ? 1 : 0);
  if (width > 0 && len > width) return stars(out, width);
  if (zeros > 64) {  // only a layout asking for that many digits
    blanks(out, width - len);
    if (v < 0) out.push_back('-');
    out.append(static_cast<std::size_t>(zeros), '0');
    out.append(digits, static_cast<std::size_t>(n));
    return;
  }
  char buf[pad_room + 1 + 64 + 24];
  char* const text = buf + pad_room;
  char* p = text;
  if (v < 0) *p++ = '-';
  std::memset(p, '0', static_cast<std::size_t>(zeros));
  std::memcpy(p + zeros, digits, static_cast<std::size_t>(n));
  emit(out, text, len, width > 0 ? width - len : 0);
}

// NaN and infinities, in every real field: right-aligned "NaN", "Infinity" or "Inf",
// "-Infinity" or "-Inf" by the room there is, asterisks when there is none.
void write_non_finite(std::string& out, double v, int width) {
  const bool neg = std::signbit(v);
  if (std::isnan(v)) {
    if (width == 0) width = 3;
    if (width < 3) return stars(out, width);
    blanks(out, width - 3);
    out.append("NaN");
    return;
  }
  if (width == 0) width = neg ? 4 : 3;
  if (width < 3 || (neg && width < 4)) return stars(out, width);
  const char* text = neg ? (width >= 9 ? "-Infinity" : "-Inf") : (width >= 8 ? "Infinity" : "Inf");
  const int len = static_cast<int>(std::strlen(text));
  blanks(out, width - len);
  out.append(text, static_cast<std::size_t>(len));
}

void check_decimals(int decimals, int least) {
  if (decimals < least || decimals > max_decimals)
    throw std::logic_error("real field with " + std::to_string(decimals) + " decimals");
}

// Powers of ten that a double holds exactly.
constexpr double exact_pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t pow10_u64[10] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};
// The quick paths serve up to this many digits after the scaling.
constexpr int quick_digits = 9;

// The nearest integer to the exact value v = a * p or a / p (p an exact power of ten),
// given x, v correctly rounded, with x < 2^40. x is off by at most half its ulp, and
// every half-integer is a multiple of that ulp, so v lies on the same side of a half as x
// unless x is that half: then the sign of the exact remainder v - x decides, and an
// exact tie goes to the even neighbour, as the exact digits do.
std::uint64_t round_scaled(double x, double a, double p, bool divided) {
  const auto whole = static_cast<std::uint64_t>(x);  // x >= 0: the integer part
  const double frac = x - static_cast<double>(whole);
  if (frac != 0.5) return whole + (frac > 0.5 ? 1 : 0);
  const double rest = divided ? -std::fma(x, p, -a) : std::fma(a, p, -x);
  if (rest > 0) return whole + 1;
  if (rest < 0) return whole;
  return whole + (whole & 1);
}

// The digits of `value` in `count` characters, zeros before them.
void put_digits(std::uint64_t value, int count, char* p) {
  for (int i = count - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// a >= 0 with `decimals` decimals, as to_chars writes it ("12.500", "3" with none).
int fixed_text(double a, int decimals, char* buf) {
  if (decimals <= quick_digits) {
    const double x = a * exact_pow10[decimals];
    if (x < 0x1p40) {
      std::uint64_t m = round_scaled(x, a, exact_pow10[decimals], false);
      // The digits from the last, at least one before the point.
      char reversed[24];
      int k = 0;
      do {
        reversed[k++] = static_cast<char>('0' + m % 10);
        m /= 10;
      } while (m > 0 || k <= decimals);
      char* p = buf;
      for (int i = k - 1; i >= decimals; --i) *p++ = reversed[i];
      if (decimals > 0) {
        *p++ = '.';
        for (int i = decimals - 1; i >= 0; --i) *p++ = reversed[i];
      }
      return static_cast<int>(p - buf);
    }
  }
  auto r = std::to_chars(buf, buf + number_buffer, a, std::chars_format::fixed, decimals);
  return static_cast<int>(r.ptr - buf);
}

void write_F(std::string& out, double v, int width, int decimals) {
  if (!std::isfinite(v)) return write_non_finite(out, v, width);
  const bool neg = std::signbit(v);  // a negative value that rounds to zero keeps its sign
  char buf[pad_room + number_buffer + 2];
  char* text = buf + pad_room;
  char* const digits = text + (neg ? 1 : 0);
  const int n = fixed_text(std::fabs(v), decimals, digits);  // digits, and ".ddd" when decimals > 0
  if (decimals == 0) digits[n] = '.';
  int len = n + (decimals == 0 ? 1 : 0) + (neg ? 1 : 0);
  // The 0 before the point goes when the field is one short for it (or has no set width);
  // with no decimals it is all there is and stays.
  if (decimals > 0 && digits[0] == '0' && digits[1] == '.' && (width == 0 || len == width + 1)) {
    ++text;  // over the sign's place or the zero; the sign then takes the zero's
    --len;
  }
  if (width > 0 && len > width) return stars(out, width);
  if (neg) text[0] = '-';
  emit(out, text, len, width > 0 ? width - len : 0);
}

// The exponent of E and ES fields: "E+dd", or "+ddd" beyond two digits; false beyond three.
bool exponent_text(int e, char* p) {
  const int a = e < 0 ? -e : e;
  if (a <= 99) {
    p[0] = 'E';
    p[1] = e < 0 ? '-' : '+';
    p[2] = static_cast<char>('0' + a / 10);
    p[3] = static_cast<char>('0' + a % 10);
    return true;
  }
  if (a > 999) return false;
  p[0] = e < 0 ? '-' : '+';
  p[1] = static_cast<char>('0' + a / 100);
  p[2] = static_cast<char>('0' + a / 10 % 10);
  p[3] = static_cast<char>('0' + a % 10);
  return true;
}

// The value's `count` significant digits, rounded, into digits; returns the decimal
// exponent of the first digit (d.ddd times 10 to the exponent). Zero gives zeros and 0.
int significant_digits(double a, int count, char* digits) {
  if (a == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(count));
    return 0;
  }
  const int biased_exponent = static_cast<int>(std::bit_cast<std::uint64_t>(a) >> 52);
  if (count <= quick_digits && biased_exponent > 0) {
    // Scale the value to `count` digits before the point with one exact power of ten.
    // a lies in [2^b, 2^(b+1)); b log10(2) estimates the decimal exponent, to within one.
    const int b = biased_exponent - 1023;
    int e = (b * 78913) >> 18;  // floor(b * 0.30103)
    for (int tries = 0; tries < 3; ++tries) {
      const int shift = count - 1 - e;
      if (shift > 22 || shift < -22) break;
      const bool divided = shift < 0;
      const double p = exact_pow10[divided ? -shift : shift];
      const double x = divided ? a / p : a * p;
      if (x < exact_pow10[count - 1]) {
        --e;
        continue;
      }
      if (x >= exact_pow10[count]) {
        ++e;
        continue;
      }
      std::uint64_t m = round_scaled(x, a, p, divided);
      if (m == pow10_u64[count]) {  // rounded up to the next power of ten
        m = pow10_u64[count - 1];
        ++e;
      }
      put_digits(m, count, digits);
      return e;
    }
  }
  char buf[number_buffer];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, count - 1);
  // "d.ddde+xx", or "de+xx" for a single digit.
  digits[0] = buf[0];
  const char* p = buf + 1;
  if (*p == '.') {
    std::memcpy(digits + 1, p + 1, static_cast<std::size_t>(count - 1));
    p += count;
  }
  int e = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, e);
  return e;
}

void write_E(std::string& out, double v, int width, int decimals) {
  if (!std::isfinite(v)) return write_non_finite(out, v, width);
  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  char buf[pad_room + max_decimals + 8];
  char* const text = buf + pad_room;
  char* p = text;
  if (neg) *p++ = '-';
  *p++ = '0';
  *p++ = '.';
  const int e = significant_digits(a, decimals, p) + (a == 0.0 ? 0 : 1);  // 0.ddd, not d.dd
  if (!exponent_text(e, p + decimals)) return stars(out, width);
  int len = (neg ? 1 : 0) + 2 + decimals + 4;  // [-]0.ddd plus the exponent
  char* start = text;
  if (width > 0 && len == width + 1) {  // one short: the leading 0 goes
    ++start;
    if (neg) start[0] = '-';
    --len;
  }
  if (width > 0 && len > width) return stars(out, width);
  emit(out, start, len, width > 0 ? width - len : 0);
}

void write_ES(std::string& out, double v, int width, int decimals) {
  if (!std::isfinite(v)) return write_non_finite(out, v, width);
  const bool neg = std::signbit(v);
  const int len = (neg ? 1 : 0) + 2 + decimals + 4;  // [-]d.ddd plus the exponent
  if (width > 0 && len > width) return stars(out, width);
  char buf[pad_room + max_decimals + 8];
  char* const text = buf + pad_room;
  char* p = text;
  if (neg) *p++ = '-';
  // The first digit goes before the point: written one place early, then moved.
  const int e = significant_digits(std::fabs(v), decimals + 1, p + 1);
  p[0] = p[1];
  p[1] = '.';
  if (!exponent_text(e, p + 2 + decimals)) return stars(out, width);
  emit(out, text, len, width > 0 ? width - len : 0);
}

void write_A(std::string& out, std::string_view text, int width) {
  if (width == 0) {
    out.append(text);
    return;
  }
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    out.append(text.substr(0, w));
    return;
  }
  out.append(w - text.size(), ' ');
  out.append(text);
}

// A real in an integer field is truncated; one beyond the integers prints asterisks.
bool real_to_integer(double r, long long& v) {
  if (!(std::fabs(r) < 9.2e18)) return false;
  v = static_cast<long long>(r);
  return true;
}

// One value taken from the items.
struct Value {
  enum Kind : std::uint8_t { integer, real, text } kind = integer;
  long long i = 0;
  double r = 0.0;
  std::string_view s;
};

// Walks the items, spans element by element.
class ItemCursor {
 public:
  explicit ItemCursor(std::span<const FormatItem> items)
      : it_(items.data()), end_(items.data() + items.size()) {
    settle();
  }
  bool done() const { return it_ == end_; }

  Value take() {
    Value v;
    switch (it_->kind()) {
      case FormatItem::Kind::integer:
        v.i = it_->integer();
        ++it_;
        break;
      case FormatItem::Kind::real:
        v.kind = Value::real;
        v.r = it_->real();
        ++it_;
        break;
      case FormatItem::Kind::text:
        v.kind = Value::text;
        v.s = it_->text();
        ++it_;
        break;
      case FormatItem::Kind::integers:
        v.i = it_->integers()[sub_++];
        break;
      case FormatItem::Kind::reals:
        v.kind = Value::real;
        v.r = it_->reals()[sub_++];
        break;
      case FormatItem::Kind::doubles:
        v.kind = Value::real;
        v.r = it_->doubles()[sub_++];
        break;
    }
    settle();
    return v;
  }

 private:
  // The elements of a span item; -1 for a single value.
  static std::ptrdiff_t span_size(const FormatItem& item) {
    switch (item.kind()) {
      case FormatItem::Kind::integers: return static_cast<std::ptrdiff_t>(item.integers().size());
      case FormatItem::Kind::reals: return static_cast<std::ptrdiff_t>(item.reals().size());
      case FormatItem::Kind::doubles: return static_cast<std::ptrdiff_t>(item.doubles().size());
      default: return -1;
    }
  }
  // Past the spans whose elements are all taken, and the empty ones.
  void settle() {
    while (it_ != end_ && static_cast<std::ptrdiff_t>(sub_) == span_size(*it_)) {
      ++it_;
      sub_ = 0;
    }
  }
  const FormatItem* it_;
  const FormatItem* end_;
  std::size_t sub_ = 0;
};

// The line being written: its start in the output and the position in it.
class LineWriter {
 public:
  explicit LineWriter(std::string& out) : out_(out), start_(out.size()) {}

  void move_to(std::size_t column0) { pos_ = column0; }
  void move_by(long n) {
    const long p = static_cast<long>(pos_) + n;
    pos_ = p < 0 ? 0 : static_cast<std::size_t>(p);
  }
  std::size_t position() const { return pos_; }

  // Before a field is appended to the output: blanks up to the position.
  std::size_t begin_field() {
    const std::size_t len = out_.size() - start_;
    if (pos_ > len) out_.append(pos_ - len, ' ');
    return out_.size();
  }
  // After: a field written left of the line's end replaces the characters there.
  void end_field(std::size_t field_start) {
    const std::size_t n = out_.size() - field_start;
    const std::size_t len = field_start - start_;  // the line before the field
    if (pos_ < len) {
      char* target = out_.data() + start_ + pos_;
      if (pos_ + n >= len) {
        out_.erase(start_ + pos_, len - pos_);
      } else {
        std::memmove(target, out_.data() + field_start, n);
        out_.resize(field_start);
      }
    }
    pos_ += n;
  }

  void new_line() {
    out_.push_back('\n');
    start_ = out_.size();
    pos_ = 0;
  }

  std::string& out() { return out_; }

 private:
  std::string& out_;
  std::size_t start_;
  std::size_t pos_ = 0;
};

[[noreturn]] void wrong_item(const char* what) { throw std::logic_error(what); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Parsing.

class FormatParser {
 public:
  FormatParser(Format& f, std::string_view layout) : f_(f), s_(layout) {}

  void parse() {
    if (peek() != '(') fail("a layout begins with \"(\"");
    ++p_;
    list(1);
    if (peek() != ')') fail("unbalanced parentheses");
    ++p_;
    if (peek() != '\0') fail("text after the closing parenthesis");
    for (std::size_t i = f_.reversion_; i < f_.ops_.size(); ++i)
      if (is_value(f_.ops_[i].kind)) f_.reversion_has_value_ = true;
  }

 private:
  static constexpr std::size_t max_ops = 1 << 20;
  static constexpr int max_depth = 32;
  using Kind = Format::Op::Kind;

  static bool is_value(Kind k) {
    return k == Kind::I || k == Kind::F || k == Kind::E || k == Kind::ES || k == Kind::A;
  }

  [[noreturn]] void fail(const std::string& why) const {
    throw std::logic_error("bad layout \"" + std::string(s_) + "\": " + why);
  }

  // The next character that is not a blank, without taking it; '\0' at the end.
  char peek() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
    if (p_ >= s_.size()) return '\0';
    char c = s_[p_];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  int number() {
    if (!is_digit(peek())) fail("a number is missing");
    long v = 0;
    while (is_digit(peek())) {
      v = v * 10 + (s_[p_++] - '0');
      if (v > 1000000) fail("a number is too large");
    }
    return static_cast<int>(v);
  }

  void push(Format::Op op, int repeat = 1) {
    if (repeat < 1) fail("a repeat count of 0");
    if (f_.ops_.size() + static_cast<std::size_t>(repeat) > max_ops) fail("too long when unrolled");
    for (int k = 0; k < repeat; ++k) f_.ops_.push_back(op);
  }

  void list(int depth) {
    if (depth > max_depth) fail("groups nested too deep");
    for (;;) {
      char c = peek();
      if (c == ',') {
        ++p_;
        continue;
      }
      if (c == ')' || c == '\0') return;
      item(depth);
    }
  }

  void item(int depth) {
    char c = peek();
    if (c == '\'' || c == '"') return quoted(c);
    if (c == '/') {
      ++p_;
      return push({Kind::slash});
    }
    if (c == ':') {
      ++p_;
      return push({Kind::colon});
    }
    int repeat = 1;
    bool counted = false;
    if (is_digit(c)) {
      repeat = number();
      counted = true;
      c = peek();
    }
    if (c == '(') return group(repeat, depth);
    if (c == '/') {
      ++p_;
      return push({Kind::slash}, repeat);
    }
    if (c == 'X') {
      ++p_;
      return push({Kind::skip, repeat});
    }
    if (c == 'H' && counted) return hollerith(repeat);
    descriptor(repeat, counted);
  }

  void quoted(char quote) {
    ++p_;
    const std::size_t offset = f_.texts_.size();
    for (;;) {
      if (p_ >= s_.size()) fail("a quoted text is not closed");
      char c = s_[p_++];
      if (c == quote) {
        if (p_ < s_.size() && s_[p_] == quote) {
          f_.texts_.push_back(quote);
          ++p_;
          continue;
        }
        break;
      }
      f_.texts_.push_back(c);
    }
    push_text(offset);
  }

  void hollerith(int n) {
    ++p_;
    if (p_ + static_cast<std::size_t>(n) > s_.size()) fail("a text runs past the end");
    const std::size_t offset = f_.texts_.size();
    f_.texts_.append(s_.substr(p_, static_cast<std::size_t>(n)));
    p_ += static_cast<std::size_t>(n);
    push_text(offset);
  }

  void push_text(std::size_t offset) {
    Format::Op op{Kind::text};
    op.text_offset = static_cast<std::uint32_t>(offset);
    op.text_length = static_cast<std::uint32_t>(f_.texts_.size() - offset);
    push(op);
  }

  void group(int repeat, int depth) {
    if (repeat < 1) fail("a repeat count of 0");
    ++p_;
    const std::size_t start = f_.ops_.size();
    list(depth + 1);
    if (peek() != ')') fail("unbalanced parentheses");
    ++p_;
    const std::size_t end = f_.ops_.size();
    if (static_cast<std::size_t>(repeat - 1) * (end - start) + end > max_ops) fail("too long when unrolled");
    for (int k = 1; k < repeat; ++k)
      for (std::size_t i = start; i < end; ++i) f_.ops_.push_back(f_.ops_[i]);
    if (depth == 1) f_.reversion_ = start;  // the last top-level group is where the layout restarts
  }

  void descriptor(int repeat, bool counted) {
    const char c = peek();
    ++p_;
    Format::Op op{Kind::I};
    switch (c) {
      case 'I':
        op.width = number();
        op.digits = 1;
        if (peek() == '.') {
          ++p_;
          op.digits = number();
          if (op.width > 0 && op.digits > op.width) fail("Iw.m with m above w");
        }
        break;
      case 'F':
      case 'E':
        op.kind = c == 'F' ? Kind::F : Kind::E;
        if (c == 'E' && peek() == 'S') {
          ++p_;
          op.kind = Kind::ES;
        }
        op.width = number();
        if (peek() != '.') fail("a real field needs its decimals");
        ++p_;
        op.digits = number();
        if (op.digits > max_decimals || (op.kind == Kind::E && op.digits == 0))
          fail("unsupported number of decimals");
        if (op.kind != Kind::F && op.width == 0) fail("an exponent field needs its width");
        break;
      case 'A':
        op.kind = Kind::A;
        if (is_digit(peek())) {
          op.width = number();
          if (op.width == 0) fail("A0");
        }
        break;
      case 'T':
        if (counted) fail("a count before T");
        if (peek() == 'L' || peek() == 'R') {
          const char side = peek();
          ++p_;
          op.kind = side == 'L' ? Kind::tab_left : Kind::skip;
          op.width = number();
        } else {
          op.kind = Kind::tab;
          op.width = number();
          if (op.width < 1) fail("T0");
        }
        break;
      default:
        fail(std::string("unknown descriptor \"") + c + "\"");
    }
    push(op, repeat);
  }

  Format& f_;
  std::string_view s_;
  std::size_t p_ = 0;
};

Format::Format(std::string_view layout) { FormatParser(*this, layout).parse(); }

// ---------------------------------------------------------------------------------------
// Writing.

void Format::append(std::string& out, std::initializer_list<FormatItem> items) const {
  append(out, std::span<const FormatItem>(items.begin(), items.size()));
}

void Format::append(std::string& out, std::span<const FormatItem> items) const {
  using Kind = Op::Kind;
  ItemCursor cur(items);
  LineWriter line(out);
  const Op* const first = ops_.data();
  const Op* const last = first + ops_.size();
  const Op* op = first;
  for (;;) {
    if (op == last) {
      if (cur.done()) break;
      if (!reversion_has_value_) throw std::logic_error("values left over for a layout without value fields");
      line.new_line();
      op = first + reversion_;
      continue;
    }
    switch (op->kind) {
      case Kind::I:
      case Kind::F:
      case Kind::E:
      case Kind::ES:
      case Kind::A: {
        if (cur.done()) goto record_end;
        const Value v = cur.take();
        const std::size_t field = line.begin_field();
        if (op->kind == Kind::A) {
          if (v.kind != Value::text) wrong_item("a number in a text field");
          write_A(out, v.s, op->width);
        } else if (v.kind == Value::text) {
          wrong_item("a text in a number field");
        } else if (op->kind == Kind::I) {
          long long i = v.i;
          if (v.kind == Value::real && !real_to_integer(v.r, i))
            stars(out, op->width);
          else
            write_I(out, i, op->width, op->digits);
        } else {
          const double r = v.kind == Value::real ? v.r : static_cast<double>(v.i);
          if (op->kind == Kind::F)
            write_F(out, r, op->width, op->digits);
          else if (op->kind == Kind::E)
            write_E(out, r, op->width, op->digits);
          else
            write_ES(out, r, op->width, op->digits);
        }
        line.end_field(field);
        break;
      }
      case Kind::text: {
        const std::size_t field = line.begin_field();
        out.append(texts_, op->text_offset, op->text_length);
        line.end_field(field);
        break;
      }
      case Kind::skip:
        line.move_by(op->width);
        break;
      case Kind::tab:
        line.move_to(static_cast<std::size_t>(op->width - 1));
        break;
      case Kind::tab_left:
        line.move_by(-static_cast<long>(op->width));
        break;
      case Kind::slash:
        line.new_line();
        break;
      case Kind::colon:
        if (cur.done()) goto record_end;
        break;
    }
    ++op;
  }
record_end:
  out.push_back('\n');
}

// ---------------------------------------------------------------------------------------
// Single fields.

void put_I(std::string& out, long long v, int width, int min_digits) {
  write_I(out, v, width, std::max(1, min_digits));
}

void put_F(std::string& out, double v, int width, int decimals) {
  check_decimals(decimals, 0);
  write_F(out, v, width, decimals);
}

void put_E(std::string& out, double v, int width, int decimals) {
  check_decimals(decimals, 1);
  write_E(out, v, width, decimals);
}

void put_ES(std::string& out, double v, int width, int decimals) {
  check_decimals(decimals, 0);
  write_ES(out, v, width, decimals);
}

void put_A(std::string& out, std::string_view text, int width) { write_A(out, text, width); }

}  // namespace zelm
