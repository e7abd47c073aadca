// The basin parameter file: watershed-wide parameters and method switches, their
// defaults, the values derived from them and the soil carbon result files.
#include <cmath>
#include <string>
#include <string_view>

#include "input/s_curve.hpp"
#include "input/startup_readers.hpp"
#include "io/file_name.hpp"
#include "io/fixed_columns.hpp"
#include "io/format.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "state/capacities.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Reads the basin parameter file by walking a table that says, for each line, how to parse it and
// which State member receives the value. The file may end early at an optional line, and the
// members beyond that point keep what they held. Afterwards unusable values are replaced by
// defaults, switches are checked, and norms, net rates and curve coefficients are derived, in that
// order, because the later steps use the repaired values. The line on which each value was found
// is remembered so that a failed check can point to it.
constexpr int last_line = 130;

// The kind settles how input is consumed. Title, name, i4 and codes each take exactly one physical
// line, whatever it holds, while the remaining kinds go through read_free. A wrong kind would
// therefore shift every line after it.
enum class Kind {
  title,    // text, skipped; a blank line counts
  real,     // first free-format value
  integer,  // first free-format value, an integer
  name,     // file name in columns 1-13
  i4,       // integer in columns 1-4
  word,     // a free-format text item, skipped; blank lines are passed over
  unused,   // a free-format value read and not kept
  esco,     // value copied to every HRU
  epco,
  codes,    // the urban code list
};

// One row of the line table. At most one of the three member pointers is set, and it must match
// the kind: read_lines dereferences it without a null check. The number also indexes the array of
// found lines, so it may not exceed last_line.
struct Line {
  int number;
  Kind kind;
  float State::*real = nullptr;
  int State::*integer = nullptr;
  Text13 State::*name = nullptr;
};

// These builders fill the row by position, with nullptr standing in for the pointers that come
// before the one wanted. A new pointer field placed in the middle of Line would need all of them
// adjusted.
constexpr Line T(int n) { return {n, Kind::title}; }
constexpr Line R(int n, float State::*m) { return {n, Kind::real, m}; }
constexpr Line I(int n, int State::*m) { return {n, Kind::integer, nullptr, m}; }
constexpr Line N(int n, Text13 State::*m) { return {n, Kind::name, nullptr, nullptr, m}; }
constexpr Line U(int n) { return {n, Kind::unused}; }

// Every line of the file in order; lines not listed here do not exist.
const Line lines[] = {
    T(1), T(2), T(3),
    R(4, &State::bsn_snowfall_tmp), R(5, &State::bsn_melt_tmp), R(6, &State::bsn_melt_max),
    R(7, &State::bsn_melt_min), R(8, &State::bsn_pack_lag), R(9, &State::bsn_snow_cover_full_mm),
    R(10, &State::bsn_snow_cover_half_frac), I(11, &State::bsn_pet_method), N(12, &State::bsn_pet_file),
    {13, Kind::esco}, {14, Kind::epco}, R(15, &State::bsn_pot_evap_lai), R(16, &State::bsn_init_sw_frac),
    T(17),
    I(18, &State::bsn_rain_runoff_route_option), I(19, &State::bsn_crack_flow), R(20, &State::bsn_surlag),
    R(21, &State::bsn_halfhr_rain_adj), R(22, &State::bsn_ch_peak_rate_factor), R(23, &State::bsn_ch_sed_coef),
    R(24, &State::bsn_ch_sed_exponent),
    T(25),
    R(26, &State::bsn_rain_no3), R(27, &State::bsn_humus_min_rate), R(28, &State::bsn_n_uptake_dist),
    R(29, &State::bsn_p_uptake_dist), R(30, &State::bsn_no3_perco_coef), R(31, &State::bsn_p_perco_coef),
    R(32, &State::bsn_p_partition_coef), R(33, &State::bsn_p_availability_index),
    R(34, &State::bsn_residue_decay_coef),
    T(35),
    R(36, &State::bsn_pst_perco_coef),
    T(37),
    I(38, &State::bsn_sub_wq_loads),
    T(39),
    R(40, &State::bsn_bactp_die_sol), R(41, &State::bsn_bactp_grow_sol), R(42, &State::bsn_bactlp_die_sol),
    R(43, &State::bsn_bactlp_grow_sol), R(44, &State::bsn_bactp_die_sorbed), R(45, &State::bsn_bactp_grow_sorbed),
    R(46, &State::bsn_bactlp_die_sorbed), R(47, &State::bsn_bactlp_grow_sorbed),
    R(48, &State::bsn_bact_partition_coef), R(49, &State::bsn_bact_temp_adj),
    R(50, &State::bsn_bactp_washoff_frac), R(51, &State::bsn_bactlp_washoff_frac),
    R(52, &State::bsn_bactp_die_foliage), R(53, &State::bsn_bactp_grow_foliage),
    R(54, &State::bsn_bactlp_die_foliage), R(55, &State::bsn_bactlp_grow_foliage),
    {56, Kind::i4, nullptr, &State::bsn_halfhr_frac_method},
    T(57),
    I(58, &State::bsn_ch_routing_method), R(59, &State::bsn_msk_k_bankfull_weight),
    R(60, &State::bsn_msk_k_lowflow_weight), R(61, &State::bsn_msk_x), I(62, &State::bsn_ch_degradation),
    I(63, &State::bsn_instream_wq_method), N(64, &State::bsn_wq_file), R(65, &State::bsn_rch_loss_deep_frac),
    R(66, &State::bsn_rch_evap_coef), I(67, &State::bsn_routed_pst), I(68, &State::bsn_cn_method),
    R(69, &State::bsn_cn_coef), R(70, &State::bsn_denit_rate_coef), R(71, &State::bsn_denit_sw_threshold),
    R(72, &State::bsn_bact_manure_frac),
    // Optional from here to line 107.
    R(73, &State::bsn_bact_perco_coef), R(74, &State::bsn_bactlp_min), R(75, &State::bsn_bactp_min),
    R(76, &State::bsn_rch_bactp_die), R(77, &State::bsn_rch_bactlp_die), U(78), U(79),
    R(80, &State::bsn_uh_tb_adj_hr), R(81, &State::bsn_impervious_depth_mm), R(82, &State::bsn_drain_depth_mm),
    U(83), U(84), R(85, &State::bsn_cn_frozen_coef), R(86, &State::bsn_dormancy_threshold_hr),
    R(87, &State::bsn_cn_retention_cap), R(88, &State::bsn_n_fix_coef), R(89, &State::bsn_n_fix_max_kgha),
    R(90, &State::bsn_anion_excl_frac), R(91, &State::bsn_rch_sed_orgn), R(92, &State::bsn_rch_sed_orgp),
    R(93, &State::bsn_sa_no3_half_life_day),
    T(94),
    R(95, &State::bsn_rch_nh4_oxidation_rate), R(96, &State::bsn_rch_no2_oxidation_rate),
    R(97, &State::bsn_rch_orgn_hydrolysis_rate), R(98, &State::bsn_rch_orgp_mineralisation_rate),
    R(99, &State::bsn_residue_decay_min), I(100, &State::bsn_usle_c_method),
    R(101, &State::bsn_usle_c_residue_coef), R(102, &State::bsn_ch_sed_velocity_threshold),
    I(103, &State::bsn_carbon_model), R(104, &State::bsn_pnd_sed_decay_coef), R(105, &State::BFLO_DIST),
    I(106, &State::bsn_uh_type), R(107, &State::bsn_uh_gamma_alpha),
    // Mandatory once line 107 has been read.
    {108, Kind::word}, {109, Kind::codes},
    // Optional again.
    {110, Kind::word},
    R(111, &State::bsn_splash_depth_coef), R(112, &State::bsn_flow_detach_coef),
    R(113, &State::bsn_flow_detach_exp), I(114, &State::bsn_ch_erosion_model),
    R(115, &State::bsn_flow_detach_adj), R(116, &State::bsn_ch_bed_d50), R(117, &State::bsn_ch_bed_sigma_g),
    R(118, &State::bsn_drain_radius_mm), R(119, &State::bsn_drain_spacing_mm), R(120, &State::bsn_drain_coef_mm),
    R(121, &State::bsn_drain_upflux_max_mmhr), R(122, &State::bsn_lat_ksat_mult), I(123, &State::bsn_tile_method),
    I(124, &State::bsn_wt_method), I(125, &State::bsn_mineral_p_model),
    R(126, &State::bsn_imp_abstraction_max_mm), I(127, &State::bsn_atmo_timestep),
    R(128, &State::bsn_cn_retention_factor), R(129, &State::bsn_depstor_mm), I(130, &State::bsn_depstor_method),
};

bool mandatory(int line) { return line <= 72 || line == 108 || line == 109; }

// Replacement rules applied after reading: a value at or below the bound, or below it.
enum class Rule { at_or_below_0, below_1e6, at_or_below_1e6 };

// One replacement: if the member meets the rule, it takes the value. The test sees only the number
// held, so a zero typed in the file and a zero left because the line was absent are treated alike.
struct Default {
  float State::*member;
  Rule rule;
  float value;
};

// Each row looks at its own member only, so the order of rows has no effect. For most of these
// parameters a zero cannot be chosen in the file: a bsn_surlag of 0 becomes 4. Rows whose value is
// 0 serve instead to lift negative input to zero.
const Default defaults[] = {
    {&State::bsn_melt_max, Rule::at_or_below_0, 4.5f},
    {&State::bsn_melt_min, Rule::at_or_below_0, 4.5f},
    {&State::bsn_pack_lag, Rule::at_or_below_0, 1.0f},
    {&State::bsn_snow_cover_full_mm, Rule::at_or_below_0, 1.0f},
    {&State::bsn_snow_cover_half_frac, Rule::at_or_below_0, 0.5f},
    {&State::bsn_pot_evap_lai, Rule::at_or_below_0, 3.0f},
    {&State::bsn_surlag, Rule::at_or_below_0, 4.0f},
    {&State::bsn_halfhr_rain_adj, Rule::at_or_below_0, 1.0f},
    {&State::bsn_ch_peak_rate_factor, Rule::at_or_below_0, 1.0f},
    {&State::bsn_ch_sed_coef, Rule::at_or_below_0, 0.0001f},
    {&State::bsn_ch_sed_exponent, Rule::at_or_below_0, 1.0f},
    {&State::bsn_rain_no3, Rule::at_or_below_1e6, 1.0f},
    {&State::bsn_humus_min_rate, Rule::at_or_below_0, 0.0003f},
    {&State::bsn_n_uptake_dist, Rule::at_or_below_0, 20.0f},
    {&State::bsn_p_uptake_dist, Rule::at_or_below_0, 20.0f},
    {&State::bsn_no3_perco_coef, Rule::at_or_below_0, 0.2f},
    {&State::bsn_p_perco_coef, Rule::at_or_below_0, 10.0f},
    {&State::bsn_p_partition_coef, Rule::at_or_below_0, 175.0f},
    {&State::bsn_p_availability_index, Rule::at_or_below_0, 0.4f},
    {&State::bsn_residue_decay_coef, Rule::at_or_below_0, 0.05f},
    {&State::bsn_pst_perco_coef, Rule::at_or_below_0, 0.5f},
    {&State::bsn_bact_partition_coef, Rule::at_or_below_0, 75.0f},
    {&State::bsn_bact_temp_adj, Rule::at_or_below_0, 1.07f},
    {&State::bsn_msk_x, Rule::at_or_below_0, 0.2f},
    {&State::bsn_rch_evap_coef, Rule::at_or_below_0, 0.6f},
    {&State::bsn_cn_coef, Rule::at_or_below_0, 1.0f},
    {&State::bsn_denit_rate_coef, Rule::at_or_below_0, 1.4f},
    {&State::bsn_denit_sw_threshold, Rule::at_or_below_0, 1.3f},
    {&State::bsn_bact_manure_frac, Rule::below_1e6, 0.15f},
    {&State::bsn_bact_perco_coef, Rule::at_or_below_0, 10.0f},
    {&State::bsn_bactlp_min, Rule::at_or_below_0, 0.0f},
    {&State::bsn_bactp_min, Rule::at_or_below_0, 0.0f},
    {&State::bsn_impervious_depth_mm, Rule::below_1e6, 6000.0f},
    {&State::bsn_cn_frozen_coef, Rule::at_or_below_0, 0.000862f},
    {&State::bsn_cn_retention_cap, Rule::at_or_below_0, 1.0f},
    {&State::bsn_n_fix_coef, Rule::at_or_below_0, 0.5f},
    {&State::bsn_n_fix_max_kgha, Rule::at_or_below_0, 20.0f},
    {&State::bsn_anion_excl_frac, Rule::at_or_below_1e6, 0.2f},
    {&State::bsn_rch_sed_orgn, Rule::at_or_below_1e6, 0.0f},
    {&State::bsn_rch_sed_orgp, Rule::at_or_below_1e6, 0.0f},
    {&State::bsn_sa_no3_half_life_day, Rule::at_or_below_1e6, 5.0f},
    {&State::bsn_rch_nh4_oxidation_rate, Rule::at_or_below_1e6, 0.1f},
    {&State::bsn_rch_no2_oxidation_rate, Rule::at_or_below_1e6, 0.1f},
    {&State::bsn_rch_orgn_hydrolysis_rate, Rule::at_or_below_1e6, 0.02f},
    {&State::bsn_rch_orgp_mineralisation_rate, Rule::at_or_below_1e6, 0.35f},
    {&State::bsn_residue_decay_min, Rule::at_or_below_1e6, 0.01f},
    {&State::bsn_usle_c_residue_coef, Rule::at_or_below_1e6, 0.3f},
    {&State::bsn_pnd_sed_decay_coef, Rule::below_1e6, 0.184f},
    {&State::bsn_drain_coef_mm, Rule::below_1e6, 10.0f},
    {&State::bsn_cn_retention_factor, Rule::below_1e6, 1.0f},
};

// The three rules differ just around the bound. A value of 0.0000005 is kept by at_or_below_0 but
// replaced under the other two, and a value equal to the 1e-6 bound is replaced by at_or_below_1e6
// and kept by below_1e6. A NaN fails every comparison and stays.
bool applies(Rule rule, float v) {
  switch (rule) {
    case Rule::at_or_below_0:
      return v <= 0.0f;
    case Rule::below_1e6:
      return v < 1e-6f;
    case Rule::at_or_below_1e6:
      return v <= 1e-6f;
  }
  // Reached by no enumerator; it keeps the function returning a value on every path.
  return false;
}

// The carriage return counts as a separator so that a line ending from another platform never
// sticks to the last code.
bool is_code_separator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }

// Line 109: up to 30 urban land codes separated by blanks or commas, each kept as its
// first 4 characters. A line of 3 characters or fewer holds no codes.
void read_urban_code_list(State& s, const TextInput& in, std::string_view line) {
  // Text past column 130 is ignored, and a code that straddles that column is cut there.
  line = line.substr(0, 130);
  std::size_t len = line.size();
  while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\r')) --len;
  // The length is taken after trailing blanks are dropped, so "ABC" followed by ten blanks still
  // counts as 3 characters and gives no codes.
  if (len <= 3) return;
  line = line.substr(0, len);
  int count = 0;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && is_code_separator(line[pos])) ++pos;
    // Separators at the end of the line, as in "URHD,", bring the position to the end here.
    // Without this break an empty code would be counted and stored.
    if (pos >= line.size()) break;
    std::size_t start = pos;
    while (pos < line.size() && !is_code_separator(line[pos])) ++pos;
    std::string_view code = line.substr(start, pos - start);
    // Matching quotes are removed before the cut to 4 characters, so 'URHD' in quotes yields URHD
    // and not a quote with three letters. The size test keeps a lone quote from being taken as its
    // own closing partner.
    if (code.size() >= 2 && (code.front() == '\'' || code.front() == '"') && code.back() == code.front())
      code = code.substr(1, code.size() - 2);
    // The count is raised and tested before the store, so a code beyond the capacity stops the
    // read instead of writing past the list. Codes are numbered from 1.
    if (++count > cap::urban_codes) in.fail(std::string(msg::too_many_urban_codes) + " \"" + std::string(line) + "\"");
    s.bsn_bmp_urban_codes(count) = code.substr(0, 4);
  }
}

// Reads the lines of the file into the state and notes in `at` the line of the file on
// which each of them was found (0 for lines the file does not reach).
void read_lines(State& s, TextInput& in, float& esco, float& epco, int (&at)[last_line + 1]) {
  // All rows read from the same input in sequence, so the table order is the file order and a row
  // cannot be left out, even when its value is not kept.
  for (const Line& ln : lines) {
    const Need need = mandatory(ln.number) ? Need::mandatory : Need::optional;
    std::string_view text;
    bool got = true;
    switch (ln.kind) {
      case Kind::title:
      case Kind::name:
      case Kind::i4:
      case Kind::codes:
        got = in.next_line(text);
        // next_line only reports the end of the file, so the failure for a mandatory line is
        // raised here; read_free is handed the need instead.
        if (!got && need == Need::mandatory) in.fail_end_of_file();
        if (got && ln.kind == Kind::name) {
          s.*ln.name = text.substr(0, 13);
        } else if (got && ln.kind == Kind::i4) {
          // The field is taken from columns 1 to 4 only, so anything further along the line is not
          // part of the number.
          FixedFields f(in, text);
          s.*ln.integer = f.I(4);
        } else if (got && ln.kind == Kind::codes) {
          read_urban_code_list(s, in, text);
        }
        break;
      case Kind::real:
        got = read_free(in, s.*ln.real, need);
        break;
      case Kind::integer:
        got = read_free(in, s.*ln.integer, need);
        break;
      case Kind::esco:
        got = read_free(in, esco, need);
        break;
      case Kind::epco:
        got = read_free(in, epco, need);
        break;
      case Kind::unused: {
        // The value is still parsed, which moves the input past it, and then goes out of scope.
        float ignored = 0.0f;
        got = read_free(in, ignored, need);
        break;
      }
      case Kind::word: {
        std::string ignored;
        got = read_free(in, ignored, need);
        break;
      }
    }
    if (!got) return;  // an optional line at the end of the file: the rest keep their values
    at[ln.number] = in.line_number();
  }
}

// The soil carbon result files of carbon models 1 and 2, created with their header lines.
void open_carbon_files(State& s) {
  // Models 1 and 2 share the profile role and file name but not its layout: model 2 writes
  // fixed-width columns, model 1 a list separated by semicolons. Other models create no file here.
  if (s.bsn_carbon_model == 2) {
    static const char* const profile[] = {
        "hru",      "sol_mass", "sol_cmass", "sol_nmass", "sol_LS",  "sol_LM",   "sol_LSC",  "sol_LMC",
        "sol_HSC",  "sol_HPC",  "sol_BMC",   "sol_LSN",   "sol_LMN", "sol_HPN",  "sol_HSN",  "sol_BMN",
        "sol_no3",  "sol_fop",  "sol_orgp",  "sol_actp",  "sol_stap", "sol_solp"};
    TextOutput& p = s.files.open_output(FileRole::carbon_profile, 0, "ravir_profile.txt");
    // The header is gathered piece by piece in the output's own buffer, and the closing call with
    // an empty text ends the line. There are three fields of width 5 and 22 of width 15, which
    // rows written under this header have to match.
    std::string& out = p.buffer();
    put_A(out, "year", 5);
    put_A(out, "day", 5);
    put_A(out, "lay", 5);
    for (const char* h : profile) put_A(out, h, 15);
    p.line("");

    static const char* const daily[] = {
        "rsdc",     "sedc",     "percc",     "latc",      "emitc",   "grainc",  "surfq_c", "stoverc",
        "NPPC",     "foc",      "rspc",      "tot_mass",  "tot_cmass", "tot_nmass", "tot_LSC", "tot_LMC",
        "tot_HSC",  "tot_HPC",  "tot_BMC",   "Biom_C",    "rwtf",    "tot_no3_nh3", "wdntl", "ET",
        "Tillfactor"};
    TextOutput& d = s.files.open_output(FileRole::carbon_daily, 0, "ravir_daily.txt");
    std::string& dout = d.buffer();
    put_A(dout, "year", 4);
    put_A(dout, "day", 4);
    put_A(dout, "hru", 8);
    for (const char* h : daily) put_A(dout, h, 16);
    // The outer loop runs over the stems, so SW1 to SW11 come first and WFSC1 to WFSC11 after
    // them. With the 25 names before, that makes 47 columns of width 16.
    for (const char* stem : {"SW", "WFSC"})
      for (int k = 1; k <= 11; ++k) put_A(dout, std::string(stem) + std::to_string(k), 16);
    d.line("");
  } else if (s.bsn_carbon_model == 1) {
    TextOutput& p = s.files.open_output(FileRole::carbon_profile, 0, "ravir_profile.txt");
    p.line(" year;day;hru;cmass;sol_rsd;mancmass");
  }
}

}  // namespace

// Expects the basin parameter input to be available under its role and the per-HRU arrays to be
// sized already, since their own upper bounds limit the copying below.
void read_basin_parameters(State& s) {
  TextInput& in = s.files.input(FileRole::basin_parameters);
  float esco = 0.0f;
  float epco = 0.0f;
  // One more than the last line number, so that line numbers index it directly; slot 0 is unused.
  int at[last_line + 1] = {};
  read_lines(s, in, esco, epco, at);

  // Set-up after the last line read.
  for (int j = 1; j <= s.hru_esco.upper(1); ++j) s.hru_esco(j) = esco;
  // The file holds a single value for the whole basin, which is why it is read into a local and
  // then spread over the array.
  for (int j = 1; j <= s.hru_epco.upper(1); ++j) s.hru_epco(j) = epco;

  // This runs over the whole table even when the file ended early, so parameters on absent
  // optional lines are covered too.
  for (const Default& d : defaults)
    if (applies(d.rule, s.*d.member)) s.*d.member = d.value;
  // The two weights are replaced as a pair, and only when neither is positive. With 0 and 0.5 the
  // input stays as it is, since giving all the weight to one of them is a valid choice.
  if (s.bsn_msk_k_bankfull_weight <= 0.0f && s.bsn_msk_k_lowflow_weight <= 0.0f) {
    s.bsn_msk_k_bankfull_weight = 0.75f;
    s.bsn_msk_k_lowflow_weight = 0.25f;
  }
  // Any other channel routing method would route no water at all: the inflow would vanish.
  if (s.bsn_ch_routing_method != 0 && s.bsn_ch_routing_method != 1)
    in.fail_at(at[58], std::string(msg::routing_method_outside) + " " + std::to_string(s.bsn_ch_routing_method));
  if (s.bsn_usle_c_method <= 0) s.bsn_usle_c_method = 0;
  // Anything but 1 or 2 falls back to 1, including the zero of a line that was not filled in.
  if (s.bsn_uh_type != 1 && s.bsn_uh_type != 2) s.bsn_uh_type = 1;

  // The next two checks only print to the console; the values stay unchanged and reading goes on.
  TextOutput& console = s.files.console();
  if (s.BFLO_DIST > 1.0f || s.BFLO_DIST < 0.0f) console.line(msg::bflo_dist_range);
  if (s.bsn_ch_erosion_model > 2) {
    console.line(msg::erosion_model_choice);
    console.line(msg::check_bsn_file);
  }
  // The sub-daily Brownlie and Yang capacities divide by the grain size.
  if (s.bsn_rain_runoff_route_option >= 3 && (s.bsn_ch_erosion_model == 1 || s.bsn_ch_erosion_model == 2) &&
      s.bsn_ch_bed_d50 <= 0.0f)
    in.fail_at(at[116] > 0 ? at[116] : in.line_number() + 1,
               std::string(msg::sed_d50_not_positive) + " " + std::to_string(s.bsn_ch_bed_d50));

  // Both names are rewritten in place before they are used below, so the name checked or opened is
  // the one kept in the state.
  lowercase_left_adjust(s.bsn_pet_file);
  lowercase_left_adjust(s.bsn_wq_file);
  // The line found for the name is passed along as the source, so that a message can say where the
  // file was named.
  s.files.check_input_name(s.bsn_pet_file.str(), source_of(in, at[12]));
  // A blank name must not become a file with a blank name: the reader gets an empty file.
  if (s.bsn_wq_file.blank())
    s.files.open_text_input(FileRole::stream_quality, 0, msg::no_wq_file, "");
  else
    s.files.open_named_input(FileRole::stream_quality, 0, s.bsn_wq_file.str(), source_of(in, at[64]),
                             IfMissing::read_empty);

  s.bsn_water_uptake_dist = 10.0f;
  // The norm is 1 - exp(-d), the height that the curve 1 - exp(-d x) reaches at x = 1, so dividing
  // by it makes the full depth give a share of 1. For d = 1 it is about 0.632, for d = 10 about
  // 0.99995.
  s.bsn_water_uptake_dist_norm = static_cast<float>(1.0 - std::exp(-10.0));
  // Must follow the defaults: a distribution parameter of 0 would give a norm of 0, and a division
  // by it would have no finite result.
  s.bsn_n_uptake_dist_norm = static_cast<float>(1.0 - std::exp(-double(s.bsn_n_uptake_dist)));
  s.bsn_p_uptake_dist_norm = static_cast<float>(1.0 - std::exp(-double(s.bsn_p_uptake_dist)));

  // The snow cover curve runs through (half fraction, 0.5) and (0.95, 0.95); a half fraction
  // of 0.95 (or one that gives no finite curve) leaves it undefined.
  if (!fit_s_curve_coefficients(0.5f, 0.95f, s.bsn_snow_cover_half_frac, 0.95f, s.bsn_snow_cover_coef1,
                                s.bsn_snow_cover_coef2))
    in.fail_at(at[10],
               std::string(msg::snow_cover_half_frac) + " " + std::to_string(s.bsn_snow_cover_half_frac));

  // A fixed value that no line of the file can change.
  s.bsn_humus_active_frac = 0.02f;
  // The working value starts out equal to the maximum read from the file.
  s.bsn_imp_abstraction_mm = s.bsn_imp_abstraction_max_mm;

  // A net rate is die-off less growth: 0.5 and 0.2 give 0.3, a decline, while growth above die-off
  // gives a negative rate. No default applies to these inputs, so they enter as read.
  s.bsn_bactp_net_die_sol = s.bsn_bactp_die_sol - s.bsn_bactp_grow_sol;
  s.bsn_bactlp_net_die_sol = s.bsn_bactlp_die_sol - s.bsn_bactlp_grow_sol;
  s.bsn_bactp_net_die_sorbed = s.bsn_bactp_die_sorbed - s.bsn_bactp_grow_sorbed;
  s.bsn_bactlp_net_die_sorbed = s.bsn_bactlp_die_sorbed - s.bsn_bactlp_grow_sorbed;
  s.bsn_bactp_net_die_foliage = s.bsn_bactp_die_foliage - s.bsn_bactp_grow_foliage;
  s.bsn_bactlp_net_die_foliage = s.bsn_bactlp_die_foliage - s.bsn_bactlp_grow_foliage;

  // Closing waits until here because the checks above still use the input to report line numbers.
  s.files.close(FileRole::basin_parameters);
  // Comes last, so a run stopped by one of the checks above has not yet created result files.
  open_carbon_files(s);
}

}  // namespace zelm
