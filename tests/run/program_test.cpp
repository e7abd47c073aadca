// The zelm program as a user runs it: in a directory, without arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
