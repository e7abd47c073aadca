// Runs of several passes over the example basin: the two-pass mode and a forecast run of
// three passes, each pass simulating the same period from the same start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run/main_program.hpp"
#include "run/year_day_loop.hpp"
#include "state/state.hpp"
#include "weather/weather.hpp"
#include "../support/test_directory.hpp"
#include "../support/text_lines.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;

namespace fs = std::filesystem;

std::string file_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void set_lines(const fs::path& file, const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> lines;
  {
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  for (const auto& [n, text] : changes) lines.at(static_cast<std::size_t>(n - 1)) = text;
  std::ofstream out(file);
  for (const std::string& l : lines) out << l << "\n";
}

std::string monthly_row(float v) {
  std::string t;
  char b[16];
  for (int m = 0; m < 12; ++m) {
    std::snprintf(b, sizeof b, "%6.2f", v);
    t += b;
  }
  return t + "\n";
}

// The example basin in `dir`, its master control file set for the run.
enum class Mode { two_pass, forecast };

void lay_out_basin(const fs::path& dir, Mode mode, bool daily = false) {
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  if (daily) set_lines(dir / "file.cio", {{59, "               1    | print frequency: 0 monthly, 1 daily, 2 annual"}});
  if (mode == Mode::two_pass) {
    set_lines(dir / "file.cio", {{55, "               1    | variant: 0 normal, 1 two passes, 2 alternate layouts"}});
    return;
  }
  // Three passes that switch to the statistics of one forecast region on 10 April 2002.
  set_lines(dir / "file.cio", {{31, "            2002    | forecast period: first year (0 = none)"},
                               {32, "             100    | forecast period: first day"},
                               {33, "               3    | forecast passes"},
                               {45, "basin.wst       | forecast weather statistics file"}});
  std::ofstream(dir / "basin.wst") << "forecast statistics\n     1\nregion 1\n     1\n"
                                   << monthly_row(18.0f) << monthly_row(6.0f) << monthly_row(3.0f)
                                   << monthly_row(2.5f) << monthly_row(60.0f) << monthly_row(6.0f)
                                   << monthly_row(0.5f) << monthly_row(0.25f) << monthly_row(0.55f)
                                   << monthly_row(7.0f);
}

// The weather of every HRU on every day of every pass.
struct DayWeather {
  int year, day;
  std::vector<float> values;  // per HRU: precipitation, maximum and minimum temperature, radiation
};

std::vector<std::vector<DayWeather>> weather_of_each_pass(Mode mode, std::string& console) {
  testing::TestDirectory dir(mode == Mode::two_pass ? "two_pass" : "forecast");
  lay_out_basin(dir.path(), mode);
  std::vector<std::vector<DayWeather>> passes;
  auto s = std::make_unique<State>();
  s->files.capture_console();
  RunOperations ops;
  ops.step_through_years_and_days = [&](State& run) {
    passes.emplace_back();
    LoopServices sv;
    sv.set_daily_climate = [&](State& t) {
      set_daily_climate(t);
      DayWeather w{t.calendar_year, t.day_of_year, {}};
      for (int j = 1; j <= t.hru_total; ++j)
        for (float v : {t.hru_precip(j), t.hru_tmp_mx(j), t.hru_tmp_mn(j), t.hru_solar(j)}) w.values.push_back(v);
      passes.back().push_back(std::move(w));
    };
    step_through_years_and_days(run, sv);
  };
  const int status = run_program(*s, ops);
  console = s->files.console().text();
  EXPECT_EQ(status, 0) << console;
  return passes;
}

TEST(MultiPassRuns, TheSecondPassOfTheTwoPassModeHasTheFirstPassesWeatherDayByDay) {
  std::string console;
  const auto passes = weather_of_each_pass(Mode::two_pass, console);
  ASSERT_EQ(passes.size(), 2u) << console;
  ASSERT_EQ(passes[0].size(), 3u * 365u);
  ASSERT_EQ(passes[1].size(), passes[0].size());
  int differing_days = 0;
  for (std::size_t d = 0; d < passes[0].size(); ++d) {
    EXPECT_EQ(passes[1][d].year, passes[0][d].year);
    EXPECT_EQ(passes[1][d].day, passes[0][d].day);
    // Measured precipitation and temperature read again, the rest generated from the same streams.
    differing_days += passes[1][d].values != passes[0][d].values;
  }
  EXPECT_EQ(differing_days, 0);
}

TEST(MultiPassRuns, ForecastPassesShareTheWeatherUpToTheForecastDateAndDifferAfterIt) {
  std::string console;
  const auto passes = weather_of_each_pass(Mode::forecast, console);
  ASSERT_EQ(passes.size(), 3u) << console;
  for (std::size_t p = 1; p < 3; ++p) {
    SCOPED_TRACE("pass " + std::to_string(p + 1));
    ASSERT_EQ(passes[p].size(), passes[0].size());
    int before_differing = 0, before = 0, after_differing = 0, after = 0;
    for (std::size_t d = 0; d < passes[0].size(); ++d) {
      const DayWeather& w = passes[0][d];
      const bool forecast = w.year > 2002 || (w.year == 2002 && w.day >= 100);
      const bool differ = passes[p][d].values != w.values;
      (forecast ? after : before) += 1;
      (forecast ? after_differing : before_differing) += differ;
    }
    EXPECT_EQ(before, 365 + 99);
    EXPECT_EQ(before_differing, 0);
    // Every pass draws its own streams in the forecast period: hardly a day alike.
    EXPECT_GT(after_differing, after * 9 / 10);
  }
  // And the passes differ from each other, not only from the first.
  int differ_2_3 = 0;
  for (std::size_t d = 365 + 99; d < passes[1].size(); ++d) differ_2_3 += passes[1][d].values != passes[2][d].values;
  EXPECT_GT(differ_2_3, 0);
}

struct Outcome {
  int status;
  std::string console;
};

Outcome run_binary_in(const fs::path& dir) {
  const std::string cmd = "cd '" + dir.string() + "' && '" ZELM_BINARY "' > console.txt 2>&1";
  const int raw = std::system(cmd.c_str());
  return {WEXITSTATUS(raw), file_text(dir / "console.txt")};
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A watershed summary as both passes must write it: the date and time of the run masked, and
// the rows of average plant values, which the two summaries lay out differently, reduced to
// their HRU, plant codes and values.
std::vector<std::string> comparable_summary(const std::string& text) {
  static const std::regex when(R"(\d\d/\d\d/\d{4} +[ \d]\d:[ \d]\d:[ \d]\d)");
  std::vector<std::string> out;
  for (std::string l : lines_of(text)) {
    l = std::regex_replace(l, when, "(date and time)");
    std::istringstream fields(l);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.size() > 2 && f[0] == "HRU") {
      std::string row;
      for (std::size_t k = 0; k < f.size(); ++k) {
        if (f[k] == "SUB") {
          ++k;  // and the subbasin number
          continue;
        }
        if (f[k] == "Yld" || f[k] == "BIOM" || f[k] == "=") continue;
        row += " " + f[k];
      }
      l = row;
    }
    out.push_back(l);
  }
  return out;
}

// The records of a file both passes write into, after its head: the first pass's and the
// second pass's.
struct PassRecords {
  std::vector<std::string> first, second;
};

PassRecords records_of_each_pass(const fs::path& file, int head_lines) {
  const std::vector<std::string> all = lines_of(file_text(file));
  PassRecords r;
  if (all.size() < static_cast<std::size_t>(head_lines)) return r;
  const std::vector<std::string> body(all.begin() + head_lines, all.end());
  const std::size_t half = body.size() / 2;
  r.first.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(half));
  r.second.assign(body.begin() + static_cast<std::ptrdiff_t>(half), body.end());
  return r;
}

TEST(MultiPassRuns, TheProgramRunsBothModesToTheCompletionLine) {
  struct Case {
    Mode mode;
    int passes;
    bool second_summary;  // output2.std written by the later passes
  };
  for (const Case& c : {Case{Mode::two_pass, 2, true}, Case{Mode::forecast, 3, false}}) {
    SCOPED_TRACE(c.passes);
    testing::TestDirectory dir(c.mode == Mode::two_pass ? "two_pass_program" : "forecast_program");
    lay_out_basin(dir.path(), c.mode);
    const Outcome r = run_binary_in(dir.path());
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(count_of(r.console, "Executing year    1"), c.passes) << r.console;
    EXPECT_EQ(count_of(r.console, "Executing year    3"), c.passes) << r.console;
    EXPECT_NE(r.console.find("\n\n Execution successfully completed \n"), std::string::npos) << r.console;
    const std::string first = file_text(dir.path() / "output.std");
    EXPECT_EQ(count_of(first, "Annual Summary for Watershed in year"), 3);
    ASSERT_EQ(fs::exists(dir.path() / "output2.std"), c.second_summary);
    // The second pass simulates the same period from the same start as the first.
    if (c.second_summary) {
      EXPECT_EQ(comparable_summary(file_text(dir.path() / "output2.std")), comparable_summary(first));
    }
  }
}

// A run that begins after operations of the schedule: each pass steps past them from the same
// restored schedule, so the second pass runs the rotation in the first pass's phase: the same
// scheduled operations of the same HRUs on the same dates (the automatic and continuous
// actions, which follow the soil and plant state, are left out).
TEST(MultiPassRuns, BothPassesOfARunBegunLateInTheYearRunTheSameScheduledOperations) {
  testing::TestDirectory dir("two_pass_late_begin");
  lay_out_basin(dir.path(), Mode::two_pass);
  set_lines(dir.path() / "file.cio", {{10, "             110    | first day of year simulated"}});
  const Outcome r = run_binary_in(dir.path());
  ASSERT_EQ(r.status, 0) << r.console;
  // The scheduled operations of each pass: a pass begins where the first year, 2001, follows a
  // record of a later year (or the head).
  static const std::set<std::string> automatic = {"AUTOIRR", "AUTOFERT", "CONT PEST", "CONT FERT",
                                                  "START-DORM", "END-DORM"};
  std::vector<std::vector<std::string>> passes;
  int last_year = 0;
  const std::vector<std::string> all = lines_of(file_text(dir.path() / "output.mgt"));
  for (std::size_t k = 5; k < all.size(); ++k) {
    const std::string& l = all[k];
    std::istringstream fields(l);
    std::string sub, hru;
    int year = 0;
    if (!(fields >> sub >> hru >> year)) continue;
    if (year == 2001 && last_year != 2001) passes.emplace_back();
    last_year = year;
    if (passes.empty()) continue;
    bool automatic_action = false;
    for (const std::string& a : automatic) automatic_action = automatic_action || l.find(a) != std::string::npos;
    if (automatic_action) continue;
    passes.back().push_back(l.substr(0, 58));  // HRU, date, name and operation
  }
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_GT(passes[0].size(), 50u);
  EXPECT_EQ(passes[1], passes[0]);
}

// Day by day, with the septic system running: every result of the second pass is the first's.
TEST(MultiPassRuns, TheSecondPassOfTheTwoPassModeWritesTheFirstPassesResultsAgain) {
  testing::TestDirectory dir("two_pass_daily");
  lay_out_basin(dir.path(), Mode::two_pass, true);
  const Outcome r = run_binary_in(dir.path());
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string first = file_text(dir.path() / "output.std");
  EXPECT_GT(count_of(first, "\n"), 2 * 365);
  EXPECT_EQ(comparable_summary(file_text(dir.path() / "output2.std")), comparable_summary(first));
  // The files both passes write into, with the length of their heads and the records a pass
  // writes at least (a record per day, HRU or reach of the printed years, or per day of the run).
  const struct {
    const char* file;
    int head_lines;
    std::size_t least;
  } files[] = {
      {"output2.hru", 9, 2 * 365 * 7}, {"output2.rch", 9, 2 * 365 * 3}, {"output2.rsv", 9, 2 * 365},
      {"output.sub", 9, 2 * 365 * 3},  {"output.wtr", 9, 2 * 365 * 6},  {"output.sed", 1, 2 * 365 * 3},
      {"output.pot", 2, 3 * 365},      {"septic.out", 2, 300},          {"outlet.sav", 6, 3 * 365},
      {"output.mgt", 5, 100},          {"hyd.out", 1, 5},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const PassRecords p = records_of_each_pass(dir.path() / f.file, f.head_lines);
    EXPECT_GE(p.first.size(), f.least);
    ASSERT_EQ(p.second.size(), p.first.size());
    for (std::size_t k = 0; k < p.first.size(); ++k) {
      EXPECT_EQ(p.second[k], p.first[k]) << "record " << k + 1;
      if (p.second[k] != p.first[k]) break;
    }
  }
}

}  // namespace
}  // namespace zelm
