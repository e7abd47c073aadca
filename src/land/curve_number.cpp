/*
 * Turns a curve number into soil water retention, and the day's retention back into a curve
 * number. set_curve_number stores the largest retention and the shape coefficients that
 * update_daily_curve_number reads, so it has to run first for an HRU and again whenever its cn2
 * changes.
 */
#include "land/curve_number.hpp"

#include <algorithm>
#include <cmath>

#include "input/s_curve.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Retention parameter (mm) of a curve number.
float retention_of(float cn) { return 254.0f * (100.0f / cn - 1.0f); }

// The retention floor: no day's curve number exceeds 25400 / (3 + 254).
constexpr float least_retention_mm = 3.0f;

}  // namespace

void set_curve_number(State& s, float cn2, int j) {
  // Taken before hru_cn1 is overwritten, as the rescaling at the end needs the old maximum.
  const float smax_old = s.hru_cn1(j) > 1e-6f ? retention_of(s.hru_cn1(j)) : 0.0f;
  s.hru_cn2(j) = cn2;

  const float c2 = 100.0f - cn2;
  // For cn2 = 70 this gives about 51, and cn3 about 86.
  const float cn1 = std::max(cn2 - 20.0f * c2 / (c2 + std::exp(2.533f - 0.0636f * c2)), 0.4f * cn2);
  const float cn3 = cn2 * std::exp(0.006729f * c2);
  s.hru_cn1(j) = cn1;
  s.hru_cn3(j) = cn3;

  const float smax = retention_of(cn1);
  s.hru_cn_smax_mm(j) = smax;
  const float s3 = retention_of(cn3);
  // The retention share reaches 1 - S3/Smax at field capacity and 1 - 2.54/Smax at saturation.
  fit_s_curve_coefficients(1.0f - s3 / smax, 1.0f - 2.54f / smax, s.hru_fc_mm(j), s.hru_ul_mm(j),
                           s.hru_cn_shape_coef(1, j), s.hru_cn_shape_coef(2, j));

  float& et_retention = s.hru_cn_retention_et_mm(j);
  if (s.year_index == 0) {
    et_retention = 0.9f * smax;
  } else if (smax_old > 0.0f) {
    // Keeps the same share of the maximum: 50 of 200 mm becomes 25 of 100.
    et_retention = (1.0f - (smax_old - et_retention) / smax_old) * smax;
  }
}

void update_daily_curve_number(State& s) {
  const int j = s.current_hru;
  const float sw = s.sol_sw(j);
  const float smax = s.hru_cn_smax_mm(j);
  // The bounds keep the exponential below from overflowing.
  const float e = std::clamp(s.hru_cn_shape_coef(1, j) - s.hru_cn_shape_coef(2, j) * sw, -20.0f, 20.0f);

  float r = 0.0f;
  if (s.bsn_cn_method > 0) {
    r = std::max(least_retention_mm, s.hru_cn_retention_et_mm(j));
  } else if (sw + std::exp(e) > 0.001f) {
    r = s.bsn_cn_retention_factor * smax * (1.0f - sw / (sw + std::exp(e)));
  }
  if (s.sol_tmp(2, j) <= 0.0f) r = smax * (1.0f - std::exp(-s.bsn_cn_frozen_coef * r));

  s.hru_daily_cn(j) = 25400.0f / (std::max(r, least_retention_mm) + 254.0f);
  s.hru_sw_init(j) = sw;
}

}  // namespace zelm
