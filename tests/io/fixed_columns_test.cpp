#include "io/fixed_columns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "io/errors.hpp"

namespace zelm {
namespace {

TEST(IoFixedColumns, RealFieldsTakeTheirImpliedDecimals) {
  const struct {
    const char* field;
    int decimals;
    float expected;
  } cases[] = {
      {"   500", 3, 0.5f},      // digits without a point
      {"  500.", 3, 500.0f},    // a point: as written
      {"   -12", 2, -0.12f},
      {"     5", 3, 0.005f},    // fewer digits than decimals
      {" 12345", 2, 123.45f},
      {"   +25", 1, 2.5f},
      {"  12E2", 1, 120.0f},    // the decimals apply before the exponent
      {"  12-1", 1, 0.12f},     // exponent without its letter
      {"1.5D02", 3, 150.0f},
      {"  1 2 ", 1, 1.2f},      // blanks inside a field are ignored
      {"  7.25", 0, 7.25f},
      {"    42", 0, 42.0f},
      {"      ", 3, 0.0f},      // a blank field reads as 0
      {"", 3, 0.0f},
      {"-0.004", 3, -0.004f},
      // A sign or a point without a digit reads as 0, as a blank field does.
      {"     +", 2, 0.0f},
      {"     -", 2, 0.0f},
      {"     .", 2, 0.0f},
      {"  - . ", 2, 0.0f},
      {"    +.", 0, 0.0f},
  };
  for (const auto& c : cases) {
    float f = -99;
    ASSERT_TRUE(parse_fixed_real(c.field, c.decimals, f)) << '"' << c.field << '"';
    EXPECT_EQ(f, c.expected) << '"' << c.field << "\" with " << c.decimals;
    double d = -99;
    ASSERT_TRUE(parse_fixed_real(c.field, c.decimals, d));
    EXPECT_EQ(static_cast<float>(d), c.expected) << '"' << c.field << '"';
  }
  const char* unreadable[] = {"1x3", "--5", "12e", "1.2.3", "abc", "+-", "..", "-.-"};
  for (const char* f : unreadable) {
    double d;
    EXPECT_FALSE(parse_fixed_real(f, 2, d)) << f;
  }
}

TEST(IoFixedColumns, IntegerFields) {
  const struct {
    const char* field;
    int expected;
  } cases[] = {{"   42", 42}, {"  -42", -42}, {"     ", 0}, {" 1 2 ", 12}, {"+7", 7}};
  for (const auto& c : cases) {
    int v = -99;
    ASSERT_TRUE(parse_fixed_integer(c.field, v)) << c.field;
    EXPECT_EQ(v, c.expected) << c.field;
  }
  int v;
  EXPECT_FALSE(parse_fixed_integer(" 4.0", v));
  EXPECT_FALSE(parse_fixed_integer("   -", v));  // only a real field reads a lone sign as 0
  EXPECT_FALSE(parse_fixed_integer("99999999999", v));
}

TEST(IoFixedColumns, FieldsOfALineLeftToRight) {
  TextInput in;
  in.open_text("plant.dat", "x\n   7 AGRL  12.5   500    \n");
  std::string_view line;
  in.next_line(line);
  in.next_line(line);
  FixedFields f(in, line);
  EXPECT_EQ(f.I(4), 7);
  f.skip(1);
  EXPECT_EQ(f.A(4), "AGRL");
  EXPECT_FLOAT_EQ(f.F(6, 2), 12.5f);
  EXPECT_FLOAT_EQ(f.F(6, 3), 0.5f);
  EXPECT_FLOAT_EQ(f.F(6, 1), 0.0f);  // blank
  EXPECT_EQ(f.column(), 28);
  EXPECT_FLOAT_EQ(f.F(8, 2), 0.0f);   // beyond the end of the line
  EXPECT_EQ(f.I(5), 0);
  EXPECT_EQ(f.A(4), "");
  f.tab(6);
  EXPECT_EQ(f.A(2), "AG");
  f.tab(1);
  EXPECT_DOUBLE_EQ(f.D(4, 0), 7.0);
}

TEST(IoFixedColumns, UnreadableFieldsNameTheFileTheLineAndTheText) {
  TextInput in;
  in.open_text("wgn.wgn", "title\n  1x3  4.5\n");
  std::string_view line;
  in.next_line(line);
  in.next_line(line);
  {
    FixedFields f(in, line);
    try {
      f.F(5, 2);
      FAIL() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "wgn.wgn");
      EXPECT_EQ(e.line(), 2);
      EXPECT_NE(e.message().find("\"  1x3\""), std::string::npos) << e.what();
    }
  }
  {
    FixedFields f(in, line);
    EXPECT_THROW(f.I(5), InputError);
  }
  {
    FixedFields f(in, line);
    int i = 5;
    float r = 1.5f;
    EXPECT_FALSE(f.try_I(5, i));
    EXPECT_EQ(i, 5);  // left as it was
    EXPECT_TRUE(f.try_F(5, 1, r));
    EXPECT_FLOAT_EQ(r, 4.5f);
    f.tab(1);
    EXPECT_FALSE(f.try_F(5, 1, r));
    EXPECT_FLOAT_EQ(r, 4.5f);
  }
}

}  // namespace
}  // namespace zelm
