// The reservoir file, its monthly and daily outflow files, and the reservoir water-quality file.
#include "input/reservoir_files.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "input/surface_area_law.hpp"
#include "io/file_name.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "io/text_input.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Volumes in the file are in 10^4 m3. Both factors are doubles, so each product is formed in
// double and rounded to float once.
constexpr double m3_per_1e4 = 1.0e4;
constexpr double seconds_per_day = 86400.0;

// Every line of these files is optional: the first end of the file stops the reading and
// what is left unread keeps its value.
class OptionalLines {
 public:
  // Keeps only a reference, so the input must outlive this object.
  explicit OptionalLines(TextInput& in) : in_(in) {}

  void title() {
    std::string_view line;
    // After the first failed read more_ stays false, and every later call returns without touching
    // the file or its argument.
    more_ = more_ && in_.next_line(line);
  }
  template <class T>
  void value(T& v) {
    more_ = more_ && read_free(in_, v, Need::optional);
  }
  // Six monthly values starting at `first`.
  void row(float& first) {
    // The span covers six neighbouring elements, which relies on the month being the index that
    // runs contiguously in the table. Starting at month 7 it fills 7 to 12.
    more_ = more_ && read_free_list(in_, std::span<float>(&first, 6), Need::optional);
  }
  // A file name in columns 1-13; `at` gets the line it was read from.
  void name(FileName& name, int& at) {
    std::string_view line;
    more_ = more_ && in_.next_line(line);
    if (!more_) return;
    // A line shorter than the name field is accepted, as substr takes only what is there. When the
    // file has already ended, both the name and its line number keep their initial values.
    name = FileName(line.substr(0, FileName::size()));
    lowercase_left_adjust(name);
    at = in_.line_number();
  }
  int line() const { return in_.line_number(); }

 private:
  TextInput& in_;
  bool more_ = true;
};

// The values of a reservoir file that are not kept as read.
struct ReservoirExtras {
  // Zero marks a value the file did not give; read_reservoir_file then chooses the default for the
  // size and the threshold share.
  float d50_um = 0.0f;
  float min_release_share = 0.0f;
  float release_threshold_share = 0.0f;
  FileName monthly_file, daily_file;
  int monthly_line = 0, daily_line = 0;
  int subbasin_line = 0;
};

// The order of these calls is the layout of the file, so a call added, dropped or moved shifts
// everything after it.
void read_lines(State& s, TextInput& in, int k, ReservoirExtras& x) {
  OptionalLines r(in);
  r.title();
  r.value(s.res_subbasin(k));
  // Taken right after the read, because the range check on the subbasin comes only when the whole
  // file has been read and must still name this line.
  x.subbasin_line = r.line();
  r.value(s.res_start_month(k));
  r.value(s.res_start_year(k));
  r.value(s.res_emergency_area_ha(k));
  r.value(s.res_emergency_volume_m3(k));
  r.value(s.res_principal_area_ha(k));
  r.value(s.res_principal_volume_m3(k));
  r.value(s.res_volume_m3(k));
  r.value(s.res_sed_conc(k));
  r.value(s.res_equilibrium_sed_conc(k));
  r.value(x.d50_um);
  r.value(s.res_bottom_conductivity(k));
  r.value(s.res_outflow_method(k));
  r.title();
  r.row(s.res_max_outflow_m3(1, k));
  r.title();
  r.row(s.res_max_outflow_m3(7, k));
  r.title();
  r.row(s.res_min_outflow_m3(1, k));
  r.title();
  r.row(s.res_min_outflow_m3(7, k));
  r.value(s.res_principal_release_m3(k));
  r.name(x.monthly_file, x.monthly_line);
  r.value(s.res_flood_end_month(k));  // the last month comes first
  r.value(s.res_flood_begin_month(k));
  r.value(s.res_target_days(k));
  r.title();
  r.row(s.res_target_volume_m3(1, k));
  r.title();
  r.row(s.res_target_volume_m3(7, k));
  r.name(x.daily_file, x.daily_line);
  r.title();
  r.row(s.res_withdrawal_m3(1, k));
  r.title();
  r.row(s.res_withdrawal_m3(7, k));
  r.value(s.res_withdrawal_return_frac(k));
  r.value(s.res_evap_coef(k));
  r.value(x.min_release_share);
  r.value(x.release_threshold_share);
}

// An outflow method that reads a file must name one.
void require_outflow_file(const TextInput& in, const FileName& name, int at, int method) {
  // Applies to methods 1 and 3 alone; under other methods a blank name is accepted.
  if (name.blank())
    in.fail_at(at, std::string(msg::outflow_file_blank) + " " + std::to_string(method));
}

// The stream is left open on its first data line, not closed here as the monthly one is. It is
// kept under the reservoir number, so each reservoir has its own.
void open_daily_outflow_file(State& s, int k, const FileName& name, const NameSource& at) {
  TextInput& out = s.files.open_named_input(FileRole::reservoir_daily_outflow, k, name.str(), at);
  skip_required(out, daily_outflow_header_lines);
}

// One title line, then per year slot the twelve monthly outflows (m3/s) of that year.
void read_monthly_outflow_file(State& s, int k, const FileName& name, const NameSource& at) {
  TextInput& in = s.files.open_named_input(FileRole::reservoir_monthly_outflow, k, name.str(), at);
  skip_required(in, 1);  // title
  // Two slots more than the years of the run, but no more than the table holds.
  const int slots = std::min(s.run_years + 2, s.dim.year_slots);
  float months[12];
  for (int y = 1; y <= slots; ++y) {
    // Cleared for each year so that a month the line does not set is 0 instead of last year's
    // value.
    std::fill(std::begin(months), std::end(months), 0.0f);
    // When the file ends early, the remaining year slots keep what they held.
    if (!read_free_list(in, std::span<float>(months), Need::optional)) break;
    for (int m = 1; m <= 12; ++m)
      s.res_measured_outflow_m3(k, m, y) = static_cast<float>(months[m - 1] * seconds_per_day);
  }
  s.files.close(FileRole::reservoir_monthly_outflow, k);
}

}  // namespace

void read_reservoir_file(State& s) {
  TextInput& in = s.files.input(FileRole::reservoir_file);
  const int k = s.inum1(s.cmd_index);
  ReservoirExtras x;
  read_lines(s, in, k, x);

  int& subbasin = s.res_subbasin(k);
  // A missing, zero or negative subbasin means the first one; only a number above the count is an
  // error.
  if (subbasin <= 0) subbasin = 1;
  if (subbasin > s.dim.subbasin_count)
    in.fail_at(x.subbasin_line,
               std::string(msg::reservoir_subbasin) + " " + msg::outside_its_table + " (1 to " +
                   std::to_string(s.dim.subbasin_count) + "): " + std::to_string(subbasin));
  // The target is reached over 15 days unless the file says otherwise, and the sediment size
  // defaults to 10 um.
  if (s.res_target_days(k) <= 0) s.res_target_days(k) = 15;
  if (x.d50_um <= 0.0f) x.d50_um = 10.0f;

  // Spillways, in 10^4 m3 until converted.
  float& ve = s.res_emergency_volume_m3(k);
  float& vp = s.res_principal_volume_m3(k);
  // Either spillway volume can be derived from the other. An emergency volume of 100 alone gives a
  // principal one of 90; a principal volume of 100 alone gives an emergency one of 111. With
  // neither, they become 60000 and 66600.
  if (vp + ve > 0.0f) {
    if (vp <= 0.0f) vp = 0.9f * ve;
  } else if (vp <= 0.0f) {
    vp = 60000.0f;
  }
  if (ve <= 0.0f) ve = 1.11f * vp;
  float& ap = s.res_principal_area_ha(k);
  float& ae = s.res_emergency_area_ha(k);
  // The area factors expect volumes in 10^4 m3, so this must come before the conversion: a
  // principal volume of 90 gives 7.2 ha, and then 10.8 ha for the emergency area.
  if (ap <= 0.0f) ap = 0.08f * vp;
  if (ae <= 0.0f) ae = 1.5f * ap;
  float& volume = s.res_volume_m3(k);
  // The starting volume may exceed the principal volume by at most a tenth of the way to the
  // emergency volume: with 90 and 100 the limit is 91.
  volume = std::min(volume, vp + 0.1f * (ve - vp));
  if (s.res_evap_coef(k) <= 0.0f) s.res_evap_coef(k) = 0.6f;

  // These are references into the state, so from here on both the names and the stored values are
  // in m3.
  ve = static_cast<float>(ve * m3_per_1e4);
  vp = static_cast<float>(vp * m3_per_1e4);
  volume = static_cast<float>(volume * m3_per_1e4);
  s.res_principal_release_m3(k) = static_cast<float>(s.res_principal_release_m3(k) * seconds_per_day);
  // From mg/L to t/m3: 1 mg/L is 1 g/m3, or 1e-6 t/m3.
  s.res_sed_conc(k) *= 1e-6f;
  // All the initial sediment counts as silt, and the other size classes start empty.
  s.res_silt_conc(k) = s.res_sed_conc(k);
  s.res_sand_conc(k) = s.res_clay_conc(k) = s.res_smag_conc(k) = s.res_lag_conc(k) = s.res_gra_conc(k) = 0.0f;
  s.res_equilibrium_sed_conc(k) *= 1e-6f;
  const double d50_mm = x.d50_um / 1000.0;
  // Grows with the square of the diameter in mm: 10 um is 0.01 mm and gives 0.9864.
  s.res_settling_velocity(k) = static_cast<float>(9864.0 * d50_mm * d50_mm);
  // Withdrawals and target volumes come in 10^4 m3, the outflow limits in m3/s. An outflow of 2
  // m3/s becomes 172800 m3 a day.
  for (int m = 1; m <= 12; ++m) {
    s.res_withdrawal_m3(m, k) = static_cast<float>(s.res_withdrawal_m3(m, k) * m3_per_1e4);
    s.res_target_volume_m3(m, k) = static_cast<float>(s.res_target_volume_m3(m, k) * m3_per_1e4);
    s.res_max_outflow_m3(m, k) = static_cast<float>(s.res_max_outflow_m3(m, k) * seconds_per_day);
    s.res_min_outflow_m3(m, k) = static_cast<float>(s.res_min_outflow_m3(m, k) * seconds_per_day);
  }

  // Without a threshold share the release volume is the whole principal volume. The minimum
  // release has no such default and is 0 when its share is not given.
  if (x.release_threshold_share < 1e-6f) x.release_threshold_share = 1.0f;
  s.res_release_volume_m3(k) = x.release_threshold_share * vp;
  s.res_min_release_m3(k) = x.min_release_share * vp;

  const int method = s.res_outflow_method(k);
  if (method == 1) require_outflow_file(in, x.monthly_file, x.monthly_line, method);
  if (method == 3) {
    require_outflow_file(in, x.daily_file, x.daily_line, method);
    open_daily_outflow_file(s, k, x.daily_file, source_of(in, x.daily_line));
  }

  // These watershed totals add up over the reservoirs, so reading the same reservoir twice would
  // count it twice.
  s.wshd_res_balance_frac += 1.0f;
  s.wshd_res_init_vol_m3 += volume;
  s.wshd_res_init_sed_t += volume * s.res_sed_conc(k);

  // Fitted after the conversion, with areas in ha and volumes in m3, because the quality file
  // later applies the law to a volume in m3.
  const SurfaceAreaLaw law = fit_surface_area_law(ae, ve, ap, vp, CappedThrough::lower_point);
  s.res_area_exponent(k) = law.exponent;
  s.res_area_coef(k) = law.coef;

  // At 10 um the daily exponent is 1.84 and the factor exp(-1.84) = 0.16. With 24 steps a day it
  // is 0.0767 and 0.93 per step, which over the 24 steps multiplies back to the daily factor.
  double decay = 0.184 * x.d50_um;
  if (s.bsn_rain_runoff_route_option >= 3 && s.dim.steps_per_day > 0) decay /= s.dim.steps_per_day;
  s.res_sed_decay_factor(k) = static_cast<float>(std::exp(-decay));

  if (method == 1) read_monthly_outflow_file(s, k, x.monthly_file, source_of(in, x.monthly_line));
  s.files.close(FileRole::reservoir_file);
}

void read_reservoir_quality_file(State& s) {
  TextInput& in = s.files.input(FileRole::reservoir_quality_file);
  const int k = s.inum1(s.cmd_index);
  // A concentration the file does not reach stays 0 and gives a zero initial content.
  float orgp = 0.0f, minp = 0.0f, orgn = 0.0f, no3 = 0.0f, nh3 = 0.0f, no2 = 0.0f;
  OptionalLines r(in);
  r.title();
  r.title();
  r.value(s.res_nut_season_begin_month(k));
  r.value(s.res_nut_season_end_month(k));
  r.value(s.res_p_settling_rate(1, k));
  r.value(s.res_p_settling_rate(2, k));
  r.value(s.res_n_settling_rate(1, k));
  r.value(s.res_n_settling_rate(2, k));
  r.value(s.res_chla_coef(k));
  r.value(s.res_secchi_coef(k));
  // The list order is the order of the lines in the file.
  for (float* conc : {&orgp, &minp, &orgn, &no3, &nh3, &no2}) r.value(*conc);
  r.title();
  r.value(s.res_pst_conc_water(k));
  r.value(s.res_pst_react_coef(k));
  r.value(s.res_pst_volat_coef(k));
  r.value(s.res_pst_kd(k));
  r.value(s.res_pst_settling_velocity(k));
  r.value(s.res_pst_resusp_velocity(k));
  r.value(s.res_pst_mixing_velocity(k));
  r.value(s.res_pst_conc_bed(k));
  r.value(s.res_pst_bed_react_coef(k));
  r.value(s.res_pst_burial_velocity(k));
  r.value(s.res_pst_bed_depth_m(k));

  // Settling rates are given per year and kept per day for both seasons: 7.3 becomes 0.02.
  for (int season = 1; season <= 2; ++season) {
    s.res_p_settling_rate(season, k) /= 365.0f;
    s.res_n_settling_rate(season, k) /= 365.0f;
  }
  // Initial contents from the values as read, before the defaults.
  const double volume = s.res_volume_m3(k);
  // mg/L times m3 gives grams, and the division by 1000 makes kilograms: 0.5 mg/L in 1e6 m3 is 500
  // kg.
  s.res_orgp_kg(k) = static_cast<float>(orgp * volume / 1000.0);
  s.res_minp_kg(k) = static_cast<float>(minp * volume / 1000.0);
  s.res_orgn_kg(k) = static_cast<float>(orgn * volume / 1000.0);
  s.res_no3_kg(k) = static_cast<float>(no3 * volume / 1000.0);
  s.res_nh3_kg(k) = static_cast<float>(nh3 * volume / 1000.0);
  s.res_no2_kg(k) = static_cast<float>(no2 * volume / 1000.0);
  s.res_pst_water_mg(k) = static_cast<float>(s.res_pst_conc_water(k) * volume);
  // The area in ha at the current volume, from the law fitted in read_reservoir_file, which
  // therefore has to run first.
  const double area_ha = s.res_area_coef(k) * std::pow(volume, static_cast<double>(s.res_area_exponent(k)));
  s.res_pst_bed_mg(k) =
      static_cast<float>(s.res_pst_conc_bed(k) * static_cast<double>(s.res_pst_bed_depth_m(k)) * area_ha * 1.0e4);
  s.files.close(FileRole::reservoir_quality_file);
}

// A separate step, so that the initial contents can be worked out from the values as read. Calling
// it earlier would change nothing in the file reading but would be overwritten by it.
void default_reservoir_quality_parameters(State& s) {
  const int k = s.inum1(s.cmd_index);
  struct Default {
    Array1<float> State::*member;
    float value;
  };
  static const Default defaults[] = {
      {&State::res_chla_coef, 1.0f},
      {&State::res_secchi_coef, 1.0f},
      {&State::res_pst_conc_water, 0.0f},
      {&State::res_pst_react_coef, 0.007f},
      {&State::res_pst_volat_coef, 0.01f},
      {&State::res_pst_kd, 0.0f},
      {&State::res_pst_settling_velocity, 1.0f},
      {&State::res_pst_resusp_velocity, 0.002f},
      {&State::res_pst_mixing_velocity, 0.001f},
      {&State::res_pst_conc_bed, 0.0f},
      {&State::res_pst_bed_react_coef, 0.05f},
      {&State::res_pst_burial_velocity, 0.002f},
      {&State::res_pst_bed_depth_m, 0.03f},
  };
  // A 0 given in the file cannot be told from a missing value, so it takes the default as well.
  for (const Default& d : defaults)
    if ((s.*d.member)(k) <= 1e-6f) (s.*d.member)(k) = d.value;
}

}  // namespace zelm
