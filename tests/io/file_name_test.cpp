/*
 * Checks that lowercasing and left-adjusting a name works in place and keeps its length: leading
 * blanks move to the end and letters alone change.
 */
#include "io/file_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zelm {
namespace {

TEST(IoFileName, LowercaseLeftAdjust) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  ABC.Sub     ", "abc.sub       "},
      {"              ", "              "},  // all blank stays blank
      {"000010001.HRU ", "000010001.hru "},  // digits and punctuation unchanged
      {" a-B_c(1).DAT ", "a-b_c(1).dat  "},
      {"plain.dat     ", "plain.dat     "},
      {"             X", "x             "},
      {"A B  ", "a b  "},                    // inner blanks stay
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    lowercase_left_adjust(s.data(), static_cast<int>(s.size()));
    EXPECT_EQ(s, c.out) << '"' << c.in << '"';
  }
  // Eleven characters go in, two of them leading blanks; the view is 13 wide, so four blanks
  // follow the nine that remain.
  FileName name("  Basin.BSN");
  lowercase_left_adjust(name);
  EXPECT_EQ(name.view(), "basin.bsn    ");
}

}  // namespace
}  // namespace zelm
