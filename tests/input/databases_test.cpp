// The plant, tillage, pesticide, fertiliser, urban and septic databases and the S-curve fitter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/reading.hpp"
#include "../support/small_store.hpp"
#include "../support/test_directory.hpp"
#include "input/s_curve.hpp"
#include "input/startup_readers.hpp"
#include "io/errors.hpp"
#include "io/file_name.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the fitter

TEST(SCurve, PassesThroughBothPointsAndRefusesPointsWithoutACurve) {
  // The curve should pass through (x1, y1) and (x2, y2). `fits` tells whether the fitter must
  // return true for that pair of points.
  struct Case {
    float y1, y2, x1, x2;
    bool fits;
  };
  const std::vector<Case> cases = {
      {0.05f, 0.95f, 0.15f, 0.50f, true}, {0.5f, 0.95f, 0.5f, 0.95f, true}, {0.39f, 0.45f, 330, 660, true},
      {0.95f, 0.05f, 0.15f, 0.50f, true},  // a falling curve is a curve too
      {1.0f, 0.95f, 0.15f, 0.50f, false},  // y = 1
      {0.0f, 0.95f, 0.15f, 0.50f, false},  // y = 0
      {0.05f, 0.95f, 0.0f, 0.50f, false},  // x = 0
      {0.05f, 0.95f, 0.5f, 0.50f, false},  // x1 = x2
      {0.05f, 1.2f, 0.15f, 0.50f, false}, {0.05f, NAN, 0.15f, 0.50f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.y1 << " " << c.y2 << " " << c.x1 << " " << c.x2);
    // Both start at 7, so the zero checks below prove that a refused fit writes the coefficients
    // rather than leaving them as they were.
    float a = 7, b = 7;
    ASSERT_EQ(fit_s_curve_coefficients(c.y1, c.y2, c.x1, c.x2, a, b), c.fits);
    if (c.fits) {
      // The x values run from 0.15 to 660, so both points are checked by the y they give back, not
      // by comparing coefficients.
      EXPECT_NEAR(s_curve_value(c.x1, a, b), c.y1, 1e-5 * std::max(1.0f, c.y1));
      EXPECT_NEAR(s_curve_value(c.x2, a, b), c.y2, 1e-5);
    } else {
      EXPECT_EQ(a, 0.0f);
      EXPECT_EQ(b, 0.0f);
    }
  }
}

// ---------------------------------------------------------------- a state for the readers

class Database : public ::testing::Test {
 protected:
  // The directory comes first because the tests read and write files by plain name in it. Six
  // records per table are enough for the small texts; tests that need more call make_state again.
  void SetUp() override {
    dir_.emplace("db");
    make_state(6);
  }
  // Released in the reverse order of SetUp, so the state and its files are gone before the
  // directory they were used in.
  void TearDown() override {
    s_.reset();
    dir_.reset();
  }

  // Every database holds records up to `highest`.
  void make_state(int highest) {
    // Replaces the whole store, so a test can call this between cases to drop what the last one
    // stored or left open. A reference taken from s() earlier dangles afterwards.
    ModelDimensions d = testing::unit_dimensions();
    d.plant_max_id = d.tillage_max_id = d.pesticide_max_id = d.fertilizer_max_id = d.urban_max_id = highest;
    d.septic_type_max_id = highest;
    s_ = testing::allocated_store(d);
    // The basin-wide residue decay that a plant record with 0 in that field falls back on; the
    // "residue decay from the basin" case expects this 0.05.
    s_->bsn_residue_decay_coef = 0.05f;
  }

  State& s() { return *s_; }

  // Hands `text` to `reader` as the file of the given role. `name` is the file name that an
  // InputError from the reader reports.
  void read(FileRole role, void (*reader)(State&), const std::string& text, const char* name = "db.dat") {
    testing::read_text(*s_, role, reader, text, name);
  }

  // Optional, so that SetUp and TearDown decide when the directory exists. It is declared before
  // the state, which keeps member destruction in the same order as TearDown.
  std::optional<testing::TestDirectory> dir_;
  std::unique_ptr<State> s_;
};

// ---------------------------------------------------------------- plants

// The five lines of a plant record; each line can be replaced.
struct Plant {
  // Record 3 of class 4. The single-record cases change one of these lines and look at number 3 in
  // the state.
  std::string l1 = "  3  CORN  4";
  // The fourth to seventh values are the two leaf-area points: 0.05 of the leaf area at 0.15 of
  // the heat units and 0.95 at 0.50. The first value, 39, also serves the CO2 curve as its point
  // at 330.
  std::string l2 = "  39.00  0.50  3.00  0.15  0.05  0.50  0.95  0.70  2.50  2.00";
  // The fifth to seventh values are the nitrogen fractions at emergence, half maturity and
  // maturity, and the last three are the phosphorus fractions. Both sets must fall from first to
  // last for a curve to exist.
  std::string l3 = "  25.00  8.00  0.0140  0.0016  0.0470  0.0177  0.0138  0.0048  0.0018  0.0014";
  // The seventh and eighth values give the second CO2 point: 45 at 660, used as 0.45. The fourth
  // and fifth give the stomatal decline, (1 - 0.75) / (4.00 - 1).
  std::string l4 = "  0.25  0.200  0.0070  4.00  0.75  8.00  660.00  45.00  0.05  0.00";
  std::string l5 = "   0.000    0   0.000   0.650   0.100   0.000   0.000";
  // A line replaced by an empty string still gets its newline, so a record is five lines long
  // whatever is edited and the next one starts where the reader expects it.
  std::string text() const { return l1 + "\n" + l2 + "\n" + l3 + "\n" + l4 + "\n" + l5 + "\n"; }
};

// Only the first line is built here; the other four keep the default values, so records made this
// way differ in number, code and class alone.
Plant plant(int number, const char* code, int cls = 4) {
  Plant p;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%3d  %s  %d", number, code, cls);
  p.l1 = buf;
  return p;
}

class PlantDatabase : public Database {
 protected:
  // The error tests expect this same "plant.dat" back from InputError.
  void read_plants(const std::string& text) {
    read(FileRole::plant_database, read_plant_database, text, "plant.dat");
  }
};

TEST_F(PlantDatabase, RecordsLandAtTheirOwnNumbers) {
  // Number 5 stands before number 2 in the text, so a reader that stored records in file order
  // would fail here.
  read_plants(plant(5, "CORN").text() + plant(2, "WWHT", 5).text());
  EXPECT_EQ(s().plt_code(5).str(), "CORN");
  EXPECT_EQ(s().plt_code(2).str(), "WWHT");
  EXPECT_EQ(s().plt_class(2), 5);
  // The numbers that the text skips keep their blank code and zero values.
  for (int k : {1, 3, 4, 6}) {
    EXPECT_TRUE(s().plt_code(k).blank()) << k;
    EXPECT_EQ(s().plt_rue(k), 0.0f) << k;
  }
  const State& st = s();
  EXPECT_FLOAT_EQ(st.plt_rue(5), 39.0f);
  EXPECT_FLOAT_EQ(st.plt_max_root_depth_m(5), 2.0f);
  EXPECT_FLOAT_EQ(st.plt_temp_base_c(5), 8.0f);
  EXPECT_FLOAT_EQ(st.plt_biomass_p_frac(3, 5), 0.0014f);
  EXPECT_FLOAT_EQ(st.plt_max_stomatal_conductance(5), 0.007f);
  EXPECT_FLOAT_EQ(st.plt_rue_vpd_decline(5), 8.0f);
  EXPECT_FLOAT_EQ(st.plt_light_extinction_coef(5), 0.65f);
  EXPECT_FLOAT_EQ(st.plt_dormancy_residue_frac(5), 0.1f);
  // The table holds the natural logarithm of the cover factor 0.200, not the factor itself.
  EXPECT_NEAR(st.plt_ln_min_usle_c(5), std::log(0.2), 1e-6);
  // The fraction 0.75 is reached at a deficit of 4.00, so the decline per unit above 1 is (1 -
  // 0.75) / (4.00 - 1) = 0.25 / 3.
  EXPECT_NEAR(st.plt_stomatal_vpd_decline(5), 0.25 / 3.0, 1e-7);
  // The reader closes its input when it is done, so nothing is left open under the role.
  EXPECT_EQ(s().files.find_input(FileRole::plant_database), nullptr);
}

TEST_F(PlantDatabase, RulesAndCurvesOfOneRecord) {
  // `edit` changes the default record before it is read, and `check` looks at what the reader made
  // of record 3.
  struct Case {
    const char* what;
    std::function<void(Plant&)> edit;
    std::function<void(const State&)> check;
  };
  // Several cases show a value being moved so that a curve or logarithm exists: half-maturity
  // nitrogen of 0.06 equal to emergence becomes 0.0599, a cover factor of 0 becomes 0.001 and one
  // of 1.5 becomes 1, whose logarithm is 0. A leaf area of 12 is cut to 10.
  const std::vector<Case> cases = {
      {"water surface", [](Plant& p) { p = plant(3, "WATR", 6); p.l2 = "  0.00  0.00  0.00  0.00  0.00  0.00  0.00  0.00  0.00  0.00"; },
       [](const State& s) {
         EXPECT_EQ(s.plt_code(3).str(), "WATR");
         EXPECT_EQ(s.plt_ln_min_usle_c(3), 0.0f);
         EXPECT_EQ(s.plt_lai_curve_coef1(3), 0.0f);
         EXPECT_EQ(s.plt_n_curve_coef2(3), 0.0f);
         EXPECT_EQ(s.plt_stomatal_vpd_decline(3), 0.0f);
       }},
      {"CO2 at 330 is read as 660",
       [](Plant& p) { p.l4 = "  0.25  0.200  0.0070  4.00  0.75  8.00  330.00  45.00  0.05  0.00"; },
       [](const State& s) {
         // The first point is fixed at 330, so a second point also at 330 would give two equal x
         // values and no curve. Moving it to 660 keeps both 0.39 and 0.45 on the curve.
         EXPECT_NEAR(s_curve_value(660, s.plt_co2_curve_coef1(3), s.plt_co2_curve_coef2(3)), 0.45, 1e-5);
         EXPECT_NEAR(s_curve_value(330, s.plt_co2_curve_coef1(3), s.plt_co2_curve_coef2(3)), 0.39, 1e-5);
       }},
      {"equal N fractions at emergence and half maturity",
       [](Plant& p) { p.l3 = "  25.00  8.00  0.0140  0.0016  0.06  0.06  0.02  0.0048  0.0018  0.0014"; },
       [](const State& s) { EXPECT_NEAR(s.plt_biomass_n_frac(2, 3), 0.0599, 1e-6); }},
      {"equal N fractions at half maturity and maturity",
       [](Plant& p) { p.l3 = "  25.00  8.00  0.0140  0.0016  0.05  0.03  0.03  0.0048  0.0018  0.0014"; },
       [](const State& s) {
         // Maturity equal to half maturity would put the middle point at 1, which has no curve.
         // The stored maturity fraction drops to three quarters of 0.03, which is 0.0225.
         EXPECT_NEAR(s.plt_biomass_n_frac(3, 3), 0.0225, 1e-7);
         const float d = 0.05f - 0.0225f;
         // The curve gives the share of the fall from emergence to maturity already made: 1 -
         // 0.0075 / 0.0275, about 0.727, at half the heat units.
         EXPECT_NEAR(s_curve_value(0.5, s.plt_n_curve_coef1(3), s.plt_n_curve_coef2(3)), 1 - (0.03 - 0.0225) / d, 1e-5);
       }},
      {"cover factor 0", [](Plant& p) { p.l4 = "  0.25  0.000  0.0070  4.00  0.75  8.00  660.00  45.00  0.05  0.00"; },
       [](const State& s) { EXPECT_NEAR(s.plt_ln_min_usle_c(3), std::log(0.001), 1e-5); }},
      {"cover factor 1.5", [](Plant& p) { p.l4 = "  0.25  1.500  0.0070  4.00  0.75  8.00  660.00  45.00  0.05  0.00"; },
       [](const State& s) { EXPECT_EQ(s.plt_ln_min_usle_c(3), 0.0f); }},
      {"leaf area 12", [](Plant& p) { p.l2 = "  39.00  0.50 12.00  0.15  0.05  0.50  0.95  0.70  2.50  2.00"; },
       [](const State& s) { EXPECT_FLOAT_EQ(s.plt_max_lai(3), 10.0f); }},
      {"tree biomass in t/ha with implied decimals",
       [](Plant& p) { p.l5 = "   0.300   30    1000   0.650   0.100"; },
       [](const State& s) {
         EXPECT_FLOAT_EQ(s.plt_tree_leaf_frac(3), 0.3f);
         EXPECT_EQ(s.plt_tree_years_to_maturity(3), 30);
         // The field says 1000 without a decimal point. Three implied decimals make it 1.000 t/ha,
         // stored as 1000 kg/ha.
         EXPECT_FLOAT_EQ(s.plt_tree_max_biomass_kgha(3), 1000.0f);
       }},
      {"line 5 defaults", [](Plant& p) { p.l5 = ""; },
       [](const State& s) {
         // The empty line leaves these fields at zero, and the reader then puts 0.65 and 1.0 in
         // their place.
         EXPECT_FLOAT_EQ(s.plt_light_extinction_coef(3), 0.65f);
         EXPECT_FLOAT_EQ(s.plt_dormancy_residue_frac(3), 1.0f);
       }},
      {"residue decay from the basin", [](Plant& p) { p.l4 = "  0.25  0.200  0.0070  4.00  0.75  8.00  660.00  45.00  0.00  0.00"; },
       [](const State& s) { EXPECT_FLOAT_EQ(s.plt_residue_decay_coef(3), 0.05f); }},
      {"an unreadable value zeroes the rest of its line only",
       [](Plant& p) { p.l2 = "  39.00  0.50  3.00  0.15  0.05  0.50  0.95  x.70  2.50  2.00"; },
       [](const State& s) {
         // Leaf area stands before the unreadable "x.70" and is kept. The decline point and root
         // depth, at or after it, become 0, while the temperature on the next line is read
         // normally.
         EXPECT_FLOAT_EQ(s.plt_max_lai(3), 3.0f);
         EXPECT_EQ(s.plt_lai_decline_phu_frac(3), 0.0f);
         EXPECT_EQ(s.plt_max_root_depth_m(3), 0.0f);
         EXPECT_FLOAT_EQ(s.plt_temp_opt_c(3), 25.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh state for each case; reading record 3 into a used one would mix the results of two
    // cases.
    make_state(6);
    Plant p;
    c.edit(p);
    read_plants(p.text());
    c.check(s());
  }
}

TEST_F(PlantDatabase, AnEndMarkerOrTheEndOfTheFileStopsTheDatabase) {
  // A record number of 0 after three records: the fourth is not read.
  read_plants(plant(1, "AGRL").text() + plant(2, "CORN").text() + plant(3, "SOYB").text() +
              plant(0, "FRST").text() + plant(4, "FRSD").text());
  // Records 1 to 3 stay stored when the 0 record ends the reading.
  EXPECT_EQ(s().plt_code(3).str(), "SOYB");
  EXPECT_TRUE(s().plt_code(4).blank());
  // A record cut off by the end of the file is dropped.
  make_state(6);
  Plant cut = plant(2, "CORN");
  read_plants(plant(1, "AGRL").text() + cut.l1 + "\n" + cut.l2 + "\n" + cut.l3 + "\n");
  EXPECT_EQ(s().plt_code(1).str(), "AGRL");
  EXPECT_TRUE(s().plt_code(2).blank());
  EXPECT_EQ(s().plt_rue(2), 0.0f);
}

TEST_F(PlantDatabase, RefusesRecordNumbersBeyondItsTablesAndPointsWithoutACurve) {
  struct Case {
    const char* what;
    Plant p;
    std::string in_message;
  };
  // Each case but the first is a valid record 3 that the lines below spoil in one place. They
  // address cases by position, so a case inserted here shifts those indices.
  std::vector<Case> cases = {
      {"record above the highest", plant(7, "CORN"), "plant database (1 to 6): 7"},
      {"leaf-area fraction of 1", plant(3, "CORN"), "leaf-area"},
      {"two heat-unit points alike", plant(3, "CORN"), "leaf-area"},
      {"no second CO2 concentration", plant(3, "CORN"), "CO2"},
      {"maturity N above emergence", plant(3, "CORN"), "nitrogen"},
      {"no P fractions", plant(3, "CORN"), "phosphorus"},
      {"deficit point 1", plant(3, "CORN"), "deficit"},
  };
  // The second leaf-area point gets y = 1, and the case after it puts both points at x = 0.50; the
  // fitter accepts neither.
  cases[1].p.l2 = "  39.00  0.50  3.00  0.15  0.05  0.50  1.00  0.70  2.50  2.00";
  cases[2].p.l2 = "  39.00  0.50  3.00  0.50  0.05  0.50  0.95  0.70  2.50  2.00";
  cases[3].p.l4 = "  0.25  0.200  0.0070  4.00  0.75  8.00  0.00  45.00  0.05  0.00";
  // Nitrogen rises from 0.0100 at emergence to 0.0300 at maturity, so there is no fall for a curve
  // to describe.
  cases[4].p.l3 = "  25.00  8.00  0.0140  0.0016  0.0100  0.0050  0.0300  0.0048  0.0018  0.0014";
  cases[5].p.l3 = "  25.00  8.00  0.0140  0.0016  0.0470  0.0177  0.0138  0  0  0";
  // With the deficit point at 1.00 the decline would be 0.25 / (1.00 - 1), a division by zero.
  cases[6].p.l4 = "  0.25  0.200  0.0070  1.00  0.75  8.00  660.00  45.00  0.05  0.00";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_state(6);
    try {
      read_plants(plant(1, "AGRL").text() + c.p.text());
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "plant.dat");
      EXPECT_EQ(e.line(), 6);
      EXPECT_NE(e.message().find(c.in_message), std::string::npos) << e.message();
    }
    // A refused record may not leave an infinity or a NaN in the tables, whichever number it had.
    for (int k = 1; k <= 6; ++k) {
      EXPECT_TRUE(std::isfinite(s().plt_lai_curve_coef1(k)) && std::isfinite(s().plt_co2_curve_coef2(k)));
      EXPECT_TRUE(std::isfinite(s().plt_stomatal_vpd_decline(k)));
    }
  }
}

// Returns the whole file as one string, or an empty string if it cannot be opened; the caller
// checks first that the file exists.
std::string file_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The name on line `line` of the example basin's file.cio.
std::string example_file_name(int line) {
  std::ifstream cio(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin" / "file.cio");
  std::string text;
  for (int k = 1; k <= line && std::getline(cio, text); ++k) {
  }
  // The name field is the first 13 columns; whatever follows on the line is cut off. Lower case
  // and left adjustment then make it usable as a file name.
  FileName name = std::string_view(text).substr(0, 13);
  lowercase_left_adjust(name);
  return name.str();
}

TEST_F(PlantDatabase, EveryCurveOfTheExampleDatabasePassesThroughItsPoints) {
  const fs::path path = fs::path(ZELM_SOURCE_DIR) / "examples" / "basin" / example_file_name(49);
  ASSERT_TRUE(fs::exists(path)) << path;
  const std::string text = file_text(path);
  // Room for high record numbers, since a number beyond the table would be refused as an error.
  make_state(5000);
  read_plants(text);

  // The defining points, read again straight from the file's records.
  std::istringstream in(text);
  std::string l[5];
  int records = 0;
  // The file is parsed here a second time without the reader, so the expected points do not depend
  // on the code under test. An incomplete record at the end stops the loop, as it does in the
  // reader.
  while (std::getline(in, l[0]) && std::getline(in, l[1]) && std::getline(in, l[2]) && std::getline(in, l[3]) &&
         std::getline(in, l[4])) {
    int n;
    char code[8];
    std::sscanf(l[0].c_str(), "%d %4s", &n, code);
    if (n <= 0) break;
    ++records;
    SCOPED_TRACE(code);
    double v2[10], v3[10], v4[10];
    std::istringstream a(l[1]), b(l[2]), c(l[3]);
    for (int k = 0; k < 10; ++k) a >> v2[k], b >> v3[k], c >> v4[k];
    const State& st = s();
    EXPECT_EQ(st.plt_code(n), std::string_view(code).substr(0, 4));
    // Water and plants without radiation use have no curves to check; they still count as records.
    if (v2[0] <= 0 || std::string_view(code) == "WATR") continue;
    auto on_curve = [](double x, double y, float c1, float c2) { EXPECT_NEAR(s_curve_value(x, c1, c2), y, 1e-4); };
    on_curve(v2[3], v2[4], st.plt_lai_curve_coef1(n), st.plt_lai_curve_coef2(n));
    on_curve(v2[5], v2[6], st.plt_lai_curve_coef1(n), st.plt_lai_curve_coef2(n));
    // Repeats the reader's rule that a second concentration of 330 stands for 660.
    const double co2 = v4[6] == 330 ? 660 : v4[6];
    on_curve(330, v2[0] / 100, st.plt_co2_curve_coef1(n), st.plt_co2_curve_coef2(n));
    on_curve(co2, v4[7] / 100, st.plt_co2_curve_coef1(n), st.plt_co2_curve_coef2(n));
    // The stored fractions are used here instead of those in the file, because the reader may have
    // moved equal ones apart before fitting.
    for (auto [frac, c1, c2] : {std::tuple{&st.plt_biomass_n_frac, st.plt_n_curve_coef1(n), st.plt_n_curve_coef2(n)},
                                std::tuple{&st.plt_biomass_p_frac, st.plt_p_curve_coef1(n), st.plt_p_curve_coef2(n)}}) {
      const double e = (*frac)(1, n), h = (*frac)(2, n), m = (*frac)(3, n);
      // With the default nitrogen line this is 1 - (0.0177 - 0.0138) / (0.0470 - 0.0138), about
      // 0.88.
      on_curve(0.5, 1 - (h - m) / (e - m), c1, c2);
      // At maturity the share would be exactly 1, which no curve reaches, so the point lies a tiny
      // 0.00001 / (e - m) below it.
      on_curve(1.0, 1 - 0.00001 / (e - m), c1, c2);
    }
  }
  // Guards against a loop that passes because it found nothing to check.
  EXPECT_GE(records, 3);
}

TEST_F(Database, TheExampleDatabasesRead) {
  const fs::path example = fs::path(ZELM_SOURCE_DIR) / "examples" / "basin";
  make_state(50);
  // Chooses record 1 as the routed pesticide, so its solubility must appear below in mg/m3.
  s().bsn_routed_pst = 1;
  const struct {
    int line;
    FileRole role;
    void (*reader)(State&);
  } dbs[] = {{50, FileRole::tillage_database, read_tillage_database},
             {51, FileRole::pesticide_database, read_pesticide_database},
             {52, FileRole::fertilizer_database, read_fertilizer_database},
             {53, FileRole::urban_database, read_urban_database}};
  for (const auto& db : dbs) {
    s().files.open_input(db.role, 0, (example / example_file_name(db.line)).string());
    db.reader(s());
  }
  // The septic reader opens its file by the name in the state instead of taking one already opened
  // under a role, so the database is copied into the working directory under that name.
  fs::copy_file(example / example_file_name(78), example_file_name(78));
  s().run_septic_db_file = example_file_name(78);
  read_septic_database(s());
  const State& st = s();
  EXPECT_EQ(st.til_name(1).str(), "MOLDBORD");
  EXPECT_FLOAT_EQ(st.til_mix_depth_mm(1), 150.0f);
  EXPECT_EQ(st.til_name(6).str(), "ZEROTILL");
  EXPECT_EQ(st.pst_name(1).str(), "Atrazine");
  EXPECT_FLOAT_EQ(st.pst_routed_solubility_mgm3, 33000.0f);
  EXPECT_EQ(st.pst_name(3).str(), "Metolachlor");
  EXPECT_EQ(st.frt_name(3).str(), "Urea");
  EXPECT_FLOAT_EQ(st.frt_min_n_frac(3), 0.46f);
  EXPECT_FLOAT_EQ(st.frt_org_n_frac(5), 0.031f);
  EXPECT_EQ(st.urb_code(2).str(), "URLD");
  EXPECT_FLOAT_EQ(st.urb_impervious_frac(1), 0.55f);
  EXPECT_FLOAT_EQ(st.urb_impervious_cn(1), 98.0f);
  EXPECT_EQ(st.sep_code(2).str(), "ADVT");
  EXPECT_FLOAT_EQ(st.sep_no3_conc(2), 22.0f);
  EXPECT_FLOAT_EQ(st.sep_bact_conc(1), 1.0e7f);
}

// ---------------------------------------------------------------- the fixed-column databases

// A line with each text placed at its column.
std::string columns(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string line;
  for (const auto& [col, text] : fields) {
    // Columns count from 1 and string positions from 0. A field at column 8 first pads the line
    // with blanks to seven characters and then fills columns 8 onwards. Fields must come in rising
    // order, since a later one overwrites any overlap.
    if (line.size() < static_cast<std::size_t>(col - 1)) line.resize(col - 1, ' ');
    line.replace(col - 1, text.size(), text);
  }
  return line + "\n";
}

TEST_F(Database, TillagePesticideAndFertiliserRecords) {
  // Record 4 comes before record 1, and the second line stops after the depth, so missing trailing
  // fields are accepted.
  read(FileRole::tillage_database, read_tillage_database,
       columns({{1, "   4"}, {8, "FLDCULT"}, {24, "   0.300"}, {40, "     100"}, {56, "   0.000"}}) +
           columns({{1, "   1"}, {8, "ZEROTILL"}, {24, "    .050"}, {40, "  25.000"}}));
  EXPECT_EQ(s().til_name(4).str(), "FLDCULT");
  EXPECT_FLOAT_EQ(s().til_mix_efficiency(4), 0.3f);
  EXPECT_FLOAT_EQ(s().til_mix_depth_mm(4), 0.1f);  // three implied decimals
  EXPECT_EQ(s().til_name(1).str(), "ZEROTILL");
  // A written decimal point overrides the implied ones: "25.000" stays 25, while "100" above
  // becomes 0.1.
  EXPECT_FLOAT_EQ(s().til_mix_depth_mm(1), 25.0f);
  EXPECT_TRUE(s().til_name(2).blank());

  // Set before reading, because the reader copies the solubility of this one record to the routed
  // value while it goes through the file.
  s().bsn_routed_pst = 2;
  read(FileRole::pesticide_database, read_pesticide_database,
       columns({{1, "  2"}, {4, "ATRAZINE"}, {21, "     100.0"}, {31, " 0.45"}, {36, "     5.0"}, {44, "    60.0"},
                {52, " 0.75"}, {57, "     20.000"}}) +
           columns({{1, "  5"}, {4, "GLYPHOSATE"}, {21, "     24000"}, {31, "   60"}, {36, "    .693"}, {44, "     0.0"},
                    {52, "   75"}, {57, "  900000.00"}}));
  EXPECT_EQ(s().pst_name(2).str(), "ATRAZINE");
  EXPECT_FLOAT_EQ(s().pst_koc(2), 100.0f);
  EXPECT_FLOAT_EQ(s().pst_washoff_frac(2), 0.45f);
  // Half-lives become daily factors: 5 days gives exp(-0.693 / 5), so about 0.87 is left after one
  // day. For record 5 a half-life of 0.693 gives exp(-1).
  EXPECT_NEAR(s().pst_foliage_decay_factor(2), std::exp(-0.693 / 5.0), 1e-7);
  EXPECT_NEAR(s().pst_soil_decay_factor(2), std::exp(-0.693 / 60.0), 1e-7);
  EXPECT_FLOAT_EQ(s().pst_app_efficiency(2), 0.75f);
  EXPECT_FLOAT_EQ(s().pst_solubility_mgl(2), 20.0f);
  // 20 mg/l times 1000. The 900000 of record 5, read later, must not replace it.
  EXPECT_FLOAT_EQ(s().pst_routed_solubility_mgm3, 20000.0f);  // only the routed pesticide
  EXPECT_FLOAT_EQ(s().pst_koc(5), 2400.0f);                   // one implied decimal
  EXPECT_FLOAT_EQ(s().pst_washoff_frac(5), 0.6f);             // two implied decimals
  EXPECT_NEAR(s().pst_foliage_decay_factor(5), std::exp(-1.0), 1e-7);
  EXPECT_EQ(s().pst_soil_decay_factor(5), 0.0f);  // a half-life of 0: gone in a day
  EXPECT_FLOAT_EQ(s().pst_app_efficiency(5), 0.75f);

  read(FileRole::fertilizer_database, read_fertilizer_database,
       columns({{1, "   3"}, {6, "Elem-N"}, {14, "   1.000"}, {22, "   0.000"}, {30, "   0.000"}, {38, "   0.000"},
                {46, "   0.000"}, {54, "   0.000"}, {62, "       0.00"}, {73, "       0.00"}}) +
           columns({{1, "   6"}, {6, "DAIRY-FM"}, {14, "   0.007"}, {22, "   0.005"}, {30, "      31"}, {38, "   0.003"},
                    {46, "   0.990"}, {54, "   1.000"}, {62, "       1000"}, {73, "        0.1"}}));
  EXPECT_EQ(s().frt_name(3).str(), "Elem-N");
  EXPECT_FLOAT_EQ(s().frt_min_n_frac(3), 1.0f);
  EXPECT_EQ(s().frt_name(6).str(), "DAIRY-FM");
  // "31" without a point has three implied decimals and becomes 0.031.
  EXPECT_FLOAT_EQ(s().frt_org_n_frac(6), 0.031f);
  EXPECT_FLOAT_EQ(s().frt_nh4_frac(6), 0.99f);
  EXPECT_FLOAT_EQ(s().frt_bactp(6), 1.0f);
  EXPECT_FLOAT_EQ(s().frt_bactlp(6), 1000.0f);  // no implied decimals in the 11-column fields
  EXPECT_FLOAT_EQ(s().frt_bact_soluble_frac(6), 0.1f);
}

TEST_F(Database, UrbanRecordsAndTheirBounds) {
  // Builds the two lines of an urban record. Only the fields whose bounds and defaults are tested
  // vary; the buildup maximum and half time are zero in both records.
  auto record = [](const char* n, const char* code, const char* imp, const char* cimp, const char* cn) {
    return columns({{1, n}, {5, code}, {9, "Residential-Medium Density"}, {65, imp}, {73, cimp}}) +
           columns({{5, "   0.240"}, {13, "   0.180"}, {21, "   0.000"}, {29, "   0.000"}, {37, " 550.000"},
                    {45, " 223.000"}, {53, "   7.200"}, {61, cn}});
  };
  read(FileRole::urban_database, read_urban_database,
       record("  1", "URMD", "   0.995", "   1.000", "   0.0") + record("  2", "URLD", "   0.000", "   0.300", "    95"));
  const State& st = s();
  EXPECT_EQ(st.urb_code(1).str(), "URMD");
  EXPECT_FLOAT_EQ(st.urb_impervious_frac(1), 0.995f);
  // The connected fraction 1.000 is lowered to 0.99, while the total of 0.995 is left alone. In
  // record 2 the total rises from 0 to 0.05, and a connected 0.3 above it is kept.
  EXPECT_FLOAT_EQ(st.urb_connected_impervious_frac(1), 0.99f);
  EXPECT_FLOAT_EQ(st.urb_impervious_frac(2), 0.05f);
  EXPECT_FLOAT_EQ(st.urb_connected_impervious_frac(2), 0.3f);
  EXPECT_FLOAT_EQ(st.urb_curb_density_kmha(1), 0.24f);
  EXPECT_FLOAT_EQ(st.urb_washoff_coef(1), 0.18f);
  // The field is zero, so the default of 1000 applies; the half time below gets 1 day in the same
  // way.
  EXPECT_FLOAT_EQ(st.urb_max_buildup_kgcurbkm(1), 1000.0f);
  EXPECT_FLOAT_EQ(st.urb_buildup_half_days(1), 1.0f);
  EXPECT_FLOAT_EQ(st.urb_solids_tn_conc(1), 550.0f);
  EXPECT_FLOAT_EQ(st.urb_solids_tp_conc(1), 223.0f);
  EXPECT_FLOAT_EQ(st.urb_solids_no3_conc(1), 7.2f);
  // A curve number of 0 becomes 98.
  EXPECT_FLOAT_EQ(st.urb_impervious_cn(1), 98.0f);
  EXPECT_FLOAT_EQ(st.urb_impervious_cn(2), 9.5f);  // one implied decimal
}

// The databases of fixed-column records (all but the plants), each read by its own reader.
struct Db {
  // Also the word expected in front of "database" in the error messages, so it must match the
  // reader's own wording.
  const char* name;
  FileRole role;
  void (*reader)(State&);  // nullptr: the septic database, read by the name the run gives
  std::function<std::string(int)> record;  // a record with the number given
  // Tells whether the given number holds the name or code that `record` writes.
  std::function<bool(const State&, int)> stored;
  // Lines per record, needed to work out on which line an error must be reported.
  int record_lines;
};

// Right-justified with blanks, as a fixed-column number needs. A number too long for the width
// would make the field longer, not be cut.
std::string number_field(int n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%*d", width, n);
  return buf;
}

std::vector<Db> one_table_databases() {
  // A local function pointer, so the lambdas below carry their own copy after this function has
  // returned.
  const auto num = number_field;
  return {
      {"tillage", FileRole::tillage_database, read_tillage_database,
       [=](int n) { return columns({{1, num(n, 4)}, {8, "DISK"}, {24, "   0.500"}}); },
       [](const State& s, int k) { return s.til_name(k).str() == "DISK"; }, 1},
      {"pesticide", FileRole::pesticide_database, read_pesticide_database,
       [=](int n) { return columns({{1, num(n, 3)}, {4, "ATRAZINE"}, {21, "     100.0"}}); },
       [](const State& s, int k) { return s.pst_name(k).str() == "ATRAZINE"; }, 1},
      {"fertilizer", FileRole::fertilizer_database, read_fertilizer_database,
       [=](int n) { return columns({{1, num(n, 4)}, {6, "UREA"}, {14, "   0.460"}}); },
       [](const State& s, int k) { return s.frt_name(k).str() == "UREA"; }, 1},
      {"urban", FileRole::urban_database, read_urban_database,
       [=](int n) { return columns({{1, num(n, 3)}, {5, "UCOM"}}) + columns({{5, "   0.240"}}); },
       [](const State& s, int k) { return s.urb_code(k).str() == "UCOM"; }, 2},
      {"septic", FileRole::septic_database, nullptr,
       [=](int n) {
         return columns({{1, num(n, 3)}, {5, "GSTS"}}) + columns({{5, "   0.227"}}) + columns({{5, "   1.000"}});
       },
       [](const State& s, int k) { return s.sep_code(k).str() == "GSTS"; }, 3},
  };
}

class SepticDatabase : public Database {
 protected:
  // The three lines of a septic record. Total nitrogen is fixed at 40 and the varied fields are
  // the nitrogen and phosphorus parts, passed as full-width text so that a blank field can be told
  // from a written zero.
  static std::string record(const char* n, const char* nh4, const char* no3, const char* tp, const char* solp,
                            const char* orgp) {
    return columns({{1, n}, {5, "CSTS"}, {10, "Conventional system"}, {80, "   1"}}) +
           columns({{5, "   0.227"}, {13, " 210.000"}, {21, "  75.000"}, {29, "  40.000"}, {37, nh4}, {45, no3},
                    {53, "   0.000"}, {61, "   8.000"}, {69, tp}, {77, solp}}) +
           columns({{5, orgp}, {13, "    4.0E+07"}});
  }
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a reader opens it.
  void write(const std::string& text) { std::ofstream("septwq.dat") << text; }
  void read_septic() {
    // Set on every call, since make_state puts in a new state without the name.
    s().run_septic_db_file = "septwq.dat";
    read_septic_database(s());
  }
  void read_database(const Db& db, const std::string& text) {
    // Gives every database the same way in. The septic one has no reader of this signature in the
    // table, so it goes through a real file with its title lines in front.
    if (db.reader) {
      read(db.role, db.reader, text, "db.dat");
    } else {
      write(titles + text);
      read_septic();
    }
  }
  const std::string titles = "Septic database\ntitle 2\ntitle 3\ntitle 4\n";
};

TEST_F(SepticDatabase, NitrogenAndPhosphorusSplitsOnlyWhenTheirFieldsAreZero) {
  write(titles + record("  1", "        ", "        ", "        ", "        ", "        ") +
        record("  2", "        ", "   0.001", "   9.000", "   0.000", "   0.000") +
        record("  4", "  20.000", "   1.000", "   0.000", "   4.000", "   1.000"));
  read_septic();
  const State& st = s();
  EXPECT_EQ(st.sep_code(1).str(), "CSTS");
  EXPECT_FLOAT_EQ(st.sep_flow_per_capita(1), 0.227f);
  EXPECT_FLOAT_EQ(st.sep_bod_conc(1), 210.0f);
  EXPECT_FLOAT_EQ(st.sep_tn_conc(1), 40.0f);
  // Ammonia and nitrate are both blank, so the total of 40 is split 80 to 20: 32 and 8.
  EXPECT_FLOAT_EQ(st.sep_nh4_conc(1), 32.0f);
  EXPECT_FLOAT_EQ(st.sep_no3_conc(1), 8.0f);
  // With total, soluble and organic phosphorus all zero, the reader puts in 5.1 and 0.9. The total
  // itself stays 0.
  EXPECT_FLOAT_EQ(st.sep_solp_conc(1), 5.1f);
  EXPECT_FLOAT_EQ(st.sep_orgp_conc(1), 0.9f);
  EXPECT_EQ(st.sep_tp_conc(1), 0.0f);
  EXPECT_FLOAT_EQ(st.sep_bact_conc(1), 4.0e7f);
  EXPECT_EQ(st.sep_nh4_conc(2), 0.0f);  // nitrate 0.001: nothing derived
  EXPECT_FLOAT_EQ(st.sep_no3_conc(2), 0.001f);
  EXPECT_EQ(st.sep_solp_conc(2), 0.0f);  // total P given: nothing derived
  // Given values stay as written, even with a total phosphorus of 0, because the parts are not
  // zero.
  EXPECT_FLOAT_EQ(st.sep_nh4_conc(4), 20.0f);
  EXPECT_FLOAT_EQ(st.sep_solp_conc(4), 4.0f);
  EXPECT_TRUE(st.sep_code(3).blank());
}

TEST_F(SepticDatabase, NamedButMissingOrShortIsAnErrorAndBlankReadsNothing) {
  const struct {
    bool present;
    std::string text;
    // 0 when the file is missing, as no line was reached; 4 when it ends after three of its four
    // title lines.
    int line;
    const char* message;
  } cases[] = {
      {false, "", 0, "the septic database named on line 78 of file.cio does not exist"},
      {true, "only\nthree\nlines\n", 4, "end of file where a line is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The directory is shared by the cases, so a file from an earlier one must go before the
    // missing-file case can mean anything.
    fs::remove("septwq.dat");
    if (c.present) write(c.text);
    try {
      read_septic();
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "septwq.dat");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.message(), c.message);
    }
  }
  // The short septwq.dat of the last case is still on disk, but with a blank name the reader must
  // not open a file or report an error.
  make_state(6);
  s().run_septic_db_file = "";
  read_septic_database(s());
  EXPECT_EQ(s().files.find_input(FileRole::septic_database), nullptr);
  EXPECT_TRUE(s().sep_code(1).blank());
}

// Every database: a 0 record ends it, a record beyond its table is an input error naming it.
TEST_F(SepticDatabase, RecordNumbersOutsideTheTablesAreRefusedAndZeroEndsEachDatabase) {
  const std::vector<Db> dbs = one_table_databases();
  for (const Db& db : dbs) {
    SCOPED_TRACE(db.name);
    auto run = [&](const std::string& text) { read_database(db, text); };
    make_state(6);
    // 6 is the highest number allowed and 3 is within the table, so record 3 can be absent only
    // because the 0 record ended the reading.
    run(db.record(2) + db.record(6) + db.record(0) + db.record(3));
    EXPECT_TRUE(db.stored(s(), 2));
    EXPECT_TRUE(db.stored(s(), 6));
    EXPECT_FALSE(db.stored(s(), 3));  // after the 0 record

    // 7 is one above the table, -1 shows that a negative number is an error and not an end marker,
    // and 999 fills a three-column number field.
    for (int bad : {7, -1, 999}) {
      SCOPED_TRACE(bad);
      make_state(6);
      try {
        run(db.record(1) + db.record(bad));
        ADD_FAILURE() << "no error";
      } catch (const InputError& e) {
        EXPECT_NE(e.message().find(std::string(db.name) + " database"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find(std::to_string(bad)), std::string::npos) << e.message();
        // The bad record is the second one, so its line depends on the length of the first: 2
        // after one line, 3 after the two urban lines, and 8 after four septic titles and three
        // record lines.
        EXPECT_EQ(e.line(), db.reader ? (db.role == FileRole::urban_database ? 3 : 2) : 8);
      }
    }
  }
}

TEST_F(SepticDatabase, ARecordNumberGivenTwiceIsRefusedInEveryDatabase) {
  std::vector<Db> dbs = one_table_databases();
  // The plant database is added only here; its range errors have their own test with different
  // message texts.
  dbs.push_back({"plant", FileRole::plant_database, read_plant_database,
                 [](int n) { return plant(n, "CORN").text(); },
                 [](const State& s, int k) { return s.plt_code(k).str() == "CORN"; }, 5});
  for (const Db& db : dbs) {
    SCOPED_TRACE(db.name);
    const int titles_before = db.reader ? 0 : 4;
    make_state(6);
    // Apart, numbers are stored wherever they fall.
    read_database(db, db.record(2) + db.record(5));
    EXPECT_TRUE(db.stored(s(), 2));
    EXPECT_TRUE(db.stored(s(), 5));
    make_state(6);
    try {
      // The repeat is not next to its first occurrence, so comparing with the previous record
      // alone would miss it.
      read_database(db, db.record(2) + db.record(5) + db.record(2));
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), titles_before + 2 * db.record_lines + 1) << e.what();
      EXPECT_EQ(e.message(), std::string("record number given twice in the ") + db.name +
                                 " database (first on line " + std::to_string(titles_before + 1) + "): 2");
    }
  }
}

}  // namespace
}  // namespace zelm
