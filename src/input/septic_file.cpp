// The septic system file of an HRU: the on-site wastewater system, its biozone below the
// drain field and the rate constants of the biozone processes.
#include <string>

#include "input/hru_file_lines.hpp"
#include "input/input_checks.hpp"
#include "input/subbasin_readers.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

using namespace hru_input;

constexpr int type_line = 2;
constexpr int area_line = 6;
constexpr int last_line = 28;

const ValueLine lines[last_line] = {
    skip_line(),                             // 1 title
    int_line(&State::hru_sep_type),          // 2 septic database record
    int_line(&State::hru_sep_start_year),    // 3 first year of operation
    int_line(&State::hru_sep_status),        // 4 0 none, 1 active, 2 failing
    real_line(&State::hru_sep_capita),       // 5 persons served
    real_line(&State::hru_sep_area_m2),      // 6 drain field area, m2
    int_line(&State::hru_sep_fail_days),     // 7
    real_line(&State::hru_sep_bz_depth_mm),  // 8
    real_line(&State::hru_sep_bz_thk_mm),    // 9
    int_line(),                              // 10 not used
    int_line(),                              // 11 not used
    real_line(&State::hru_sep_bio_density),  // 12
    real_line(&State::hru_sep_bod_decay),    // 13
    real_line(&State::hru_sep_bio_yield),    // 14
    real_line(&State::hru_sep_clog_coef),    // 15
    real_line(&State::hru_sep_clog_exp),     // 16
    real_line(&State::hru_sep_fcoli_decay),  // 17
    real_line(&State::hru_sep_tss_plaque),   // 18
    real_line(&State::hru_sep_mortality),    // 19 % per day
    real_line(&State::hru_sep_respiration),  // 20 % per day
    real_line(&State::hru_sep_slough_coef),  // 21 read x 1000
    real_line(&State::hru_sep_slough_exp),   // 22
    real_line(&State::hru_sep_nitrif),       // 23 % per day
    real_line(&State::hru_sep_denitrif),     // 24 % per day
    real_line(&State::hru_sep_psorb_coef),   // 25
    real_line(&State::hru_sep_psorb_max),    // 26
    real_line(&State::hru_sep_psorb_slope),  // 27
    real_line(&State::hru_sep_psorb_int),    // 28
};

// Values of 1e-6 or less take these, after the unit scaling.
struct Default {
  Array1<float> State::*member;
  float value;
};
const Default defaults[] = {
    {&State::hru_sep_bz_depth_mm, 500.0f}, {&State::hru_sep_bz_thk_mm, 20.0f},
    {&State::hru_sep_bio_density, 1000.0f}, {&State::hru_sep_bod_decay, 9.33f},
    {&State::hru_sep_bio_yield, 0.42f},     {&State::hru_sep_clog_coef, 30.0f},
    {&State::hru_sep_clog_exp, 0.7f},       {&State::hru_sep_fcoli_decay, 0.11f},
    {&State::hru_sep_tss_plaque, 0.1f},     {&State::hru_sep_mortality, 0.025f},
    {&State::hru_sep_respiration, 0.0156f}, {&State::hru_sep_slough_coef, 4e-8f},
    {&State::hru_sep_slough_exp, 1.5f},     {&State::hru_sep_nitrif, 0.086f},
    {&State::hru_sep_denitrif, 0.00432f},
};

}  // namespace

void read_septic_file(State& s) {
  TextInput& in = s.files.input(FileRole::septic_file);
  const int j = s.current_hru;
  LineValues v;
  // A file that ends before the record, or a record below 1, gives the HRU no system.
  const bool complete = read_value_lines(s, in, j, lines, 1, type_line, 1, v);
  if (!complete || s.hru_sep_type(j) < 1) {
    s.files.close(FileRole::septic_file);
    return;
  }
  check_record(s.files, FileRole::septic_database, in, v.at[type_line], "septic", s.hru_sep_type(j),
               s.dim.septic_type_max_id);
  read_value_lines(s, in, j, lines, type_line + 1, last_line, 1, v);

  // Effluent applied to the biozone, mm/day. An operating system needs a drain field.
  const float area = s.hru_sep_area_m2(j);
  if (area > 0.0f) {
    s.hru_sep_hlr_mm(j) = s.sep_flow_per_capita(s.hru_sep_type(j)) * s.hru_sep_capita(j) / area * 1000.0f;
  } else if (s.hru_sep_status(j) != 0) {
    in.fail_at(v.at[area_line] > 0 ? v.at[area_line] : in.line_number(),
               std::string(msg::septic_area_not_positive) + " " + std::to_string(area));
  }

  s.hru_sep_mortality(j) *= 0.01f;
  s.hru_sep_respiration(j) *= 0.01f;
  s.hru_sep_nitrif(j) *= 0.01f;
  s.hru_sep_denitrif(j) *= 0.01f;
  s.hru_sep_slough_coef(j) *= 0.001f;
  if (s.hru_sep_start_year(j) == 0) s.hru_sep_start_year(j) = s.calendar_year;
  for (const Default& d : defaults)
    if ((s.*d.member)(j) <= 1e-6f) (s.*d.member)(j) = d.value;

  s.files.close(FileRole::septic_file);
}

}  // namespace zelm
