// The management schedule of an HRU: which operations are due today, what each operation
// code sets before its routine runs, and the management log.
#include <string>

#include "crop/management.hpp"
#include "crop/operations.hpp"
#include "input/land_use_schedule.hpp"
#include "io/format.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Performing this entry raises the year-done flag and leaves the index standing on it, so both
// sweeps stop here and nothing behind it runs in the same sweep.
constexpr int code_year_end = 17;

// The day of the current calendar year on which entry k of HRU j is dated; the month and
// day as written place it in leap years too.
int dated_day(const State& s, int k, int j) {
  // Without a month the stored day number is taken as it stands, with no leap-year shift.
  if (s.ops_month(k, j) <= 0) return s.ops_day(k, j);
  return calendar_day_of_year(s.month_cum_days, s.ops_day_of_month(k, j), s.ops_month(k, j), s.calendar_year);
}

// Tests against the bounds of the table, not the HRU's own operation count; it has to pass before
// entry k is read.
bool in_schedule(const State& s, int k) { return k >= s.ops_code.lower(1) && k <= s.ops_code.upper(1); }

// The heat units the heat-unit operations are tested against.
float accumulated_heat(const State& s, int j) {
  // At the year-end flag, heat-unit entries still waiting come due whatever the plant reached: 999
  // exceeds a fraction such as 1.2.
  if (s.year_end_flag == 1) return 999.0f;
  return s.hru_growing(j) != 0 ? s.phuacc(j) : s.phubase(j);
}

// The year-end entry is tested for neither date nor heat; it runs straight after the operation
// before it in the list.
void perform_year_end_if_next(State& s, int j) {
  const int k = s.hru_next_op(j);
  if (in_schedule(s, k) && s.ops_code(k, j) == code_year_end) perform_scheduled_operation(s);
}

std::string_view plant_name(const State& s, int plant) {
  if (plant < s.plt_code.lower(1) || plant > s.plt_code.upper(1)) return {};
  return s.plt_code(plant).view();
}

template <typename Table>
std::string_view name_in(const Table& names, int i) {
  if (i < names.lower(1) || i > names.upper(1)) return {};
  return names(i).view();
}

// Call it after the harvest routine, which sets the day's yield. Irrigation, amount and mixing
// stay unset and come out as blanks between the yield and the stresses.
ManagementExtras harvest_extras(const State& s, int j) {
  ManagementExtras e;
  e.at(mgt_yield, s.hru_day_yield(j))
      .at(mgt_strsn, s.strsn(j))
      .at(mgt_strsp, s.strsp(j))
      .at(mgt_strstmp, s.strstmp(j))
      .at(mgt_strsw, s.strsw(j))
      .at(mgt_strsa, s.strsa(j));
  return e;
}

}  // namespace

// The fixed part is 5 + 1 + 4 + 3 x 6 + 2 x 15 + 7 x 10 = 128 columns. An HRU width of 7 instead
// of 4 moves everything after it three columns to the right.
void write_management_record(State& s, int j, std::string_view name, std::string_view label, float biomass,
                             const ManagementExtras& extras) {
  if (s.run_print_mgt != 1) return;
  TextOutput* out = s.files.find_output(FileRole::output_mgt);
  if (!out) return;
  std::string& b = out->buffer();
  put_A(b, s.hru_id_sub_text(j).view(), 5);
  b.push_back(' ');
  put_A(b, s.hru_id_seq_text(j).view(), extras.hru_width);
  put_I(b, s.calendar_year, 6);
  put_I(b, s.month, 6);
  put_I(b, s.day_of_year, 6);
  put_A(b, name, 15);
  put_A(b, label, 15);
  put_F(b, s.phubase(j), 10, 2);
  put_F(b, s.phuacc(j), 10, 2);
  put_F(b, s.sol_sw(j), 10, 2);
  put_F(b, biomass, 10, 2);
  put_F(b, s.sol_rsd(1, j), 10, 2);
  put_F(b, s.sumno3(j), 10, 2);
  put_F(b, s.sumsolp(j), 10, 2);
  // Stays -1 when nothing is set, and the record then ends after the fixed columns. With only the
  // mixing efficiency set it becomes 3: three blank fields, then the value.
  int last = -1;
  for (int i = 0; i < ManagementExtras::count; ++i)
    if (extras.set[static_cast<std::size_t>(i)]) last = i;
  // The source columns need a fixed place, so all nine fields are written or blanked first: 128 +
  // 90 = 218, and the source starts at column 219.
  if (extras.sources || extras.wide_sources) last = ManagementExtras::count - 1;
  for (int i = 0; i <= last; ++i) {
    if (extras.set[static_cast<std::size_t>(i)])
      put_F(b, extras.value[static_cast<std::size_t>(i)], 10, 2);
    else
      b.append(10, ' ');
  }
  if (extras.sources) {
    put_I(b, s.irrsc(j), 7);
    put_I(b, s.irrno(j), 7);
  } else if (extras.wide_sources) {
    put_I(b, s.irrsc(j), 10);
    b.append(10, ' ');
    put_I(b, s.irrno(j), 10);
  }
  b.push_back('\n');
  out->maybe_flush();
}

void skip_operations_before_begin_day(State& s) {
  if (s.run_begin_day <= 1) return;
  for (int j = 1; j <= s.hru_total; ++j) {
    int k = s.hru_next_op(j);
    // The first entry that fails a test ends the skipping, even if earlier dates follow it. With
    // begin day 120 and entries dated 90, 110 and 130 the index stops at the third.
    while (k <= s.hru_op_count(j) && in_schedule(s, k) && s.ops_code(k, j) != code_year_end &&
           s.ops_day(k, j) > 0 && s.ops_hu_frac(k, j) <= 0.0f && dated_day(s, k, j) < s.run_begin_day)
      ++k;
    // If the whole list was stepped over, the schedule starts again from its first entry.
    s.hru_next_op(j) = k > s.hru_op_count(j) ? 1 : k;
  }
}

// Dated entries go first, then heat-unit entries, both strictly in list order: an entry that is
// not due holds back those behind it. Each performed operation moves the index, so it is read
// again from the state after every call.
void execute_due_operations(State& s) {
  const int j = s.current_hru;
  // A schedule without its year-end entry would let a sweep go round the list for ever;
  // no sweep performs more operations than the list holds.
  const int most = s.hru_op_count(j) + 1;
  int k = s.hru_next_op(j);
  if (!in_schedule(s, k)) return;

  if (s.ops_day(k, j) > 0) {
    // The date has to match exactly. With entries dated 121, 121 and 135, day 121 performs the
    // first two and leaves the index on the third.
    for (int n = 0; n < most && dated_day(s, k, j) == s.day_of_year; ++n) {
      perform_scheduled_operation(s);
      perform_year_end_if_next(s, j);
      if (s.hru_ops_year_done(j) == 1) break;
      k = s.hru_next_op(j);
      if (!in_schedule(s, k) || s.ops_day(k, j) <= 0) break;
    }
  }

  // The dated sweep may have moved on to a heat-unit entry, which can then still run today.
  k = s.hru_next_op(j);
  if (!in_schedule(s, k) || !(s.ops_hu_frac(k, j) > 0.0f)) return;
  float heat = accumulated_heat(s, j);
  for (int n = 0; n < most && heat > s.ops_hu_frac(k, j); ++n) {
    perform_scheduled_operation(s);
    // A plant operation switches the test from the base heat units to its own, from 0.
    heat = accumulated_heat(s, j);
    perform_year_end_if_next(s, j);
    if (s.hru_ops_year_done(j) == 1) return;
    k = s.hru_next_op(j);
    if (!in_schedule(s, k) || !(s.ops_hu_frac(k, j) > 0.0f)) return;
  }
}

// Copies the entry's parameters into the state fields the operation routines read, runs the
// routine and logs the result. The index must already lie within the table; it is not checked
// here. The op_ fields are shared between codes, so each case sets those it needs before its call.
void perform_scheduled_operation(State& s) {
  const int j = s.current_hru;
  const int k = s.hru_next_op(j);
  const int code = s.ops_code(k, j);
  const int p1 = s.ops_param1(k, j);
  const int p2 = s.ops_param2(k, j);
  const int p3 = s.ops_param3(k, j);
  const float p4 = s.ops_param4(k, j);
  const float p5 = s.ops_param5(k, j);
  const float p6 = s.ops_param6(k, j);
  const float p7 = s.ops_param7(k, j);
  const float p8 = s.ops_param8(k, j);
  const float p9 = s.ops_param9(k, j);
  const float p10 = s.ops_param10(k, j);
  const int sub = s.hru_subbasin(j);
  static constexpr std::string_view blanks8 = "        ";
  static constexpr std::string_view blanks9 = "         ";

  switch (code) {
    case 1: {
      s.hru_growing(j) = 1;
      s.op_lai_init = p5;
      s.op_biomass_init_kgha = p6;
      s.hru_harvest_index_target(j) = p7;
      s.hru_biomass_target_kgha(j) = p8 * 1000.0f;
      s.op_curve_number = p9;
      s.hru_tree_age_yr(j) = p3;
      if (p3 == 0) s.hru_tree_age_unset(j) = 1;
      s.hru_plant_id(j) = p1;
      // Kept in the schedule, so later years plant with it too.
      if (p4 < 700.0f) s.ops_param4(k, j) = 1700.0f;
      // Read from the table because p4 still holds the value from before the replacement.
      s.hru_phu_plant(j) = s.ops_param4(k, j);
      apply_plant_operation(s);
      write_management_record(s, j, plant_name(s, p1), " PLANT", s.bio_ms(j), {});
      break;
    }
    case 2: {
      s.hru_irr_op_source(j) = p2;
      s.hru_irr_op_source_no(j) = p10 < 1.0f ? sub : static_cast<int>(p10);
      s.hru_irr_op_amt(j) = p4;
      // The factor multiplies the aquifer water on offer, so a blank left at 0 would stop the
      // irrigation.
      s.hru_irr_op_source_factor(j) = p6 < 1e-6f ? 1.0f : p6;
      s.hru_irr_op_runoff_frac(j) = p7;
      s.hru_irr_op_today(j) = 1;
      // Sources 1 and 2 are only noted for the day; the aquifers and the outside source are
      // applied at once.
      if (s.hru_irr_op_source(j) > 2) apply_irrigation_operation(s);
      ManagementExtras e;
      e.at(mgt_irr_amt, s.hru_irr_op_amt(j)).sources = true;
      write_management_record(s, j, blanks8, "IRRIGATE", s.bio_ms(j), e);
      break;
    }
    case 3: {
      s.op_fert_id = p1;
      s.op_fert_kgha = p4;
      apply_fertilizer_operation(s);
      ManagementExtras e;
      e.at(mgt_amount, s.op_fert_kgha)
          .at(mgt_strsn, s.fert_app_no3)
          .at(mgt_strsp, s.fert_app_nh4)
          .at(mgt_strstmp, s.fert_app_orgn)
          .at(mgt_strsw, s.fert_app_solp)
          .at(mgt_strsa, s.fert_app_orgp);
      write_management_record(s, j, name_in(s.frt_name, p1), "   FERT", s.bio_ms(j), e);
      break;
    }
    case 4: {
      // The harvest and kill routines move pesticide from the foliage only for an HRU with this
      // flag.
      s.hru_pest_flag(j) = 1;
      s.op_pest_depth_mm = p5;
      s.op_pest_id = p1;
      s.op_pest_kgha = p4;
      apply_pesticide_operation(s);
      ManagementExtras e;
      e.at(mgt_amount, s.op_pest_kgha);
      write_management_record(s, j, name_in(s.pst_name, p1), "   PEST", s.bio_ms(j), e);
      break;
    }
    case 5: {
      s.op_curve_number = p4;
      s.op_harvest_index_override = p5;
      s.op_stover_frac = p6;
      // The routine sets the biomass to zero, so the log needs the value from before it.
      const float before = s.bio_ms(j);
      apply_harvest_and_kill_operation(s);
      write_management_record(s, j, plant_name(s, s.hru_plant_id(j)), "HARV/KILL", before, harvest_extras(s, j));
      // Cleared only after the record, which prints both heat sums. The next heat-unit entry is
      // then tested from 0.
      s.phubase(j) = 0.0f;
      s.phuacc(j) = 0.0f;
      break;
    }
    case 6: {
      s.op_curve_number = p4;
      s.op_till_id = p1;
      // Efficiency 0 makes the mixing use the tillage operation set just above.
      mix_soil_layers(s, j, 0.0f);
      ManagementExtras e;
      if (p1 >= s.til_mix_efficiency.lower(1) && p1 <= s.til_mix_efficiency.upper(1))
        e.at(mgt_mix_eff, s.til_mix_efficiency(p1));
      write_management_record(s, j, name_in(s.til_name, p1), "TILLAGE", s.bio_ms(j), e);
      break;
    }
    case 7: {
      s.op_harvest_eff = p4;
      s.op_harvest_index_override = p5;
      // The two forms treat the uncollected part differently. Of 1000 kg/ha cut at efficiency 0.9
      // both yield 900; the first turns the other 100 into residue and also sheds roots, the
      // second leaves it on the plant and does not use the index override.
      if (p2 == 0)
        harvest_only_operation(s);
      else
        apply_harvest_only_operation(s);
      write_management_record(s, j, plant_name(s, s.hru_plant_id(j)), "HARVEST ONLY", s.bio_ms(j),
                              harvest_extras(s, j));
      break;
    }
    case 8: {
      apply_kill_operation(s);
      write_management_record(s, j, blanks9, "    KILL", s.bio_ms(j), {});
      s.phubase(j) = 0.0f;
      s.phuacc(j) = 0.0f;
      break;
    }
    case 9: {
      s.hru_graze_manure_id(j) = p2;
      s.hru_graze_duration(j) = p1;
      s.hru_graze_eat_kgha(j) = p4;
      s.hru_graze_trample_kgha(j) = p5;
      s.hru_graze_manure_kgha(j) = p6 <= 0.0f ? 0.95f * p4 : p6;
      s.hru_graze_days(j) = 0;
      s.hru_graze_on(j) = 1;
      graze_hru(s);
      ManagementExtras e;
      e.at(mgt_amount, s.hru_graze_manure_kgha(j));
      write_management_record(s, j, blanks9, "   GRAZE", s.bio_ms(j), e);
      break;
    }
    case 10: {
      s.hru_auto_irr_trigger(j) = p4;
      // The withdrawal is divided by this: 0.8 draws 1.25 times the infiltrating depth, 1 draws
      // just that depth.
      s.hru_auto_irr_eff(j) = (p5 > 1.0f || p5 == 0.0f) ? 1.0f : p5;
      // The cap limits the depth applied, so a blank kept as 0 would allow no water.
      s.hru_auto_irr_max(j) = p6 < 1e-6f ? 25.4f : p6;
      s.hru_auto_irr_runoff_frac(j) = p7;
      s.hru_auto_irr_source_no(j) = p10 < 1.0f ? sub : static_cast<int>(p10);
      s.hru_auto_irr_trigger_type(j) = p1 > 0 ? p1 : 1;
      s.hru_auto_irr_source(j) = p2 >= 1 ? p2 : s.irrsc(j);
      s.hru_auto_irr_on(j) = 1;
      break;
    }
    case 11: {
      s.hru_auto_fert_id(j) = p1;
      s.hru_auto_fert_method(j) = p2;
      s.hru_auto_n_stress_threshold(j) = p4;
      s.hru_auto_n_max_app_kgha(j) = p5 < 1e-6f ? 250.0f : p5;
      s.hru_auto_n_max_year_kgha(j) = p6 < 1e-6f ? 350.0f : p6;
      s.hru_auto_n_target_factor(j) = p7 <= 0.0f ? 1.3f : p7;
      s.hru_auto_fert_surface_frac(j) = p8 <= 1e-6f ? 0.8f : p8;
      const int plant = s.hru_plant_id(j);
      if (plant >= s.plt_rue.lower(1) && plant <= s.plt_rue.upper(1)) {
        const float scale = s.plt_harvest_index(plant) >= 1.0f ? 1000.0f : 350.0f;
        // For example 0.014 x 39 x 350 = 191 kg/ha. With no valid plant the earlier target stands.
        s.hru_auto_n_target(j) = s.plt_yield_n_frac(plant) * s.plt_rue(plant) * scale;
      }
      break;
    }
    case 12:
      write_management_record(s, j, blanks9, "STREET SWEEP", s.bio_ms(j), {});
      break;
    case 13:
      s.pot_released(j) = p1;
      write_management_record(s, j, blanks9, "RELEASE/IMPOUND", s.bio_ms(j), {});
      break;
    case 14:
      s.hru_cont_fert_duration(j) = p1;
      s.hru_cont_fert_id(j) = static_cast<float>(p2);
      s.hru_cont_fert_interval(j) = p3;
      // The count starts at the full interval, not at 0: an interval of 7 begins with 7.
      s.hru_cont_fert_since(j) = p3;
      s.hru_cont_fert_kgha(j) = p4;
      s.hru_cont_fert_on(j) = 1;
      s.hru_cont_fert_days(j) = 1;
      break;
    case 15:
      s.hru_cont_pest_id(j) = static_cast<float>(p1);
      s.hru_cont_pest_duration(j) = p2;
      s.hru_cont_pest_interval(j) = p3;
      s.hru_cont_pest_since(j) = p3;
      s.hru_cont_pest_kgha(j) = p4;
      s.hru_cont_pest_on(j) = 1;
      s.hru_cont_pest_days(j) = 0;
      break;
    case 16:
      s.op_burn_frac = p4;
      apply_burn_operation(s);
      write_management_record(s, j, blanks9, "      BURN", s.bio_ms(j), {});
      break;
    case code_year_end:
      s.hru_ops_year_done(j) = 1;
      break;
    default:
      // The management reader refuses other codes; a stray one is stepped over.
      break;
  }
  // After the last entry the index wraps to 1: with five entries, 5 becomes 6 and then 1. On the
  // year-end entry it stays put.
  int next = s.hru_next_op(j);
  if (code != code_year_end) ++next;
  if (next > s.hru_op_count(j)) next = 1;
  s.hru_next_op(j) = next;
}

}  // namespace zelm
