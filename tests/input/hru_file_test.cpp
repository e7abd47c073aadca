// The HRU general file and the HRU override file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/subbasin_readers.hpp"
#include "hru_fixture.hpp"

namespace zelm {
namespace {

using testing::input_error_of;
using testing::reader_state;
using testing::value_file;

// Lines 2 to 39 of a general file; "" marks a text line.
std::vector<std::string> general_lines() {
  std::vector<std::string> v(38, "0.0");
  // value_file turns an empty entry into a label line, which keeps the values after it on their
  // own line numbers.
  for (int line : {18, 25, 26, 27}) v[static_cast<std::size_t>(line - 2)] = "";
  v[0] = "0.25";  // share
  v[1] = "22.128";
  v[2] = "0.05";
  return v;
}

class HruFile : public ::testing::Test {
 protected:
  void SetUp() override {
    s = reader_state();
    s->current_subbasin = 2;
    s->current_hru = 2;
    // With the share of 0.25 from general_lines this gives 1 km2, or 100 ha, the area on which the
    // pothole volumes below rest.
    s->sub_area_km2(2) = 4.0f;
    s->bsn_impervious_depth_mm = 6000.0f;
    s->hru_esco(2) = 0.8f;  // the basin values, copied by the basin reader
    s->hru_epco(2) = 0.9f;
  }
  void read(const std::vector<std::string>& lines) {
    testing::read_text(*s, FileRole::hru_general_file, read_hru_file, value_file(lines), "test.hru");
  }
  std::unique_ptr<State> s;
};

TEST_F(HruFile, EightLinesGiveTheDefaults) {
  std::vector<std::string> lines = general_lines();
  lines.resize(7);
  read(lines);
  EXPECT_EQ(s->hru_canopy_max_mm(2), 0.0f);
  EXPECT_EQ(s->hru_esco(2), 0.8f);
  EXPECT_EQ(s->hru_epco(2), 0.9f);
  EXPECT_EQ(s->hru_buffer_width_m(2), 35.0f);
  EXPECT_EQ(s->hru_cm1_env_exp(2), 1.0f);
  EXPECT_EQ(s->hru_cm1_partition_mult(2), 1.0f);
  EXPECT_EQ(s->hru_cm1_decay_rate(2), 0.055f);
  EXPECT_EQ(s->hru_impervious_depth_mm(2), 6000.0f);
  EXPECT_EQ(s->hru_lat_slope_len_m(2), 22.128f);
  EXPECT_EQ(s->pot_ksat_mmhr(2), -1.0f);
  EXPECT_EQ(s->pot_volume_mm(2), 0.0f);
  // Areas from the subbasin's area and the share; the USLE length term is 1 at 22.128 m.
  EXPECT_FLOAT_EQ(s->hru_area_km2(2), 1.0f);
  EXPECT_FLOAT_EQ(s->hru_area_ha(2), 100.0f);
  // The slope of 0.05 is a tangent, so the sine is taken through its angle: 0.04994. The terms are
  // then 0.163 + 0.228 + 0.065 = 0.456, which the plain number below checks apart from the
  // formula.
  const double sine = std::sin(std::atan(0.05));
  EXPECT_NEAR(s->hru_usle_ls(2), 65.41 * sine * sine + 4.56 * sine + 0.065, 1e-5);
  EXPECT_NEAR(s->hru_usle_ls(2), 0.456, 1e-3);
}

TEST_F(HruFile, ValuesAndTheirDefaults) {
  struct Case {
    int line;
    std::string value;
    Array1<float> State::*member;
    float expected;
  };
  const std::vector<Case> cases = {
      {2, "0.0", &State::hru_sub_frac, 1e-7f},
      {3, "-1.0", &State::hru_slope_len_m, 50.0f},
      {4, "2.0", &State::hru_slope, 1.0f},
      {4, "0.0", &State::hru_slope, 0.0001f},
      {7, "500.0", &State::hru_latgw_sed_conc, 0.5f},
      {8, "40.0", &State::hru_lat_slope_len_m, 40.0f},
      {10, "0.00005", &State::hru_esco, 0.8f},  // too small: the basin value stands
      {10, "0.5", &State::hru_esco, 0.5f},
      {11, "1.5", &State::hru_epco, 1.0f},
      {24, "2500.0", &State::hru_impervious_depth_mm, 2500.0f},
      {32, "0.07", &State::hru_cm1_decay_rate, 0.07f},
      {39, "3.0", &State::pot_ksat_mmhr, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // GoogleTest runs SetUp once per test, not per pass of this loop. Without a fresh store the
    // basin value of hru_esco, which a too small entry leaves standing, could be one written by an
    // earlier case.
    SetUp();
    std::vector<std::string> lines = general_lines();
    lines[static_cast<std::size_t>(c.line - 2)] = c.value;
    read(lines);
    // Index 2 is the current HRU of the fixture; the member pointer picks the array that the case
    // is about.
    EXPECT_FLOAT_EQ((s.get()->*c.member)(2), c.expected);
  }
}

TEST_F(HruFile, ThePotholeStartsWithItsWaterAndSediment) {
  std::vector<std::string> lines = general_lines();
  lines[19 - 2] = "5.0";    // largest tile outflow, mm
  lines[20 - 2] = "80.0";   // capacity, mm
  lines[21 - 2] = "20.0";   // water, mm
  lines[22 - 2] = "300.0";  // sediment, mg/L
  read(lines);
  // An HRU of 100 ha: 1 mm is 1000 m3. The water stays in mm, the unit the pothole routes.
  EXPECT_FLOAT_EQ(s->pot_volume_mm(2), 20.0f);
  // 20 mm over 100 ha is 20000 m3; at 300 mg/L, or 300 g per m3, it holds 6,000,000 g = 6 t. All
  // of it starts as clay, so silt stays 0.
  EXPECT_FLOAT_EQ(s->pot_sed_t(2), 6.0f);
  EXPECT_FLOAT_EQ(s->pot_clay_t(2), 6.0f);
  EXPECT_FLOAT_EQ(s->pot_vol_max_m3(2), 80000.0f);
  EXPECT_FLOAT_EQ(s->pot_tile_cap_m3(2), 5000.0f);
  EXPECT_EQ(s->pot_silt_t(2), 0.0f);
}

TEST_F(HruFile, AMissingMandatoryLineOrAnUnreadableValueNamesTheFileAndLine) {
  std::vector<std::string> short_file = general_lines();
  short_file.resize(6);
  std::vector<std::string> bad = general_lines();
  // A number followed by other characters must be refused as a whole, not read as 0.1.
  bad[5 - 2] = "0.1x";
  for (const auto& [lines, line] : std::vector<std::pair<std::vector<std::string>, int>>{{short_file, 8}, {bad, 5}}) {
    SetUp();
    const InputError e = input_error_of([&] { read(lines); });
    EXPECT_EQ(e.file(), "test.hru");
    EXPECT_EQ(e.line(), line);
  }
}

TEST(HruOverrideFile, TheLastCompleteBlockStands) {
  struct Case {
    const char* what;
    std::string text;
    float radius, depstor;
  };
  // A block is a title and six values, the first being the radius and the last the depstor.
  // Checking both ends shows that a block was taken over whole.
  const std::string block1 = testing::value_file({"25.0", "15000.0", "10.0", "1.0", "1.5", "3.0"});
  const std::string block2 = testing::value_file({"30.0", "12000.0", "12.0", "2.0", "2.5", "4.0"});
  // The cut after 60 characters leaves the second block its title, the complete 30.0 and only the
  // first digit of 12000.0. The radius of 30.0 has then been readable, yet 25.0 must stand: values
  // of an unfinished block may not replace those of a finished one.
  const std::vector<Case> cases = {
      {"one block", block1, 25.0f, 3.0f},
      {"two blocks", block1 + block2, 30.0f, 4.0f},
      {"an incomplete second block", block1 + block2.substr(0, 60), 25.0f, 3.0f},
      {"an empty file", "", 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case, since the empty file is expected to leave zeros.
    auto s = reader_state();
    testing::read_text(*s, FileRole::hru_override_file, read_hru_override_file, c.text, "test.ovr");
    EXPECT_EQ(s->hru_drain_radius_mm(1), c.radius);
    EXPECT_EQ(s->hru_depstor_mm(1), c.depstor);
  }
}

}  // namespace
}  // namespace zelm
