// The septic system file: the system, its loading rate and the biozone rate constants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/subbasin_readers.hpp"
#include "hru_fixture.hpp"

namespace zelm {
namespace {

using testing::reader_state;

// Lines 2 to 28 of an active system of database record 1.
std::vector<std::string> septic_lines() {
  // Element i holds file line i + 2, which is why the tests index with the line number minus 2.
  // Everything not set below stays "0".
  std::vector<std::string> v(27, "0");
  v[0] = "1";      // record
  v[1] = "1998";   // first year
  v[2] = "1";      // active
  v[3] = "4.0";    // persons
  v[4] = "40.0";   // drain field, m2
  return v;
}

class SepticFile : public ::testing::Test {
 protected:
  void SetUp() override {
    s = reader_state();
    // Differs from the 1998 in the lines, so a start year taken from the run can be told from one
    // read from the file.
    s->calendar_year = 1995;
    s->sep_flow_per_capita(1) = 0.227f;
  }
  void read(const std::vector<std::string>& lines) {
    testing::read_text(*s, FileRole::septic_file, read_septic_file, testing::value_file(lines), "test.sep");
  }
  std::unique_ptr<State> s;
};

TEST_F(SepticFile, LoadingRateAndRateConstants) {
  std::vector<std::string> lines = septic_lines();
  // The file gives a percentage and the state keeps a fraction: 2.5 / 100 = 0.025.
  lines[19 - 2] = "2.5";  // mortality, % per day
  read(lines);
  EXPECT_FLOAT_EQ(s->hru_sep_hlr_mm(1), 22.7f);  // 0.227 x 4 / 40 x 1000
  EXPECT_FLOAT_EQ(s->hru_sep_mortality(1), 0.025f);
  EXPECT_EQ(s->hru_sep_start_year(1), 1998);
  EXPECT_EQ(s->hru_sep_status(1), 1);
}

TEST_F(SepticFile, AFileEndingAfterLineNineTakesEveryDefault) {
  std::vector<std::string> lines = septic_lines();
  lines[1] = "0";  // start year 0: the run's first year
  lines.resize(8);
  read(lines);
  EXPECT_EQ(s->hru_sep_start_year(1), 1995);
  EXPECT_EQ(s->hru_sep_bz_depth_mm(1), 500.0f);
  EXPECT_EQ(s->hru_sep_bz_thk_mm(1), 20.0f);
  struct Case {
    // A pointer to member lets one loop check a different state array in each case.
    Array1<float> State::*member;
    float expected;
  };
  for (const Case& c : std::vector<Case>{{&State::hru_sep_bod_decay, 9.33f},
                                         {&State::hru_sep_bio_yield, 0.42f},
                                         {&State::hru_sep_mortality, 0.025f},
                                         {&State::hru_sep_respiration, 0.0156f},
                                         {&State::hru_sep_slough_coef, 4e-8f},
                                         {&State::hru_sep_slough_exp, 1.5f},
                                         {&State::hru_sep_nitrif, 0.086f},
                                         {&State::hru_sep_denitrif, 0.00432f}})
    EXPECT_FLOAT_EQ((s.get()->*c.member)(1), c.expected);
}

TEST_F(SepticFile, NoRecordGivesNoSystem) {
  // The first case is complete except for record 0; the second has no value lines at all.
  for (const std::vector<std::string>& lines : {std::vector<std::string>{"0", "1998", "1", "4.0", "40.0"},
                                                std::vector<std::string>{}}) {
    // A fresh state for each case, so that nothing read in the previous one can satisfy the
    // checks.
    SetUp();
    read(lines);
    EXPECT_EQ(s->hru_sep_status(1), 0);
    EXPECT_EQ(s->hru_sep_hlr_mm(1), 0.0f);
    // Without a record even the biozone depth stays 0, where a system with a record would get 500
    // mm.
    EXPECT_EQ(s->hru_sep_bz_depth_mm(1), 0.0f);
  }
}

TEST_F(SepticFile, AnOperatingSystemWithoutDrainFieldOrRecordIsAnInputError) {
  struct Case {
    // File line whose value is replaced; error_line is the line the error must report.
    int line;
    std::string value;
    int error_line;
  };
  // The drain field area is the divisor of the loading rate, so an active system cannot have 0
  // there.
  for (const Case& c : std::vector<Case>{{6, "0.0", 6}, {2, "7", 2}}) {
    SetUp();
    std::vector<std::string> lines = septic_lines();
    lines[static_cast<std::size_t>(c.line - 2)] = c.value;
    const InputError e = testing::input_error_of([&] { read(lines); });
    EXPECT_EQ(e.file(), "test.sep");
    EXPECT_EQ(e.line(), c.error_line);
  }
  // A system that is not operating needs no drain field.
  SetUp();
  std::vector<std::string> lines = septic_lines();
  lines[4 - 2] = "0";
  lines[6 - 2] = "0.0";
  read(lines);
  EXPECT_EQ(s->hru_sep_hlr_mm(1), 0.0f);
}

}  // namespace
}  // namespace zelm
