// The groundwater file of an HRU: shallow and deep aquifer settings, starting contents and
// groundwater nutrients, turned into the daily factors of the aquifer routines.
#include <cmath>

#include "input/hru_file_lines.hpp"
#include "input/subbasin_readers.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

using namespace hru_input;

constexpr int mandatory_lines = 9;
constexpr int last_line = 17;
constexpr int nitrate_line = 12;
constexpr int half_life_line = 14;

const ValueLine lines[last_line] = {
    skip_line(),                            // 1 title
    real_line(&State::hru_sa_st),           // 2 shallow aquifer storage, mm
    real_line(&State::hru_da_st),           // 3 deep aquifer storage, mm
    real_line(&State::hru_gw_delay_day),    // 4 days
    real_line(&State::hru_gw_alpha),        // 5 1/day
    real_line(&State::hru_gwqmin_mm),       // 6
    real_line(&State::hru_gw_revap),        // 7
    real_line(&State::hru_revapmin_mm),     // 8
    real_line(&State::hru_deepfr),          // 9
    real_line(&State::hru_gw_height),       // 10 m
    real_line(&State::hru_gw_spyld),        // 11
    real_line(),                            // 12 shallow aquifer nitrate, mg/L
    real_line(&State::hru_gw_solp_mgl),     // 13
    real_line(),                            // 14 nitrate half-life, days
    real_line(&State::hru_latgw_orgn_mgl),  // 15
    real_line(&State::hru_latgw_orgp_mgl),  // 16
    real_line(&State::hru_da_alpha),        // 17 1/day
};

}  // namespace

void read_groundwater_file(State& s) {
  TextInput& in = s.files.input(FileRole::groundwater_file);
  const int j = s.current_hru;
  LineValues v;
  read_value_lines(s, in, j, lines, 1, last_line, mandatory_lines, v);

  float half_life = v.real[half_life_line];
  if (half_life <= 0.0f) half_life = s.bsn_sa_no3_half_life_day;
  if (half_life <= 0.0f) half_life = 365.0f;
  if (s.hru_da_st(j) <= 0.0f) s.hru_da_st(j) = 1000.0f;
  if (s.hru_latgw_orgn_mgl(j) <= 1e-6f) s.hru_latgw_orgn_mgl(j) = 0.0f;
  if (s.hru_latgw_orgp_mgl(j) <= 1e-6f) s.hru_latgw_orgp_mgl(j) = 0.0f;

  s.hru_gw_alpha_fact(j) = std::exp(-s.hru_gw_alpha(j));
  if (s.hru_gw_delay_day(j) < 0.1f) s.hru_gw_delay_day(j) = 0.1f;
  s.hru_gw_delay_fact(j) = std::exp(-1.0f / (s.hru_gw_delay_day(j) + 1e-6f));
  s.hru_sa_no3_kgha(j) = v.real[nitrate_line] * s.hru_sa_st(j) / 100.0f;
  s.hru_sa_no3_decay(j) = std::exp(-0.693f / half_life);
  s.hru_da_alpha_fact(j) = std::exp(-s.hru_da_alpha(j));
  // The subbasin's channel keeps the coefficient of its last HRU.
  s.rch_revap_coef(s.current_subbasin) = s.hru_gw_revap(j);

  s.files.close(FileRole::groundwater_file);
}

}  // namespace zelm
