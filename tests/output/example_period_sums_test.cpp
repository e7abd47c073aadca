// The example basin's monthly and annual HRU, subbasin and reach records against its daily
// ones: one run prints the days, another the months and years, and every period value must
// be the sum (or mean, or last value, by its column's kind) of the printed days of its period
// within the rounding of the printed digits, and the average year the mean of the two years.
// A state column's period value is the state at the period's end: the last printed day plus
// what reached that state later in the day.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../support/example_basin.hpp"
#include "../support/printed_number.hpp"
#include "../support/test_directory.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

using testing::parse_printed;
using testing::Printed;

enum class Kind { sum, mean, last, max, zero_in_periods, skip };

// One kind of result file: how to find its records, their entity, period field and values.
struct Layout {
  const char* file;
  bool (*is_record)(const std::string&);
  std::size_t entity_at, entity_width, period_at, period_width;
  std::vector<Kind> kinds;  // by column, from 1
  // Start (from 0) and width of the field of value position k, daily and period records.
  std::size_t (*value_at)(int k, bool daily);
  int (*value_width)(int k, bool daily);
};

// The kinds of the HRU columns: sums of days unless listed.
std::vector<Kind> hru_kinds(bool annual) {
  std::vector<Kind> k(79, Kind::sum);
  k[0] = Kind::skip;
  for (int c : {7, 23, 24, 25, 26, 27, 28}) k[static_cast<std::size_t>(c)] = Kind::mean;
  for (int c : {8, 15, 16, 69, 71, 72, 73}) k[static_cast<std::size_t>(c)] = Kind::last;
  k[70] = Kind::zero_in_periods;
  // A month shows the plant as it stands and the yield it would give; a year its harvested
  // biomass, its largest leaf area and its harvested yield.
  k[64] = annual ? Kind::skip : Kind::last;
  k[65] = annual ? Kind::max : Kind::last;
  k[66] = annual ? Kind::sum : Kind::skip;
  return k;
}

std::vector<Kind> sub_kinds() {
  std::vector<Kind> k(23, Kind::sum);
  k[0] = Kind::skip;
  k[5] = Kind::last;
  for (int c : {19, 20, 21}) k[static_cast<std::size_t>(c)] = Kind::zero_in_periods;
  return k;
}

std::vector<Kind> rch_kinds() {
  std::vector<Kind> k(46, Kind::sum);
  k[0] = Kind::skip;
  for (int c : {1, 2, 3, 4, 7}) k[static_cast<std::size_t>(c)] = Kind::mean;
  k[37] = Kind::last;
  k[45] = Kind::zero_in_periods;
  return k;
}

bool all_digits(const std::string& l, std::size_t from, std::size_t to) {
  if (l.size() < to) return false;
  for (std::size_t k = from; k < to; ++k)
    if (l[k] != ' ' && (l[k] < '0' || l[k] > '9')) return false;
  return true;
}

Layout hru_layout(bool annual) {
  return {"output.hru",
          [](const std::string& l) { return l.size() > 44 && all_digits(l, 10, 19) && l[10] != ' '; },
          4,
          5,
          30,
          4,
          hru_kinds(annual),
          [](int k, bool) -> std::size_t {
            if (k <= 66) return 44 + 10 * static_cast<std::size_t>(k - 1);
            if (k <= 68) return 704 + 11 * static_cast<std::size_t>(k - 67) + 1;
            return 726 + 10 * static_cast<std::size_t>(k - 69);
          },
          [](int, bool) { return 10; }};
}

Layout sub_layout() {
  return {"output.sub",
          [](const std::string& l) { return l.rfind("BIGSUB", 0) == 0; },
          6,
          4,
          20,
          4,
          sub_kinds(),
          [](int k, bool) -> std::size_t {
            if (k <= 18) return 34 + 10 * static_cast<std::size_t>(k - 1);
            if (k == 19) return 215;
            return 225 + 10 * static_cast<std::size_t>(k - 20);
          },
          [](int, bool) { return 10; }};
}

Layout rch_layout() {
  return {"output.rch",
          [](const std::string& l) { return l.rfind("REACH ", 0) == 0; },
          6,
          4,
          20,
          5,
          rch_kinds(),
          [](int k, bool) -> std::size_t { return 37 + 12 * static_cast<std::size_t>(k - 1); },
          [](int, bool) { return 12; }};
}

// Sums of the printed days of one entity and period (month 0: the whole year).
struct DaySums {
  int days = 0, last_day = 0;
  std::vector<double> sum, half, last, last_half, max;
};

using Key = std::tuple<int, int, int>;  // entity, year, month

// Water that reaches a state column of an entity on a day after that day's record is printed,
// so that the state at the end of the period (which its record shows) holds it and the last
// printed day does not: by (entity, column, year, day), with its rounding.
using LateKey = std::tuple<int, int, int, int>;
using LateAdditions = std::map<LateKey, Printed>;

std::vector<std::string> records(const fs::path& file, const Layout& f) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);)
    if (f.is_record(l)) out.push_back(l);
  return out;
}

int month_of(int day) {  // 2002 and 2003 have 365 days
  static const int ends[] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  for (int m = 0; m < 12; ++m)
    if (day <= ends[m]) return m + 1;
  return 0;
}

std::map<Key, DaySums> day_sums(const fs::path& file, const Layout& f, int columns) {
  std::map<Key, DaySums> out;
  std::map<int, int> year, last_day;
  for (const std::string& l : records(file, f)) {
    const int entity = std::stoi(l.substr(f.entity_at, f.entity_width));
    const int day = std::stoi(l.substr(f.period_at, f.period_width));
    if (!year.count(entity)) year[entity] = 2002;
    if (day < last_day[entity]) ++year[entity];
    last_day[entity] = day;
    for (int month : {month_of(day), 0}) {
      DaySums& d = out[{entity, year[entity], month}];
      if (d.sum.empty()) {
        for (auto* v : {&d.sum, &d.half, &d.last, &d.last_half}) v->assign(static_cast<std::size_t>(columns) + 1, 0.0);
        d.max.assign(static_cast<std::size_t>(columns) + 1, -1e30);
      }
      ++d.days;
      for (int k = 1; k <= columns; ++k) {
        const auto c = static_cast<std::size_t>(k);
        const Printed p = parse_printed(l.substr(f.value_at(k, true), static_cast<std::size_t>(f.value_width(k, true))));
        d.sum[c] += p.value;
        d.half[c] += p.half_unit;
        d.last[c] = p.value;
        d.last_half[c] = p.half_unit;
        d.max[c] = std::max(d.max[c], p.value);
      }
      d.last_day = day;
    }
  }
  return out;
}

// Runs the example basin under a print code in a directory of its own.
void run_example(const fs::path& dir, int print_code) {
  testing::copy_example_basin(dir);
  testing::set_input_value(dir / "file.cio", 59, "print frequency", std::to_string(print_code));
  if (::testing::Test::HasFatalFailure()) return;
  testing::run_example_basin(dir);
}

// The average year's record of an entity: the mean of its two years' records in the columns
// that the years sum (and in the mean columns too when `means_average` says so: the years'
// means, not the days', are what the run averages).
int compare_average_year(const std::string& l, const Layout& f, int columns, const std::vector<Printed>& years,
                         bool means_average) {
  int compared = 0;
  for (int k = 1; k <= columns; ++k) {
    const auto c = static_cast<std::size_t>(k);
    const Kind kind = f.kinds[c];
    if (!(kind == Kind::sum || kind == Kind::max || kind == Kind::zero_in_periods || (means_average && kind == Kind::mean)))
      continue;
    const Printed v = parse_printed(l.substr(f.value_at(k, false), static_cast<std::size_t>(f.value_width(k, false))));
    const double expected = years[c].value / 2.0;
    EXPECT_NEAR(v.value, expected, v.half_unit + years[c].half_unit / 2.0 + 1e-5 * std::abs(expected))
        << f.file << " average year, column " << k << ": " << l.substr(0, 30);
    ++compared;
  }
  return compared;
}

// Compares the period records of `periods` with the days of `days`; returns the number of
// values compared.
int compare(const fs::path& days, const fs::path& periods, const Layout& monthly, const Layout& annual,
            int columns, bool means_average, const LateAdditions& late = {}) {
  const auto sums = day_sums(days / monthly.file, monthly, columns);
  int compared = 0, months = 0, years = 0, averages = 0;
  std::map<int, int> year;
  std::map<int, std::vector<Printed>> year_sums;  // the annual records' values added up
  std::map<std::size_t, int> lengths;
  for (const std::string& l : records(periods / monthly.file, monthly)) {
    ++lengths[l.size()];
    const std::string field = l.substr(monthly.period_at, monthly.period_width);
    const int entity = std::stoi(l.substr(monthly.entity_at, monthly.entity_width));
    if (field.find('.') != std::string::npos) {  // the average year, after both years
      EXPECT_EQ(std::stod(field), 2.0);
      EXPECT_EQ(year[entity], 2004);
      ++averages;
      compared += compare_average_year(l, annual, columns, year_sums[entity], means_average);
      continue;
    }
    const int p = std::stoi(field);
    if (!year.count(entity)) year[entity] = 2002;
    const bool is_year = p > 12;
    const Layout& f = is_year ? annual : monthly;
    if (is_year) {
      EXPECT_EQ(p, year[entity]);
      ++years;
    } else {
      ++months;
    }
    const Key key{entity, year[entity], is_year ? 0 : p};
    if (is_year) {
      ++year[entity];
      std::vector<Printed>& y = year_sums[entity];
      y.resize(static_cast<std::size_t>(columns) + 1);
      for (int k = 1; k <= columns; ++k) {
        const Printed v = parse_printed(l.substr(f.value_at(k, false), static_cast<std::size_t>(f.value_width(k, false))));
        y[static_cast<std::size_t>(k)].value += v.value;
        y[static_cast<std::size_t>(k)].half_unit += v.half_unit;
      }
    }
    const auto found = sums.find(key);
    if (found == sums.end()) {
      ADD_FAILURE() << monthly.file << ": no days for entity " << entity << ", period " << p;
      continue;
    }
    const DaySums& d = found->second;
    for (int k = 1; k <= columns; ++k) {
      const auto c = static_cast<std::size_t>(k);
      const Printed v = parse_printed(l.substr(f.value_at(k, false), static_cast<std::size_t>(f.value_width(k, false))));
      double expected = 0.0, tolerance = v.half_unit;
      switch (f.kinds[c]) {
        case Kind::skip:
          continue;
        case Kind::sum:
          expected = d.sum[c];
          tolerance += d.half[c];
          break;
        case Kind::mean:
          expected = d.sum[c] / d.days;
          tolerance += d.half[c] / d.days;
          break;
        case Kind::last: {
          expected = d.last[c];
          tolerance += d.last_half[c];
          const auto added = late.find({entity, k, std::get<1>(key), d.last_day});
          if (added != late.end()) {
            expected += added->second.value;
            tolerance += added->second.half_unit;
          }
          break;
        }
        case Kind::max:
          expected = d.max[c];
          tolerance += d.half[c] / d.days;
          break;
        case Kind::zero_in_periods:
          expected = 0.0;
          break;
      }
      tolerance += 1e-5 * std::abs(expected);  // single-precision sums of the run itself
      ++compared;
      EXPECT_NEAR(v.value, expected, tolerance)
          << monthly.file << " entity " << entity << (is_year ? " year " : " month ") << p << " of "
          << std::get<1>(key) << ", column " << k;
    }
  }
  EXPECT_EQ(lengths.size(), 1u) << monthly.file << ": period records of different lengths";
  EXPECT_EQ(years, 2 * static_cast<int>(year.size())) << monthly.file;
  EXPECT_EQ(months, 24 * static_cast<int>(year.size())) << monthly.file;
  EXPECT_EQ(averages, static_cast<int>(year.size())) << monthly.file;
  return compared;
}

// The reservoir's seepage recharges the shallow aquifers under its subbasin when the routing
// reaches it, after the subbasin's HRUs have printed their day: the same depth under each HRU,
// the day's seepage over the subbasin's area. Read from the daily reservoir and HRU records.
LateAdditions reservoir_seepage_after_the_hru_records(const fs::path& days, int reservoir_subbasin) {
  constexpr int shallow_aquifer_column = 15;
  const Layout hru = hru_layout(false);
  std::map<int, bool> in_subbasin;
  double area_km2 = 0.0;
  for (const std::string& l : records(days / hru.file, hru)) {
    const int entity = std::stoi(l.substr(hru.entity_at, hru.entity_width));
    if (in_subbasin.count(entity) || std::stoi(l.substr(19, 5)) != reservoir_subbasin) {
      in_subbasin.emplace(entity, false);
      continue;
    }
    in_subbasin[entity] = true;
    area_km2 += std::stod(l.substr(34, 10));
  }
  LateAdditions out;
  EXPECT_GT(area_km2, 0.0);
  if (area_km2 <= 0.0) return out;
  const double m3_per_mm = area_km2 * 1000.0;
  std::ifstream in(days / "output.rsv");
  int year = 2002, last_day = 0, lines = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("RES ", 0) != 0 || l.size() < 91) continue;
    ++lines;
    const int day = std::stoi(l.substr(15, 4));
    if (day < last_day) ++year;
    last_day = day;
    const Printed seepage = parse_printed(l.substr(79, 12));  // m3
    const Printed depth{seepage.value / m3_per_mm, seepage.half_unit / m3_per_mm};  // mm
    for (const auto& [entity, inside] : in_subbasin)
      if (inside) out[{entity, shallow_aquifer_column, year, day}] = depth;
  }
  EXPECT_EQ(lines, 2 * 365) << "daily reservoir records";
  return out;
}

TEST(ExamplePeriodSums, MonthsAndYearsOfTheResultFilesAreTheirDays) {
  testing::TestDirectory dir("example_period_sums");
  const fs::path days = dir.path() / "daily", periods = dir.path() / "monthly";
  fs::create_directories(days);
  fs::create_directories(periods);
  run_example(days, 1);
  run_example(periods, 0);
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("HRU records");
    // The example's one reservoir lies in subbasin 3.
    const LateAdditions seepage = reservoir_seepage_after_the_hru_records(days, 3);
    EXPECT_EQ(compare(days, periods, hru_layout(false), hru_layout(true), 78, false, seepage), 7 * (26 * 77 + 63));
  }
  {
    SCOPED_TRACE("subbasin records");
    EXPECT_EQ(compare(days, periods, sub_layout(), sub_layout(), 22, true), 3 * (26 * 22 + 21));
  }
  {
    SCOPED_TRACE("reach records");
    EXPECT_EQ(compare(days, periods, rch_layout(), rch_layout(), 45, true), 3 * (26 * 45 + 44));
  }
  // Every daily record of a file has one length.
  for (const Layout& f : {hru_layout(false), sub_layout(), rch_layout()}) {
    std::map<std::size_t, int> lengths;
    for (const std::string& l : records(days / f.file, f)) ++lengths[l.size()];
    EXPECT_EQ(lengths.size(), 1u) << f.file << ": daily records of different lengths";
  }
}

}  // namespace
}  // namespace zelm
