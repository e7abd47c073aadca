// "output.sed" of the example basin: its records follow the print code, its sediment out is the
// reach file's, and the year's suspended solids do not depend on whether months are printed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/test_directory.hpp"
#include "run/main_program.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// The "REACH " records of a result file of the example run under `print_code`, its reaches
// routing their sediment by `method`.
std::map<std::string, std::vector<std::string>> run_example(int print_code, int method = 0) {
  testing::TestDirectory dir("example_sed_" + std::to_string(print_code) + "_" + std::to_string(method));
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const char* rte : {"000010000.rte", "000020000.rte", "000030000.rte"}) {
    std::ifstream in(dir.path() / rte);
    std::string text, l;
    while (std::getline(in, l)) {
      if (l.find("channel sediment routing method") != std::string::npos)
        l = "               " + std::to_string(method) + "    | channel sediment routing method";
      text += l + "\n";
    }
    in.close();
    std::ofstream(dir.path() / rte) << text;
  }
  {
    std::ifstream in(dir.path() / "file.cio");
    std::string text, l;
    for (int n = 1; std::getline(in, l); ++n) {
      if (n == 59) l = "               " + std::to_string(print_code) + "    | print frequency";
      text += l + "\n";
    }
    std::ofstream(dir.path() / "file.cio") << text;
  }
  auto s = std::make_unique<State>();
  s->files.capture_console();
  EXPECT_EQ(run_program(*s), 0);
  std::map<std::string, std::vector<std::string>> records;
  for (const char* name : {"output.sed", "output.rch"}) {
    std::ifstream in(dir.path() / name);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("REACH ", 0) == 0) records[name].push_back(l);
  }
  return records;
}

double value(const std::string& record, int position) {
  return std::stod(record.substr(37 + 12 * static_cast<std::size_t>(position - 1), 12));
}

TEST(ExampleBasinSediment, DailyRecordsCarryTheReachFilesSedimentOut) {
  auto r = run_example(1);
  const auto& sed = r["output.sed"];
  const auto& rch = r["output.rch"];
  ASSERT_EQ(sed.size(), 3u * 730u);
  ASSERT_EQ(rch.size(), sed.size());
  double total = 0.0;
  for (std::size_t i = 0; i < sed.size(); ++i) {
    ASSERT_EQ(sed[i].substr(0, 25), rch[i].substr(0, 25));
    const double out = value(sed[i], 2), reach_out = value(rch[i], 6);
    EXPECT_NEAR(out, reach_out, 5e-5 * reach_out) << sed[i];
    total += out;
  }
  EXPECT_GT(total, 0.0);
}

// 2002 and 2003 printed, each with 12 months, and the average year, for three reaches.
TEST(ExampleBasinSediment, AnnualTssIsTheSameWithAndWithoutMonthlyRecords) {
  auto monthly = run_example(0)["output.sed"];
  auto annual = run_example(2)["output.sed"];
  EXPECT_EQ(monthly.size(), 3u * 27u);
  EXPECT_EQ(annual.size(), 3u * 3u);
  const auto years = [](const std::vector<std::string>& records) {
    std::vector<std::string> out;
    for (const std::string& l : records)
      if (l.substr(20, 5).find('.') == std::string::npos && std::stoi(l.substr(20, 5)) > 1900) out.push_back(l);
    return out;
  };
  const auto a = years(monthly), b = years(annual);
  ASSERT_EQ(a.size(), 6u);
  ASSERT_EQ(b.size(), 6u);
  double tss = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].substr(0, 25), b[i].substr(0, 25));
    EXPECT_EQ(value(a[i], 19), value(b[i], 19)) << a[i];
    tss += value(a[i], 19);
  }
  EXPECT_GT(tss, 0.0);
}

// The particle-class methods through the whole run: every value a number, and below the
// headwater reach (which passes its inflow on) the classes leaving add up to the sediment out.
TEST(ExampleBasinSediment, EveryClassMethodRoutesTheBasinWithClassesAddingUpToTheTotal) {
  for (int method = 1; method <= 4; ++method) {
    SCOPED_TRACE(method);
    auto r = run_example(1, method);
    const auto& sed = r["output.sed"];
    ASSERT_EQ(sed.size(), 3u * 730u);
    double total = 0.0, not_silt = 0.0;
    for (const std::string& l : sed) {
      for (int c = 1; c <= 19; ++c) ASSERT_TRUE(std::isfinite(value(l, c))) << l;
      if (l.substr(0, 10) == "REACH    1") continue;
      const double out = value(l, 2);
      double classes = 0.0;
      for (int c : {4, 6, 8, 10, 12, 14}) classes += value(l, c);
      EXPECT_NEAR(classes, out, 1e-3 * out + 1e-3) << l;
      total += out;
      not_silt += classes - value(l, 6);
    }
    EXPECT_GT(total, 0.0);
    EXPECT_GT(not_silt, 0.0) << "the classes are not routed apart";
  }
}

}  // namespace
}  // namespace zelm
