// The soil file: the layer count, the 10 mm top layer, the septic biozone split with every
// per-layer value moving with its layer, the rooting depth and the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/subbasin_readers.hpp"
#include "hru_fixture.hpp"

namespace zelm {
namespace {

using testing::fields;
using testing::input_error_of;
using testing::layer_row;
using testing::reader_state;
using testing::SoilFile;

// Copies the bottoms of layers 1 up to the HRU's layer count, so comparing the result with an
// expected vector checks the number of layers as well as their depths.
std::vector<float> bottoms(const State& s, int j) {
  std::vector<float> v;
  for (int k = 1; k <= s.hru_layer_count(j); ++k) v.push_back(s.sol_depth_mm(k, j));
  return v;
}

// Feeds the generated text to the soil reader under the name test.sol, which the error tests look
// for. State that the reader depends on, such as the biozone or the plant, has to be set before
// this call.
void read_soil(State& s, const SoilFile& f) {
  testing::read_text(s, FileRole::soil_file, read_soil_file, f.text(), "test.sol");
}

TEST(SoilFile, TopLayerAndBiozoneGiveTheProfiles) {
  struct Case {
    const char* what;
    std::vector<std::string> depths;
    int septic_status;
    float bz_top, bz_thickness;
    std::vector<float> expected;
    int biozone_layer;
  };
  // A biozone at 995 + 20 would end at 1015, under the 1000 mm profile, so its top becomes 1000 -
  // 20 = 980. The 25 mm profile ends above the biozone's 500 mm, so it grows by the 20 mm
  // thickness and the biozone fills 25 to 45.
  const std::vector<Case> cases = {
      {"two layers get a 10 mm top layer", {"300.00", "1000.00"}, 0, 0, 0, {10, 300, 1000}, 0},
      {"a 10 mm first layer gets none", {"10.00", "500.00"}, 0, 0, 0, {10, 500}, 0},
      {"a first depth of 0 gives ten layers", {"0.00"}, 0, 0, 0, std::vector<float>(10, 0.0f), 0},
      {"biozone 500 + 20", {"300.00", "1000.00"}, 1, 500, 20, {10, 300, 500, 520, 1000}, 4},
      {"biozone below the profile moves up", {"300.00", "1000.00"}, 1, 995, 20, {10, 300, 980, 1000}, 4},
      {"a shallow profile is deepened", {"25.00"}, 1, 500, 20, {10, 25, 45}, 3},
      {"a failing system splits too", {"300.00", "1000.00"}, 2, 500, 20, {10, 300, 500, 520, 1000}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The longest expected profile has ten layers, so 14 slots keep the size limit out of these
    // cases.
    auto s = reader_state({.layer_slots = 14});
    s->hru_sep_status(1) = c.septic_status;
    s->hru_sep_bz_depth_mm(1) = c.bz_top;
    s->hru_sep_bz_thk_mm(1) = c.bz_thickness;
    SoilFile f;
    f.depths = c.depths;
    read_soil(*s, f);
    EXPECT_EQ(bottoms(*s, 1), c.expected);
    EXPECT_EQ(s->hru_sep_bz_layer(1), c.biozone_layer);
  }
}

TEST(SoilFile, EveryLayerValueMovesWithItsLayer) {
  auto s = reader_state();
  // Concentrations of the soil chemistry file, read before the soil file, per file layer.
  s->sol_no3(1, 1) = 7.0f;
  s->sol_no3(2, 1) = 9.0f;
  s->sol_p_perc_coef(1, 1) = 11.0f;
  s->sol_p_perc_coef(2, 1) = 12.0f;
  s->sol_pst_kgha(1, 1, 1) = 0.5f;
  s->hru_sep_status(1) = 1;
  s->hru_sep_bz_depth_mm(1) = 500.0f;
  s->hru_sep_bz_thk_mm(1) = 20.0f;
  SoilFile f;
  // One value per file layer, and the two differ, so a value left behind by the split shows up in
  // the wrong layer.
  f.rows[4] = {"10.00", "30.00"};  // clay
  f.rows[2] = {"12.00", "3.00"};   // Ksat
  read_soil(*s, f);
  // Bottoms 10, 300, 500, 520, 1000: layers 1-2 come from file layer 1, 3-5 from file layer 2.
  const std::vector<float> clay = {10, 10, 30, 30, 30}, ksat = {12, 12, 3, 3, 3}, no3 = {7, 7, 9, 9, 9},
                           perc = {11, 11, 12, 12, 12};
  // A wrong count ends the test here, since the comparisons below presume five layers. The state
  // counts layers from 1 and the vectors from 0, hence k - 1.
  ASSERT_EQ(s->hru_layer_count(1), 5);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(s->sol_clay_pct(k, 1), clay[k - 1]);
    EXPECT_EQ(s->sol_ksat(k, 1), ksat[k - 1]);
    EXPECT_EQ(s->sol_no3(k, 1), no3[k - 1]);
    EXPECT_EQ(s->sol_p_perc_coef(k, 1), perc[k - 1]);
    EXPECT_NEAR(s->sol_org_n_pct(k, 1), 0.1f, 1e-6f);  // carbon 1.1 % / 11
  }
  // The value set for layer 1 before the read must still be there once the layers below it have
  // been moved.
  EXPECT_EQ(s->sol_pst_kgha(1, 1, 1), 0.5f);
}

TEST(SoilFile, AFifteenLayerProfileKeepsAllItsLayers) {
  auto s = reader_state({.layer_slots = 19});
  SoilFile f;
  f.depths.clear();
  for (int k = 1; k <= 15; ++k) f.depths.push_back(std::to_string(100 * k) + ".00");
  // The default clay values are dropped and file layer k gets k percent, so the clay tells which
  // file layer a profile layer came from.
  f.rows[4].clear();
  for (int k = 1; k <= 15; ++k) f.rows[4].push_back(std::to_string(k) + ".00");
  read_soil(*s, f);
  // Fifteen file layers plus the 10 mm top layer make 16. File layer k becomes layer k + 1, and
  // layer 1 is cut from file layer 1, so layer 2 has clay 1 and layer 16 has clay 15.
  ASSERT_EQ(s->hru_layer_count(1), 16);
  EXPECT_EQ(s->sol_depth_mm(16, 1), 1500.0f);
  EXPECT_EQ(s->sol_clay_pct(16, 1), 15.0f);
  EXPECT_EQ(s->sol_clay_pct(2, 1), 1.0f);
}

TEST(SoilFile, ProfilesThatDoNotFitAreInputErrors) {
  struct Case {
    const char* what;
    int slots, layers;
    int septic_status;
  };
  // Bottoms at 1000 mm steps: the biozone at 500 + 20 splits the second layer twice.
  const std::vector<Case> cases = {
      {"more than fifteen layers", 24, 16, 0},
      {"no room for the top layer", 4, 4, 0},
      {"no room for the biozone", 5, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The slots are chosen so that one limit fails per case. 24 slots would hold 16 layers and a
    // top layer, so the limit of fifteen refuses them; 4 + 1 = 5 layers exceed 4 slots; 3 + 1 + 2
    // = 6 layers exceed 5.
    auto s = reader_state({.layer_slots = c.slots});
    s->hru_sep_status(1) = c.septic_status;
    s->hru_sep_bz_depth_mm(1) = 500.0f;
    s->hru_sep_bz_thk_mm(1) = 20.0f;
    SoilFile f;
    f.depths.clear();
    for (int k = 1; k <= c.layers; ++k) f.depths.push_back(std::to_string(1000 * k) + ".00");
    const InputError e = input_error_of([&] { read_soil(*s, f); });
    EXPECT_EQ(e.file(), "test.sol");
    // The error points at the row of layer depths, whichever limit was exceeded.
    EXPECT_EQ(e.line(), 8);
    EXPECT_NE(e.message().find("soil layers"), std::string::npos) << e.message();
  }
}

TEST(SoilFile, RootingDepthIsBoundedByTheLandCover) {
  struct Case {
    std::string root;
    int plant;
    float expected;
  };
  const std::vector<Case> cases = {
      {"2000.00", 2, 1300.0f},  // the plant's 1.3 m is shallower
      {"0.00", 0, 1000.0f},     // no depth and no plant: the profile depth
      {"0.50", 2, 1300.0f},     // below 1 mm: the plant's depth
      {"800.00", 3, 800.0f},    // a plant of class 0 does not bound it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    auto s = reader_state();
    s->plt_class(2) = 5;
    s->plt_max_root_depth_m(2) = 1.3f;
    // Plant 3 is given a depth but no class. If its 0.2 m were applied, the file's 800 mm would
    // come out as 200.
    s->plt_max_root_depth_m(3) = 0.2f;
    s->hru_plant_id(1) = c.plant;
    SoilFile f;
    f.root = c.root;
    read_soil(*s, f);
    EXPECT_NEAR(s->hru_max_root_depth_mm(1), c.expected, 1e-3f);
  }
}

TEST(SoilFile, DefaultsOfConductivityDensityAlbedoAndResidue) {
  struct Case {
    std::string group;
    float ksat;
  };
  // A Ksat of 0 in the file asks for the value of the soil group; the letter X stands for no known
  // group and gets 10.
  for (const Case& c : std::vector<Case>{{"A", 50}, {"B", 20}, {"C", 5}, {"D", 2}, {"X", 10}}) {
    SCOPED_TRACE(c.group);
    auto s = reader_state();
    s->bsn_anion_excl_frac = 0.2f;
    s->hru_rsd_init_kgha(1) = 1200.0f;
    SoilFile f;
    f.group = c.group;
    f.rows[2] = {"0.00", "0.00"};  // Ksat
    f.rows[0] = {"0.00", "2.60"};  // bulk density
    f.albedo = "0.05";
    f.optional_rows = 0;
    read_soil(*s, f);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(s->sol_ksat(k, 1), c.ksat);
    // A density of 0 becomes 1.3 and one of 2.60 is lowered to 2.0. Layer 3 is the second file
    // layer, because the top layer pushed it down by one.
    EXPECT_EQ(s->sol_bulk_density(1, 1), 1.3f);
    EXPECT_EQ(s->sol_bulk_density(3, 1), 2.0f);
    EXPECT_EQ(s->sol_p_stable_rate_param(3, 1), 2.8f);
    EXPECT_EQ(s->hru_soil_albedo(1), 0.1f);
    // The basin's 0.2 set above must not replace this HRU's value.
    EXPECT_EQ(s->hru_anion_excl_frac(1), 0.5f);
    EXPECT_EQ(s->hru_crack_frac(1), 0.25f);
    EXPECT_EQ(s->sol_rsd(1, 1), 1200.0f);
    EXPECT_EQ(s->hru_soil_name(1).str(), "TESTSOIL");
  }
}

TEST(SoilFile, TheAlternateLayoutTakesTheTopLayersConductivityFromItsClay) {
  auto s = reader_state();
  s->run_variant = 2;
  SoilFile f;
  f.rows[4] = {"20.00", "40.00"};  // clay
  read_soil(*s, f);
  float expected = 0.0f;
  // The curve gives about 9.46 for 20 % clay, close to the file's 10 but far enough from it to
  // tell the two sources apart.
  texture_curve_value(20.0f, expected);
  EXPECT_FLOAT_EQ(s->sol_ksat(1, 1), expected);
  EXPECT_EQ(s->sol_ksat(2, 1), 10.0f);  // the file's layers keep theirs
  EXPECT_EQ(s->sol_ksat(3, 1), 10.0f);
}

TEST(SoilFile, AMissingLineOrAnUnreadableFieldNamesTheFileAndLine) {
  SoilFile f;
  std::string text = f.text();
  struct Case {
    const char* what;
    std::string text;
    int line;
  };
  std::string bad = text;
  // The replacement has the same length, so the columns after it stay put. If the fixture no
  // longer contained 1.40, find would return npos and replace would throw.
  bad.replace(bad.find("1.40"), 4, "1x40");
  const std::vector<Case> cases = {
      {"ends before the erodibility row", text.substr(0, text.find(" Layer value row          :        0.30")), 18},
      {"an unreadable bulk density", bad, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = reader_state();
    // The edited text goes to read_text directly, since read_soil builds its text from a SoilFile.
    const InputError e = input_error_of([&] {
      testing::read_text(*s, FileRole::soil_file, read_soil_file, c.text, "test.sol");
    });
    EXPECT_EQ(e.file(), "test.sol");
    EXPECT_EQ(e.line(), c.line);
  }
}

TEST(SoilLayerBoundary, SnapsToANearBottomOrSplitsTheDeeperLayer) {
  struct Case {
    float depth;
    std::vector<float> expected;
    int result;
  };
  // The result is the layer whose bottom is the boundary. For a depth below the profile it is one
  // past the last layer, here 3 + 1 = 4.
  const std::vector<Case> cases = {
      {305.0f, {10, 305, 1000}, 2},       // within 10 mm of a bottom: moved there
      {600.0f, {10, 300, 600, 1000}, 3},  // splits the layer below
      {1500.0f, {10, 300, 1000}, 4},      // below the profile: nothing changes
      {5.0f, {10, 5, 300, 1000}, 2},      // layer 1 is never split
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    auto s = reader_state();
    s->hru_layer_count(1) = 3;
    s->sol_depth_mm(1, 1) = 10.0f;
    s->sol_depth_mm(2, 1) = 300.0f;
    s->sol_depth_mm(3, 1) = 1000.0f;
    EXPECT_EQ(insert_soil_layer_boundary(*s, c.depth), c.result);
    EXPECT_EQ(bottoms(*s, 1), c.expected);
  }
}

TEST(SoilTextureCurve, ValuesOfTheCurve) {
  float v = 0.0f;
  texture_curve_value(20.0f, v);
  // The curve runs on 100 minus its argument: 12.7 x 80 / (80 + 40.05) + 1 = 9.46. At 100 that
  // difference is 0, the fraction vanishes and the constant 1 remains.
  EXPECT_NEAR(v, 12.7 * 80 / (80 + std::exp(3.69)) + 1, 1e-4);
  EXPECT_NEAR(v, 9.46f, 0.01f);
  texture_curve_value(100.0f, v);  // no room left to the curve
  EXPECT_NEAR(v, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace zelm
