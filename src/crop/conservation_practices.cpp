// The dated conservation practices of an HRU and the hydraulic rating of a grassed waterway.
#include <algorithm>
#include <cmath>

#include "crop/plant_day.hpp"
#include "land/curve_number.hpp"
#include "route/channel_hydraulics.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// A curve number of 0 or below gives no retention curve: such a line leaves the number as it is.
void set_practice_curve_number(State& s, float cn2, int j) {
  if (cn2 > 0.0f) set_curve_number(s, cn2, j);
}

// A new support practice factor replaces the one in force, so repeated practices do not
// compound; from a factor of 0 the product is rebuilt from its parts.
void set_support_practice(State& s, int j, float p) {
  // With a product of 2.0, going from a factor of 1.0 to 0.5 gives 1.0, and setting 0.5 again
  // leaves it at 1.0. The old factor must be read before it is overwritten below.
  const float old = s.hru_usle_p(j);
  if (old > 0.0f)
    s.hru_usle_mult(j) *= p / old;
  else
    s.hru_usle_mult(j) = s.sol_rock_pct(1, j) * s.hru_usle_k(j) * p * s.hru_usle_ls(j) * 11.8f;
  s.hru_usle_p(j) = p;
}

void apply_terrace(State& s, int k, int j) {
  const float length = s.ops_terrace_slope_len_m(k, j);
  const float slope = s.hru_slope(j);
  // The length exponent grows with slope from 0 towards 0.6. At a slope of 0.05 it is 0.5, and a
  // length of 22.128 m, where the length term is 1, gives an LS factor of about 0.46. On flat land
  // the exponent is 0 and the factor 0.065, whatever the length.
  const float m = 0.6f * (1.0f - std::exp(-35.835f * slope));
  const float sine = std::sin(std::atan(slope));
  s.hru_usle_ls(j) = std::pow(length / 22.128f, m) * (65.41f * sine * sine + 4.56f * sine + 0.065f);
  s.hru_usle_mult(j) = s.sol_rock_pct(1, j) * s.hru_usle_k(j) * s.ops_terrace_usle_p(k, j) * s.hru_usle_ls(j) * 11.8f;
  if (s.ops_terrace_cn2(k, j) > 1e-6f) set_curve_number(s, s.ops_terrace_cn2(k, j), j);
}

void apply_tile_drain(State& s, int k, int j) {
  s.hru_drain_depth_mm(j) = s.ops_tile_depth_mm(k, j);
  s.hru_drain_time_hr(j) = s.ops_tile_drain_time_hr(k, j);
  s.hru_drain_lag_hr(j) = s.ops_tile_lag_hr(k, j);
  s.hru_impervious_depth_mm(j) = s.ops_tile_imperv_depth_mm(k, j);
  if (s.hru_drain_depth_mm(j) <= 0.0f) {
    // Layer 0 stands for no drain, which the lag fraction below tests for.
    s.hru_drain_layer(j) = 0;
  } else {
    for (int l = 1; l <= s.hru_layer_count(j); ++l)
      if (s.sol_depth_mm(l, j) > s.hru_drain_depth_mm(j)) {
        // The first layer whose bottom lies strictly below the drain: with bottoms at 10, 300 and
        // 1000 mm, a drain at 300 mm goes into layer 3.
        s.hru_drain_layer(j) = l;
        break;
      }
  }
  const float lag = s.hru_drain_lag_hr(j);
  // Share of the water released in a 24-hour day: a lag of 24 h gives 0.63, one of 48 h 0.39. It
  // depends on the drain layer, so it comes after the search, and a lag of 0.01 h or less gives 0
  // rather than a division by zero.
  s.hru_tile_lag_frac(j) = s.hru_drain_layer(j) >= 1 && lag > 0.01f ? 1.0f - std::exp(-24.0f / lag) : 0.0f;
}

void apply_filter_strip_practice(State& s, int k, int j) {
  s.hru_filter_on(j) = s.ops_filter_on(k, j);
  float ratio = s.ops_filter_area_ratio(k, j);
  ratio = ratio <= 0.0f ? 0.0f : std::min(ratio, 300.0f);
  float conc = s.ops_filter_conc_frac(k, j);
  // The default has to come before the clamp: a value of 0 means 0.5, while a small positive one
  // such as 0.05 is raised to 0.1.
  if (conc <= 0.0f) conc = 0.5f;
  conc = std::clamp(conc, 0.1f, 0.95f);
  float chan = s.ops_filter_chan_frac(k, j);
  chan = chan <= 0.0f ? 0.0f : std::min(chan, 0.95f);
  s.hru_filter_area_ratio(j) = ratio;
  s.hru_filter_conc_frac(j) = conc;
  s.hru_filter_chan_frac(j) = chan;
}

void apply_strip_cropping(State& s, int k, int j) {
  set_practice_curve_number(s, s.ops_strip_cn2(k, j), j);
  set_support_practice(s, j, s.ops_strip_usle_p(k, j));
  // A flat HRU has no overland time by slope: its time of concentration stays.
  if (s.hru_slope(j) > 0.0f)
    s.hru_tc_hr(j) += 0.0556f * std::pow(s.hru_slope_len_m(j) * s.ops_strip_manning_n(k, j), 0.6f) /
                          std::pow(s.hru_slope(j), 0.3f) -
                      s.hru_tc_ovrlnd_hr(j);
}

void apply_grassed_waterway_practice(State& s, int k, int j) {
  // A negative count is treated as none, so the first waterway always makes it 1.
  s.hru_waterway_count(j) = std::max(0, s.hru_waterway_count(j)) + 1;
  s.hru_waterway_n(j) = s.ops_waterway_n(k, j);
  s.hru_waterway_on(j) = s.ops_waterway_on(k, j);
  s.hru_waterway_length(j) = s.ops_waterway_length_km(k, j);
  s.hru_waterway_width(j) = s.ops_waterway_width_m(k, j);
  s.hru_waterway_depth(j) = s.ops_waterway_depth_m(k, j);
  s.hru_waterway_slope(j) = s.ops_waterway_slope(k, j);
  s.hru_waterway_sed_coef(j) = s.ops_waterway_sed_coef(k, j);
  const float slope = s.hru_waterway_slope(j);
  const float area = s.hru_area_km2(j);
  const float channel = slope > 0.0f && area > 0.0f
                            ? 0.62f * s.hru_waterway_length(j) * std::pow(s.hru_waterway_n(j), 0.6f) /
                                  (std::pow(area, 0.125f) * std::pow(slope, 0.375f))
                            : 0.0f;
  s.hru_waterway_tc(j) = channel + s.hru_tc_ovrlnd_hr(j);
  const float width = s.hru_waterway_width(j);
  // With sides of 8 to 1 the bottom width is the top width less 16 depths. If nothing is left, the
  // depth is cut to 3/64 of the width, which leaves a bottom of a quarter of it: a width of 10 m
  // and a depth of 1 m become a depth of 0.469 m and a bottom of 2.5 m.
  if (width - 2.0f * 8.0f * s.hru_waterway_depth(j) <= 0.0f) s.hru_waterway_depth(j) = 0.046875f * width;
  // Runs last because it reads the waterway fields set above, the corrected depth included. It
  // takes its HRU from current_hru, which must therefore be j.
  build_waterway_rating(s);
}

void apply_plant_update(State& s, int k, int j) {
  const int p = static_cast<int>(s.ops_plant_update_id(k, j));
  if (p < 1 || p > s.plt_harvest_index.upper(1)) return;  // no such plant record
  // The plant record is indexed by plant alone, so the change reaches all HRUs that use this
  // plant, not just j.
  s.plt_harvest_index(p) = s.ops_plant_update_hi(k, j);
  s.plt_max_lai(p) = s.ops_plant_update_lai_max(k, j);
}

void apply_generic_removal(State& s, int k, int j) {
  const bool on = s.ops_removal_on(k, j) == 1;
  // Switching the practice off also zeroes its percentages, so none from an earlier line stays in
  // force.
  const auto pct = [on](float v) { return on ? v : 0.0f; };
  s.hru_practice_on(j) = on ? 1.0f : 0.0f;
  s.hru_practice_sed_pct(j) = pct(s.ops_removal_sed_pct(k, j));
  s.hru_practice_partp_pct(j) = pct(s.ops_removal_partp_pct(k, j));
  s.hru_practice_solp_pct(j) = pct(s.ops_removal_solp_pct(k, j));
  s.hru_practice_orgn_pct(j) = pct(s.ops_removal_orgn_pct(k, j));
  s.hru_practice_no3_pct(j) = pct(s.ops_removal_no3_pct(k, j));
  s.hru_practice_bact_pct(j) = pct(s.ops_removal_bact_pct(k, j));
}

void apply_practice(State& s, int k, int j) {
  switch (s.ops_practice_code(k, j)) {
    case 1: apply_terrace(s, k, j); break;
    case 2: apply_tile_drain(s, k, j); break;
    case 3:
      set_support_practice(s, j, s.ops_contour_usle_p(k, j));
      set_practice_curve_number(s, s.ops_contour_cn2(k, j), j);
      break;
    case 4: apply_filter_strip_practice(s, k, j); break;
    case 5: apply_strip_cropping(s, k, j); break;
    case 6: set_practice_curve_number(s, s.ops_fire_cn2(k, j), j); break;
    case 7: apply_grassed_waterway_practice(s, k, j); break;
    case 8: apply_plant_update(s, k, j); break;
    case 9:
      // A flag other than 1 lifts an earlier minimum.
      s.hru_min_residue_kgha(j) = s.ops_residue_flag(k, j) == 1 ? s.ops_residue_min_kgha(k, j) : 0.0f;
      break;
    case 10: apply_generic_removal(s, k, j); break;
    default: break;
  }
}

}  // namespace

void apply_scheduled_conservation_practices(State& s) {
  const int j = s.current_hru;
  const int lines = s.ops_practice_code.upper(1);
  // Year times 1000 plus day sorts by date, since a day never reaches 1000: day 60 of 2005 is
  // 2005060.
  const long today = static_cast<long>(s.calendar_year) * 1000 + s.day_of_year;
  int k = s.hru_next_practice(j);
  // Lines dated before today were never reached (before the run, or out of order): they are
  // passed over so that they do not hold back the lines after them.
  while (k >= 1 && k <= lines) {
    const long date = static_cast<long>(s.ops_practice_year(k, j)) * 1000 + s.ops_practice_day(k, j);
    // The lines must stand in date order. One placed after a line with a later date is not reached
    // on its day and is then passed over without being applied.
    if (date > today) break;
    if (date == today) apply_practice(s, k, j);
    ++k;
    // The position is kept between days, so a line is applied once, while several lines with the
    // same date all run on that day.
    s.hru_next_practice(j) = k;
  }
}

void build_waterway_rating(State& s) {
  const int j = s.current_hru;
  // Clears the whole rating first, so an early return leaves no values of a former waterway. Slots
  // 2 to 4 are not filled here.
  for (int v = 1; v <= 13; ++v) s.hru_waterway_rating(v, j) = 0.0f;
  const float width = s.hru_waterway_width(j);
  const float depth = s.hru_waterway_depth(j);
  const float n = s.hru_waterway_n(j);
  const float slope = s.hru_waterway_slope(j);
  const float length = s.hru_waterway_length(j);
  // Without a section, a roughness or a slope the waterway carries nothing: its rating stays 0.
  if (width <= 0.0f || depth <= 0.0f || n <= 0.0f || slope <= 0.0f) return;
  float z = 8.0f;
  float b = width - 2.0f * z * depth;
  // Where sides of 8 to 1 do not fit, the bottom takes half the width and the sides share the
  // rest: a width of 10 m and a depth of 1 m give a bottom of 5 m and sides of 2.5 to 1.
  if (b <= 0.0f) {
    b = 0.5f * width;
    z = (width - b) / (2.0f * depth);
  }
  const float side = std::sqrt(z * z + 1.0f);
  const float area = b * depth + z * depth * depth;
  const float radius = area / (b + 2.0f * depth * side);
  const auto r = [&](int v) -> float& { return s.hru_waterway_rating(v, j); };
  r(1) = area;
  r(6) = b;
  r(7) = depth;
  r(5) = compute_manning_flow(area, radius, n, slope);
  // The flow through a unit area is the mean velocity; 5/3 of it, below, is the speed of the flood
  // wave.
  r(8) = compute_manning_flow(1.0f, radius, n, slope);
  r(9) = r(8) * 5.0f / 3.0f;
  // Kilometres over m/s, divided by 3.6, give hours: 1 km at 1 m/s takes 0.278 h.
  r(10) = length / r(9) / 3.6f;
  // The same velocity, wave speed and travel time for a tenth of the depth, with the side slope
  // unchanged.
  const float d = 0.1f * depth;
  const float area_low = b * d + z * d * d;
  const float radius_low = area_low / (b + 2.0f * d * side);
  r(11) = compute_manning_flow(1.0f, radius_low, n, slope);
  r(12) = r(11) * 5.0f / 3.0f;
  r(13) = length / r(12) / 3.6f;
}

}  // namespace zelm
