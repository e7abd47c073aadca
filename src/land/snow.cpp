// Snowfall and snowmelt of an HRU, by elevation band or lumped, and the snow-band file.
#include <algorithm>
#include <cmath>
#include <span>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "io/text_output.hpp"
#include "land/surface_water.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Share of the ground under snow, from 0 to 1. The curve gives 0 for no snow, as x is then 0, and
// the early return covers both a full pack and a threshold of zero, which would otherwise be a
// divisor.
float snow_cover(const State& s, float snow) {
  const float full = s.bsn_snow_cover_full_mm;
  if (full <= 0.0f || snow >= full) return 1.0f;
  const float x = snow / full;
  return x / (x + std::exp(s.bsn_snow_cover_coef1 - s.bsn_snow_cover_coef2 * x));
}

// Melt in mm, driven by the mean of the pack temperature and the day's maximum. With factor 4,
// pack 0, maximum 6, base 1 and full cover it is 4 * (3 - 1) = 8, cut to 5 if only 5 mm lie there.
// A mean below the base gives 0. The clamp needs snow to be non-negative.
float melt_of(const State& s, float factor, float pack_tmp, float tmp_mx, float base, float snow) {
  const float melt = factor * ((pack_tmp + tmp_mx) / 2.0f - base) * snow_cover(s, snow);
  return std::clamp(melt, 0.0f, snow);
}

// Adds `change` to every step of the day's rain, floored at 0.
void shift_steps(State& s, float change) {
  const int steps = s.dim.steps_per_day;
  // The day's steps sit at 2 to steps + 1; element 1 is left alone. Because of the floor, a
  // negative change may take away less than its full total.
  for (int k = 2; k <= steps + 1; ++k) s.hru_day_step_rain(k) = std::max(0.0f, s.hru_day_step_rain(k) + change);
}

// Adds to hru_day_snofall and hru_day_snomelt without clearing them, so both must be zero on
// entry.
void snow_by_band(State& s, int j, int sub) {
  // The bands share what the canopy let through; their precipitation is the HRU's before
  // interception, and snow falling on the canopy's share would count that water twice.
  const float intercepted = std::max(0.0f, s.hru_precip(j) - s.hru_day_precip_net);
  // With 10 mm of rain and 8 mm net, 2 mm were intercepted and each band keeps 0.8 of its
  // precipitation.
  const float through = s.hru_precip(j) > 0.0f ? std::max(0.0f, 1.0f - intercepted / s.hru_precip(j)) : 1.0f;
  // What a canopy whose capacity fell let go drips to the ground as water in every band.
  const float released = std::max(0.0f, s.hru_day_precip_net - s.hru_precip(j));
  float precip = 0.0f;
  float snow = 0.0f;
  for (int b = 1; b <= s.sub_band_frac.upper(1); ++b) {
    const float f = s.sub_band_frac(b, sub);
    // A negative fraction marks the end of the subbasin's bands.
    if (f < 0.0f) break;
    const float lag = s.sub_band_pack_lag(b, sub);
    float& pack = s.hru_band_pack_tmp(b, j);
    const float tav = s.hru_band_tmp_av(b, j);
    // The pack follows the air with a delay: at lag 0.25, a pack at -4 under air at 0 moves to -3.
    pack = (1.0f - lag) * pack + lag * tav;
    float& band_snow = s.hru_band_sno(b, j);
    const float band_precip = s.hru_band_precip(b, j) * through;
    // A band either gains snow or melts on a given day, not both; air exactly at the threshold
    // counts as rain.
    if (tav < s.sub_band_snowfall_tmp(b, sub)) {
      band_snow += band_precip;
      s.hru_day_snofall += band_precip * f;
    } else if (s.hru_band_tmp_mx(b, j) > s.sub_band_melt_tmp(b, sub)) {
      const float factor = snow_melt_factor(s.sub_band_melt_max(b, sub), s.sub_band_melt_min(b, sub), s.day_of_year);
      const float melt =
          melt_of(s, factor, pack, s.hru_band_tmp_mx(b, j), s.sub_band_melt_tmp(b, sub), band_snow);
      band_snow -= melt;
      s.hru_day_snomelt += melt * f;
    }
    precip += band_precip * f;
    snow += band_snow * f;
  }
  s.hru_sno(j) = snow;
  // Snowfall stays in the pack and melt joins the water: 8 mm of precipitation, 5 of it snow, plus
  // 3 mm of melt leave 6 mm.
  s.hru_day_precip_net = std::max(0.0f, precip + released + s.hru_day_snomelt - s.hru_day_snofall);
  const int steps = s.dim.steps_per_day;
  if (steps > 0) shift_steps(s, (s.hru_day_snomelt - s.hru_day_snofall) / static_cast<float>(steps));
}

// Treats the HRU as one pack, using the parameters of the subbasin's first band.
void lumped_snow(State& s, int j, int sub) {
  const float lag = s.sub_band_pack_lag(1, sub);
  s.hru_pack_tmp(j) = (1.0f - lag) * s.hru_pack_tmp(j) + lag * s.hru_tmp_av(j);
  if (s.sub_band_snowfall_tmp(1, sub) >= s.hru_tmp_av(j)) {
    s.hru_day_snofall = s.hru_day_precip_net;
    s.hru_sno(j) += s.hru_day_snofall;
    s.hru_day_precip_net = 0.0f;
    s.hru_day_step_rain.fill(0.0f);
  }
  // Tested after the snowfall was added, so snow fallen today can already melt today.
  if (s.hru_tmp_mx(j) > s.sub_band_melt_tmp(1, sub) && s.hru_sno(j) > 0.0f) {
    const float factor = snow_melt_factor(s.sub_band_melt_max(1, sub), s.sub_band_melt_min(1, sub), s.day_of_year);
    const float melt = melt_of(s, factor, s.hru_pack_tmp(j), s.hru_tmp_mx(j), s.sub_band_melt_tmp(1, sub), s.hru_sno(j));
    s.hru_sno(j) -= melt;
    s.hru_day_snomelt = melt;
    s.hru_day_precip_net = std::max(0.0f, s.hru_day_precip_net + melt);
    const int steps = s.dim.steps_per_day;
    if (steps > 0) shift_steps(s, melt / static_cast<float>(steps));
  } else {
    s.hru_day_snomelt = 0.0f;
  }
}

}  // namespace

// A yearly sine wave around the mean of the two rates: with 6 and 2 it gives 4 on day 81, about 6
// near day 172 and about 2 near day 355.
float snow_melt_factor(float melt_max, float melt_min, int day) {
  return (melt_max + melt_min) / 2.0f +
         std::sin((static_cast<float>(day) - 81.0f) / 58.09f) * (melt_max - melt_min) / 2.0f;
}

void simulate_snow(State& s) {
  const int j = s.current_hru;
  const int sub = s.hru_subbasin(j);
  s.current_subbasin = sub;
  // The first band decides for the whole subbasin: without a positive elevation and fraction
  // there, the snow is lumped.
  if (s.sub_band_elev_m(1, sub) > 0.0f && s.sub_band_frac(1, sub) > 0.0f)
    snow_by_band(s, j, sub);
  else
    lumped_snow(s, j, sub);
}

void write_snow_band_line(State& s) {
  TextOutput* out = s.files.find_output(FileRole::output_snw);
  if (out == nullptr) return;
  static const Format line("(I4,1X,I4,1X,A5,A4,1X,10F8.3)");
  const int j = s.current_hru;
  // Views the HRU's bands as one run of memory starting at band 1, which relies on the band index
  // being the contiguous one.
  const std::span<const float> bands(&s.hru_band_sno(1, j), static_cast<std::size_t>(s.hru_band_sno.upper(1)));
  out->write(line, {s.day_of_year, s.calendar_year, s.hru_id_sub_text(j), s.hru_id_seq_text(j), bands});
}

}  // namespace zelm
