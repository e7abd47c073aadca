// The end of the example basin's pass: the final summary agrees with the annual lines, and the
// optional daily files and the pesticide file hold their records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/main_program.hpp"
#include "state/state.hpp"
#include "../support/example_basin.hpp"
#include "../support/test_directory.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(ExamplePassEnd, FinalPrecipitationIsTheMeanOfTheYearsAndTheOptionalFilesHoldRecords) {
  testing::TestDirectory dir("example_pass_end");
  testing::copy_example_basin(dir.path());
  const fs::path cio = dir.path() / "file.cio";
  testing::set_input_value(cio, 62, "pesticide loads", "1");
  testing::set_input_value(cio, 75, "output.swr", "1");
  testing::set_input_value(cio, 76, "output.snu", "1");
  testing::set_input_value(cio, 81, "velocity and depth", "1");
  testing::run_example_basin(dir.path());

  // Annual watershed lines start with the calendar year; the first year is warm-up.
  const auto std_lines = file_lines(dir.path() / "output.std");
  double precip_sum = 0.0;
  int years = 0;
  double final_precip = -1.0;
  for (const std::string& l : std_lines) {
    if (l.size() == 158 && l[0] == ' ' && l.substr(1, 2) == "20" && l[5] == ' ') {
      precip_sum += std::stod(l.substr(5, 8));
      ++years;
    }
    if (l.rfind("              PRECIP = ", 0) == 0) final_precip = std::stod(l.substr(23, 8));
  }
  ASSERT_EQ(years, 2);
  // Annual lines print two decimals, the final value one.
  EXPECT_NEAR(final_precip, precip_sum / years, 0.05 + 0.01);

  const auto pst = file_lines(dir.path() / "output.pst");
  bool block = false;
  int average_records = 0;
  for (const std::string& l : pst) {
    if (l == "Average Annual Loadings") block = true;
    else if (block && !l.empty()) {
      ++average_records;
      EXPECT_EQ(l.substr(10, 10), "   2.     ") << l;  // the simulated years, then blanks
    }
  }
  EXPECT_TRUE(block);
  EXPECT_GT(average_records, 0);

  const auto swr = file_lines(dir.path() / "output.swr");
  const auto snu = file_lines(dir.path() / "output.snu");
  const auto vel = file_lines(dir.path() / "output.vel");
  const auto dep = file_lines(dir.path() / "output.dep");
  // Two printed years of seven HRUs, 365 days each, after three head lines.
  EXPECT_EQ(swr.size(), 3u + 2 * 365 * 7);
  EXPECT_EQ(snu.size(), 3u + 2 * 365 * 7);
  ASSERT_EQ(vel.size(), 2u + 2 * 365);
  ASSERT_EQ(dep.size(), vel.size());
  EXPECT_EQ((vel.back().size() - 10) % 12, 0u);
  EXPECT_EQ(vel.back().size(), dep.back().size());
}

}  // namespace
}  // namespace zelm
