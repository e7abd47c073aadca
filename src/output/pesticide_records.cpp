// "output.pst": per HRU with pesticide, the loads reaching the main channel dissolved and
// sorbed, by day, month, year and as the pass's yearly mean; and the per-pesticide summary
// blocks at the end of "output.std" (or "output2.std").
#include <algorithm>
#include <string>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/period_writers.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// The pesticides in use that the tables have room for.
int pesticides_in_use(const State& s) { return std::clamp(s.pst_used_count, 0, s.acc_pst_avg.upper(1)); }

TextOutput* pesticide_file(State& s) {
  if (s.run_print_pesticide != 1) return nullptr;
  return s.files.find_output(FileRole::output_pst);
}

// One record of HRU j: its identifier, the lead (year and day, month or blanks), then per
// pesticide the dissolved and the sorbed load. Records grow with the pesticides in use, so
// every pesticide of the run is reported whatever their number.
template <class Table>
void write_record(State& s, TextOutput& out, int j, int year, int period, bool period_blank, float years,
                  const Table& t) {
  std::string& b = out.buffer();
  b.push_back(' ');
  put_A(b, s.hru_id_sub_text(j).view(), 5);
  put_A(b, s.hru_id_seq_text(j).view(), 4);
  b.push_back(' ');
  if (years >= 0.0f) {
    put_F(b, years, 4, 0);
    b.append(4, ' ');
  } else {
    put_I(b, year, 4);
    b.push_back(' ');
    if (period_blank)
      b.append(3, ' ');
    else
      put_I(b, period, 3);
  }
  b.push_back(' ');
  for (int k = 1; k <= pesticides_in_use(s); ++k)
    for (int v = 1; v <= 2; ++v) {
      put_E(b, t(k, v, j), 16, 4);
      b.push_back(' ');
    }
  b.push_back('\n');
  out.maybe_flush();
}

template <class Table>
bool has_load(const State& s, const Table& t, int j) {
  float sum = 0.0f;
  for (int k = 1; k <= pesticides_in_use(s); ++k) sum += t(k, 1, j) + t(k, 2, j);
  return sum > 0.0f;
}

template <class Table>
void write_period_records(State& s, const Table& t, int period, bool period_blank) {
  TextOutput* out = pesticide_file(s);
  if (!out) return;
  for (int j = 1; j <= s.dim.hru_count; ++j)
    if (s.hru_pest_flag(j) == 1 && has_load(s, t, j))
      write_record(s, *out, j, s.calendar_year, period, period_blank, -1.0f, t);
}

}  // namespace

void write_pesticide_daily_lines(State& s) {
  if (s.run_print_code != 1 && s.run_print_code != 3) return;
  write_period_records(s, s.hru_pest_yield, s.day_of_year, false);
}

void write_pesticide_monthly_lines(State& s) { write_period_records(s, s.acc_pst_month, s.prev_month, false); }

void write_pesticide_annual_lines(State& s) { write_period_records(s, s.acc_pst_year, 0, true); }

void write_pesticide_average_annual_lines(State& s, float years) {
  TextOutput* out = pesticide_file(s);
  if (!out) return;
  out->line("Average Annual Loadings");
  for (int j = 1; j <= s.dim.hru_count; ++j)
    if (s.hru_pest_flag(j) == 1) write_record(s, *out, j, 0, 0, true, years, s.acc_pst_avg);
}

void write_pesticide_summary(State& s) {
  const int used = pesticides_in_use(s);
  if (used <= 0) return;
  TextOutput* out = nullptr;
  if (s.pass_number == 1)
    out = s.files.find_output(FileRole::output_std);
  else if (s.run_variant == 1)
    out = s.files.find_output(FileRole::output2_std);
  if (!out) return;
  static const Format title("(/,'AVERAGE ANNUAL PESTICIDE SUMMARY DATA, PESTICIDE #',I3,': ',A16)");
  static const Format amount("(19X,A,F15.4,' mg/ha')");
  static const Format final_amount("(19X,A,F15.4,' mg/ha')");
  constexpr float mg_per_kg = 1.0e6f;
  for (int k = 1; k <= used; ++k) {
    const int id = s.pst_used_list(k);
    const bool named = id >= 1 && id <= s.pst_name.upper(1);
    out->write(title, {id, named ? s.pst_name(id).view() : std::string_view()});
    // Scaled copies: the run totals stay in kg/ha for whatever reads them afterwards.
    out->write(amount, {"APPLIED = ", s.wshd_pst_applied(k) * mg_per_kg});
    out->write(amount, {"DECAYED = ", s.wshd_pst_decay(k) * mg_per_kg});
    out->write(amount, {"IN SURFACE RUNOFF ENTERING STREAM (DISSOLVED) = ", s.acc_wshd_pst_avg(k, 1)});
    out->write(amount, {"IN SURFACE RUNOFF ENTERING STREAM (SORBED) = ", s.acc_wshd_pst_avg(k, 2)});
    out->write(amount, {"LEACHED OUT OF SOIL PROFILE = ", s.acc_wshd_pst_avg(k, 3) * mg_per_kg});
    out->write(amount, {"IN LATERAL FLOW ENTERING STREAM = ", s.acc_wshd_pst_avg(k, 4) * mg_per_kg});
    float on_plant = 0.0f;
    float in_ground = 0.0f;
    for (int j = 1; j <= s.dim.hru_count; ++j) {
      if (s.hru_pest_flag(j) != 1) continue;
      on_plant += s.hru_pst_on_plant(k, j) * s.hru_wshd_frac(j);
      for (int l = 1; l <= s.hru_layer_count(j); ++l) in_ground += s.sol_pst_kgha(k, l, j) * s.hru_wshd_frac(j);
    }
    out->line("");
    out->write(final_amount, {"FINAL AMOUNT OF PESTICIDE ON PLANT = ", on_plant * mg_per_kg});
    out->write(final_amount, {"FINAL AMOUNT OF PESTICIDE IN GROUND = ", in_ground * mg_per_kg});
  }
}

}  // namespace zelm
