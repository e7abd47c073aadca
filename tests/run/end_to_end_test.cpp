// The example basin run by the program as a user runs it, under each print code, with
// sub-daily rain and routing, under both carbon models, in two passes and with a forecast:
// every run completes, and every result file its switches name holds its head and records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "output/record_columns.hpp"
#include "../support/example_basin.hpp"
#include "../support/printed_number.hpp"
#include "../support/test_directory.hpp"
#include "../support/text_lines.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;
using zelm::testing::write_lines;

namespace fs = std::filesystem;

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Runs the program in `dir` and returns its console.
std::string run_program_in(const fs::path& dir) {
  const std::string cmd = "cd '" + dir.string() + "' && '" ZELM_BINARY "' > console.txt 2>&1";
  const int raw = std::system(cmd.c_str());
  std::ifstream in(dir / "console.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(WEXITSTATUS(raw), 0) << ss.str();
  return ss.str();
}

// What a run switches on, and the checks of its own.
struct Case {
  const char* what;  // names the case
  int print_code = 0;
  int years = 3;  // the first one is warm-up
  int carbon_model = 0;
  bool binary = false;
  bool pesticide = false;
  bool daily_files = false;     // output.swr, output.snu, output.vel and output.dep
  bool stream_quality = false;  // in-stream kinetics with output.wql
  bool snow_bands = false;
  bool subdaily = false;  // sub-daily rain, Green & Ampt, sub-daily routing and hourq.out
  bool two_pass = false;
  int forecast_passes = 0;
  std::function<void(const fs::path&)> also = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The periods of the run: after the warm-up year every year is printed; the example's
// years (2001 on) have 365 days.
struct Shape {
  long years, days, months, all_days, passes;
};

Shape shape_of(const Case& c) {
  const long printed = c.years - 1;
  return {printed, 365 * printed, 12 * printed, 365L * c.years,
          c.two_pass ? 2 : c.forecast_passes > 1 ? c.forecast_passes : 1};
}

std::string monthly_row(float v) {
  std::string t;
  char b[16];
  for (int m = 0; m < 12; ++m) {
    std::snprintf(b, sizeof b, "%6.2f", v);
    t += b;
  }
  return t;
}

void lay_out_basin(const fs::path& dir, const Case& c) {
  testing::copy_example_basin(dir);
  const fs::path cio = dir / "file.cio", bsn = dir / "basin.bsn";
  const auto set = [](const fs::path& f, int line, const char* label, int value) {
    testing::set_input_value(f, line, label, std::to_string(value));
  };
  set(cio, 8, "years simulated", c.years);
  set(cio, 59, "print frequency", c.print_code);
  set(cio, 62, "pesticide loads", c.pesticide);
  set(cio, 74, "hourq.out", c.subdaily);
  set(cio, 75, "output.swr", c.daily_files);
  set(cio, 76, "output.snu", c.daily_files);
  set(cio, 79, "binary result files", c.binary);
  set(cio, 80, "output.wql", c.stream_quality);
  set(cio, 81, "velocity and depth", c.daily_files);
  set(cio, 82, "output.snw", c.snow_bands);
  set(cio, 55, "two passes", c.two_pass);
  set(bsn, 18, "sub-daily", c.subdaily ? 3 : 0);
  set(bsn, 63, "in-stream water quality", c.stream_quality);
  set(bsn, 103, "soil carbon model", c.carbon_model);
  if (c.subdaily) testing::write_hourly_gauge_from_daily(dir);
  if (c.forecast_passes > 0) {
    // From 10 April 2002 on, the statistics of one forecast region.
    set(cio, 31, "forecast period: first year", 2002);
    set(cio, 32, "forecast period: first day", 100);
    set(cio, 33, "forecast passes", c.forecast_passes);
    std::vector<std::string> lines = lines_of(cio);
    lines.at(44) = "basin.wst       | forecast weather statistics file";
    write_lines(cio, lines);
    std::vector<std::string> wst = {"forecast statistics", "     1", "region 1", "     1"};
    for (float v : {18.0f, 6.0f, 3.0f, 2.5f, 60.0f, 6.0f, 0.5f, 0.25f, 0.55f, 7.0f}) wst.push_back(monthly_row(v));
    write_lines(dir / "basin.wst", wst);
  }
}

// One result file as the run's switches have it.
struct Expected {
  std::string name;
  int head;                                           // lines before the first record
  std::vector<std::pair<int, std::string>> head_text;  // head line (from 1) and how it starts
  std::string record;                                 // how a record starts ("" any non-empty line)
  long records;                                       // -1: at least one
  std::vector<std::pair<std::string, long>> lines;    // whole lines and how often they appear
  bool binary = false;                                // unformatted records framed by their length
};

// Which records a periodic file gets under a print code.
struct Periods {
  bool day, month, year, average;
};

long records_of(Periods p, long per_period, const Shape& r, long steps = 1) {
  return per_period * ((p.day ? r.days * steps : 0) + (p.month ? r.months : 0) + (p.year ? r.years : 0) +
                       (p.average ? 1 : 0));
}

constexpr int hrus = 7, subbasins = 3, reaches = 3, water_body_hrus = 6, commands_with_slots = 13;

std::vector<Expected> expected_files(const Case& c) {
  const Shape r = shape_of(c);
  const int pc = c.print_code;
  const bool daily = pc == 1 || pc == 3;
  const Periods hru{daily, pc == 0, pc != 1, pc != 1};
  const Periods sub{pc == 1, pc == 0, pc != 1, pc != 1};
  const Periods rch{daily, pc == 0, pc != 1, pc == 0 || pc == 2};
  const Periods sed{daily, pc == 0, pc != 1, pc != 1};
  const Periods rsv{pc == 1, pc == 0, pc != 1, false};
  const long reach_steps = c.subdaily && pc == 3 ? 24 : 1;
  const std::string title = "1";
  const std::string hru_head = "LULC  HRU       GIS  SUB  MGT  MON   AREAkm2";
  const std::string rch_head = pc == 3 ? "       RCH      GIS   DAY   DET     AREAkm2" : "       RCH      GIS   MON     AREAkm2";
  const std::string rsv_head = "           RES  MON";
  // The first-pass files; in the two-pass mode both passes write the second set instead.
  const long first_set = c.two_pass ? 0 : 1;
  const long pesticide_blocks = c.pesticide ? r.passes : 0;

  std::vector<Expected> e = {
      {"input.std", 1, {{1, title}}, "", -1, {}},
      {"output.std", 1, {{1, title}}, " 200", r.years, {{"    FINAL VALUES", 1}}},
      {"output.hru", 9, {{1, title}, {9, hru_head}}, "", first_set * records_of(hru, hrus, r), {}},
      {"output.sub", 9, {{1, title}, {9, "       SUB      GIS  MON   AREAkm2"}}, "BIGSUB",
       r.passes * records_of(sub, subbasins, r), {}},
      {"output.rch", 9, {{1, title}, {9, rch_head}}, "REACH ", first_set * records_of(rch, reaches, r, reach_steps), {}},
      {"output.rsv", 9, {{1, title}, {9, rsv_head}}, "RES ", first_set * records_of(rsv, 1, r), {}},
      {"output.sed", 1, {{1, "       RCH      GIS   MON     AREAkm2"}}, "REACH ", r.passes * records_of(sed, reaches, r), {}},
      {"output.wtr", 9, {{1, title}, {9, hru_head}}, "", r.passes * records_of(hru, water_body_hrus, r), {}},
      {"output.pot", 2, {{1, " HRU SUB   DAY  YEAR"}}, "    7    3", r.passes * r.all_days, {}},
      {"output.mgt", 5, {{1, "  Sub    Hru   Year   Mon   Day"}}, "0000", -1, {}},
      {"septic.out", 2, {{1, "  HRU YEAR  DAY"}}, "    7 20", -1,
       {{"                    Year the first failure occured", r.passes}}},
      {"hyd.out", 1, {{1, "  icode   ic inum1"}}, "", commands_with_slots * r.passes, {}},
      {"chan.deg", 3, {{2, " Initial Dimen Channel Dimensions "}}, "", reaches, {}},
      {"outlet.sav", 6, {{6, " DAY YEAR HR   WATER m^3"}}, "", r.passes * r.all_days, {}},
      {"hru.dat", 0, {}, "", 78, {}},
      {"sub.dat", 0, {}, "", 22, {}},
      {"rch.dat", 0, {}, "", 45, {}},
      {"rsv.dat", 0, {}, "", 18, {}},
      // No stormwater basins in the example: the heads alone.
      {"bmp-ri.out", 4, {{3, "Retention-Irrigation "}}, "", 0, {}},
      {"bmp-sedfil.out", 5, {{3, "SED-FIL Basins output"}}, "", 0, {}},
      // One free-format record per pass of a forecast run, none otherwise.
      {"zelm.qst", 0, {}, "", c.forecast_passes > 0 ? r.passes : 0, {}},
  };
  if (c.pesticide) {
    e.push_back({"output.pst", 11,
                 {{1, title}, {7, "Pesticide loadings to main channel by HRU"}, {11, "    GISnum YEAR MON"}},
                 " 0000", -1, {{"Average Annual Loadings", pesticide_blocks}}});
  } else {
    e.push_back({"output.pst", 0, {}, "", 0, {}});  // no head without the switch
  }
  if (c.binary) {
    // Daily records only, of the first pass.
    e.push_back({"outputb.hru", 0, {}, "", daily ? hrus * r.days : 0, {}, true});
    e.push_back({"outputb.sub", 0, {}, "", pc == 1 ? subbasins * r.days : 0, {}, true});
    e.push_back({"outputb.rch", 0, {}, "", daily && reach_steps == 1 ? reaches * r.days : 0, {}, true});
  }
  if (c.daily_files) {
    e.push_back({"output.swr", 3, {{1, "                   Soil Storage (mm)"}}, "", r.passes * hrus * r.days, {}});
    e.push_back({"output.snu", 3, {{2, "       DAY    GISnum    SOL_RSD"}}, "SNU   ", r.passes * hrus * r.days, {}});
    e.push_back({"output.vel", 2, {{1, "                CH_VEL"}}, "", r.passes * r.days, {}});
    e.push_back({"output.dep", 2, {{1, "                AVE WATER"}}, "", r.passes * r.days, {}});
  }
  // Written from the first day, warm-up included.
  if (c.stream_quality)
    e.push_back({"output.wql", 1, {{1, "                  WTEMP(C)"}}, "REACH ", r.passes * reaches * r.all_days, {}});
  if (c.snow_bands)
    e.push_back({"output.snw", 2, {{1, "                                SNOW(mm) at ELEVATION BAND"}}, "",
                 r.passes * hrus * r.all_days, {}});
  if (c.subdaily) e.push_back({"hourq.out", 3, {{3, "  YEAR   DAY  HOUR   HYD"}}, "  200", -1, {}});
  if (c.carbon_model == 1)
    e.push_back({"ravir_profile.txt", 1, {{1, " year;day;hru;cmass;sol_rsd;mancmass"}}, "", r.passes * hrus * r.all_days, {}});
  if (c.carbon_model == 2) {
    // HRU 1's trace follows its daily record.
    const long days = daily ? r.passes * r.days : 0;
    e.push_back({"ravir_profile.txt", 1, {{1, " year  day  lay"}}, "200", days > 0 ? -1 : 0, {}});
    e.push_back({"ravir_daily.txt", 1, {{1, "year day     hru"}}, "200", days, {}});
  }
  if (c.two_pass) {
    const Periods monthly_first_pass{false, pc == 0, false, false};
    const Periods every_pass{hru.day, false, hru.year, hru.average};
    e.push_back({"output2.std", 1, {{1, title}}, " 200", r.years, {{"    FINAL VALUES", 1}}});
    e.push_back({"output2.hru", 9, {{1, title}, {9, hru_head}}, "",
                 records_of(monthly_first_pass, hrus, r) + 2 * records_of(every_pass, hrus, r), {}});
    e.push_back({"output2.rch", 9, {{1, title}, {9, rch_head}}, "REACH ", 2 * records_of(rch, reaches, r), {}});
    e.push_back({"output2.rsv", 9, {{1, title}, {9, rsv_head}}, "RES ", 2 * records_of(rsv, 1, r), {}});
  }
  return e;
}

// Files the run must not have created.
std::vector<std::string> absent_files(const Case& c) {
  std::vector<std::string> none;
  const auto unless = [&](bool on, std::initializer_list<const char*> names) {
    if (!on) none.insert(none.end(), names.begin(), names.end());
  };
  unless(c.binary, {"outputb.hru", "outputb.sub", "outputb.rch"});
  unless(c.daily_files, {"output.swr", "output.snu", "output.vel", "output.dep"});
  unless(c.stream_quality, {"output.wql"});
  unless(c.snow_bands, {"output.snw"});
  unless(c.subdaily, {"hourq.out"});
  unless(c.two_pass, {"output2.std", "output2.hru", "output2.rch", "output2.rsv"});
  unless(c.carbon_model == 1 || c.carbon_model == 2, {"ravir_profile.txt"});
  unless(c.carbon_model == 2, {"ravir_daily.txt"});
  return none;
}

// The records of an unformatted file, each a 4-byte length, the payload and the length again.
long binary_records(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long count = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::uint32_t head = 0, tail = 0;
    if (at + 4 > bytes.size()) return -1;
    std::memcpy(&head, bytes.data() + at, 4);
    if (at + 8 + head > bytes.size()) return -1;
    std::memcpy(&tail, bytes.data() + at + 4 + head, 4);
    if (head != tail || head == 0) return -1;
    at += 8 + head;
    ++count;
  }
  return count;
}

void check_file(const fs::path& dir, const Expected& e) {
  SCOPED_TRACE(e.name);
  const fs::path file = dir / e.name;
  ASSERT_TRUE(fs::exists(file));
  if (e.binary) {
    EXPECT_EQ(binary_records(file), e.records);
    return;
  }
  const std::vector<std::string> lines = lines_of(file);
  ASSERT_GE(lines.size(), static_cast<std::size_t>(e.head));
  for (const auto& [n, text] : e.head_text)
    EXPECT_TRUE(starts_with(lines[static_cast<std::size_t>(n - 1)], text)) << "line " << n << ": " << lines[n - 1];
  long records = 0;
  for (std::size_t k = static_cast<std::size_t>(e.head); k < lines.size(); ++k)
    records += !lines[k].empty() && lines[k].find_first_not_of(' ') != std::string::npos &&
               starts_with(lines[k], e.record);
  if (e.records < 0)
    EXPECT_GT(records, 0);
  else
    EXPECT_EQ(records, e.records);
  for (const auto& [text, count] : e.lines) {
    long n = 0;
    for (const std::string& l : lines) n += l == text;
    EXPECT_EQ(n, count) << text;
  }
}

// Sub-daily routing: every reach has its 24 step records a day, numbered in order, and its
// outflow changes within the day.
void check_subdaily_reach_records(const fs::path& dir) {
  std::map<int, int> varying_days;  // per reach
  std::map<std::pair<int, int>, std::vector<std::string>> steps;  // (reach, day): outflow fields
  for (const std::string& l : lines_of(dir / "output.rch")) {
    if (!starts_with(l, "REACH ") || l.size() < 43 || l[25] != ' ' || l.substr(26, 5) == "     ") continue;
    if (l.substr(20, 5).find('.') != std::string::npos || std::stoi(l.substr(20, 5)) > 366) continue;  // annual
    const int reach = std::stoi(l.substr(6, 4)), day = std::stoi(l.substr(20, 5)), step = std::stoi(l.substr(26, 5));
    auto& day_steps = steps[{reach, day}];
    EXPECT_EQ(step, static_cast<int>(day_steps.size()) + 1) << l;
    day_steps.push_back(l.substr(rch_value_start(2, ReachRecordForm::subdaily) - 1, 12));
  }
  EXPECT_EQ(steps.size(), static_cast<std::size_t>(reaches * 365));
  for (const auto& [key, outflows] : steps) {
    EXPECT_EQ(outflows.size(), 24u) << "reach " << key.first << " day " << key.second;
    for (const std::string& o : outflows)
      if (o != outflows.front()) {
        ++varying_days[key.first];
        break;
      }
  }
  for (int j = 1; j <= reaches; ++j) EXPECT_GT(varying_days[j], 0) << "reach " << j;
  // And the land phase made runoff from the hourly rain.
  bool runoff = false;
  for (const std::string& l : lines_of(dir / "output.std"))
    if (starts_with(l, " 2002 ")) runoff = std::stod(l.substr(13, 8)) > 1.0;
  EXPECT_TRUE(runoff);
}

// Each pesticide summary block of a watershed summary file: its heading and six value lines.
std::vector<std::vector<std::string>> pesticide_blocks(const fs::path& file) {
  std::vector<std::vector<std::string>> blocks;
  for (const std::string& l : lines_of(file)) {
    if (starts_with(l, "AVERAGE ANNUAL PESTICIDE SUMMARY DATA, PESTICIDE #"))
      blocks.push_back({l});
    else if (!blocks.empty() && blocks.back().size() < 7)
      blocks.back().push_back(l);
  }
  return blocks;
}

// Two passes: pass 1's pesticide summary on output.std and pass 2's on output2.std, one block
// per pesticide in use each; output.pst holds both passes' records, each pass ending with its
// average-annual block.
void check_two_pass_pesticide_output(const fs::path& dir) {
  const auto first = pesticide_blocks(dir / "output.std");
  const auto second = pesticide_blocks(dir / "output2.std");
  ASSERT_EQ(first.size(), 2u);  // atrazine and glyphosate
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    ASSERT_EQ(first[k].size(), 7u);
    ASSERT_EQ(second[k].size(), 7u);
    EXPECT_EQ(first[k][0], second[k][0]);
    // The same applications in both passes: the same amount applied.
    EXPECT_TRUE(starts_with(first[k][1], "                   APPLIED = ")) << first[k][1];
    EXPECT_EQ(first[k][1], second[k][1]);
    EXPECT_TRUE(starts_with(first[k][6], "                   IN LATERAL FLOW ENTERING STREAM = ")) << first[k][6];
  }
  // The records of each pass, known by HRU and period: a pass ends with its average-annual
  // block, whose records carry the years where the others carry the year.
  std::vector<std::vector<std::string>> passes(1);
  bool in_average = false;
  for (const std::string& l : lines_of(dir / "output.pst")) {
    if (l == "Average Annual Loadings") {
      in_average = true;
      passes.back().push_back(l);
      continue;
    }
    if (!starts_with(l, " 0000")) continue;
    const bool average = l.substr(10, 10) == "   2.     ";
    if (in_average && !average) passes.emplace_back();
    in_average = in_average && average;
    passes.back().push_back(l.substr(0, 20));
  }
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0], passes[1]);
  EXPECT_GT(passes[0].size(), 5u);
}

// A forecast run: one "zelm.qst" record per pass, the pass number and the 16 sums of the
// forecast period.
void check_forecast_records(const fs::path& dir) {
  std::ifstream in(dir / "zelm.qst");
  std::vector<std::string> values;
  for (std::string v; in >> v;) values.push_back(v);
  ASSERT_EQ(values.size(), 2u * 17u);
  EXPECT_EQ(values[0], "1");
  EXPECT_EQ(values[17], "2");
  EXPECT_GT(std::stod(values[1]), 0.0);  // precipitation
}

const Case cases[] = {
    {.what = "print_code_0_as_shipped"},
    {.what = "print_code_1_binary_daily_files_kinetics_snow_bands_pesticides_carbon_model_2",
     .print_code = 1,
     .carbon_model = 2,
     .binary = true,
     .pesticide = true,
     .daily_files = true,
     .stream_quality = true,
     .snow_bands = true},
    {.what = "print_code_2_carbon_model_1", .print_code = 2, .carbon_model = 1},
    {.what = "subdaily_rain_runoff_and_routing_two_years_print_code_3",
     .print_code = 3,
     .years = 2,
     .subdaily = true,
     .also = check_subdaily_reach_records},
    {.what = "two_passes_with_pesticide_records",
     .pesticide = true,
     .two_pass = true,
     .also = check_two_pass_pesticide_output},
    {.what = "forecast_in_two_passes_print_code_2",
     .print_code = 2,
     .forecast_passes = 2,
     .also = check_forecast_records},
};

class EndToEndRun : public ::testing::TestWithParam<Case> {};

TEST_P(EndToEndRun, CompletesAndWritesTheFilesItsSwitchesName) {
  const Case& c = GetParam();
  struct Scratch {
    fs::path path;
    ~Scratch() { fs::remove_all(path); }
  } dir{fs::temp_directory_path() / ("zelm_end_to_end_" + std::string(c.what) + "_" + std::to_string(::getpid()))};
  fs::remove_all(dir.path);
  lay_out_basin(dir.path, c);
  const std::string console = run_program_in(dir.path);
  ASSERT_NE(console.find("\n\n Execution successfully completed \n"), std::string::npos) << console;
  for (const Expected& e : expected_files(c)) check_file(dir.path, e);
  for (const std::string& name : absent_files(c)) EXPECT_FALSE(fs::exists(dir.path / name)) << name;
  if (c.also) c.also(dir.path);
}

INSTANTIATE_TEST_SUITE_P(ExampleBasin, EndToEndRun, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// Average-annual value x years against the sum of the annual values, each within the rounding
// of its printed digits.
void expect_years_sum(const testing::Printed& average, double years, const std::vector<testing::Printed>& annual,
                      const std::string& what) {
  double sum = 0.0, rounding = years * average.half_unit;
  for (const testing::Printed& a : annual) {
    sum += a.value;
    rounding += a.half_unit;
  }
  EXPECT_NEAR(average.value * years, sum, rounding + 1e-5 * std::abs(sum)) << what;
}

// The first number in a text ("   172.87 MM" gives 172.87 printed with two decimals).
testing::Printed number_in(const std::string& text) {
  const std::size_t from = text.find_first_of("-0123456789.");
  const std::size_t to = text.find_first_not_of("-+0123456789.E", from);
  return testing::parse_printed(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
}

// Whole years: each subbasin, reach, reach sediment and watershed average-annual value times
// the years is the sum of the annual values (the HRU records are checked with the other pass-end records).
TEST(EndToEnd, AverageAnnualValuesTimesTheYearsAreTheSumsOfTheYears) {
  testing::TestDirectory dir("end_to_end_years");
  lay_out_basin(dir.path(), Case{.what = "print code 0"});
  run_program_in(dir.path());
  constexpr double years = 2.0;

  // The period records of the subbasins and reaches: the period field holds the calendar
  // year, or the years (" 2.0" in f4.1, "  2.0" in f5.1). Not sums: a subbasin's soil water
  // (the last day's) and a reach's bed pesticide (the last day's); the reach flow and
  // concentration columns are annual means, which average the same way.
  struct Table {
    const char* file;
    const char* record;
    int period_width;
    int columns;
    int width;
    int (*start)(int column);  // from 1
    int not_a_sum;
  };
  const Table tables[] = {
      {"output.sub", "BIGSUB", 4, 22, 10, [](int k) { return sub_value_start(k, false); }, 5},
      {"output.rch", "REACH ", 5, 44, 12, [](int k) { return rch_value_start(k, ReachRecordForm::day_of_year); }, 37},
      // After the drainage area as in output.rch, 19 sediment columns, the last a mean concentration.
      {"output.sed", "REACH ", 5, 19, 12, [](int k) { return rch_value_start(k, ReachRecordForm::day_of_year); }, 0},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.file);
    std::map<int, std::vector<std::vector<testing::Printed>>> by_year;
    std::map<int, std::vector<testing::Printed>> average;
    const std::string years_field = t.period_width == 4 ? " 2.0" : "  2.0";
    for (const std::string& l : lines_of(dir.path() / t.file)) {
      if (!starts_with(l, t.record) || l.size() < static_cast<std::size_t>(t.start(t.columns) - 1 + t.width)) continue;
      const std::string period = l.substr(20, static_cast<std::size_t>(t.period_width));
      const bool is_average = period == years_field;
      if (!is_average && period.find("2002") == std::string::npos && period.find("2003") == std::string::npos)
        continue;
      std::vector<testing::Printed> v;
      for (int k = 1; k <= t.columns; ++k)
        v.push_back(testing::parse_printed(l.substr(static_cast<std::size_t>(t.start(k) - 1), static_cast<std::size_t>(t.width))));
      const int j = std::stoi(l.substr(6, 4));
      if (is_average)
        average[j] = v;
      else
        by_year[j].push_back(v);
    }
    ASSERT_EQ(average.size(), 3u);
    for (const auto& [j, values] : average) {
      ASSERT_EQ(by_year[j].size(), 2u);
      for (int k = 1; k <= t.columns; ++k)
        if (k != t.not_a_sum)
          expect_years_sum(values[static_cast<std::size_t>(k - 1)], years,
                           {by_year[j][0][static_cast<std::size_t>(k - 1)], by_year[j][1][static_cast<std::size_t>(k - 1)]},
                           std::to_string(j) + ", column " + std::to_string(k));
    }
  }

  // output.std: the final values that are sums against the columns of the annual lines
  // (the calendar year in i5, then f8.2 values, with one blank before the 16th).
  struct Final {
    const char* label;  // from column 15 (table A) or 20 (nutrients)
    int indent;
    int column;
  };
  const Final finals[] = {
      {"SURFACE RUNOFF Q = ", 14, 2},     {"LATERAL SOIL Q =", 14, 3},         {"GROUNDWATER (SHAL AQ) Q = ", 14, 4},
      {"PERCOLATION OUT OF SOIL =", 14, 5}, {"TILE Q = ", 14, 6},              {"ET = ", 14, 8},
      {"PET = ", 14, 9},                  {"TOTAL WATER YLD = ", 14, 10},      {"TOTAL SEDIMENT LOADING =  ", 14, 11},
      {"NO3 YIELD (SQ) =  ", 19, 12},     {"NO3 YIELD (LAT) = ", 19, 13},      {"NO3 LEACHED =  ", 19, 14},
      {"N UPTAKE =  ", 19, 15},           {"ORGANIC N =  ", 19, 16},           {"SOL P YIELD = ", 19, 17},
      {"ORGANIC P =  ", 19, 18},          {"NO3 YIELD (TILE) = ", 19, 19},
  };
  const std::vector<std::string> std_lines = lines_of(dir.path() / "output.std");
  std::vector<std::string> annual;
  for (const std::string& l : std_lines)
    if (l.size() == 158 && (starts_with(l, " 2002 ") || starts_with(l, " 2003 "))) annual.push_back(l);
  ASSERT_EQ(annual.size(), 2u);
  for (const Final& f : finals) {
    SCOPED_TRACE(f.label);
    const std::string label = std::string(static_cast<std::size_t>(f.indent), ' ') + f.label;
    int found = 0;
    for (const std::string& l : std_lines) {
      if (!starts_with(l, label)) continue;
      ++found;
      const std::size_t at = f.column <= 15 ? 5 + 8 * (f.column - 1) : 126 + 8 * (f.column - 16);
      expect_years_sum(number_in(l.substr(label.size())), years,
                       {testing::parse_printed(annual[0].substr(at, 8)), testing::parse_printed(annual[1].substr(at, 8))},
                       l);
    }
    EXPECT_EQ(found, 1);
  }
}

}  // namespace
}  // namespace zelm
