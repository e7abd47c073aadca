// The basin parameter file, the basin set-up after it and the in-stream water-quality file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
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
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// A complete basin file of 130 lines; every value line holds a value that no default replaces.
std::vector<std::string> full_basin_file() {
  std::vector<std::string> l(131);
  for (int k = 1; k <= 130; ++k) l[k] = "    0.000    | value of line " + std::to_string(k);
  for (int k : {1, 2, 3, 17, 25, 35, 37, 39, 57, 94}) l[k] = "Title line " + std::to_string(k);
  l[4] = "    1.000    | SFTMP";
  l[5] = "    0.500    | SMTMP";
  l[6] = "    4.000    | SMFMX";
  l[7] = "    2.000    | SMFMN";
  l[8] = "    0.800    | TIMP";
  l[9] = "   25.000    | SNOCOVMX";
  l[10] = "    0.400    | SNO50COV";
  l[11] = "               0    | IPET";
  l[12] = "PET.DAT      | PETFILE";
  l[13] = "    0.950    | ESCO";
  l[14] = "    0.900    | EPCO";
  l[15] = "    2.500    | EVLAI";
  l[16] = "    0.800    | FFCB";
  l[18] = "               0    | IEVENT";
  l[19] = "               1    | ICRK";
  l[20] = "    3.000    | SURLAG";
  l[21] = "    0.900    | ADJ_PKR";
  l[22] = "    1.100    | PRF";
  l[23] = "    0.002    | SPCON";
  l[24] = "    1.500    | SPEXP";
  l[26] = "    0.500    | RCN";
  l[27] = "    0.001    | CMN";
  l[28] = "   15.000    | N_UPDIS";
  l[29] = "   18.000    | P_UPDIS";
  l[30] = "    0.300    | NPERCO";
  l[31] = "   12.000    | PPERCO";
  l[32] = "  160.000    | PHOSKD";
  l[33] = "    0.450    | PSP";
  l[34] = "    0.040    | RSDCO";
  l[36] = "    0.600    | PERCOP";
  l[38] = "               0    | ISUBWQ";
  l[40] = "    0.050    | WDPQ";
  l[41] = "    0.010    | WGPQ";
  l[42] = "    0.200    | WDLPQ";
  l[43] = "    0.030    | WGLPQ";
  l[44] = "    0.040    | WDPS";
  l[45] = "    0.005    | WGPS";
  l[46] = "    0.150    | WDLPS";
  l[47] = "    0.020    | WGLPS";
  l[48] = "   70.000    | BACTKDQ";
  l[49] = "    1.050    | THBACT";
  l[50] = "    0.700    | WOF_P";
  l[51] = "    0.600    | WOF_LP";
  l[52] = "    0.300    | WDPF";
  l[53] = "    0.100    | WGPF";
  l[54] = "    0.900    | WDLPF";
  l[55] = "    0.200    | WGLPF";
  l[56] = "   1    | ISED_DET";
  // The digit stands in column 4, the last column the reader looks at on this line. Moving it to
  // the right would turn the method into 0.
  l[58] = "               1    | IRTE";
  l[59] = "    0.700    | MSK_CO1";
  l[60] = "    0.300    | MSK_CO2";
  l[61] = "    0.150    | MSK_X";
  l[62] = "               0    | IDEG";
  l[63] = "               1    | IWQ";
  l[64] = "BASINS.WWQ   | WWQFILE";
  l[65] = "    0.100    | TRNSRCH";
  l[66] = "    0.700    | EVRCH";
  l[67] = "               2    | IRTPEST";
  l[68] = "               0    | ICN";
  l[69] = "    0.900    | CNCOEF";
  l[70] = "    1.200    | CDN";
  l[71] = "    1.100    | SDNCO";
  l[72] = "    0.200    | BACT_SWF";
  l[73] = "    8.000    | BACTMX";
  l[74] = "    0.100    | BACTMINLP";
  l[75] = "    0.200    | BACTMINP";
  l[76] = "    0.010    | WDLPRCH";
  l[77] = "    0.020    | WDPRCH";
  l[80] = "    1.000    | TB_ADJ";
  l[81] = " 4000.000    | DEPIMP_BSN";
  l[82] = "  900.000    | DDRAIN_BSN";
  l[85] = "    0.001    | CN_FROZ";
  l[86] = "    2.000    | DORM_HR";
  l[87] = "    2.000    | SMXCO";
  l[88] = "    0.600    | FIXCO";
  l[89] = "   15.000    | NFIXMX";
  l[90] = "    0.300    | ANION_EXCL_BSN";
  l[91] = "    0.400    | CH_ONCO_BSN";
  l[92] = "    0.500    | CH_OPCO_BSN";
  l[93] = "    6.000    | HLIFE_NGW_BSN";
  l[95] = "    0.200    | BC1_BSN";
  l[96] = "    0.300    | BC2_BSN";
  l[97] = "    0.040    | BC3_BSN";
  l[98] = "    0.500    | BC4_BSN";
  l[99] = "    0.020    | DECR_MIN";
  l[100] = "               1    | ICFAC";
  l[101] = "    0.400    | RSD_COVCO";
  l[102] = "    0.100    | VCRIT";
  l[103] = "               0    | CSWAT";
  l[104] = "    0.200    | RES_STLR_CO";
  l[105] = "    0.500    | BFLO_DIST";
  l[106] = "               2    | IUH";
  l[107] = "    3.000    | UHALPHA";
  // Text in place of a number: the line has to be present, but full reads succeed with words on
  // it.
  l[108] = "Land Use types in urban.dat that do not make runoff to urban BMPs:";
  l[109] = "";
  l[110] = "Subdaily Erosion:";
  l[111] = "    1.500    | EROS_SPL";
  l[112] = "    0.700    | RILL_MULT";
  l[113] = "    1.200    | EROS_EXPO";
  l[114] = "               1    | C_FACTOR";
  l[115] = "    0.900    | CH_D50";
  l[116] = "   50.000    | SIG_G";
  l[117] = "    2.500    | SIG_G2";
  l[118] = "   40.000    | RE_BSN";
  l[119] = "15000.000    | SDRAIN_BSN";
  l[120] = "   20.000    | DRAIN_CO_BSN";
  l[121] = "    1.000    | PC_BSN";
  l[122] = "    1.200    | LATKSATF_BSN";
  l[123] = "               1    | ITDRN";
  l[124] = "               1    | IWTDN";
  l[125] = "               1    | SOL_P_MODEL";
  l[126] = "    5.000    | IABSTR";
  l[127] = "               1    | IATMODEP";
  l[128] = "    0.800    | R2ADJ_BSN";
  l[129] = "    2.000    | SSTMAXD_BSN";
  l[130] = "               1    | ISMAX";
  return l;
}

std::string join(const std::vector<std::string>& l, int n) {
  std::string text;
  for (int k = 1; k <= n; ++k) text += l[k] + "\n";
  return text;
}

// A state of three HRUs and the console captured, in a directory of its own so that the
// files the reader creates stay there.
class BasinFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory comes before the state, because fresh_state empties the directory that dir_
    // points to.
    dir_.emplace("bsn");
    fresh_state();
  }

  // A new state, and the run's directory emptied.
  void fresh_state() {
    // Released before the directory is emptied, since a state that has read a basin file still
    // holds the water-quality file open, and for some carbon models output files too.
    s_.reset();
    // Leftovers would mislead the next case: the carbon test asks whether a file exists, and the
    // blank-name test expects an empty directory.
    for (const auto& e : fs::directory_iterator(dir_->path())) fs::remove_all(e.path());
    ModelDimensions d = testing::unit_dimensions();
    // More than one HRU, so that a test can see a basin value reach HRUs beyond the first.
    d.hru_count = 3;
    s_ = testing::allocated_store(d);
    // Capture belongs to one state. After fresh_state the console text starts empty again, which
    // lets a loop compare the exact text of a single read.
    s_->files.capture_console();
  }
  void TearDown() override {
    // The state goes before its directory, as in fresh_state, because it can still have files open
    // there.
    s_.reset();
    dir_.reset();
  }

  // Take the reference again after fresh_state: the state it pointed to has been destroyed by
  // then.
  State& s() { return *s_; }
  std::string console() { return s_->files.console().text(); }

  void read(const std::string& text) {
    // The name given here is the one the tests expect back from InputError::file().
    testing::read_text(*s_, FileRole::basin_parameters, read_basin_parameters, text, "basins.bsn");
  }
  void read(const std::vector<std::string>& l, int n) { read(join(l, n)); }

  // The text of a file the reader created.
  static std::string file_text(const std::string& name) {
    // Looks in the current directory. A file that cannot be opened gives an empty string and no
    // error, and a file still being written may lack its last part, so callers close the state's
    // files first.
    std::ifstream in(name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Optional so that TearDown can choose the moment it is removed, after the state.
  std::optional<testing::TestDirectory> dir_;
  std::unique_ptr<State> s_;
};

TEST_F(BasinFile, SeventyTwoLinesGiveEveryLaterMemberItsDefault) {
  read(full_basin_file(), 72);
  State& st = s();
  EXPECT_FLOAT_EQ(st.bsn_bact_manure_frac, 0.2f);  // line 72 as read
  EXPECT_FLOAT_EQ(st.bsn_bact_perco_coef, 10.0f);
  EXPECT_FLOAT_EQ(st.bsn_impervious_depth_mm, 6000.0f);
  EXPECT_FLOAT_EQ(st.bsn_cn_frozen_coef, 0.000862f);
  EXPECT_FLOAT_EQ(st.bsn_cn_retention_cap, 1.0f);
  EXPECT_FLOAT_EQ(st.bsn_n_fix_coef, 0.5f);
  EXPECT_FLOAT_EQ(st.bsn_n_fix_max_kgha, 20.0f);
  EXPECT_FLOAT_EQ(st.bsn_anion_excl_frac, 0.2f);
  EXPECT_FLOAT_EQ(st.bsn_sa_no3_half_life_day, 5.0f);
  EXPECT_FLOAT_EQ(st.bsn_rch_nh4_oxidation_rate, 0.1f);
  EXPECT_FLOAT_EQ(st.bsn_rch_no2_oxidation_rate, 0.1f);
  EXPECT_FLOAT_EQ(st.bsn_rch_orgn_hydrolysis_rate, 0.02f);
  EXPECT_FLOAT_EQ(st.bsn_rch_orgp_mineralisation_rate, 0.35f);
  EXPECT_FLOAT_EQ(st.bsn_residue_decay_min, 0.01f);
  EXPECT_FLOAT_EQ(st.bsn_usle_c_residue_coef, 0.3f);
  EXPECT_EQ(st.bsn_usle_c_method, 0);
  EXPECT_FLOAT_EQ(st.bsn_pnd_sed_decay_coef, 0.184f);
  EXPECT_FLOAT_EQ(st.bsn_drain_coef_mm, 10.0f);
  EXPECT_FLOAT_EQ(st.bsn_cn_retention_factor, 1.0f);
  EXPECT_FLOAT_EQ(st.bsn_dormancy_threshold_hr, -1.0f);
  EXPECT_EQ(st.bsn_uh_type, 1);
  EXPECT_FLOAT_EQ(st.bsn_uh_gamma_alpha, 1.0f);
  EXPECT_EQ(st.bsn_carbon_model, 0);
  EXPECT_FLOAT_EQ(st.bsn_bactlp_min, 0.0f);
  EXPECT_FLOAT_EQ(st.bsn_rch_bactp_die, 0.0f);
  for (int k = 1; k <= 30; ++k) EXPECT_TRUE(st.bsn_bmp_urban_codes(k).blank()) << k;
  EXPECT_EQ(console(), "");
}

TEST_F(BasinFile, LinesOneToSeventyTwoAreReadIntoTheirMembers) {
  read(full_basin_file(), 130);
  State& st = s();
  EXPECT_FLOAT_EQ(st.bsn_snowfall_tmp, 1.0f);
  EXPECT_FLOAT_EQ(st.bsn_snow_cover_half_frac, 0.4f);
  EXPECT_EQ(st.bsn_pet_file.str(), "pet.dat");
  EXPECT_EQ(st.bsn_rain_runoff_route_option, 0);
  EXPECT_EQ(st.bsn_crack_flow, 1);
  EXPECT_FLOAT_EQ(st.bsn_ch_sed_coef, 0.002f);
  EXPECT_FLOAT_EQ(st.bsn_residue_decay_coef, 0.04f);
  EXPECT_EQ(st.bsn_halfhr_frac_method, 1);
  EXPECT_FLOAT_EQ(st.bsn_msk_k_bankfull_weight, 0.7f);
  EXPECT_EQ(st.bsn_wq_file.str(), "basins.wwq");
  EXPECT_EQ(st.bsn_routed_pst, 2);
  EXPECT_FLOAT_EQ(st.bsn_bact_manure_frac, 0.2f);
  EXPECT_FLOAT_EQ(st.bsn_dormancy_threshold_hr, 2.0f);
  EXPECT_EQ(st.bsn_usle_c_method, 1);
  EXPECT_EQ(st.bsn_uh_type, 2);
  EXPECT_FLOAT_EQ(st.bsn_uh_gamma_alpha, 3.0f);
  EXPECT_FLOAT_EQ(st.bsn_splash_depth_coef, 1.5f);
  EXPECT_EQ(st.bsn_ch_erosion_model, 1);
  EXPECT_FLOAT_EQ(st.bsn_drain_coef_mm, 20.0f);
  EXPECT_EQ(st.bsn_mineral_p_model, 1);
  EXPECT_EQ(st.bsn_atmo_timestep, 1);
  EXPECT_FLOAT_EQ(st.bsn_cn_retention_factor, 0.8f);
  EXPECT_EQ(st.bsn_depstor_method, 1);
  // Derived values.
  EXPECT_FLOAT_EQ(st.bsn_imp_abstraction_mm, 5.0f);
  EXPECT_FLOAT_EQ(st.bsn_humus_active_frac, 0.02f);
  EXPECT_FLOAT_EQ(st.bsn_water_uptake_dist, 10.0f);
  EXPECT_NEAR(st.bsn_water_uptake_dist_norm, 1.0 - std::exp(-10.0), 1e-7);
  EXPECT_NEAR(st.bsn_n_uptake_dist_norm, 1.0 - std::exp(-15.0), 1e-7);
  EXPECT_NEAR(st.bsn_p_uptake_dist_norm, 1.0 - std::exp(-18.0), 1e-7);
  EXPECT_FLOAT_EQ(st.bsn_bactp_net_die_sol, 0.04f);
  EXPECT_FLOAT_EQ(st.bsn_bactlp_net_die_sol, 0.17f);
  EXPECT_FLOAT_EQ(st.bsn_bactp_net_die_sorbed, 0.035f);
  EXPECT_FLOAT_EQ(st.bsn_bactlp_net_die_sorbed, 0.13f);
  EXPECT_FLOAT_EQ(st.bsn_bactp_net_die_foliage, 0.2f);
  EXPECT_FLOAT_EQ(st.bsn_bactlp_net_die_foliage, 0.7f);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_FLOAT_EQ(st.hru_esco(j), 0.95f);
    EXPECT_FLOAT_EQ(st.hru_epco(j), 0.9f);
  }
  // The file is closed; the water-quality file is open for its reader.
  EXPECT_EQ(s().files.find_input(FileRole::basin_parameters), nullptr);
  // This test writes no basins.wwq, so having an entry here does not mean that the file is on
  // disk; the test of the file name asks exists() for that.
  EXPECT_NE(st.files.find_input(FileRole::stream_quality), nullptr);
}

TEST_F(BasinFile, TheEndOfTheFileAfterLine107IsAMissingMandatoryLine) {
  struct Case {
    int lines;
    int missing_line;
  };
  for (Case c : {Case{107, 108}, Case{108, 109}, Case{0, 1}, Case{40, 41}, Case{71, 72}}) {
    SCOPED_TRACE(c.lines);
    try {
      read(full_basin_file(), c.lines);
      // Reached only if the read did not throw. It records a failure and lets the loop go on, so
      // one bad case does not hide the others.
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "basins.bsn");
      EXPECT_EQ(e.line(), c.missing_line);
    }
  }
}

TEST_F(BasinFile, OneHundredNineLinesAreCompleteAndLeaveTheLaterLinesAtTheirStart) {
  auto l = full_basin_file();
  // Two codes in place of the usual blank line show that the last line of the text is still parsed
  // as a list.
  l[109] = "URLD URHD";
  read(l, 109);
  State& st = s();
  EXPECT_EQ(st.bsn_bmp_urban_codes(1).str(), "URLD");
  EXPECT_EQ(st.bsn_bmp_urban_codes(2).str(), "URHD");
  EXPECT_TRUE(st.bsn_bmp_urban_codes(3).blank());
  EXPECT_FLOAT_EQ(st.bsn_uh_gamma_alpha, 3.0f);  // line 107 as read
  EXPECT_FLOAT_EQ(st.bsn_drain_coef_mm, 10.0f);
  EXPECT_FLOAT_EQ(st.bsn_cn_retention_factor, 1.0f);
  EXPECT_EQ(st.bsn_ch_erosion_model, 0);
  EXPECT_EQ(console(), "");
}

TEST_F(BasinFile, AnUnreadableMandatoryNumberNamesTheFileLineAndValue) {
  auto l = full_basin_file();
  l[30] = "   abc    | NPERCO";
  try {
    read(l, 72);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "basins.bsn");
    EXPECT_EQ(e.line(), 30);
    EXPECT_NE(e.message().find("abc"), std::string::npos) << e.message();
  }
}

TEST_F(BasinFile, DefaultRulesDifferAtTheirBounds) {
  struct Case {
    int line;
    std::string text;
    // A pointer to member lets one table check a different field in each row; the value is fetched
    // with s().*c.member after the read.
    float State::*member;
    float expected;
  };
  const std::vector<Case> cases = {
      {72, "0.0000005", &State::bsn_bact_manure_frac, 0.15f},   // below 1e-6
      {72, "0.000001", &State::bsn_bact_manure_frac, 0.000001f},
      {90, "0.000001", &State::bsn_anion_excl_frac, 0.2f},     // at 1e-6 or below
      {90, "0.0000011", &State::bsn_anion_excl_frac, 0.0000011f},
      {74, "-5", &State::bsn_bactlp_min, 0.0f},
      {6, "0", &State::bsn_melt_max, 4.5f},
      {26, "0.000001", &State::bsn_rain_no3, 1.0f},
      {28, "0", &State::bsn_n_uptake_dist, 20.0f},
      {34, "-1", &State::bsn_residue_decay_coef, 0.05f},
      {81, "0", &State::bsn_impervious_depth_mm, 6000.0f},
      {128, "0", &State::bsn_cn_retention_factor, 1.0f},
      {86, "0", &State::bsn_dormancy_threshold_hr, 0.0f},  // no rule: only a missing line gives -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto l = full_basin_file();
    l[c.line] = c.text;
    // Without a new state, a value left by the previous case could pass for one the reader has
    // just set.
    fresh_state();
    read(l, 130);
    EXPECT_FLOAT_EQ(s().*c.member, c.expected);
    // The uptake normaliser follows the defaulted value.
    if (c.line == 28) {
      EXPECT_NEAR(s().bsn_n_uptake_dist_norm, 1.0 - std::exp(-20.0), 1e-7);
    }
  }
}

TEST_F(BasinFile, SwitchesAndPairedDefaults) {
  struct Case {
    std::map<int, std::string> lines;
    int uh_shape;
    float bankfull, lowflow;
    int halfhr_method;
  };
  const std::vector<Case> cases = {
      {{{106, "3"}}, 1, 0.7f, 0.3f, 1},
      {{{106, "2"}}, 2, 0.7f, 0.3f, 1},
      {{{106, "0"}}, 1, 0.7f, 0.3f, 1},
      {{{59, "0"}, {60, "0.3"}}, 2, 0.0f, 0.3f, 1},
      {{{59, "0"}, {60, "-1"}}, 2, 0.75f, 0.25f, 1},
      {{{56, "     1"}}, 2, 0.7f, 0.3f, 0},  // only columns 1-4 count
      {{{56, "  12"}}, 2, 0.7f, 0.3f, 12},
  };
  for (const Case& c : cases) {
    auto l = full_basin_file();
    for (const auto& [k, t] : c.lines) l[k] = t;
    fresh_state();
    read(l, 130);
    SCOPED_TRACE(c.lines.begin()->first);
    EXPECT_EQ(s().bsn_uh_type, c.uh_shape);
    EXPECT_FLOAT_EQ(s().bsn_msk_k_bankfull_weight, c.bankfull);
    EXPECT_FLOAT_EQ(s().bsn_msk_k_lowflow_weight, c.lowflow);
    EXPECT_EQ(s().bsn_halfhr_frac_method, c.halfhr_method);
  }
}

TEST_F(BasinFile, ConsoleWarningsAreWordedExactlyAndKeepTheValues) {
  struct Case {
    std::string bflo;
    std::string erosion;
    std::string console;
  };
  // Compared character by character with the console, including the leading blank and the line
  // end; the erosion text below also holds a tab.
  const std::string bflo = " The range of BFLO_DIST in bsn file should be 0-1\n";
  const std::string erosion =
      " Error in choosing channel erosion model:\t0-Bagnold, 1-Brownlie, 2-Yang\n"
      " Check *.bsn file to correct the error\n";
  const std::vector<Case> cases = {
      {"1.0", "2", ""},          {"0.0", "0", ""},          {"1.01", "2", bflo},
      {"-0.1", "1", bflo},       {"0.5", "3", erosion},     {"2.0", "5", bflo + erosion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bflo + " " + c.erosion);
    auto l = full_basin_file();
    l[105] = c.bflo;
    l[114] = c.erosion;
    fresh_state();
    read(l, 130);
    EXPECT_EQ(console(), c.console);
    // A warning changes nothing: even 2.0 and model 5 are stored as they were read.
    EXPECT_FLOAT_EQ(s().BFLO_DIST, std::stof(c.bflo));
    EXPECT_EQ(s().bsn_ch_erosion_model, std::stoi(c.erosion));
  }
}

TEST_F(BasinFile, UrbanCodeListOfLine109) {
  struct Case {
    std::string line;
    std::vector<std::string> codes;
  };
  // The length of the line as it stands decides whether it holds a list: the 3 characters of URL
  // alone give no code, yet the same word with blanks around it does. Blanks and commas both
  // separate, also together, and a code is cut to 4 characters, so URLDX becomes URLD.
  const std::vector<Case> cases = {
      {"", {}},
      {"URL", {}},
      {"  URL   ", {"URL"}},  // 3 characters only once the trailing blanks are gone
      {"URLD URHD", {"URLD", "URHD"}},
      {"URLD,URHD", {"URLD", "URHD"}},
      {"URLDX, COMM  UIDU", {"URLD", "COMM", "UIDU"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto l = full_basin_file();
    l[109] = c.line;
    fresh_state();
    read(l, 130);
    // Goes through all 30 slots, so a stray code after the expected ones would be found as well.
    for (int k = 1; k <= 30; ++k) {
      if (k <= static_cast<int>(c.codes.size()))
        EXPECT_EQ(s().bsn_bmp_urban_codes(k), c.codes[k - 1]) << k;
      else
        EXPECT_TRUE(s().bsn_bmp_urban_codes(k).blank()) << k;
    }
    // Line 110 follows, whatever line 109 held.
    EXPECT_FLOAT_EQ(s().bsn_splash_depth_coef, 1.5f);
  }
}

TEST_F(BasinFile, MoreThanThirtyUrbanCodesAreRefused) {
  auto l = full_basin_file();
  std::string many;
  // One more code than the 30 slots hold. The refusal concerns the number of codes, as each is a
  // single letter.
  for (int k = 0; k < 31; ++k) many += "U ";
  l[109] = many;
  try {
    read(l, 130);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "basins.bsn");
    EXPECT_EQ(e.line(), 109);
  }
}

// A channel routing method the route command does not know would route no water at all.
TEST_F(BasinFile, ChannelRoutingMethodsOtherThanZeroAndOneAreRefused) {
  // The nearest whole numbers outside the accepted pair, one on each side.
  for (const char* method : {"2", "-1"}) {
    SCOPED_TRACE(method);
    auto l = full_basin_file();
    l[58] = method;
    fresh_state();
    try {
      read(l, 130);
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "basins.bsn");
      EXPECT_EQ(e.line(), 58);
      // The message has to end its rule with the value found, so that a user sees what the file
      // holds.
      EXPECT_NE(e.message().find(std::string("must be 0 or 1: ") + method), std::string::npos) << e.message();
    }
  }
  for (const char* method : {"0", "1"}) {
    auto l = full_basin_file();
    l[58] = method;
    fresh_state();
    read(l, 130);
    EXPECT_EQ(s().bsn_ch_routing_method, std::stoi(method));
  }
}

// The sub-daily Brownlie and Yang channel capacities divide by the median grain size: a size
// of 0 or below is refused at its line when they run, and left alone when they do not.
TEST_F(BasinFile, NoGrainSizeIsRefusedOnlyWhereTheSubDailyErosionModelsDivideByIt) {
  struct Case {
    const char* option;
    const char* model;
    const char* d50;
    int lines;
    int error_line;  // 0: no error
  };
  for (const Case& c : {Case{"3", "1", "0.0", 130, 116}, {"3", "2", "-0.5", 130, 116}, {"3", "1", "", 115, 116},
                        {"3", "0", "0.0", 130, 0}, {"2", "1", "0.0", 130, 0}, {"0", "2", "0.0", 130, 0},
                        {"3", "2", "0.05", 130, 0}}) {
    SCOPED_TRACE(std::string(c.option) + " " + c.model + " " + c.d50 + " " + std::to_string(c.lines));
    auto l = full_basin_file();
    l[18] = c.option;
    l[114] = c.model;
    l[116] = c.d50;
    fresh_state();
    if (c.error_line == 0) {
      read(l, c.lines);
      // An exception from the read above would fail the test, so getting here already shows that
      // the size was accepted; this checks that the model was stored too.
      EXPECT_EQ(s().bsn_ch_erosion_model, std::stoi(c.model));
      continue;
    }
    try {
      read(l, c.lines);
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "basins.bsn");
      EXPECT_EQ(e.line(), c.error_line);
      EXPECT_NE(e.message().find("median bed particle size must be above 0"), std::string::npos) << e.message();
    }
  }
}

TEST_F(BasinFile, SnowCoverCurvePassesThroughItsPoints) {
  for (const char* half : {"0.5", "0", "0.3", "0.9"}) {
    SCOPED_TRACE(half);
    auto l = full_basin_file();
    l[10] = half;
    fresh_state();
    read(l, 130);
    // Taken from the state and not from the text, so that the curve is tested at the fraction the
    // reader really used, even where it replaced the one in the file.
    const double x1 = s().bsn_snow_cover_half_frac;
    // Two coefficients are fixed by two points: half cover at x1 and a cover of 0.95 at 0.95. If a
    // change to the fit moved either point, one of these two checks would fail.
    EXPECT_NEAR(s_curve_value(x1, s().bsn_snow_cover_coef1, s().bsn_snow_cover_coef2), 0.5, 1e-5);
    EXPECT_NEAR(s_curve_value(0.95, s().bsn_snow_cover_coef1, s().bsn_snow_cover_coef2), 0.95, 1e-5);
  }
  // The state is the one from the last pass, which shows that 0.9 is kept as read.
  EXPECT_FLOAT_EQ(s().bsn_snow_cover_half_frac, 0.9f);
}

TEST_F(BasinFile, AHalfCoverFractionOf095IsRefusedRatherThanGivingNoCurve) {
  auto l = full_basin_file();
  // Half cover would then fall on the same fraction as the curve's second point, which asks for a
  // cover of 0.95 there. No curve can take both values at one place.
  l[10] = "0.95";
  try {
    read(l, 130);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "basins.bsn");
    EXPECT_EQ(e.line(), 10);
  }
}

TEST_F(BasinFile, WaterQualityFileIsOpenedByItsLowerCaseNameAndABlankNameCreatesNothing) {
  {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // reader looks for it. The basin file spells the name in capitals; on a file system that tells
    // case apart it is found only after conversion to lower case.
    std::ofstream("basins.wwq") << "title\n1\n3\n";
    read(full_basin_file(), 130);
    TextInput* wq = s().files.find_input(FileRole::stream_quality);
    // ASSERT and not EXPECT, because the next lines use the pointer.
    ASSERT_NE(wq, nullptr);
    EXPECT_EQ(wq->name(), "basins.wwq");
    EXPECT_TRUE(wq->exists());
  }
  {
    auto l = full_basin_file();
    l[64] = "             | no file";
    // Also deletes the basins.wwq of the first block, which would otherwise spoil the count of
    // files at the end.
    fresh_state();
    read(l, 130);
    TextInput* wq = s().files.find_input(FileRole::stream_quality);
    ASSERT_NE(wq, nullptr);
    EXPECT_TRUE(s().bsn_wq_file.blank());
    std::string_view line;
    // A blank name still gives an input object, one that is at its end from the start. The
    // water-quality reader can therefore run as usual and fall back on its defaults.
    EXPECT_FALSE(wq->next_line(line));
    read_stream_quality_parameters(s());
    EXPECT_FLOAT_EQ(s().wq_chla_algae_ratio, 50.0f);
    // Nothing was created in the run's directory, under a blank name or any other.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), 0);
  }
}

TEST_F(BasinFile, CarbonFilesAndTheirHeaderLines) {
  std::string profile2 = " year  day  lay";
  for (const char* h : {"hru", "sol_mass", "sol_cmass", "sol_nmass", "sol_LS", "sol_LM", "sol_LSC", "sol_LMC",
                        "sol_HSC", "sol_HPC", "sol_BMC", "sol_LSN", "sol_LMN", "sol_HPN", "sol_HSN", "sol_BMN",
                        "sol_no3", "sol_fop", "sol_orgp", "sol_actp", "sol_stap", "sol_solp"}) {
    std::string f(15, ' ');
    // Right-justifies the name in a column of 15 by overwriting the end of 15 blanks. A name
    // longer than 15 characters would make the position wrap around and replace throw.
    f.replace(15 - std::string(h).size(), std::string(h).size(), h);
    profile2 += f;
  }
  profile2 += "\n";
  // Checks the expected text itself before it is used: 15 characters of year, day and layer, 22
  // columns of 15 and the line end, 346 in all.
  ASSERT_EQ(profile2.size(), 15u + 22u * 15u + 1u);
  EXPECT_EQ(profile2.substr(15, 15), "            hru");

  for (int model : {0, 1, 2, 3}) {
    SCOPED_TRACE(model);
    auto l = full_basin_file();
    l[103] = std::to_string(model);
    fresh_state();
    read(l, 130);
    // Closing writes out what is still buffered; without it the headers read back below could be
    // incomplete.
    s().files.close_all();
    const bool profile = fs::exists("ravir_profile.txt");
    const bool daily = fs::exists("ravir_daily.txt");
    // Model 1 creates the profile file alone, model 2 both files, and 0 and 3 neither. The new
    // state in each pass removes the files of the model before, or model 3 would seem to have made
    // them.
    EXPECT_EQ(profile, model == 1 || model == 2);
    EXPECT_EQ(daily, model == 2);
    if (model == 1) {
      // The same file name carries a different layout under each model: names joined by semicolons
      // here, fixed columns for model 2.
      EXPECT_EQ(file_text("ravir_profile.txt"), " year;day;hru;cmass;sol_rsd;mancmass\n");
    }
    if (model == 2) {
      EXPECT_EQ(file_text("ravir_profile.txt"), profile2);
      const std::string d = file_text("ravir_daily.txt");
      EXPECT_EQ(d.substr(0, 16), "year day     hru");
      EXPECT_EQ(d.substr(16, 16), "            rsdc");
      // A first group of 16 characters, 47 columns of 16 and the line end, 769 in all. With the
      // first and last columns checked by name, a dropped or added column shows up in this length.
      EXPECT_EQ(d.size(), 16u + (25u + 22u) * 16u + 1u);
      EXPECT_EQ(d.substr(d.size() - 17), "          WFSC11\n");
      // Columns are 16 wide, so these two searches also prove that Tillfactor, SW1 and SW2 stand
      // side by side in that order.
      EXPECT_NE(d.find("             SW1             SW2"), std::string::npos);
      EXPECT_NE(d.find("      Tillfactor             SW1"), std::string::npos);
    }
  }
}

TEST_F(BasinFile, TheExampleBasinFilesReadWithoutWarnings) {
  const fs::path example = fs::path(ZELM_SOURCE_DIR) / "examples" / "basin";
  // Works on copies in the test's own directory, so that whatever the readers create stays out of
  // the source tree.
  for (const char* f : {"basin.bsn", "basin.wwq"}) fs::copy_file(example / f, f);
  s().files.open_input(FileRole::basin_parameters, 0, "basin.bsn");
  // The basin reader has to run first: it opens the file that the second reader takes, and it sets
  // the routing option that decides whether the algae rates become hourly.
  read_basin_parameters(s());
  read_stream_quality_parameters(s());
  const State& st = s();
  EXPECT_FLOAT_EQ(st.bsn_snow_cover_half_frac, 0.45f);
  EXPECT_EQ(st.bsn_pet_method, 2);
  EXPECT_TRUE(st.bsn_pet_file.blank());
  EXPECT_EQ(st.bsn_wq_file.str(), "basin.wwq");
  EXPECT_EQ(st.bsn_routed_pst, 1);
  EXPECT_TRUE(st.bsn_bmp_urban_codes(1).blank());
  EXPECT_EQ(st.bsn_mineral_p_model, 1);
  EXPECT_FLOAT_EQ(st.bsn_depstor_mm, 0.0f);
  EXPECT_EQ(st.bsn_depstor_method, 0);
  EXPECT_EQ(st.wq_algae_nutrient_limit_method, 2);
  EXPECT_FLOAT_EQ(st.wq_light_half_sat, 0.045f);
  EXPECT_FLOAT_EQ(st.wq_hru_chla_coef, 40.0f);
  EXPECT_EQ(console(), "");
  EXPECT_FALSE(fs::exists("ravir_profile.txt"));
}

// ---------------------------------------------------------------- in-stream water quality

class StreamQualityFile : public BasinFile {
 protected:
  void read_wq(const std::string& text, int route_option = 0) {
    // Set before the read because the reader scales rates by it. The basin file is skipped in
    // these tests, so nothing else would set it.
    s().bsn_rain_runoff_route_option = route_option;
    testing::read_text(s(), FileRole::stream_quality, read_stream_quality_parameters, text, "basins.wwq");
  }
};

TEST_F(StreamQualityFile, ATitleAloneGivesEveryDefault) {
  read_wq("Water quality\n");
  State& st = s();
  EXPECT_EQ(st.wq_algae_nutrient_limit_method, 2);
  const std::vector<std::pair<float, float>> expected = {
      {st.wq_chla_algae_ratio, 50.0f},          {st.wq_algae_n_frac, 0.08f},
      {st.wq_algae_p_frac, 0.015f},              {st.wq_o2_per_algae_growth, 1.6f},
      {st.wq_o2_per_algae_respiration, 2.0f},    {st.wq_o2_per_nh4_oxidation, 3.5f},
      {st.wq_o2_per_no2_oxidation, 1.07f},       {st.wq_algae_max_growth_rate, 2.0f},
      {st.wq_algae_respiration_rate, 2.5f},      {st.wq_par_frac, 0.3f},
      {st.wq_light_half_sat, 0.045f},            {st.wq_n_half_sat, 0.02f},
      {st.wq_p_half_sat, 0.025f},                {st.wq_light_extinction_nonalgal, 1.0f},
      {st.wq_self_shading_linear, 0.03f},        {st.wq_self_shading_nonlinear, 0.054f},
      {st.wq_nh4_preference, 0.5f},              {st.wq_hru_chla_coef, 40.0f},
  };
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_FLOAT_EQ(expected[k].first, expected[k].second) << k;
  EXPECT_EQ(s().files.find_input(FileRole::stream_quality), nullptr);
}

TEST_F(StreamQualityFile, ValuesAsReadAndTheirConversions) {
  std::string text = "Water quality\n    1   | unused\n    4   | limit method\n";
  for (int k = 4; k <= 21; ++k) text += std::to_string(k) + ".5  | line " + std::to_string(k) + "\n";
  read_wq(text);
  EXPECT_EQ(s().wq_algae_nutrient_limit_method, 4);  // no range check
  EXPECT_FLOAT_EQ(s().wq_chla_algae_ratio, 4.5f);
  EXPECT_FLOAT_EQ(s().wq_algae_max_growth_rate, 11.5f);
  // The light half saturation is multiplied by 0.06 on reading: 14.5 becomes 0.87.
  EXPECT_NEAR(s().wq_light_half_sat, 14.5 * 0.06, 1e-5);
  EXPECT_FLOAT_EQ(s().wq_hru_chla_coef, 21.5f);
}

TEST_F(StreamQualityFile, HourlyRatesUnderSubDailyRoutingAndUnreadableValues) {
  std::string text = "Water quality\n1\n2\n";
  for (int k = 4; k <= 13; ++k) text += "0\n";
  text += "1.0\n";   // line 14
  text += "abc\n";   // line 15 cannot be read: its default stands
  text += "0.5\n";   // line 16
  read_wq(text, 3);
  EXPECT_NEAR(s().wq_algae_max_growth_rate, 2.0 / 24.0, 1e-7);
  EXPECT_NEAR(s().wq_algae_respiration_rate, 2.5 / 24.0, 1e-7);
  // Under option 3 the factor is still 0.06 alone; the light value is not divided by 24 as the two
  // rates are.
  EXPECT_NEAR(s().wq_light_half_sat, 0.06, 1e-7);
  EXPECT_FLOAT_EQ(s().wq_n_half_sat, 0.02f);
  EXPECT_FLOAT_EQ(s().wq_p_half_sat, 0.5f);  // reading goes on after the unreadable line
  EXPECT_FLOAT_EQ(s().wq_light_extinction_nonalgal, 1.0f);
}

}  // namespace
}  // namespace zelm
