/*
 * Checks that a six-character FixedText keeps its full width whatever it is given, by cutting
 * longer input and filling up shorter input with blanks.
 */
#include "core/fixed_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zelm {
namespace {

TEST(FixedText, CutsLongTextAndPadsShortTextWithBlanks) {
  const struct {
    const char* in;
    const char* view;     // all 6 characters
    const char* trimmed;  // without trailing blanks
  } cases[] = {
      {"", "      ", ""},
      {"ab", "ab    ", "ab"},
      {" ab ", " ab   ", " ab"},  // leading blanks stay
      {"abcdef", "abcdef", "abcdef"},
      {"abcdefgh", "abcdef", "abcdef"},
  };
  for (const auto& c : cases) {
    FixedText<6> t(c.in);
    EXPECT_EQ(t.view(), c.view) << '"' << c.in << '"';
    EXPECT_EQ(t.trimmed(), c.trimmed) << '"' << c.in << '"';
    // Only the empty row expects true here; a leading blank before text does not make it blank.
    EXPECT_EQ(t.blank(), std::string(c.trimmed).empty()) << '"' << c.in << '"';
  }
}

TEST(FixedText, AssigningShorterTextClearsTheOldTail) {
  FixedText<6> t("abcdef");
  // The four places after xy must be overwritten with blanks, or the view would read xycdef.
  t = "xy";
  EXPECT_EQ(t.view(), "xy    ");
  t = std::string("pq");
  EXPECT_EQ(t.str(), "pq");
  EXPECT_TRUE(t == "pq");
  EXPECT_TRUE(t == "pq  ");  // trailing blanks are padding
  EXPECT_FALSE(t == "pqr");
}

}  // namespace
}  // namespace zelm
