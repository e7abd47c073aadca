// The HRU result records: the 78 result columns filled from the HRU's day or from its period
// sums, the selection of HRUs and columns, and the lines and binary records that carry them.
#include "output/hru_records.hpp"

#include <bit>
#include <cstring>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/period_field.hpp"
#include "output/period_writers.hpp"
#include "state/state.hpp"

namespace zelm {

// Fills an array of 78 columns for an HRU, from today's state or from its row in a period table,
// then prints the columns listed in run_hru_print_vars as a text line or a binary record. The
// daily writer serves the current HRU alone, while the period writers loop over all HRUs and skip
// those hru_selected rejects. Variant and pass number decide which file, if any, gets the record.
// Period writers must run before the month and year closes clear the tables they read. The daily
// fill also resets the HRU's yield in the state.
void put_binary_int(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Shifting makes the byte order independent of the host: 300 (0x12C) goes out as 2C 01 00 00.
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((u >> (8 * b)) & 0xffu));
}

// The float's bits are kept, not its rounded value: 1.0f is 0x3F800000 and goes out as 00 00 80
// 3F.
void put_binary_real(std::string& out, float v) { put_binary_int(out, std::bit_cast<std::int32_t>(v)); }

void put_binary_record_length(std::string& out, std::uint32_t length) {
  put_binary_int(out, static_cast<std::int32_t>(length));
}

bool hru_selected(const State& s, int j) {
  // The list is 1-based, and an empty one selects no HRU.
  for (int k = 1; k <= s.run_hru_print_count; ++k)
    if (s.run_hru_print_list(k) == j) return true;
  return false;
}

namespace {

// How the date or period is written between the management number and the area.

// The columns every record takes from the HRU's state when it is written.
void fill_state_columns(const State& s, int j, HruColumns& v) {
  // These are values at the moment of writing, so a monthly or annual record shows the closing
  // soil water here, not a mean.
  v[8] = s.sol_sw(j);
  v[15] = s.hru_sa_st(j);
  v[16] = s.hru_da_st(j);
  v[69] = s.hru_wtab_cli(j);
  v[70] = 0.0f;
  v[71] = s.hru_sno(j);
  v[72] = s.hru_cmup_kgha(j);
  v[73] = s.hru_cmtot_kgha(j);
}

void fill_day_columns(State& s, int j, HruColumns& v) {
  v.fill(0.0f);
  v[1] = s.hru_precip(j);
  v[2] = s.hru_day_snofall;
  v[3] = s.hru_day_snomelt;
  v[4] = s.hru_irr_mm(j);
  v[5] = s.hru_day_pet;
  v[6] = s.hru_day_et;
  v[7] = s.hru_sw_init(j);
  v[9] = s.hru_perc(j);
  v[10] = s.hru_gw_rchg(j);
  v[11] = s.hru_day_da_rchg;
  v[12] = s.hru_day_revap;
  v[13] = s.hru_sa_irr(j);
  v[14] = s.hru_da_irr(j);
  v[17] = s.hru_surq_gen(j);
  v[18] = s.hru_day_surq_cnt;
  v[19] = s.hru_day_tloss;
  v[20] = s.hru_latq(j);
  v[21] = s.hru_gw_q(j);
  v[22] = s.hru_wyld(j);
  v[23] = s.hru_daily_cn(j);
  v[24] = s.hru_tmp_av(j);
  v[25] = s.hru_tmp_mx(j);
  v[26] = s.hru_tmp_mn(j);
  v[27] = s.sol_tmp(2, j);
  v[28] = s.hru_solar(j);
  // An HRU without area shows zero instead of dividing by it.
  v[29] = s.hru_area_ha(j) > 0.0f ? s.hru_sed_yield(j) / s.hru_area_ha(j) : 0.0f;
  v[30] = s.hru_day_usle;
  v[31] = s.hru_day_n_app;
  v[32] = s.hru_day_p_app;
  v[33] = s.hru_day_nauto;
  v[34] = s.hru_day_pauto;
  v[35] = s.hru_day_ngrz;
  v[36] = s.hru_day_pgrz;
  v[37] = s.hru_day_ncfrt;
  v[38] = s.hru_day_pcfrt;
  v[39] = s.hru_day_nrain;
  v[40] = s.hru_day_nfix;
  v[41] = s.hru_day_fresh_orgn_min;
  v[42] = s.hru_day_humus_orgn_min;
  v[43] = s.hru_day_active_stable_orgn;
  v[44] = s.hru_day_fresh_orgp_min;
  v[45] = s.hru_day_humus_orgp_min;
  v[46] = s.hru_day_labile_active_p;
  v[47] = s.hru_day_active_stable_p;
  v[48] = s.wdntl;
  v[49] = s.hru_n_uptake(j);
  v[50] = s.hru_p_uptake(j);
  v[51] = s.hru_orgn(j);
  v[52] = s.hru_orgp(j);
  v[53] = s.hru_sed_minp_act(j) + s.hru_sed_minp_sta(j);
  v[54] = s.hru_no3_surq(j);
  v[55] = s.hru_no3_latq(j);
  v[56] = s.hru_no3_leached(j);
  v[57] = s.hru_no3_gw(j);
  v[58] = s.hru_solp_surq(j);
  v[59] = s.hru_solp_gw(j);
  // Columns 60 to 63 show the stress itself: a factor of 0.75 prints as 0.25, and a factor of 1 as
  // 0.
  v[60] = 1.0f - s.hru_water_stress_factor(j);
  v[61] = 1.0f - s.hru_temp_stress_factor(j);
  v[62] = 1.0f - s.hru_n_stress_factor(j);
  v[63] = 1.0f - s.hru_p_stress_factor(j);
  v[64] = s.bio_ms(j) / 1000.0f;
  v[65] = s.hru_lai(j);
  v[66] = s.hru_day_yield(j) / 1000.0f;  // harvested in kg/ha, printed in t/ha as its header says
  // Cleared once read, so the next day's record does not repeat this harvest; this is why the
  // state is not const here.
  s.hru_day_yield(j) = 0.0f;
  v[67] = s.hru_day_bactp_surq + s.hru_day_bactp_sed;
  v[68] = s.hru_day_bactlp_surq + s.hru_day_bactlp_sed;
  v[74] = s.hru_day_tile;
  v[75] = s.hru_no3_tile(j);
  v[76] = s.hru_no3_latq(j);
  v[77] = s.hru_gw_q_deep(j);
  // The pond and the wetland have already taken their shares out of the HRU's lateral flow.
  v[78] = s.hru_latq(j);
  fill_state_columns(s, j, v);
}

// Period columns from one row of an HRU period table (73 elements); `divisor` turns the
// sums of daily states into means.
void fill_period_columns(const State& s, const Array2<float>& acc, int j, float divisor, HruColumns& v) {
  // Column printed from each accumulator element (0: not printed).
  static constexpr std::array<std::uint8_t, 74> column_of = {
      0,  1,  2,  3,  18, 20, 21, 12, 11, 10, 22, 9,  6,  19, 29, 0,  0,  37, 38, 17, 0, 0, 4, 13, 14, 5,
      35, 36, 33, 34, 0,  60, 61, 62, 63, 51, 52, 54, 55, 58, 49, 56, 50, 46, 47, 31, 32, 40, 48, 42, 43,
      45, 41, 44, 39, 0,  0,  0,  0,  0,  0,  30, 74, 67, 68, 57, 59, 53, 75, 76, 77, 78, 0,  0};
  v.fill(0.0f);
  // The map goes from element to column: element 4 lands in column 18. Elements mapped to 0 are
  // skipped, though some of them are used as means below.
  for (int e = 1; e <= 73; ++e)
    if (column_of[e] != 0) v[column_of[e]] = acc(e, j);
  // Elements 20, 21, 30 and 55 to 58 hold sums of daily states, so they are divided instead of
  // copied. A sum of 450 in element 57 over a 30-day month gives 15 in column 24.
  v[7] = acc(21, j) / divisor;
  v[23] = acc(20, j) / divisor;
  v[24] = acc(57, j) / divisor;
  v[25] = acc(55, j) / divisor;
  v[26] = acc(56, j) / divisor;
  v[27] = acc(30, j) / divisor;
  v[28] = acc(58, j) / divisor;
  // Columns 64 to 66 are still zero after this; each caller must set them, as their source differs
  // by period.
  fill_state_columns(s, j, v);
}

// The value part: the selected columns in the fields of their positions.
void put_values(const State& s, const HruColumns& v, std::string& out) {
  for (int p = 1; p <= s.run_hru_print_var_count; ++p) {
    // The number format follows the position p in the record, not the column number, so column 67
    // chosen as third value prints as F10.3.
    const float x = v[s.run_hru_print_vars(p)];
    if (p == 67 || p == 68) {
      // Five decimals and the exponent take up all ten characters, so a blank keeps the value
      // apart from its neighbour.
      out.push_back(' ');
      put_E(out, x, 10, 5);
    } else if (p >= 69 && p <= 76) {
      put_E(out, x, 10, 3);
    } else {
      put_F(out, x, 10, 3);
    }
  }
}

void put_line(const State& s, int j, const HruColumns& v, PeriodField form, double period, int suffix_year,
              TextOutput& out) {
  std::string& b = out.buffer();
  const int plant = s.hru_plant_id(j);
  // The range test guards the plt_code lookup; an HRU without a valid plant is labelled NOCR.
  const bool named = plant >= 1 && plant <= s.plt_code.upper(1);
  put_A(b, named ? s.plt_code(plant).view() : std::string_view("NOCR"), 4);
  put_I(b, j, 5);
  b.push_back(' ');
  put_A(b, s.hru_id_sub_text(j).view(), 5);
  put_A(b, s.hru_id_seq_text(j).view(), 4);
  put_I(b, s.hru_subbasin(j), 5);
  b.push_back(' ');
  put_I(b, s.hru_mgt_id(j), 4);
  b.push_back(' ');
  put_period_field(s, form, period, b);
  put_E(b, s.hru_area_km2(j), 10, 5);
  put_values(s, v, b);
  if (s.run_variant == 2) {
    b.push_back(' ');
    put_I(b, suffix_year, 4);
  }
  b.push_back('\n');
  out.maybe_flush();
}

void put_binary(const State& s, int j, const HruColumns& v, TextOutput& out) {
  std::string& b = out.buffer();
  // The 24 bytes are the six 4-byte fields written ahead of the columns, so ten columns make 64.
  // Adding a leading field means raising this number.
  const auto length = static_cast<std::uint32_t>(24 + 4 * s.run_hru_print_var_count);
  put_binary_record_length(b, length);
  put_binary_int(b, j);
  put_binary_int(b, s.hru_sub_gis(j));
  put_binary_int(b, s.hru_subbasin(j));
  put_binary_int(b, s.hru_mgt_id(j));
  put_binary_int(b, s.day_of_year);
  put_binary_real(b, s.hru_area_km2(j));
  for (int p = 1; p <= s.run_hru_print_var_count; ++p) put_binary_real(b, v[s.run_hru_print_vars(p)]);
  put_binary_record_length(b, length);
  out.maybe_flush();
}

// The text file of a period record, or none: monthly records only in pass 1; annual and
// average-annual ones in every pass of the two-pass variant.
TextOutput* period_file(State& s, bool every_pass_in_two_pass) {
  switch (s.run_variant) {
    case 0:
    case 2:
      return s.pass_number == 1 ? s.files.find_output(FileRole::output_hru) : nullptr;
    case 1:
      return s.pass_number == 1 || every_pass_in_two_pass ? s.files.find_output(FileRole::output2_hru) : nullptr;
    default:
      return nullptr;
  }
}

// The offset is 0 in a leap year and 1 otherwise, giving February 29 or 28 days.
int calendar_month_days(int month, int leap_offset) {
  if (month == 2) return 29 - leap_offset;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

}  // namespace

void write_hru_daily_output(State& s) {
  const int j = s.current_hru;
  // An HRU off the list also skips the carbon trace below, so that trace needs HRU 1 to be
  // selected.
  if (!hru_selected(s, j)) return;
  static thread_local HruColumns v;
  // Done before a file is chosen, so a selected HRU's yield is reset even in a pass that writes no
  // record.
  fill_day_columns(s, j, v);

  TextOutput* text = nullptr;
  TextOutput* binary = nullptr;
  PeriodField form = PeriodField::day_of_year;
  const int calendar = s.run_print_calendar_dates;
  if (s.run_variant == 1) {
    text = s.files.find_output(FileRole::output2_hru);
  } else if ((s.run_variant == 0 || s.run_variant == 2) && s.pass_number == 1) {
    // Other calendar settings suppress the text line but leave the binary record unaffected.
    if (calendar == 0 || calendar == 1) text = s.files.find_output(FileRole::output_hru);
    if (calendar == 1) form = PeriodField::calendar;
    if (s.run_variant == 0 && s.run_print_binary == 1) binary = s.files.find_output(FileRole::outputb_hru);
  }
  if (text != nullptr) put_line(s, j, v, form, s.day_of_year, s.calendar_year, *text);
  if (binary != nullptr) put_binary(s, j, v, *binary);
  // The carbon trace follows HRU 1's record in every pass and variant.
  if (s.bsn_carbon_model == 2 && j == 1) write_soil_carbon_lines(s);
}

void write_hru_monthly_output(State& s) {
  if (s.pass_number != 1) return;
  TextOutput* out = period_file(s, false);
  if (out == nullptr) return;
  // The clock may already be in the next month, so the closed month is taken from prev_month.
  const auto divisor = static_cast<float>(calendar_month_days(s.prev_month, s.leap_offset));
  static thread_local HruColumns v;
  for (int j = 1; j <= s.hru_total; ++j) {
    if (!hru_selected(s, j)) continue;
    fill_period_columns(s, s.acc_hru_month, j, divisor, v);
    v[64] = s.bio_ms(j) / 1000.0f;
    v[65] = s.hru_lai(j);
    // Yield is estimated from the current crop, not summed: biomass of 10000, rwtf of 0.2 and a
    // harvest index of 0.5 give 0.8 * 10 * 0.5 = 4.
    v[66] = (1.0f - s.rwtf(j)) * (s.bio_ms(j) / 1000.0f) * s.hru_harvest_index(j);
    put_line(s, j, v, PeriodField::number, s.prev_month, s.calendar_year, *out);
  }
}

void write_hru_annual_output(State& s) {
  TextOutput* out = period_file(s, true);
  if (out == nullptr) return;
  const auto divisor = static_cast<float>(366 - s.leap_offset);
  static thread_local HruColumns v;
  for (int j = 1; j <= s.hru_total; ++j) {
    if (!hru_selected(s, j)) continue;
    fill_period_columns(s, s.acc_hru_year, j, divisor, v);
    // Crop columns come from yearly tables of their own and are printed undivided.
    v[64] = s.acc_hru_biomass_year(j);
    v[65] = s.hru_lai_max_year(j);
    v[66] = s.acc_hru_yield_year(j);
    put_line(s, j, v, PeriodField::number, s.calendar_year, s.calendar_year, *out);
  }
}

void write_hru_average_annual(State& s, float years) {
  TextOutput* out = period_file(s, true);
  if (out == nullptr) return;
  // At the end of a pass the clock stands one year past the last simulated one.
  const int last_year = s.calendar_year - 1;
  static thread_local HruColumns v;
  for (int j = 1; j <= s.hru_total; ++j) {
    if (!hru_selected(s, j)) continue;
    // The table gathers several years, so the divisor is a constant instead of one built from
    // leap_offset.
    fill_period_columns(s, s.acc_hru_avg, j, 365.4f, v);
    v[64] = s.acc_hru_biomass_avg(j);
    v[65] = s.acc_hru_lai_max_avg(j);
    v[66] = s.acc_hru_yield_avg(j);
    put_line(s, j, v, PeriodField::years, years, last_year, *out);
  }
}

}  // namespace zelm
