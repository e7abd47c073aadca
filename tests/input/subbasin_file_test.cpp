// The subbasin file: the HRU numbering over the subbasins, the HRU readers in their order,
// the subbasin sums and defaults, the band check, retention irrigation and the delivery ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "cio_fixture.hpp"
#include "hru_fixture.hpp"
#include "input/subbasin_readers.hpp"
#include "weather/weather.hpp"

namespace zelm {
namespace {

using testing::input_error_of;
using testing::RunDir;

// Pads the given values with zeros to the ten bands of a line, so a test names just the leading
// ones. More than ten values would be cut off.
std::string bands(const std::vector<std::string>& v) {
  std::vector<std::string> all = v;
  all.resize(10, "0.0");
  return testing::fields(all, 8) + "\n";
}

// The names and the class of one HRU line.
struct HruLine {
  // These names belong to files that SetUp writes, so a default HRU line can be read as it stands.
  std::string general = "a.hru", management = "a.mgt", soil = "a.sol", chemistry = "a.chm", groundwater = "a.gw";
  // Blank means that the HRU has no such file. That is accepted for these three, whereas a blank
  // soil file name is an input error.
  std::string practice, septic, override_file;
  int landscape = 0;
  // Lays the line out in fixed columns: eight names of 13 characters, then the landscape class in
  // 6, 110 in all. The order of the pointers is the order of the columns, and a name longer than
  // 13 characters would be cut.
  std::string text() const {
    std::string t;
    for (const std::string* n : {&general, &management, &soil, &chemistry, &groundwater, &practice, &septic,
                                 &override_file}) {
      std::string f = *n;
      f.resize(13, ' ');
      t += f;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", landscape);
    return t + buf + "\n";
  }
};

// An HRU line of the default files with some of them replaced.
HruLine hru_with(std::initializer_list<std::pair<std::string HruLine::*, std::string>> names, int landscape = 0) {
  HruLine h;
  // A pointer to member picks the field to replace, so a test states just the names that differ
  // from the defaults.
  for (const auto& [member, name] : names) h.*member = name;
  h.landscape = landscape;
  return h;
}

// Most of the fields are text instead of numbers, which lets a test put in something unreadable
// such as 40.x.
struct SubbasinFile {
  std::string area = "2.0", line3 = "Climate in subbasin", lat = "0.0";
  std::string band_frac = bands({});
  std::string band_snow = bands({});
  std::string precip_lapse = "0.0", snow = "0.0", trib_len = "2.0";
  std::string slope = "0.01", manning = "0.05", co2 = "0.0";
  std::string line34 = "Climate Change";
  std::string precip_gauge = "1";
  std::string generator = "test.wgn";
  std::vector<HruLine> hrus = {HruLine()};
  int count = -1;  // the HRU count of line 53; -1: the number of HRU lines

  std::string text() const {
    using testing::value;
    std::string t = "Subbasin of a test\n" + value(area) + line3 + "\n" + "Weather:\n" + value(lat) + value("300.0");
    t += value(precip_gauge);
    for (int k = 0; k < 4; ++k) t += value("1");
    t += generator + "        | generator\n" + value("0") + "Bands:\n  elevations:\n" + bands({}) + "  fractions:\n" +
         band_frac + "  snow:\n" + band_snow + value(precip_lapse) + value("0.0") + value(snow) + "Tributary:\n" +
         value(trib_len) + value(slope) + value("3.0") + value("0.5") + value(manning) + "Ponds:\n" +
         "test.pnd        | ponds\n" + "Water use:\n" + "test.wus        | water use\n" + line34 + "\n" + value(co2);
    for (int k = 0; k < 8; ++k) t += "  adjustment:\n" + testing::fields({"0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}, 8) + "\n";
    // A count set by the test may disagree with the HRU lines that follow, which is how a file
    // that ends too early is made.
    t += "HRUs:\n" + value(std::to_string(count >= 0 ? count : static_cast<int>(hrus.size())));
    for (int k = 0; k < 8; ++k) t += "  label\n";
    for (const HruLine& h : hrus) t += h.text();
    return t;
  }
};

const std::string groundwater = testing::value_file({"500.0", "1000.0", "31.0", "0.048", "0.0", "0.02", "1.0", "0.05"});
// The first value is the HRU's share of the subbasin: 0.5 of the default 2.0 km2 gives 1 km2.
// Tests that need other shares write a.hru again.
const std::string general = testing::value_file({"0.5", "50.0", "0.05", "0.1", "0.0", "0.0", "0.0"});

class Subbasin : public ::testing::Test {
 protected:
  // Builds a fresh state and writes the default files. Tests with several cases call it again to
  // drop what the case before left in the state, so their own settings and memory outputs must
  // come after that call. The directory lives on, and with it the extra files a test has written.
  void SetUp() override {
    // Five HRU slots are just enough for the numbering test, and a file with six HRUs runs out of
    // them. Eight hydrographs leave room for a command slot that differs from the subbasin number.
    s = testing::reader_state({.subbasins = 2, .hrus = 5, .groups = 4, .hydrographs = 8});
    s->files.set_directory(dir.path().string());
    init_random_streams(*s);
    // These basin values are set apart from zero so that the tests can see them arrive where a
    // subbasin or HRU gives none of its own.
    s->bsn_cn_coef = 0.8f;
    s->bsn_melt_max = 4.5f;
    s->bsn_drain_spacing_mm = 20000.0f;
    s->plt_class(2) = 4;
    s->plt_max_root_depth_m(2) = 1.3f;
    dir.write("a.hru", general);
    dir.write("a.mgt", testing::ManagementHeader().text() + "  5  1           1    2          1700.00000\n");
    dir.write("a.sol", testing::SoilFile().text());
    dir.write("a.chm", " Soil chemistry\n Initial concentrations\n Layer values:\n" + testing::layer_row({"6.00", "3.00"}));
    dir.write("a.gw", groundwater);
    dir.write("test.wgn", testing::Station().text());
  }

  // Reads one subbasin the way a run would: the file is opened under its role, the current
  // subbasin and command slot are set, and then the reader is called. If the reader throws, the
  // HRU total stays as it was.
  void read(int sub, const SubbasinFile& f, int slot = 0) {
    dir.write("sub.sub", f.text());
    s->files.open_named_input(FileRole::subbasin_file, 0, "sub.sub", {"fig.fig", 2});
    s->current_subbasin = sub;
    s->current_command_slot = slot;
    s->sub_gis(sub) = 1000 + sub;
    read_subbasin_file(*s);
    // The next subbasin's HRUs are numbered on from this total. A test that reads into the same
    // state again sets it back to 0.
    s->hru_total += s->sub_hru_count(sub);
  }

  RunDir dir{"subbasin"};
  std::unique_ptr<State> s;
};

TEST_F(Subbasin, HrusAreNumberedOnOverTheSubbasins) {
  SubbasinFile first;
  first.hrus = {HruLine(), HruLine()};
  first.band_snow = bands({"5.0", "7.0"});
  first.snow = "12.0";
  SubbasinFile second;
  second.hrus = {HruLine(), HruLine(), HruLine()};
  second.trib_len = "4.5";
  read(1, first);
  read(2, second);
  EXPECT_EQ(s->hru_total, 5);
  // The first subbasin holds HRUs 1 and 2, so the second starts at 2 + 1 = 3.
  EXPECT_EQ(s->sub_first_hru(1), 1);
  EXPECT_EQ(s->sub_first_hru(2), 3);
  const int subbasin[] = {1, 1, 2, 2, 2}, seq[] = {1, 2, 1, 2, 3};
  for (int j = 1; j <= 5; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(s->hru_subbasin(j), subbasin[j - 1]);
    EXPECT_EQ(s->hru_sub_seq(j), seq[j - 1]);
    EXPECT_EQ(s->hru_sub_gis(j), 1000 + subbasin[j - 1]);
    // Every HRU has its profile, schedule, aquifer and generator start-up values.
    EXPECT_EQ(s->hru_layer_count(j), 3);
    // The count is one more than the single operation line of a.mgt.
    EXPECT_EQ(s->hru_op_count(j), 2);
    EXPECT_EQ(s->hru_sa_st(j), 500.0f);
    EXPECT_EQ(s->sol_tmp(1, j), 17.5f);
    EXPECT_FLOAT_EQ(s->hru_area_km2(j), 1.0f);
  }
  // Band 2 of HRU 2 shows that the subbasin's band snow reaches its later HRUs too, not just the
  // first.
  EXPECT_EQ(s->hru_band_sno(2, 2), 7.0f);
  EXPECT_EQ(s->hru_sno(1), 12.0f);
  // HRU 3 belongs to the second subbasin, whose file gives no snow; the 12 of the first must not
  // carry over.
  EXPECT_EQ(s->hru_sno(3), 0.0f);
  EXPECT_EQ(s->hru_trib_len_km(5), 4.5f);
  // Two subbasins of 2.0 km2 each.
  EXPECT_FLOAT_EQ(s->wshd_area_km2, 4.0f);
  EXPECT_FLOAT_EQ(s->wgn_tmp_mx_mean(7, 2), 25.0f);
}

TEST_F(Subbasin, TheHruFilesAreReadInTheirOrder) {
  // The septic file comes first, so the soil is split at its biozone; the chemistry comes
  // before the soil, so its concentrations move with the layers; the management file comes
  // before the soil, so the rooting depth is that of the land cover; the override file's
  // drain spacing of 0 takes the basin's.
  dir.write("a.sep", testing::value_file({"1", "2000", "1", "4.0", "40.0", "0", "500.0", "20.0"}));
  // The second value is the drain spacing. The two files differ in it alone: 0.0 falls back to the
  // basin's 20000, while 15000.0 is kept.
  dir.write("a.ovr", testing::value_file({"25.0", "0.0", "10.0", "1.0", "1.5", "3.0"}));
  dir.write("b.ovr", testing::value_file({"25.0", "15000.0", "10.0", "1.0", "1.5", "3.0"}));
  s->sep_flow_per_capita(1) = 0.227f;
  SubbasinFile f;
  // The name is given in capitals although the file was written in lower case, so the reader has
  // to convert it before opening. HRU 2 has no septic file and serves as the contrast.
  f.hrus = {hru_with({{&HruLine::septic, "a.sep"}, {&HruLine::override_file, "A.OVR"}}), hru_with({{&HruLine::override_file, "b.ovr"}})};
  read(1, f);
  EXPECT_EQ(s->hru_sep_file_flag(1), 1);
  EXPECT_EQ(s->hru_sep_file_flag(2), 0);
  // Two file layers, the 10 mm top layer and two more from the biozone at 500 + 20 make five, with
  // bottoms at 10, 300, 500, 520 and 1000.
  ASSERT_EQ(s->hru_layer_count(1), 5);
  EXPECT_EQ(s->sol_depth_mm(4, 1), 520.0f);
  EXPECT_EQ(s->hru_sep_bz_layer(1), 4);
  EXPECT_EQ(s->sol_no3(3, 1), 3.0f);  // the second file layer, below 300 mm
  EXPECT_EQ(s->sol_no3(2, 1), 6.0f);
  EXPECT_EQ(s->hru_max_root_depth_mm(1), 1300.0f);
  EXPECT_EQ(s->hru_drain_spacing_mm(1), 20000.0f);
  EXPECT_EQ(s->hru_drain_spacing_mm(2), 15000.0f);
  EXPECT_EQ(s->hru_drain_radius_mm(2), 25.0f);
}

TEST_F(Subbasin, SumsOverTheHrus) {
  s->urb_impervious_frac(1) = 0.4f;
  s->urb_impervious_cn(1) = 98.0f;
  s->urb_code(1) = "URML";
  s->urb_code(2) = "UCOM";
  // This puts the second urban type's code on the basin's list of exempt codes.
  s->bsn_bmp_urban_codes(1) = "UCOM";
  testing::ManagementHeader urban;
  urban.urban_method = "1";
  urban.urban_type = "1";
  dir.write("u.mgt", urban.text());
  testing::ManagementHeader exempt = urban;
  exempt.urban_type = "2";
  dir.write("c.mgt", exempt.text());
  SubbasinFile f;
  f.area = "4.0";
  f.hrus = {hru_with({{&HruLine::management, "u.mgt"}}), hru_with({}, 1), hru_with({{&HruLine::management, "c.mgt"}})};
  // Replaces the default file so that three HRUs take 0.25 each of 4.0 km2, which is 1 km2 per
  // HRU.
  dir.write("a.hru", testing::value_file({"0.25", "50.0", "0.05", "0.1", "0.0", "0.0", "0.0"}));
  // Slot 5 differs from subbasin 2, so a sum stored under the wrong one of the two indexes is
  // noticed.
  read(2, f, 5);
  // Group 1 holds HRUs 1 and 3, group 2 HRU 2.
  EXPECT_FLOAT_EQ(s->grp_area_km2(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(s->grp_area_km2(2, 2), 1.0f);
  // One HRU of class 1 is enough to turn landscape routing on for its subbasin; subbasin 1 was not
  // read and stays at 0.
  EXPECT_EQ(s->sub_landscape_routing(2), 1);
  EXPECT_EQ(s->sub_landscape_routing(1), 0);
  // Curve numbers 81.2 (urban, blended), 70 and 70 at shares 0.25.
  EXPECT_NEAR(s->sub_cn2(2), 0.25f * (81.2f + 70.0f + 70.0f), 1e-4f);
  // Only the urban HRU whose code is not exempt goes to the stormwater basins.
  EXPECT_EQ(s->hru_urban_bmp_flag(1), 1);
  EXPECT_EQ(s->hru_urban_bmp_flag(3), 0);
  // One HRU of 1 km2 is 100 ha, of which the impervious fraction of 0.4 makes 40 ha.
  EXPECT_FLOAT_EQ(s->sub_bmp_urban_area_ha(2), 100.0f);
  EXPECT_FLOAT_EQ(s->sub_bmp_imperv_area_ha(2), 40.0f);
  // Both urban HRUs add their impervious area to the command's slot 5, not to slot 2.
  EXPECT_FLOAT_EQ(s->hyd_impervious_area_km2(5), 0.4f);
  EXPECT_EQ(s->hyd_impervious_area_km2(2), 0.0f);
}

// A subbasin that routes its landscape without a group file: each HRU's share in its group
// makes the group's area times the share the HRU's own area, so that the group sums carry the
// HRUs' whole yield. Three HRUs of 1 km2 (a quarter of the subbasin each): HRUs 1 and 3 are
// group 1 (2 km2, half each); HRU 2 is group 2, which the run-on spreads over all 3 km2 of
// HRUs, so its share is a third.
TEST_F(Subbasin, LandscapeGroupsShareOutTheirHrusAreas) {
  SubbasinFile f;
  f.area = "4.0";
  f.hrus = {hru_with({}), hru_with({}, 1), hru_with({})};
  dir.write("a.hru", testing::value_file({"0.25", "50.0", "0.05", "0.1", "0.0", "0.0", "0.0"}));
  read(2, f, 5);
  EXPECT_FLOAT_EQ(s->grp_hru_frac(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(s->grp_hru_frac(1, 3), 0.5f);
  EXPECT_FLOAT_EQ(s->grp_hru_frac(2, 2), 1.0f / 3.0f);
  // An HRU has no share in a group it is not a member of, so these pairs stay at 0.
  for (const auto& [g, j] : {std::pair{1, 2}, {2, 1}, {2, 3}}) EXPECT_EQ(s->grp_hru_frac(g, j), 0.0f) << g << " " << j;
}

TEST_F(Subbasin, SubbasinDefaults) {
  struct Case {
    std::string manning, area;
    float n, delivery;
  };
  // Manning's n is held between 0.005 and 0.7. The delivery ratio is 0.42 x area^-0.125: 1 km2
  // gives 0.42 itself, and 0.0001 km2 would give 0.42 x 10^0.5 = 1.33, which is cut to 0.9.
  const std::vector<Case> cases = {
      {"0.9", "1.0", 0.7f, 0.42f},
      {"0.003", "0.01", 0.005f, 0.7468774f},  // 0.42 x 0.01^-0.125 = 0.42 x 10^0.25
      {"0.05", "0.0001", 0.05f, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manning);
    SetUp();
    SubbasinFile f;
    f.manning = c.manning;
    f.area = c.area;
    f.slope = "0.0";
    read(1, f);
    EXPECT_FLOAT_EQ(s->rch_manning_n(1, 1), c.n);
    EXPECT_NEAR(s->sub_sed_delivery_ratio(1), c.delivery, 1e-5f);
    // A slope of 0 in the file is replaced by a small positive one, and the CO2 of 0 further down
    // by 330 ppm.
    EXPECT_FLOAT_EQ(s->rch_slope(1, 1), 0.0001f);
    EXPECT_FLOAT_EQ(s->sub_co2_ppm(1), 330.0f);
    EXPECT_FLOAT_EQ(s->sub_hargreaves_coef(1), 0.0023f);
    EXPECT_FLOAT_EQ(s->sub_cn_coef(1), 0.8f);
    EXPECT_EQ(s->sub_forecast_region(1), 1);
    // Band 10 is the last one, so the basin's melt factor has to reach the whole range of bands.
    EXPECT_EQ(s->sub_band_melt_max(10, 1), 4.5f);
  }
}

TEST_F(Subbasin, AnAreaOfZeroOrLessIsOneSquareKilometreForTheHrusToo) {
  testing::ManagementHeader urban;
  urban.urban_method = "1";
  urban.urban_type = "1";
  dir.write("u.mgt", urban.text());
  for (const char* area : {"0.0", "-3.0"}) {
    SCOPED_TRACE(area);
    // The urban values and the memory output belong to the state, so they follow SetUp. The file
    // u.mgt lies in the directory and needs writing just once.
    SetUp();
    s->urb_impervious_frac(1) = 0.4f;
    s->urb_code(1) = "URML";
    TextOutput& input_std = s->files.open_memory_output(FileRole::input_std, 0, "input.std");
    SubbasinFile f;
    f.area = area;
    f.hrus = {hru_with({{&HruLine::management, "u.mgt"}}), hru_with({}, 1)};  // shares 0.5 each
    read(1, f, 3);
    EXPECT_EQ(s->sub_area_km2(1), 1.0f);
    // Half of the replaced 1 km2, not of the 0 or -3 in the file. The figures below follow from
    // it: 50 ha urban, 0.4 x 50 = 20 ha impervious, which is 0.2 km2 in slot 3.
    EXPECT_FLOAT_EQ(s->hru_area_km2(1), 0.5f);
    EXPECT_FLOAT_EQ(s->hru_area_km2(2), 0.5f);
    EXPECT_FLOAT_EQ(s->grp_area_km2(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(s->grp_area_km2(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(s->sub_bmp_urban_area_ha(1), 50.0f);
    EXPECT_FLOAT_EQ(s->sub_bmp_imperv_area_ha(1), 20.0f);
    EXPECT_FLOAT_EQ(s->hyd_impervious_area_km2(3), 0.2f);
    EXPECT_FLOAT_EQ(s->wshd_area_km2, 1.0f);
    EXPECT_FLOAT_EQ(s->sub_sed_delivery_ratio(1), 0.42f);
    const std::string file = (dir.path() / "sub.sub").string();
    // The message shows the area as the file gave it, with the six decimals of std::to_string, for
    // example -3.000000.
    EXPECT_EQ(input_std.text(),
              " Subbasin area of 0 km2 or less in " + file + ", line 2: " + std::to_string(std::stof(area)) +
                  "; 1 km2 used\n");
  }
  // Without an "input.std" the default still applies.
  SetUp();
  // No memory output is opened this time, so the reader has nowhere to write its message and must
  // still go on.
  SubbasinFile f;
  f.area = "0.0";
  read(1, f);
  EXPECT_FLOAT_EQ(s->hru_area_km2(1), 0.5f);
}

TEST_F(Subbasin, TheAlternateLayoutGivesEveryBandTheSnowValuesOfLine3) {
  s->run_variant = 2;
  SubbasinFile f;
  // No blank separates 0.0015 from 0.90, so the values can be told apart by their column widths
  // alone.
  f.line3 = "  0.00150.90   6.500   2.000   1.000   0.500   0.800";  // F8.4, F4.2, 5F8.3
  read(1, f);
  EXPECT_FLOAT_EQ(s->sub_hargreaves_coef(1), 0.0015f);
  EXPECT_FLOAT_EQ(s->sub_cn_coef(1), 0.9f);
  // The first and the last band stand for the whole range.
  for (int b : {1, 10}) {
    EXPECT_FLOAT_EQ(s->sub_band_melt_max(b, 1), 6.5f);
    EXPECT_FLOAT_EQ(s->sub_band_melt_min(b, 1), 2.0f);
    EXPECT_FLOAT_EQ(s->sub_band_snowfall_tmp(b, 1), 1.0f);
    EXPECT_FLOAT_EQ(s->sub_band_melt_tmp(b, 1), 0.5f);
    EXPECT_FLOAT_EQ(s->sub_band_pack_lag(b, 1), 0.8f);
  }
}

TEST_F(Subbasin, BandFractionsThatDoNotAddUpAreReported) {
  struct Case {
    std::string fractions;
    bool reported;
  };
  // Fractions that sum to 0.5 are reported and a sum of 1 is not. Ten zeros mean that no bands are
  // in use, so they are not reported either.
  const std::vector<Case> cases = {
      {bands({"0.2", "0.3"}), true},
      {bands({}), false},
      {bands({"0.5", "0.5"}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fractions);
    SetUp();
    // The output has to be open before the read, since the message is written during it.
    TextOutput& input_std = s->files.open_memory_output(FileRole::input_std, 0, "input.std");
    SubbasinFile f;
    f.band_frac = c.fractions;
    read(2, f);
    EXPECT_EQ(input_std.text(),
              c.reported ? "ERROR: Elevation Band Fractions in Subbasin    2 do not add up to 100% of subbasin area!\n" : "");
  }
}

TEST_F(Subbasin, BandFractionsAreScaledToSumToOne) {
  // The bands' weather is weighted by the fractions: fractions of 0.2 and 0.3 would scale
  // the subbasin's temperature and precipitation by 0.5. A negative fraction ends the bands.
  const struct {
    std::string fractions;
    float first, second, third;
  } cases[] = {
      {bands({"0.2", "0.3"}), 0.4f, 0.6f, 0.0f},
      {bands({"0.6", "0.6"}), 0.5f, 0.5f, 0.0f},
      {bands({"0.3", "0.2", "-1.0", "0.5"}), 0.6f, 0.4f, -1.0f},
      {bands({}), 0.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fractions);
    SubbasinFile f;
    f.band_frac = c.fractions;
    read(1, f);
    // The cases share one state. Without this the next read would put its HRU at number 2 instead
    // of 1.
    s->hru_total = 0;
    EXPECT_NEAR(s->sub_band_frac(1, 1), c.first, 1e-6f);
    EXPECT_NEAR(s->sub_band_frac(2, 1), c.second, 1e-6f);
    EXPECT_NEAR(s->sub_band_frac(3, 1), c.third, 1e-6f);
  }
}

TEST_F(Subbasin, TheGaugeOfAMeasuredSeriesMustBeOneOfItsGauges) {
  // With two gauges, numbers 1 and 2 are valid for source 1, so 3 and 0 are refused. Source 2 is
  // not checked against the count, and there gauge 3 passes.
  s->run_precip_gage_count = 2;
  const struct {
    int source;
    const char* gauge;
    bool refused;
  } cases[] = {{1, "2", false}, {1, "3", true}, {1, "0", true}, {2, "3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gauge) + " of source " + std::to_string(c.source));
    s->run_precip_source = c.source;
    SubbasinFile f;
    f.precip_gauge = c.gauge;
    // When the read raises no error the result has line -1, which is what the accepted cases test
    // for.
    const InputError e = input_error_of([&] { read(1, f); });
    s->hru_total = 0;
    if (c.refused) {
      EXPECT_EQ(e.file(), (dir.path() / "sub.sub").string());
      EXPECT_EQ(e.line(), 7);
      EXPECT_NE(e.message().find(std::string("precipitation gauge ") + c.gauge), std::string::npos) << e.message();
    } else {
      EXPECT_EQ(e.line(), -1) << e.message();
    }
  }
}

// Measured wind is read only for the Penman-Monteith potential ET (method 1): a basin of another
// method may name a wind gauge it has no file for.
TEST_F(Subbasin, TheWindGaugeIsCheckedOnlyWhereWindIsRead) {
  s->run_wind_source = 1;
  // The default file names wind gauge 1, which can't exist with a count of 0, so the read fails
  // wherever the check is made.
  s->run_wind_gage_count = 0;
  for (const int method : {0, 1, 2, 3}) {
    SCOPED_TRACE(method);
    s->bsn_pet_method = method;
    const InputError e = input_error_of([&] { read(1, SubbasinFile()); });
    s->hru_total = 0;
    if (method == 1) {
      EXPECT_EQ(e.line(), 11);
      EXPECT_NE(e.message().find("wind speed gauge 1"), std::string::npos) << e.message();
    } else {
      EXPECT_EQ(e.line(), -1) << e.message();
    }
  }
}

TEST_F(Subbasin, Line34NamesABandFileUnlessBlankOrTheClimateChangeLabel) {
  dir.write("bands.sno", "Bands\n   2.500\n");
  s->bsn_snowfall_tmp = 1.0f;
  struct Case {
    std::string line34;
    float snowfall;
  };
  // A name with leading blanks and in capitals must still find bands.sno. The label and the blank
  // line leave the basin's 1.0 in place.
  for (const Case& c : std::vector<Case>{{"Climate Change", 1.0f}, {"", 1.0f}, {"  BANDS.SNO", 2.5f}}) {
    SCOPED_TRACE(c.line34);
    // Clears what the previous case stored, so a value that was not written again can't pass.
    s->sub_band_snowfall_tmp(1, 1) = 0.0f;
    SubbasinFile f;
    f.line34 = c.line34;
    read(1, f);
    s->hru_total = 0;
    EXPECT_EQ(s->sub_band_snowfall_tmp(1, 1), c.snowfall);
  }
}

TEST_F(Subbasin, ThePrecipitationLapseRateIsPerWetDay) {
  SubbasinFile f;
  f.precip_lapse = "120.0";
  read(1, f);
  // The test station is wet on a third of the days (0.2 / (1 - 0.6 + 0.2)): 122 of 366.
  EXPECT_NEAR(s->wgn_wet_days_annual(1), 122.0f, 1e-4f);
  EXPECT_NEAR(s->sub_precip_lapse(1), 0.9836066f, 1e-6f);  // 120 mm/km over 122 wet days
}

TEST_F(Subbasin, RetentionIrrigationReachesDeepPermeableFlatUrbanHrus) {
  s->bmp_ri_count(1) = 1;  // as the pond and stormwater files leave it
  s->bmp_ri_excluded_count(1) = 1;
  s->bmp_ri_excluded_codes(1, 1) = "UCOM";
  s->urb_code(1) = "URML";
  s->urb_code(2) = "UCOM";
  s->urb_impervious_frac(1) = 0.3f;
  testing::ManagementHeader urban;
  urban.urban_type = "1";
  dir.write("u.mgt", urban.text());
  testing::ManagementHeader excluded = urban;
  excluded.urban_type = "2";
  dir.write("c.mgt", excluded.text());
  // Differs from the default general file in the third value alone, the slope: 0.2 instead of
  // 0.05.
  dir.write("steep.hru", testing::value_file({"0.5", "50.0", "0.2", "0.1", "0.0", "0.0", "0.0"}));
  SubbasinFile f;
  f.hrus = {hru_with({{&HruLine::management, "u.mgt"}}), hru_with({{&HruLine::general, "steep.hru"}, {&HruLine::management, "u.mgt"}}),
            hru_with({{&HruLine::management, "c.mgt"}}), HruLine()};
  read(1, f);
  // HRU 1 meets the conditions. HRU 2 is too steep, HRU 3 has the excluded code UCOM, and HRU 4
  // uses the default management file, which is not urban.
  const int expected[] = {1, 0, 0, 0};
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(s->hru_ri_irrigated(j), expected[j - 1]) << j;
  // The irrigated area is the pervious part of HRU 1: 1 - 0.3 of its 1 km2.
  EXPECT_FLOAT_EQ(s->bmp_ri_irr_area_km2(1), 0.7f * 1.0f);
}

TEST_F(Subbasin, FaultsAreInputErrorsNamingTheFileAndLine) {
  struct Case {
    const char* what;
    SubbasinFile file;
    std::string in_file;
    int line;
    const char* says;
    std::vector<std::pair<std::string, std::string>> files = {};  // written for the case
  };
  SubbasinFile too_many;
  too_many.hrus = std::vector<HruLine>(6);
  SubbasinFile missing_septic;
  missing_septic.hrus = {hru_with({{&HruLine::septic, "none.sep"}})};
  SubbasinFile short_file;
  short_file.hrus = {HruLine()};
  short_file.count = 2;
  SubbasinFile blank_soil;
  blank_soil.hrus = {hru_with({{&HruLine::soil, ""}})};
  SubbasinFile bad_number;
  bad_number.lat = "40.x";
  SubbasinFile north_of_the_pole;
  north_of_the_pole.lat = "90.5";
  SubbasinFile south_of_the_pole;
  south_of_the_pole.lat = "-91.0";
  SubbasinFile far_station;
  far_station.generator = "far.wgn";
  testing::SoilFile level_bottoms, rising_bottom;
  // Bottoms must rise strictly from layer to layer: an equal one is refused just as a shallower
  // one is. The message counts file layers, so 800 is layer 3.
  level_bottoms.depths = {"300.00", "300.00"};
  rising_bottom.depths = {"300.00", "1000.00", "800.00"};
  // Wraps one HRU line in an otherwise default subbasin file, for faults that lie in one of the
  // HRU's own files.
  auto one_hru = [](const HruLine& h) {
    SubbasinFile f;
    f.hrus = {h};
    return f;
  };
  SubbasinFile bad_general;
  bad_general.hrus = {hru_with({{&HruLine::general, "missing.hru"}})};
  const std::vector<Case> cases = {
      {"more HRUs than counted", too_many, "sub.sub", 67, "HRUs"},
      {"a septic file that is not there", missing_septic, "none.sep", 0, "septic"},
      {"a missing HRU line", short_file, "sub.sub", 63, "end of file"},
      {"a blank soil file name", blank_soil, "sub.sub", 62, "blank file name"},
      {"an unreadable latitude", bad_number, "sub.sub", 5, "40.x"},
      {"a latitude above 90", north_of_the_pole, "sub.sub", 5, "latitude outside -90 to 90: 90.5"},
      {"a latitude below -90", south_of_the_pole, "sub.sub", 5, "latitude outside -90 to 90: -91"},
      {"a station latitude above 90", far_station, "far.wgn", 2, "latitude outside -90 to 90: 200",
       {{"far.wgn", testing::Station{.lat = 200.0f}.text()}}},
      {"two layers with one bottom", one_hru(hru_with({{&HruLine::soil, "bad.sol"}})), "bad.sol", 8,
       "not deeper than the layer above it: layer 2 at 300", {{"bad.sol", level_bottoms.text()}}},
      {"a layer bottom above the one before", one_hru(hru_with({{&HruLine::soil, "bad.sol"}})), "bad.sol", 8,
       "layer 3 at 800", {{"bad.sol", rising_bottom.text()}}},
      {"an operation in month 13", one_hru(hru_with({{&HruLine::management, "bad.mgt"}})), "bad.mgt", 31,
       "month outside 0 to 12: 13",
       {{"bad.mgt", testing::ManagementHeader().text() + " 13  0    0.500  3    1\n"}}},
      {"a practice in month 13", one_hru(hru_with({{&HruLine::practice, "bad.ops"}})), "bad.ops", 2,
       "month outside 0 to 12: 13", {{"bad.ops", "Practices\n 13  1     2001  6\n"}}},
      {"an HRU file that is not there reads empty", bad_general, "missing.hru", 1, "end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The case's files are written after SetUp. Two cases share the name bad.sol, so each has to
    // bring its own text.
    for (const auto& [name, text] : c.files) dir.write(name, text);
    const InputError e = input_error_of([&] { read(1, c.file); });
    // The error is expected to carry the full path of the file at fault, which may be one named by
    // the subbasin file instead of the subbasin file itself.
    EXPECT_EQ(e.file(), (dir.path() / c.in_file).string());
    EXPECT_EQ(e.line(), c.line);
    EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
  }
}

}  // namespace
}  // namespace zelm
