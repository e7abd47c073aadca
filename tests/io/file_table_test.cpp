/*
 * Checks a table that owns a run's open files and finds each by a role and a number. The first
 * tests cover the table itself: finding, rewinding, replacing, closing, buffered output and
 * streams held in memory. The later ones open files by names read from other input files. There
 * the caller passes the file and line that gave the name, so a refused or missing name is reported
 * where a user can correct it. Every disk file lies in a temporary directory made before each test
 * and removed after it.
 */
#include "io/file_table.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "io/errors.hpp"
#include "io/text_input.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// A directory of its own for the files a test writes, removed afterwards.
class IoFileTableTest : public ::testing::Test {
 protected:
  // The directory name joins the test's name and the process id, so tests running at the same time
  // in several processes do not share files.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zelm_io_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Binary mode keeps line ends as they are on disk, which the comparison of a written "\r\n"
  // depends on. A file that cannot be opened reads as an empty string, so a missing file does not
  // raise an error here.
  static std::string contents(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a test opens the file.
  static void write_file(const std::string& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path dir_;
};

// One role can hold several streams, told apart by number. Left out, the number stands for 0, as
// the lookups of output_std in the next test show.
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
  // Two ways to ask for a stream: find_input answers nullptr when nothing is open, while input and
  // output treat that as a fault of the program and throw std::logic_error, not InputError.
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
  // The same object is used again, so a reference taken before the second open stays valid and now
  // reads the new file. The next lines read through first to prove it.
  EXPECT_EQ(&again, &first);
  first.skip_lines(1);
  ASSERT_TRUE(first.next_line(line));
  EXPECT_EQ(line, "A");

  files.close(FileRole::input_std, 2);
  EXPECT_EQ(files.find_input(FileRole::input_std, 2), nullptr);
  files.close_all();
  EXPECT_EQ(files.find_input(FileRole::input_std, 1), nullptr);
}

// Mixes whole lines, formatted records, raw text and a field put straight into the buffer, because
// all of them must reach the file in the order of the calls.
TEST_F(IoFileTableTest, OutputFilesHoldExactlyWhatWasWritten) {
  static const Format year_line("(1X,' Executing year ',I4)");
  std::string expected;
  FileTable files;
  TextOutput& out = files.open_output(FileRole::output_std, 0, path("output.std"));
  out.line("1");
  out.write(year_line, {7});
  out.put("no line end");
  out.put("\r\n");
  // A field written this way has no line end of its own; the empty line call after it supplies the
  // one that follows "  2.50".
  put_F(out.buffer(), 2.5, 6, 2);
  out.line("");
  expected = "1\n  Executing year    7\nno line end\r\n  2.50\n";
  // More than the buffer holds, so that part goes out before the file is closed.
  for (int k = 0; k < 20000; ++k) {
    // Each record is 22 bytes: 1 blank, 16 characters of text, 4 for the number and the line end.
    // 20000 of them make 440000 bytes. From 10000 on the number no longer fits I4 and shows as
    // four asterisks, in the file and in the expected text alike.
    out.write(year_line, {k});
    year_line.append(expected, {k});
  }
  EXPECT_EQ(files.find_output(FileRole::output_std), &out);
  files.close_all();
  EXPECT_EQ(files.find_output(FileRole::output_std), nullptr);
  // The comparison comes after close_all, since text still in the buffer would not yet be on disk.
  EXPECT_EQ(contents(path("output.std")), expected);

  // Opening again empties the file.
  TextOutput& reopened = files.open_output(FileRole::output_std, 0, path("output.std"));
  reopened.line("x");
  files.close_all();
  EXPECT_EQ(contents(path("output.std")), "x\n");
}

TEST_F(IoFileTableTest, AFileThatCannotBeCreatedIsAnInputErrorNamingIt) {
  FileTable files;
  // The parent directory does not exist and is not made on the way, so creating the file fails
  // even when the test runs with full permissions.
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
  // Once captured, console lines are kept as text that the test can read back, also after
  // close_all.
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
  // Opening the memory stream again starts it empty, so "kept" is gone.
  mem.open_memory("again");
  EXPECT_EQ(mem.text(), "");
}

// A run directory inside the test's directory, holding the master control file and a
// configuration, both opened as a run opens them.
class IoFileNamesTest : public IoFileTableTest {
 protected:
  // The base class must run first: it sets dir_, under which run_ is made. Its TearDown then
  // removes run_ along with everything else.
  void SetUp() override {
    IoFileTableTest::SetUp();
    run_ = dir_ / "run";
    fs::create_directories(run_);
    write_file((run_ / "file.cio").string(), "cio\n");
    write_file((run_ / "basin.fig").string(), "fig\n");
    fresh_table();
  }
  // Starts again with an empty table, so that names used by one case cannot clash with those of
  // the next. It deletes nothing on disk. The directory has to be set before the two opens, as
  // their names are relative to it.
  void fresh_table() {
    files.close_all();
    files = FileTable();
    files.set_directory(run_.string());
    files.open_input(FileRole::master_control, 0, "file.cio");
    files.open_named_input(FileRole::configuration, 0, "basin.fig", {"file.cio", 7});
  }
  fs::path run_;
  FileTable files;
};

// Each case makes one or two calls and expects the last to throw an InputError whose file and line
// are those passed with the name, not those of the file being opened.
TEST_F(IoFileNamesTest, NamesOutsideTheRunDirectoryOrClashingWithTheRunsFilesAreRefusedWhereTheyWereRead) {
  const std::string outside = path("outside.sub");
  struct Case {
    const char* what;
    std::function<void(FileTable&)> act;  // the last call must fail
    const char* file;
    int line;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"absolute input name",
       [&](FileTable& f) { f.open_named_input(FileRole::subbasin_file, 0, outside, {"basin.fig", 5}); },
       "basin.fig", 5, outside},
      {"input name leaving the directory",
       [](FileTable& f) { f.open_named_input(FileRole::subbasin_file, 0, "../outside.sub", {"basin.fig", 5}); },
       "basin.fig", 5, "../outside.sub"},
      {"a \"..\" part that comes back inside",
       [](FileTable& f) { f.open_named_input(FileRole::soil_file, 0, "x/../basin.fig", {"a.sub", 61}); },
       "a.sub", 61, "x/../basin.fig"},
      {"name checked now, opened later",
       [](FileTable& f) { f.check_input_name("../p.pcp", {"file.cio", 37}); }, "file.cio", 37, "../p.pcp"},
      {"absolute save file",
       [&](FileTable& f) { f.open_named_output(FileRole::save_loads, 1, outside, {"basin.fig", 25}); },
       "basin.fig", 25, outside},
      {"save file leaving the directory",
       [](FileTable& f) { f.open_named_output(FileRole::save_loads, 1, "../outside.sub", {"basin.fig", 25}); },
       "basin.fig", 25, "../outside.sub"},
      {"save named file.cio",
       [](FileTable& f) { f.open_named_output(FileRole::save_loads, 1, "file.cio", {"basin.fig", 25}); },
       "basin.fig", 25, "file.cio"},
      {"save named like the configuration",
       [](FileTable& f) { f.open_named_output(FileRole::save_concentrations, 2, "./basin.fig", {"basin.fig", 25}); },
       "basin.fig", 25, "./basin.fig"},
      {"two saves naming one file",
       [](FileTable& f) {
         f.open_named_output(FileRole::save_loads, 1, "out.sav", {"basin.fig", 25});
         f.open_named_output(FileRole::save_loads, 2, "out.sav", {"basin.fig", 27});
       },
       "basin.fig", 27, "out.sav"},
      {"save named like a result file",
       [](FileTable& f) {
         f.open_output(FileRole::output_std, 0, "output.std");
         f.open_named_output(FileRole::save_loads, 1, "output.std", {"basin.fig", 25});
       },
       "basin.fig", 25, "output.std"},
      {"result file named like an input: the input's line is blamed",
       [](FileTable& f) {
         f.open_named_input(FileRole::subbasin_file, 0, "output.std", {"basin.fig", 5});
         f.open_output(FileRole::output_std, 0, "output.std");
       },
       "basin.fig", 5, "output.std"},
      {"input named like a result file",
       [](FileTable& f) {
         // The opposite order of opening gives the same answer: the line that named the input is
         // cited.
         f.open_output(FileRole::output_std, 0, "output.std");
         f.open_named_input(FileRole::reach_file, 0, "output.std", {"basin.fig", 11});
       },
       "basin.fig", 11, "output.std"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_table();
    try {
      c.act(files);
      // Unlike FAIL, ADD_FAILURE does not leave the function, so the cases after this one still
      // run.
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), c.file);
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(e.message().find(c.value), std::string::npos) << e.message();
    }
    // Nothing was created outside the run directory, and the inputs are as they were.
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(contents((run_ / "file.cio").string()), "cio\n");
    EXPECT_EQ(contents((run_ / "basin.fig").string()), "fig\n");
  }
}

TEST_F(IoFileNamesTest, AMissingNamedInputIsCreatedEmptyAndTheErrorsItCausesSayItWasNotFound) {
  // The default for a missing input is to create it empty and go on. exists() tells whether the
  // file was there before, so it is false although the file is now on disk.
  TextInput& db = files.open_named_input(FileRole::plant_database, 0, "plant.dat", {"file.cio", 49});
  EXPECT_TRUE(fs::exists(run_ / "plant.dat"));
  EXPECT_FALSE(db.exists());
  EXPECT_EQ(files.not_found_note(FileRole::plant_database),
            "; \"plant.dat\" was not found, named in \"file.cio\", line 49");
  EXPECT_EQ(files.not_found_note(FileRole::configuration), "");
  try {
    required_line(db);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), (run_ / "plant.dat").string());
    EXPECT_EQ(e.line(), 1);
    EXPECT_NE(e.message().find("the file was not found"), std::string::npos) << e.message();
  }
  // Opened again, the empty file the run made is still the file that was not there.
  files.close(FileRole::plant_database);
  // The table remembers across the close that it made this file itself. Without that, the second
  // open would find an empty file and report it as present.
  TextInput& again = files.open_named_input(FileRole::plant_database, 0, "plant.dat", {"file.cio", 49});
  EXPECT_FALSE(again.exists());
  EXPECT_NE(files.not_found_note(FileRole::plant_database), "");

  // One that is only read as empty is not created; a file that is there clears the note.
  files.open_named_input(FileRole::septic_database, 0, "septwq.dat", {"file.cio", 78}, IfMissing::read_empty);
  EXPECT_FALSE(fs::exists(run_ / "septwq.dat"));
  write_file((run_ / "septwq.dat").string(), "title\n");
  // This opens the same role and number without a close in between, and the note left by the
  // earlier open goes away because the file now exists.
  EXPECT_TRUE(files.open_named_input(FileRole::septic_database, 0, "septwq.dat", {"file.cio", 78}).exists());
  EXPECT_EQ(files.not_found_note(FileRole::septic_database), "");

  // An empty file the run did not make is named as empty.
  write_file((run_ / "till.dat").string(), "");
  files.open_named_input(FileRole::tillage_database, 0, "till.dat", {"file.cio", 50});
  EXPECT_EQ(files.not_found_note(FileRole::tillage_database),
            "; \"till.dat\" is empty, named in \"file.cio\", line 50");

  // A missing master control file keeps its end-of-file error, which says it was not found.
  FileTable fresh;
  // The directory does not exist either. The path in the error is still the directory joined with
  // the name.
  fresh.set_directory(path("none"));
  try {
    required_line(fresh.open_input(FileRole::master_control, 0, "file.cio"));
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), path("none") + "/file.cio");
    EXPECT_NE(e.message().find("end of file"), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("the file was not found"), std::string::npos) << e.message();
  }
}

// With contents kept, a later open is answered from memory, for files that were found and for
// files that were missing. Removing both from disk in between shows that the disk is not
// consulted.
TEST_F(IoFileNamesTest, WhileKeepingContentsEachFileIsReadFromDiskOnce) {
  write_file((run_ / "a.sol").string(), "soil\n");
  files.keep_contents(true);
  std::string_view line;
  files.open_named_input(FileRole::soil_file, 0, "a.sol", {"a.sub", 61}, IfMissing::read_empty);
  files.open_named_input(FileRole::management_file, 0, "gone.mgt", {"a.sub", 61});  // created empty
  // Gone from the disk, both are still read as they were.
  fs::remove(run_ / "a.sol");
  fs::remove(run_ / "gone.mgt");
  // "./a.sol" and "a.sol" count as the same file, so the text kept under the first spelling serves
  // the second.
  TextInput& soil = files.open_named_input(FileRole::soil_file, 0, "./a.sol", {"a.sub", 62});
  ASSERT_TRUE(soil.next_line(line));
  EXPECT_EQ(line, "soil");
  EXPECT_FALSE(files.open_named_input(FileRole::management_file, 0, "gone.mgt", {"a.sub", 62}).exists());
  EXPECT_FALSE(fs::exists(run_ / "gone.mgt"));  // not created a second time
  EXPECT_FALSE(fs::exists(run_ / "a.sol"));     // nor one that was found

  // Once let go, the disk is read again.
  files.keep_contents(false);
  files.forget_contents();
  // The removed soil file is now looked for again and not found, and since this open uses the
  // default for missing files, it is created empty.
  EXPECT_FALSE(files.open_named_input(FileRole::soil_file, 0, "a.sol", {"a.sub", 62}).exists());
  EXPECT_TRUE(fs::exists(run_ / "a.sol"));
}

}  // namespace
}  // namespace zelm
