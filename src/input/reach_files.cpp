// The reach file and the reach water-quality file.
#include "input/reach_files.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "io/fixed_columns.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "io/text_input.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// A value in the fewest digits that read back as it.
std::string shortest(float v) {
  // 32 characters hold the shortest form of any float. to_chars writes no terminating zero, so the
  // string is built from the range it reports.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Size classes of bank or bed material from its median particle size (um).
struct SizeClasses {
  // Fractions of the material; each row that size_classes returns sums to 1.
  float clay, silt, sand, gravel;
};

// The upper bounds are inclusive: 50 um still counts as mostly silt, 51 um as mostly sand. An
// unset size of 0 would come out as mostly clay, so callers pass the size through clamp_d50 first.
SizeClasses size_classes(float d50_um) {
  if (d50_um <= 5.0f) return {0.65f, 0.15f, 0.15f, 0.05f};
  if (d50_um <= 50.0f) return {0.15f, 0.65f, 0.15f, 0.05f};
  if (d50_um <= 2000.0f) return {0.15f, 0.15f, 0.65f, 0.05f};
  return {0.05f, 0.15f, 0.15f, 0.65f};
}

// Critical shear stress (N/m2) of material whose silt and clay make up `fines` (fraction).
float critical_shear(float fines, float factor) {
  // The polynomial takes percent, not a fraction. With fines 0.30, sc is 30 and the sum is 0.1 +
  // 5.337 + 2.52 - 0.632 = 7.33, which is then scaled by the channel factor.
  const double sc = fines * 100.0;
  return static_cast<float>((0.1 + 0.1779 * sc + 0.0028 * sc * sc - 2.34e-5 * sc * sc * sc) * factor);
}

// A shear of 4 gives 0.2 / 2 = 0.1. The other branch avoids dividing by zero, since the shear is 0
// when the channel factor that scales it is 0.
float erodibility_from_shear(float shear) { return shear > 1e-6f ? 0.2f / std::sqrt(shear) : 0.2f; }

// An unset or negative size takes the fallback; anything larger than 10000 um is cut to that size.
float clamp_d50(float d50_um, float fallback) {
  if (d50_um <= 1e-6f) return fallback;
  return d50_um > 10000.0f ? 10000.0f : d50_um;
}

// The order of the steps matters: factors are bounded before they scale the shear stresses, sizes
// are settled before they are classed, and shear stresses are known before erodibilities are
// derived from them.
void settle_reach_values(State& s, int i) {
  if (s.rch_slope(2, i) <= 0.0f) s.rch_slope(2, i) = 0.0001f;
  if (s.rch_length_km(i) <= 0.0f) s.rch_length_km(i) = 0.001f;
  // A reference into the state, so the bounds 0.01 to 0.7 are applied in place; an unset 0 becomes
  // 0.01.
  float& n = s.rch_manning_n(2, i);
  if (n <= 0.01f) n = 0.01f;
  if (n >= 0.7f) n = 0.7f;
  if (s.rch_width_depth_ratio(i) <= 0.0f) s.rch_width_depth_ratio(i) = 3.5f;
  if (s.rch_side_slope(i) <= 1e-6f) s.rch_side_slope(i) = 2.0f;
  // A negative shear stress becomes 0, which the test further down treats as not given and
  // replaces by a computed value.
  if (s.rch_bank_critical_shear(i) < 0.0f) s.rch_bank_critical_shear(i) = 0.0f;
  if (s.rch_bed_critical_shear(i) < 0.0f) s.rch_bed_critical_shear(i) = 0.0f;

  // The channel factors mean fractions under the simplified method, multipliers otherwise.
  int& method = s.rch_sed_method(i);
  // A negative method counts as method 0, so the branches below need to test only for 0 and for 1
  // to 4.
  if (method <= 0) method = 0;
  // Both factors follow the same rule. Under method 0 a value of 3 becomes 1 and a missing one
  // stays 0; under methods 1 to 4 a missing one becomes 1, the neutral multiplier, and 30 becomes
  // 25. Above 4 they stay as read.
  for (float* factor : {&s.rch_erodibility(i), &s.rch_cover(i)}) {
    if (method == 0) {
      if (*factor <= 0.0f) *factor = 0.0f;
      if (*factor >= 1.0f) *factor = 1.0f;
    } else if (method <= 4) {
      if (*factor <= 0.0f) *factor = 1.0f;
      if (*factor >= 25.0f) *factor = 25.0f;
    }
  }

  // With no size given the bank takes 50 um and is classed as mostly silt, while the bed takes 500
  // um and is classed as mostly sand.
  s.rch_bank_d50_um(i) = clamp_d50(s.rch_bank_d50_um(i), 50.0f);
  const SizeClasses bank = size_classes(s.rch_bank_d50_um(i));
  s.rch_bank_clay_frac(i) = bank.clay;
  s.rch_bank_silt_frac(i) = bank.silt;
  s.rch_bank_sand_frac(i) = bank.sand;
  s.rch_bank_gravel_frac(i) = bank.gravel;
  s.rch_bed_d50_um(i) = clamp_d50(s.rch_bed_d50_um(i), 500.0f);
  const SizeClasses bed = size_classes(s.rch_bed_d50_um(i));
  s.rch_bed_clay_frac(i) = bed.clay;
  s.rch_bed_silt_frac(i) = bed.silt;
  s.rch_bed_sand_frac(i) = bed.sand;
  s.rch_bed_gravel_frac(i) = bed.gravel;

  if (s.rch_bank_bulk_density(i) <= 1e-6f) s.rch_bank_bulk_density(i) = 1.4f;
  if (s.rch_bed_bulk_density(i) <= 1e-6f) s.rch_bed_bulk_density(i) = 1.5f;
  // Only a shear stress that was not given is computed. The bank is scaled by the erodibility
  // factor and the bed by the cover factor, both already bounded.
  if (s.rch_bank_critical_shear(i) <= 1e-6f)
    s.rch_bank_critical_shear(i) = critical_shear(bank.silt + bank.clay, s.rch_erodibility(i));
  if (s.rch_bed_critical_shear(i) <= 1e-6f)
    s.rch_bed_critical_shear(i) = critical_shear(bed.silt + bed.clay, s.rch_cover(i));
  // This must follow the shear stresses, because a missing erodibility is derived from the final
  // value, whether read or computed.
  if (s.rch_bank_erodibility(i) <= 1e-6f) s.rch_bank_erodibility(i) = erodibility_from_shear(s.rch_bank_critical_shear(i));
  if (s.rch_bed_erodibility(i) <= 1e-6f) s.rch_bed_erodibility(i) = erodibility_from_shear(s.rch_bed_critical_shear(i));

  // A sum near zero means the monthly row was missing or blank, and every month then takes the
  // single factor as bounded above. One clearly positive month is enough to keep a row without
  // negative values as read, zeros included.
  float monthly = 0.0f;
  for (int m = 1; m <= 12; ++m) monthly += s.rch_erodibility_month(i, m);
  if (monthly < 1e-6f)
    for (int m = 1; m <= 12; ++m) s.rch_erodibility_month(i, m) = s.rch_erodibility(i);

  // A reach without its own sediment nutrient contents takes the basin-wide ones.
  if (s.rch_sed_orgn(i) <= 0.0f) s.rch_sed_orgn(i) = s.bsn_rch_sed_orgn;
  if (s.rch_sed_orgp(i) <= 0.0f) s.rch_sed_orgp(i) = s.bsn_rch_sed_orgp;

  // The starting dimensions are copied last so that they hold the corrected slope and length, not
  // the raw input.
  s.rch_length_init_km(i) = s.rch_length_km(i);
  s.rch_slope_init(i) = s.rch_slope(2, i);
  s.rch_depth_init_m(i) = s.rch_depth_m(i);
  s.rch_width_init_m(i) = s.rch_width_m(2, i);
}

// Lines of the water-quality file after its two titles, in order.
enum class Kind { value, unused, title };
// The member stays null for unused and title lines, so it may be followed only when the kind is
// value.
struct QualityLine {
  Kind kind;
  Array1<float> State::*member = nullptr;
};

// The position in this table is the line's place in the file. Adding or dropping an entry shifts
// every later value to another parameter.
const QualityLine quality_lines[] = {
    {Kind::value, &State::rch_algae_settling_rate},   // 3
    {Kind::value, &State::rch_minp_benthic_rate},
    {Kind::value, &State::rch_nh4_benthic_rate},
    {Kind::value, &State::rch_orgn_settling_rate},
    {Kind::value, &State::rch_orgp_settling_rate},
    {Kind::unused},
    {Kind::unused},
    {Kind::value, &State::rch_cbod_decay_rate},       // 10
    {Kind::value, &State::rch_reaeration_rate},
    {Kind::value, &State::rch_cbod_settling_rate},
    {Kind::value, &State::rch_sod_rate},
    {Kind::unused},
    {Kind::unused},
    {Kind::value, &State::rch_nh4_oxidation_rate},    // 16
    {Kind::value, &State::rch_no2_oxidation_rate},
    {Kind::value, &State::rch_orgn_hydrolysis_rate},
    {Kind::value, &State::rch_orgp_mineralisation_rate},
    {Kind::title},                                    // 20
    {Kind::value, &State::rch_pst_react_coef},
    {Kind::value, &State::rch_pst_volat_coef},
    {Kind::value, &State::rch_pst_kd},
    {Kind::value, &State::rch_pst_settling_velocity},
    {Kind::value, &State::rch_pst_resusp_velocity},
    {Kind::value, &State::rch_pst_mixing_velocity},
    {Kind::value, &State::rch_pst_conc_bed},
    {Kind::value, &State::rch_pst_bed_react_coef},
    {Kind::value, &State::rch_pst_burial_velocity},
    {Kind::value, &State::rch_pst_bed_depth_m},       // 30
};

struct QualityDefault {
  Array1<float> State::*member;
  float value;
  float bound;     // a value at or below the bound takes the default
  bool hourly;     // divided by 24 under sub-daily routing
};

// These defaults are daily rates where the last column is true. Where the default is 0 with a
// bound of 1e-6, the row turns tiny or negative input into exactly 0.
const QualityDefault quality_defaults[] = {
    {&State::rch_algae_settling_rate, 1.0f, 0.0f, true},
    {&State::rch_minp_benthic_rate, 0.05f, 0.0f, true},
    {&State::rch_nh4_benthic_rate, 0.5f, 0.0f, true},
    {&State::rch_orgn_settling_rate, 0.05f, 0.0f, true},
    {&State::rch_orgp_settling_rate, 0.05f, 0.0f, true},
    {&State::rch_cbod_decay_rate, 1.71f, 0.0f, true},
    {&State::rch_reaeration_rate, 1.0f, 0.0f, true},
    {&State::rch_sod_rate, 2.0f, 0.0f, true},
    {&State::rch_nh4_oxidation_rate, 0.55f, 0.0f, true},
    {&State::rch_no2_oxidation_rate, 1.1f, 0.0f, true},
    {&State::rch_orgn_hydrolysis_rate, 0.21f, 0.0f, true},
    {&State::rch_orgp_mineralisation_rate, 0.35f, 0.0f, true},
    {&State::rch_pst_react_coef, 0.007f, 1e-6f, false},
    {&State::rch_pst_volat_coef, 0.01f, 1e-6f, false},
    {&State::rch_pst_kd, 0.0f, 1e-6f, false},
    {&State::rch_pst_settling_velocity, 1.0f, 1e-6f, false},
    {&State::rch_pst_resusp_velocity, 0.002f, 1e-6f, false},
    {&State::rch_pst_mixing_velocity, 0.001f, 1e-6f, false},
    {&State::rch_pst_conc_bed, 0.0f, 1e-6f, false},
    {&State::rch_pst_bed_react_coef, 0.05f, 1e-6f, false},
    {&State::rch_pst_burial_velocity, 0.002f, 1e-6f, false},
    {&State::rch_pst_bed_depth_m, 0.03f, 1e-6f, false},
};

}  // namespace

// Reads the required lines, then as many optional ones as the file holds, and leaves the repair of
// missing values to settle_reach_values.
void read_reach_file(State& s) {
  TextInput& in = s.files.input(FileRole::reach_file);
  const int i = s.inum1(s.cmd_index);
  skip_required(in, 1);  // title
  std::string_view line;
  // Lines 2 to 8 must be there.
  read_free(in, s.rch_width_m(2, i));
  // The channel hydraulics divide by the width, and no default stands in for it.
  if (!(s.rch_width_m(2, i) > 0.0f))
    in.fail(std::string(msg::channel_width_not_positive) + " " + shortest(s.rch_width_m(2, i)));
  read_free(in, s.rch_depth_m(i));
  // A bankfull section of no depth has no area: its travel time would be infinite.
  if (!(s.rch_depth_m(i) > 0.0f))
    in.fail(std::string(msg::channel_depth_not_positive) + " " + shortest(s.rch_depth_m(i)));
  // A zero or negative slope, length or roughness is no error here; settle_reach_values raises it
  // to a usable minimum.
  read_free(in, s.rch_slope(2, i));
  read_free(in, s.rch_length_km(i));
  read_free(in, s.rch_manning_n(2, i));
  read_free(in, s.rch_eff_cond(2, i));
  read_free(in, s.rch_erodibility(i));
  // The rest may end anywhere; what is not read takes its default.
  constexpr Need opt = Need::optional;
  // Once a read fails, more stays false and the short circuit skips all later reads, so the
  // remaining fields keep what the state held.
  bool more = read_free(in, s.rch_cover(i), opt);
  more = more && read_free(in, s.rch_width_depth_ratio(i), opt);
  more = more && read_free(in, s.rch_bank_alpha(i), opt);
  more = more && read_free(in, s.rch_hold_outflow_flag(i), opt);
  more = more && read_free(in, s.rch_sed_orgn(i), opt);
  more = more && read_free(in, s.rch_sed_orgp(i), opt);
  more = more && read_free(in, s.rch_side_slope(i), opt);
  more = more && read_free(in, s.rch_bank_bulk_density(i), opt);
  more = more && read_free(in, s.rch_bed_bulk_density(i), opt);
  more = more && read_free(in, s.rch_bank_erodibility(i), opt);
  more = more && read_free(in, s.rch_bed_erodibility(i), opt);
  more = more && read_free(in, s.rch_bank_d50_um(i), opt);
  more = more && read_free(in, s.rch_bed_d50_um(i), opt);
  more = more && read_free(in, s.rch_bank_critical_shear(i), opt);
  more = more && read_free(in, s.rch_bed_critical_shear(i), opt);
  more = more && in.next_line(line);
  // The twelve months stand side by side in six-column fields on one line, unlike the other
  // values, which are read in free format.
  if (more) {
    FixedFields f(in, line);
    for (int m = 1; m <= 12; ++m) s.rch_erodibility_month(i, m) = f.F(6, 2);
  }
  more = more && read_free(in, s.rch_sed_method(i), opt);

  // This runs even when the file ended early, since that is when the defaults are needed.
  settle_reach_values(s, i);
  s.files.close(FileRole::reach_file);
}

void read_reach_quality_file(State& s) {
  TextInput& in = s.files.input(FileRole::reach_quality_file);
  const int i = s.inum1(s.cmd_index);
  std::string_view line;
  // Two title lines come first. If either is missing, the loop stops at once and the defaults fill
  // in.
  bool more = in.next_line(line) && in.next_line(line);
  for (const QualityLine& q : quality_lines) {
    if (!more) break;
    if (q.kind == Kind::title) {
      more = in.next_line(line);
    } else {
      float unused = 0.0f;
      // An unused line is still read, into a throwaway, so that the lines after it stay matched to
      // their parameters.
      more = read_free(in, q.kind == Kind::value ? (s.*q.member)(i) : unused, Need::optional);
    }
  }

  // Defaults go in before the division by 24 because they are daily too: a missing algae settling
  // rate becomes 1.0 and then 1/24 per hour.
  for (const QualityDefault& d : quality_defaults)
    if ((s.*d.member)(i) <= d.bound) (s.*d.member)(i) = d.value;
  if (s.bsn_rain_runoff_route_option > 2) {
    // Sub-daily routing works with hourly rates.
    for (const QualityDefault& d : quality_defaults)
      if (d.hourly) (s.*d.member)(i) /= 24.0f;
    // This rate has no row in the defaults table, so the loop above misses it and it is converted
    // here; a 0 stays 0.
    s.rch_cbod_settling_rate(i) /= 24.0f;
  }
  s.files.close(FileRole::reach_quality_file);
}

}  // namespace zelm
