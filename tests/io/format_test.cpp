/*
 * Checks a formatter for fixed-width output records, for the most part against literal text. A
 * layout string is parsed when a Format is built; append then walks the layout, hands each value
 * to the next value field and ends every record with a line break. The field tests put one value
 * at a time through a small layout, while the layout tests run whole records with column moves,
 * groups and reversion. The functions that write a single field without a layout follow the same
 * rules. A bad layout or a value of the wrong kind is a std::logic_error.
 */
#include "io/format.hpp"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelm {
namespace {

// Builds the layout anew for each call and returns the record with its line end, so expected texts
// must include the "\n".
std::string record(const char* layout, std::initializer_list<FormatItem> items) {
  std::string out;
  Format(layout).append(out, items);
  return out;
}

// One value in one field, written between brackets so that every blank shows.
std::string field(const std::string& descriptor, FormatItem value) {
  // The descriptor I4 becomes the layout ('[', I4, ']'). The joined string is a temporary, but it
  // lives until record has returned.
  return record(("('[', " + descriptor + ", ']')").c_str(), {value});
}

struct FieldCase {
  const char* descriptor;
  FormatItem value;
  const char* expected;  // between the brackets
};

// Adds the brackets and the line end to the expected text, so the tables hold the bare field. A
// mismatch does not stop the loop, and the descriptor in the message tells which row failed.
void check_fields(const std::vector<FieldCase>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(field(c.descriptor, c.value), std::string("[") + c.expected + "]\n")
        << c.descriptor << " of " << (c.value.kind() == FormatItem::Kind::integer
                                          ? std::to_string(c.value.integer())
                                          : std::to_string(c.value.real()));
}

// A number that does not fit fills its whole width with asterisks and is never cut. In Iw.m, m is
// the least number of digits, and the sign comes on top: -1 in I3.3 needs "-001", four characters
// in a width of three.
TEST(IoFormatFields, IntegerFields) {
  check_fields({
      {"I4", 42, "  42"},
      {"I4", -42, " -42"},
      {"I4", 0, "   0"},
      {"I3", -99, "-99"},
      {"I3", -100, "***"},    // the sign counts
      {"I3", 1000, "***"},
      {"I5.5", 7, "00007"},
      {"I5.5", 100000, "*****"},
      {"I4.3", -7, "-007"},
      {"I3.3", -1, "***"},
      {"I5.2", 0, "   00"},
      {"I5.0", 0, "     "},   // no digits asked for: a zero is all blanks
      {"I0", -42, "-42"},     // width 0: the number's own length
      {"I12", 2147483647, "  2147483647"},
      {"I4", 12.9, "  12"},   // a real is truncated
      {"I4", -12.9f, " -12"},
      {"I4", 1e30, "****"},
      {"I4", std::nan(""), "****"},
  });
}

// The 0 before the point is optional and is given up when one column is short: 0.5 in F4.3 is
// ".500", but F3.3 has no room even for that and gives asterisks. Rounding works on the exact
// binary value, so a float and a double written with the same digits can print differently, as
// 0.1f and 0.1 do in F14.12.
TEST(IoFormatFields, FixedPointFields) {
  check_fields({
      {"F10.3", 1234.5678, "  1234.568"},
      {"F10.3", -1234.5678, " -1234.568"},
      {"F10.3", 0.0, "     0.000"},
      {"F10.3", 0.5f, "     0.500"},
      {"F4.3", 0.5f, ".500"},       // one column short: the 0 before the point goes
      {"F5.3", -0.5f, "-.500"},
      {"F3.3", 0.5f, "***"},
      {"F6.3", -0.0001f, "-0.000"},  // a negative value rounding to zero keeps its sign
      {"F6.3", -0.0, "-0.000"},
      {"F4.2", -0.004, "-.00"},
      {"F3.2", -0.004, "***"},
      {"F5.3", 0.0005f, "0.001"},   // the float lies just above the tie
      {"F5.3", 0.0005, "0.001"},
      {"F3.0", 2.5, " 2."},         // exact ties go to the even digit
      {"F3.0", 3.5, " 4."},
      {"F4.2", 0.125, "0.12"},
      {"F4.2", 0.375, "0.38"},
      {"F10.3", 1.0005f, "     1.000"},  // 1.0005f is 1.000499963...
      {"F8.3", 0.9996, "   1.000"},
      {"F3.0", 0.4, " 0."},
      {"F2.0", 0.4, "0."},
      {"F1.0", 0.4, "*"},           // with no decimals the 0 is all there is
      {"F3.0", -0.4, "-0."},
      {"F10.3", 1.0e10f, "**********"},
      {"F7.1", 1.0e6f, "*******"},
      {"F9.1", 1.0e6f, "1000000.0"},
      {"F15.3", 1234567.9f, "    1234567.875"},  // the float's own digits
      {"F20.3", 3.0e10f, "     30000001024.000"},
      {"F14.12", 0.1f, "0.100000001490"},
      {"F14.12", 0.1, "0.100000000000"},
      {"F10.3", 7, "     7.000"},  // an integer is converted
      {"F0.3", 12.3456, "12.346"},
      {"F0.3", -0.3456, "-.346"},
  });
}

// E puts the first digit after the point, ES before it, so their exponents differ by one: 1e100 is
// 0.100+101 in E but 1.000+100 in ES. In the same way 1e-100 still has a two-digit exponent in E,
// -99, and keeps its letter. 1234.5 in ES10.3 is an exact tie, 1.2345, and goes to the even digit
// 4.
TEST(IoFormatFields, ExponentFields) {
  check_fields({
      {"E10.3", 1234.5f, " 0.123E+04"},
      {"E10.3", -1234.5f, "-0.123E+04"},
      {"E9.3", 1234.5f, "0.123E+04"},
      {"E9.3", -1234.5f, "-.123E+04"},  // one column short: the leading 0 goes
      {"E8.3", -1234.5f, "********"},
      {"E10.3", 0.0, " 0.000E+00"},
      {"E10.3", -0.0, "-0.000E+00"},
      {"E10.3", 1.0e-5f, " 0.100E-04"},
      {"E10.3", 0.00045f, " 0.450E-03"},
      {"E10.3", 9.9996f, " 0.100E+02"},  // rounding carries into the exponent
      {"E10.3", 1.0e100, " 0.100+101"},  // three exponent digits take the place of the E
      {"E10.3", 1.0e-100, " 0.100E-99"},
      {"E12.3", 9.9996e-100, "   0.100E-98"},
      {"E8.3", 1.0e100, ".100+101"},
      {"E9.3", -1.0e100, "-.100+101"},
      {"E12.5", 3.14159265f, " 0.31416E+01"},
      {"E10.3", 25, " 0.250E+02"},
      {"ES10.3", 1234.5f, " 1.234E+03"},
      {"ES10.3", 9.9996f, " 1.000E+01"},
      {"ES11.4", 0.0, " 0.0000E+00"},
      {"ES15.4", 12345.678f, "     1.2346E+04"},
      {"ES9.4", 12345.678f, "*********"},  // no leading digit to drop
      {"ES12.3", 1.0e100, "   1.000+100"},
      {"ES10.3", -1.0e-100, "-1.000-100"},
      {"es10.3", -0.0, "-0.000E+00"},
  });
}

// The longest form that fits is used: "Infinity" needs 8 columns and its negative 9, then "Inf"
// with 3 or "-Inf" with 4, then asterisks. The number of decimals plays no part.
TEST(IoFormatFields, NonFiniteValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  check_fields({
      {"F10.3", inf, "  Infinity"},
      {"F8.3", inf, "Infinity"},
      {"F7.3", inf, "    Inf"},
      {"F2.1", inf, "**"},
      {"F9.3", -inf, "-Infinity"},
      {"F8.3", -inf, "    -Inf"},
      {"F4.3", -inf, "-Inf"},
      {"F3.2", -inf, "***"},
      {"F10.3", nan, "       NaN"},
      {"F2.1", nan, "**"},
      {"E10.3", nan, "       NaN"},
      {"ES10.3", -inf, " -Infinity"},
  });
}

// The fields round from the binary value as the exact decimal expansion says, also for
// values next to a tie, where one scaled product cannot decide.
TEST(IoFormatFields, DigitsAreTheExactlyRoundedOnes) {
  // The fixed seed repeats the same values in every run, so a failure can be reproduced.
  std::mt19937_64 random(2012);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> values = {0.125, 0.375, 2.5, 0.0005, 1.0005f, 0.35f, 99.995, 1e-7, 123456.5};
  // Each pass adds five values, which with the nine above makes 20009. Ten counts of decimals and
  // two forms give about 400000 comparisons.
  for (int k = 0; k < 4000; ++k) {
    const int decimals = k % 10;
    // A value halfway between two neighbours at this many decimals: 12 and 2 decimals give 12.5 /
    // 100 = 0.125. The quotient is often not an exact tie in binary, so the true direction depends
    // on its last bits. The next two values lie one representable step below and above it.
    const double tie = (static_cast<double>(random() % 1000000) + 0.5) / std::pow(10.0, decimals);
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(std::nextafter(tie, 1e300));
    // The power runs from -15 to 14, which covers sizes far from the ties. The line after it adds
    // the same value rounded to a float.
    values.push_back(unit(random) * std::pow(10.0, static_cast<int>(random() % 30) - 15));
    values.push_back(static_cast<float>(values.back()));
  }
  char buf[128];
  for (const double v : values) {
    for (int d = 0; d <= 9; ++d) {
      // std::to_chars with a precision rounds the exact value, which makes it the reference. The
      // sign is added separately, so a negative value that rounds to zero keeps its minus, and the
      // point is added because to_chars leaves it out at 0 decimals.
      auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, d);
      std::string expected = (std::signbit(v) ? "-" : "") + std::string(buf, r.ptr) + (d == 0 ? "." : "");
      // The width must exceed the text, since the subtraction is unsigned and would wrap. The
      // longest text here is a sign, 15 digits, the point and 9 decimals: 26 characters.
      expected.insert(0, 40 - expected.size(), ' ');
      std::string out;
      put_F(out, v, 40, d);
      // Stops at the first mismatch, since a rounding error would otherwise report thousands of
      // lines.
      ASSERT_EQ(out, expected) << "F40." << d << " of " << v;

      r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, d);
      std::string sci(buf, r.ptr);  // d.ddde+xx, or de+xx
      if (d == 0) sci.insert(1, ".");  // the point stands also without decimals
      sci.replace(sci.find('e'), 1, "E");
      expected = (std::signbit(v) ? "-" : "") + sci;
      expected.insert(0, 30 - expected.size(), ' ');
      out.clear();
      put_ES(out, v, 30, d);
      ASSERT_EQ(out, expected) << "ES30." << d << " of " << v;
    }
  }
}

// Text that is shorter than its field is set to the right, with the blanks before it, not after
// it.
TEST(IoFormatFields, TextFields) {
  check_fields({
      {"A3", "abcdef", "abc"},  // a longer text is cut to its first characters
      {"A8", "abc", "     abc"},
      {"A3", "abc", "abc"},
      {"A", "abc  ", "abc  "},  // its own length, blanks included
      {"A4", "", "    "},
      {"A2", FixedText<4>("xy"), "xy"},
  });
}

// These functions append to the string and add no line end, so the eight fields run together. For
// example "0.0000E+0000007" is the ES field ending in E+00 followed by 00007 from the integer with
// five digits.
TEST(IoFormatFields, SingleFieldFunctionsMatchTheLayouts) {
  std::string out;
  put_F(out, -0.5, 5, 3);
  put_E(out, 1234.5, 10, 3);
  put_ES(out, 0.0, 11, 4);
  put_I(out, 7, 5, 5);
  put_I(out, 42, 4);
  put_A(out, "abcdef", 3);
  put_A(out, "ab", 4);
  put_F(out, 1.0e10, 10, 3);
  EXPECT_EQ(out, "-.500 0.123E+04 0.0000E+0000007  42abc  ab**********");
  // The decimals are checked here as they are for layouts: a negative count is refused, and E also
  // refuses 0, as its digits all stand after the point.
  EXPECT_THROW(put_F(out, 1.0, 10, -1), std::logic_error);
  EXPECT_THROW(put_E(out, 1.0, 10, 0), std::logic_error);
}

struct LayoutCase {
  const char* name;
  const char* layout;
  std::vector<FormatItem> items;
  std::string expected;
};

// When values remain at the end of a layout, a new record starts at the last top-level group, with
// its repeat count, or at the start if there is no group. In (i3,2(i3,f6.2),'|') the 11 values are
// taken as 5, 4 and 2. The last record has no '|' because output stops at the next value field
// once the values are used up.
TEST(IoFormatLayouts, Records) {
  // Placed at column 5, the 80 characters end in column 84, so the move to column 105 leaves the
  // 20 blanks that the expected text adds.
  const std::string program_id = "ZELM 2012" + std::string(71, ' ');  // 80 characters
  const std::vector<LayoutCase> cases = {
      {"quoted text and blank", "(1X,' Executing year ',I4)", {3}, "  Executing year    3\n"},
      {"repeat count", "(3F6.2)", {1.0, 2.0f, 3}, "  1.00  2.00  3.00\n"},
      {"lower case", "(a4,i5,1x,a5,a4,e10.3,3f10.3)",
       {"HRU ", 12, "sub01", "AGRL", 1234.5f, 1.0f, -2.5f, 0.0005f},
       "HRU    12 sub01AGRL 0.123E+04     1.000    -2.500     0.001\n"},
      {"values run out: the line ends at the next value field",
       "(a4,i5,1x,a5,a4,e10.3,3f10.3)", {"HRU ", 12, "sub01"}, "HRU    12 sub01\n"},
      {"texts after the last value are still written", "(i2,'a',2x,'b',3x,i2,'c')", {1},
       " 1a  b\n"},
      {"a slash after the last value", "('Annual Summary for Watershed in year ',I4,' of simulation',/)",
       {5}, "Annual Summary for Watershed in year    5 of simulation\n\n"},
      {"groups, slash and T, values run out in a group",
       "('1',/,T5,A80,T105,2(I2,'/'),I4,5X,2(I2,':'),I2)", {program_id},
       "1\n    ZELM 2012                                                                       \n"},
      {"the same with every value",
       "('1',/,T5,A80,T105,2(I2,'/'),I4,5X,2(I2,':'),I2)", {program_id, 12, 31, 2024, 23, 59, 7},
       "1\n    " + program_id + std::string(20, ' ') + "12/31/2024     23:59: 7\n"},
      {"no values: the texts up to the first value field", "('a',i3,'b')", {}, "a\n"},
      {"no values, no text", "(i5)", {}, "\n"},
      {"header lines", "('UNIT',T11,'PERCO',/,'TIME',T10,'PREC')", {}, "UNIT      PERCO\nTIME     PREC\n"},
      {"T to the left: later characters replace earlier ones", "('UNIT',T11,'PERCO',T8,'X')", {},
       "UNIT   X  PERCO\n"},
      {"T to the left, field over the end of the line", "(i4,t2,'ab')", {1234}, "1ab4\n"},
      {"a field covers a text written further right", "(t10,'x',t3,i10)", {7}, "           7\n"},
      {"a move at the end adds nothing", "(i4,t10)", {1234}, "1234\n"},
      {"X at the end adds nothing", "(i4,5x)", {1}, "   1\n"},
      {"TL and TR", "(a,tl2,a,tr2,a)", {"abc", "Z", "q"}, "aZc q\n"},
      {"doubled quotes", "('it''s',1x,\"a \"\"q\"\"\",i2)", {9}, "it's a \"q\" 9\n"},
      {"nH text", "(3HABC,i2)", {1}, "ABC 1\n"},
      {"empty lines by n/", "('x',i2,2/)", {1}, "x 1\n\n\n"},
      {"reversion to the start when there is no group", "(2i4/i4)", {1, 2, 3, 4, 5, 6, 7},
       "   1   2\n   3\n   4   5\n   6\n   7\n"},
      {"reversion to the last top-level group", "(i2,(i3),i4)", {1, 2, 3, 4, 5, 6, 7},
       " 1  2   3\n  4   5\n  6   7\n"},
      {"reversion keeps the group's count", "(i3,2(i3,f6.2),'|')",
       {1, 2, 3.0, 4, 5.0, 6, 7.0, 8, 9.0, 10, 11.0},
       "  1  2  3.00  4  5.00|\n  6  7.00  8  9.00|\n 10 11.00\n"},
      {"nested groups", "(i3,2(i3,2(f6.2,'-')),'|')", {1, 2, 3.0, 4.0, 5, 6.0, 7.0, 8, 9.0},
       "  1  2  3.00-  4.00-  5  6.00-  7.00-|\n  8  9.00-\n"},
      {"colon stops at the values' end", "(3(i2,:,','))", {1, 2, 3, 4, 5}, " 1, 2, 3,\n 4, 5\n"},
      {"blanks inside the layout", "( I 4 , 2 X , F 6 . 2 )", {1, 2.5}, "   1    2.50\n"},
  };
  for (const auto& c : cases) {
    std::string out = "kept|";  // a record is appended after what the string holds
    Format(c.layout).append(out, std::span<const FormatItem>(c.items));
    EXPECT_EQ(out, "kept|" + c.expected) << c.name;
  }
}

TEST(IoFormatLayouts, SpansFeedTheirElementsOneByOne) {
  const std::array<int, 3> ints = {1, 2, 3};
  const std::array<float, 2> reals = {0.5f, -1.25f};
  const std::vector<double> doubles = {1.0e5};
  const std::vector<float> none;
  static const Format layout("(i2,3i3,3f7.2)");
  std::string out;
  // The empty span adds no value, so 9, three integers, two floats and one double fill the seven
  // fields exactly. 1.0e5 would need nine columns in F7.2 and gives asterisks.
  layout.append(out, {9, std::span<const int>(ints), std::span<const float>(none),
                      std::span<const float>(reals), std::span<const double>(doubles)});
  EXPECT_EQ(out, " 9  1  2  3   0.50  -1.25*******\n");

  // Sixty 4-character pieces of a title, twenty to a line after an empty line.
  std::string title;
  // Each piece is "t" and a number from 100 to 159, always four characters, so piece k starts at
  // position 4k.
  for (int k = 0; k < 60; ++k) title += "t" + std::to_string(100 + k);
  std::vector<FormatItem> pieces;
  for (int k = 0; k < 60; ++k) pieces.emplace_back(std::string_view(title).substr(4 * k, 4));
  out.clear();
  // The slash stands outside the group and reversion goes back to the group alone, so the empty
  // line comes once, not before each of the three lines.
  Format("(/,1(T5,20A4))").append(out, std::span<const FormatItem>(pieces));
  EXPECT_EQ(out, "\n    " + title.substr(0, 80) + "\n    " + title.substr(80, 80) + "\n    " +
                     title.substr(160, 80) + "\n");
}

TEST(IoFormatLayouts, FaultsOfTheProgram) {
  const char* bad_layouts[] = {
      "I4",          // no parentheses
      "(I4",         // not closed
      "(I4))",       // closed twice
      "(F10)",       // decimals missing
      "(E10.0)",     // no digits in the mantissa
      "(ES0.3)",     // no width
      "('abc)",      // quoted text not closed
      "(Q5)",        // unknown descriptor
      "(0(I4))",     // repeat count 0
      "(A0)",
      "(T0)",
      "(I3.4)",
  };
  // The braces matter: with parentheses the statement would declare a variable named layout and
  // would not build a Format from the text. The throw comes from building it, before any value is
  // given.
  for (const char* layout : bad_layouts) EXPECT_THROW(Format{layout}, std::logic_error) << layout;

  std::string out;
  // Integers and reals convert into each other's fields, but text does not go into a number field,
  // nor a number into a text field.
  EXPECT_THROW(Format("(I4)").append(out, {"text"}), std::logic_error);
  EXPECT_THROW(Format("(F8.2)").append(out, {"text"}), std::logic_error);
  EXPECT_THROW(Format("(A4)").append(out, {4}), std::logic_error);
  // Values left over for a layout that has no value field to take them.
  EXPECT_THROW(Format("('x')").append(out, {1}), std::logic_error);
  // I4 takes the 1, and reversion then returns to a group that has no value field. The 2 could
  // never be used and records would go on without end, so this is refused.
  EXPECT_THROW(Format("(I4,2('x'))").append(out, {1, 2}), std::logic_error);
}

}  // namespace
}  // namespace zelm
