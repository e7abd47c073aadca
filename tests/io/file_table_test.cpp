#include "io/file_table.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "io/errors.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// A directory of its own for the files a test writes, removed afterwards.
class IoFileTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zelm_io_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  static std::string contents(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  static void write_file(const std::string& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path dir_;
};

TEST_F(IoFileTableTest, StreamsAreFoundAgainByRoleAndNumber) {
  write_file(path("p1.pcp"), "header\n1\n2\n");
  write_file(path("p2.pcp"), "header\nA\n");
  FileTable files;
  TextInput& first = files.open_input(FileRole::input_std, 1, path("p1.pcp"));
  TextInput& second = files.open_input(FileRole::input_std, 2, path("p2.pcp"));
  EXPECT_EQ(files.find_input(FileRole::input_std, 1), &first);
  EXPECT_EQ(files.find_input(FileRole::input_std, 2), &second);
  EXPECT_EQ(&files.input(FileRole::input_std, 2), &second);
  EXPECT_EQ(files.find_input(FileRole::input_std, 3), nullptr);
  EXPECT_EQ(files.find_input(FileRole::plant_database), nullptr);
  EXPECT_THROW(files.input(FileRole::plant_database), std::logic_error);
  EXPECT_THROW(files.output(FileRole::output_std), std::logic_error);

  // Rewinding past the header puts the stream at its first record again.
  std::string_view line;
  first.skip_lines(3);
  files.rewind(FileRole::input_std, 1, 1);
  ASSERT_TRUE(first.next_line(line));
  EXPECT_EQ(line, "1");
  EXPECT_EQ(first.line_number(), 2);

  // Opening again under the same role and number replaces the stream in place.
  TextInput& again = files.open_input(FileRole::input_std, 1, path("p2.pcp"));
  EXPECT_EQ(&again, &first);
  first.skip_lines(1);
  ASSERT_TRUE(first.next_line(line));
  EXPECT_EQ(line, "A");

  files.close(FileRole::input_std, 2);
  EXPECT_EQ(files.find_input(FileRole::input_std, 2), nullptr);
  files.close_all();
  EXPECT_EQ(files.find_input(FileRole::input_std, 1), nullptr);
}

TEST_F(IoFileTableTest, OutputFilesHoldExactlyWhatWasWritten) {
  static const Format year_line("(1X,' Executing year ',I4)");
  std::string expected;
  FileTable files;
  TextOutput& out = files.open_output(FileRole::output_std, 0, path("output.std"));
  out.line("1");
  out.write(year_line, {7});
  out.put("no line end");
  out.put("\r\n");
  put_F(out.buffer(), 2.5, 6, 2);
  out.line("");
  expected = "1\n  Executing year    7\nno line end\r\n  2.50\n";
  // More than the buffer holds, so that part goes out before the file is closed.
  for (int k = 0; k < 20000; ++k) {
    out.write(year_line, {k});
    year_line.append(expected, {k});
  }
  EXPECT_EQ(files.find_output(FileRole::output_std), &out);
  files.close_all();
  EXPECT_EQ(files.find_output(FileRole::output_std), nullptr);
  EXPECT_EQ(contents(path("output.std")), expected);

  // Opening again empties the file.
  TextOutput& reopened = files.open_output(FileRole::output_std, 0, path("output.std"));
  reopened.line("x");
  files.close_all();
  EXPECT_EQ(contents(path("output.std")), "x\n");
}

TEST_F(IoFileTableTest, AFileThatCannotBeCreatedIsAnInputErrorNamingIt) {
  FileTable files;
  const std::string bad = path("no-such-dir/output.rch");
  try {
    files.open_output(FileRole::output_std, 0, bad);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), bad);
  }
}

TEST_F(IoFileTableTest, MemoryStreamsForTests) {
  FileTable files;
  files.capture_console();
  files.console().line(" Executing year    1");
  TextOutput& mem = files.open_memory_output(FileRole::output2_std, 0, "output2.std");
  mem.line("kept");
  TextInput& in = files.open_text_input(FileRole::basin_parameters, 0, "basin.bsn", "title\n5\n");
  std::string_view line;
  in.next_line(line);
  EXPECT_EQ(line, "title");
  files.close_all();
  EXPECT_EQ(files.console().text(), " Executing year    1\n");
  EXPECT_EQ(mem.text(), "kept\n");  // still readable after the close
  mem.open_memory("again");
  EXPECT_EQ(mem.text(), "");
}

}  // namespace
}  // namespace zelm
