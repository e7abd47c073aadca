// "output.wtr": one record per HRU that holds a pond, a wetland or a pothole, for each day,
// month, year and the average year of every pass. The flux columns are the day's values or
// the period's sums; the state columns are the values when the record is written.
#include <array>
#include <string>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "io/text_output.hpp"
#include "output/daily_outputs.hpp"
#include "output/period_field.hpp"
#include "output/period_writers.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Column numbers are used directly as indexes, so the array has 41 elements and element 0 stays
// unused and is not printed.
constexpr int wtr_columns = 40;
using WtrColumns = std::array<float, wtr_columns + 1>;  // indexed 1..40

// A pothole counts with any positive fraction, while a wetland or pond needs at least 0.01: a pond
// fraction of 0.005 alone gives no record. Both the daily and the period writers use this test, so
// an HRU is chosen by the same rule in each.
bool has_water_body(const State& s, int j) {
  return s.pot_drain_frac(j) > 0.0f || s.wet_drain_frac(j) >= 0.01f || s.pnd_drain_frac(j) >= 0.01f;
}

// The state columns: volumes, concentrations (mg/l, 0 in 1 m3 or less), secchi depths and
// the pothole's water, in m3 as its header says, and area.
void fill_state_columns(const State& s, int j, WtrColumns& v) {
  // The concentration columns are written only above 1 m3, so the caller must have zeroed v first
  // or old values would show through. A kilogram per m3 is 1000 mg/l: 2 kg in 500 m3 gives 1000 *
  // 2 / 500 = 4 mg/l.
  const float pv = s.pnd_vol_m3(j);
  v[8] = pv;
  if (pv > 1.0f) {
    v[9] = 1000.0f * s.pnd_orgn_kg(j) / pv;
    v[10] = 1000.0f * (s.pnd_no3_surq_kg(j) + s.pnd_no3_latq_kg(j) + s.pnd_no3_gw_kg(j)) / pv;
    v[11] = 1000.0f * s.pnd_orgp_kg(j) / pv;
    v[12] = 1000.0f * (s.pnd_minp_surq_kg(j) + s.pnd_minp_sta_kg(j) + s.pnd_minp_gw_kg(j)) / pv;
    v[13] = 1000.0f * s.pnd_chla_kg(j) / pv;
  }
  v[14] = s.pnd_secchi_m(j);
  const float wv = s.wet_vol_m3(j);
  v[22] = wv;
  if (wv > 1.0f) {
    v[23] = 1000.0f * s.wet_orgn_kg(j) / wv;
    v[24] = 1000.0f * (s.wet_no3_surq_kg(j) + s.wet_no3_latq_kg(j) + s.wet_no3_gw_kg(j)) / wv;
    v[25] = 1000.0f * s.wet_orgp_kg(j) / wv;
    v[26] = 1000.0f * (s.wet_minp_surq_kg(j) + s.wet_minp_gw_kg(j) + s.wet_minp_sta_kg(j)) / wv;
    v[27] = 1000.0f * s.wet_chla_kg(j) / wv;
  }
  v[28] = s.wet_secchi_m(j);
  // One mm over one hectare is 10 m3, so 5 mm on 2 ha becomes 5 * 10 * 2 = 100 m3.
  v[36] = s.pot_volume_mm(j) * 10.0f * s.hru_area_ha(j);
  v[37] = s.pot_area_ha(j);
}

// Pond and wetland volumes become mm over the whole HRU by dividing by ten times its hectares: 200
// m3 on 4 ha is 200 / 40 = 5 mm. Sediment becomes t/ha.
void fill_day_columns(const State& s, int j, WtrColumns& v) {
  v.fill(0.0f);
  const float ha = s.hru_area_ha(j);
  // An HRU without area keeps 0 in these columns instead of dividing by zero.
  if (ha > 0.0f) {
    const float ha10 = 10.0f * ha;
    v[1] = s.pnd_day_precip_m3 / ha10;
    v[2] = s.pnd_day_inflow_m3 / ha10;
    v[3] = s.pnd_day_sed_in_t / ha;
    v[4] = s.pnd_day_evap_m3 / ha10;
    v[5] = s.pnd_day_seep_m3 / ha10;
    v[6] = s.pnd_day_outflow_m3 / ha10;
    v[7] = s.pnd_day_sed_out_t / ha;
    v[15] = s.wet_day_precip_m3 / ha10;
    v[16] = s.wet_day_inflow_m3 / ha10;
    v[17] = s.wet_day_sed_in_t / ha;
    v[18] = s.wet_day_evap_m3 / ha10;
    v[19] = s.wet_day_seep_m3 / ha10;
    v[20] = s.wet_day_outflow_m3 / ha10;
    v[21] = s.wet_day_sed_out_t / ha;
    v[31] = s.pot_day_sed_in_t / ha;
    v[35] = s.pot_day_sed_out_t / ha;
  }
  // The pothole's water fluxes are already in mm, so they need no area and stay outside the test
  // above.
  v[29] = s.pot_day_precip_mm;
  v[30] = s.pot_inflow_mm(j);
  v[32] = s.pot_day_evap_mm;
  v[33] = s.pot_day_seep_mm;
  v[34] = s.pot_day_outflow_mm;
  v[38] = s.hru_day_surq_cnt + s.hru_day_tloss;
  v[39] = s.hru_day_plant_et;
  v[40] = s.hru_day_soil_et;
  fill_state_columns(s, j, v);
}

// Flux columns from row j of a water-body table and of the HRU table of the same period.
void fill_period_columns(const State& s, const Array2<float>& wtr, const Array2<float>& hru, int j, WtrColumns& v) {
  // Column of each water-body element 1..21.
  static constexpr std::array<int, 22> column_of = {0,  4,  5,  1,  2,  3,  6,  7,  15, 16, 17,
                                                    18, 19, 20, 21, 29, 32, 33, 34, 30, 31, 35};
  v.fill(0.0f);
  // The table's element order differs from the column order: element 1 goes to column 4 and
  // element 3 to column 1. Entry 0 of the map is only padding for the 1-based index. Elements 1 to
  // 7 fill the pond columns, 8 to 14 the wetland's and 15 to 21 the pothole's.
  for (int e = 1; e <= 21; ++e) v[column_of[e]] = wtr(e, j);
  // These three rows supply the columns that the daily record takes from hru_day_surq_cnt plus
  // hru_day_tloss, hru_day_plant_et and hru_day_soil_et.
  v[38] = hru(4, j);
  v[39] = hru(15, j);
  v[40] = hru(16, j);
  fill_state_columns(s, j, v);
}

void put_record(const State& s, int j, const WtrColumns& v, PeriodField form, double period, TextOutput& out) {
  std::string& b = out.buffer();
  const int plant = s.hru_plant_id(j);
  // A plant id outside the code table, 0 included, prints as BARR rather than indexing past the
  // table.
  const bool named = plant >= 1 && plant <= s.plt_code.upper(1);
  put_A(b, named ? s.plt_code(plant).view() : std::string_view("BARR"), 4);
  put_I(b, j, 5);
  b.push_back(' ');
  put_A(b, s.hru_id_sub_text(j).view(), 5);
  put_A(b, s.hru_id_seq_text(j).view(), 4);
  b.push_back(' ');
  put_I(b, s.hru_subbasin(j), 4);
  b.push_back(' ');
  put_I(b, s.hru_mgt_id(j), 4);
  b.push_back(' ');
  put_period_field(s, form, period, b);
  put_F(b, s.hru_area_km2(j), 10, 3);
  for (int c = 1; c <= wtr_columns; ++c) {
    // The three volumes in m3 use exponent form; ten characters with three decimals could hold no
    // more than 999999.999.
    if (c == 8 || c == 22 || c == 36)
      put_E(b, v[c], 10, 4);
    else
      put_F(b, v[c], 10, 3);
  }
  b.push_back('\n');
  out.maybe_flush();
}

// A null result means there is nothing to write, either because the print switch is not 1 or
// because no such output was found; both callers then return early.
TextOutput* wtr_file(State& s) {
  return s.run_print_wtr == 1 ? s.files.find_output(FileRole::output_wtr) : nullptr;
}

// One array serves all HRUs, which works because fill_period_columns clears it before each record.
void write_period(State& s, const Array2<float>& wtr, const Array2<float>& hru, PeriodField form, double period) {
  TextOutput* out = wtr_file(s);
  if (out == nullptr) return;
  WtrColumns v{};
  for (int j = 1; j <= s.hru_total; ++j) {
    if (!has_water_body(s, j)) continue;
    fill_period_columns(s, wtr, hru, j, v);
    put_record(s, j, v, form, period, *out);
  }
}

}  // namespace

// The daily pond, wetland and pothole fluxes carry no HRU index, so this must run while they still
// hold the values of current_hru.
void write_hru_waterbody_daily_output(State& s) {
  const int j = s.current_hru;
  if (!has_water_body(s, j)) return;
  TextOutput* out = wtr_file(s);
  if (out == nullptr) return;
  WtrColumns v{};
  fill_day_columns(s, j, v);
  put_record(s, j, v, PeriodField::day_of_year, s.day_of_year, *out);
}

void write_water_body_monthly_output(State& s) {
  write_period(s, s.acc_wtr_month, s.acc_hru_month, PeriodField::number, s.prev_month);
}

void write_water_body_annual_output(State& s) {
  write_period(s, s.acc_wtr_year, s.acc_hru_year, PeriodField::number, s.calendar_year);
}

// Nothing is divided by years here: it only labels the record, so both tables must already hold
// averages at the call.
void write_impoundment_average_annual(State& s, float years) {
  write_period(s, s.acc_wtr_avg, s.acc_hru_avg, PeriodField::years, years);
}

}  // namespace zelm
