// How the run is set up, as "input.std", "output.std", "hyd.out" and "chan.deg" record it
// at start-up, with the rows of "hyd.out" and the year-end blocks of "chan.deg".
#include <ctime>
#include <span>
#include <string_view>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "io/text_output.hpp"
#include "output/run_summaries.hpp"
#include "output/title_block.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Local date and time into run_start_date_time; zeros when the clock gives none.
void take_start_date_time(State& s) {
  // Zeroing first means the early return below leaves a complete, blank date rather than values
  // from before. Element 4 is not assigned afterwards, so it stays 0, and write_title_block skips
  // it.
  s.run_start_date_time.fill(0);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return;
  // The C library counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is stored
  // as 2024 and 1.
  s.run_start_date_time(1) = local.tm_year + 1900;
  s.run_start_date_time(2) = local.tm_mon + 1;
  s.run_start_date_time(3) = local.tm_mday;
  s.run_start_date_time(5) = local.tm_hour;
  s.run_start_date_time(6) = local.tm_min;
  s.run_start_date_time(7) = local.tm_sec;
}

// Shared by the head of "input.std" and the heads of both "output.std" files, so a change here
// shows up in each of them.
void write_run_length(const State& s, TextOutput& out) {
  static const Format years("(T10,'Number of years in run: ',I4)");
  static const Format area("(T10,'Area of watershed: ',F12.3,' km2')");
  out.write(years, {s.run_years});
  out.write(area, {s.wshd_area_km2});
}

// Writes the head section by section, with an empty line before each new topic. A section's
// caption is written regardless of its switch, so a source or option code without a text leaves
// the caption standing alone.
void write_input_std_head(const State& s, TextOutput& out) {
  static const Format default_cycles("(T10,'Random number generator cycles: 0, use default numbers')");
  static const Format cycles("(T10,'Random number generator cycles: ',I4)");
  static const Format seed("(T10,A,1X,I14)");
  static const Format text_at_10("(T10,A)");
  static const Format text_at_11("(T11,A)");
  static const Format text_at_12("(T12,A)");
  static const Format text_at_14("(T14,A)");
  static const Format subdaily_rain("(T14,'Subdaily rainfall data used, summarized every ',I2,'min')");
  static constexpr std::string_view seed_labels[9] = {
      "Initial random number seed: wet/dry day prob  ", "Initial random number seed: radiation         ",
      "Initial random number seed: precipitation     ", "Initial random number seed: 0.5 hr rainfall   ",
      "Initial random number seed: wind speed        ", "Initial random number seed: irrigation        ",
      "Initial random number seed: relative humidity ", "Initial random number seed: max temperature   ",
      "Initial random number seed: min temperature   "};

  write_title_block(s, out);
  write_run_length(s, out);
  // Zero cycles means the default numbers are in use and gets its own sentence; other values are
  // printed as a number.
  if (s.run_random_cycles == 0)
    out.write(default_cycles, {});
  else
    out.write(cycles, {s.run_random_cycles});
  out.line("");
  // The labels follow the purpose k of a stream, while the seeds are stored by stream number, so
  // wgn_stream_perm(k) translates between them. If it maps 2 to 5, the radiation label shows the
  // seed of stream 5. Reading row k directly would mislabel the seeds whenever the streams are
  // permuted.
  for (int k = 1; k <= 9; ++k)
    out.write(seed, {seed_labels[k - 1], s.hru_rand_seeds(s.wgn_stream_perm(k), 1)});

  out.line("");
  out.write(text_at_10, {"Precipitation data used in run:"});
  if (s.run_precip_source == 1) {
    out.write(text_at_11, {"Multiple gages read for watershed"});
    // Options 2 and 3 work on subdaily rainfall, hence the time step in minutes is printed only
    // for them.
    if (s.bsn_rain_runoff_route_option < 2)
      out.write(text_at_14, {"Daily rainfall data used"});
    else
      out.write(subdaily_rain, {s.run_step_minutes});
  } else if (s.run_precip_source == 2) {
    out.write(text_at_11, {"Multiple gages simulated for watershed"});
  }

  out.line("");
  out.write(text_at_10, {"Temperature data used in run:"});
  if (s.run_tmp_source == 1) out.write(text_at_11, {"Multiple gages read for watershed"});
  if (s.run_tmp_source == 2) out.write(text_at_11, {"Multiple gages simulated for watershed"});

  out.line("");
  static constexpr std::string_view pet[4] = {
      "PET method used: Priestley-Taylor", "PET method used: Penman-Monteith", "PET method used: Hargreaves",
      "PET method used: read in values"};
  // The range test protects the index into the four texts; a code outside 0 to 3 prints no method
  // line.
  if (s.bsn_pet_method >= 0 && s.bsn_pet_method <= 3) out.write(text_at_10, {pet[s.bsn_pet_method]});

  out.line("");
  out.write(text_at_10, {"Rainfall/Runoff/Routing Option:"});
  const int option = s.bsn_rain_runoff_route_option;
  // The three lines are derived from one code. Option 1 gives daily rainfall, Green & Ampt and
  // daily routing; option 2 changes only the rainfall to subdaily; option 3 also makes the routing
  // hourly. Curve number runoff belongs to option 0 alone.
  if (option >= 0 && option <= 3) {
    out.write(text_at_11, {option < 2 ? "Daily rainfall data" : "Subdaily rainfall data"});
    out.write(text_at_11, {option == 0 ? "Runoff estimated with curve number method"
                                       : "Runoff estimated with Green & Ampt method"});
    out.write(text_at_11, {option == 3 ? "Hourly stream routing" : "Daily stream routing"});
  }

  // One line per switch, none for a value without a text.
  const auto switch_line = [&](int value, std::string_view off, std::string_view on) {
    if (value == 0) out.write(text_at_12, {off});
    if (value == 1) out.write(text_at_12, {on});
  };
  switch_line(s.bsn_ch_routing_method, "Variable Storage routing method", "Muskingum routing method");
  switch_line(s.bsn_ch_degradation, "Channel dimensions remain constant",
              "Channel dimensions change due to deposition/degradation");
  switch_line(s.bsn_sub_wq_loads, "Subbasin algae/CBOD loadings not modeled",
              "Subbasin algae/CBOD loadings modeled");
  switch_line(s.bsn_instream_wq_method, "In-stream nutrient transformations not modeled",
              "In-stream nutrient transformations modeled using QUAL2E equations");
  // Unlike the switches above, crack flow is mentioned only when it is on, together with its
  // leading empty line.
  if (s.bsn_crack_flow == 1) {
    out.line("");
    out.write(text_at_10, {"Crack flow modeled"});
  }
}

// The sixteen names stand in the order in which write_command_table_rows passes its values: six
// integers, two file stems and eight totals. Adding or moving a column means changing both places.
void write_command_table_columns(TextOutput& out) {
  static const Format columns(
      "('  icode',T11,'ic',T14,'inum1',T20,'inum2',T26,'inum3',T34,'subed',T41,'recmonps',T50,"
      "'reccnstps',T61,'flow(m^3)',T73,'sed(t)',T85,'orgn(kg)',T97,'orgp(kg)',T109,'nitrate(kg)',"
      "T121,'sol.p(kg)',T133,'sol.pst(mg)',T145,'sor.pst(mg)')");
  out.write(columns, {});
}

// One heading serves the start-up block and each year-end block, which keeps the reach lines below
// it readable in the same way.
void write_channel_dimension_columns(TextOutput& out) { out.line(" Reach    Depth (m)  Width (m)  Slope (m/m)"); }

}  // namespace

// Cuts the run title into three lines of 80 characters at offsets 0, 80 and 160. The title view
// must hold at least 160 characters, because substr throws when its start lies beyond the end. The
// date elements are picked as 2, 3, 1, so 5 March 2024 prints as month 3, day 5, year 2024.
void write_title_block(const State& s, TextOutput& out) {
  static const Format layout(
      "('1',/,T5,A80,T105,I2,'/',I2,'/',I4,5X,I2,':',I2,':',I2,/,/,T5,A80,/,T5,A80,/,T5,A80)");
  const std::string_view title = s.run_title.view();
  const auto& t = s.run_start_date_time;
  out.write(layout, {s.program_id, t(2), t(3), t(1), t(5), t(6), t(7), title.substr(0, 80), title.substr(80, 80),
                     title.substr(160, 80)});
}

// The clock is read before anything is written, since the title blocks print the stored start
// time. Files that find_output does not return are passed over, so the files must be open by now
// to receive their heads.
void write_run_setup_summary(State& s) {
  take_start_date_time(s);
  if (TextOutput* out = s.files.find_output(FileRole::input_std)) write_input_std_head(s, *out);
  for (FileRole role : {FileRole::output_std, FileRole::output2_std}) {
    // Same condition as in open_final_result_files, which opens "output2.std" only for run variant
    // 1.
    if (role == FileRole::output2_std && s.run_variant != 1) continue;
    if (TextOutput* out = s.files.find_output(role)) {
      write_title_block(s, *out);
      write_run_length(s, *out);
    }
  }
  if (TextOutput* out = s.files.find_output(FileRole::hyd_out)) write_command_table_columns(*out);
  // Only the heading is written here. The initial reach lines come from
  // write_channel_dimension_lines, which has to be called after this for them to land under it.
  if (TextOutput* out = s.files.find_output(FileRole::chan_deg)) {
    out->line("");
    out->line(" Initial Dimen Channel Dimensions ");
    write_channel_dimension_columns(*out);
  }
}

void write_command_table_rows(State& s) {
  TextOutput* out = s.files.find_output(FileRole::hyd_out);
  if (!out) return;
  static const Format row("(6(I8,1X),2(A10,1X),8E12.4)");
  for (int m = 1; m <= s.dim.hydrograph_count; ++m) {
    // A command without a positive slot has no column in the totals to index, so it gets no row.
    // Rows appear in command order, not slot order.
    const int slot = s.ic(m);
    if (slot <= 0) continue;
    // The totals are printed in stored order, which alone ties each value to its heading from flow
    // to sor.pst.
    out->write(row, {s.icode(m), slot, s.inum1(m), s.inum2(m), s.inum3(m), s.hyd_gis_code(slot),
                     s.hyd_monthly_file_stem(slot), s.hyd_constant_file_stem(slot), std::span<const float>(s.hyd_run_totals.column(slot))});
  }
}

// Prints the dimensions held in the state at the moment of the call, which is why the same
// function serves both the initial lines and the year-end blocks.
void write_channel_dimension_lines(State& s) {
  TextOutput* out = s.files.find_output(FileRole::chan_deg);
  if (!out) return;
  static const Format reach("(I4,3F12.4)");
  for (int i = 1; i <= s.reach_total; ++i) out->write(reach, {i, s.rch_depth_m(i), s.rch_width_m(2, i), s.rch_slope(2, i)});
}

// Must run while calendar_year still names the year being closed, as the block's title takes it
// from there. The reach lines are delegated to write_channel_dimension_lines, which looks up the
// file again by its role.
void write_channel_dimensions_year_end(State& s) {
  TextOutput* out = s.files.find_output(FileRole::chan_deg);
  if (!out) return;
  static const Format year("(' Year End',I5,' Channel Dimensions ')");
  out->line("");
  out->write(year, {s.calendar_year});
  write_channel_dimension_columns(*out);
  write_channel_dimension_lines(s);
}

}  // namespace zelm
