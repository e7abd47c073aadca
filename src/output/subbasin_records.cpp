// The subbasin result records: 22 columns from the subbasin's day or its period sums,
// printed in the selected order behind the tag "BIGSUB".
#include "output/subbasin_records.hpp"

#include <array>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/hru_records.hpp"
#include "output/period_field.hpp"
#include "output/period_writers.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// A further column needs an assignment in fill_day_columns and an entry in element_of as well as a
// higher number here.
constexpr int sub_columns = 22;
using SubColumns = std::array<float, sub_columns + 1>;  // indexed 1..22

// With a watershed of 5000 ha and a fraction of 0.1, the subbasin has 500 ha.
float area_ha(const State& s, int i) { return s.wshd_area_ha * s.sub_wshd_frac(i); }

// Assigns every element, including the unused 0, so nothing of an earlier subbasin survives in the
// caller's reused array. Sediment, chla, cbod and disox are totals and are divided by the area: 20
// over 500 ha gives 0.04, and an area of 0 gives 0.
void fill_day_columns(const State& s, int i, SubColumns& v) {
  const float ha = area_ha(s, i);
  const auto per_ha = [ha](float x) { return ha > 0.0f ? x / ha : 0.0f; };
  v[0] = 0.0f;
  v[1] = s.sub_precip(i);
  v[2] = s.sub_snomelt(i);
  v[3] = s.sub_pet(i);
  v[4] = s.sub_et(i);
  v[5] = s.sub_sw(i);
  v[6] = s.sub_perc(i);
  v[7] = s.sub_surq(i);
  v[8] = s.sub_gw_q(i);
  v[9] = s.sub_wyld(i);
  v[10] = per_ha(s.sub_sed(i));
  v[11] = s.sub_orgn(i);
  v[12] = s.sub_orgp(i);
  v[13] = s.sub_no3_surq(i);
  v[14] = s.sub_solp_surq(i);
  v[15] = s.sub_sed_minp_act(i) + s.sub_sed_minp_sta(i);
  v[16] = s.sub_latq(i);
  v[17] = s.sub_no3_latq(i);
  v[18] = s.sub_no3_gw(i);
  v[19] = per_ha(s.sub_chla(i));
  v[20] = per_ha(s.sub_cbod(i));
  v[21] = per_ha(s.sub_disox(i));
  v[22] = s.sub_no3_tile(i);
}

void fill_period_columns(const State& s, const Array2<float>& acc, int i, SubColumns& v) {
  // Accumulator element of each column (0: printed as 0; column 5 is the soil water now).
  static constexpr std::array<std::uint8_t, sub_columns + 1> element_of = {0,  1,  2,  5,  6,  0,  13, 3,
                                                                           12, 4,  7,  8,  9,  10, 11, 14,
                                                                           15, 16, 17, 0,  0,  0,  18};
  v.fill(0.0f);
  // The accumulators number their elements differently from the printed columns: column 3 reads
  // element 5 and column 10 reads element 7. Values are copied undivided, and columns 19 to 21
  // stay 0 in period records.
  for (int c = 1; c <= sub_columns; ++c)
    if (element_of[c] != 0) v[c] = acc(element_of[c], i);
  // Soil water is a stored amount, not a flow to be summed, so the present value is set after the
  // loop.
  v[5] = s.sub_sw(i);
}


// The record up to the first value.
void put_head(const State& s, int i, PeriodField field, double period, std::string& b) {
  b.append("BIGSUB");
  put_I(b, i, 4);
  b.push_back(' ');
  put_I(b, s.sub_gis(i), 8);
  b.push_back(' ');
  put_period_field(s, field, period, b);
  put_E(b, s.sub_area_km2(i), 10, 5);
}

// The selected values; `daily` prints the first 18 positions in exponent form.
void put_values(const State& s, const SubColumns& v, bool daily, std::string& b) {
  // Position p selects a column number, which must lie within 0 to 22 because it indexes v
  // unchecked. The format depends on the position, not on the column chosen.
  for (int p = 1; p <= s.run_sub_print_var_count; ++p) {
    const float x = v[s.run_sub_print_vars(p)];
    if (p <= 18) {
      if (daily) put_E(b, x, 10, 3);
      else put_F(b, x, 10, 3);
    } else if (p == 19) {
      b.push_back(' ');
      put_E(b, x, 10, 5);
    } else {
      put_E(b, x, 10, 3);
    }
  }
  b.push_back('\n');
}

// Common path of the monthly, annual and average records, which differ only in the accumulator and
// the period field.
void write_period(State& s, const Array2<float>& acc, PeriodField field, double period) {
  TextOutput* out = s.files.find_output(FileRole::output_sub);
  if (out == nullptr) return;
  static thread_local SubColumns v;
  for (int i = 1; i <= s.subbasin_total; ++i) {
    fill_period_columns(s, acc, i, v);
    put_head(s, i, field, period, out->buffer());
    put_values(s, v, false, out->buffer());
    out->maybe_flush();
  }
}

}  // namespace

void write_subbasin_daily_output(State& s) {
  const int i = s.hru_subbasin(s.current_hru);
  static thread_local SubColumns v;
  // Filled before either file is looked up, since the text and binary records share these values.
  fill_day_columns(s, i, v);
  const int calendar = s.run_print_calendar_dates;
  TextOutput* text = s.files.find_output(FileRole::output_sub);
  // Other calendar settings suppress the text record but not the binary one.
  if (text != nullptr && (calendar == 0 || calendar == 1)) {
    put_head(s, i, calendar == 1 ? PeriodField::calendar : PeriodField::day_of_year, s.day_of_year, text->buffer());
    put_values(s, v, true, text->buffer());
    text->maybe_flush();
  }
  if (s.run_print_binary != 1) return;
  TextOutput* binary = s.files.find_output(FileRole::outputb_sub);
  if (binary == nullptr) return;
  std::string& b = binary->buffer();
  // Counts three integers and one real of 4 bytes each, then 4 bytes per value: 22 values give
  // 104. The length is written before and after the data, as in Fortran unformatted records, so
  // both must agree with what lies between.
  const auto length = static_cast<std::uint32_t>(16 + 4 * s.run_sub_print_var_count);
  put_binary_record_length(b, length);
  put_binary_int(b, i);
  put_binary_int(b, s.sub_gis(i));
  put_binary_int(b, s.day_of_year);
  put_binary_real(b, s.sub_area_km2(i));
  for (int p = 1; p <= s.run_sub_print_var_count; ++p) put_binary_real(b, v[s.run_sub_print_vars(p)]);
  put_binary_record_length(b, length);
  binary->maybe_flush();
}

// The number printed comes from prev_month, the month the sums belong to.
void write_subbasin_monthly_output(State& s) { write_period(s, s.acc_sub_month, PeriodField::number, s.prev_month); }

void write_subbasin_annual_output(State& s) { write_period(s, s.acc_sub_year, PeriodField::number, s.calendar_year); }

// Nothing is divided by years here, so acc_sub_avg must already hold averages.
void write_subbasin_average_annual(State& s, float years) { write_period(s, s.acc_sub_avg, PeriodField::years, years); }

}  // namespace zelm
