// The management file of an HRU: the initial land cover, the management settings with their
// defaults and derived filter-strip efficiencies, and the schedule of field operations.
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

constexpr int header_lines = 30;
constexpr int plant_line = 5;
constexpr int urban_type_line = 17;
constexpr int source_line = 20;

const ValueLine header[header_lines] = {
    skip_line(),                                // 1 title
    int_line(&State::hru_mgt_id),               // 2
    skip_line(),                                // 3
    int_line(&State::hru_growing),              // 4 1 when the initial cover grows
    int_line(&State::hru_plant_id),             // 5 plant record of the initial cover
    real_line(&State::hru_lai),                 // 6
    real_line(&State::bio_ms),                  // 7 kg/ha
    real_line(&State::hru_phu_plant),           // 8
    skip_line(),                                // 9
    real_line(&State::hru_biomix),              // 10
    real_line(&State::hru_cn2),                 // 11
    real_line(&State::hru_usle_p),              // 12
    real_line(&State::hru_graze_min_bio_kgha),  // 13
    real_line(&State::hru_filter_width_m),      // 14
    skip_line(),                                // 15
    int_line(&State::hru_urban_method),         // 16
    int_line(&State::hru_urban_type),           // 17
    skip_line(),                                // 18
    int_line(&State::irrsc),                    // 19
    int_line(&State::irrno),                    // 20
    real_line(&State::hru_irr_min_flow_m3s),    // 21
    real_line(&State::hru_irr_max_mm),          // 22
    real_line(&State::hru_irr_flow_frac),       // 23
    skip_line(),                                // 24
    real_line(&State::hru_drain_depth_mm),      // 25
    real_line(&State::hru_drain_time_hr),       // 26
    real_line(&State::hru_drain_lag_hr),        // 27
    skip_line(),                                // 28
    skip_line(),                                // 29
    skip_line(),                                // 30
};

constexpr int code_year_end = 17;

// The fields of one operation line, as read.
struct OperationLine {
  int month = 0, day = 0, code = 0;
  float hu_frac = 0.0f;
  int p1 = 0, p2 = 0, p3 = 0;
  float p4 = 0, p5 = 0, p6 = 0, p7 = 0, p8 = 0, p9 = 0;
  int p10 = 0;
};

OperationLine parse_operation(const TextInput& in, std::string_view text) {
  OperationLine op;
  FixedFields f(in, text);
  f.skip(1);
  op.month = f.I(2);
  f.skip(1);
  op.day = f.I(2);
  f.skip(1);
  op.hu_frac = f.F(8, 3);
  f.skip(1);
  op.code = f.I(2);
  f.skip(1);
  op.p1 = f.I(4);
  f.skip(1);
  op.p2 = f.I(3);
  f.skip(1);
  op.p3 = f.I(2);
  f.skip(1);
  op.p4 = f.F(12, 5);
  f.skip(1);
  op.p5 = f.F(6, 2);
  f.skip(1);
  op.p6 = f.F(11, 5);
  f.skip(1);
  op.p7 = f.F(4, 2);
  f.skip(1);
  op.p8 = f.F(6, 2);
  f.skip(1);
  op.p9 = f.F(5, 2);
  op.p10 = f.I(12);
  return op;
}

// Highest number an irrigation source of the code may carry (0: not checked).
int source_capacity(const State& s, int code) {
  switch (code) {
    case 1: return s.rch_slope.upper(2);  // reach tables
    case 2: return s.res_subbasin.upper(1);
    case 3:
    case 4: return s.sub_area_km2.upper(1);
    default: return 0;
  }
}

void check_source(const State& s, const TextInput& in, int line, int code, int number) {
  const int capacity = source_capacity(s, code);
  if (capacity > 0 && (number < 1 || number > capacity))
    in.fail_at(line,
               std::string(msg::source_number_outside) + " " + std::to_string(number) + " (source " +
                   std::to_string(code) + ", at most " + std::to_string(capacity) + ")");
}

// A continuous application runs for its duration in days; none of 0 or less ends.
void check_duration(const TextInput& in, int line, int days) {
  if (days < 1) in.fail_at(line, std::string(msg::duration_not_positive) + " " + std::to_string(days));
}

void add_planting(State& s, const TextInput& in, int line, int j, int plant) {
  const int slot = s.hru_crop_slot_count(j) + 1;
  if (slot > s.hru_crop_slot_plant.upper(1))
    count_error(in, line, "plantings", slot, s.hru_crop_slot_plant.upper(1));
  s.hru_crop_slot_count(j) = slot;
  s.hru_crop_slot_plant(slot, j) = plant;
  s.hru_crop_slot_count_yld(j) += 1;
}

void add_pesticide_in_use(State& s, const TextInput& in, int line, int pesticide) {
  check_record(s.files, FileRole::pesticide_database, in, line, "pesticide", pesticide, s.pst_used_index.upper(1));
  if (s.pst_used_index(pesticide) > 0) return;
  const int position = s.pst_used_count;
  if (position > s.pst_used_list.upper(1))
    count_error(in, line, "pesticides in use", position, s.pst_used_list.upper(1));
  s.pst_used_list(position) = pesticide;
  s.pst_used_index(pesticide) = position;
  s.pst_used_count = position + 1;
}

void read_header(State& s, TextInput& in, int j) {
  LineValues v;
  read_value_lines(s, in, j, header, 1, header_lines, header_lines, v);

  const int plant = s.hru_plant_id(j);
  if (plant != 0 || s.hru_growing(j) == 1)
    check_record(s.files, FileRole::plant_database, in, v.at[plant_line], "plant", plant, s.plt_rue.upper(1));
  const int urban = s.hru_urban_type(j);
  if (urban != 0)
    check_record(s.files, FileRole::urban_database, in, v.at[urban_type_line], "urban", urban,
                 s.urb_impervious_frac.upper(1));

  s.pot_released(j) = 0;
  if (s.hru_biomix(j) <= 0.0f) s.hru_biomix(j) = 0.2f;
  s.hru_cn2(j) = std::clamp(s.hru_cn2(j), 35.0f, 98.0f);
  s.hru_usle_p(j) = std::clamp(s.hru_usle_p(j), 0.0f, 1.0f);
  if (urban == 0) s.hru_urban_method(j) = 0;
  if (s.irrsc(j) < 1) s.irrsc(j) = 5;
  // The source defaults to the HRU's own subbasin (its reach and its aquifers).
  if (s.irrno(j) < 1) s.irrno(j) = s.current_subbasin;
  check_source(s, in, v.at[source_line], s.irrsc(j), s.irrno(j));
  if (s.hru_irr_flow_frac(j) <= 0.0f) s.hru_irr_flow_frac(j) = 1.0f;
  if (s.hru_drain_depth_mm(j) < 1e-6f) s.hru_drain_depth_mm(j) = s.bsn_drain_depth_mm;
  if (s.hru_drain_depth_mm(j) > 0.001f) {
    if (s.hru_drain_time_hr(j) <= 0.001f) s.hru_drain_time_hr(j) = 24.0f;
    if (s.hru_drain_lag_hr(j) <= 0.001f) s.hru_drain_lag_hr(j) = 96.0f;
  }

  if (s.hru_growing(j) == 1) {
    s.hru_crop_slot(j) = 1;
    s.phuacc(j) = 0.1f;
    add_planting(s, in, v.at[plant_line], j, plant);
    s.hru_tree_age_yr(j) = s.plt_tree_years_to_maturity(plant);
    const float factor = s.plt_harvest_index(plant) >= 1.0f ? 1000.0f : 350.0f;
    s.hru_auto_n_target(j) = s.plt_yield_n_frac(plant) * s.plt_rue(plant) * factor;
  }

  // Urban land: the impervious part moves the curve number towards that of paved areas,
  // less so where the impervious area is not connected.
  if (s.hru_urban_method(j) > 0) {
    const float imp = s.urb_impervious_frac(urban);
    const float connected = s.urb_connected_impervious_frac(urban);
    const float paved_cn = s.urb_impervious_cn(urban);
    float& cn = s.hru_cn2(j);
    if (imp >= 0.3f)
      cn += (paved_cn - cn) * imp;
    else if (imp > 0.0f)
      cn += (paved_cn - cn) * imp * (1.0f - (imp - connected) / (2.0f * imp));
  }

  const float w = s.hru_filter_width_m(j);
  float pass = 1.0f;
  float trap = 0.0f;
  if (w > 0.0f) {
    pass = 1.0f - (4.5f * w + 12.0f) / 100.0f;
    trap = 0.367f * std::pow(w, 0.2967f);
  }
  s.hru_filter_bact_pass(j) = std::clamp(pass, 0.0f, 1.0f);
  s.hru_filter_trap_eff(j) = std::clamp(trap, 0.0f, 1.0f);
}

void store_operation(State& s, int k, int j, int code, int day, float hu_frac, const OperationLine& op) {
  s.ops_code(k, j) = code;
  s.ops_day(k, j) = day;
  // The schedule's years are rotation years, not calendar years: the month and day are kept
  // so that the scheduler can place the date in each simulated year, leap years included.
  s.ops_month(k, j) = op.month;
  s.ops_day_of_month(k, j) = op.day;
  s.ops_hu_frac(k, j) = hu_frac;
  s.ops_param1(k, j) = op.p1;
  s.ops_param2(k, j) = op.p2;
  s.ops_param3(k, j) = op.p3;
  s.ops_param4(k, j) = op.p4;
  s.ops_param5(k, j) = op.p5;
  s.ops_param6(k, j) = op.p6;
  s.ops_param7(k, j) = op.p7;
  s.ops_param8(k, j) = op.p8;
  s.ops_param9(k, j) = op.p9;
  s.ops_param10(k, j) = static_cast<float>(op.p10);
}

// A year-end entry with the date of the entry before it.
void store_year_end(State& s, int k, int j) {
  OperationLine date;
  date.month = s.ops_month(k - 1, j);
  date.day = s.ops_day_of_month(k - 1, j);
  store_operation(s, k, j, code_year_end, s.ops_day(k - 1, j), s.ops_hu_frac(k - 1, j), date);
}

void read_operations(State& s, TextInput& in, int j) {
  const int capacity = s.ops_code.upper(1);
  int k = 0;
  int last_code = 0;
  bool after_blank = false;  // the line before was a year end of code 0
  std::string_view text;
  while (in.next_line(text)) {
    const int line = in.line_number();
    OperationLine op = parse_operation(in, text);
    if (op.code < 0 || op.code > code_year_end)
      in.fail_at(line, std::string(msg::operation_code_outside) + " " + std::to_string(op.code));
    if (op.month < 0 || op.month > 12)
      in.fail_at(line, std::string(msg::month_outside) + " " + std::to_string(op.month));
    // A code of 0 (a blank line) ends a year. Before any operation, or straight after another
    // one, it ends the schedule: what follows is not read. After an explicit year end it adds
    // nothing, since a second year end would make the scheduler skip the next year.
    if (op.code == 0) {
      if (k == 0 || after_blank) break;
      after_blank = true;
      if (last_code == code_year_end) continue;
      if (k + 1 > capacity) count_error(in, line, "operations", k + 1, capacity);
      ++k;
      store_year_end(s, k, j);
      last_code = code_year_end;
      continue;
    }
    after_blank = false;
    if (k + 1 > capacity) count_error(in, line, "operations", k + 1, capacity);
    ++k;
    if (op.code == 2 || op.code == 10) {
      if (op.p2 < 1) op.p2 = s.irrsc(j);
      if (op.p10 < 1) op.p10 = s.irrno(j);
      check_source(s, in, line, op.p2, op.p10);
    }
    const int day = compute_day_of_year(s.month_cum_days, op.day, op.month);
    store_operation(s, k, j, op.code, day, op.hu_frac, op);
    last_code = op.code;

    switch (op.code) {
      case 1:
        check_record(s.files, FileRole::plant_database, in, line, "plant", op.p1, s.plt_rue.upper(1));
        add_planting(s, in, line, j, op.p1);
        s.hru_plant_id(j) = op.p1;
        break;
      case 3:
      case 11:
        check_record(s.files, FileRole::fertilizer_database, in, line, "fertiliser", op.p1,
                     s.frt_min_n_frac.upper(1));
        break;
      case 9:
        check_record(s.files, FileRole::fertilizer_database, in, line, "fertiliser", op.p2,
                     s.frt_min_n_frac.upper(1));
        break;
      case 10:
        if (op.p5 < 0.0f) in.fail_at(line, std::string(msg::irrigation_efficiency_negative) + " " + std::to_string(op.p5));
        break;
      case 14:
        check_record(s.files, FileRole::fertilizer_database, in, line, "fertiliser", op.p2,
                     s.frt_min_n_frac.upper(1));
        check_duration(in, line, op.p1);
        break;
      case 6:
        check_record(s.files, FileRole::tillage_database, in, line, "tillage", op.p1, s.til_mix_depth_mm.upper(1));
        break;
      case 4:
      case 15:
        // A line without a pesticide applies nothing and names none.
        if (op.p1 != 0) {
          add_pesticide_in_use(s, in, line, op.p1);
          s.hru_pest_flag(j) = 1;
        }
        if (op.code == 15) check_duration(in, line, op.p2);
        break;
      default:
        break;
    }
  }
  if (k > 0 && last_code != code_year_end) {
    if (k + 1 > capacity) count_error(in, in.line_number(), "operations", k + 1, capacity);
    ++k;
    store_year_end(s, k, j);
  }
  s.hru_op_count(j) = k;
}

}  // namespace

void read_management_file(State& s) {
  TextInput& in = s.files.input(FileRole::management_file);
  const int j = s.current_hru;
  read_header(s, in, j);
  read_operations(s, in, j);
  s.files.close(FileRole::management_file);
}

}  // namespace zelm
