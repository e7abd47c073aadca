// The soil chemistry file of an HRU (initial nutrient concentrations of the layers and the
// initial pesticides) and, at start-up, the kg/ha pools made from them.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "input/hru_file_lines.hpp"
#include "input/input_checks.hpp"
#include "input/subbasin_readers.hpp"
#include "io/fixed_columns.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

using namespace hru_input;

constexpr int title_lines = 3;
constexpr int pesticide_title_lines = 3;
constexpr int row_first_column = 28;
constexpr int most_layer_fields = 15;  // as many layers as a soil file holds

// Lines 4 to 8, one value per layer.
Array2<float> State::*const layer_rows[] = {
    &State::sol_no3, &State::sol_stable_orgn, &State::sol_solp, &State::sol_orgp, &State::sol_p_perc_coef,
};

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }

// The values of one free-format line, in order; missing values stay as they are.
template <std::size_t N>
void split_values(const TextInput& in, std::string_view line, int& record, float (&reals)[N]) {
  std::size_t pos = 0;
  int item = 0;
  while (pos < line.size() && item <= static_cast<int>(N)) {
    while (pos < line.size() && is_separator(line[pos])) ++pos;
    if (pos >= line.size()) break;
    const std::size_t start = pos;
    while (pos < line.size() && !is_separator(line[pos])) ++pos;
    const std::string_view token = line.substr(start, pos - start);
    if (item == 0) {
      if (!parse_integer(token, record)) in.fail(std::string(msg::bad_integer) + " \"" + std::string(token) + "\"");
    } else if (!parse_real(token, reals[item - 1])) {
      in.fail(std::string(msg::bad_real) + " \"" + std::string(token) + "\"");
    }
    ++item;
  }
}

bool holds_value(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return !is_separator(c); });
}

void read_pesticides(State& s, TextInput& in, int j) {
  std::string_view line;
  int lines_read = 0;
  while (lines_read < s.pst_used_list.upper(1) && in.next_line(line)) {
    if (!holds_value(line)) continue;  // a line of blanks holds no pesticide
    ++lines_read;
    int record = 0;
    float values[3] = {};  // on the plants (kg/ha), in the soil (mg/kg), enrichment ratio
    split_values(in, line, record, values);
    if (record <= 0) continue;
    check_record(s.files, FileRole::pesticide_database, in, in.line_number(), "pesticide", record,
                 s.pst_used_index.upper(1));
    int p = s.pst_used_index(record);
    if (p == 0) {
      p = s.pst_used_count;
      if (p > s.pst_used_list.upper(1)) count_error(in, in.line_number(), "pesticides in use", p, s.pst_used_list.upper(1));
      s.pst_used_list(p) = record;
      s.pst_used_index(record) = p;
      s.pst_used_count = p + 1;
    }
    s.hru_pest_flag(j) = 1;
    s.hru_pst_on_plant(p, j) = values[0];
    s.sol_pst_kgha(p, 1, j) = values[1];
    s.hru_pst_enrich_ratio(p, j) = values[2];
  }
}

// The soil mass of a layer net of rock, kg/ha.
float soil_mass(const State& s, int k, int j, float thickness) {
  return thickness / 1000.0f * 10000.0f * s.sol_bulk_density(k, j) * 1000.0f * (1.0f - s.sol_rock_pct(k, j) / 100.0f);
}

// mg/kg of an amount in kg/ha of a layer's dry soil.
float per_soil_mass(float kgha, float dry_mass) { return dry_mass > 0.0f ? kgha / dry_mass * 1e6f : 0.0f; }

}  // namespace

void read_soil_chemical_file(State& s) {
  TextInput& in = s.files.input(FileRole::soil_chemistry_file);
  const int j = s.current_hru;
  const int fields = std::min(most_layer_fields, s.sol_no3.upper(1));
  std::string_view line;
  bool more = in.skip_lines(title_lines) == title_lines;
  for (Array2<float> State::*row : layer_rows) {
    if (!more || !in.next_line(line)) {
      more = false;
      break;
    }
    FixedFields f(in, line);
    f.tab(row_first_column);
    for (int k = 1; k <= fields; ++k) (s.*row)(k, j) = f.F(12, 2);
  }
  if (more && in.skip_lines(pesticide_title_lines) == pesticide_title_lines) read_pesticides(s, in, j);

  for (int k = 1; k <= s.sol_p_perc_coef.upper(1); ++k)
    if (s.sol_p_perc_coef(k, j) <= 1e-6f) s.sol_p_perc_coef(k, j) = s.bsn_p_perco_coef;
  s.files.close(FileRole::soil_chemistry_file);
}

void initialize_soil_nutrient_pools(State& s, int j) {
  const int n = s.hru_layer_count(j);
  auto thickness = [&](int k) { return s.sol_depth_mm(k, j) - (k > 1 ? s.sol_depth_mm(k - 1, j) : 0.0f); };

  // Organic carbon below the second layer, when the file gives none there.
  if (n > 2 && s.sol_org_c_pct(3, j) <= 0.0f) {
    for (int k = 3; k <= n; ++k)
      if (s.sol_org_c_pct(k, j) == 0.0f)
        s.sol_org_c_pct(k, j) =
            s.sol_org_c_pct(k - 1, j) * std::exp(-0.001f * (s.sol_depth_mm(k, j) - s.sol_depth_mm(2, j)));
  }

  s.hru_cmup_kgha(j) = 0.0f;
  s.hru_cmtot_kgha(j) = 0.0f;
  for (int k = 1; k <= n; ++k) {
    const float humus_c = soil_mass(s, k, j, thickness(k)) * s.sol_org_c_pct(k, j) / 100.0f;
    s.hru_cmtot_kgha(j) += humus_c;
    if (k == 1) s.hru_cmup_kgha(j) = humus_c;
  }

  // Each pesticide starts in every layer at the concentration given for the soil.
  if (s.hru_pest_flag(j) == 1) {
    for (int p = 1; p <= s.pst_used_list.upper(1); ++p) {
      const int record = s.pst_used_list(p);
      if (record <= 0) continue;
      const float conc = s.sol_pst_kgha(p, 1, j);
      const float koc = s.pst_koc(record);
      for (int k = 1; k <= n; ++k) {
        s.sol_pst_kd(p, k, j) = koc * s.sol_org_c_pct(k, j) / 100.0f;
        s.sol_pst_kgha(p, k, j) = thickness(k) * s.sol_bulk_density(k, j) / 100.0f * conc;
      }
    }
  }

  const float residue = s.sol_rsd(1, j);
  s.sol_fop(1, j) = 0.001f * residue;
  s.sol_fresh_orgn(1, j) = 0.0055f * residue;
  s.hru_soil_cover_kgha(j) = residue;

  double no3 = 0.0, orgn = 0.0, minp = 0.0, orgp = 0.0;
  for (int k = 1; k <= n; ++k) {
    const float w = thickness(k) * s.sol_bulk_density(k, j) / 100.0f;  // mg/kg to kg/ha
    const float dry_mass = w * 1e6f;
    s.sol_dry_mass(k, j) = dry_mass;

    float no3_conc = s.sol_no3(k, j);
    if (no3_conc <= 0.0f) no3_conc = std::exp(-s.sol_depth_mm(k, j) / 1000.0f) * 10.0f * 0.7f;
    s.sol_no3(k, j) = no3_conc * w;

    const float humus_n = s.sol_stable_orgn(k, j) > 0.0001f ? s.sol_stable_orgn(k, j) * w
                                                             : s.sol_org_c_pct(k, j) / 11.0f * 10000.0f * w;
    s.sol_active_orgn(k, j) = humus_n * s.bsn_humus_active_frac;
    s.sol_stable_orgn(k, j) = humus_n - s.sol_active_orgn(k, j);

    s.sol_orgp(k, j) = s.sol_orgp(k, j) > 0.0001f ? s.sol_orgp(k, j) * w : 0.125f * s.sol_stable_orgn(k, j);
    s.sol_solp(k, j) = s.sol_solp(k, j) > 0.0001f ? s.sol_solp(k, j) * w : 5.0f * w;

    // The phosphorus availability index that splits the layer's mineral P: the basin value
    // under the static model (1), from the soil under the dynamic one (any other value). It
    // has an array of its own: the dynamic model's running index starts the run at 0.
    const bool dynamic_p = s.bsn_mineral_p_model != 1;
    float index = s.bsn_p_availability_index;
    if (dynamic_p) {
      const float clay = s.sol_clay_pct(k, j);
      index = clay <= 0.0f ? 0.4f
                           : -0.045f * std::log(clay) + 0.001f * per_soil_mass(s.sol_solp(k, j), dry_mass) -
                                 0.035f * s.sol_org_c_pct(k, j) + 0.43f;
      index = std::clamp(index, 0.05f, 0.9f);
    }
    s.sol_p_avail_index_startup(k, j) = index;
    s.sol_actp(k, j) = (1.0f - index) * s.sol_solp(k, j) / index;
    if (dynamic_p) {
      const float mineral = s.sol_actp(k, j) + s.sol_solp(k, j);
      const float conc = per_soil_mass(mineral, dry_mass);
      const float ratio = conc > 0.0f ? std::clamp(25.044f * std::pow(conc, -0.3833f), 1.0f, 7.0f) : 7.0f;
      s.sol_stap(k, j) = ratio * mineral;
    } else {
      s.sol_stap(k, j) = 4.0f * s.sol_actp(k, j);
    }

    no3 += s.sol_no3(k, j);
    orgn += s.sol_active_orgn(k, j) + s.sol_stable_orgn(k, j) + s.sol_fresh_orgn(k, j);
    minp += s.sol_solp(k, j) + s.sol_actp(k, j) + s.sol_stap(k, j);
    orgp += s.sol_orgp(k, j) + s.sol_fop(k, j);
  }
  if (s.wshd_area_km2 > 0.0f) {
    const double share = s.hru_area_km2(j) / s.wshd_area_km2;
    s.wshd_init_soil_no3_kgha += static_cast<float>(no3 * share);
    s.wshd_init_soil_orgn_kgha += static_cast<float>(orgn * share);
    s.wshd_init_soil_minp_kgha += static_cast<float>(minp * share);
    s.wshd_init_soil_orgp_kgha += static_cast<float>(orgp * share);
  }

  if (s.bsn_carbon_model != 2) return;
  if (s.hru_rsd_init_kgha(j) > 0.0f) s.sol_rsd(1, j) = s.hru_rsd_init_kgha(j);
  for (int k = 1; k <= n; ++k) {
    const float humus_c = soil_mass(s, k, j, thickness(k)) * s.sol_org_c_pct(k, j) / 100.0f;
    s.sol_BMC(k, j) = 0.04f * humus_c;
    s.sol_HPC(k, j) = 0.67493516f * (humus_c - s.sol_BMC(k, j));
    s.sol_HSC(k, j) = humus_c - s.sol_BMC(k, j) - s.sol_HPC(k, j);
    if (humus_c > 0.0f) {
      const float n_per_c = (s.sol_active_orgn(k, j) + s.sol_stable_orgn(k, j)) / humus_c;
      s.sol_BMN(k, j) = n_per_c * s.sol_BMC(k, j);
      s.sol_HSN(k, j) = n_per_c * s.sol_HSC(k, j);
      s.sol_HPN(k, j) = n_per_c * s.sol_HPC(k, j);
      s.sol_stable_orgn(k, j) = s.sol_HPN(k, j);
      s.sol_active_orgn(k, j) = s.sol_HSN(k, j);
    } else {
      // No carbon to spread the N over: the humic N the file gives stays in the humus pools.
      s.sol_BMN(k, j) = 0.0f;
      s.sol_HSN(k, j) = s.sol_active_orgn(k, j);
      s.sol_HPN(k, j) = s.sol_stable_orgn(k, j);
    }

    const float litter = s.sol_rsd(k, j) / 1000.0f * 500.0f;
    s.sol_LS(k, j) = litter;
    s.sol_LM(k, j) = litter;
    s.sol_LSC(k, j) = 0.42f * litter;
    s.sol_ls_lignin_c(k, j) = 0.8f * s.sol_LSC(k, j);
    s.sol_ls_nonlignin_c(k, j) = 0.2f * s.sol_LSC(k, j);
    s.sol_ls_lignin(k, j) = 0.8f * litter;
    s.sol_LSN(k, j) = s.sol_LSC(k, j) / 150.0f;
    s.sol_LMC(k, j) = 0.42f * litter;
    s.sol_LMN(k, j) = 0.1f * s.sol_LMC(k, j);
    s.sol_fresh_orgn(k, j) = s.sol_LMN(k, j) + s.sol_LSN(k, j);
    s.sol_org_c_kgha(k, j) = humus_c + s.sol_LSC(k, j) + s.sol_LMC(k, j);
  }
}

}  // namespace zelm
