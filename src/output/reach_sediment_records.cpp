// The records of "output.sed": the drainage area and 19 sediment columns of each reach, from
// its day record or its period sums. The suspended solids (TSS) are a concentration, so a
// period reports the mean of its days; every other column is a sum.
#include "output/reach_sediment_records.hpp"

#include <array>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/period_writers.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

constexpr int sed_columns = 19;
using SedimentColumns = std::array<float, sed_columns>;

// Day-record element of each column, and the period-table element that sums it.
constexpr std::array<int, sed_columns> day_element = {5,  6,  43, 44, 45, 46, 47, 48, 49, 50,
                                                      51, 52, 53, 54, 55, 56, 57, 58, 59};
constexpr std::array<int, sed_columns> period_element = {3,  4,  42, 43, 44, 45, 46, 47, 48, 49,
                                                         50, 51, 52, 53, 54, 55, 56, 57, 58};
constexpr int tss_column = sed_columns - 1;

enum class Date { integer, years };

void put_record(const State& s, int j, Date date, double time, const SedimentColumns& v, TextOutput& out) {
  std::string& b = out.buffer();
  b.append("REACH ");
  put_I(b, j, 4);
  b.push_back(' ');
  put_I(b, s.sub_gis(j), 8);
  b.push_back(' ');
  if (date == Date::years)
    put_F(b, time, 5, 1);
  else
    put_I(b, static_cast<long long>(time), 5);
  put_E(b, s.rch_drainage_area_km2(j), 12, 4);
  for (float x : v) put_E(b, x, 12, 4);
  b.push_back('\n');
  out.maybe_flush();
}

// One record per subbasin number from a table of reach elements, numbered by `elements`;
// `tss_days` divides the TSS column. A slot the table does not hold prints zeros.
void write_records(State& s, const Array2<float>& table, const std::array<int, sed_columns>& elements,
                   float tss_days, Date date, double time) {
  TextOutput* out = s.files.find_output(FileRole::output_sed);
  if (out == nullptr) return;
  const int slots = table.upper(2);
  SedimentColumns v{};
  for (int j = 1; j <= s.subbasin_total; ++j) {
    for (int c = 0; c < sed_columns; ++c) v[c] = j <= slots ? table(elements[c], j) : 0.0f;
    v[tss_column] /= tss_days;
    put_record(s, j, date, time, v, *out);
  }
}

}  // namespace

void write_daily_sediment(State& s) {
  write_records(s, s.rch_day_output, day_element, 1.0f, Date::integer, s.day_of_year);
}

void write_reach_sediment_monthly_output(State& s, int& period_days) {
  if (period_days < 1) return;
  // The month's table keeps its sum of daily TSS for the year's mean.
  write_records(s, s.acc_rch_month, period_element, static_cast<float>(period_days), Date::integer, s.prev_month);
}

void write_reach_sediment_annual_output(State& s, int& period_days) {
  if (period_days < 1) return;
  // The year's TSS becomes its mean in the table itself, so the average year averages means.
  const int tss = period_element[tss_column];
  for (int j = 1; j <= s.acc_rch_year.upper(2); ++j) s.acc_rch_year(tss, j) /= static_cast<float>(period_days);
  write_records(s, s.acc_rch_year, period_element, 1.0f, Date::integer, s.calendar_year);
}

void write_sediment_average_annual(State& s, float years) {
  write_records(s, s.acc_rch_avg, period_element, 1.0f, Date::years, years);
}

}  // namespace zelm
