/*
 * Checks the year and day loop of a simulation pass and the yearly header it writes to the
 * watershed summary file. The tests build a small store in memory, set its run controls and hand
 * step_through_years_and_days a LoopServices table whose entries can be replaced one by one.
 * Replaced entries record the order of calls and the clock they see, while entries left alone keep
 * their default behaviour. After the pass the tests read results back from the same State, which
 * the loop changes in place: clock, counters, schedule pointers and captured console text. A
 * second pass on the same store therefore starts from what the first one left, unless the test
 * resets it.
 */
#include "run/year_day_loop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "io/errors.hpp"
#include "run/passes.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Two subbasins of one HRU each; more reaches than HRUs.
std::unique_ptr<State> small_basin(int max_mgt_ops = 4) {
  // The dimensions must be complete before allocated_store is called, because the tables are sized
  // from them. With max_mgt_ops = 0 the operation table has no rows at all, a case one of the
  // tests relies on.
  ModelDimensions d = testing::unit_dimensions();
  d.hru_count = 2;
  d.subbasin_count = 2;
  d.reach_count = 3;
  d.hydrograph_count = 4;
  d.subdaily_record_count = d.monthly_record_count = d.annual_record_count = 0;  // no record files
  d.daily_record_count = d.constant_record_count = 0;
  d.year_slots = 5;
  d.steps_per_day = 3;
  d.plant_max_id = 3;
  d.max_mgt_ops = max_mgt_ops;
  d.pesticide_use_count = 2;
  auto s = testing::allocated_store(d);
  // Console text is captured from here on, so a test can compare the progress lines, or show that
  // a rejected run printed none.
  s->files.capture_console();
  s->hru_total = 2;
  s->subbasin_total = 2;
  for (int j = 1; j <= 2; ++j) {
    s->hru_subbasin(j) = j;
    // The schedule length stays 3 whatever max_mgt_ops is. The year end advances hru_next_op and
    // wraps it past this count, so 2 becomes 3 and 3 becomes 1.
    s->hru_op_count(j) = 3;
  }
  s->pass_number = 1;
  s->run_precip_source = 1;  // measured, from gauge 1 of no file: no rain
  for (int k = 1; k <= 2; ++k) s->sub_precip_gage(k) = 1;
  // One common year by default. The begin and end days are not set here, and a 0 in either means
  // that the year is not cut short on that side.
  s->run_years = 1;
  s->calendar_year = 2003;
  return s;
}

// Services that record each call, with the clock values the call sees, and then do what
// the system's own would do where the loop relies on it.
struct Trace {
  std::vector<std::string> calls;
  bool detail = false;  // record the clock with each call
  bool daily = true;    // record the daily services, on the days of the window
  // Both window bounds are inclusive and limit the daily services only. The defaults let a whole
  // year through.
  int first_day = 0;
  int last_day = 1000;

  // Yearly services pass regardless of the window. A daily service needs both the switch and a
  // day_of_year inside the window as it stands when the call is recorded; for the month close that
  // is already the day after the simulated one.
  bool recorded(const State& s, bool is_daily) const {
    return !is_daily || (daily && s.day_of_year >= first_day && s.day_of_year <= last_day);
  }

  // Without detail an entry is the bare name, which keeps expected lists short. With detail the
  // clock is appended, so the same list also proves at which point of the step the clock moved.
  void add(const State& s, const std::string& name) {
    if (!detail) {
      calls.push_back(name);
      return;
    }
    calls.push_back(name + " y" + std::to_string(s.calendar_year) + " d" + std::to_string(s.day_of_year) + " l" +
                    std::to_string(s.day_loop_index) + " m" + std::to_string(s.month) + " p" +
                    std::to_string(s.prev_month));
  }

  // The returned functions hold a pointer to this Trace, so it must outlive the services and must
  // not be moved while they are in use.
  LoopServices services() {
    LoopServices sv;
    // Wraps a service under its name. A null operation gives a pure recorder that does no work,
    // which suits services whose effect the loop does not depend on.
    auto rec = [this](const char* name, LoopServices::Op real, bool is_daily) {
      return [this, name, real, is_daily](State& s) {
        // The real service runs first, so the entry shows the state after it. It also runs when
        // the call is not recorded: narrowing the window changes the list of calls, not the
        // simulation.
        if (real) real(s);
        if (recorded(s, is_daily)) add(s, name);
      };
    };
    // The default is copied into the wrapper before the assignment replaces it, so the wrapper
    // calls the original and not itself.
    sv.reset_annual_state = rec("reset_annual_state", sv.reset_annual_state, false);
    sv.write_annual_std_header = rec("write_annual_std_header", nullptr, false);
    sv.reset_daily_state = rec("reset_daily_state", sv.reset_daily_state, true);
    sv.init_random_streams = rec("init_random_streams", nullptr, true);
    sv.set_daily_climate = rec("set_daily_climate", nullptr, true);
    sv.apply_land_use_update = rec("apply_land_use_update", nullptr, true);
    sv.execute_routing_commands = rec("execute_routing_commands", nullptr, true);
    sv.write_daily_outputs = rec("write_daily_outputs", nullptr, true);
    sv.write_daily_soil_nutrients = rec("write_daily_soil_nutrients", nullptr, true);
    // The month close steps through the deposition series at each month end.
    sv.close_month_summaries = [this](State& s) {
      // The step is taken outside the recording test, since the series position has to advance at
      // each month end even when the call falls outside the window.
      if (month_end_reached(s)) ++s.atmo_month_index;
      if (recorded(s, true)) add(s, "close_month_summaries");
    };
    // This entry ignores the daily switch and the window. Tests that silence the daily services
    // can still count scheduler calls, and a call made in the middle of a year shows up too.
    sv.execute_due_operations = [this](State& s) {
      add(s, "execute_due_operations hru" + std::to_string(s.current_hru) + " flag" +
                 std::to_string(s.year_end_flag));
    };
    // The recorder does no mixing. std::to_string prints six decimals, so an efficiency of 0.2f is
    // expected as 0.200000.
    sv.mix_soil_layers = [this](State& s, int j, float eff) {
      add(s, "mix_soil_layers hru" + std::to_string(j) + " eff" + std::to_string(eff));
    };
    return sv;
  }

  // rfind with position 0 matches only at the start of an entry. A bare service name therefore
  // counts its calls for all HRUs, and adding " hru1" to the prefix narrows the count to one of
  // them.
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

// Counts the simulated days of each calendar year through the routing command list.
struct DayCounter {
  std::vector<std::pair<int, int>> per_year;  // (calendar year, days)
  // The routing commands run once per simulated day, which makes them the day count. The other
  // services keep their defaults. As with Trace, the object must outlive the services it returns.
  LoopServices services() {
    LoopServices sv;
    sv.execute_routing_commands = [this](State& s) {
      // An entry is opened by the first simulated day of a year, so a year without days leaves no
      // entry rather than one with 0.
      if (per_year.empty() || per_year.back().first != s.calendar_year) per_year.push_back({s.calendar_year, 0});
      ++per_year.back().second;
    };
    return sv;
  }
};

TEST(YearDayLoop, SimulatesTheDaysOfEachYearBetweenTheBeginAndEndDays) {
  struct Case {
    const char* what;
    int first_year, years, begin, end;
    std::vector<std::pair<int, int>> days;
  };
  // Both bounds are inclusive: beginning on day 300 of 2003 leaves 365 - 300 + 1 = 66 days. The
  // begin day applies to the first year alone and the end day to the last year alone, so the other
  // year keeps its full length.
  const std::vector<Case> cases = {
      {"whole years from a common year", 2003, 2, 0, 0, {{2003, 365}, {2004, 366}}},
      {"begin day in the first year only", 2003, 2, 300, 0, {{2003, 66}, {2004, 366}}},
      {"end day in the last year only", 2003, 2, 0, 31, {{2003, 365}, {2004, 31}}},
      {"end day 366 of a leap year", 2004, 1, 0, 366, {{2004, 366}}},
      {"a begin day after the end day", 2003, 1, 200, 100, {}},
      {"no year", 2003, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = small_basin();
    s->calendar_year = c.first_year;
    s->run_years = c.years;
    s->run_begin_day = c.begin;
    s->run_end_day = c.end;
    DayCounter days;
    step_through_years_and_days(*s, days.services());
    EXPECT_EQ(days.per_year, c.days);
    // The clock moves on for years without days as well: the case from day 200 to day 100 ends in
    // 2004 with year_index 2. With no year at all both keep their starting values, 2003 and 1.
    EXPECT_EQ(s->calendar_year, c.first_year + c.years);
    EXPECT_EQ(s->year_index, c.years + 1);
  }
}

// The printed number is the index within the pass, not the calendar year, and a pass of no years
// prints nothing.
TEST(YearDayLoop, PrintsOneProgressLinePerYearWithTheIndexWithinThePass) {
  auto s = small_basin();
  s->run_years = 2;
  s->calendar_year = 2003;
  step_through_years_and_days(*s, LoopServices());
  EXPECT_EQ(s->files.console().text(), "  Executing year    1\n  Executing year    2\n");

  auto none = small_basin();
  none->run_years = 0;
  step_through_years_and_days(*none, LoopServices());
  EXPECT_EQ(none->files.console().text(), "");
}

TEST(YearDayLoop, AYearWithoutDaysStillRunsItsYearSteps) {
  auto s = small_basin();
  // The begin day lies after the end day, so the day loop has no turn while the steps around it
  // still run. Only HRU 1 has a mixing efficiency, hence the single mixing entry.
  s->run_begin_day = 200;
  s->run_end_day = 100;
  s->hru_biomix(1) = 0.2f;
  Trace t;
  step_through_years_and_days(*s, t.services());
  // A run that begins after day 180 closes no management schedule at a year end.
  const std::vector<std::string> expected = {"reset_annual_state", "write_annual_std_header",
                                             "mix_soil_layers hru1 eff0.200000"};
  EXPECT_EQ(t.calls, expected);
  EXPECT_EQ(s->files.console().text(), "  Executing year    1\n");
  // With no day simulated the clock is left standing on the first day of the year.
  EXPECT_EQ(s->year_first_day, 200);
  EXPECT_EQ(s->day_of_year, 200);
}

TEST(YearDayLoop, OneDayRunsItsStepsInOrder) {
  auto s = small_basin();
  s->calendar_year = 2004;
  // The pass is cut to a single day, and the forecast start and the land use update fall on that
  // same day. The optional steps thus appear in one list together with the fixed ones.
  s->run_begin_day = 100;
  s->run_end_day = 100;
  s->run_forecast_year = 2004;
  s->run_forecast_day = 100;
  // Turns on the daily soil nutrient output, which otherwise does not appear among the calls.
  s->run_print_snu = 1;
  s->lup_update_month(1) = 4;
  s->lup_update_day_of_month(1) = 9;  // 9 April 2004 is day 100
  s->lup_update_year(1) = 2004;
  // Only HRU 2 mixes. Its entry stands between the two scheduler calls, which shows that one HRU
  // finishes its year end before the next begins, and that mixing comes before the scheduler call.
  s->hru_biomix(2) = 0.5f;
  Trace t;
  t.detail = true;
  step_through_years_and_days(*s, t.services());
  const std::vector<std::string> expected = {
      "reset_annual_state y2004 d0 l0 m0 p0",
      "write_annual_std_header y2004 d0 l0 m0 p0",
      "reset_daily_state y2004 d100 l100 m4 p4",
      "init_random_streams y2004 d100 l100 m4 p4",
      "set_daily_climate y2004 d100 l100 m4 p4",
      "apply_land_use_update y2004 d100 l100 m4 p4",
      "execute_routing_commands y2004 d100 l100 m4 p4",
      "write_daily_outputs y2004 d100 l100 m4 p4",
      "write_daily_soil_nutrients y2004 d100 l100 m4 p4",
      // The month close sees the next day's clock and the day just simulated.
      "close_month_summaries y2004 d101 l100 m4 p4",
      // The year end, one HRU after the other.
      "execute_due_operations hru1 flag1 y2004 d101 l101 m4 p4",
      "mix_soil_layers hru2 eff0.500000 y2004 d101 l101 m4 p4",
      "execute_due_operations hru2 flag1 y2004 d101 l101 m4 p4",
  };
  EXPECT_EQ(t.calls, expected);
  // The single update has been applied, so the pointer has moved from 1 to 2.
  EXPECT_EQ(s->lup_next_update, 2);
  EXPECT_EQ(s->forecast_on, 1);
  EXPECT_EQ(s->month_counter, 1);
  EXPECT_EQ(s->day30_index, 1);
  EXPECT_EQ(s->month_days_counted(4), 1);
  // The flag is raised only around the year-end work: the scheduler calls above saw 1, and it is
  // back at 0 when the pass returns.
  EXPECT_EQ(s->year_end_flag, 0);
}

TEST(YearDayLoop, KeepsTheMonthCounterDayRingAndCountedDays) {
  auto s = small_basin();
  s->calendar_year = 2003;
  s->run_years = 1;
  step_through_years_and_days(*s, LoopServices());
  EXPECT_EQ(s->month_counter, 12);
  // The index runs round a ring of 30 days: 365 days are 12 full turns, 360 days, and 5 more.
  EXPECT_EQ(s->day30_index, 365 % 30);
  const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(s->month_days_counted(m), days[m - 1]) << "month " << m;
  // After the last day the clock names the day after it, in the fallback month.
  EXPECT_EQ(s->day_loop_index, 366);
  EXPECT_EQ(s->prev_month, 12);
}

TEST(YearDayLoop, WarmUpYearsNeitherCountNorWriteButKeepTheDepositionSeriesInStep) {
  auto s = small_basin();
  s->calendar_year = 2001;
  s->run_years = 3;
  // 2001 and 2002 are warm-up years, so only the 365 days of 2003 may reach the daily outputs and
  // the month close.
  s->run_skip_years = 2;
  // The deposition series starts in November 2000: January 2001 is its third month.
  s->bsn_atmo_timestep = 1;
  s->atmo_first_year = 2000;
  s->atmo_first_month = 11;
  std::vector<int> january_index;  // the series position on each 1 January
  Trace t;
  t.daily = true;
  LoopServices sv = t.services();
  // Replaces the recording entry for the climate service. The position is read on day 1, before
  // any month of that year has been closed.
  sv.set_daily_climate = [&](State& st) {
    if (st.day_of_year == 1) january_index.push_back(st.atmo_month_index);
  };
  step_through_years_and_days(*s, sv);

  // Each year adds 12 to the position: 3, 15, 27. The month close is not called in the first two
  // years, so the loop itself has to step the index there.
  EXPECT_EQ(january_index, (std::vector<int>{3, 15, 27}));
  // The header is still written in all three years; skipping applies to the daily outputs and the
  // month close.
  EXPECT_EQ(t.count("write_annual_std_header"), 3);
  EXPECT_EQ(t.count("write_daily_outputs"), 365);
  EXPECT_EQ(t.count("close_month_summaries"), 365);
  EXPECT_EQ(t.count("write_daily_soil_nutrients"), 0);
  const int days_2003[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(s->month_days_counted(m), days_2003[m - 1]) << "month " << m;
  // The look-up runs once per run: a later pass goes on from where this one left the index.
  EXPECT_EQ(s->atmo_index_pending, 0);
  // The first pass left the calendar at 2004, so it is set back for the second. The series index
  // is deliberately not reset: it stands at 27 + 12 = 39, whereas a fresh look-up would give 3
  // again.
  s->calendar_year = 2001;
  january_index.clear();
  step_through_years_and_days(*s, sv);
  EXPECT_EQ(january_index.front(), 39);
}

TEST(YearDayLoop, DepositionLookUpStopsAfterAThousandMonths) {
  auto s = small_basin();
  s->bsn_atmo_timestep = 1;
  s->atmo_first_year = 2010;  // after the run: never reached
  s->atmo_first_month = 1;
  // Beginning on day 365 of the common year 2003 leaves one simulated day, enough to trigger the
  // look-up without running a whole year.
  s->run_begin_day = 365;
  step_through_years_and_days(*s, LoopServices());
  EXPECT_EQ(s->atmo_month_index, 1001);

  auto annual = small_basin();  // annual deposition: no look-up, the flag still clears
  annual->run_begin_day = 365;
  step_through_years_and_days(*annual, LoopServices());
  EXPECT_EQ(annual->atmo_month_index, 0);
  EXPECT_EQ(annual->atmo_index_pending, 0);
}

TEST(YearDayLoop, LandUseUpdatesApplyInNumberOrderOnTheirCalendarDates) {
  struct Update {
    // Month and day of month give the calendar date, while schedule_day is the day number in a
    // common year. In the second case type, applied holds the day of the year on which the service
    // is expected to run.
    int month, day_of_month, schedule_day, year;
  };
  struct Case {
    const char* what;
    int first_year;
    std::vector<Update> updates;
    std::vector<std::pair<int, int>> applied;  // (year, day of year)
  };
  // After February a leap year runs one day ahead of the schedule: day 60 is 1 March in a common
  // year and becomes day 61 in 2004. 29 February also carries schedule day 60 but stays on day 60,
  // so its month and day are needed to tell the two apart.
  const std::vector<Case> cases = {
      {"1 March of a leap year is its day 61", 2004, {{3, 1, 60, 2004}}, {{2004, 61}}},
      {"1 March of a common year is its day 60", 2003, {{3, 1, 60, 2003}}, {{2003, 60}}},
      {"29 February of a leap year", 2004, {{2, 29, 60, 2004}}, {{2004, 60}}},
      {"31 December of a leap year", 2004, {{12, 31, 365, 2004}}, {{2004, 366}}},
      {"a schedule of days only, in a leap year", 2004, {{0, 0, 60, 2004}}, {{2004, 61}}},
      {"two updates with the same date: the first only",
       2003,
       {{5, 1, 121, 2003}, {5, 1, 121, 2003}, {6, 1, 152, 2003}},
       {{2003, 121}}},
      {"an update whose date has passed stops the schedule",
       2003,
       {{5, 1, 121, 2003}, {4, 1, 91, 2003}, {6, 1, 152, 2003}},
       {{2003, 121}}},
      {"updates in a later year", 2003, {{1, 10, 10, 2003}, {1, 10, 10, 2004}}, {{2003, 10}, {2004, 10}}},
      {"month 0: never applied", 2003, {{0, 0, 0, 2003}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = small_basin();
    s->calendar_year = c.first_year;
    // Two years are run so that an update of the second year can apply, and so that an entry whose
    // date has passed gets a chance to match wrongly in the next year.
    s->run_years = 2;
    for (std::size_t k = 0; k < c.updates.size(); ++k) {
      // The schedule tables are numbered from 1, the case vector from 0.
      const int n = static_cast<int>(k) + 1;
      s->lup_update_month(n) = c.updates[k].month;
      s->lup_update_day_of_month(n) = c.updates[k].day_of_month;
      s->lup_update_day(n) = c.updates[k].schedule_day;
      s->lup_update_year(n) = c.updates[k].year;
    }
    std::vector<std::pair<int, int>> applied;
    LoopServices sv;
    sv.apply_land_use_update = [&](State& st) {
      // While the service runs, the pointer still names the update being applied; it advances
      // afterwards. In the first call nothing has been applied yet and the pointer is 1.
      EXPECT_EQ(st.lup_next_update, static_cast<int>(applied.size()) + 1);
      applied.push_back({st.calendar_year, st.day_of_year});
    };
    step_through_years_and_days(*s, sv);
    EXPECT_EQ(applied, c.applied);
    // The pointer ends on the first update not applied. An entry whose date has passed is not
    // skipped, so it also holds back the entries behind it: in the case of the passed date the
    // pointer stops at 2 and June is not reached.
    EXPECT_EQ(s->lup_next_update, static_cast<int>(c.applied.size()) + 1);
  }
}

TEST(YearDayLoop, NoUpdateIsLookedUpPastTheEndOfTheSchedule) {
  auto s = small_basin();
  s->lup_next_update = s->lup_update_day.upper(1) + 1;
  int calls = 0;
  LoopServices sv;
  sv.apply_land_use_update = [&](State&) { ++calls; };
  step_through_years_and_days(*s, sv);  // a look-up past the tables would fail the bounds check
  EXPECT_EQ(calls, 0);
}

// Region statistics that tell the region, month and row apart.
float stat(int table, int month, int row, int region) { return table * 1000 + region * 100 + month + row * 0.01f; }

TEST(YearDayLoop, TheForecastSwitchCopiesEachSubbasinsRegionStatistics) {
  auto s = small_basin();
  s->calendar_year = 2003;
  s->run_forecast_year = 2003;
  s->run_forecast_day = 40;
  s->run_forecast_file = "fcst.dat";
  // The reseeding adds the pass number to the seed code, 5 + 2 = 7, so a second pass is used here
  // to make the sum tell the two parts apart.
  s->pass_number = 2;
  s->run_random_cycles = 5;
  s->sub_forecast_region(1) = 2;
  s->sub_forecast_region(2) = 0;  // below 1: region 1
  for (int r = 1; r <= 2; ++r)
    for (int m = 1; m <= 12; ++m) {
      s->wgn_fc_tmp_mx_mean(m, r) = stat(1, m, 0, r);
      s->wgn_fc_tmp_mn_mean(m, r) = stat(2, m, 0, r);
      s->wgn_fc_tmp_mx_sd(m, r) = stat(3, m, 0, r);
      s->wgn_fc_tmp_mn_sd(m, r) = stat(4, m, 0, r);
      for (int row = 1; row <= 3; ++row) {
        s->wgn_fc_precip_dist(m, row, r) = stat(5, m, row, r);
        s->wgn_fc_wet_probs(row, m, r) = stat(6, m, row, r);
      }
    }
  // Marks the third row with a value the region tables do not contain. Those tables are filled in
  // row 3 too, so a copy that ran one row too far would overwrite the mark.
  for (int k = 1; k <= 2; ++k)
    for (int m = 1; m <= 12; ++m) s->wgn_wet_probs(3, m, k) = -1.0f;

  std::vector<int> sources_on_day_40;
  int seed_code_at_reseed = 0;
  LoopServices sv;
  // Read inside the service, because the new seed code has to be in place before the streams are
  // drawn up from it.
  sv.init_random_streams = [&](State& st) { seed_code_at_reseed = st.run_random_cycles; };
  sv.set_daily_climate = [&](State& st) {
    // The switch must not happen a day early. On day 40 it comes before the climate service, which
    // therefore already sees the changed sources.
    if (st.day_of_year == 39) {
      EXPECT_EQ(st.forecast_on, 0);
    }
    if (st.day_of_year == 40)
      sources_on_day_40 = {st.run_precip_source, st.run_tmp_source, st.run_humidity_source, st.run_solar_source,
                           st.run_wind_source};
  };
  step_through_years_and_days(*s, sv);

  EXPECT_EQ(sources_on_day_40, (std::vector<int>{2, 2, 2, 2, 2}));
  EXPECT_EQ(s->forecast_on, 1);
  EXPECT_EQ(seed_code_at_reseed, 7);  // the pass number is added
  EXPECT_EQ(s->run_random_cycles, 7);
  // Entry 0 is a filler, as subbasins count from 1. Subbasin 1 reads region 2, and subbasin 2
  // falls back to region 1.
  const int region_of[3] = {0, 2, 1};
  for (int k = 1; k <= 2; ++k)
    for (int m = 1; m <= 12; ++m) {
      const int r = region_of[k];
      EXPECT_EQ(s->wgn_tmp_mx_mean(m, k), stat(1, m, 0, r));
      EXPECT_EQ(s->wgn_tmp_mn_mean(m, k), stat(2, m, 0, r));
      EXPECT_EQ(s->wgn_tmp_mx_sd(m, k), stat(3, m, 0, r));
      EXPECT_EQ(s->wgn_tmp_mn_sd(m, k), stat(4, m, 0, r));
      for (int row = 1; row <= 3; ++row) EXPECT_EQ(s->wgn_precip_dist(m, row, k), stat(5, m, row, r));
      for (int row = 1; row <= 2; ++row) EXPECT_EQ(s->wgn_wet_probs(row, m, k), stat(6, m, row, r));
      EXPECT_EQ(s->wgn_wet_probs(3, m, k), -1.0f);  // the wet-day fraction stays
    }
}

TEST(YearDayLoop, AForecastRegionOutsideTheTablesIsAnInputErrorBeforeThePass) {
  auto s = small_basin();
  s->run_forecast_year = 2003;
  // The forecast would begin on day 40 only. The zero day count at the end shows that the region
  // is checked before the pass starts, not when the switch happens.
  s->run_forecast_day = 40;
  s->run_forecast_file = "fcst.dat";
  s->sub_forecast_region(2) = 3;  // the tables hold 2 regions
  int days = 0;
  LoopServices sv;
  sv.execute_routing_commands = [&](State&) { ++days; };
  try {
    step_through_years_and_days(*s, sv);
    // FAIL ends the test at once, so the checks after the catch block run only if the error was
    // thrown.
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "fcst.dat");
    // The blanks around the number keep a 3 inside a longer number from passing as a match.
    EXPECT_NE(e.message().find(" 3 "), std::string::npos) << e.message();
  }
  EXPECT_EQ(days, 0);
  EXPECT_EQ(s->files.console().text(), "");
}

TEST(YearDayLoop, ADayBeyondTheLengthOfItsYearIsAnInputErrorOfFileCio) {
  struct Case {
    const char* what;
    int first_year, years, begin, end, line;
  };
  // The begin day is held against the length of the first year and the end day against that of the
  // last. In the second case 366 would fit 2004 but not 2005; in the fourth it would fit 2004, yet
  // the run begins in 2003. The last column is the input line named by the error: 10 for the begin
  // day, 11 for the end day.
  const std::vector<Case> cases = {
      {"end day 366 of a common last year", 2003, 1, 0, 366, 11},
      {"end day 366 of a common last year after a leap year", 2004, 2, 0, 366, 11},
      {"end day 367 of a leap year", 2004, 1, 0, 367, 11},
      {"begin day 366 of a common first year", 2003, 2, 366, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = small_basin();
    s->calendar_year = c.first_year;
    s->run_years = c.years;
    s->run_begin_day = c.begin;
    s->run_end_day = c.end;
    try {
      step_through_years_and_days(*s, LoopServices());
      // ADD_FAILURE does not leave the test, so the remaining cases are still checked.
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "file.cio");
      EXPECT_EQ(e.line(), c.line);
      // Each case sets only one of the two days, and the message has to name that one.
      EXPECT_NE(e.message().find(std::to_string(c.begin > 0 ? c.begin : c.end)), std::string::npos);
    }
    EXPECT_EQ(s->files.console().text(), "");
  }
}

TEST(YearDayLoop, YearEndStepsOfEachHru) {
  auto s = small_basin();
  s->calendar_year = 2003;
  s->run_years = 2;
  // A begin day not later than 180 keeps the closing of the schedules at the year end.
  s->run_begin_day = 100;
  // HRU 1: a tree one year short of maturity, a schedule whose closing entry is code 17.
  s->hru_plant_id(1) = 3;
  s->plt_class(3) = 7;
  s->plt_tree_years_to_maturity(3) = 5;
  s->hru_tree_age_yr(1) = 4;
  // The first index is the row and the second the HRU. Row 3 is the position set for HRU 1 below,
  // so its first year end finds code 17 there.
  s->ops_code(3, 1) = 17;
  s->hru_next_op(1) = 3;
  // HRU 2: a crop, not a tree; its pointer stands before the last entry.
  s->hru_plant_id(2) = 2;
  s->plt_class(2) = 5;
  s->plt_tree_years_to_maturity(2) = 5;
  s->hru_tree_age_yr(2) = 4;
  s->hru_next_op(2) = 2;
  s->hru_biomix(2) = 0.001f;  // not above the threshold: no mixing
  s->hru_auto_n_target(1) = 100.0f;
  s->hru_harvest_n_target(1) = 130.0f;
  s->hru_ops_year_done(1) = 1;
  s->hru_ops_year_done(2) = 1;
  s->phubase(1) = 0.7f;
  Trace t;
  t.daily = false;
  std::vector<int> flags_at_call;
  LoopServices sv = t.services();
  // The recorder is copied out before the entry is replaced, so the new function can call it and
  // then add the flag it sees.
  auto record = sv.execute_due_operations;
  sv.execute_due_operations = [&](State& st) {
    record(st);
    flags_at_call.push_back(st.hru_ops_year_done(st.current_hru));
  };
  step_through_years_and_days(*s, sv);

  // Year 1: code 17 at HRU 1's position, so only HRU 2 calls the scheduler (its flag was
  // cleared by HRU 1's step); year 2: HRU 1's pointer wrapped to 1.
  EXPECT_EQ(t.count("mix_soil_layers"), 0);
  EXPECT_EQ(t.count("execute_due_operations hru1"), 1);
  EXPECT_EQ(t.count("execute_due_operations hru2"), 2);
  // Three calls: HRU 2 in the first year, then both HRUs in the second. Each sees its own flag at
  // 0, although both started at 1.
  EXPECT_EQ(flags_at_call, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(s->hru_next_op(1), 2);  // 3 -> wraps to 1 -> 2
  EXPECT_EQ(s->hru_next_op(2), 1);  // 2 -> 3 -> wraps to 1
  EXPECT_EQ(s->hru_tree_age_yr(1), 5);  // capped at maturity
  EXPECT_EQ(s->hru_tree_age_yr(2), 4);
  // Running mean over the year index: (100 x 1 + 130) / 2 = 115, then (115 x 2 + 130) / 3 = 120.
  EXPECT_FLOAT_EQ(s->hru_auto_n_target(1), 120.0f);
  EXPECT_EQ(s->phubase(1), 0.0f);
  EXPECT_EQ(s->hru_ops_year_done(1), 0);
  EXPECT_EQ(s->hru_ops_year_done(2), 0);
}

TEST(YearDayLoop, APositionOutsideTheOperationTableGetsNoSchedulerCall) {
  // The schedule length is 3 in all cases, so the pointer advances whether or not its row exists:
  // 1 to 2, 2 to 3, and 5 to 6, which is past the length and wraps to 1. Only the position inside
  // the table leads to a call, even though its row holds no operation.
  const struct {
    const char* what;
    int rows;  // operation rows per HRU
    int next;  // HRU 1's position
    int calls, next_after;
  } cases[] = {
      {"no operation rows read anywhere", 0, 1, 0, 2},
      {"a position past the rows", 4, 5, 0, 1},
      {"position 0", 4, 0, 0, 1},
      {"a row without an operation", 4, 2, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = small_basin(c.rows);
    // Limits the year end to HRU 1, so the total number of scheduler calls is that of this HRU.
    s->hru_total = 1;
    s->hru_next_op(1) = c.next;
    s->phubase(1) = 0.4f;
    Trace t;
    t.daily = false;
    step_through_years_and_days(*s, t.services());
    EXPECT_EQ(t.count("execute_due_operations"), c.calls);
    // The closing step itself still runs.
    EXPECT_EQ(s->hru_next_op(1), c.next_after);
    EXPECT_EQ(s->phubase(1), 0.0f);
  }
}

// Each closing step leaves every year-skip flag at 0, so within the loop over the HRUs
// only the first HRU's scheduler call sees a flag left from the year; a flag a scheduler
// call sets is gone after its HRU's step.
TEST(YearDayLoop, YearSkipFlagsAtEachSchedulerCallOfTheYearEnd) {
  auto s = small_basin();
  s->hru_ops_year_done(1) = 1;
  s->hru_ops_year_done(2) = 1;
  std::vector<std::string> seen;
  LoopServices sv;
  // The emptied services keep their default daily and yearly work out of the test, leaving the
  // flags to the values set above, the scheduler stub and the loop.
  sv.reset_daily_state = [](State&) {};
  sv.set_daily_climate = [](State&) {};
  sv.execute_routing_commands = [](State&) {};
  sv.write_daily_outputs = [](State&) {};
  sv.close_month_summaries = [](State&) {};
  sv.write_annual_std_header = [](State&) {};
  sv.execute_due_operations = [&](State& st) {
    const int j = st.current_hru;
    // With HRUs 1 and 2, 3 - j is the other one.
    seen.push_back("hru" + std::to_string(j) + " own" + std::to_string(st.hru_ops_year_done(j)) + " other" +
                   std::to_string(st.hru_ops_year_done(3 - j)));
    st.hru_ops_year_done(j) = 1;  // as a code-17 operation performed at the year end
  };
  step_through_years_and_days(*s, sv);
  // HRU 2 sees 0 for both flags although the stub set HRU 1's flag to 1 a moment before: the
  // closing step of HRU 1 came in between.
  EXPECT_EQ(seen, (std::vector<std::string>{"hru1 own1 other1", "hru2 own0 other0"}));
  EXPECT_EQ(s->hru_ops_year_done(1), 0);
  EXPECT_EQ(s->hru_ops_year_done(2), 0);
}

TEST(YearDayLoop, ARunFromTheSecondHalfOfTheYearClosesSouthernSchedulesOnDay180) {
  auto s = small_basin();
  s->calendar_year = 2003;
  s->run_years = 2;
  // Past day 180, so schedules are not closed at the year end. The first year starts after day 180
  // and has no closing; the second passes it once, and only for the southern HRU, between the
  // routing commands and the daily outputs.
  s->run_begin_day = 181;
  s->run_end_day = 181;
  s->sub_lat(1) = 45.0f;
  s->sub_lat(2) = -30.0f;  // HRU 2 lies south
  s->hru_biomix(1) = 0.3f;
  Trace t;
  t.detail = true;
  // The window shows the days around the closing and hides the rest of 2003, which still runs to
  // day 365.
  t.first_day = 179;
  t.last_day = 181;
  LoopServices sv = t.services();
  // Putting back the default keeps the daily reset working while dropping its entries from the
  // list. The two services after it are emptied for the same short list.
  sv.reset_daily_state = LoopServices().reset_daily_state;
  sv.set_daily_climate = [](State&) {};
  sv.close_month_summaries = [](State&) {};
  step_through_years_and_days(*s, sv);
  const std::vector<std::string> expected = {
      "reset_annual_state y2003 d0 l0 m0 p0",
      "write_annual_std_header y2003 d0 l0 m0 p0",
      "execute_routing_commands y2003 d181 l181 m6 p6",
      "write_daily_outputs y2003 d181 l181 m6 p6",
      "mix_soil_layers hru1 eff0.300000 y2003 d366 l366 m1 p12",
      "reset_annual_state y2004 d366 l366 m1 p12",
      "write_annual_std_header y2004 d366 l366 m1 p12",
      "execute_routing_commands y2004 d179 l179 m6 p6",
      "write_daily_outputs y2004 d179 l179 m6 p6",
      "execute_routing_commands y2004 d180 l180 m6 p6",
      "execute_due_operations hru2 flag1 y2004 d180 l180 m6 p6",
      "write_daily_outputs y2004 d180 l180 m6 p6",
      "execute_routing_commands y2004 d181 l181 m6 p6",
      "write_daily_outputs y2004 d181 l181 m6 p6",
      "mix_soil_layers hru1 eff0.300000 y2004 d182 l182 m6 p6",
  };
  EXPECT_EQ(t.calls, expected);
}

// The yearly header block as the watershed summary file shows it, built column by column.
std::string header_block(const std::string& id, const std::string& title, int year) {
  // Pads the line with blanks up to the column, counted from 1, then appends. Calls must go from
  // left to right, because text is not placed over what the line already holds. For example, after
  // "UNIT" at column 1, column 41 first fills the line to 40 characters.
  auto place = [](std::string& line, int col, const std::string& text) {
    if (line.size() < static_cast<std::size_t>(col - 1)) line.resize(col - 1, ' ');
    line += text;
  };
  std::string l1, l2, l3;
  place(l1, 1, "UNIT");
  place(l1, 41, "PERCO");
  place(l1, 50, "TILE");
  place(l1, 81, "WATER");
  place(l1, 91, "SED");
  for (int c : {99, 107, 115, 123}) place(l1, c, "NO3");
  place(l1, 134, "N");
  place(l1, 142, "P");
  place(l1, 150, "P");
  const std::vector<std::pair<int, std::string>> second = {
      {1, "TIME"},     {10, "PREC"},     {18, "SURQ"},     {26, "LATQ"},     {35, "GWQ"},
      {42, "LATE"},    {53, "Q"},        {59, "SW"},       {68, "ET"},       {75, "PET"},
      {81, "YIELD"},   {89, "YIELD"},    {98, "SURQ"},     {106, "LATQ"},    {114, "PERC"},
      {122, "CROP"},   {128, "ORGANIC"}, {136, "SOLUBLE"}, {144, "ORGANIC"}, {152, "TILENO3"}};
  for (const auto& [c, text] : second) place(l2, c, text);
  for (int c : {10, 18, 26, 34, 42, 50, 58, 66, 74, 82, 90}) place(l3, c, "(mm)");
  place(l3, 97, "------------------(kg nutrient/ha)--------------------");
  place(l3, 152, "(kg/ha)");
  std::string year_text = std::to_string(year);
  // Right-aligns the year in four places, so 7 becomes three blanks and a 7. The year must not
  // have more than four digits.
  year_text.insert(0, 4 - year_text.size(), ' ');
  // The caller passes the identification already padded to 80 characters and a title of 240, which
  // is cut here into three lines of 80.
  return "1\n    " + id + "\n\n    " + title.substr(0, 80) + "\n    " + title.substr(80, 80) + "\n    " +
         title.substr(160, 80) + "\nAnnual Summary for Watershed in year " + year_text + " of simulation\n\n" + l1 +
         "\n" + l2 + "\n" + l3 + "\n";
}

TEST(AnnualStdHeader, WritesTheYearlyHeaderBlockByteForByte) {
  auto s = small_basin();
  TextOutput& out = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
  s->program_id = "ZELM Dec 3 2012    VER 2012/Rev 583";
  std::string title;
  // Repeating the alphabet gives neighbouring characters different values, so a cut one place off
  // the 80-character boundary changes the expected text.
  for (int k = 0; k < 240; ++k) title.push_back(static_cast<char>('A' + k % 26));
  // Ten characters replace ten, so the length stays 240. They cover positions 75 to 84: "gap" ends
  // the first title line and five blanks open the second, which shows that blanks at a line break
  // are kept.
  title.replace(75, 10, "  gap     ");
  s->run_title = title;
  s->year_index = 7;
  write_annual_std_header(*s);
  // The identification has 35 characters and fills its 80-character field with 45 blanks.
  const std::string id = std::string("ZELM Dec 3 2012    VER 2012/Rev 583") + std::string(45, ' ');
  EXPECT_EQ(out.text(), header_block(id, title, 7));
}

TEST(AnnualStdHeader, GoesToTheSummaryFileOfThePass) {
  struct Case {
    int pass, variant;
    bool first, second;
  };
  // The first pass writes to the first file whatever the variant. The second file is written only
  // in pass 2 with variant 1, and in the last two cases both files stay empty although they are
  // open.
  const std::vector<Case> cases = {
      {1, 0, true, false}, {1, 1, true, false}, {2, 1, false, true}, {2, 0, false, false}, {3, 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pass " + std::to_string(c.pass) + " variant " + std::to_string(c.variant));
    auto s = small_basin();
    TextOutput& first = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
    TextOutput& second = s->files.open_memory_output(FileRole::output2_std, 0, "output2.std");
    s->pass_number = c.pass;
    s->run_variant = c.variant;
    s->year_index = 1;
    write_annual_std_header(*s);
    EXPECT_EQ(!first.text().empty(), c.first);
    EXPECT_EQ(!second.text().empty(), c.second);
  }
  auto closed = small_basin();  // no summary file open: nothing is written, nothing fails
  closed->year_index = 1;
  write_annual_std_header(*closed);
  EXPECT_EQ(closed->files.find_output(FileRole::output_std), nullptr);
}

TEST(AnnualStdHeader, EveryYearOfThePassWritesItsBlockWarmUpYearsIncluded) {
  auto s = small_basin();
  TextOutput& out = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
  s->run_years = 3;
  s->run_skip_years = 2;
  // Shortens the first year to one day; the block depends on the year being run, not on its number
  // of days.
  s->run_begin_day = 365;
  step_through_years_and_days(*s);
  // Neither text is set in the store, so both fields are expected as blanks at their full width.
  const std::string id(80, ' ');
  const std::string title(240, ' ');
  // The blocks carry the year index 1 to 3, not the calendar years from 2003 on.
  EXPECT_EQ(out.text(), header_block(id, title, 1) + header_block(id, title, 2) + header_block(id, title, 3));
}

}  // namespace
}  // namespace zelm
