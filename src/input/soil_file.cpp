// The soil file of an HRU: the profile-wide values and one row per layer property; the
// reader adds a 10 mm top layer, bounds the rooting depth by the land cover, splits the
// profile at the septic biozone and fills the defaults.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "input/hru_file_lines.hpp"
#include "input/input_checks.hpp"
#include "input/subbasin_readers.hpp"
#include "io/fixed_columns.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

using namespace hru_input;

constexpr int row_first_column = 28;  // 27 columns of label, then 12 columns per layer
constexpr int row_field_width = 12;
constexpr int row_decimals = 2;
constexpr int most_file_layers = 15;
// The pre-pass reads this many depth fields; a profile deeper than the file holds is refused.
constexpr int depth_fields_seen = 25;
constexpr int layers_without_depths = 10;
constexpr int depth_line = 8;
constexpr float top_layer_mm = 10.0f;

// Every per-layer value a layer keeps before the start-up derivations: the file's rows, the
// concentrations of the soil chemistry file and the manure pools.
Array2<float> State::*const layer_values[] = {
    &State::sol_depth_mm,   &State::sol_bulk_density, &State::sol_awc,
    &State::sol_ksat,       &State::sol_org_c_pct,    &State::sol_org_n_pct,
    &State::sol_clay_pct,   &State::sol_silt_pct,     &State::sol_sand_pct,
    &State::sol_rock_pct,   &State::sol_p_stable_rate_param, &State::sol_file_row19,
    &State::sol_file_row21, &State::sol_no3,          &State::sol_stable_orgn,
    &State::sol_orgp,       &State::sol_solp,         &State::sol_p_perc_coef,
    &State::sol_manure_c,   &State::sol_manure_n,     &State::sol_manure_p,
};

// Layers from..last of HRU j move down one place, the deepest first; layer `from` keeps its values.
void shift_layers_down(State& s, int j, int from, int last) {
  for (Array2<float> State::*a : layer_values)
    for (int k = last; k >= from; --k) (s.*a)(k + 1, j) = (s.*a)(k, j);
  for (int p = 1; p <= s.sol_pst_kgha.upper(1); ++p)
    for (int k = last; k >= from; --k) s.sol_pst_kgha(p, k + 1, j) = s.sol_pst_kgha(p, k, j);
}

// One layer row: the first `count` fields into layers 1..count of HRU j.
void read_layer_row(TextInput& in, std::string_view line, int count, Array2<float>& a, int j) {
  FixedFields f(in, line);
  f.tab(row_first_column);
  for (int k = 1; k <= count; ++k) a(k, j) = f.F(row_field_width, row_decimals);
}

void ensure_room(const State& s, const TextInput& in, int layers) {
  const int slots = s.sol_depth_mm.upper(1);
  if (layers > slots) count_error(in, depth_line, "soil layers", layers, slots);
}

// Layer count: the depths before the first of 0.001 mm or less; a profile whose first depth
// is missing has ten layers.
int read_depths(State& s, TextInput& in, std::string_view line, int j) {
  FixedFields f(in, line);
  f.tab(row_first_column);
  float depths[depth_fields_seen] = {};
  int count = depth_fields_seen;
  for (int k = 0; k < depth_fields_seen; ++k) {
    depths[k] = f.F(row_field_width, row_decimals);
    if (depths[k] <= 0.001f) {
      count = k;
      break;
    }
  }
  if (count > most_file_layers) count_error(in, in.line_number(), "soil layers", count, most_file_layers);
  // Bottoms must go down layer by layer; a first depth of 0 keeps its meaning (ten layers).
  for (int k = 1; k < count; ++k)
    if (!(depths[k] > depths[k - 1]))
      in.fail(std::string(msg::depth_not_below_last) + " layer " + std::to_string(k + 1) + " at " +
              std::to_string(depths[k]) + " mm, above it " + std::to_string(depths[k - 1]) + " mm");
  if (count == 0) count = layers_without_depths;
  ensure_room(s, in, count);
  for (int k = 1; k <= count; ++k) s.sol_depth_mm(k, j) = depths[k - 1];
  return count;
}

float conductivity_of_group(char group) {
  switch (group) {
    case 'A': return 50.0f;
    case 'B': return 20.0f;
    case 'C': return 5.0f;
    case 'D': return 2.0f;
    default: return 10.0f;
  }
}

// The septic biozone becomes a layer of its own, moved up when the profile is too shallow.
void split_at_biozone(State& s, const TextInput& in, int j) {
  const int n = s.hru_layer_count(j);
  float top = s.hru_sep_bz_depth_mm(j);
  const float thickness = s.hru_sep_bz_thk_mm(j);
  const float profile = s.sol_depth_mm(n, j);
  if (top + thickness > profile) {
    if (profile > thickness + 10.0f) {
      top = profile - thickness;
    } else {
      top = profile;
      s.sol_depth_mm(n, j) = profile + thickness;
    }
  }
  if (top <= 0.0f) return;
  ensure_room(s, in, s.hru_layer_count(j) + 1);
  insert_soil_layer_boundary(s, top);
  ensure_room(s, in, s.hru_layer_count(j) + 1);
  s.hru_sep_bz_layer(j) = insert_soil_layer_boundary(s, top + thickness);
}

}  // namespace

int insert_soil_layer_boundary(State& s, float depth_mm) {
  const int j = s.current_hru;
  const int n = s.hru_layer_count(j);
  for (int k = 2; k <= n; ++k) {
    float& bottom = s.sol_depth_mm(k, j);
    if (std::fabs(depth_mm - bottom) < 10.0f) {
      bottom = depth_mm;
      return k;
    }
    if (bottom > depth_mm) {
      if (n + 1 > s.sol_depth_mm.upper(1)) throw std::logic_error("no room for another soil layer");
      shift_layers_down(s, j, k, n);
      s.hru_layer_count(j) = n + 1;
      s.sol_depth_mm(k, j) = depth_mm;
      return k;
    }
  }
  return n < 2 ? 2 : n + 1;
}

void texture_curve_value(float percent, float& value) {
  const double x = 100.0 - percent;
  value = static_cast<float>(12.7 * x / (x + std::exp(11.45 - 0.097 * x)) + 1.0);
}

void read_soil_file(State& s) {
  TextInput& in = s.files.input(FileRole::soil_file);
  const int j = s.current_hru;

  required_line(in);
  {
    FixedFields f(in, required_line(in));
    f.tab(13);
    s.hru_soil_name(j) = f.A(16);
  }
  {
    FixedFields f(in, required_line(in));
    f.tab(25);
    s.hru_hyd_group(j) = f.A(1);
  }
  {
    FixedFields f(in, required_line(in));
    f.tab(29);
    s.hru_max_root_depth_mm(j) = f.F(12, 2);
  }
  {
    FixedFields f(in, required_line(in));
    f.tab(52);
    s.hru_anion_excl_frac(j) = f.F(5, 3);
  }
  {
    FixedFields f(in, required_line(in));
    f.tab(34);
    s.hru_crack_frac(j) = f.F(5, 3);
  }
  required_line(in);

  const int n = read_depths(s, in, required_line(in), j);
  s.hru_layer_count(j) = n;
  for (Array2<float> State::*row : {&State::sol_bulk_density, &State::sol_awc, &State::sol_ksat,
                                    &State::sol_org_c_pct, &State::sol_clay_pct, &State::sol_silt_pct,
                                    &State::sol_sand_pct, &State::sol_rock_pct})
    read_layer_row(in, required_line(in), n, s.*row, j);
  {
    FixedFields f(in, required_line(in));
    f.tab(row_first_column);
    s.hru_soil_albedo(j) = f.F(row_field_width, row_decimals);
  }
  {
    FixedFields f(in, required_line(in));
    f.tab(row_first_column);
    s.hru_usle_k(j) = f.F(row_field_width, row_decimals);
  }
  std::string_view line;
  for (Array2<float> State::*row : {&State::sol_file_row19, &State::sol_p_stable_rate_param, &State::sol_file_row21}) {
    if (!in.next_line(line)) break;
    read_layer_row(in, line, n, s.*row, j);
  }

  for (int k = 1; k <= n; ++k) {
    s.sol_rock_pct(k, j) = std::min(s.sol_rock_pct(k, j), 98.0f);
    float& awc = s.sol_awc(k, j);
    if (awc <= 0.01f) awc = 0.01f;
    if (awc >= 0.8f) awc = 0.8f;
    s.sol_org_n_pct(k, j) = s.sol_org_c_pct(k, j) / 11.0f;
  }

  // A thin top layer, alike to the first layer of the file.
  if (s.sol_depth_mm(1, j) > 10.1f) {
    ensure_room(s, in, n + 1);
    shift_layers_down(s, j, 1, n);
    s.hru_layer_count(j) = n + 1;
    s.sol_depth_mm(1, j) = top_layer_mm;
  }
  // The alternate layout takes the top layer's conductivity from its clay.
  if (s.run_variant == 2) texture_curve_value(s.sol_clay_pct(1, j), s.sol_ksat(1, j));

  // Rooting depth, bounded by the roots of the land cover.
  const int last = s.hru_layer_count(j);
  float& root = s.hru_max_root_depth_mm(j);
  if (root <= 0.001f) root = s.sol_depth_mm(last, j);
  const int plant = s.hru_plant_id(j);
  const float plant_root =
      plant >= 1 && plant <= s.plt_class.upper(1) && s.plt_class(plant) > 0 ? 1000.0f * s.plt_max_root_depth_m(plant) : 0.0f;
  root = root > 1.0f && plant_root > 1.0f ? std::min(root, plant_root) : std::max(root, plant_root);

  if (s.hru_sep_status(j) != 0) split_at_biozone(s, in, j);

  if (s.hru_soil_albedo(j) < 0.1f) s.hru_soil_albedo(j) = 0.1f;
  float& anion = s.hru_anion_excl_frac(j);
  if (anion <= 1e-6f) anion = s.bsn_anion_excl_frac;
  if (anion >= 1.0f) anion = 0.99f;
  if (s.hru_rsd_init_kgha(j) > 0.0f) s.sol_rsd(1, j) = s.hru_rsd_init_kgha(j);

  const float ksat_default = conductivity_of_group(s.hru_hyd_group(j)[0]);
  for (int k = 1; k <= s.hru_layer_count(j); ++k) {
    if (s.sol_ksat(k, j) <= 0.0f) s.sol_ksat(k, j) = ksat_default;
    float& bd = s.sol_bulk_density(k, j);
    if (bd <= 1e-6f) bd = 1.3f;
    if (bd > 2.0f) bd = 2.0f;
    if (s.sol_p_stable_rate_param(k, j) <= 1e-6f) s.sol_p_stable_rate_param(k, j) = 2.8f;
  }

  s.files.close(FileRole::soil_file);
}

}  // namespace zelm
