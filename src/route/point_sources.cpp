// Point sources and inflows from outside the simulated land: loads from the tables read at
// start-up, and the daily, sub-daily and dated record files read forward day by day.
#include <array>
#include <span>
#include <string>

#include "io/file_table.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "io/text_input.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int parts = 33;
constexpr int load_count = 18;

// The hydrograph part of each of the 18 loads, in the order of a record.
constexpr std::array<int, load_count> load_part = {hyd::water, hyd::sediment, hyd::orgn,    hyd::orgp,
                                                   hyd::no3,   hyd::nh4,      hyd::no2,     hyd::minp,
                                                   hyd::cbod,  hyd::disox,    hyd::chla,    hyd::solpst,
                                                   hyd::sorpst, hyd::bactp,   hyd::bactlp,  hyd::cmetal1,
                                                   hyd::cmetal2, hyd::cmetal3};

using Loads = std::array<float, load_count>;

void clear_day(State& s, int slot) {
  for (int p = 1; p <= parts; ++p) s.hyd_day(p, slot) = 0.0f;
}

void clear_steps(State& s, int slot) {
  for (int k = 1; k <= s.dim.steps_per_day; ++k)
    for (int p = 1; p <= parts; ++p) s.hyd_step(p, slot, k) = 0.0f;
}

// The day's loads into the slot; the whole sediment counts as silt. With sub-daily routing
// every step gets its equal share.
void put_day_loads(State& s, int slot, const Loads& loads) {
  for (int i = 0; i < load_count; ++i) s.hyd_day(load_part[i], slot) = loads[i];
  s.hyd_day(hyd::silt, slot) = loads[1];
  if (s.bsn_rain_runoff_route_option < 3 || s.dim.steps_per_day <= 0) return;
  const float n = static_cast<float>(s.dim.steps_per_day);
  for (int k = 1; k <= s.dim.steps_per_day; ++k)
    for (int i = 0; i < load_count; ++i) s.hyd_step(load_part[i], slot, k) = loads[i] / n;
}

// A record's date; day and year both 0 mark an undated record.
struct Dated {
  int day = 0, year = 0;
  bool undated() const { return day == 0 && year == 0; }
  bool before(int d, int y) const { return year < y || (year == y && day < d); }
};

[[noreturn]] void fail_other_day(const TextInput& in, int line, const Dated& r, int day, int year) {
  in.fail_at(line, std::string(msg::record_other_day) + " day " + std::to_string(r.day) + " year " +
                       std::to_string(r.year) + " (simulated: day " + std::to_string(day) + " year " +
                       std::to_string(year) + ")");
}

// Reads one record of `dates` leading integers and 18 loads; the end of the file is an error.
int read_record(TextInput& in, std::span<int> dates, Loads& loads) {
  int line = 0;
  if (!read_free_record(in, dates, loads, &line)) in.fail_end_of_file();
  return line;
}

// The record of today from a daily or sub-daily file. On the first read of a pass the
// records before the run's first day are passed over; a dated record must carry today's
// date, so a file that skips or repeats days stops the run at the record concerned.
void read_todays_record(State& s, TextInput& in, int& first_read, std::span<int> dates, Loads& loads) {
  Dated r;
  int line = read_record(in, dates, loads);
  r.day = dates[0];
  r.year = dates[1];
  if (first_read == 1) {
    first_read = 0;
    while (!r.undated() && r.day + r.year >= 1 && r.before(s.year_first_day, s.calendar_year)) {
      line = read_record(in, dates, loads);
      r.day = dates[0];
      r.year = dates[1];
    }
  }
  if (!r.undated() && (r.day != s.day_loop_index || r.year != s.calendar_year))
    fail_other_day(in, line, r, s.day_loop_index, s.calendar_year);
}

}  // namespace

void load_constant_point_source(State& s) {
  const int slot = s.cmd_cur_ic, r = s.cmd_cur_inum1;
  clear_day(s, slot);
  if (s.bsn_rain_runoff_route_option >= 2) clear_steps(s, slot);
  const Loads loads = {s.rec_const_water(r),  s.rec_const_sed(r),    s.rec_const_orgn(r),    s.rec_const_orgp(r),
                       s.rec_const_no3(r),    s.rec_const_nh3(r),    s.rec_const_no2(r),     s.rec_const_minp(r),
                       s.rec_const_cbod(r),   s.rec_const_disox(r),  s.rec_const_chla(r),    s.rec_const_solpst(r),
                       s.rec_const_sorpst(r), s.rec_const_bactp(r),  s.rec_const_bactlp(r),  s.rec_const_cmetal1(r),
                       s.rec_const_cmetal2(r), s.rec_const_cmetal3(r)};
  put_day_loads(s, slot, loads);
}

void load_annual_point_source(State& s) {
  const int slot = s.cmd_cur_ic, r = s.cmd_cur_inum1, y = s.year_index;
  clear_day(s, slot);
  clear_steps(s, slot);
  const Loads loads = {s.rec_year_water(r, y),   s.rec_year_sed(r, y),     s.rec_year_orgn(r, y),
                       s.rec_year_orgp(r, y),    s.rec_year_no3(r, y),     s.rec_year_nh3(r, y),
                       s.rec_year_no2(r, y),     s.rec_year_minp(r, y),    s.rec_year_cbod(r, y),
                       s.rec_year_disox(r, y),   s.rec_year_chla(r, y),    s.rec_year_solpst(r, y),
                       s.rec_year_sorpst(r, y),  s.rec_year_bactp(r, y),   s.rec_year_bactlp(r, y),
                       s.rec_year_cmetal1(r, y), s.rec_year_cmetal2(r, y), s.rec_year_cmetal3(r, y)};
  put_day_loads(s, slot, loads);
}

void load_monthly_point_source(State& s) {
  const int slot = s.cmd_cur_ic, r = s.cmd_cur_inum1, y = s.year_index, m = s.month;
  clear_day(s, slot);
  clear_steps(s, slot);
  const Loads loads = {s.rec_month_water(r, y, m),   s.rec_month_sed(r, y, m),     s.rec_month_orgn(r, y, m),
                       s.rec_month_orgp(r, y, m),    s.rec_month_no3(r, y, m),     s.rec_month_nh3(r, y, m),
                       s.rec_month_no2(r, y, m),     s.rec_month_minp(r, y, m),    s.rec_month_cbod(r, y, m),
                       s.rec_month_disox(r, y, m),   s.rec_month_chla(r, y, m),    s.rec_month_solpst(r, y, m),
                       s.rec_month_sorpst(r, y, m),  s.rec_month_bactp(r, y, m),   s.rec_month_bactlp(r, y, m),
                       s.rec_month_cmetal1(r, y, m), s.rec_month_cmetal2(r, y, m), s.rec_month_cmetal3(r, y, m)};
  put_day_loads(s, slot, loads);
}

void read_daily_point_source(State& s) {
  const int slot = s.cmd_cur_ic, n = s.cmd_cur_inum1;
  clear_day(s, slot);
  clear_steps(s, slot);
  TextInput& in = s.files.input(FileRole::record_daily, n);
  std::array<int, 2> dates{};
  Loads loads{};
  read_todays_record(s, in, s.rec_daily_first_read(n), dates, loads);
  put_day_loads(s, slot, loads);
}

void read_subdaily_point_source(State& s) {
  const int slot = s.cmd_cur_ic, n = s.cmd_cur_inum1;
  clear_day(s, slot);
  clear_steps(s, slot);
  TextInput& in = s.files.input(FileRole::record_subdaily, n);
  std::array<int, 3> dates{};  // day, year and the step, which is not used
  Loads loads{};
  for (int k = 1; k <= s.dim.steps_per_day; ++k) {
    read_todays_record(s, in, s.rec_subdaily_first_read(n), std::span<int>(dates), loads);
    for (int i = 0; i < load_count; ++i) {
      s.hyd_step(load_part[i], slot, k) = loads[i];
      s.hyd_day(load_part[i], slot) += loads[i];
    }
    s.hyd_day(hyd::silt, slot) += loads[1];
  }
}

void read_dated_daily_inflow(State& s) {
  const int slot = s.cmd_cur_ic, n = s.cmd_cur_inum1;
  clear_day(s, slot);
  if (s.bsn_rain_runoff_route_option >= 2) clear_steps(s, slot);
  TextInput& in = s.files.input(FileRole::record_dated, n);
  std::array<int, 2> dates{};
  std::array<float, 6> loads{};
  // Holds the next record; a file that has no more marks it with year 0, and no inflow follows.
  const auto read_next = [&] {
    int line = 0;
    const Dated used{s.rec_dated_day(n), s.rec_dated_year(n)};
    if (!read_free_record(in, dates, loads, &line)) {
      s.rec_dated_year(n) = 0;
      return;
    }
    const Dated r{dates[0], dates[1]};
    if (used.year != 0 && !used.before(r.day, r.year))
      in.fail_at(line, std::string(msg::record_out_of_order) + " day " + std::to_string(r.day) + " year " +
                           std::to_string(r.year));
    s.rec_dated_day(n) = r.day;
    s.rec_dated_year(n) = r.year;
    s.rec_dated_water(n) = loads[0];
    s.rec_dated_sed(n) = loads[1];
    s.rec_dated_orgn(n) = loads[2];
    s.rec_dated_orgp(n) = loads[3];
    s.rec_dated_no3(n) = loads[4];
    s.rec_dated_minp(n) = loads[5];
  };
  if (s.rec_dated_first_read(n) == 1) {
    // The first record on or after the run's first day; the file may begin later.
    s.rec_dated_first_read(n) = 0;
    s.rec_dated_year(n) = 0;
    do {
      read_next();
    } while (s.rec_dated_year(n) != 0 &&
             Dated{s.rec_dated_day(n), s.rec_dated_year(n)}.before(s.year_first_day, s.calendar_year));
  }
  if (s.rec_dated_year(n) != s.calendar_year || s.rec_dated_day(n) != s.day_loop_index) return;
  s.hyd_day(hyd::water, slot) = s.rec_dated_water(n);
  s.hyd_day(hyd::sediment, slot) = s.rec_dated_sed(n);
  s.hyd_day(hyd::orgn, slot) = s.rec_dated_orgn(n);
  s.hyd_day(hyd::orgp, slot) = s.rec_dated_orgp(n);
  s.hyd_day(hyd::no3, slot) = s.rec_dated_no3(n);
  s.hyd_day(hyd::minp, slot) = s.rec_dated_minp(n);
  read_next();
  if (s.bsn_rain_runoff_route_option < 3) return;
  const float steps = static_cast<float>(s.dim.steps_per_day);
  for (int k = 1; k <= s.dim.steps_per_day; ++k)
    for (int p = hyd::water; p <= hyd::minp; ++p) s.hyd_step(p, slot, k) = s.hyd_day(p, slot) / steps;
}

}  // namespace zelm
