#include "run/year_day_loop.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "crop/management.hpp"
#include "io/errors.hpp"
#include "io/format.hpp"
#include "io/messages.hpp"
#include "output/daily_outputs.hpp"
#include "route/parallel_days.hpp"
#include "route/routing.hpp"
#include "run/land_use_update.hpp"
#include "run/passes.hpp"
#include "run/resets.hpp"
#include "state/capacities.hpp"
#include "state/clock.hpp"
#include "state/state.hpp"
#include "weather/weather.hpp"

namespace zelm {

LoopServices::LoopServices()
    : reset_annual_state(zelm::reset_annual_state),
      write_annual_std_header(zelm::write_annual_std_header),
      reset_daily_state(zelm::reset_daily_state),
      init_random_streams(zelm::init_random_streams),
      set_daily_climate(zelm::set_daily_climate),
      apply_land_use_update(zelm::apply_land_use_update),
      execute_routing_commands(zelm::execute_routing_commands),
      write_daily_outputs(zelm::write_daily_outputs),
      write_daily_soil_nutrients(zelm::write_daily_soil_nutrients),
      close_month_summaries(zelm::close_month_summaries),
      execute_due_operations(zelm::execute_due_operations),
      mix_soil_layers(zelm::mix_soil_layers) {}

namespace {

// Lines of the master control file that hold the first and the last simulated day.
constexpr int begin_day_line = 10;
constexpr int end_day_line = 11;

int days_in_year(int calendar_year) { return 366 - leap_offset_of(calendar_year); }

// A begin or end day that does not exist in its year would be simulated as January and
// search the weather files for a date they cannot hold: refuse it before the pass starts.
void check_simulated_period(const State& s) {
  const int first_year = s.calendar_year;
  const int last_year = s.calendar_year + s.run_years - 1;
  if (s.run_begin_day > days_in_year(first_year))
    throw InputError("file.cio", begin_day_line,
                     std::string(msg::begin_day_beyond_year) + " " + std::to_string(s.run_begin_day) +
                         " (" + std::to_string(first_year) + " has " +
                         std::to_string(days_in_year(first_year)) + " days)");
  if (s.run_end_day > days_in_year(last_year))
    throw InputError("file.cio", end_day_line,
                     std::string(msg::end_day_beyond_year) + " " + std::to_string(s.run_end_day) +
                         " (" + std::to_string(last_year) + " has " +
                         std::to_string(days_in_year(last_year)) + " days)");
}

// The forecast region of subbasin k, as the forecast switch uses it.
int forecast_region(const State& s, int k) { return std::max(1, s.sub_forecast_region(k)); }

// Every subbasin's forecast region must have a slot in the forecast tables.
void check_forecast_regions(const State& s) {
  if (s.run_forecast_year <= 0 || s.run_forecast_day <= 0) return;
  const int slots = s.wgn_fc_tmp_mx_mean.upper(2);
  for (int k = 1; k <= s.subbasin_total; ++k) {
    const int r = forecast_region(s, k);
    if (r > slots)
      throw InputError(s.run_forecast_file.str(), 0,
                       std::string(msg::forecast_region_outside) + " " + std::to_string(r) + " of subbasin " +
                           std::to_string(k) + " (the tables hold " + std::to_string(slots) + " regions)");
  }
}

// From the forecast date on, the weather of every subbasin is generated from the
// statistics of its forecast region, with random streams of their own for each pass.
void switch_to_forecast(State& s, const LoopServices& sv) {
  s.run_precip_source = 2;
  s.run_tmp_source = 2;
  s.run_humidity_source = 2;
  s.run_solar_source = 2;
  s.run_wind_source = 2;
  s.forecast_on = 1;
  s.run_random_cycles += s.pass_number;
  sv.init_random_streams(s);
  for (int k = 1; k <= s.subbasin_total; ++k) {
    const int r = forecast_region(s, k);
    for (int m = 1; m <= 12; ++m) {
      s.wgn_tmp_mx_mean(m, k) = s.wgn_fc_tmp_mx_mean(m, r);
      s.wgn_tmp_mn_mean(m, k) = s.wgn_fc_tmp_mn_mean(m, r);
      s.wgn_tmp_mx_sd(m, k) = s.wgn_fc_tmp_mx_sd(m, r);
      s.wgn_tmp_mn_sd(m, k) = s.wgn_fc_tmp_mn_sd(m, r);
      for (int row = 1; row <= 3; ++row) s.wgn_precip_dist(m, row, k) = s.wgn_fc_precip_dist(m, row, r);
      for (int row = 1; row <= 2; ++row) s.wgn_wet_probs(row, m, k) = s.wgn_fc_wet_probs(row, m, r);
    }
  }
}

// Position of the first simulated month in the monthly deposition series, once per run.
void locate_deposition_month(State& s) {
  if (s.atmo_index_pending != 1) return;
  s.atmo_index_pending = 0;
  if (s.bsn_atmo_timestep != 1) return;
  int year = s.atmo_first_year;
  int month = s.atmo_first_month;
  for (;;) {
    ++s.atmo_month_index;
    if (year == s.calendar_year && month == s.month) break;
    if (++month > 12) {
      month = 1;
      ++year;
    }
    if (s.atmo_month_index > 1000) break;
  }
}

// Mineral N and solution P of each HRU's profile at the start of the day.
void sum_profile_nutrients(State& s) {
  s.sumno3.fill(0.0f);
  s.sumsolp.fill(0.0f);
  for (int j = 1; j <= s.dim.hru_count; ++j) {
    float n = 0.0f;
    float p = 0.0f;
    for (int l = 1; l <= s.hru_layer_count(j); ++l) {
      n += s.sol_no3(l, j) + s.sol_nh4(l, j);
      p += s.sol_solp(l, j);
    }
    s.sumno3(j) = n;
    s.sumsolp(j) = p;
  }
}

// The schedule counts its days for a year of 365 days; the loop compares the calendar day.
bool land_use_update_due(const State& s, int day) {
  const int n = s.lup_next_update;
  if (n < 1 || n > s.lup_update_day.upper(1)) return false;
  return s.lup_update_year(n) == s.calendar_year &&
         land_use_update_day_in(s, n, s.calendar_year) == day;
}

// The year's closing entry of HRU j's management schedule. Each step leaves every HRU's
// year-skip flag at 0. Within one loop over the HRUs the first step clears the whole table
// and a later step only HRU j's flag, the one flag its scheduler call can have set since:
// the same flags at every call, without a pass over all HRUs per HRU.
void year_end_management(State& s, const LoopServices& sv, int j, bool& flags_cleared) {
  const int next = s.hru_next_op(j);
  // A position outside the operation table (no management line read anywhere) has no
  // operation for the scheduler to perform.
  const bool in_table = next >= s.ops_code.lower(1) && next <= s.ops_code.upper(1);
  if (in_table && s.ops_code(next, j) != 17) {
    s.current_hru = j;
    s.year_end_flag = 1;
    sv.execute_due_operations(s);
    s.year_end_flag = 0;
  }
  int after = s.hru_next_op(j) + 1;
  if (after > s.hru_op_count(j)) after = 1;
  s.hru_next_op(j) = after;
  s.phubase(j) = 0.0f;
  if (flags_cleared) {
    s.hru_ops_year_done(j) = 0;
  } else {
    s.hru_ops_year_done.fill(0);
    flags_cleared = true;
  }
}

void end_year(State& s, const LoopServices& sv) {
  const bool management_at_year_end = s.run_begin_day <= 180;
  const float y = static_cast<float>(s.year_index);
  bool flags_cleared = false;
  for (int j = 1; j <= s.hru_total; ++j) {
    if (s.hru_biomix(j) > 0.001f) sv.mix_soil_layers(s, j, s.hru_biomix(j));
    const int plant = s.hru_plant_id(j);
    if (plant > 0 && s.plt_class(plant) == 7)
      s.hru_tree_age_yr(j) = std::min(s.hru_tree_age_yr(j) + 1, s.plt_tree_years_to_maturity(plant));
    s.hru_auto_n_target(j) = (s.hru_auto_n_target(j) * y + s.hru_harvest_n_target(j)) / (y + 1.0f);
    if (management_at_year_end) year_end_management(s, sv, j, flags_cleared);
  }
}

void advance_clock(State& s, int day) {
  s.day_of_year = day + 1;
  set_month_from_day(s);
}

void simulate_day(State& s, const LoopServices& sv, int d) {
  if (s.month != s.prev_month) ++s.month_counter;
  sv.reset_daily_state(s);
  sum_profile_nutrients(s);
  if (s.calendar_year == s.run_forecast_year && d == s.run_forecast_day) switch_to_forecast(s, sv);
  if (++s.day30_index > 30) s.day30_index = 1;
  const bool counted = s.year_index > s.run_skip_years;
  if (counted) ++s.month_days_counted(s.month);
  if (s.run_precip_source < 3) sv.set_daily_climate(s);
  if (land_use_update_due(s, d)) {
    sv.apply_land_use_update(s);
    ++s.lup_next_update;
    refresh_parallel_dependencies(s);
  }
  s.irr_sources_listed = 0;  // the irrigation source lists are rebuilt from today's state
  sv.execute_routing_commands(s);
  // A run that starts in the second half of the year closes the southern HRUs' management
  // year on day 180 instead.
  if (s.run_begin_day >= 181 && d == 180) {
    bool flags_cleared = false;
    for (int j = 1; j <= s.hru_total; ++j)
      if (s.sub_lat(s.hru_subbasin(j)) < 0.0f) year_end_management(s, sv, j, flags_cleared);
  }
  if (counted) {
    sv.write_daily_outputs(s);
    if (s.run_print_snu == 1) sv.write_daily_soil_nutrients(s);
    advance_clock(s, d);
    sv.close_month_summaries(s);
  } else {
    advance_clock(s, d);
    // The month close, which steps through the deposition series, does not run in the
    // warm-up years; keep the series in step with the calendar all the same.
    if (month_end_reached(s)) ++s.atmo_month_index;
  }
  s.day_loop_index = d + 1;
}

void simulate_year(State& s, const LoopServices& sv) {
  static const Format executing_year("(1X,' Executing year ',I4)");
  TextOutput& console = s.files.console();
  console.write(executing_year, {s.year_index});
  console.flush();

  sv.reset_annual_state(s);
  sv.write_annual_std_header(s);
  s.leap_offset = leap_offset_of(s.calendar_year);
  const int first = s.year_index == 1 && s.run_begin_day > 0 ? s.run_begin_day : 1;
  s.year_first_day = first;
  const int last = s.year_index == s.run_years && s.run_end_day > 0 ? s.run_end_day : 366 - s.leap_offset;
  s.day_of_year = first;
  set_month_from_day(s);
  locate_deposition_month(s);
  s.day_loop_index = first;
  for (int d = first; d <= last; ++d) simulate_day(s, sv, d);
  end_year(s, sv);
  ++s.calendar_year;
  ++s.year_index;
}

}  // namespace

bool month_end_reached(const State& s) {
  return s.month != s.prev_month || (s.year_index == s.run_years && s.day_loop_index == s.run_end_day);
}

void step_through_years_and_days(State& s) { step_through_years_and_days(s, LoopServices()); }

void step_through_years_and_days(State& s, const LoopServices& services) {
  s.year_index = 1;
  if (s.run_years < 1) return;
  check_simulated_period(s);
  check_forecast_regions(s);
  // Every pass starts from the restored schedule, so every pass steps past the operations
  // dated before the begin day.
  skip_operations_before_begin_day(s);
  prepare_parallel_days(s);
  while (s.year_index <= s.run_years) simulate_year(s, services);
}

TextOutput* watershed_summary_file(State& s) {
  if (s.pass_number == 1) return s.files.find_output(FileRole::output_std);
  if (s.run_variant == 1) return s.files.find_output(FileRole::output2_std);
  return nullptr;
}

void write_annual_std_header(State& s) {
  TextOutput* out = watershed_summary_file(s);
  if (!out) return;
  static const Format identifier("('1',/,T5,A80,T105,2(A2,'/'),A2,5X,2(I2,':'),I2)");
  static const Format title("(/,1(T5,20A4))");
  static const Format year_line("('Annual Summary for Watershed in year ',I4,' of simulation',/)");
  static const Format columns(
      "('UNIT',T41,'PERCO',T50,'TILE',T81,'WATER',T91,'SED',T99,'NO3',T107,'NO3',T115,'NO3',"
      "T123,'NO3',T134,'N',T142,'P',T150,'P',/,'TIME',T10,'PREC',T18,'SURQ',T26,'LATQ',T35,"
      "'GWQ',T42,'LATE',T53,'Q',T59,'SW',T68,'ET',T75,'PET',T81,'YIELD',T89,'YIELD',T98,'SURQ',"
      "T106,'LATQ',T114,'PERC',T122,'CROP',T128,'ORGANIC',T136,'SOLUBLE',T144,'ORGANIC',T152,"
      "'TILENO3',/,T10,'(mm)',T18,'(mm)',T26,'(mm)',T34,'(mm)',T42,'(mm)',T50,'(mm)',T58,'(mm)',"
      "T66,'(mm)',T74,'(mm)',T82,'(mm)',T90,'(mm)',T97,"
      "'------------------(kg nutrient/ha)--------------------',T152,'(kg/ha)')");

  out->write(identifier, {s.program_id});
  // The title as the 60 pieces of 4 characters the layout takes.
  const std::string_view text = s.run_title.view();
  const auto pieces = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<FormatItem, sizeof...(I)>{FormatItem(text.substr(4 * I, 4))...};
  }(std::make_index_sequence<60>{});
  title.append(out->buffer(), pieces);
  out->write(year_line, {s.year_index});
  out->write(columns, {});
}

}  // namespace zelm
