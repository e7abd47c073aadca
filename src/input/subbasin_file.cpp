// The subbasin file: the subbasin's own parameters, the names of its weather-generator, pond,
// water-use and elevation band files, its climate-change adjustments and one line per HRU
// naming the files of that HRU. It numbers the HRUs, reads their files in a fixed order, sums
// what the subbasin takes from them and then reads the files that need the HRUs to exist.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "input/hru_file_lines.hpp"
#include "input/input_checks.hpp"
#include "input/measured_weather.hpp"
#include "input/subbasin_readers.hpp"
#include "io/file_name.hpp"
#include "io/fixed_columns.hpp"
#include "io/format.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "state/capacities.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

using namespace hru_input;

constexpr int bands = cap::elevation_bands;
// Lines between the HRU count and the first HRU line. A wrong number here makes the HRU loop parse
// header lines as file names, or lose the first HRUs.
constexpr int hru_lines_after_count = 8;
// Quoted in the note about a replaced area. It has to match the place where read_subbasin_file
// reads the area, one skipped line and then this one.
constexpr int area_line = 2;

// What the file gives every HRU of the subbasin, applied after the HRU lines.
struct SubbasinForHrus {
  // Zero-based, while the State tables count bands from 1, so band b is kept at index b - 1.
  float band_snow[bands] = {};
  float snow = 0.0f;
  float tributary_length = 0.0f;
};

// The eight files of an HRU line and its landscape class.
struct HruLine {
  FileName general, management, soil, chemistry, groundwater, practice, septic, override_file;
  int landscape = 0;
};

// The value starts at 0, so the result is defined even when the read stores nothing.
float read_real(TextInput& in) {
  float v = 0.0f;
  read_free(in, v);
  return v;
}

int read_int(TextInput& in) {
  int v = 0;
  read_free(in, v);
  return v;
}

FileName read_name(TextInput& in) { return file_name_field(required_line(in), 1); }

// The caller passes the store step because the target differs: two rows go to State tables indexed
// (band, subbasin) and one to the local SubbasinForHrus.
template <class A>
void read_bands(TextInput& in, A&& store) {
  FixedFields f(in, required_line(in));
  for (int b = 1; b <= bands; ++b) store(b, f.F(8, 1));
}

// Six months of a climate-change row, after the label line before it.
void read_half_year(TextInput& in, Array2<float>& table, int sub, int first_month) {
  // Each call uses up two lines, label and values, so a full year takes two calls, with
  // first_month 1 and then 7.
  skip_required(in, 1);
  FixedFields f(in, required_line(in));
  for (int m = first_month; m < first_month + 6; ++m) table(sub, m) = f.F(8, 1);
}

// Line 34: an elevation band file name, unless blank or the climate-change label.
void read_band_file_line(State& s, TextInput& in) {
  const std::string_view line = required_line(in);
  FixedText<80> text(line);
  // Either way the line is used up, and the caller goes on with the CO2 value on the next line.
  if (text.blank() || text == std::string_view("Climate Change")) return;
  lowercase_left_adjust(text);
  s.files.open_named_input(FileRole::elevation_band_file, 0, text.str(), source_of(in));
  read_elevation_band_snow_file(s);
}

// Name fields start every 13 columns (1, 14, 27 up to 92), so the landscape number begins at 92 +
// 13 = 105. The practice, septic and override names may be blank, and read_hru then skips those
// files.
HruLine parse_hru_line(TextInput& in, std::string_view line) {
  HruLine h;
  h.general = file_name_field(line, 1);
  h.management = file_name_field(line, 14);
  h.soil = file_name_field(line, 27);
  h.chemistry = file_name_field(line, 40);
  h.groundwater = file_name_field(line, 53);
  h.practice = file_name_field(line, 66);
  h.septic = file_name_field(line, 79);
  h.override_file = file_name_field(line, 92);
  FixedFields f(in, line);
  f.tab(105);
  h.landscape = f.I(6);
  for (const FileName* name : {&h.general, &h.management, &h.soil, &h.groundwater})
    if (name->blank()) in.fail(msg::blank_file_name);
  return h;
}

// Looks through slots 1 to count of the subbasin's row; a count of 0 gives false without touching
// the list.
bool in_code_list(const Text4& code, const Array2<Text4>& list, int sub, int count) {
  for (int c = 1; c <= count; ++c)
    if (list(sub, c) == code) return true;
  return false;
}

// Reads the files of HRU j and then adds the HRU to the subbasin's sums. The readers take the HRU
// from current_hru, so that is set before the first of them runs. The sums come last because they
// use the area fraction, curve number and urban type of the HRU.
void read_hru(State& s, TextInput& in, const HruLine& h, int j, int sub) {
  s.current_hru = j;
  s.hru_landscape_flag(j) = h.landscape;
  const NameSource at = source_of(in);  // the HRU's line

  if (!h.septic.blank()) {
    // Opened so that a missing file reads as empty, which lets the next line stop with the septic
    // file's own message.
    TextInput& septic = s.files.open_named_input(FileRole::septic_file, 0, h.septic.str(), at, IfMissing::read_empty);
    if (!septic.exists()) septic.fail_at(0, msg::septic_file_missing);
    s.hru_sep_file_flag(j) = 1;
    read_septic_file(s);
  }
  if (!h.override_file.blank()) {
    s.files.open_named_input(FileRole::hru_override_file, 0, h.override_file.str(), at);
    read_hru_override_file(s);
  }
  // All five files stand open under their own roles before the first is read, so the order of
  // reading is set by the reader calls below and not by the order of opening.
  s.files.open_named_input(FileRole::hru_general_file, 0, h.general.str(), at);
  s.files.open_named_input(FileRole::soil_chemistry_file, 0, h.chemistry.str(), at);
  s.files.open_named_input(FileRole::soil_file, 0, h.soil.str(), at);
  s.files.open_named_input(FileRole::management_file, 0, h.management.str(), at);
  s.files.open_named_input(FileRole::groundwater_file, 0, h.groundwater.str(), at);
  read_hru_file(s);
  read_soil_chemical_file(s);
  read_management_file(s);
  read_soil_file(s);
  read_groundwater_file(s);
  if (!h.practice.blank()) {
    s.files.open_named_input(FileRole::practice_file, 0, h.practice.str(), at);
    read_practice_schedule_file(s);
  }

  // Drain values not given for the HRU take the basin's.
  const struct {
    Array1<float> State::*hru;
    float State::*basin;
  } drains[] = {
      {&State::hru_drain_radius_mm, &State::bsn_drain_radius_mm},
      {&State::hru_drain_spacing_mm, &State::bsn_drain_spacing_mm},
      {&State::hru_drain_coef_mmday, &State::bsn_drain_coef_mm},
      {&State::hru_drain_upflux_max_mmhr, &State::bsn_drain_upflux_max_mmhr},
      {&State::hru_lat_ksat_mult, &State::bsn_lat_ksat_mult},
      {&State::hru_depstor_mm, &State::bsn_depstor_mm},
  };
  // Has to follow all the HRU's readers: a value still at 0 or below by now counts as not given.
  for (const auto& d : drains)
    if ((s.*d.hru)(j) <= 0.0f) (s.*d.hru)(j) = s.*d.basin;

  // Landscape class 0 is group 1 and every other class is group 2. One HRU of group 2 is enough to
  // switch on landscape routing for the whole subbasin.
  const int group = h.landscape == 0 ? 1 : 2;
  if (group > s.grp_area_km2.upper(2))
    in.fail(std::string(msg::group_outside) + " " + std::to_string(group));
  if (group == 2) s.sub_landscape_routing(sub) = 1;
  // Uses the subbasin area, which is why that area is read and defaulted before the HRU lines. A
  // fraction of 0.25 in 8 km2 adds 2 km2 to the group.
  s.grp_area_km2(sub, group) += s.hru_sub_frac(j) * s.sub_area_km2(sub);

  const int urban = s.hru_urban_type(j);
  if (urban >= 1) {
    const Text4& code = s.urb_code(urban);
    // Counts the codes up to the first blank slot; a code after a gap is not looked at.
    int listed = 0;
    while (listed < cap::urban_codes && !s.bsn_bmp_urban_codes(listed + 1).blank()) ++listed;
    bool exempt = false;
    for (int c = 1; c <= listed && !exempt; ++c) exempt = s.bsn_bmp_urban_codes(c) == code;
    s.hru_urban_bmp_flag(j) = exempt ? 0 : 1;
    // These two sums are what setup_urban_bmps later sizes the basins from: their ratio is the
    // impervious share and the first is the treated area. Exempt land must stay out of both.
    if (!exempt) {
      s.sub_bmp_urban_area_ha(sub) += s.hru_area_ha(j);
      s.sub_bmp_imperv_area_ha(sub) += s.hru_area_ha(j) * s.urb_impervious_frac(urban);
    }
  }
  if (sub < 1 || sub > s.sub_area_km2.upper(1)) count_error(in, 0, "subbasin number", sub, s.sub_area_km2.upper(1));
  const int slot = s.current_command_slot;
  if (s.hru_urban_method(j) >= 1 && slot >= 1)
    s.hyd_impervious_area_km2(slot) += s.hru_area_km2(j) * s.urb_impervious_frac(urban);
  // Builds the area-weighted curve number one HRU at a time: 70 on 0.6 of the subbasin and 80 on
  // 0.4 give 42 + 32 = 74.
  s.sub_cn2(sub) += s.hru_cn2(j) * s.hru_sub_frac(j);
}

// Replaces values that the file left at 0 or out of range, so the readers need no defaults of
// their own.
void apply_subbasin_defaults(State& s, int sub) {
  if (s.sub_hargreaves_coef(sub) < 1e-6f) s.sub_hargreaves_coef(sub) = 0.0023f;
  // Three steps: the subbasin's own coefficient, else the basin's, else 1.
  if (s.sub_cn_coef(sub) <= 1e-6f) s.sub_cn_coef(sub) = s.bsn_cn_coef > 1e-6f ? s.bsn_cn_coef : 1.0f;
  if (s.sub_forecast_region(sub) <= 0) s.sub_forecast_region(sub) = 1;
  if (s.sub_co2_ppm(sub) <= 0.0f) s.sub_co2_ppm(sub) = 330.0f;
  if (s.rch_slope(1, sub) <= 0.0f) s.rch_slope(1, sub) = 0.0001f;
  // A reference into the State table, so the two limits below change the stored roughness and hold
  // it within 0.005 to 0.7.
  float& n = s.rch_manning_n(1, sub);
  if (n <= 0.005f) n = 0.005f;
  if (n >= 0.7f) n = 0.7f;
  const struct {
    Array2<float> State::*band;
    float State::*basin;
  } snow[] = {
      {&State::sub_band_melt_tmp, &State::bsn_melt_tmp},
      {&State::sub_band_snowfall_tmp, &State::bsn_snowfall_tmp},
      {&State::sub_band_melt_max, &State::bsn_melt_max},
      {&State::sub_band_melt_min, &State::bsn_melt_min},
      {&State::sub_band_pack_lag, &State::bsn_pack_lag},
  };
  // Each band is filled on its own, so a subbasin may give some bands and take the basin's value
  // for the others.
  for (int b = 1; b <= bands; ++b)
    for (const auto& p : snow)
      if ((s.*p.band)(b, sub) < 1e-6f) (s.*p.band)(b, sub) = s.*p.basin;
}

// Must be called before the area is replaced, since the note quotes the value that was read.
// Without an open log the note is dropped and the run goes on.
void note_area_default(State& s, const TextInput& in, float area) {
  TextOutput* out = s.files.find_output(FileRole::input_std);
  if (!out) return;
  std::string& line = out->buffer();
  line.append(msg::subbasin_area_default_head);
  line.append(in.name());
  line.append(msg::subbasin_area_default_line);
  line.append(std::to_string(area_line));
  line.append(msg::subbasin_area_default_value);
  line.append(std::to_string(area));
  line.append(msg::subbasin_area_default_tail);
  // The text goes straight into the output's buffer, so the line end is added by hand, and the
  // flush comes only once the line is whole.
  line.push_back('\n');
  out->maybe_flush();
}

void check_band_fractions(State& s, int sub) {
  float sum = 0.0f;
  for (int b = 1; b <= bands; ++b) sum += s.sub_band_frac(b, sub);
  // A sum near 0 means that no bands are given, which is no error. From 0.99 upwards nothing is
  // reported either, as rounding in the file can cost a little.
  if (sum <= 1e-5f || sum >= 0.99f) return;
  TextOutput* out = s.files.find_output(FileRole::input_std);
  if (!out) return;
  std::string& line = out->buffer();
  line.append(msg::band_fractions_head);
  put_I(line, sub, 4);
  line.append(msg::band_fractions_tail);
  line.push_back('\n');
  out->maybe_flush();
}

// The bands' temperatures and precipitation are weighted by the fractions: fractions that do
// not add up to 1 would scale the subbasin's weather by their sum. The bands up to the first
// negative fraction are used.
void normalise_band_fractions(State& s, int sub) {
  float sum = 0.0f;
  // Fractions 0.4, 0.4, -1, 0.2 stop the count at two bands with a sum of 0.8. The first two
  // become 0.5 each, and the others keep their values.
  int used = 0;
  while (used < bands && s.sub_band_frac(used + 1, sub) >= 0.0f) sum += s.sub_band_frac(++used, sub);
  if (sum <= 1e-5f) return;
  for (int b = 1; b <= used; ++b) s.sub_band_frac(b, sub) /= sum;
}

// Urban HRUs on deep, permeable and flat soils receive the retention-irrigation water, unless
// their land use is excluded from it.
void set_retention_irrigation(State& s, int sub, int first, int last) {
  if (s.bmp_ri_count(sub) < 1) return;
  // Held to the width of the code table, so the search below cannot run past it.
  const int excluded = std::clamp(s.bmp_ri_excluded_count(sub), 0, s.bmp_ri_excluded_codes.upper(2));
  for (int j = first; j <= last; ++j) {
    const int urban = s.hru_urban_type(j);
    if (urban < 1) continue;
    // The depth of the last layer is the depth of the whole profile. The test for at least one
    // layer comes first, so that layer 0 is not looked up.
    const int n = s.hru_layer_count(j);
    if (n >= 1 && s.sol_depth_mm(n, j) > 300.0f && s.sol_ksat(1, j) > 0.76f && s.hru_slope(j) < 0.1f)
      s.hru_ri_irrigated(j) = 1;
    // Comes after the soil test so that an exclusion wins, also over a flag that was already set.
    if (in_code_list(s.urb_code(urban), s.bmp_ri_excluded_codes, sub, excluded)) s.hru_ri_irrigated(j) = 0;
    // Only the pervious part takes water: 0.2 km2 with an impervious fraction of 0.4 adds 0.12
    // km2.
    if (s.hru_ri_irrigated(j) == 1)
      s.bmp_ri_irr_area_km2(sub) += (1.0f - s.urb_impervious_frac(urban)) * s.hru_area_km2(j);
  }
}

// The shares of a subbasin's HRUs in its two landscape groups, so that each HRU counts with its
// own area: group 1 over that group's area, group 2 over all the subbasin's HRUs, the area the
// run-on spreads it over. Without them the group sums would carry none of the HRUs' yield.
void set_landscape_group_shares(State& s, int sub, int first, int last) {
  float all_km2 = 0.0f;
  for (int j = first; j <= last; ++j) all_km2 += s.hru_sub_frac(j) * s.sub_area_km2(sub);
  const float group1_km2 = s.grp_area_km2(sub, 1);
  for (int j = first; j <= last; ++j) {
    const float km2 = s.hru_sub_frac(j) * s.sub_area_km2(sub);
    const int g = s.hru_landscape_flag(j) == 0 ? 1 : 2;
    const float area = g == 1 ? group1_km2 : all_km2;
    s.grp_hru_frac(g, j) = area > 0.0f ? km2 / area : 0.0f;
  }
}

}  // namespace

void read_subbasin_file(State& s) {
  TextInput& in = s.files.input(FileRole::subbasin_file);
  const int sub = s.current_subbasin;
  SubbasinForHrus all;

  const int slot = s.current_command_slot;
  // Slot 0 is let through and means that there is no slot to add to; read_hru then leaves the
  // impervious area sum alone.
  if (slot < 0 || slot > s.hyd_impervious_area_km2.upper(1))
    in.fail_at(0, std::string(msg::command_slot_outside) + " " + std::to_string(slot));

  skip_required(in, 1);
  s.sub_area_km2(sub) = read_real(in);
  // The default area comes before the HRU lines, whose areas and sums are shares of it.
  if (!(s.sub_area_km2(sub) > 0.0f)) {
    // Written as "not above 0", the test also catches a value that is not a number.
    note_area_default(s, in, s.sub_area_km2(sub));
    s.sub_area_km2(sub) = 1.0f;
  }
  {
    const std::string_view line = required_line(in);  // 3
    // Only this run variant has values on the line. For the others it is still read, which keeps
    // the lines below in step.
    if (s.run_variant == 2) {
      FixedFields f(in, line);
      s.sub_hargreaves_coef(sub) = f.F(8, 4);
      s.sub_cn_coef(sub) = f.F(4, 2);
      const float melt_max = f.F(8, 3);
      const float melt_min = f.F(8, 3);
      const float snowfall = f.F(8, 3);
      const float melt_tmp = f.F(8, 3);
      const float pack_lag = f.F(8, 3);
      // The line has one value for the subbasin, copied to every band. A zero is later filled from
      // the basin by apply_subbasin_defaults.
      for (int b = 1; b <= bands; ++b) {
        s.sub_band_melt_max(b, sub) = melt_max;
        s.sub_band_melt_min(b, sub) = melt_min;
        s.sub_band_snowfall_tmp(b, sub) = snowfall;
        s.sub_band_melt_tmp(b, sub) = melt_tmp;
        s.sub_band_pack_lag(b, sub) = pack_lag;
      }
    }
  }
  skip_required(in, 1);
  s.sub_lat(sub) = read_real(in);
  check_latitude(in, s.sub_lat(sub));
  s.sub_elev_m(sub) = read_real(in);
  s.sub_precip_gage(sub) = read_int(in);
  // Each gauge number is checked before the next read, while the input still stands on its line.
  check_weather_gauge(in, s.run_precip_source, s.sub_precip_gage(sub), s.run_precip_gage_count, "precipitation");
  s.sub_tmp_gage(sub) = read_int(in);
  check_weather_gauge(in, s.run_tmp_source, s.sub_tmp_gage(sub), s.run_tmp_gage_count, "temperature");
  s.sub_solar_gage(sub) = read_int(in);
  check_weather_gauge(in, s.run_solar_source, s.sub_solar_gage(sub), s.run_solar_gage_count, "solar radiation");
  s.sub_humidity_gage(sub) = read_int(in);
  check_weather_gauge(in, s.run_humidity_source, s.sub_humidity_gage(sub), s.run_humidity_gage_count,
                      "relative humidity");
  s.sub_wind_gage(sub) = read_int(in);
  check_weather_gauge(in, measured_wind_is_read(s) ? 1 : 0, s.sub_wind_gage(sub), s.run_wind_gage_count,
                      "wind speed");
  const FileName generator = read_name(in);  // 12
  // The file is opened some twenty lines further on, so the line of its name is kept for
  // source_of.
  const int generator_line = in.line_number();
  s.sub_forecast_region(sub) = read_int(in);
  skip_required(in, 2);
  read_bands(in, [&](int b, float v) { s.sub_band_elev_m(b, sub) = v; });  // 16
  skip_required(in, 1);
  read_bands(in, [&](int b, float v) { s.sub_band_frac(b, sub) = v; });  // 18
  skip_required(in, 1);
  // Held locally because the subbasin's HRUs have not been read yet; the loop after the HRU lines
  // hands it to them.
  read_bands(in, [&](int b, float v) { all.band_snow[b - 1] = v; });  // 20
  s.sub_precip_lapse(sub) = read_real(in);
  s.sub_tmp_lapse(sub) = read_real(in);
  all.snow = read_real(in);
  skip_required(in, 1);
  all.tributary_length = read_real(in);  // 25
  s.rch_slope(1, sub) = read_real(in);
  s.rch_width_m(1, sub) = read_real(in);
  s.rch_eff_cond(1, sub) = read_real(in);
  s.rch_manning_n(1, sub) = read_real(in);
  skip_required(in, 1);
  const FileName pond = read_name(in);  // 31
  const int pond_line = in.line_number();
  skip_required(in, 1);
  const FileName water_use = read_name(in);  // 33
  // These three are opened here but read only after the HRUs, and they stay open under their roles
  // in the meantime.
  s.files.open_named_input(FileRole::weather_generator_file, 0, generator.str(), source_of(in, generator_line));
  s.files.open_named_input(FileRole::pond_wetland_file, 0, pond.str(), source_of(in, pond_line));
  s.files.open_named_input(FileRole::water_use_file, 0, water_use.str(), source_of(in));

  read_band_file_line(s, in);  // 34
  s.sub_co2_ppm(sub) = read_real(in);
  read_half_year(in, s.sub_cc_precip_pct, sub, 1);  // 36-37
  read_half_year(in, s.sub_cc_precip_pct, sub, 7);
  read_half_year(in, s.sub_cc_tmp_add, sub, 1);
  read_half_year(in, s.sub_cc_tmp_add, sub, 7);
  read_half_year(in, s.sub_cc_solar_add, sub, 1);
  read_half_year(in, s.sub_cc_solar_add, sub, 7);
  read_half_year(in, s.sub_cc_humidity_add, sub, 1);
  read_half_year(in, s.sub_cc_humidity_add, sub, 7);  // 50-51
  skip_required(in, 1);
  const int n = read_int(in);  // 53
  if (n < 0) in.fail(std::string(msg::count_below_zero) + " " + std::to_string(n));
  s.sub_hru_count(sub) = n;
  skip_required(in, hru_lines_after_count);

  const int first = s.hru_total + 1;
  // With no HRUs, last is first - 1 and every loop over the range is skipped. With hru_total at 12
  // and 3 HRUs the range is 13 to 15.
  const int last = s.hru_total + n;
  for (int j = first; j <= last; ++j) {
    const std::string_view line = required_line(in);
    // Checked before anything is stored for j, because the HRU tables end at this bound.
    if (j > s.hru_sub_frac.upper(1))
      count_error(in, in.line_number(), "HRUs", j, s.hru_sub_frac.upper(1));
    if (j == first) s.sub_first_hru(sub) = j;
    const HruLine h = parse_hru_line(in, line);
    read_hru(s, in, h, j, sub);
  }

  apply_subbasin_defaults(s, sub);
  // Has to come before the normalising, which would hide the shortfall: 0.5 and 0.3 are reported
  // as short of 1 and then become 0.625 and 0.375.
  check_band_fractions(s, sub);
  normalise_band_fractions(s, sub);
  for (int j = first; j <= last; ++j) {
    s.hru_subbasin(j) = sub;
    // Numbers the HRUs from 1 within the subbasin, which works because hru_total has not grown
    // yet.
    s.hru_sub_seq(j) = j - s.hru_total;
    s.hru_sub_gis(j) = s.sub_gis(sub);
    for (int b = 1; b <= bands; ++b) s.hru_band_sno(b, j) = all.band_snow[b - 1];
    s.hru_sno(j) = all.snow;
    s.hru_trib_len_km(j) = all.tributary_length;
  }
  s.wshd_area_km2 += s.sub_area_km2(sub);
  if (s.sub_landscape_routing(sub) > 0) set_landscape_group_shares(s, sub, first, last);

  read_weather_generator_file(s);
  // Turns the yearly lapse into one per wet day, so the generator file must be read first: 500 a
  // year over 100 wet days is 5. With no wet days the value stays as read.
  if (s.wgn_wet_days_annual(sub) > 0.0f) s.sub_precip_lapse(sub) /= s.wgn_wet_days_annual(sub);
  read_pond_wetland_and_bmp_files(s);
  s.files.close(FileRole::pond_wetland_file);
  read_water_use_file(s);

  set_retention_irrigation(s, sub, first, last);
  // The ratio falls slowly with area: 0.42 at 1 km2 and 0.21 at 256 km2. The cap of 0.9 takes hold
  // below about 0.00225 km2.
  s.sub_sed_delivery_ratio(sub) = std::min(0.42f * std::pow(s.sub_area_km2(sub), -0.125f), 0.9f);
  s.files.close(FileRole::subbasin_file);
}

}  // namespace zelm
