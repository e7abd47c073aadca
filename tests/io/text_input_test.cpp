/*
 * Checks how TextInput splits content into lines, counts them, repositions and reports errors,
 * using text held in memory and one real file on disk. The line number is the count of lines
 * consumed so far, and reading, skipping and rewinding all move it. The error tests rely on that
 * count, catching InputError to compare its file and line.
 */
#include "io/text_input.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "io/errors.hpp"

namespace zelm {
namespace {

// Copies each view into its own string, so the result does not depend on how long a view stays
// valid. Reads from the current position, not from the top.
std::vector<std::string> all_lines(TextInput& in) {
  std::vector<std::string> lines;
  std::string_view line;
  while (in.next_line(line)) lines.emplace_back(line);
  return lines;
}

TEST(IoTextInput, LineEndsAndLineNumbers) {
  const struct {
    const char* content;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},        // CRLF
      {"a\nlast without end", {"a", "last without end"}},
      {"\n\n", {"", ""}},
      {"x\r\n\r\ny", {"x", "", "y"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    TextInput in;
    in.open_text("t.dat", c.content);
    EXPECT_EQ(all_lines(in), c.lines) << c.content;
    // The last next_line call, which returned false, must not advance the count: "a\nb\n" ends at
    // 2, not 3.
    EXPECT_EQ(in.line_number(), static_cast<int>(c.lines.size()));
    EXPECT_TRUE(in.at_end());
  }
}

TEST(IoTextInput, RewindAndSkip) {
  TextInput in;
  in.open_text("t.dat", "title 1\ntitle 2\nfirst\nsecond\n");
  EXPECT_EQ(in.skip_lines(3), 3);
  EXPECT_EQ(in.line_number(), 3);
  EXPECT_EQ(in.skip_lines(5), 1);  // only one was left
  in.rewind_past(2);
  std::string_view line;
  ASSERT_TRUE(in.next_line(line));
  EXPECT_EQ(line, "first");
  EXPECT_EQ(in.line_number(), 3);
  in.rewind();
  EXPECT_EQ(in.line_number(), 0);
  ASSERT_TRUE(in.next_line(line));
  EXPECT_EQ(line, "title 1");
}

TEST(IoTextInput, FilesOnDiskAndMissingFiles) {
  const auto path = std::filesystem::temp_directory_path() / "zelm_io_text_input_test.dat";
  {
    // Binary mode keeps the bytes as written, so the file really mixes CRLF and LF.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("one\r\ntwo\n", f);
    std::fclose(f);
  }
  TextInput in;
  in.open(path.string());
  EXPECT_TRUE(in.exists());
  EXPECT_EQ(all_lines(in), (std::vector<std::string>{"one", "two"}));
  std::filesystem::remove(path);

  TextInput missing;
  missing.open("/nonexistent-dir/none.dat");
  EXPECT_TRUE(missing.is_open());
  EXPECT_FALSE(missing.exists());
  EXPECT_TRUE(all_lines(missing).empty());
  try {
    missing.fail_end_of_file();
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "/nonexistent-dir/none.dat");
    // End of file is reported at the line that was wanted, 0 read + 1, whereas fail names the last
    // one read.
    EXPECT_EQ(e.line(), 1);
  }
  missing.close();
  EXPECT_FALSE(missing.is_open());
  EXPECT_FALSE(missing.exists());
}

TEST(IoTextInput, FailNamesTheLastLineRead) {
  TextInput in;
  in.open_text("sub.sub", "a\nb\n");
  in.skip_lines(2);
  try {
    in.fail("bad value \"q\"");
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(std::string(e.what()), "Input error in file \"sub.sub\", line 2: bad value \"q\"");
  }
}

}  // namespace
}  // namespace zelm
