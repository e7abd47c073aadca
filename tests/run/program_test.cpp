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

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string console;
};

Outcome run_in(const fs::path& dir) {
  const std::string cmd = "cd '" + dir.string() + "' && '" ZELM_BINARY "' > console.txt 2>&1";
  int raw = std::system(cmd.c_str());
  std::ifstream in(dir / "console.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  return {WEXITSTATUS(raw), ss.str()};
}

fs::path fresh_dir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("zelm_program_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(Program, RunsTheExampleBasinToTheCompletionLine) {
  fs::path dir = fresh_dir("example");
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir, fs::copy_options::recursive);
  Outcome r = run_in(dir);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find(" Program reading from file.cio . . . executing\n"), std::string::npos);
  EXPECT_NE(r.console.find("\n\n Execution successfully completed \n"), std::string::npos) << r.console;
  fs::remove_all(dir);
}

TEST(Program, WithoutFileCioItNamesTheFileAndFails) {
  fs::path dir = fresh_dir("empty");
  Outcome r = run_in(dir);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.console.find("file.cio"), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("Execution successfully completed"), std::string::npos);
  // A missing input is not created as a side effect of the run.
  EXPECT_FALSE(fs::exists(dir / "file.cio"));
  fs::remove_all(dir);
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

void write_lines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& l : lines) out << l << "\n";
}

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

}  // namespace
