// The heads of the periodic result files, the column dictionaries, the head of the
// pesticide file and the column lines of the stormwater basin files, written once before
// the first simulated day.
#include <string>
#include <string_view>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "io/text_output.hpp"
#include "output/column_names.hpp"
#include "output/record_columns.hpp"
#include "output/run_summaries.hpp"
#include "output/title_block.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Fills the name and start tables in State from the fixed column name arrays, then writes the
// title blocks and column lines of the result files and the entries of the column dictionaries.
// The tables come first, because heads and dictionaries read names and starts back out of State.
// One selection walk serves both the selected column lines and the dictionaries, so the two agree
// on which columns are present and in what order. A role without an output is skipped.
// Dictionaries are closed once written, while the result files are left open.
template <std::size_t N>
void fill_names(Array1<Text13>& table, const std::array<std::string_view, N>& names) {
  // The State tables count from 1 and the arrays from 0, so names[0] goes to table(1). The table
  // must have room for N entries.
  for (std::size_t k = 0; k < N; ++k) table(static_cast<int>(k) + 1) = Text13(names[k]);
}

// Column numbers of a selection: its first `count` entries, those that name a column.
template <class F>
void for_selected(const Array1<int>& list, int count, int columns, F&& f) {
  // The position advances for accepted entries only, so a rejected number leaves no gap: with 78
  // columns the list 3, 0, 5 gives f(1, 3) and f(2, 5).
  int position = 0;
  // Two limits apply because the count is held apart from the list and may be larger than it. A
  // count of zero makes no call, which leaves a column line with its lead text alone.
  for (int k = 1; k <= count && k <= list.upper(1); ++k) {
    const int c = list(k);
    if (c >= 1 && c <= columns) f(++position, c);
  }
}

// Two empty lines, the lead text and the selected names, each cut to `width`.
void write_column_line(TextOutput& out, std::string_view lead, const Array1<Text13>& names,
                       const Array1<int>& list, int count, int width) {
  out.line("");
  out.line("");
  // The line is built from pieces straight in the buffer, so it needs its own line end, and the
  // flush check waits until the line is whole.
  std::string& b = out.buffer();
  b.append(lead);
  for_selected(list, count, names.upper(1), [&](int, int c) { put_A(b, names(c).view().substr(0, width), width); });
  b.push_back('\n');
  out.maybe_flush();
}

// All names of a table in order.
void write_full_column_line(TextOutput& out, std::string_view lead, const Array1<Text13>& names, int width) {
  out.line("");
  out.line("");
  std::string& b = out.buffer();
  b.append(lead);
  // No selection applies here: the size of the table sets the number of columns, so each of its
  // entries must have been filled.
  for (int c = 1; c <= names.upper(1); ++c) put_A(b, names(c).view().substr(0, width), width);
  b.push_back('\n');
  out.maybe_flush();
}

// A name is looked up by its column number but a start by its position among the selected columns.
// For the list 3, 5 the entries are names(3) with starts(1) and names(5) with starts(2). The
// starts table must be as long as the number of accepted entries.
void write_dictionary(State& s, FileRole role, const Array1<Text13>& names, const Array1<int>& list, int count,
                      const Array1<int>& starts, int width) {
  TextOutput* out = s.files.find_output(role);
  if (!out) return;
  static const Format entry("(A12,12X,I4,4X,I4)");
  for_selected(list, count, names.upper(1),
               [&](int position, int c) { out->write(entry, {names(c), starts(position), width}); });
  s.files.close(role);
}

// The leads head the fixed fields before the values. This one is 44 characters long and the
// calendar one 50, so a calendar date moves the first name six characters to the right.
constexpr std::string_view hru_lead_day = "LULC  HRU       GIS  SUB  MGT  MON   AREAkm2";
constexpr std::string_view hru_lead_calendar = "LULC  HRU       GIS  SUB  MGT MO DA   YR   AREAkm2";
constexpr std::string_view sub_lead_day = "       SUB      GIS  MON   AREAkm2";
constexpr std::string_view sub_lead_calendar = "       SUB      GIS  MO DA  YR   AREAkm2";
// The subdaily and the calendar lead are both 43 characters long, the one with MON 37.
constexpr std::string_view rch_lead_subdaily = "       RCH      GIS   DAY   DET     AREAkm2";
constexpr std::string_view rch_lead_day = "       RCH      GIS   MON     AREAkm2";
constexpr std::string_view rch_lead_calendar = "       RCH      GIS  MO DA   YR     AREAkm2";
constexpr std::string_view res_lead = "           RES  MON";

void write_hru_heads(State& s) {
  const int calendar = s.run_print_calendar_dates;
  if (TextOutput* out = s.files.find_output(FileRole::output_hru)) {
    write_title_block(s, *out);
    // Another value than 0 or 1 leaves the file with its title block but no column line. The
    // dictionary below is written in either case.
    if (calendar == 0 || calendar == 1)
      write_column_line(*out, calendar == 1 ? hru_lead_calendar : hru_lead_day, s.hru_output_names,
                        s.run_hru_print_vars, s.run_hru_print_var_count, 10);
  }
  if (s.run_variant == 1) {
    if (TextOutput* out = s.files.find_output(FileRole::output2_hru)) {
      write_title_block(s, *out);
      write_column_line(*out, hru_lead_day, s.hru_output_names, s.run_hru_print_vars, s.run_hru_print_var_count,
                        10);
    }
  }
  write_dictionary(s, FileRole::hru_dat, s.hru_output_names, s.run_hru_print_vars, s.run_hru_print_var_count,
                   s.hru_output_starts, 10);
}

void write_sub_heads(State& s) {
  const int calendar = s.run_print_calendar_dates;
  if (TextOutput* out = s.files.find_output(FileRole::output_sub)) {
    write_title_block(s, *out);
    if (calendar == 0 || calendar == 1)
      write_column_line(*out, calendar == 1 ? sub_lead_calendar : sub_lead_day, s.sub_output_names,
                        s.run_sub_print_vars, s.run_sub_print_var_count, 10);
  }
  write_dictionary(s, FileRole::sub_dat, s.sub_output_names, s.run_sub_print_vars, s.run_sub_print_var_count,
                   s.sub_output_starts, 10);
}

void write_rch_heads(State& s) {
  const int calendar = s.run_print_calendar_dates;
  if (TextOutput* out = s.files.find_output(FileRole::output_rch)) {
    write_title_block(s, *out);
    // Print code 3 is tested first, so the calendar setting has no influence on the lead text
    // then.
    if (s.run_print_code == 3)
      write_column_line(*out, rch_lead_subdaily, s.rch_output_names, s.run_rch_print_vars,
                        s.run_rch_print_var_count, 12);
    else if (calendar == 0 || calendar == 1)
      write_column_line(*out, calendar == 1 ? rch_lead_calendar : rch_lead_day, s.rch_output_names,
                        s.run_rch_print_vars, s.run_rch_print_var_count, 12);
  }
  if (s.run_variant == 1) {
    if (TextOutput* out = s.files.find_output(FileRole::output2_rch)) {
      write_title_block(s, *out);
      write_column_line(*out, rch_lead_day, s.rch_output_names, s.run_rch_print_vars, s.run_rch_print_var_count,
                        12);
    }
  }
  write_dictionary(s, FileRole::rch_dat, s.rch_output_names, s.run_rch_print_vars, s.run_rch_print_var_count,
                   s.rch_output_starts, 12);
}

void write_res_heads(State& s) {
  for (FileRole role : {FileRole::output_rsv, FileRole::output2_rsv}) {
    // The first reservoir file is headed in every run variant, the second in variant 1 alone.
    if (role == FileRole::output2_rsv && s.run_variant != 1) continue;
    if (TextOutput* out = s.files.find_output(role)) {
      write_title_block(s, *out);
      write_full_column_line(*out, res_lead, s.res_output_names, 12);
    }
  }
  // Columns 2 to 19, each at its own start.
  if (TextOutput* out = s.files.find_output(FileRole::rsv_dat)) {
    static const Format entry("(A12,12X,I4,4X,I4)");
    // There is no selection for reservoirs, so name and start share the column number as index,
    // unlike in write_dictionary.
    for (int c = 2; c <= 19; ++c) out->write(entry, {s.res_output_names(c), s.res_output_starts(c), 12});
    s.files.close(FileRole::rsv_dat);
  }
}

void write_wtr_head(State& s) {
  if (s.run_print_wtr != 1) return;
  if (TextOutput* out = s.files.find_output(FileRole::output_wtr)) {
    write_title_block(s, *out);
    write_full_column_line(*out, hru_lead_day, s.wtr_output_names, 10);
  }
}

void write_pesticide_head(State& s) {
  if (s.run_print_pesticide == 0) return;
  TextOutput* out = s.files.find_output(FileRole::output_pst);
  if (!out) return;
  write_title_block(s, *out);
  out->line("Pesticide loadings to main channel by HRU");
  out->line("");
  const int used = s.pst_used_count;
  std::string& b = out->buffer();
  b.append("Pesticide #");
  for (int k = 1; k <= used; ++k) {
    // Each pesticide owns two value columns, soluble and sorbed, so its number, and below its
    // name, is written twice.
    for (int twice = 0; twice < 2; ++twice) {
      b.append(18, ' ');
      put_I(b, s.pst_used_list(k), 3);
      // The separating blank is left out after the very last entry: with two pesticides, three of
      // the four entries get one.
      if (k < used || twice == 0) b.push_back(' ');
    }
  }
  b.push_back('\n');
  b.append("Pesticide name:      ");
  for (int k = 1; k <= used; ++k) {
    for (int twice = 0; twice < 2; ++twice) {
      // The used list holds indices into the pesticide table, so the name needs this second
      // lookup.
      put_A(b, s.pst_name(s.pst_used_list(k)).view(), 16);
      if (k < used || twice == 0) b.push_back(' ');
    }
  }
  b.push_back('\n');
  b.append("    GISnum YEAR MON       ");
  for (int k = 1; k <= used; ++k) {
    b.append("SOLUBLE mg       SORBED mg");
    // The 26 characters of the two captions and these 8 blanks make 34, the width of two
    // 16-character names with a blank after each.
    if (k < used) b.append(8, ' ');
  }
  b.push_back('\n');
  out->maybe_flush();
}

void write_basin_column_line(TextOutput& out, std::string_view number, std::initializer_list<std::string_view> names) {
  std::string& b = out.buffer();
  // The items are spelled out as string_view so that the braced list has one element type. Five
  // fields of 6 put the first value column after character 30.
  for (std::string_view t : {std::string_view("year"), std::string_view("day"), std::string_view("time"),
                             std::string_view("sub"), number})
    put_A(b, t, 6);
  for (std::string_view t : names) put_A(b, t, 12);
  b.push_back('\n');
  out.maybe_flush();
}

void write_stormwater_heads(State& s) {
  if (TextOutput* out = s.files.find_output(FileRole::bmp_sedfil_out)) {
    out->line("SED-FIL Basins output");
    const std::string banner = std::string(30, '-') + "   " + std::string(22, '-') + " Sedimentation Pond " +
                               std::string(26, '-') + "   " + std::string(28, '-') + " Sand Filter " +
                               std::string(30, '-');
    // The banner is 175 characters long and the cut takes five dashes off its end; the column line
    // below it has 30 + 12 * 12 = 174.
    out->line(std::string_view(banner).substr(0, 170));
    // The same six names appear twice, first for the pond and then for the filter; only the banner
    // above tells the halves apart.
    write_basin_column_line(*out, "SFnum",
                            {"inflw(m3)", "outflw(m3)", "bypass(m3)", "sedin(kg)", "sedout(kg)", "sbypass(kg)",
                             "inflw(m3)", "outflw(m3)", "bypass(m3)", "sedin(kg)", "sedout(kg)", "sbypass(kg)"});
  }
  if (TextOutput* out = s.files.find_output(FileRole::bmp_ri_out)) {
    // The first 21 characters are "Retention-Irrigation" and one blank, so the last word is not
    // printed.
    out->line(std::string_view("Retention-Irrigation output").substr(0, 21));
    write_basin_column_line(*out, "RInum",
                            {"inflw(m3)", "qbypass(m3)", "pmpflw(m3)", "sedin(kg)", "sbypass(kg)", "pmpsed(kg)"});
  }
}

}  // namespace

void init_output_header_tables(State& s) {
  fill_names(s.hru_output_names, hru_column_names);
  fill_names(s.sub_output_names, sub_column_names);
  fill_names(s.rch_output_names, rch_column_names);
  fill_names(s.res_output_names, res_column_names);
  fill_names(s.wtr_output_names, wtr_column_names);

  // The dictionaries describe the records of the form the file heads announce.
  const bool calendar = s.run_print_calendar_dates == 1;
  // The starts depend on the position in the record and not on which column is selected there, so
  // they can be filled without looking at the selection.
  for (int p = 1; p <= s.hru_output_starts.upper(1); ++p) s.hru_output_starts(p) = hru_value_start(p, calendar);
  for (int p = 1; p <= s.sub_output_starts.upper(1); ++p) s.sub_output_starts(p) = sub_value_start(p, calendar);
  // Print code 3 writes step records only when the routing runs in steps; otherwise daily ones.
  const bool step_records = s.run_print_code == 3 && s.bsn_rain_runoff_route_option == 3;
  // The first match wins: step records override the calendar setting, and run variant 2 matters
  // only with calendar dates.
  const ReachRecordForm form = step_records ? ReachRecordForm::subdaily
                               : calendar && s.run_variant == 2 ? ReachRecordForm::calendar_alternate
                               : calendar              ? ReachRecordForm::calendar
                                                       : ReachRecordForm::day_of_year;
  // The table may be longer than the 45 reach names; positions from 46 on get 0 instead of a
  // start.
  for (int p = 1; p <= s.rch_output_starts.upper(1); ++p)
    s.rch_output_starts(p) = p <= static_cast<int>(rch_column_names.size()) ? rch_value_start(p, form) : 0;
  for (int c = 1; c <= s.res_output_starts.upper(1); ++c) s.res_output_starts(c) = res_value_start(c);
}

// The output files must be open and the print settings and selections in State before this call,
// since they decide which heads are written and in which form.
void write_output_file_headers(State& s) {
  init_output_header_tables(s);
  write_hru_heads(s);
  write_sub_heads(s);
  write_rch_heads(s);
  write_res_heads(s);
  write_wtr_head(s);
  write_pesticide_head(s);
  write_stormwater_heads(s);
}

}  // namespace zelm
