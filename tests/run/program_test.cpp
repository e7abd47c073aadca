// The zelm program as a user runs it: in a directory, without arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>
#include "../support/text_lines.hpp"

namespace {

using zelm::testing::lines_of;
using zelm::testing::write_lines;

namespace fs = std::filesystem;

// Starts the built zelm binary in temporary directories and judges it from outside, by its exit
// status, its console text and the files it leaves. Most of the work is in two table-driven tests:
// each case copies the example basin, damages one input, calls run_in and searches the captured
// console for the expected message. Small helpers do the damage by replacing a line, repeating a
// record or swapping a name. Many expected line numbers are positions in the example's own files,
// so editing those files can require changes to the tables here.
struct Outcome {
  int status;
  std::string console;
};

// The shell changes directory first, so console.txt lands inside the run directory. Standard
// output is redirected before standard error is joined to it; in the opposite order the error
// messages would go to the test's own output. The single quotes let paths contain blanks, but not
// a single quote.
Outcome run_in(const fs::path& dir) {
  const std::string cmd = "cd '" + dir.string() + "' && '" ZELM_BINARY "' > console.txt 2>&1";
  int raw = std::system(cmd.c_str());
  std::ifstream in(dir / "console.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  // system() returns a wait status, not the exit code: an exit with 1 arrives as 256 on Linux, and
  // the macro turns it back into 1.
  return {WEXITSTATUS(raw), ss.str()};
}

// The process id keeps test programs running at the same time apart. Within one process the same
// name gives the same path, so each call first deletes what an earlier case left there.
fs::path fresh_dir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("zelm_program_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(Program, RunsTheExampleBasinToTheCompletionLine) {
  fs::path dir = fresh_dir("example");
  // The target already exists, so the contents of basin are copied straight into it and file.cio
  // lies at the top, where the program looks for it.
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir, fs::copy_options::recursive);
  Outcome r = run_in(dir);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find(" Program reading from file.cio . . . executing\n"), std::string::npos);
  EXPECT_NE(r.console.find("\n\n Execution successfully completed \n"), std::string::npos) << r.console;
  fs::remove_all(dir);
}

// The run directory holds nothing but the console.txt that the shell creates, so file.cio is the
// first input missed.
TEST(Program, WithoutFileCioItNamesTheFileAndFails) {
  fs::path dir = fresh_dir("empty");
  Outcome r = run_in(dir);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.console.find("file.cio"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("the file was not found"), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("Execution successfully completed"), std::string::npos);
  // A missing input is not created as a side effect of the run.
  EXPECT_FALSE(fs::exists(dir / "file.cio"));
  fs::remove_all(dir);
}

// n counts from 1. A number outside the file throws before anything is written.
void set_line(const fs::path& file, int n, const std::string& text) {
  std::vector<std::string> lines = lines_of(file);
  lines.at(static_cast<std::size_t>(n - 1)) = text;
  write_lines(file, lines);
}

// Appends again the record of `count` lines that starts after `skip` lines.
void repeat_first_record(const fs::path& file, int skip, int count) {
  std::vector<std::string> lines = lines_of(file);
  for (int k = 0; k < count; ++k) lines.push_back(lines.at(static_cast<std::size_t>(skip + k)));
  write_lines(file, lines);
}

// Mistakes in the example basin: each stops the run at start-up with status 1 and one line
// naming the file, the line and the value.
TEST(Program, BadInputsStopTheRunNamingTheFileTheLineAndTheValue) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    std::string file;  // as the message quotes it
    int line;          // 0: the message names no line
    std::string value;
  };
  // Counts the lines of the untouched example, not of the damaged copy. A repeated record
  // therefore starts at this count plus one, and the expectation follows the example file's
  // length.
  const auto lines_in = [](const std::string& name) {
    return static_cast<int>(lines_of(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin" / name).size());
  };
  const std::vector<Case> cases = {
      {"an HRU count beyond any table",
       [](const fs::path& d) { set_line(d / "000010000.sub", 53, "      2147483647    | number of HRUs"); },
       "000010000.sub", 53, "2147483647"},
      {"an empty configuration", [](const fs::path& d) { write_lines(d / "basin.fig", {}); }, "basin.fig", 1,
       "no command"},
      {"a directory named as the configuration",
       [](const fs::path& d) {
         // The name exists but is a directory, so the run cannot simply report a file that was not
         // found.
         fs::create_directory(d / "figs");
         set_line(d / "file.cio", 7, "figs            | watershed configuration file");
       },
       "file.cio", 7, "directory: figs"},
      {"a negative number of precipitation files",
       [](const fs::path& d) { set_line(d / "file.cio", 18, "              -1    | precipitation files"); },
       "file.cio", 18, "-1"},
      {"a negative number of temperature files",
       [](const fs::path& d) { set_line(d / "file.cio", 22, "              -3    | temperature files"); },
       "file.cio", 22, "-3"},
      {"a plant record given twice", [](const fs::path& d) { repeat_first_record(d / "plant.dat", 0, 5); },
       "plant.dat", lines_in("plant.dat") + 1, "twice in the plant database (first on line 1): 1"},
      {"a tillage record given twice", [](const fs::path& d) { repeat_first_record(d / "till.dat", 0, 1); },
       "till.dat", lines_in("till.dat") + 1, "twice in the tillage database (first on line 1): 1"},
      {"a pesticide record given twice", [](const fs::path& d) { repeat_first_record(d / "pest.dat", 0, 1); },
       "pest.dat", lines_in("pest.dat") + 1, "twice in the pesticide database (first on line 1): 1"},
      {"a fertiliser record given twice", [](const fs::path& d) { repeat_first_record(d / "fert.dat", 0, 1); },
       "fert.dat", lines_in("fert.dat") + 1, "twice in the fertilizer database (first on line 1): 1"},
      {"an urban record given twice", [](const fs::path& d) { repeat_first_record(d / "urban.dat", 0, 2); },
       "urban.dat", lines_in("urban.dat") + 1, "twice in the urban database (first on line 1): 1"},
      {"a septic record given twice", [](const fs::path& d) { repeat_first_record(d / "septwq.dat", 4, 3); },
       "septwq.dat", lines_in("septwq.dat") + 1, "twice in the septic database (first on line 5): 1"},
      {"a named septic database that is not there", [](const fs::path& d) { fs::remove(d / "septwq.dat"); },
       "septwq.dat", 0, "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case reuses this path; fresh_dir empties it, so the damage of one case cannot reach
    // the next.
    fs::path dir = fresh_dir("bad_input");
    fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir, fs::copy_options::recursive);
    c.spoil(dir);
    Outcome r = run_in(dir);
    EXPECT_EQ(r.status, 1) << r.console;
    std::string where = "\"" + c.file + "\"";
    if (c.line > 0) where += ", line " + std::to_string(c.line);
    // The last console line is the whole message.
    const std::size_t start = r.console.rfind('\n', r.console.size() >= 2 ? r.console.size() - 2 : 0);
    const std::string last = r.console.substr(start == std::string::npos ? 0 : start + 1);
    EXPECT_NE(last.find(where + ": "), std::string::npos) << r.console;
    EXPECT_NE(last.find(c.value), std::string::npos) << r.console;
    EXPECT_EQ(r.console.find("Execution successfully completed"), std::string::npos) << r.console;
    fs::remove_all(dir);
  }
}

// Read in binary so that the comparisons before and after a run see every byte. An unreadable file
// gives an empty string.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the first `from` in a file of the basin.
void replace_in(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = read_file(file);
  const std::size_t at = text.find(from);
  // Stops before the write when the text is not there, so the file stays as it was. It returns
  // only from this helper; the calling test goes on with the failure recorded.
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  // The temporary stream is closed at the end of the statement, so the new text is on disk before
  // the program starts.
  std::ofstream(file, std::ios::binary) << text;
}

// Each case changes the example basin and must stop the run with an input error naming the
// file and line where the offending name was read, leaving the inputs as they were and
// nothing written outside the run directory.
TEST(Program, FileNamesThatLeaveTheRunDirectoryOrOverwriteItsFilesStopTheRun) {
  const fs::path example = fs::path(ZELM_SOURCE_DIR) / "examples" / "basin";
  const fs::path absolute = "/tmp/zelm.sav";
  // One change to the basin and the message it must cause. The change is made in file, while the
  // message may blame another one: removing plant.dat is reported with the line of file.cio that
  // names it.
  struct Case {
    const char* what;
    const char* file;  // changed: the first `from` becomes `to`; a missing `to` removes the file
    const char* from;
    const char* to;
    const char* expected;  // in the message
    bool rename = false;   // the file named `from` is renamed `to` as well
  };
  const std::vector<Case> cases = {
      {"save named file.cio", "basin.fig", "outlet.sav", "file.cio  ",
       "Input error in file \"basin.fig\", line 26: result file named like a file the run reads: file.cio"},
      {"save named like the configuration", "basin.fig", "outlet.sav", "basin.fig ",
       "Input error in file \"basin.fig\", line 26: result file named like a file the run reads: basin.fig"},
      {"save above the run directory", "basin.fig", "outlet.sav", "../out.sav",
       "Input error in file \"basin.fig\", line 26: file name outside the run directory: ../out.sav"},
      {"save by an absolute name", "basin.fig", "outlet.sav", "/tmp/zelm.sav",
       "Input error in file \"basin.fig\", line 26: file name outside the run directory: /tmp/zelm.sav"},
      {"two saves naming one file", "basin.fig", " finish",
       " save          9    11     2     0     0\n          outlet.sav\n finish",
       "Input error in file \"basin.fig\", line 28: result file named like another result file of the run: "
       "outlet.sav"},
      {"subbasin file above the run directory", "basin.fig", "000010000.sub", "../x/a.sub  ",
       "Input error in file \"basin.fig\", line 5: file name outside the run directory: ../x/a.sub"},
      {"soil file of an HRU above the run directory", "000010000.sub", "siltloam.sol ", "../x/s.sol   ",
       "Input error in file \"000010000.sub\", line 62: file name outside the run directory: ../x/s.sol"},
      {"generator file above the run directory", "000010000.sub", "000010000.wgn", "../x/a.wgn   ",
       "Input error in file \"000010000.sub\", line 12: file name outside the run directory: ../x/a.wgn"},
      {"database named by an absolute name", "file.cio", "plant.dat      ", "/tmp/plant.d  ",
       "Input error in file \"file.cio\", line 49: file name outside the run directory: /tmp/plant.d"},
      {"subbasin file named like a result file", "basin.fig", "000010000.sub", "output.std   ",
       "Input error in file \"basin.fig\", line 5: input file named like a result file of the run: output.std",
       true},
      {"reach file named like a result file", "basin.fig", "000010000.rte", "hyd.out      ",
       "Input error in file \"basin.fig\", line 11: input file named like a result file of the run: hyd.out"},
      {"missing plant database", "plant.dat", nullptr, nullptr,
       "record number outside the table of the plant database (1 to 1): 2; \"plant.dat\" was not found, named in "
       "\"file.cio\", line 49"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path parent = fresh_dir("names");
    // The basin sits one level down, so a name such as ../out.sav would land in parent, where the
    // test can look for it and clean up.
    const fs::path dir = parent / "basin";
    fs::copy(example, dir, fs::copy_options::recursive);
    // This path lies outside the test's directories, so a file left there earlier would make the
    // check after the run fail.
    fs::remove(absolute);
    // Only the part before the first blank is the new name: "output.std   " gives output.std. With
    // the file present under that name, the refusal cannot come from a missing input.
    if (c.rename) fs::rename(dir / c.from, dir / std::string(c.to).substr(0, std::string(c.to).find(' ')));
    if (c.to)
      replace_in(dir / c.file, c.from, c.to);
    else
      fs::remove(dir / c.file);
    // Taken after the deliberate change, so the later comparison shows only what the run itself
    // did to these files.
    const std::string cio = read_file(dir / "file.cio");
    const std::string fig = read_file(dir / "basin.fig");
    Outcome r = run_in(dir);
    EXPECT_EQ(r.status, 1);
    // A search within the console, not an exact match, so the expected text may leave out the
    // start of the message, as the plant database case does.
    EXPECT_NE(r.console.find(c.expected), std::string::npos) << r.console;
    EXPECT_EQ(read_file(dir / "file.cio"), cio);
    EXPECT_EQ(read_file(dir / "basin.fig"), fig);
    // The refusal must come before any output is opened: even an empty file or a new directory
    // outside the basin would fail these checks.
    EXPECT_FALSE(fs::exists(parent / "out.sav"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(parent / "x"));
    fs::remove_all(parent);
  }
}

}  // namespace
