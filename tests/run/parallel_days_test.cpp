// The day's subbasin commands run together: the same results, to the byte, and the same state
// as the serial loop, for any number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/errors.hpp"
#include "route/parallel_days.hpp"
#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/example_basin.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Checks that running a day's subbasin commands on several threads changes nothing that a run
// leaves behind. The first tests take the pieces alone: reading the thread count, replaying logged
// addends, and aliased arrays. The whole-run tests prepare a basin directory, call run_in with one
// thread and then with more, and pass the results to expect_same_run and, where the run succeeds,
// to state_differences. Runs of one test share a directory, so run_in reads the files into memory
// before the next run overwrites them. commands_run_together shows whether a run really used the
// parallel path.
TEST(ParallelDays, ThreadCountComesFromTheVariableOrElseTheCores) {
  EXPECT_EQ(thread_count_from(nullptr, 15), 15);
  EXPECT_EQ(thread_count_from(nullptr, 0), 1);
  EXPECT_EQ(thread_count_from("1", 15), 1);
  EXPECT_EQ(thread_count_from("8", 15), 8);
  EXPECT_EQ(thread_count_from("32", 15), 32);
  // The whole string must be a number: "4x" and "2.5" start with a valid digit, so a parser that
  // stops at the first bad character would take them. "99999999" is a plain number and is refused
  // for its size.
  for (const char* bad : {"", "0", "-2", "abc", "4x", " 4", "2.5", "99999999"}) {
    try {
      thread_count_from(bad, 15);
      ADD_FAILURE() << "'" << bad << "' was taken";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "ZELM_THREADS");
      // The quotes belong to the search, so a short value such as 0 cannot match a digit elsewhere
      // in the message.
      EXPECT_NE(e.message().find("'" + std::string(bad) + "'"), std::string::npos) << e.message();
    }
  }
}

// A worker's additions wait in its log and reach the main state's sums in their own order:
// 1e8 + 3 + 3 stays 1e8 in float (the spacing there is 8), where 3 + 3 + 1e8 would be 100000008.
TEST(ParallelDays, WorkerAddendsReachTheMainSumsInTheirOrder) {
  auto main = std::make_unique<State>();
  auto worker = std::make_unique<State>();
  SumLog log;
  // The log holds both states' base addresses, so an addend aimed at a field of the worker can be
  // redirected to the same field of the main state. An address outside the worker, such as element
  // below, stays its own target.
  log.own = reinterpret_cast<char*>(worker.get());
  log.main = reinterpret_cast<char*>(main.get());
  worker->sum_log = &log;
  float element = 0.0f;  // an element of an array the worker shares with the main state
  for (float v : {1e8f, 3.0f, 3.0f}) add_to_sum(*worker, worker->wshd_fert_n, v);
  add_to_sum(*worker, worker->wshd_forecast_day_count, 1);
  add_to_sum(*worker, worker->wshd_forecast_day_count, 1);
  add_to_sum(*worker, element, 0.5f);
  add_to_sum_or_zero(*worker, element, 1e38f * 10.0f);   // inf
  // Replayed in order, element goes 0.5, inf, then inf - inf, which is stored as 0, and finally 0
  // + 2 = 2. Were the not-a-number kept until the end, the last addend could not bring it back to
  // 2.
  add_to_sum_or_zero(*worker, element, -1e38f * 10.0f);  // inf - inf: not a number, shown as 0
  add_to_sum_or_zero(*worker, element, 2.0f);
  // Until the replay neither state has moved, so code that reads such a sum during the day sees
  // none of the logged additions.
  EXPECT_EQ(worker->wshd_fert_n, 0.0f);
  EXPECT_EQ(main->wshd_fert_n, 0.0f);
  EXPECT_EQ(element, 0.0f);
  // Three floats, two counts and four additions to element: one entry for each call, with no
  // merging, since merging would change the rounding.
  ASSERT_EQ(log.entries.size(), 9u);
  replay_sum_addends(log.entries.data(), log.entries.data() + log.entries.size());
  EXPECT_EQ(main->wshd_fert_n, 1e8f);
  EXPECT_NE(main->wshd_fert_n, 100000008.0f);
  EXPECT_EQ(worker->wshd_fert_n, 0.0f);
  EXPECT_EQ(main->wshd_forecast_day_count, 2);
  EXPECT_EQ(element, 2.0f);
  // Without a log the same calls add in place.
  State& serial = *main;
  serial.wshd_fert_n = 0.0f;
  // The small addends come first here: 3 + 3 = 6 is more than half the spacing of 8, so adding 1e8
  // rounds up to 100000008.
  for (float v : {3.0f, 3.0f, 1e8f}) add_to_sum(serial, serial.wshd_fert_n, v);
  EXPECT_EQ(serial.wshd_fert_n, 100000008.0f);
}

TEST(ParallelDays, AnAliasSharesTheElementsOfItsArray) {
  Array2<float> a, b, c;
  a.allocate("a", {Extent(3), Extent{0, 2}}, 1.0f);
  b.alias_of(a);
  // allocate_like gives c storage of its own, holding the same starting value 1, so the 5 written
  // through b appears in a but not in c.
  c.allocate_like(a);
  b(2, 0) = 5.0f;
  EXPECT_EQ(a(2, 0), 5.0f);
  EXPECT_EQ(c(2, 0), 1.0f);
  EXPECT_TRUE(b.is_alias());
  EXPECT_TRUE(b.allocated());
  EXPECT_EQ(b.data(), a.data());
  EXPECT_NE(c.data(), a.data());
  EXPECT_EQ(b.upper(2), 2);
}

// ---- whole runs -----------------------------------------------------------------------------

// Sets ZELM_THREADS for the life of the object.
class Threads {
 public:
  // The environment belongs to the whole process, and the destructor removes the variable instead
  // of restoring an earlier value, so these objects must not overlap.
  explicit Threads(int n) { ::setenv("ZELM_THREADS", std::to_string(n).c_str(), 1); }
  ~Threads() { ::unsetenv("ZELM_THREADS"); }
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream t;
  t << in.rdbuf();
  return t.str();
}

// The run's date and time, in the title blocks, are masked.
std::string masked(const std::string& text) {
  static const std::regex date(R"(\d\d/\d\d/\d{2,4})");
  // Each pair may be padded with a blank, so " 9: 5: 3" is masked just like "09:05:03".
  static const std::regex time(R"([ \d]\d:[ \d]\d:[ \d]\d)");
  return std::regex_replace(std::regex_replace(text, date, "DD/MM/YY"), time, "hh:mm:ss");
}

// Holds what a finished run left: exit code, masked console, masked files by name, and the state
// itself, kept alive so that it can be compared with another run's. The unique_ptr makes it
// movable but not copyable.
struct RunResult {
  int rc = 0;
  std::string console;
  std::map<std::string, std::string> files;
  std::unique_ptr<State> state;
};

// Runs the program inside this process with dir as the working directory. The working directory is
// shared by the whole process, so two calls must not overlap.
RunResult run_in(const fs::path& dir, int threads, const RunOperations& ops = RunOperations()) {
  RunResult r;
  // Declared before the run starts and destroyed on return, so the variable holds for the whole of
  // run_program.
  Threads t(threads);
  r.state = std::make_unique<State>();
  r.state->files.capture_console();
  const auto home = fs::current_path();
  fs::current_path(dir);
  r.rc = run_program(*r.state, ops);
  fs::current_path(home);
  r.console = masked(r.state->files.console().text());
  // The files are closed before they are read back, so that output still in buffers has reached
  // the disk.
  r.state->files.close_all();
  // Inputs are collected along with results, so a run that altered an input would show up too. The
  // check for a regular file follows symbolic links, which leaves out a link to a device such as
  // /dev/full, whose contents never end.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) r.files[e.path().filename().string()] = masked(read_file(e.path()));
  return r;
}

// The names of the arrays and scalars whose bytes differ between two states.
std::vector<std::string> state_differences(State& a, State& b) {
  std::vector<std::string> out;
  a.for_each_array_with(b, [&](std::string_view name, auto& x, auto& y) {
    // Leaves only the lambda, so this one array is skipped and the walk goes on.
    if (name == "run_start_date_time") return;  // when the run started
    using T = typename std::remove_reference_t<decltype(x)>::value_type;
    // Bytes are compared instead of values: 0 and -0 count as different, while identical
    // not-a-number patterns count as equal, which == would deny. Sizes come first so that memcmp
    // stays within both arrays, and empty arrays never reach it.
    if (x.size() != y.size() || (x.size() > 0 && std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) != 0))
      out.emplace_back(name);
  });
// The included list expands this macro once per scalar, so a scalar added to the list is compared
// without a change here. The macro must be defined just before the include and removed after it.
#define ZELM_SCALAR(T, name, init) \
  if (std::memcmp(&a.name, &b.name, sizeof(T)) != 0) out.emplace_back(#name);
#include "state/decl/scalars.def"
#undef ZELM_SCALAR
  return out;
}

void expect_same_run(const RunResult& serial, const RunResult& parallel, int threads) {
  EXPECT_EQ(parallel.rc, serial.rc) << threads << " threads";
  EXPECT_EQ(parallel.console, serial.console) << threads << " threads";
  // The union of both name sets is walked, so a file that only one of the runs produced is found
  // whichever run it was.
  std::set<std::string> names;
  for (const auto& [n, t] : serial.files) names.insert(n);
  for (const auto& [n, t] : parallel.files) names.insert(n);
  for (const std::string& n : names) {
    const auto a = serial.files.find(n), b = parallel.files.find(n);
    // A file missing on one side ends the comparison here, since its iterator cannot be read;
    // files that merely differ are reported one after another.
    ASSERT_TRUE(a != serial.files.end() && b != parallel.files.end()) << n << " in one run only, " << threads << " threads";
    if (a->second == b->second) continue;
    // Ends at the first differing byte, or at the shorter length if one text begins with the
    // other. The message shows up to 120 bytes from 60 before it: for at = 200 they start at 140,
    // for at = 10 at 0.
    std::size_t at = 0;
    while (at < a->second.size() && at < b->second.size() && a->second[at] == b->second[at]) ++at;
    ADD_FAILURE() << n << " differs at byte " << at << " under " << threads << " threads:\n  serial:   "
                  << a->second.substr(at > 60 ? at - 60 : 0, 120) << "\n  parallel: "
                  << b->second.substr(at > 60 ? at - 60 : 0, 120);
  }
}

// pcp1.pcp in the sub-daily layout with 60-minute steps: each day's rain falls evenly over the
// six hours from 6:00, in hundredths of a mm; a day that misses a gauge stays a daily record.
void write_hourly_gauge(const fs::path& file) {
  // The daily file is read completely and closed first, because opening the same path for writing
  // empties it.
  std::ifstream in(file);
  std::vector<std::string> daily;
  for (std::string l; std::getline(in, l);) daily.push_back(l);
  in.close();
  std::ofstream out(file);
  for (int i = 0; i < 3; ++i) out << daily[i] << "\n";
  // The label grows from 7 to 12 characters to match the rows below, where a five-character time
  // follows the seven-character date.
  out << "Elev        " << daily[3].substr(7) << "\n";
  for (std::size_t i = 4; i < daily.size(); ++i) {
    const std::string& l = daily[i];
    // A row needs the 7-character date and at least one 5-character value; shorter lines are
    // dropped.
    if (l.size() < 12) continue;
    std::vector<long> hundredths;
    bool missing = false;
    for (std::size_t at = 7; at + 5 <= l.size(); at += 5) {
      const double v = std::stod(l.substr(at, 5));
      missing = missing || v < -97.0;
      // Rounding is needed because decimals are inexact in binary: 0.29 * 100 comes out just below
      // 29, and truncation would lose a hundredth.
      hundredths.push_back(std::lround(v * 100.0));
    }
    if (missing) {
      // Five blanks fill the time columns, and the daily values follow unchanged in their
      // 5-character fields.
      out << l.substr(0, 7) << "     " << l.substr(7) << "\n";
      continue;
    }
    for (int hour = 0; hour < 24; ++hour) {
      char field[16];
      std::snprintf(field, sizeof field, "%2d:00", hour);
      out << l.substr(0, 7) << field;
      const int k = hour - 6;
      for (long x : hundredths) {
        // Whole hundredths are shared out and the remainder goes to the earliest hours, so the
        // day's total is exact: 130 gives 22 in each of the first four hours and 21 in the last
        // two, 88 + 42 = 130.
        const long step = k >= 0 && k < 6 ? x / 6 + (k < x % 6 ? 1 : 0) : 0;
        std::snprintf(field, sizeof field, "%6.2f", static_cast<double>(step) / 100.0);
        out << field;
      }
      out << "\n";
    }
  }
}

// Twelve fields of six characters. The columns hold only while the value fits, up to 999.99.
std::string monthly_row(float v) {
  std::string t;
  char b[16];
  for (int m = 0; m < 12; ++m) {
    std::snprintf(b, sizeof b, "%6.2f", v);
    t += b;
  }
  return t;
}

// n counts from 1. A number outside the file makes at() throw before the file is opened for
// writing, so it is left as it was.
void set_line(const fs::path& file, int n, const std::string& text) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  in.close();
  lines.at(n - 1) = text;
  std::ofstream out(file);
  for (const auto& l : lines) out << l << "\n";
}

// The name becomes part of a directory name and of the test's name, so it must be unique and made
// of letters, digits and underscores. The function edits a fresh copy of the basin before its
// first run.
struct Mode {
  std::string name;
  std::function<void(const fs::path&)> set;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; otherwise
// it would dump the object's bytes.
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

void two_years(const fs::path& d) { testing::set_input_value(d / "file.cio", 8, "years simulated", "2"); }

const std::vector<Mode>& modes() {
  // Built on the first call, so the list is ready whenever the test registration at the end asks
  // for it during static initialisation.
  static const std::vector<Mode> m = {
      {"as_shipped", [](const fs::path&) {}},
      {"daily_records",
       [](const fs::path& d) {
         two_years(d);
         testing::set_input_value(d / "file.cio", 59, "print frequency", "1");
         testing::set_input_value(d / "file.cio", 62, "pesticide loads", "1");
         testing::set_input_value(d / "file.cio", 82, "output.snw", "1");
       }},
      {"subdaily_hourly_gauge",
       [](const fs::path& d) {
         two_years(d);
         testing::set_input_value(d / "basin.bsn", 18, "sub-daily", "3");
         testing::set_input_value(d / "file.cio", 74, "hourq.out", "1");
         write_hourly_gauge(d / "pcp1.pcp");
       }},
      {"two_passes",
       [](const fs::path& d) {
         two_years(d);
         testing::set_input_value(d / "file.cio", 55, "two passes", "1");
       }},
      {"forecast",
       [](const fs::path& d) {
         const fs::path cio = d / "file.cio";
         testing::set_input_value(cio, 31, "forecast period: first year", "2002");
         testing::set_input_value(cio, 32, "forecast period: first day", "100");
         testing::set_input_value(cio, 33, "forecast passes", "2");
         set_line(cio, 45, "basin.wst       | forecast weather statistics file");
         // The file just named in file.cio is created here. Each of its ten value rows repeats one
         // number for all twelve months.
         std::ofstream wst(d / "basin.wst");
         wst << "forecast statistics\n     1\nregion 1\n     1\n";
         for (float v : {18.0f, 6.0f, 3.0f, 2.5f, 60.0f, 6.0f, 0.5f, 0.25f, 0.55f, 7.0f}) wst << monthly_row(v) << "\n";
       }},
      {"landscape_routing",
       [](const fs::path& d) {
         two_years(d);
         // Subbasin 1's third HRU takes the outflow of its first two.
         const fs::path sub = d / "000010000.sub";
         std::ifstream in(sub);
         std::vector<std::string> lines;
         for (std::string l; std::getline(in, l);) lines.push_back(l);
         in.close();
         std::string& l = lines.at(63);
         // These checks pin the row and its last column before the edit, so a changed example
         // layout stops the test instead of switching the wrong HRU.
         ASSERT_EQ(l.substr(0, 9), "000010003");
         ASSERT_EQ(l.back(), '0');
         l.back() = '1';
         std::ofstream out(sub);
         for (const auto& x : lines) out << x << "\n";
       }},
  };
  return m;
}

class ParallelRuns : public ::testing::TestWithParam<Mode> {};

TEST_P(ParallelRuns, EveryResultFileAndTheWholeStateAsTheSerialRun) {
  const Mode& mode = GetParam();
  testing::TestDirectory dir("parallel_" + mode.name);
  testing::copy_example_basin(dir.path());
  mode.set(dir.path());
  // An ASSERT inside mode.set leaves only that function, so the test has to ask whether one failed
  // before it runs a half-prepared basin.
  if (HasFatalFailure()) return;
  RunResult serial = run_in(dir.path(), 1);
  ASSERT_EQ(serial.rc, 0) << serial.console;
  // Confirms that the reference run is truly serial; otherwise two parallel runs would be compared
  // with each other.
  EXPECT_EQ(commands_run_together(*serial.state), 0);
  for (int threads : {2, 8}) {
    RunResult parallel = run_in(dir.path(), threads);
    EXPECT_GT(commands_run_together(*parallel.state), 0) << threads << " threads: no day ran its commands together";
    expect_same_run(serial, parallel, threads);
    const std::vector<std::string> differ = state_differences(*serial.state, *parallel.state);
    std::string names;
    for (const auto& n : differ) names += " " + n;
    EXPECT_TRUE(differ.empty()) << threads << " threads, state differs in:" << names;
  }
}

// A generated basin of 20 subbasins of 3 HRUs over two years. Its copies of the example's
// second HRU irrigate from their own subbasin's shallow aquifer, so the commands run together;
// all drawing on subbasin 1's, every command touches subbasin 1's land and runs alone.
void expect_generated_basin_as_serial(bool own_aquifers, std::initializer_list<int> thread_counts) {
  testing::TestDirectory dir(own_aquifers ? "parallel_generated_own" : "parallel_generated");
  const fs::path basin = dir.path() / "basin";
  const std::string make = "python3 " ZELM_SOURCE_DIR "/bench/make_basin.py " + basin.string() +
                           " --subbasins 20 --hrus 3 --years 2" +
                           (own_aquifers ? "" : " --shared-irrigation-source") + " > /dev/null";
  // Needs python3 on the path. A generator that fails ends the helper here, before any run, and
  // the command is shown.
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  RunResult serial = run_in(basin, 1);
  ASSERT_EQ(serial.rc, 0) << serial.console;
  for (int threads : thread_counts) {
    RunResult parallel = run_in(basin, threads);
    const long together = commands_run_together(*parallel.state);
    // The expectation flips with the irrigation source: with a shared one, any command run
    // together would mean that the dependency between commands was overlooked.
    if (own_aquifers)
      EXPECT_GT(together, 0) << threads << " threads";
    else
      EXPECT_EQ(together, 0) << threads << " threads";
    expect_same_run(serial, parallel, threads);
    const std::vector<std::string> differ = state_differences(*serial.state, *parallel.state);
    std::string names;
    for (const auto& n : differ) names += " " + n;
    EXPECT_TRUE(differ.empty()) << threads << " threads, state differs in:" << names;
  }
}

TEST(ParallelDays, AGeneratedBasinIrrigatingFromOneSubbasinRunsEachCommandAlone) {
  expect_generated_basin_as_serial(false, {8});
}

TEST(ParallelDays, AGeneratedBasinIrrigatingFromItsOwnSubbasinsAsTheSerialRun) {
  expect_generated_basin_as_serial(true, {2, 8});
}

// output.mgt, written from the operations inside the commands, on a device that takes nothing:
// the run ends at the write that overflows its buffer, with the same message, and every other
// result file holds what the serial run wrote before it.
TEST(ParallelDays, AResultFileThatCannotBeWrittenEndsTheRunAsTheSerialRunDoes) {
  testing::TestDirectory dir("parallel_full_device");
  const fs::path basin = dir.path() / "basin";
  const std::string make = "python3 " ZELM_SOURCE_DIR "/bench/make_basin.py " + basin.string() +
                           " --subbasins 6 --hrus 10 --years 1 > /dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  testing::set_input_value(basin / "file.cio", 83, "management log output.mgt", "1");
  // The link must exist before the first run, so that opening output.mgt reaches the device, where
  // every write fails for lack of space.
  fs::create_symlink("/dev/full", basin / "output.mgt");
  RunResult serial = run_in(basin, 1);
  ASSERT_NE(serial.rc, 0);
  // The failure has to name output.mgt; a run stopped by some other error would make the
  // comparison below meaningless.
  ASSERT_NE(serial.console.find("output.mgt"), std::string::npos) << serial.console;
  for (int threads : {2, 8}) {
    RunResult parallel = run_in(basin, threads);
    EXPECT_GT(commands_run_together(*parallel.state), 0) << threads << " threads";
    expect_same_run(serial, parallel, threads);
  }
}

INSTANTIATE_TEST_SUITE_P(ExampleBasin, ParallelRuns, ::testing::ValuesIn(modes()),
                         [](const ::testing::TestParamInfo<Mode>& i) { return i.param.name; });

}  // namespace
}  // namespace zelm
