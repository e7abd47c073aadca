// The reach, reach water-quality, reservoir and reservoir water-quality files with their
// defaults, and the surface-area law of reservoirs, ponds and wetlands.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "configuration_fixture.hpp"
#include "input/reach_files.hpp"
#include "input/reservoir_files.hpp"
#include "input/surface_area_law.hpp"

namespace zelm::testing {
namespace {

// Index 2 instead of 1, so a reader that ignored its entity number and wrote to the first slot
// would fail the checks.
constexpr int reach = 2;
constexpr int reservoir = 2;

// The reader's entity is inum1 of the command row being read.
void read_as_entity(State& s, int number, FileRole role, const std::string& text, void (*reader)(State&)) {
  // The reader takes a State and no entity number, so the command row and its inum1 have to be set
  // before read_text runs it.
  s.cmd_index = 1;
  s.inum1(1) = number;
  read_text(s, role, reader, text, "test.file");
}

std::string lines(const std::vector<std::string>& values) {
  std::string t = "Title line\n";
  for (const std::string& v : values) t += v + "    | label\n";
  return t;
}

// Lines 2-8 of a reach file: width, depth, slope, length, roughness, conductivity, erodibility.
std::vector<std::string> required_reach_lines(const char* slope, const char* length, const char* roughness,
                                              const char* erodibility) {
  return {"10.0", "1.0", slope, length, roughness, "2.0", erodibility};
}

// Takes v by value, so the added lines go into a copy and the result can be passed straight on to
// lines().
std::vector<std::string> with(std::vector<std::string> v, const std::vector<std::string>& more) {
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// Lines 9-23: cover, width/depth, alpha, hold flag, org N, org P, side slope, bank and bed bulk
// density, bank and bed erodibility, bank and bed D50, bank and bed critical shear.
std::vector<std::string> optional_reach_lines(const char* cover, const char* bank_d50, const char* bed_d50) {
  return {cover, "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", bank_d50, bed_d50, "0", "0"};
}

// A case carries its own check, run on the state after its text has been read. The cases can then
// test quite different fields within one loop.
struct ReachCase {
  const char* what;
  std::string text;
  std::function<void(const State&)> check;
};

const float polynomial_80 = 0.1f + 0.1779f * 80 + 0.0028f * 6400 - 2.34e-5f * 512000;  // silt + clay 0.8
const float polynomial_30 = 0.1f + 0.1779f * 30 + 0.0028f * 900 - 2.34e-5f * 27000;    // silt + clay 0.3

TEST(ReachFile, DefaultsAndDerivedValues) {
  // The 72 blanks are twelve month fields of six columns, the width of "  0.50" in the method 3
  // case. Blank fields count as 0, so the months take the yearly factor.
  const std::string zero_months = std::string(72, ' ') + "\n";
  const std::vector<ReachCase> cases = {
      {"a file that ends after line 8 with an erodibility of 0",
       lines(required_reach_lines("0", "0", "0.9", "0")),
       [](const State& s) {
         EXPECT_EQ(s.rch_sed_method(reach), 0);
         EXPECT_FLOAT_EQ(s.rch_erodibility(reach), 0.0f);
         EXPECT_FLOAT_EQ(s.rch_cover(reach), 0.0f);
         // A ratio that is not given takes the fixed 3.5. It is not worked out from the width of
         // 10 and depth of 1 just read.
         EXPECT_FLOAT_EQ(s.rch_width_depth_ratio(reach), 3.5f);
         EXPECT_FLOAT_EQ(s.rch_side_slope(reach), 2.0f);
         EXPECT_FLOAT_EQ(s.rch_bank_d50_um(reach), 50.0f);
         EXPECT_FLOAT_EQ(s.rch_bank_silt_frac(reach), 0.65f);  // 50 um is still silt
         EXPECT_FLOAT_EQ(s.rch_bank_clay_frac(reach), 0.15f);
         EXPECT_FLOAT_EQ(s.rch_bed_d50_um(reach), 500.0f);
         EXPECT_FLOAT_EQ(s.rch_bed_sand_frac(reach), 0.65f);
         EXPECT_FLOAT_EQ(s.rch_bed_gravel_frac(reach), 0.05f);
         EXPECT_FLOAT_EQ(s.rch_bank_bulk_density(reach), 1.4f);
         EXPECT_FLOAT_EQ(s.rch_bed_bulk_density(reach), 1.5f);
         EXPECT_FLOAT_EQ(s.rch_bank_critical_shear(reach), 0.0f);  // the polynomial times a factor of 0
         EXPECT_FLOAT_EQ(s.rch_bed_critical_shear(reach), 0.0f);
         // With a critical shear above 0 the erodibility is 0.2 / sqrt(shear), as the method 2
         // case shows. Here the shear is 0 and would be a divisor of 0, so the plain 0.2 is
         // expected.
         EXPECT_FLOAT_EQ(s.rch_bank_erodibility(reach), 0.2f);
         EXPECT_FLOAT_EQ(s.rch_bed_erodibility(reach), 0.2f);
         EXPECT_FLOAT_EQ(s.rch_slope(2, reach), 0.0001f);
         EXPECT_FLOAT_EQ(s.rch_length_km(reach), 0.001f);
         EXPECT_FLOAT_EQ(s.rch_manning_n(2, reach), 0.7f);  // 0.9 is too rough
         EXPECT_FLOAT_EQ(s.rch_sed_orgn(reach), 75.0f);     // the basin's values
         EXPECT_FLOAT_EQ(s.rch_sed_orgp(reach), 12.0f);
         // The initial values are taken after the defaults and limits: the slope and length below
         // are the raised 0.0001 and 0.001, not the 0 in the file.
         EXPECT_FLOAT_EQ(s.rch_width_init_m(reach), 10.0f);
         EXPECT_FLOAT_EQ(s.rch_depth_init_m(reach), 1.0f);
         EXPECT_FLOAT_EQ(s.rch_slope_init(reach), 0.0001f);
         EXPECT_FLOAT_EQ(s.rch_length_init_km(reach), 0.001f);
         EXPECT_FLOAT_EQ(s.rch_width_m(1, reach), 0.0f);  // the tributary row is not this file's
       }},
      {"a roughness of 0.005", lines(required_reach_lines("0.01", "2.5", "0.005", "0")),
       [](const State& s) {
         // The lower end of the roughness range: 0.005 is raised to 0.01, just as 0.9 in the case
         // before is cut to 0.7.
         EXPECT_FLOAT_EQ(s.rch_manning_n(2, reach), 0.01f);
         EXPECT_FLOAT_EQ(s.rch_slope(2, reach), 0.01f);
         EXPECT_FLOAT_EQ(s.rch_length_km(reach), 2.5f);
       }},
      {"method 2 with erodibility 0: the factors become 1",
       lines(with(required_reach_lines("0.01", "2.5", "0.04", "0"), optional_reach_lines("0", "0", "0"))) +
           zero_months + "2    | method\n",
       [](const State& s) {
         EXPECT_EQ(s.rch_sed_method(reach), 2);
         // Unlike method 0, which keeps a factor of 0, method 2 turns it into 1. The critical
         // shears below are therefore the full polynomial values and not 0.
         EXPECT_FLOAT_EQ(s.rch_erodibility(reach), 1.0f);
         EXPECT_FLOAT_EQ(s.rch_cover(reach), 1.0f);
         EXPECT_NEAR(s.rch_bank_critical_shear(reach), polynomial_80, 1e-4);
         EXPECT_NEAR(s.rch_bed_critical_shear(reach), polynomial_30, 1e-4);
         // The erodibility follows from the critical shear: 0.2 / sqrt(20.27) is about 0.044.
         EXPECT_NEAR(s.rch_bank_erodibility(reach), 0.2f / std::sqrt(polynomial_80), 1e-6);
         // The blank months take the yearly factor after it has been raised from 0 to 1. Filled in
         // any earlier, they would be 0.
         for (int m = 1; m <= 12; ++m) EXPECT_FLOAT_EQ(s.rch_erodibility_month(reach, m), 1.0f);
       }},
      {"size classes at their bounds",
       lines(with(required_reach_lines("0.01", "2.5", "0.04", "0.5"), optional_reach_lines("0.3", "5", "2000"))),
       [](const State& s) {
         EXPECT_FLOAT_EQ(s.rch_bank_clay_frac(reach), 0.65f);  // 5 um is clay
         EXPECT_FLOAT_EQ(s.rch_bed_sand_frac(reach), 0.65f);   // 2000 um is sand
         EXPECT_FLOAT_EQ(s.rch_bed_gravel_frac(reach), 0.05f);
         // Different factors show which one goes where: the bank shear is scaled by the
         // erodibility, 20.27 x 0.5 = 10.14, and the bed shear by the cover, 7.33 x 0.3 = 2.20.
         // Clay in place of silt as the main class leaves the bank's sum at 0.8.
         EXPECT_NEAR(s.rch_bank_critical_shear(reach), polynomial_80 * 0.5f, 1e-4);
         EXPECT_NEAR(s.rch_bed_critical_shear(reach), polynomial_30 * 0.3f, 1e-4);
       }},
      {"coarse material and the clamps of method 3",
       lines(with(required_reach_lines("0.01", "2.5", "0.04", "30"), optional_reach_lines("0", "2001", "20000"))) +
           "  0.50  0.50  0.50  0.50  0.50  0.50  0.50  0.50  0.50  0.50  0.50  0.50\n3\n",
       [](const State& s) {
         // The limit is 25 here, where method 0 stops at 1. The cover of 0 becomes 1, as in method
         // 2.
         EXPECT_FLOAT_EQ(s.rch_erodibility(reach), 25.0f);
         EXPECT_FLOAT_EQ(s.rch_cover(reach), 1.0f);
         // 2001 um is just past the sand bound of 2000 um that the case before tests, so the main
         // share of 0.65 moves to gravel.
         EXPECT_FLOAT_EQ(s.rch_bank_gravel_frac(reach), 0.65f);
         // A median size of 20000 um is cut to the upper limit of 10000 um.
         EXPECT_FLOAT_EQ(s.rch_bed_d50_um(reach), 10000.0f);
         EXPECT_FLOAT_EQ(s.rch_erodibility_month(reach, 7), 0.5f);  // kept as read
       }},
      {"method 0 holds the factors within 0 and 1; a zero month line takes the yearly factor",
       lines(with(required_reach_lines("0.01", "2.5", "0.04", "1.5"), optional_reach_lines("0.4", "0", "0"))) +
           zero_months,
       [](const State& s) {
         // 1.5 is cut to 1 before the months are filled, which is why the months below hold 1 and
         // not 1.5.
         EXPECT_FLOAT_EQ(s.rch_erodibility(reach), 1.0f);
         EXPECT_FLOAT_EQ(s.rch_cover(reach), 0.4f);
         for (int m = 1; m <= 12; ++m) EXPECT_FLOAT_EQ(s.rch_erodibility_month(reach, m), 1.0f);
       }},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir("reach");
    // A fresh run directory and state per case keep the values of one reach file from hiding a
    // missing default in the next.
    auto s = config_state(dir);
    // The basin values have to be in place before the read, because the reader copies them to a
    // reach whose own organic N and P are 0 or not given.
    s->bsn_rch_sed_orgn = 75.0f;
    s->bsn_rch_sed_orgp = 12.0f;
    read_as_entity(*s, reach, FileRole::reach_file, c.text, read_reach_file);
    c.check(*s);
    EXPECT_EQ(s->files.find_input(FileRole::reach_file), nullptr);  // closed
  }
}

// The reader reports a fault by throwing an InputError. File, line and full message are compared,
// so a change of wording in the reader has to be made here too.
TEST(ReachFile, FaultsNameTheFileTheLineAndTheValue) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string message;
  };
  // The main channel width has no default: the hydraulics divide by it.
  std::vector<std::string> zero_width = required_reach_lines("0.01", "2.5", "0.04", "0");
  zero_width[0] = "0";
  std::vector<std::string> negative_width = zero_width;
  negative_width[0] = "-2.5";
  // Nor the bankfull depth: a section of no depth has no area.
  std::vector<std::string> zero_depth = required_reach_lines("0.01", "2.5", "0.04", "0");
  zero_depth[1] = "0";
  const std::vector<Case> cases = {
      {"a file that ends before line 9", lines({"10", "1", "0.01"}), 5, "end of file where a line is required"},
      {"depth 0", lines(zero_depth), 3, "channel depth must be above 0, found 0"},
      {"width 0", lines(zero_width), 2, "channel width must be above 0, found 0"},
      {"width below 0", lines(negative_width), 2, "channel width must be above 0, found -2.5"},
      {"width 0 after blank lines", "Title line\n\n\n0.0\n1.0\n", 4, "channel width must be above 0, found 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir("reach_faults");
    auto s = config_state(dir);
    const InputError e =
        input_error_of([&] { read_as_entity(*s, reach, FileRole::reach_file, c.text, read_reach_file); });
    EXPECT_EQ(e.file(), "test.file");
    EXPECT_EQ(e.line(), c.line);
    EXPECT_EQ(e.message(), c.message);
  }

  // The smallest width above 0 is a width.
  RunDir dir("reach_narrow");
  auto s = config_state(dir);
  // These lines differ from the width 0 case in the width alone, so a successful read shows that
  // nothing else in them caused that fault.
  std::vector<std::string> narrow = zero_width;
  narrow[0] = "0.001";
  read_as_entity(*s, reach, FileRole::reach_file, lines(narrow), read_reach_file);
  EXPECT_FLOAT_EQ(s->rch_width_init_m(reach), 0.001f);
}

// Unlike the reach file, this one has no required lines: an empty text gives the defaults. The
// kinetic rates change to per hour under sub-daily routing, the pesticide parameters do not.
TEST(ReachQualityFile, DefaultsAndHourlyRates) {
  // Distinct values on the kept lines and 9s on the lines read and not used.
  const std::string full =
      "Title\nKinetics\n0.5\n0.06\n0.4\n0.03\n0.04\n9\n9\n1.2\n2.4\n0.36\n1.5\n9\n9\n0.6\n1.2\n0.25\n0.3\n"
      "Pesticide\n0.01\n0.02\n0.003\n0.9\n0.004\n0.005\n0.6\n0.07\n0.008\n0.09\n";
  struct Case {
    const char* what;
    std::string text;
    // Goes to bsn_rain_runoff_route_option. With 3 the rates are divided by 24; with the 0 and 1
    // used here they stay per day.
    int option;
    std::function<void(const State&)> check;
  };
  const std::vector<Case> cases = {
      {"an empty file gives every default", "", 0,
       [](const State& s) {
         EXPECT_FLOAT_EQ(s.rch_algae_settling_rate(reach), 1.0f);
         EXPECT_FLOAT_EQ(s.rch_minp_benthic_rate(reach), 0.05f);
         EXPECT_FLOAT_EQ(s.rch_nh4_benthic_rate(reach), 0.5f);
         EXPECT_FLOAT_EQ(s.rch_orgn_settling_rate(reach), 0.05f);
         EXPECT_FLOAT_EQ(s.rch_orgp_settling_rate(reach), 0.05f);
         EXPECT_FLOAT_EQ(s.rch_cbod_decay_rate(reach), 1.71f);
         EXPECT_FLOAT_EQ(s.rch_reaeration_rate(reach), 1.0f);
         EXPECT_FLOAT_EQ(s.rch_cbod_settling_rate(reach), 0.0f);  // no default
         EXPECT_FLOAT_EQ(s.rch_sod_rate(reach), 2.0f);
         EXPECT_FLOAT_EQ(s.rch_nh4_oxidation_rate(reach), 0.55f);
         EXPECT_FLOAT_EQ(s.rch_no2_oxidation_rate(reach), 1.1f);
         EXPECT_FLOAT_EQ(s.rch_orgn_hydrolysis_rate(reach), 0.21f);
         EXPECT_FLOAT_EQ(s.rch_orgp_mineralisation_rate(reach), 0.35f);
         EXPECT_FLOAT_EQ(s.rch_pst_react_coef(reach), 0.007f);
         EXPECT_FLOAT_EQ(s.rch_pst_volat_coef(reach), 0.01f);
         EXPECT_FLOAT_EQ(s.rch_pst_kd(reach), 0.0f);
         EXPECT_FLOAT_EQ(s.rch_pst_settling_velocity(reach), 1.0f);
         EXPECT_FLOAT_EQ(s.rch_pst_resusp_velocity(reach), 0.002f);
         EXPECT_FLOAT_EQ(s.rch_pst_mixing_velocity(reach), 0.001f);
         EXPECT_FLOAT_EQ(s.rch_pst_conc_bed(reach), 0.0f);
         EXPECT_FLOAT_EQ(s.rch_pst_bed_react_coef(reach), 0.05f);
         EXPECT_FLOAT_EQ(s.rch_pst_burial_velocity(reach), 0.002f);
         EXPECT_FLOAT_EQ(s.rch_pst_bed_depth_m(reach), 0.03f);
       }},
      {"every line in its place", full, 1,
       [](const State& s) {
         EXPECT_FLOAT_EQ(s.rch_algae_settling_rate(reach), 0.5f);
         EXPECT_FLOAT_EQ(s.rch_orgp_settling_rate(reach), 0.04f);
         EXPECT_FLOAT_EQ(s.rch_cbod_decay_rate(reach), 1.2f);
         EXPECT_FLOAT_EQ(s.rch_reaeration_rate(reach), 2.4f);
         EXPECT_FLOAT_EQ(s.rch_cbod_settling_rate(reach), 0.36f);
         EXPECT_FLOAT_EQ(s.rch_sod_rate(reach), 1.5f);
         EXPECT_FLOAT_EQ(s.rch_nh4_oxidation_rate(reach), 0.6f);
         EXPECT_FLOAT_EQ(s.rch_orgp_mineralisation_rate(reach), 0.3f);
         EXPECT_FLOAT_EQ(s.rch_pst_react_coef(reach), 0.01f);
         EXPECT_FLOAT_EQ(s.rch_pst_conc_bed(reach), 0.6f);
         EXPECT_FLOAT_EQ(s.rch_pst_bed_depth_m(reach), 0.09f);
       }},
      {"sub-daily routing: 2.4 per day is 0.1 per hour", full, 3,
       [](const State& s) {
         EXPECT_FLOAT_EQ(s.rch_reaeration_rate(reach), 0.1f);
         EXPECT_FLOAT_EQ(s.rch_cbod_settling_rate(reach), 0.36f / 24.0f);
         EXPECT_FLOAT_EQ(s.rch_algae_settling_rate(reach), 0.5f / 24.0f);
         EXPECT_FLOAT_EQ(s.rch_pst_react_coef(reach), 0.01f);  // pesticide parameters stay per day
       }},
      {"sub-daily routing: a rate of 0 is 1 per day, then 1/24 per hour", "Title\nKinetics\n", 3,
       [](const State& s) {
         // The default is set in per-day units before the division by 24. In the reverse order the
         // rate would come out as 1 per hour.
         EXPECT_FLOAT_EQ(s.rch_reaeration_rate(reach), 1.0f / 24.0f);
         EXPECT_FLOAT_EQ(s.rch_cbod_decay_rate(reach), 1.71f / 24.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir("reach_quality");
    auto s = config_state(dir);
    // Set before the read, since the conversion to hourly rates happens in the reader.
    s->bsn_rain_runoff_route_option = c.option;
    read_as_entity(*s, reach, FileRole::reach_quality_file, c.text, read_reach_quality_file);
    c.check(*s);
  }
}

// A reservoir file of its 40 lines; `set` replaces lines by number.
std::string reservoir_file(const std::vector<std::pair<int, std::string>>& set) {
  // 41 entries, so that an index equals its line number; entry 0 is never written out.
  std::vector<std::string> l(41, "0");
  for (int n : {1, 15, 17, 19, 21, 28, 30, 33, 35}) l[static_cast<std::size_t>(n)] = "Title";
  for (int n : {16, 18, 20, 22, 29, 31, 34, 36}) l[static_cast<std::size_t>(n)] = "0 0 0 0 0 0";
  l[24] = l[32] = "";
  // Applied last, so a replacement wins over the fillers above.
  for (const auto& [n, text] : set) l[static_cast<std::size_t>(n)] = text;
  std::string t;
  for (int n = 1; n <= 40; ++n) t += l[static_cast<std::size_t>(n)] + "\n";
  return t;
}

void read_reservoir(State& s, const std::string& text) {
  read_as_entity(s, reservoir, FileRole::reservoir_file, text, read_reservoir_file);
}

TEST(ReservoirFile, DefaultsAndConversions) {
  struct Case {
    const char* what;
    std::string text;
    int option;
    std::function<void(const State&)> check;
  };
  const std::vector<Case> cases = {
      {"an empty file", "", 0,
       [](const State& s) {
         EXPECT_EQ(s.res_subbasin(reservoir), 1);
         // Volumes are given in 10^4 m3 and areas in ha. With nothing given, the principal volume
         // is 60000 units, the emergency volume 1.11 times that, the principal area 0.08 ha per
         // unit (4800) and the emergency area 1.5 times the principal one (7200).
         EXPECT_FLOAT_EQ(s.res_principal_volume_m3(reservoir), 60000.0f * 1e4f);
         EXPECT_FLOAT_EQ(s.res_emergency_volume_m3(reservoir), 1.11f * 60000.0f * 1e4f);
         EXPECT_FLOAT_EQ(s.res_principal_area_ha(reservoir), 4800.0f);
         EXPECT_FLOAT_EQ(s.res_emergency_area_ha(reservoir), 7200.0f);
         EXPECT_EQ(s.res_outflow_method(reservoir), 0);
         EXPECT_EQ(s.res_target_days(reservoir), 15);
         EXPECT_FLOAT_EQ(s.res_evap_coef(reservoir), 0.6f);
         EXPECT_FLOAT_EQ(s.res_max_outflow_m3(7, reservoir), 0.0f);
         // The velocity is 9864 x (size in mm)^2, and a size of 0 counts as 10 um: 9864 x 0.01^2 =
         // 0.9864. The decay factor below uses the same size in um: exp(-0.184 x 10).
         EXPECT_FLOAT_EQ(s.res_settling_velocity(reservoir), 9864.0f * 0.01f * 0.01f);  // 10 um
         EXPECT_FLOAT_EQ(s.res_sed_decay_factor(reservoir), std::exp(-1.84f));
         EXPECT_FLOAT_EQ(s.res_release_volume_m3(reservoir), 60000.0f * 1e4f);  // threshold share 1
       }},
      {"principal volume 0 with emergency volume 100", reservoir_file({{6, "100"}, {8, "0"}}), 0,
       [](const State& s) {
         // The defaults also work downwards: an emergency volume alone gives the principal
         // spillway 0.9 of it, 90. The areas follow from that: 0.08 x 90 = 7.2 and 1.5 x 7.2 =
         // 10.8.
         EXPECT_FLOAT_EQ(s.res_principal_volume_m3(reservoir), 90.0f * 1e4f);
         EXPECT_FLOAT_EQ(s.res_emergency_volume_m3(reservoir), 100.0f * 1e4f);
         EXPECT_FLOAT_EQ(s.res_principal_area_ha(reservoir), 7.2f);
         EXPECT_FLOAT_EQ(s.res_emergency_area_ha(reservoir), 10.8f);
       }},
      {"an initial volume above 10 % of the spillway range is cut",
       reservoir_file({{6, "100"}, {8, "50"}, {9, "80"}}), 0,
       [](const State& s) {
         // The cap is 50 + 0.1 x (100 - 50) = 55, so the 80 given is cut. The watershed total has
         // to use the cut volume, or its balance would start with water the reservoir does not
         // hold.
         EXPECT_FLOAT_EQ(s.res_volume_m3(reservoir), 55.0f * 1e4f);
         EXPECT_FLOAT_EQ(s.wshd_res_init_vol_m3, 55.0f * 1e4f);
         EXPECT_FLOAT_EQ(s.wshd_res_balance_frac, 1.0f);
       }},
      {"conversions", reservoir_file({{2, "2"}, {6, "100"}, {8, "50"}, {9, "40"}, {10, "500"}, {11, "100"},
                                      {12, "20"}, {16, "1 2 3 4 5 6"}, {22, "0 0 0 0 0 0.5"}, {23, "2"},
                                      {27, "-3"}, {31, "0 0 0 0 0 7"}, {34, "0.1 0 0 0 0 0"}, {38, "0.7"},
                                      {39, "0.01"}, {40, "0.8"}}),
       0,
       [](const State& s) {
         EXPECT_EQ(s.res_subbasin(reservoir), 2);
         // 500 mg/L is 0.0005 t/m3. The whole initial concentration is put into silt, which leaves
         // clay at 0.
         EXPECT_FLOAT_EQ(s.res_sed_conc(reservoir), 0.0005f);
         EXPECT_FLOAT_EQ(s.res_silt_conc(reservoir), 0.0005f);
         EXPECT_FLOAT_EQ(s.res_clay_conc(reservoir), 0.0f);
         EXPECT_FLOAT_EQ(s.res_equilibrium_sed_conc(reservoir), 0.0001f);
         EXPECT_FLOAT_EQ(s.res_settling_velocity(reservoir), 9864.0f * 0.02f * 0.02f);
         // Flows are read in m3/s and kept in m3 per day, so 3 becomes 3 x 86400 = 259200.
         EXPECT_FLOAT_EQ(s.res_max_outflow_m3(3, reservoir), 3.0f * 86400.0f);
         EXPECT_FLOAT_EQ(s.res_min_outflow_m3(12, reservoir), 0.5f * 86400.0f);
         EXPECT_FLOAT_EQ(s.res_principal_release_m3(reservoir), 2.0f * 86400.0f);
         EXPECT_EQ(s.res_target_days(reservoir), 15);
         EXPECT_FLOAT_EQ(s.res_target_volume_m3(12, reservoir), 7.0f * 1e4f);
         EXPECT_FLOAT_EQ(s.res_withdrawal_m3(1, reservoir), 0.1f * 1e4f);
         EXPECT_FLOAT_EQ(s.res_evap_coef(reservoir), 0.7f);
         EXPECT_FLOAT_EQ(s.res_min_release_m3(reservoir), 0.01f * 50.0f * 1e4f);
         EXPECT_FLOAT_EQ(s.res_release_volume_m3(reservoir), 0.8f * 50.0f * 1e4f);
         // 400000 m3 at 0.0005 t/m3 is 200 t, worked out with the converted volume and
         // concentration.
         EXPECT_FLOAT_EQ(s.wshd_res_init_sed_t, 40.0f * 1e4f * 0.0005f);
       }},
      {"sub-daily routing at 24 steps", reservoir_file({{12, "20"}}), 3,
       [](const State& s) { EXPECT_FLOAT_EQ(s.res_sed_decay_factor(reservoir), std::exp(-0.184f * 20.0f / 24.0f)); }},
      {"areas 50 and 100 ha at 10^6 and 2 x 10^6 m3: the exponent 1 is capped",
       reservoir_file({{5, "100"}, {6, "200"}, {7, "50"}, {8, "100"}}), 0,
       [](const State& s) {
         EXPECT_FLOAT_EQ(s.res_area_exponent(reservoir), 0.9f);
         // The capped law keeps the principal spillway's point.
         EXPECT_NEAR(s.res_area_coef(reservoir) * std::pow(1e6, 0.9), 50.0, 1e-3);
       }},
      {"a law below the cap passes through both spillways",
       reservoir_file({{5, "80"}, {6, "200"}, {7, "50"}, {8, "100"}}), 0,
       [](const State& s) {
         const double b = s.res_area_exponent(reservoir), c = s.res_area_coef(reservoir);
         // The areas 80 and 50 ha have a ratio of 1.6 and the volumes one of 2, so the exponent is
         // log 1.6 / log 2 = 0.678, below the cap of 0.9.
         EXPECT_NEAR(b, std::log10(1.6) / std::log10(2.0), 1e-6);
         EXPECT_NEAR(c * std::pow(2e6, b), 80.0, 1e-3);
         EXPECT_NEAR(c * std::pow(1e6, b), 50.0, 1e-3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir("reservoir");
    auto s = config_state(dir);
    s->bsn_rain_runoff_route_option = c.option;
    read_reservoir(*s, c.text);
    c.check(*s);
    EXPECT_EQ(s->files.find_input(FileRole::reservoir_file), nullptr);
  }
}

TEST(ReservoirFile, OutflowFilesOfMethods1And3) {
  RunDir dir("reservoir_outflow");
  dir.write("daily.out", "header\n3.5\n");
  dir.write("monthly.out", "title\n1 2 3 4 5 6 7 8 9 10 11 12\n");
  auto s = config_state(dir);
  // The name is in upper case and the file on disk in lower case, so it has to be lower-cased to
  // be found where the file system tells them apart. The monthly name further down also has
  // leading blanks to drop.
  read_reservoir(*s, reservoir_file({{14, "3"}, {32, "DAILY.OUT"}}));
  std::string_view line;
  // The reader consumes the header and leaves the daily file open under the reservoir's number, so
  // the next line is the first day's flow.
  ASSERT_TRUE(s->files.input(FileRole::reservoir_daily_outflow, reservoir).next_line(line));
  EXPECT_EQ(line, "3.5");

  auto m = config_state(dir);
  read_reservoir(*m, reservoir_file({{14, "1"}, {24, "  Monthly.out"}}));
  // Monthly flows are in m3/s too: January's 1 becomes 86400 m3 per day. The indices are
  // reservoir, month and year.
  EXPECT_FLOAT_EQ(m->res_measured_outflow_m3(reservoir, 1, 1), 86400.0f);
  EXPECT_FLOAT_EQ(m->res_measured_outflow_m3(reservoir, 12, 1), 12.0f * 86400.0f);
  EXPECT_FLOAT_EQ(m->res_measured_outflow_m3(reservoir, 1, 2), 0.0f);  // no line for year 2
  // The monthly file is read whole into the table and closed, while the daily file has to stay
  // open for the run.
  EXPECT_EQ(m->files.find_input(FileRole::reservoir_monthly_outflow, reservoir), nullptr);

  struct Fault {
    const char* what;
    std::string text;
    std::string file;
    int line;
    std::string message;
  };
  dir.write("empty.out", "");
  const std::vector<Fault> faults = {
      {"method 3 without a daily file", reservoir_file({{14, "3"}}), "test.file", 32,
       "no outflow file named for reservoir outflow method 3"},
      {"method 1 without a monthly file", reservoir_file({{14, "1"}}), "test.file", 24,
       "no outflow file named for reservoir outflow method 1"},
      {"method 3 with a file that ends before its header", reservoir_file({{14, "3"}, {32, "empty.out"}}),
       "empty.out", 1, "end of file where a line is required; the file is empty"},
      {"method 1 with a file that ends before its title", reservoir_file({{14, "1"}, {24, "empty.out"}}),
       "empty.out", 1, "end of file where a line is required; the file is empty"},
      {"a subbasin outside the table", reservoir_file({{2, "3"}}), "test.file", 2,
       "subbasin of the reservoir outside its table (1 to 2): 3"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    auto t = config_state(dir);
    const InputError e = input_error_of([&] { read_reservoir(*t, f.text); });
    // Only the end of the path is compared, so a directory in front of the name makes no
    // difference.
    EXPECT_TRUE(ends_with(e.file(), f.file)) << e.what();
    EXPECT_EQ(e.line(), f.line) << e.what();
    EXPECT_EQ(e.message(), f.message);
  }
}

TEST(ReservoirQualityFile, InitialContentsAndDefaults) {
  RunDir dir("reservoir_quality");
  auto s = config_state(dir);
  // The reservoir file has to be read first: the quality reader turns concentrations into contents
  // with the initial volume, which is 0 until then. The 100 given here is below the cap of 100 +
  // 0.1 x 100 = 110.
  read_reservoir(*s, reservoir_file({{5, "80"}, {6, "200"}, {7, "50"}, {8, "100"}, {9, "100"}}));
  const std::string quality =
      "Title\nTitle\n5\n10\n36.5\n73\n18.25\n0\n0\n0\n0.1\n0.2\n0.5\n1.0\n0.05\n0.01\nPesticide\n"
      "2\n0\n0\n0\n0\n0\n0\n4\n0\n0\n0\n";
  read_as_entity(*s, reservoir, FileRole::reservoir_quality_file, quality, read_reservoir_quality_file);
  // Must follow the reader. The bed content is worked out with the depth as read, 0, and only then
  // does the depth become 0.03. Had the default come first, the bed would hold 4 x 0.03 x 500000 =
  // 60000 mg.
  default_reservoir_quality_parameters(*s);
  const float volume = 100.0f * 1e4f;
  EXPECT_EQ(s->res_nut_season_begin_month(reservoir), 5);
  EXPECT_EQ(s->res_nut_season_end_month(reservoir), 10);
  EXPECT_FLOAT_EQ(s->res_p_settling_rate(1, reservoir), 0.1f);  // 36.5 m/year
  EXPECT_FLOAT_EQ(s->res_p_settling_rate(2, reservoir), 0.2f);
  EXPECT_FLOAT_EQ(s->res_n_settling_rate(1, reservoir), 0.05f);
  EXPECT_FLOAT_EQ(s->res_chla_coef(reservoir), 1.0f);
  EXPECT_FLOAT_EQ(s->res_secchi_coef(reservoir), 1.0f);
  // 1 mg/L is 1 g/m3, so concentration x volume / 1000 is in kg: 0.1 x 10^6 / 1000 = 100 kg.
  EXPECT_FLOAT_EQ(s->res_orgp_kg(reservoir), 0.1f * volume / 1000.0f);
  EXPECT_FLOAT_EQ(s->res_minp_kg(reservoir), 0.2f * volume / 1000.0f);
  EXPECT_FLOAT_EQ(s->res_orgn_kg(reservoir), 0.5f * volume / 1000.0f);
  EXPECT_FLOAT_EQ(s->res_no3_kg(reservoir), 1.0f * volume / 1000.0f);
  EXPECT_FLOAT_EQ(s->res_nh3_kg(reservoir), 0.05f * volume / 1000.0f);
  EXPECT_FLOAT_EQ(s->res_no2_kg(reservoir), 0.01f * volume / 1000.0f);
  // The pesticide content is kept in mg and is the plain product, 2 x 10^6, without the division
  // by 1000 used for the nutrients.
  EXPECT_FLOAT_EQ(s->res_pst_water_mg(reservoir), 2.0f * volume);
  // A bed concentration with a bed depth of 0: no bed pesticide, and the depth takes its default.
  EXPECT_FLOAT_EQ(s->res_pst_conc_bed(reservoir), 4.0f);
  EXPECT_FLOAT_EQ(s->res_pst_bed_mg(reservoir), 0.0f);
  EXPECT_FLOAT_EQ(s->res_pst_bed_depth_m(reservoir), 0.03f);
  EXPECT_FLOAT_EQ(s->res_pst_react_coef(reservoir), 0.007f);
  EXPECT_FLOAT_EQ(s->res_pst_burial_velocity(reservoir), 0.002f);

  // With a bed depth, the bed holds concentration x depth x surface area at the initial volume.
  auto t = config_state(dir);
  read_reservoir(*t, reservoir_file({{5, "80"}, {6, "200"}, {7, "50"}, {8, "100"}, {9, "100"}}));
  // The last two characters of the text are the bed depth "0" and its line end. Cutting them off
  // and adding "0.1" changes the depth alone.
  read_as_entity(*t, reservoir, FileRole::reservoir_quality_file, quality.substr(0, quality.size() - 2) + "0.1\n",
                 read_reservoir_quality_file);
  // The 50 ha are turned into m2, so the bed holds 4 x 0.1 x 500000 = 200000 mg. The default step
  // is not needed, as the depth is given.
  EXPECT_NEAR(t->res_pst_bed_mg(reservoir), 4.0 * 0.1 * 50.0 * 1e4, 1.0);  // 50 ha at the principal volume
}

TEST(SurfaceAreaLaw, ThroughBothPointsOrTheOneItKeepsAtTheCap) {
  struct Case {
    const char* what;
    double upper_area, upper_volume, lower_area, lower_volume;
    CappedThrough capped;
    double exponent;
    bool through_upper, through_lower;
  };
  // The choice of point matters only when the exponent is above the cap. With equal areas or with
  // volumes equal or nearly so, no slope can be taken from the points: the exponent is 0.9 and the
  // curve goes through the lower point, even where upper_point is asked for.
  const std::vector<Case> cases = {
      {"below the cap", 80, 2e6, 50, 1e6, CappedThrough::lower_point, std::log10(1.6) / std::log10(2.0), true,
       true},
      {"at the cap, a reservoir or pond keeps the principal spillway", 100, 2e6, 50, 1e6,
       CappedThrough::lower_point, 0.9, false, true},
      {"at the cap, a wetland keeps its maximum level", 100, 2e6, 50, 1e6, CappedThrough::upper_point, 0.9, true,
       false},
      {"equal areas", 50, 2e6, 50, 1e6, CappedThrough::upper_point, 0.9, false, true},
      {"equal volumes", 100, 1e6, 50, 1e6, CappedThrough::lower_point, 0.9, false, true},
      {"volumes too close to tell apart", 100, 1.0001e6, 50, 1e6, CappedThrough::lower_point, 0.9, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SurfaceAreaLaw law =
        fit_surface_area_law(c.upper_area, c.upper_volume, c.lower_area, c.lower_volume, c.capped);
    EXPECT_NEAR(law.exponent, c.exponent, 1e-6);
    // Rebuilds the area from the fitted law, so the coefficient is tested through the points it
    // must meet and needs no expected value of its own.
    const auto area = [&](double v) { return law.coef * std::pow(v, static_cast<double>(law.exponent)); };
    // A false flag leaves that point unchecked; it does not assert that the curve misses it.
    if (c.through_upper) {
      EXPECT_NEAR(area(c.upper_volume), c.upper_area, 1e-3 * c.upper_area);
    }
    if (c.through_lower) {
      EXPECT_NEAR(area(c.lower_volume), c.lower_area, 1e-3 * c.lower_area);
    }
  }
  // A lower point without area or volume has no usable logarithm. The coefficient is then 0, so
  // the law gives no surface at any volume.
  EXPECT_EQ(fit_surface_area_law(10, 100, 0, 0, CappedThrough::lower_point).coef, 0.0f);
}

}  // namespace
}  // namespace zelm::testing
