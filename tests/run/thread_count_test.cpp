// The program as a user runs it, on copies of one basin under ZELM_THREADS=1, 2 and 8: the
// thread count changes no byte of any result file (the run's date and time aside), of the
// console or of the exit code, whether the run completes or stops on an input error mid-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "../support/example_basin.hpp"
#include "../support/test_directory.hpp"
#include "../support/text_lines.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;
using testing::lines_of;
using testing::set_input_value;
using testing::write_lines;

std::string file_text(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits at [at, at + n) of `t`.
bool digits_at(const std::string& t, std::size_t at, std::size_t n) {
  if (at + n > t.size()) return false;
  for (std::size_t k = at; k < at + n; ++k)
    if (!is_digit(t[k])) return false;
  return true;
}

// Past a time "h:mm: s" (each field maybe blank-padded) that begins after blanks at `at`, or `at`.
std::size_t past_time(const std::string& t, std::size_t at) {
  std::size_t k = at;
  while (k < t.size() && t[k] == ' ') ++k;
  for (int field = 0; field < 3; ++field) {
    if (field > 0) {
      if (k >= t.size() || t[k] != ':') return at;
      ++k;
      if (k < t.size() && t[k] == ' ') ++k;
    }
    const std::size_t from = k;
    while (k < t.size() && k - from < 2 && is_digit(t[k])) ++k;
    if (k == from) return at;
  }
  return k;
}

// The run's date and time ("12/27/2026      9:40: 2") masked wherever they stand.
std::string masked(std::string text) {
  const std::string mask = "<date and time>";
  for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1)) {
    if (at < 2 || !digits_at(text, at - 2, 2) || !digits_at(text, at + 1, 2) || at + 3 >= text.size() ||
        text[at + 3] != '/' || !digits_at(text, at + 4, 4))
      continue;
    const std::size_t from = at - 2, end = past_time(text, at + 8);
    if (end == at + 8) continue;  // a date alone is a record's
    text.replace(from, end - from, mask);
    at = from + mask.size() - 1;
  }
  return text;
}

struct RunResult {
  int threads;
  int exit_code = -1;
  std::string console;
  std::map<std::string, std::string> files;  // every regular file of the run directory, masked
};

// Runs the program in `dir` under ZELM_THREADS=`threads`; its exit code.
int run_in(const fs::path& dir, const std::string& threads, const fs::path& console) {
  const std::string cmd = "cd '" + dir.string() + "' && ZELM_THREADS='" + threads + "' '" ZELM_BINARY "' > '" +
                          console.string() + "' 2>&1";
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + raw;
}

// Copies of the basin laid out in `base`, one per thread count, run side by side.
std::vector<RunResult> run_copies(const fs::path& base, const std::vector<int>& thread_counts) {
  std::vector<RunResult> runs;
  std::vector<std::future<int>> exits;
  for (int t : thread_counts) {
    const fs::path dir = base.parent_path() / (base.filename().string() + "_threads_" + std::to_string(t));
    fs::remove_all(dir);
    fs::copy(base, dir, fs::copy_options::recursive);
    runs.push_back(RunResult{t, -1, {}, {}});
    exits.push_back(std::async(std::launch::async, run_in, dir, std::to_string(t), dir.string() + ".console"));
  }
  for (std::size_t k = 0; k < runs.size(); ++k) {
    RunResult& r = runs[k];
    r.exit_code = exits[k].get();
    const fs::path dir = base.parent_path() / (base.filename().string() + "_threads_" + std::to_string(r.threads));
    r.console = file_text(dir.string() + ".console");
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) r.files[e.path().filename().string()] = masked(file_text(e.path()));
  }
  return runs;
}

// The first line where two texts part, for the message.
std::string first_difference(const std::string& a, const std::string& b) {
  const std::vector<std::string> la = lines_of(a), lb = lines_of(b);
  for (std::size_t k = 0; k < std::max(la.size(), lb.size()); ++k) {
    const std::string x = k < la.size() ? la[k] : "<end>", y = k < lb.size() ? lb[k] : "<end>";
    if (x != y) return "line " + std::to_string(k + 1) + ":\n  " + x + "\n  " + y;
  }
  return "the same lines, other bytes";
}

void expect_identical(const std::vector<RunResult>& runs) {
  const RunResult& first = runs.front();
  ASSERT_GT(first.files.size(), 5u);
  for (std::size_t k = 1; k < runs.size(); ++k) {
    const RunResult& r = runs[k];
    SCOPED_TRACE("ZELM_THREADS=" + std::to_string(r.threads) + " against " + std::to_string(first.threads));
    EXPECT_EQ(r.exit_code, first.exit_code);
    EXPECT_EQ(r.console, first.console) << first_difference(first.console, r.console);
    for (const auto& [name, text] : first.files) {
      const auto other = r.files.find(name);
      if (other == r.files.end()) {
        ADD_FAILURE() << name << " missing";
        continue;
      }
      EXPECT_TRUE(other->second == text) << name << " differs, " << first_difference(text, other->second);
    }
    for (const auto& [name, text] : r.files) EXPECT_TRUE(first.files.count(name)) << name << " only here";
  }
}

bool python_here() { return std::system("command -v python3 > /dev/null 2>&1") == 0; }

// ---- The rows: what each copy of the example basin switches on. ----

void set(const fs::path& f, int line, const char* label, int value) {
  set_input_value(f, line, label, std::to_string(value));
}

// Sub-daily rain (Green & Ampt), runoff and routing in hourly steps from an hourly gauge.
void subdaily(const fs::path& d) {
  set(d / "basin.bsn", 18, "sub-daily", 3);
  testing::write_hourly_gauge_from_daily(d);
}

// Replaces line `n` (from 1) of a file.
void replace_line(const fs::path& f, std::size_t n, const std::string& text) {
  std::vector<std::string> lines = lines_of(f);
  ASSERT_LT(n - 1, lines.size()) << f;
  lines[n - 1] = text;
  write_lines(f, lines);
}

// Inserts lines before line `n` (from 1) of a file.
void insert_lines(const fs::path& f, std::size_t n, const std::vector<std::string>& text) {
  std::vector<std::string> lines = lines_of(f);
  ASSERT_LE(n - 1, lines.size()) << f;
  lines.insert(lines.begin() + static_cast<long>(n - 1), text.begin(), text.end());
  write_lines(f, lines);
}

// The management file's first operation line: after the column heads and the note below them.
std::size_t first_operation_line(const fs::path& mgt) {
  const std::vector<std::string> lines = lines_of(mgt);
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].rfind(" Mo Da", 0) == 0) return k + 3;
  ADD_FAILURE() << mgt << " has no operations";
  return lines.size() + 1;
}

// Automatic irrigation when the profile lacks 30 mm, from the source `code` number `number`
// (operation 10: i1 = 2 soil water deficit, i2 the source, r1 the deficit, i4 the number), on
// `when`: the month, day and heat-unit fraction columns.
std::string auto_irrigation_line(const char* when, int code, int number) {
  char line[128];
  std::snprintf(line, sizeof line, "%s 10    2 %3d  0     30.00000   0.90    15.00000 0.00   0.00  0.00%12d", when,
                code, number);
  return line;
}

struct Row {
  std::string name;
  std::function<void(const fs::path&)> set;
  std::function<void(const fs::path&)> check = nullptr;  // that the row exercises what it names
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// The irrigation an HRU took in over 2001 (its annual record in output.hru, the IRRmm column).
double irrigation_in_2001_mm(const fs::path& d, int hru) {
  const std::vector<std::string> lines = lines_of(d / "output.hru");
  if (lines.size() < 10) return -1.0;
  const std::size_t end = lines[8].find("IRRmm") + 5;
  for (std::size_t k = 9; k < lines.size(); ++k)
    if (lines[k].size() > end && std::stoi(lines[k].substr(4, 5)) == hru && lines[k].substr(29, 5) == " 2001")
      return std::stod(lines[k].substr(end - 10, 10));
  return -1.0;
}

const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      {"as_shipped", [](const fs::path&) {}},
      {"print_code_1_every_daily_record",
       [](const fs::path& d) {
         const fs::path cio = d / "file.cio";
         set(cio, 59, "print frequency", 1);
         set(cio, 62, "pesticide loads", 1);
         set(cio, 75, "output.swr", 1);
         set(cio, 76, "output.snu", 1);
         set(cio, 79, "binary result files", 1);
         set(cio, 80, "output.wql", 1);
         set(cio, 81, "velocity and depth", 1);
         set(cio, 82, "output.snw", 1);
         set(d / "basin.bsn", 63, "in-stream water quality", 1);
         set(d / "basin.bsn", 103, "soil carbon model", 2);
       },
       [](const fs::path& d) { EXPECT_TRUE(fs::file_size(d / "outputb.hru") > 0); }},
      {"subdaily_option_3_hourq_print_code_3",
       [](const fs::path& d) {
         subdaily(d);
         set(d / "file.cio", 59, "print frequency", 3);
         set(d / "file.cio", 74, "hourq.out", 1);
       },
       [](const fs::path& d) { EXPECT_GT(lines_of(d / "hourq.out").size(), 365u * 24u); }},
      {"landscape_routing_in_subbasin_1",
       [](const fs::path& d) {
         // HRU 3 (the forest) takes the run-on of HRUs 1 and 2.
         const fs::path sub = d / "000010000.sub";
         std::vector<std::string> lines = lines_of(sub);
         bool found = false;
         for (std::string& l : lines)
           if (l.rfind("000010003.hru", 0) == 0 && l.size() == 110) {
             l.replace(104, 6, "     1");
             found = true;
           }
         ASSERT_TRUE(found);
         write_lines(sub, lines);
       },
       // The run totals list the subbasin's four internal landscape rows after the 13 commands.
       [](const fs::path& d) { EXPECT_EQ(lines_of(d / "hyd.out").size(), 1u + 13u + 4u); }},
      {"two_passes", [](const fs::path& d) { set(d / "file.cio", 55, "variant", 1); },
       [](const fs::path& d) { EXPECT_TRUE(fs::exists(d / "output2.std")); }},
      {"forecast_in_two_passes",
       [](const fs::path& d) {
         set(d / "file.cio", 59, "print frequency", 2);
         testing::switch_on_forecast(d, 2001, 150, 2);
       },
       [](const fs::path& d) { EXPECT_EQ(lines_of(d / "zelm.qst").size(), 2u); }},
      {"urban_structures_in_subbasin_1",
       [](const fs::path& d) {
         // Subbasin 1 holds the urban HRU 2: a retention-irrigation basin and a
         // sedimentation-filtration basin take half of its urban runoff each.
         subdaily(d);
         const fs::path pnd = d / "000010000.pnd";
         replace_line(pnd, 55, "basins1.ri");
         replace_line(pnd, 57, "basins1.sf");
         write_lines(d / "basins1.ri", {"retention-irrigation basins of subbasin 1", "1", "", "one column per basin",
                                        "0.5", "1", "1", "2001", "4000.0", "3000.0", "500.0", "1.0", "72.0", "0.6"});
         write_lines(d / "basins1.sf",
                     {"sedimentation-filtration basins of subbasin 1", "1", "one column per basin", "0.5", "1", "1", "0",
                      "1", "2001", "1500.0", "900.0", "0", "0.0", "0.0", "2.0", "0.5", "0", "0.0", "10.0", "400.0",
                      "0.8", "0", "0.0", "600.0", "0", "20.0", "0.01", "0.5", "300.0", "0.4", "2.65", "0.5"});
       },
       [](const fs::path& d) {
         EXPECT_GT(lines_of(d / "bmp-ri.out").size(), 10u);
         EXPECT_GT(lines_of(d / "bmp-sedfil.out").size(), 10u);
       }},
      {"irrigation_across_subbasins",
       [](const fs::path& d) {
         // HRU 4 (subbasin 2) irrigates from subbasin 1's shallow aquifer, HRU 5 from reach 1
         // (at most 25 mm a day).
         const fs::path hru4 = d / "000020001.mgt", hru5 = d / "000020002.mgt";
         insert_lines(hru4, first_operation_line(hru4), {auto_irrigation_line("  1  1         ", 3, 1)});
         set(hru5, 19, "irrigation source", 1);
         set(hru5, 20, "irrigation source location", 1);
         set_input_value(hru5, 22, "largest daily irrigation from the reach", "25.0");
         insert_lines(hru5, first_operation_line(hru5), {auto_irrigation_line("          0.005", 1, 1)});
       },
       [](const fs::path& d) {
         EXPECT_GT(irrigation_in_2001_mm(d, 4), 10.0);
         EXPECT_GT(irrigation_in_2001_mm(d, 5), 10.0);
       }},
  };
  return r;
}

TEST(ThreadCountComparison, MasksTheRunsDateAndTimeAndNothingElse) {
  EXPECT_EQ(masked("  VER 2012/Rev 583     12/27/2026      9:40: 2\nnext"), "  VER 2012/Rev 583     <date and time>\nnext");
  EXPECT_EQ(masked("12/27/2026 10:05:33"), "<date and time>");
  for (const char* kept : {"01/15/2001  1.5", "2.0/12/2026", "12/27/20", "1/2/2026 9:40: 2"}) EXPECT_EQ(masked(kept), kept);
}

class ThreadCount : public ::testing::TestWithParam<Row> {};

TEST_P(ThreadCount, EveryResultFileIsTheSameUnderOneTwoAndEightThreads) {
  const Row& row = GetParam();
  testing::TestDirectory dir("threads_" + row.name);
  const fs::path base = dir.path() / "basin";
  testing::copy_example_basin(base);
  testing::one_counted_year(base);
  row.set(base);
  if (HasFatalFailure()) return;
  const std::vector<RunResult> runs = run_copies(base, {1, 2, 8});
  ASSERT_EQ(runs[0].exit_code, 0) << runs[0].console;
  expect_identical(runs);
  if (row.check) row.check(dir.path() / "basin_threads_1");
}

INSTANTIATE_TEST_SUITE_P(ExampleBasin, ThreadCount, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& i) { return i.param.name; });

// A generated basin of 20 subbasins, each HRU irrigating from its own subbasin's aquifer or,
// in the shared form, every copy of the irrigating HRU from subbasin 1's.
class GeneratedBasinThreadCount : public ::testing::TestWithParam<bool> {};

TEST_P(GeneratedBasinThreadCount, EveryResultFileIsTheSameUnderOneTwoAndEightThreads) {
  if (!python_here()) GTEST_SKIP() << "python3 is not installed: the generated basin cannot be written";
  const bool shared = GetParam();
  testing::TestDirectory dir(shared ? "threads_generated_shared" : "threads_generated");
  const fs::path base = dir.path() / "basin";
  const std::string cmd = "python3 '" ZELM_SOURCE_DIR "/bench/make_basin.py' '" + base.string() +
                          "' --subbasins 20 --hrus 4 --years 1 --print-code 1 --logs" +
                          (shared ? " --shared-irrigation-source" : "") + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::vector<RunResult> runs = run_copies(base, {1, 2, 8});
  ASSERT_EQ(runs[0].exit_code, 0) << runs[0].console;
  expect_identical(runs);
}

INSTANTIATE_TEST_SUITE_P(TwentySubbasins, GeneratedBasinThreadCount, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "shared_irrigation_source" : "own_irrigation_sources");
                         });

// The copies of the example's HRU 2, which irrigates from its own subbasin's shallow aquifer,
// irrigate from theirs: the management file's source location and the source number (i4) of
// its irrigation operations; the shared form keeps subbasin 1's.
TEST(GeneratedBasin, CopiesIrrigateFromTheirOwnSubbasinsAquiferUnlessShared) {
  if (!python_here()) GTEST_SKIP() << "python3 is not installed: the generated basin cannot be written";
  testing::TestDirectory dir("generated_irrigation");
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "own");
    const fs::path base = dir.path() / (shared ? "shared" : "own");
    const std::string cmd = "python3 '" ZELM_SOURCE_DIR "/bench/make_basin.py' '" + base.string() +
                            "' --subbasins 4 --hrus 2" + (shared ? " --shared-irrigation-source" : "") + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (int i = 1; i <= 4; ++i) {
      const int source = shared ? 1 : i;
      const std::vector<std::string> mgt = lines_of(base / ("0000" + std::to_string(i) + "0002.mgt"));
      int operations = 0;
      for (const std::string& l : mgt) {
        if (l.find("| irrigation source location") != std::string::npos) {
          EXPECT_EQ(std::stoi(l.substr(0, 16)), source) << l;
        }
        if (l.size() == 92 && (l.substr(16, 2) == "10" || l.substr(16, 2) == " 2")) {
          EXPECT_EQ(std::stoi(l.substr(80, 12)), source) << l;
          ++operations;
        }
      }
      EXPECT_EQ(operations, 2) << "subbasin " << i;
      // HRU 1 irrigates from nothing: its file is the template's.
      EXPECT_EQ(file_text(base / ("0000" + std::to_string(i) + "0001.mgt")),
                file_text(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin" / "000010001.mgt"));
    }
  }
}

// An input error in a dated file read on a later day.
struct Failure {
  std::string name;
  std::function<void(const fs::path&)> set;
  std::string file;   // the message names it
  std::string value;  // ... and the value
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

// The constant point source of basin.fig as a daily one: a record a day, day 200's with an
// unreadable load.
void daily_point_source_bad_on_day_200(const fs::path& d) {
  std::vector<std::string> fig = lines_of(d / "basin.fig");
  bool found = false;
  for (std::size_t k = 0; k + 1 < fig.size(); ++k)
    if (fig[k].rfind(" reccnst", 0) == 0) {
      fig[k] = " recday       10     7     1     0     0";
      fig[k + 1] = "          daily1.dat";
      found = true;
    }
  ASSERT_TRUE(found);
  write_lines(d / "basin.fig", fig);
  std::vector<std::string> rec = {"Daily point source 1", "day, year and 18 loads a record", "", "", "", ""};
  for (int day = 1; day <= 365; ++day)
    rec.push_back(std::to_string(day) + " 2001 " + (day == 200 ? "15x0.0" : "1500.0") +
                  " 0.05 3.0 0.8 12.0 2.0 0.3 1.5 15.0 9.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0");
  write_lines(d / "daily1.dat", rec);
}

// A land-use update on 19 July whose fraction file holds an unreadable fraction for HRU 3.
void land_use_update_bad_on_19_july(const fs::path& d) {
  write_lines(d / "lup.dat", {"    1    7   19 2001 lu_july.txt", "    0"});
  write_lines(d / "lu_july.txt", {"HRU fractions after the clearing", "1 0.30", "2 0.30", "3 0.4q", "4 0.5", "5 0.5",
                                  "6 0.999", "7 0.001"});
}

const Failure failures[] = {
    {"daily_point_source_on_day_200", daily_point_source_bad_on_day_200, "daily1.dat", "15x0.0"},
    {"land_use_update_on_19_july", land_use_update_bad_on_19_july, "lu_july.txt", "0.4q"},
};

class ThreadCountInputError : public ::testing::TestWithParam<Failure> {};

TEST_P(ThreadCountInputError, EndsTheRunAlikeUnderOneAndEightThreads) {
  const Failure& f = GetParam();
  testing::TestDirectory dir("threads_error_" + f.name);
  const fs::path base = dir.path() / "basin";
  testing::copy_example_basin(base);
  testing::one_counted_year(base);
  set(base / "file.cio", 59, "print frequency", 1);  // daily records up to the day of the error
  f.set(base);
  if (HasFatalFailure()) return;
  const std::vector<RunResult> runs = run_copies(base, {1, 8});
  const RunResult& serial = runs[0];
  EXPECT_NE(serial.exit_code, 0);
  EXPECT_NE(serial.console.find(f.file), std::string::npos) << serial.console;
  EXPECT_NE(serial.console.find(f.value), std::string::npos) << serial.console;
  EXPECT_EQ(serial.console.find("Execution successfully completed"), std::string::npos) << serial.console;
  // The run got into the year before it stopped.
  EXPECT_GT(lines_of(serial.files.at("output.hru")).size(), 9u + 7u * 150u);
  expect_identical(runs);
}

INSTANTIATE_TEST_SUITE_P(DatedFiles, ThreadCountInputError, ::testing::ValuesIn(failures),
                         [](const ::testing::TestParamInfo<Failure>& i) { return i.param.name; });

// A thread count that is not an integer of 1 or more is an input error naming the variable and
// the value. Until the program reads ZELM_THREADS, a run with "abc" completes, and the case
// is skipped.
TEST(ThreadCountSetting, NotAPositiveIntegerIsAnInputErrorNamingTheVariableAndValue) {
  testing::TestDirectory dir("threads_setting");
  const fs::path base = dir.path() / "basin";
  testing::copy_example_basin(base);
  testing::one_counted_year(base);
  if (run_in(base, "abc", dir.path() / "probe.console") == 0)
    GTEST_SKIP() << "the program does not read ZELM_THREADS yet";
  for (const char* value : {"abc", "0", "-2", "1.5", "4x"}) {
    SCOPED_TRACE(std::string("ZELM_THREADS='") + value + "'");
    const fs::path console = dir.path() / "bad.console";
    EXPECT_NE(run_in(base, value, console), 0);
    const std::string text = file_text(console);
    EXPECT_NE(text.find("ZELM_THREADS"), std::string::npos) << text;
    EXPECT_NE(text.find(value), std::string::npos) << text;
    EXPECT_EQ(text.find("Execution successfully completed"), std::string::npos) << text;
  }
  // A valid count still runs.
  EXPECT_EQ(run_in(base, "3", dir.path() / "good.console"), 0) << file_text(dir.path() / "good.console");
}

}  // namespace
}  // namespace zelm
