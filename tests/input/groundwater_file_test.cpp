// The groundwater file: aquifer settings, their defaults and the daily factors derived.
#include <gtest/gtest.h>

#include <cmath>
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
  EXPECT_FLOAT_EQ(s->hru_sa_no3_decay(1), std::exp(-0.693f / 365.0f));
  EXPECT_EQ(s->hru_da_alpha_fact(1), 1.0f);
  EXPECT_FLOAT_EQ(s->hru_gw_alpha_fact(1), std::exp(-0.048f));
  EXPECT_FLOAT_EQ(s->hru_gw_delay_fact(1), std::exp(-1.0f / (31.0f + 1e-6f)));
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
      {"a delay of 0 becomes 0.1 day", 4, "0.0", &State::hru_gw_delay_fact, std::exp(-1.0f / 0.100001f)},
      {"5 mg/L of nitrate over 1000 mm", 12, "5.0", &State::hru_sa_no3_kgha, 50.0f},
      {"a half-life of 0.693 days", 14, "0.693", &State::hru_sa_no3_decay, std::exp(-1.0f)},
      {"no half-life: the basin's", 14, "0.0", &State::hru_sa_no3_decay, std::exp(-0.693f / 5.0f)},
      {"a deep recession constant", 17, "0.01", &State::hru_da_alpha_fact, std::exp(-0.01f)},
      {"organic N below 1e-6 is none", 15, "0.0000005", &State::hru_latgw_orgn_mgl, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = reader_state();
    s->bsn_sa_no3_half_life_day = 5.0f;
    std::vector<std::string> lines = groundwater_lines();
    lines[static_cast<std::size_t>(c.line - 2)] = c.value;
    read_groundwater(*s, lines);
    EXPECT_NEAR((s.get()->*c.member)(1), c.expected, 1e-6f * std::max(1.0f, c.expected));
  }
  EXPECT_NEAR(std::exp(-1.0f / 0.100001f), 0.0000454f, 1e-7f);
}

TEST(GroundwaterFile, TheSubbasinsChannelKeepsTheRevapOfItsLastHru) {
  auto s = reader_state();
  s->current_subbasin = 2;
  for (const char* revap : {"0.02", "0.2"}) {
    std::vector<std::string> lines = groundwater_lines();
    lines[7 - 2] = revap;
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
