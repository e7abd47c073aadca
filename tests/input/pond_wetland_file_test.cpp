// The pond and wetland file of a subbasin, copied to each of its HRUs.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hru_fixture.hpp"
#include "input/subbasin_readers.hpp"

namespace zelm {
namespace {

using testing::input_error_of;

// The 57 lines of a pond and wetland file: titles, labels and names where the file has them,
// value lines elsewhere (0 unless given).
std::string pond_file(const std::map<int, std::string>& given, int last = 57) {
  std::string t;
  for (int n = 1; n <= last; ++n) {
    const auto it = given.find(n);
    if (n == 1 || n == 2 || n == 28 || (n >= 50 && n % 2 == 0)) {
      t += it != given.end() ? it->second + "\n" : "Title or label of line " + std::to_string(n) + "\n";
    } else if (n >= 51 && n % 2 == 1) {
      t += it != given.end() ? it->second + "\n" : "\n";
    } else {
      t += "      " + (it != given.end() ? it->second : std::string("0")) + "    | line " + std::to_string(n) + "\n";
    }
  }
  return t;
}

class PondWetlandFile : public ::testing::Test {
 protected:
  // Subbasin 2 holds HRUs 2 and 3; HRU 1 belongs to subbasin 1.
  void SetUp() override {
    s = testing::reader_state({.subbasins = 2, .hrus = 3});
    s->current_subbasin = 2;
    s->hru_total = 1;
    s->sub_hru_count(2) = 2;
    s->pnd_evap_coef(1) = 7.0f;
  }
  void read(const std::string& text) {
    testing::read_text(*s, FileRole::pond_wetland_file, read_pond_wetland_and_bmp_files, text, "000020000.pnd");
  }
  std::unique_ptr<State> s;
};

TEST_F(PondWetlandFile, TwoTitlesGiveNoImpoundmentsAndTheDefaults) {
  s->bmp_dp_file = "old.dp";
  read("Pond file of subbasin 2\nPond\n");
  for (int j = 2; j <= 3; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(s->pnd_drain_frac(j), 0.0f);
    EXPECT_EQ(s->wet_drain_frac(j), 0.0f);
    EXPECT_EQ(s->pnd_target_days(j), 15);
    EXPECT_EQ(s->pnd_chla_coef(j), 1.0f);
    EXPECT_EQ(s->pnd_secchi_coef(j), 1.0f);
    EXPECT_EQ(s->wet_chla_coef(j), 1.0f);
    EXPECT_EQ(s->wet_secchi_coef(j), 1.0f);
    EXPECT_FLOAT_EQ(s->pnd_evap_coef(j), 0.6f);
    EXPECT_FLOAT_EQ(s->wet_evap_coef(j), 0.6f);
    EXPECT_EQ(s->pnd_vol_m3(j), 0.0f);
  }
  EXPECT_EQ(s->pnd_evap_coef(1), 7.0f);  // another subbasin's HRU
  EXPECT_EQ(s->current_hru, 3);
  EXPECT_TRUE(s->bmp_dp_file.blank());  // no name carried over from the subbasin before
}

TEST_F(PondWetlandFile, EveryHruOfTheSubbasinGetsTheValuesInFileUnits) {
  read(pond_file({{3, "0.3"},   {4, "1.2"},   {5, "2.0"},   {6, "2.5"},   {7, "4.0"},   {8, "1.5"},
                  {9, "500"},   {10, "20"},   {11, "0.5"},  {12, "9"},    {13, "4"},    {14, "0"},
                  {15, "36.5"}, {16, "36.5"}, {17, "36.5"}, {18, "36.5"}, {19, "1.2"},  {20, "0.8"},
                  {21, "2.0"},  {22, "2.0"},  {23, "2.0"},  {24, "2.0"},  {25, "10"},   {26, "5"},
                  {27, "10"},   {29, "0.2"},  {30, "3"},    {31, "10"},   {32, "4"},    {33, "15"},
                  {34, "6"},    {38, "73"},   {41, "73"},   {44, "1.0"},  {47, "1.0"},  {48, "0.7"},
                  {49, "0.5"},  {51, "DetPond.dp"},           {57, "sedfil.sf    and more"}}));
  for (int j = 2; j <= 3; ++j) {
    SCOPED_TRACE(j);
    EXPECT_FLOAT_EQ(s->pnd_drain_frac(j), 0.3f);
    EXPECT_FLOAT_EQ(s->pnd_principal_vol_m3(j), 2.0f);  // still 10^4 m3
    EXPECT_FLOAT_EQ(s->pnd_vol_m3(j), 1.5f);
    EXPECT_FLOAT_EQ(s->pnd_sed_conc(j), 500.0f);  // still mg/L
    EXPECT_EQ(s->pnd_target_last_month(j), 9);
    EXPECT_EQ(s->pnd_target_first_month(j), 4);
    EXPECT_EQ(s->pnd_target_days(j), 15);
    for (int season = 1; season <= 2; ++season) {
      EXPECT_FLOAT_EQ(s->pnd_p_settle_mday(season, j), 0.1f);  // 36.5 m/year
      EXPECT_FLOAT_EQ(s->pnd_n_settle_mday(season, j), 0.1f);
    }
    EXPECT_FLOAT_EQ(s->wet_p_settle_mday(1, j), 0.2f);
    EXPECT_FLOAT_EQ(s->wet_n_settle_mday(2, j), 0.2f);
    // 2 mg/L in 1.5 x 10^4 m3 are 30 kg.
    EXPECT_FLOAT_EQ(s->pnd_no3_surq_kg(j), 30.0f);
    EXPECT_FLOAT_EQ(s->pnd_minp_surq_kg(j), 30.0f);
    EXPECT_FLOAT_EQ(s->pnd_orgn_kg(j), 30.0f);
    EXPECT_FLOAT_EQ(s->pnd_orgp_kg(j), 30.0f);
    EXPECT_FLOAT_EQ(s->pnd_settle_velocity_mday(j), 0.9864f);  // 9864 x (10 / 1000)^2
    EXPECT_EQ(s->pnd_settle_first_month(j), 5);
    EXPECT_EQ(s->pnd_settle_last_month(j), 10);
    EXPECT_FLOAT_EQ(s->pnd_chla_coef(j), 1.2f);
    EXPECT_FLOAT_EQ(s->pnd_secchi_coef(j), 0.8f);
    EXPECT_FLOAT_EQ(s->wet_drain_frac(j), 0.2f);
    EXPECT_FLOAT_EQ(s->wet_vol_m3(j), 6.0f);
    EXPECT_FLOAT_EQ(s->wet_no3_surq_kg(j), 60.0f);
    EXPECT_FLOAT_EQ(s->wet_orgp_kg(j), 60.0f);
    EXPECT_FLOAT_EQ(s->pnd_evap_coef(j), 0.7f);
    EXPECT_FLOAT_EQ(s->wet_evap_coef(j), 0.5f);
  }
  EXPECT_EQ(s->bmp_dp_file.str(), "DetPond.dp");  // as written, not lower-cased
  EXPECT_EQ(s->bmp_sf_file.str(), "sedfil.sf");  // the first 13 columns
  EXPECT_TRUE(s->bmp_wp_file.blank());
}

TEST_F(PondWetlandFile, InitialWaterIsHeldToTheVolumeItWillHave) {
  struct Case {
    const char* what;
    const char *principal, *emergency, *initial;
    float kept;
  };
  const Case cases[] = {
      {"above the principal spillway", "2", "4", "5", 2.0f},
      // No principal volume: the geometry will give it 0.9 x 4 = 3.6, which holds the 3.
      {"principal volume left to its default", "0", "4", "3", 3.0f},
      {"principal volume left to its default, overfull", "0", "4", "5", 3.6f},
      {"no spillway volumes: no pond", "0", "0", "3", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    read(pond_file({{3, "0.5"}, {5, c.principal}, {7, c.emergency}, {8, c.initial}, {21, "2"}, {24, "1"}}));
    EXPECT_FLOAT_EQ(s->pnd_vol_m3(2), c.kept);
    EXPECT_FLOAT_EQ(s->pnd_no3_surq_kg(2), 20.0f * c.kept);
    EXPECT_FLOAT_EQ(s->pnd_orgp_kg(3), 10.0f * c.kept);
  }
  // A wetland above its normal volume keeps 95 % of it, and its pools follow that volume.
  read(pond_file({{29, "0.5"}, {31, "10"}, {33, "15"}, {34, "12"}, {44, "2"}}));
  EXPECT_FLOAT_EQ(s->wet_vol_m3(2), 9.5f);
  EXPECT_FLOAT_EQ(s->wet_no3_surq_kg(2), 190.0f);
  read(pond_file({{29, "0.5"}, {33, "10"}, {34, "8"}}));
  EXPECT_FLOAT_EQ(s->wet_vol_m3(2), 8.0f);  // the default normal volume 9 holds it
}

TEST_F(PondWetlandFile, TheParticleSizeLineKeepsItsPlace) {
  for (const std::string line25 : {"", "Inputs used in", "Inputs used in   ", "not a size"}) {
    SCOPED_TRACE(line25);
    std::string text = pond_file({{26, "3"}, {27, "8"}});
    const std::string old25 = "      0    | line 25\n";
    text.replace(text.find(old25), old25.size(), line25 + "\n");
    read(text);
    EXPECT_EQ(s->pnd_settle_velocity_mday(2), 0.0f);
    EXPECT_EQ(s->pnd_settle_first_month(2), 3);
    EXPECT_EQ(s->pnd_settle_last_month(2), 8);
  }
}

TEST_F(PondWetlandFile, ABlankLinePassesItsValueToTheNextLine) {
  std::string text = pond_file({{9, "100"}, {10, "40"}, {11, "2.5"}});
  text.insert(text.find("      100"), "\n");
  read(text);
  EXPECT_FLOAT_EQ(s->pnd_sed_conc(2), 100.0f);
  EXPECT_FLOAT_EQ(s->pnd_sed_eq_conc(2), 40.0f);
  EXPECT_FLOAT_EQ(s->pnd_ksat_mmhr(2), 2.5f);
}

TEST_F(PondWetlandFile, AlternateLayoutsHaveNoWetlands) {
  s->run_variant = 2;
  read(pond_file({{29, "0.4"}, {31, "10"}}));
  EXPECT_EQ(s->wet_drain_frac(2), 0.0f);
  EXPECT_FLOAT_EQ(s->wet_normal_vol_m3(2), 10.0f);
}

// The file never stops a run: a value that is not a number of its kind reads as 0 (a real on
// an integer line too), and every later line keeps its place. A name that leaves the run
// directory is still refused at its line.
TEST_F(PondWetlandFile, UnreadableValuesReadAsZeroAndReadingGoesOn) {
  read(pond_file({{3, "0.25"}, {5, "n/a"}, {7, "4.0e"}, {8, "1.5"}, {12, "10.0"}, {13, "4"}, {14, "*"},
                  {21, "2"}, {29, "x"}, {31, "1.2"}, {48, "0.5"}}));
  EXPECT_FLOAT_EQ(s->pnd_drain_frac(2), 0.25f);
  EXPECT_EQ(s->pnd_principal_vol_m3(2), 0.0f);
  EXPECT_EQ(s->pnd_emergency_vol_m3(2), 0.0f);
  // No principal or emergency volume to hold it: the initial water goes to 0 with its nitrate.
  EXPECT_EQ(s->pnd_vol_m3(2), 0.0f);
  EXPECT_EQ(s->pnd_no3_surq_kg(2), 0.0f);
  EXPECT_EQ(s->pnd_target_last_month(2), 0);
  EXPECT_EQ(s->pnd_target_first_month(2), 4);
  EXPECT_EQ(s->pnd_target_days(2), 15);  // unreadable, then the default of 0
  EXPECT_EQ(s->wet_drain_frac(2), 0.0f);
  EXPECT_FLOAT_EQ(s->wet_normal_vol_m3(3), 1.2f);
  EXPECT_FLOAT_EQ(s->pnd_evap_coef(3), 0.5f);

  const InputError e = input_error_of([&] { read(pond_file({{5, "n/a"}, {51, "../pond.dp"}})); });
  EXPECT_EQ(e.file(), "000020000.pnd");
  EXPECT_EQ(e.line(), 51);
}

}  // namespace
}  // namespace zelm
