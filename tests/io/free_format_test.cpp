#include "io/free_format.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "io/errors.hpp"

namespace zelm {
namespace {

TextInput text(std::string content) {
  TextInput in;
  in.open_text("basin.bsn", std::move(content));
  return in;
}

TEST(IoFreeFormat, FirstValueOfTheLineWhateverFollows) {
  const struct {
    const char* line;
    double expected;
  } cases[] = {
      {"  1995    | IYR : first year", 1995},
      {"2.5,  | label after a comma", 2.5},
      {"3,4 more values ignored", 3},
      {"\t0.75\tlabel", 0.75},
      {"-12.5/", -12.5},
      {".5", 0.5},
      {"5.", 5},
      {"+7", 7},
      {"-2e3", -2000},
      {"1.0d-3", 0.001},
      {"1.5D+2 double precision form", 150},
      {"2*4.5 a repeated value", 4.5},
  };
  for (const auto& c : cases) {
    TextInput in = text(std::string(c.line) + "\n");
    double v = -1;
    EXPECT_TRUE(read_free(in, v)) << c.line;
    EXPECT_DOUBLE_EQ(v, c.expected) << c.line;
  }
}

TEST(IoFreeFormat, BlankLinesHoldNoValueSoTheNextLineGivesIt) {
  TextInput in = text("10 | first\n\n   \n\t\n20 | second\r\n\r\n30\n");
  int a = 0, b = 0, c = 0;
  read_free(in, a);
  EXPECT_EQ(in.line_number(), 1);
  read_free(in, b);
  EXPECT_EQ(in.line_number(), 5);  // the value of line 2 came from line 5
  read_free(in, c);
  EXPECT_EQ(in.line_number(), 7);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 20);
  EXPECT_EQ(c, 30);
}

TEST(IoFreeFormat, EmptyFieldOrSlashLeavesTheValue) {
  TextInput in = text(",  | empty field\n/ nothing\n");
  float v = 3.5f;
  EXPECT_TRUE(read_free(in, v));
  EXPECT_TRUE(read_free(in, v));
  EXPECT_EQ(v, 3.5f);
  EXPECT_EQ(in.line_number(), 2);
}

TEST(IoFreeFormat, TextValues) {
  TextInput in = text("file.cio     | master file\n'my file.dat' quoted\r\n\"b.dat\",x\n");
  std::string a, b, c;
  read_free(in, a);
  read_free(in, b);
  read_free(in, c);
  EXPECT_EQ(a, "file.cio");
  EXPECT_EQ(b, "my file.dat");
  EXPECT_EQ(c, "b.dat");
}

TEST(IoFreeFormat, EndOfFileOnAMandatoryLineNamesTheFileAndTheLine) {
  TextInput in = text("5\n\n");
  int v = 0;
  read_free(in, v);
  try {
    read_free(in, v);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "basin.bsn");
    EXPECT_EQ(e.line(), 3);  // the line after the last one
    EXPECT_NE(std::string(e.what()).find("basin.bsn"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos);
  }
  // A file that does not exist reads as empty: its first line is missing.
  TextInput missing;
  missing.open("/nonexistent-dir/none.bsn");
  try {
    read_free(missing, v);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "/nonexistent-dir/none.bsn");
    EXPECT_EQ(e.line(), 1);
  }
}

TEST(IoFreeFormat, EndOfFileOnAnOptionalLineLeavesTheDefault) {
  TextInput in = text("1.5\n  \n");
  float a = 0, b = 9.25f;
  EXPECT_TRUE(read_free(in, a, Need::optional));
  EXPECT_FALSE(read_free(in, b, Need::optional));
  EXPECT_EQ(a, 1.5f);
  EXPECT_EQ(b, 9.25f);
  std::string name = "kept";
  EXPECT_FALSE(read_free(in, name, Need::optional));
  EXPECT_EQ(name, "kept");
}

TEST(IoFreeFormat, UnreadableValuesNameTheValue) {
  const struct {
    const char* line;
    bool integer;
    const char* named;
  } cases[] = {
      {"abc | label", true, "\"abc\""},
      {"1.5 | an integer has no point", true, "\"1.5\""},
      {"99999999999", true, "\"99999999999\""},
      {"12x", false, "\"12x\""},
      {"1e40 | beyond a float", false, "\"1e40\""},
      {"nan", false, "\"nan\""},
      {"1.2.3", false, "\"1.2.3\""},
      {"- | sign alone", false, "\"-\""},
  };
  for (const auto& c : cases) {
    TextInput in = text(std::string("1\n") + c.line + "\n");
    int skip;
    read_free(in, skip);
    try {
      if (c.integer) {
        int v;
        read_free(in, v);
      } else {
        float v;
        read_free(in, v);
      }
      ADD_FAILURE() << c.line << ": no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), 2) << c.line;
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.what();
    }
  }
}

TEST(IoFreeFormat, ListsContinueOverLines) {
  TextInput in = text("1 2 3\n\n4,5\r\n  6 7 | the rest of the line is not read\n8\n");
  std::array<int, 6> v{};
  EXPECT_TRUE(read_free_list(in, v));
  EXPECT_EQ(v, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(in.line_number(), 4);
  int next = 0;
  read_free(in, next);
  EXPECT_EQ(next, 8);  // the 7 went with its line
}

TEST(IoFreeFormat, ListNullsSlashesAndRepeats) {
  TextInput in = text("1,,3, ,5\n7 8 / 9\n3*0.5 2*\n");
  std::array<int, 5> a = {-1, -1, -1, -1, -1};
  read_free_list(in, a);
  EXPECT_EQ(a, (std::array<int, 5>{1, -1, 3, -1, 5}));
  std::array<int, 4> b = {-1, -1, -1, -1};
  read_free_list(in, b);
  EXPECT_EQ(b, (std::array<int, 4>{7, 8, -1, -1}));  // the slash ends the list
  std::array<float, 6> c = {-1, -1, -1, -1, -1, -1};
  read_free_list(in, std::span<float>(c).first(5));
  EXPECT_EQ(c, (std::array<float, 6>{0.5f, 0.5f, 0.5f, -1, -1, -1}));
}

TEST(IoFreeFormat, ListsAtTheEndOfTheFile) {
  {
    TextInput in = text("1 2\n");
    std::array<int, 3> v = {0, 0, 9};
    EXPECT_TRUE(read_free_list(in, v, Need::optional));  // cut short, the rest keeps its values
    EXPECT_EQ(v, (std::array<int, 3>{1, 2, 9}));
    EXPECT_FALSE(read_free_list(in, v, Need::optional));
  }
  {
    TextInput in = text("1 2\n");
    std::array<int, 3> v{};
    try {
      read_free_list(in, v);
      FAIL() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), 2);
    }
  }
  {
    TextInput in = text("1 x 3\n");
    std::array<int, 3> v{};
    EXPECT_THROW(read_free_list(in, v), InputError);
  }
}

TEST(IoFreeFormat, RecordsOfIntegersThenReals) {
  TextInput in = text("title\n\n  2001,,2.5\n 4 / 9\n7, 8\n0.5\n3 2.0 1\n1999 1.5\n5 6\n");
  in.skip_lines(1);
  std::array<int, 1> year = {-1};
  std::array<float, 3> loads = {-1, -1, -1};
  int line = 0;
  // Blank lines before a record are passed over; the line of its first value is given.
  EXPECT_TRUE(read_free_record(in, year, loads, &line));
  EXPECT_EQ(line, 3);
  EXPECT_EQ(year[0], 2001);
  EXPECT_EQ(loads, (std::array<float, 3>{-1, 2.5f, 4}));  // the empty field keeps its value
  EXPECT_EQ(in.line_number(), 4);                         // the 4 came from the next line
  // Each record begins on a line of its own: the slash and the 9 after it went with line 4.
  EXPECT_TRUE(read_free_record(in, year, loads, &line));
  EXPECT_EQ(line, 5);
  EXPECT_EQ(year[0], 7);
  EXPECT_EQ(loads, (std::array<float, 3>{8, 0.5f, 3}));  // the rest of line 7 went with the record
  // An integer field holding a real is unreadable.
  try {
    std::array<int, 2> two{};
    read_free_record(in, two, loads);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 8);
    EXPECT_NE(std::string(e.what()).find("\"1.5\""), std::string::npos) << e.what();
  }
  // The end of the file inside a record is an error; before it, the end of the records.
  try {
    read_free_record(in, year, loads);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 10);
  }
  EXPECT_FALSE(read_free_record(in, year, loads));
}

TEST(IoFreeFormat, RealsAreRoundedOnceFromTheirDigits) {
  // Just above the midpoint between 1 and the next float: read through a double it
  // would land on the midpoint and round down to 1.
  float f = 0;
  ASSERT_TRUE(parse_real("1.00000005960464478", f));
  EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
  double d = 0;
  ASSERT_TRUE(parse_real("1.5-3", d));  // exponent without its letter
  EXPECT_DOUBLE_EQ(d, 1.5e-3);
  EXPECT_FALSE(parse_real("1.5e", d));
  EXPECT_FALSE(parse_real("", d));
  EXPECT_FALSE(parse_real("1e400", d));
  int i = 0;
  EXPECT_TRUE(parse_integer("+42", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(parse_integer("4 2", i));
}

TEST(IoFreeFormat, FirstValueTokenOfALineAlreadyRead) {
  std::string_view tok;
  EXPECT_TRUE(first_value_token("   subbasin 12", tok));
  EXPECT_EQ(tok, "subbasin");
  EXPECT_FALSE(first_value_token("    \t", tok));
  EXPECT_TRUE(first_value_token("7,8", tok));
  EXPECT_EQ(tok, "7");
}

}  // namespace
}  // namespace zelm
