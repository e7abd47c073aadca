// The groundwater file: aquifer settings, their defaults and the daily factors derived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/subbasin_readers.hpp"
#include "hru_fixture.hpp"

namespace zelm {
namespace {

using testing::reader_state;

// Lines 2 to 17.
std::vector<std::string> groundwater_lines() {
  return {"1000.0", "0.0", "31.0", "0.048", "0.0", "0.02", "1.0", "0.05", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0",
          "0.0", "0.0"};
}

void read_groundwater(State& s, std::vector<std::string> lines) {
  testing::read_text(s, FileRole::groundwater_file, read_groundwater_file, testing::value_file(lines), "test.gw");
}

TEST(GroundwaterFile, NineLinesGiveTheDefaults) {
  auto s = reader_state();
  s->bsn_sa_no3_half_life_day = 0.0f;
  std::vector<std::string> lines = groundwater_lines();
  lines.resize(8);
  read_groundwater(*s, lines);
  EXPECT_EQ(s->hru_da_st(1), 1000.0f);
  EXPECT_EQ(s->hru_sa_no3_kgha(1), 0.0f);
  EXPECT_FLOAT_EQ(s->hru_sa_no3_decay(1), 0.9981032f);  // exp(-0.693 / 365): a half-life of a year
  EXPECT_EQ(s->hru_da_alpha_fact(1), 1.0f);
  EXPECT_FLOAT_EQ(s->hru_gw_alpha_fact(1), 0.9531338f);  // exp(-0.048)
  EXPECT_FLOAT_EQ(s->hru_gw_delay_fact(1), 0.9682567f);  // exp(-1 / 31)
}

TEST(GroundwaterFile, Derivations) {
  struct Case {
    const char* what;
    int line;
    std::string value;
    Array1<float> State::*member;
    float expected;
  };
  const std::vector<Case> cases = {
      // exp(-1 / 0.100001); a delay left at 0 would give 0.
      {"a delay of 0 becomes 0.1 day", 4, "0.0", &State::hru_gw_delay_fact, 4.540447e-5f},
      {"5 mg/L of nitrate over 1000 mm", 12, "5.0", &State::hru_sa_no3_kgha, 50.0f},
      {"a half-life of 0.693 days", 14, "0.693", &State::hru_sa_no3_decay, 0.3678794f},  // exp(-1)
      {"no half-life: the basin's", 14, "0.0", &State::hru_sa_no3_decay, 0.8705762f},  // exp(-0.693 / 5)
      {"a deep recession constant", 17, "0.01", &State::hru_da_alpha_fact, 0.9900498f},  // exp(-0.01)
      {"organic N below 1e-6 is none", 15, "0.0000005", &State::hru_latgw_orgn_mgl, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = reader_state();
    s->bsn_sa_no3_half_life_day = 5.0f;
    std::vector<std::string> lines = groundwater_lines();
    lines[static_cast<std::size_t>(c.line - 2)] = c.value;
    read_groundwater(*s, lines);
    // The tolerance scales with the expected value, so that 4.54e-5 is not matched by 0. For an
    // expected 0 it is 0 too, and the match must be exact.
    EXPECT_NEAR((s.get()->*c.member)(1), c.expected, 2e-6f * c.expected);
  }
}

TEST(GroundwaterFile, TheSubbasinsChannelKeepsTheRevapOfItsLastHru) {
  auto s = reader_state();
  s->current_subbasin = 2;
  for (const char* revap : {"0.02", "0.2"}) {
    std::vector<std::string> lines = groundwater_lines();
    lines[7 - 2] = revap;
    // The fixture starts at HRU 1, so the two files are read for HRUs 2 and 3 into one store, and
    // the second overwrites the channel's 0.02.
    ++s->current_hru;
    read_groundwater(*s, lines);
  }
  EXPECT_FLOAT_EQ(s->rch_revap_coef(2), 0.2f);
  EXPECT_EQ(s->rch_revap_coef(1), 0.0f);
}

TEST(GroundwaterFile, AMissingMandatoryLineNamesTheFileAndLine) {
  auto s = reader_state();
  std::vector<std::string> lines = groundwater_lines();
  lines.resize(7);
  const InputError e = testing::input_error_of([&] { read_groundwater(*s, lines); });
  EXPECT_EQ(e.file(), "test.gw");
  EXPECT_EQ(e.line(), 9);
}

}  // namespace
}  // namespace zelm
