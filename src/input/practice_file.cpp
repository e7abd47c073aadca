// The conservation practice file of an HRU: a dated list of practices, each with the
// parameters of its code.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "input/hru_file_lines.hpp"
#include "input/input_checks.hpp"
#include "input/land_use_schedule.hpp"
#include "input/subbasin_readers.hpp"
#include "io/fixed_columns.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

using namespace hru_input;

// The fields of one practice line; real1..real7 are r[1]..r[7].
struct PracticeLine {
  int month = 0, day = 0, year = 0, code = 0, number = 0;
  float r[8] = {};
};

PracticeLine parse_practice(const TextInput& in, std::string_view text) {
  PracticeLine p;
  FixedFields f(in, text);
  f.tab(2);
  p.month = f.I(2);
  f.tab(5);
  p.day = f.I(2);
  f.tab(12);
  p.year = f.I(4);
  f.tab(17);
  p.code = f.I(2);
  f.tab(20);
  p.number = f.I(4);
  f.tab(25);
  (void)f.I(3);  // not used
  f.tab(29);
  p.r[1] = f.F(6, 2);
  f.tab(36);
  p.r[2] = f.F(12, 5);
  f.tab(49);
  p.r[3] = f.F(6, 2);
  f.tab(56);
  p.r[4] = f.F(11, 5);
  f.tab(68);
  p.r[5] = f.F(8, 2);
  f.tab(77);
  p.r[6] = f.F(6, 2);
  f.tab(84);
  p.r[7] = f.F(5, 2);
  return p;
}

void store_parameters(State& s, const TextInput& in, int line, int n, int j, PracticeLine& p) {
  float* r = p.r;
  const auto number = static_cast<float>(p.number);
  switch (p.code) {
    case 1:  // terrace
      s.ops_terrace_usle_p(n, j) = r[2];
      s.ops_terrace_cn2(n, j) = r[3];
      s.ops_terrace_slope_len_m(n, j) = r[4];
      break;
    case 2:  // tile drain
      if (r[5] < 1e-6f) r[5] = 6000.0f;
      s.ops_tile_depth_mm(n, j) = r[2];
      s.ops_tile_drain_time_hr(n, j) = r[3];
      s.ops_tile_lag_hr(n, j) = r[4];
      s.ops_tile_imperv_depth_mm(n, j) = r[5];
      break;
    case 3:  // contouring
      s.ops_contour_cn2(n, j) = r[2];
      s.ops_contour_usle_p(n, j) = r[3];
      break;
    case 4:  // filter strip
      s.ops_filter_on(n, j) = number;
      s.ops_filter_area_ratio(n, j) = r[1];
      s.ops_filter_conc_frac(n, j) = r[2];
      s.ops_filter_chan_frac(n, j) = r[3];
      break;
    case 5:  // strip cropping
      s.ops_strip_manning_n(n, j) = r[2];
      s.ops_strip_cn2(n, j) = r[3];
      s.ops_strip_usle_c(n, j) = r[4];
      s.ops_strip_usle_p(n, j) = r[5];
      break;
    case 6:  // fire
      s.ops_fire_cn2(n, j) = r[2];
      break;
    case 7:  // grassed waterway; the depth default uses the width as read
      if (r[1] <= 0.0f) r[1] = 0.35f;
      if (r[5] <= 0.0f) r[5] = std::sqrt(s.hru_area_km2(j));
      if (r[3] <= 0.0f) r[3] = 0.046875f * r[4];
      if (r[6] <= 0.0f) r[6] = 0.75f * s.hru_slope(j);
      if (r[2] <= 0.0f) r[2] = 0.005f;
      // Flow in the waterway needs a slope; a line with only its code takes the HRU's.
      if (r[6] <= 0.0f) in.fail_at(line, std::string(msg::waterway_without_slope) + " " + std::to_string(r[6]));
      s.ops_waterway_on(n, j) = number;
      s.ops_waterway_n(n, j) = r[1];
      s.ops_waterway_sed_coef(n, j) = r[2];
      s.ops_waterway_depth_m(n, j) = r[3];
      s.ops_waterway_width_m(n, j) = r[4];
      s.ops_waterway_length_km(n, j) = r[5];
      s.ops_waterway_slope(n, j) = r[6];
      break;
    case 8:  // plant parameter update
      s.ops_plant_update_id(n, j) = number;
      s.ops_plant_update_hi(n, j) = r[2];
      s.ops_plant_update_lai_max(n, j) = r[3];
      break;
    case 10:  // generic removal
      s.ops_removal_on(n, j) = p.number;
      s.ops_removal_sed_pct(n, j) = r[1];
      s.ops_removal_partp_pct(n, j) = r[2];
      s.ops_removal_solp_pct(n, j) = r[3];
      s.ops_removal_real4(n, j) = r[4];
      s.ops_removal_orgn_pct(n, j) = r[5];
      s.ops_removal_no3_pct(n, j) = r[6];
      s.ops_removal_bact_pct(n, j) = r[7];
      break;
    case 9:  // residue management: the flag (1 sets the minimum) and the minimum residue, kg/ha
      s.ops_residue_flag(n, j) = p.number;
      s.ops_residue_min_kgha(n, j) = r[1];
      break;
    default:  // codes outside 1 to 10 keep only the date and the code
      break;
  }
}

bool holds_text(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return c != ' ' && c != '\t' && c != '\r'; });
}

}  // namespace

void read_practice_schedule_file(State& s) {
  TextInput& in = s.files.input(FileRole::practice_file);
  const int j = s.current_hru;
  // The practice tables are sized by the longest practice file the counting found.
  const int capacity = std::min(s.ops_practice_code.upper(1), s.ops_terrace_usle_p.upper(1));
  std::string_view text;
  int n = 0;
  if (in.next_line(text)) {  // title
    while (in.next_line(text)) {
      if (!holds_text(text)) continue;  // a blank line is no practice
      const int line = in.line_number();
      PracticeLine p = parse_practice(in, text);
      if (p.month < 0 || p.month > 12)
        in.fail_at(line, std::string(msg::month_outside) + " " + std::to_string(p.month));
      if (++n > capacity) count_error(in, line, "practice lines", n, capacity);
      // A practice carries its calendar year, so its date is placed in that year.
      s.ops_practice_day(n, j) = calendar_day_of_year(s.month_cum_days, p.day, p.month, p.year);
      s.ops_practice_year(n, j) = p.year;
      s.ops_practice_code(n, j) = p.code;
      store_parameters(s, in, line, n, j, p);
    }
  }
  s.files.close(FileRole::practice_file);
}

}  // namespace zelm
