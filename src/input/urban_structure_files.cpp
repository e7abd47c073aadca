// The urban stormwater structure files of a subbasin (detention pond, wet pond,
// retention-irrigation and sedimentation-filtration basins) and their set-up: defaults,
// outlet sizing, runoff fractions, basin sizing from the water-quality volume, and the
// description blocks of "bmp-ri.out" and "bmp-sedfil.out".
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "input/input_checks.hpp"
#include "input/subbasin_readers.hpp"
#include "input/urban_structures.hpp"
#include "io/file_name.hpp"
#include "io/format.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "io/text_output.hpp"
#include "state/capacities.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// The lines of one structure file. The first end of the file stops every later read.
class StructureLines {
 public:
  // Keeps a reference to the open file and does not own it, so the object must not be used after
  // the file is closed.
  explicit StructureLines(TextInput& in) : in_(in) {}
  // Stays false once a read has failed; the caller uses it to decide whether to go on to the next
  // structure file.
  bool more() const { return more_; }
  TextInput& in() { return in_; }

  void title() {
    std::string_view line;
    // The old state is tested first, so after the end no further line is asked for.
    more_ = more_ && in_.next_line(line);
  }
  template <class T>
  void value(T& v) {
    // After the end the target is not touched and keeps what State held before.
    more_ = more_ && read_free_or_zero(in_, v);
  }
  // A count of table slots, at most the table's 10.
  void count(int& n, const char* what) {
    // The limit protects the fixed buffers of row and unused_row, which hold one entry per slot. A
    // negative count passes and is treated by them as no slots.
    value(n);
    if (more_ && n > cap::structures_per_subbasin)
      count_error(in_, in_.line_number(), what, n, cap::structures_per_subbasin);
  }
  // One value per slot 1..n of subbasin sb, on as many lines as they take; with no slot the
  // line is still consumed.
  template <class A>
  void row(A& table, int sb, int n) {
    if (!more_) return;
    if (n <= 0) {
      // Reads the line as a title, so that the rows after it stay in step.
      title();
      return;
    }
    using T = typename A::value_type;
    std::array<T, cap::structures_per_subbasin> v{};
    // The buffer starts from the table's present values, so an item that the read leaves alone
    // keeps its value.
    for (int k = 1; k <= n; ++k) v[k - 1] = table(sb, k);
    more_ = read_free_list_or_zero(in_, std::span<T>(v.data(), static_cast<std::size_t>(n)));
    // The table is written only after a good read; a row cut off by the end of the file changes
    // nothing.
    if (more_)
      for (int k = 1; k <= n; ++k) table(sb, k) = v[k - 1];
  }
  // A row whose values are read and not kept.
  void unused_row(int n) {
    // Such a row still has to be read with its n values, or the next row would take its numbers.
    if (!more_) return;
    if (n <= 0) {
      title();
      return;
    }
    std::array<float, cap::structures_per_subbasin> v{};
    more_ = read_free_list_or_zero(in_, std::span<float>(v.data(), static_cast<std::size_t>(n)));
  }

 private:
  TextInput& in_;
  bool more_ = true;
};

// The order of the calls is the layout of the file: nothing in it names a value, so moving one
// call shifts every value after it.
void read_detention_pond(State& s, StructureLines& r, int sb) {
  r.title();
  r.value(s.bmp_dp_switch(sb));
  r.value(s.bmp_dp_start_month(sb));
  r.value(s.bmp_dp_start_year(sb));
  r.value(s.bmp_dp_evap_coef(sb));
  r.value(s.bmp_dp_outlet_count(sb));
  r.count(s.bmp_dp_stage_count(sb), "detention pond outlet stages");
  r.value(s.bmp_dp_shape_coef(sb));
  r.value(s.bmp_dp_spillway_length_m(sb));
  r.value(s.bmp_dp_rating_flag(sb));
  r.value(s.bmp_dp_rating_type(sb));
  for (float* x : {&s.bmp_dp_rating_const(sb), &s.bmp_dp_rating_exponent(sb), &s.bmp_dp_rating_coef(sb),
                   &s.bmp_dp_rating_coef_h2(sb), &s.bmp_dp_rating_coef_h1(sb)})
    r.value(*x);
  // Taken after the count has been read. The default of 2 stages is set only later by
  // setup_detention_pond, so a count of 0 here means that each stage row is passed over as a
  // single line.
  const int n = s.bmp_dp_stage_count(sb);
  r.row(s.bmp_dp_stage_type, sb, n);
  r.row(s.bmp_dp_stage_geometry_flag, sb, n);
  r.row(s.bmp_dp_stage_width_ratio, sb, n);
  r.row(s.bmp_dp_stage_height_m, sb, n);
  r.row(s.bmp_dp_stage_orifice_dia_m, sb, n);
  r.row(s.bmp_dp_stage_offset_m, sb, n);
  r.row(s.bmp_dp_stage_design_flow, sb, n);
  r.row(s.bmp_dp_stage_coef, sb, n);
  r.unused_row(n);
  r.row(s.bmp_dp_stage_design_rain, sb, n);
}

// Single values only, with no table rows. Limits and defaults are applied by setup_wet_pond.
void read_wet_pond(State& s, StructureLines& r, int sb) {
  r.title();
  r.value(s.bmp_wp_switch(sb));
  r.value(s.bmp_wp_start_month(sb));
  r.value(s.bmp_wp_start_year(sb));
  for (float* x : {&s.bmp_wp_bottom_conductivity(sb), &s.bmp_wp_evap_coef(sb), &s.bmp_wp_trap_exponent(sb),
                   &s.bmp_wp_particle_size(sb), &s.bmp_wp_volume_m3(sb), &s.bmp_wp_sed_conc(sb),
                   &s.bmp_wp_equilibrium_sed_conc(sb)})
    r.value(*x);
  r.value(s.bmp_wp_geometry_flag(sb));
  for (float* x : {&s.bmp_wp_pool_volume_m3(sb), &s.bmp_wp_pool_depth_m(sb), &s.bmp_wp_side_slope(sb),
                   &s.bmp_wp_length_width_ratio(sb)})
    r.value(*x);
  r.value(s.bmp_wp_rating_flag(sb));
  r.value(s.bmp_wp_rating_type(sb));
  for (float* x : {&s.bmp_wp_rating_const(sb), &s.bmp_wp_rating_exponent(sb), &s.bmp_wp_rating_coef(sb),
                   &s.bmp_wp_rating_coef_h2(sb), &s.bmp_wp_rating_coef_h1(sb), &s.bmp_wp_storage_depth_m(sb),
                   &s.bmp_wp_pipe_diameter_m(sb), &s.bmp_wp_pipe_length_m(sb), &s.bmp_wp_pipe_n(sb),
                   &s.bmp_wp_pipe_loss_coef(sb)})
    r.value(*x);
}

// The urban land-type codes whose HRUs get no basin water: words of the line, separated by
// blanks or commas, each cut to 4 characters.
void read_excluded_codes(State& s, StructureLines& r, int sb) {
  if (!r.more()) return;
  std::string_view line;
  if (!r.in().next_line(line)) {
    r.title();  // marks the end
    return;
  }
  // Only the first 200 characters count, and trailing blanks, tabs and carriage returns are cut
  // off below.
  line = line.substr(0, std::min<std::size_t>(line.size(), 200));
  const std::size_t end = line.find_last_not_of(" \t\r");
  const std::size_t length = end == std::string_view::npos ? 0 : end + 1;
  // Cleared before the early return, so a line without codes leaves an empty list and not an older
  // count.
  s.bmp_ri_excluded_count(sb) = 0;
  // A line of fewer than two characters, such as a lone "0", means that no code is excluded.
  if (length < 2) return;
  line = line.substr(0, length);
  int n = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != ',' && line[j] != '\t') ++j;
    // Checked before the code is stored, because slot n would lie outside the table.
    if (++n > cap::urban_codes) count_error(r.in(), r.in().line_number(), "urban land-type codes", n, cap::urban_codes);
    // Cut to the length of the urban codes it is compared with in set_retention_irrigation: "URHD,
    // URLDX" gives URHD and URLD.
    s.bmp_ri_excluded_codes(sb, n) = Text4(line.substr(i, std::min<std::size_t>(4, j - i)));
    i = j;
  }
  // Stored once the whole line has been split, so the count covers only slots that are filled.
  s.bmp_ri_excluded_count(sb) = n;
}

void read_retention_irrigation(State& s, StructureLines& r, int sb) {
  r.title();
  r.count(s.bmp_ri_count(sb), "retention-irrigation basins");
  read_excluded_codes(s, r, sb);
  // Passes over the line between the codes and the rows.
  r.title();
  const int n = s.bmp_ri_count(sb);
  // All ten tables hold reals, the flag, month and year among them. That is why one loop can read
  // them and why start_date works on reals.
  for (auto* table : {&s.bmp_ri_drain_frac, &s.bmp_ri_geometry_flag, &s.bmp_ri_start_month, &s.bmp_ri_start_year,
                      &s.bmp_ri_area_m2, &s.bmp_ri_capacity_m3, &s.bmp_ri_storage_m3, &s.bmp_ri_seep_mmhr,
                      &s.bmp_ri_drawdown_hr, &s.bmp_ri_evap_coef})
    r.row(*table, sb, n);
}

void read_sedimentation_filtration(State& s, StructureLines& r, int sb) {
  r.title();
  r.count(s.bmp_sf_count(sb), "sedimentation-filtration basins");
  r.title();
  // This count sets the length of every row below, the two unused ones included.
  const int n = s.bmp_sf_count(sb);
  r.row(s.bmp_sf_drain_frac, sb, n);
  r.row(s.bmp_sf_type, sb, n);
  r.row(s.bmp_sf_geometry_flag, sb, n);
  r.row(s.bmp_sf_orifice_flag, sb, n);
  r.row(s.bmp_sf_start_month, sb, n);
  r.row(s.bmp_sf_start_year, sb, n);
  r.row(s.bmp_sf_pond_area_m2, sb, n);
  r.row(s.bmp_sf_pond_capacity_m3, sb, n);
  r.row(s.bmp_sf_pond_pipe_flag, sb, n);
  r.row(s.bmp_sf_pond_pipe_mm, sb, n);
  r.row(s.bmp_sf_pond_storage_m3, sb, n);
  r.row(s.bmp_sf_weir_length_m, sb, n);
  r.row(s.bmp_sf_pond_seep_mmhr, sb, n);
  r.unused_row(n);
  r.row(s.bmp_sf_pond_sed_conc_mgl, sb, n);
  r.row(s.bmp_sf_equilibrium_sed_conc, sb, n);
  r.row(s.bmp_sf_filter_area_m2, sb, n);
  r.row(s.bmp_sf_filter_frac, sb, n);
  r.row(s.bmp_sf_filter_pipe_flag, sb, n);
  r.row(s.bmp_sf_filter_pipe_mm, sb, n);
  r.row(s.bmp_sf_filter_depth_mm, sb, n);
  r.unused_row(n);
  // One loop serves these last rows because their tables share a type.
  for (auto* table : {&s.bmp_sf_filter_ksat_mmhr, &s.bmp_sf_particle_dia_mm, &s.bmp_sf_grain_dia_mm,
                      &s.bmp_sf_max_ponding_mm, &s.bmp_sf_porosity, &s.bmp_sf_particle_density,
                      &s.bmp_sf_attach_eff})
    r.row(*table, sb, n);
}

// A basin's starting month and year: a year before 1000 is no year, 0 the first simulated one.
void start_date(float& month, float& year, int first_year) {
  // Values out of range first become 0, and the last two lines then replace every 0. A month of 13
  // so ends as 1, and a year of 950 as the first simulated year.
  if (month < 0.0f || month > 12.0f) month = 0.0f;
  if (year > 0.0f && year < 1000.0f) year = 0.0f;
  if (year == 0.0f) year = static_cast<float>(first_year);
  if (month == 0.0f) month = 1.0f;
}

// The drain pipe that empties a surface of `area_m2` (mm).
float drain_pipe_mm(float area_m2) {
  // The diameter grows with the square root of the area: 100 m2 gives about 26 mm and 400 m2 about
  // 52 mm. An area of 0 gives 0.
  return std::sqrt(area_m2 * 8.0f * 1.2247449f / 459010.97f / 3.14159f) * 1000.0f;
}

// "label" right-aligned in `width`, a value (F10.1), a unit right-aligned in `unit_width`.
void block_value(TextOutput& out, std::string_view label, int width, float value, std::string_view unit,
                 int unit_width) {
  static const Format f("(A,F10.1,A)");
  // A label longer than its width is written in full, because the padding cannot go below zero.
  std::string l(static_cast<std::size_t>(std::max(0, width - static_cast<int>(label.size()))), ' ');
  l += label;
  std::string u(static_cast<std::size_t>(std::max(0, unit_width - static_cast<int>(unit.size()))), ' ');
  u += unit;
  out.write(f, {l, value, u});
}

void block_text(TextOutput& out, std::string_view text, int width = 0) {
  std::string l(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))), ' ');
  l += text;
  out.line(l);
}

// Opens the block of one basin; the set-up functions write the values below it.
void block_head(TextOutput& out, int sb, std::string_view basin_label, int j) {
  static const Format f("(A,I5)");
  out.write(f, {std::string("Subbasin #:"), sb});
  out.line(std::string(46, ' '));
  out.write(f, {std::string(basin_label), j});
}

// Fills defaults, completes the design flow of each stage, turns the flows into steps from stage
// to stage and sizes the openings from those steps. It overwrites the flows from the file, so a
// second run on the same subbasin would subtract again.
void setup_detention_pond(State& s, int sb) {
  if (s.bmp_dp_start_month(sb) < 1) s.bmp_dp_start_month(sb) = 1;
  if (s.bmp_dp_start_year(sb) < 1001) s.bmp_dp_start_year(sb) = s.calendar_year;
  if (s.bmp_dp_evap_coef(sb) <= 0.0f) s.bmp_dp_evap_coef(sb) = 0.1f;
  if (s.bmp_dp_outlet_count(sb) < 1) s.bmp_dp_outlet_count(sb) = 1;
  if (s.bmp_dp_stage_count(sb) < 1) s.bmp_dp_stage_count(sb) = 2;
  // Holds the loops within the stage tables.
  const int n = std::min(s.bmp_dp_stage_count(sb), cap::structures_per_subbasin);
  // The design flows come from the subbasin's own area: the hydrograph slot of that number
  // is not yet known while the configuration is read.
  const float area_km2 = s.sub_area_km2(sb);
  // A step length of 0 counts as one minute, so the division below is always defined.
  const float step_s = static_cast<float>(std::max(1, s.run_step_minutes)) * 60.0f;
  for (int k = 1; k <= n; ++k) {
    float& q = s.bmp_dp_stage_design_flow(sb, k);
    // Only a stage without a flow gets one from its design rain. A rain of 25 on 2 km2 with a 60
    // minute step gives 25 x 500 x 2 / 3600, about 6.9.
    if (q <= 0.0f) q = s.bmp_dp_stage_design_rain(sb, k) * 500.0f * area_km2 / step_s;
    // Reached only when the design rain is negative too. It is reported on the console and the
    // set-up goes on.
    if (q < 0.0f) {
      s.files.console().line(msg::dp_spillway_error_1);
      s.files.console().line(msg::dp_spillway_error_2);
      static const Format f("(A,I5)");
      s.files.console().write(f, {std::string(msg::dp_spillway_error_3), sb});
    }
  }
  // Each higher stage carries only what the stages under it do not. With one outlet, flows of 2, 5
  // and 9 become 2, 3 and 4.
  float below = s.bmp_dp_stage_design_flow(sb, 1);
  for (int k = 2; k <= n; ++k) {
    float& q = s.bmp_dp_stage_design_flow(sb, k);
    q = (q - below) / static_cast<float>(s.bmp_dp_outlet_count(sb));
    below += q;
  }
  for (int k = 1; k <= n; ++k) {
    const float q = s.bmp_dp_stage_design_flow(sb, k);
    const float c = s.bmp_dp_stage_coef(sb, k);
    // Flag 0 sizes the opening from its flow: type 2 as an orifice, the others as a weir. With a
    // given geometry, only the width of a type 1 weir is still worked out, from its ratio and
    // height.
    if (s.bmp_dp_stage_geometry_flag(sb, k) == 0) {
      if (s.bmp_dp_stage_type(sb, k) == 2) {
        s.bmp_dp_stage_orifice_dia_m(sb, k) = size_orifice(q, c);
      } else {
        const WeirOpening w = size_weir_stage(s.bmp_dp_stage_width_ratio(sb, k), q, c);
        s.bmp_dp_stage_width_m(sb, k) = w.width;
        s.bmp_dp_stage_height_m(sb, k) = w.height;
      }
    } else if (s.bmp_dp_stage_type(sb, k) == 1) {
      s.bmp_dp_stage_width_m(sb, k) = s.bmp_dp_stage_width_ratio(sb, k) * s.bmp_dp_stage_height_m(sb, k);
    }
  }
}

// Puts the pond's values into a usable range. Most replace a value of 0 or below; side slope,
// length to width ratio and pipe length have lower limits that also lift small positive values.
void setup_wet_pond(State& s, int sb) {
  if (s.bmp_wp_start_month(sb) < 1) s.bmp_wp_start_month(sb) = 1;
  if (s.bmp_wp_start_year(sb) < 1001) s.bmp_wp_start_year(sb) = s.calendar_year;
  if (s.bmp_wp_bottom_conductivity(sb) <= 0.0f) s.bmp_wp_bottom_conductivity(sb) = 0.01f;
  float& e = s.bmp_wp_evap_coef(sb);
  if (e <= 0.0f) e = 0.01f;
  // Exactly 1 is kept; anything above it becomes 0.99.
  if (e > 1.0f) e = 0.99f;
  s.bmp_wp_side_slope(sb) = std::max(s.bmp_wp_side_slope(sb), 3.0f);
  s.bmp_wp_length_width_ratio(sb) = std::max(s.bmp_wp_length_width_ratio(sb), 2.0f);
  if (s.bmp_wp_pipe_diameter_m(sb) <= 0.0f) s.bmp_wp_pipe_diameter_m(sb) = 0.1524f;
  if (s.bmp_wp_pipe_length_m(sb) <= 2.0f) s.bmp_wp_pipe_length_m(sb) = 2.0f;
  if (s.bmp_wp_pipe_n(sb) <= 0.0f) s.bmp_wp_pipe_n(sb) = 0.012f;
  if (s.bmp_wp_pipe_loss_coef(sb) <= 0.0f) s.bmp_wp_pipe_loss_coef(sb) = 0.0f;
}

// A kind's runoff fractions summing to more than 1 are scaled to sum to 1; the other kind
// keeps its own, and a kind without basins is left alone.
bool rescale_fractions(State& s, int sb) {
  // Both sums are taken before anything is scaled, so each division uses the sum as read.
  // Fractions of 0.8 and 0.7 sum to 1.5 and become about 0.53 and 0.47.
  float fsf = 0.0f, fri = 0.0f;
  for (int j = 1; j <= s.bmp_sf_count(sb); ++j) fsf += s.bmp_sf_drain_frac(sb, j);
  for (int j = 1; j <= s.bmp_ri_count(sb); ++j) fri += s.bmp_ri_drain_frac(sb, j);
  if (fsf <= 1.0f && fri <= 1.0f) return false;
  TextOutput& con = s.files.console();
  con.line(" ");
  con.line(msg::bmp_fraction_warning_1);
  static const Format f("(A,I5)");
  con.write(f, {std::string(msg::bmp_fraction_warning_2), sb});
  con.line(msg::bmp_fraction_warning_3);
  con.line(msg::bmp_fraction_warning_4);
  con.line(msg::bmp_fraction_warning_5);
  con.line(" ");
  // Each kind is tested again, because the warning is given when either one is over.
  if (fsf > 1.0f)
    for (int j = 1; j <= s.bmp_sf_count(sb); ++j) s.bmp_sf_drain_frac(sb, j) /= fsf;
  if (fri > 1.0f)
    for (int j = 1; j <= s.bmp_ri_count(sb); ++j) s.bmp_ri_drain_frac(sb, j) /= fri;
  return true;
}

// Without treated urban land there is no water-quality volume: only the sizing from it is
// skipped, and the basins keep the dimensions their file gives.
void setup_retention_irrigation(State& s, int sb, float urban_ha, float ic) {
  TextOutput* out = s.files.find_output(FileRole::bmp_ri_out);
  const bool sizable = urban_ha > 0.0f;
  for (int j = 1; j <= s.bmp_ri_count(sb); ++j) {
    const float f = s.bmp_ri_drain_frac(sb, j);
    // A basin that drains nothing is passed over whole: it gets no defaults and no block in the
    // output.
    if (f == 0.0f) continue;
    // A runoff depth in inches over 12 gives feet, times the drained area in square feet (107639.1
    // to the hectare), then cubic feet to m3. With ic 0.5, 10 ha and a fraction of 0.4 that is
    // 0.125 ft over 4 ha, about 1524 m3.
    const float wqv_m3 = (1.8f * ic + 0.6f) / 12.0f * urban_ha * f * 107639.1f * 0.028317f;
    float& capacity = s.bmp_ri_capacity_m3(sb, j);
    float& area = s.bmp_ri_area_m2(sb, j);
    // Flag 0 takes the dimensions from the volume and sets drawdown, seepage and evaporation to
    // fixed values, whatever the file gave. For 1524 m3 the area is 1016 m2.
    if (s.bmp_ri_geometry_flag(sb, j) == 0.0f) {
      if (sizable) {
        capacity = wqv_m3;
        area = wqv_m3 / 1.5f;
      }
      s.bmp_ri_drawdown_hr(sb, j) = 60.0f;
      s.bmp_ri_seep_mmhr(sb, j) = 2.5f;
      s.bmp_ri_evap_coef(sb, j) = 0.6f;
    } else if (sizable && (area < 1.0f || capacity < 1.0f)) {
      // The depth of a sized basin, 1.5 m, for a given basin that lacks its dimensions.
      capacity = wqv_m3;
      area = wqv_m3 / 1.5f;
    }
    // Guards the division for a basin with no area; the floor of 1 m further down then gives it a
    // depth.
    s.bmp_ri_depth_m(sb, j) = area > 0.0f ? capacity / area : 0.0f;
    if (s.bmp_ri_drawdown_hr(sb, j) <= 0.0f) s.bmp_ri_drawdown_hr(sb, j) = 72.0f;
    if (s.bmp_ri_seep_mmhr(sb, j) <= 0.0f) s.bmp_ri_seep_mmhr(sb, j) = 2.5f;
    if (s.bmp_ri_evap_coef(sb, j) <= 0.0f) s.bmp_ri_evap_coef(sb, j) = 0.1f;
    if (s.bmp_ri_depth_m(sb, j) <= 1.0f) s.bmp_ri_depth_m(sb, j) = 1.0f;
    // Pumped empty over the drawdown time less 12 dry hours; at least one step.
    const float steps = (s.bmp_ri_drawdown_hr(sb, j) - 12.0f) * 60.0f / static_cast<float>(std::max(1, s.run_step_minutes));
    s.bmp_ri_pump_m3(sb, j) = capacity / std::max(1.0f, steps);
    start_date(s.bmp_ri_start_month(sb, j), s.bmp_ri_start_year(sb, j), s.calendar_year);
    // Written last so that the block shows the final values, defaults included.
    if (out != nullptr) {
      block_head(*out, sb, "     RI #:", j);
      block_value(*out, "Total volume =", 17, capacity, "m^3", 4);
      block_value(*out, "Surface area =", 17, area, "m^2", 4);
      block_value(*out, "Drawdown time =", 17, s.bmp_ri_drawdown_hr(sb, j), "hr", 3);
      out->line(std::string(17, ' '));
    }
  }
}

void setup_sedimentation_filtration(State& s, int sb, float urban_ha, float ic) {
  TextOutput* out = s.files.find_output(FileRole::bmp_sedfil_out);
  const bool sizable = urban_ha > 0.0f;
  for (int j = 1; j <= s.bmp_sf_count(sb); ++j) {
    // The heading goes out before the sizing, because the sizing may add a line of its own to the
    // block.
    if (out != nullptr) block_head(*out, sb, "SED-FIL #:", j);
    // The depth is ic + 0.3 inches. With ic 0.5, 10 ha and a fraction of 0.4 it gives about 28,700
    // cubic feet, or 813 m3. Both units are kept because the filter formulas start from cubic feet
    // and the pond from m3.
    const float wqv_ft3 = (ic + 0.5f - 0.2f) / 12.0f * urban_ha * s.bmp_sf_drain_frac(sb, j) * 107639.1f;
    const float wqv_m3 = wqv_ft3 * 0.028317f;
    int& type = s.bmp_sf_type(sb, j);
    float& max_ponding = s.bmp_sf_max_ponding_mm(sb, j);
    if (s.bmp_sf_geometry_flag(sb, j) == 0) {
      if (out != nullptr && sizable) out->line(msg::sedfil_sized);
      // A pond-only basin (type 3 or above) is routed as a pond: it is sized as one.
      if (sizable && (type == 1 || type >= 3)) {
        // For 813 m3 the pond area is about 542 m2 at a depth of 1.5 m, and the filter area about
        // 164 m2.
        s.bmp_sf_pond_capacity_m3(sb, j) = wqv_m3;
        s.bmp_sf_pond_area_m2(sb, j) = wqv_m3 / 1.5f;
        s.bmp_sf_pond_pipe_mm(sb, j) = drain_pipe_mm(s.bmp_sf_pond_area_m2(sb, j));
        s.bmp_sf_filter_area_m2(sb, j) = wqv_ft3 / 16.32f * 0.093f;
        s.bmp_sf_filter_frac(sb, j) = 1.0f;
      } else if (sizable) {
        // The water-quality volume in m3 taken as an area in m2, as the sizing rule has it.
        s.bmp_sf_filter_area_m2(sb, j) = wqv_m3;
      }
      s.bmp_sf_weir_length_m(sb, j) = 10.0f;
      s.bmp_sf_filter_pipe_mm(sb, j) = 1524.0f;
      s.bmp_sf_filter_depth_mm(sb, j) = 420.0f;
      max_ponding = 1200.0f;
    } else {
      if (type > 3) type = 1;
      if (sizable && s.bmp_sf_pond_area_m2(sb, j) < 1.0f) {
        s.bmp_sf_pond_capacity_m3(sb, j) = wqv_m3;
        s.bmp_sf_pond_area_m2(sb, j) = wqv_m3 / 1.5f;
      }
      if (s.bmp_sf_pond_pipe_mm(sb, j) < 0.1f) s.bmp_sf_pond_pipe_mm(sb, j) = 152.4f;
      // Must be settled before the filter is sized, since both formulas below divide by a term
      // that grows with the ponding depth.
      if (max_ponding < 5.0f) max_ponding = 1200.0f;
      if (sizable && s.bmp_sf_filter_area_m2(sb, j) < 1.0f) {
        if (type == 1) {
          // 304.8 turns mm into feet. With 1200 mm of ponding the divisor is about 16.2, so 28,700
          // cubic feet need about 165 m2.
          s.bmp_sf_filter_area_m2(sb, j) = wqv_ft3 / (max_ponding * 2.33f / 304.8f + 7.0f) * 0.093f;
          s.bmp_sf_filter_frac(sb, j) = 1.0f;
        } else {
          s.bmp_sf_filter_area_m2(sb, j) = wqv_m3;
          // With 1200 mm of ponding this is 1 / 9.24, about 0.11.
          s.bmp_sf_filter_frac(sb, j) = 1.0f / (max_ponding * 1.33f / 304.8f + 4.0f);
        }
      }
    }
    // Flag 0 derives the pipe from the surface it drains, in place of any diameter set above, so
    // it has to come after the areas are final.
    if (s.bmp_sf_pond_pipe_flag(sb, j) == 0) s.bmp_sf_pond_pipe_mm(sb, j) = drain_pipe_mm(s.bmp_sf_pond_area_m2(sb, j));
    if (s.bmp_sf_filter_pipe_flag(sb, j) == 0)
      s.bmp_sf_filter_pipe_mm(sb, j) = drain_pipe_mm(s.bmp_sf_filter_area_m2(sb, j));
    float& pond_pipe = s.bmp_sf_pond_pipe_mm(sb, j);
    float& filter_pipe = s.bmp_sf_filter_pipe_mm(sb, j);
    // Compares the two pipes before either is limited to 254 mm; the references make the change in
    // the State tables.
    if (filter_pipe < pond_pipe) filter_pipe = pond_pipe;
    if (s.bmp_sf_filter_depth_mm(sb, j) < 100.0f) s.bmp_sf_filter_depth_mm(sb, j) = 100.0f;
    int& orifice = s.bmp_sf_orifice_flag(sb, j);
    if (orifice > 1) orifice = 1;
    // A full type basin has no orifice, whatever its file says.
    if (type == 1) orifice = 0;
    pond_pipe = std::clamp(pond_pipe, 10.0f, 254.0f);
    filter_pipe = std::min(filter_pipe, 254.0f);
    // Two kinds of repair follow: conductivity, particle density and attachment are lifted to
    // their lower limit, while particle size, grain size and porosity jump to a typical value,
    // such as 0.45 for a porosity below 0.1.
    if (s.bmp_sf_filter_ksat_mmhr(sb, j) < 1.0f) s.bmp_sf_filter_ksat_mmhr(sb, j) = 1.0f;
    if (s.bmp_sf_particle_dia_mm(sb, j) < 0.0001f) s.bmp_sf_particle_dia_mm(sb, j) = 0.02f;
    if (s.bmp_sf_grain_dia_mm(sb, j) < 0.01f) s.bmp_sf_grain_dia_mm(sb, j) = 0.762f;
    if (s.bmp_sf_porosity(sb, j) < 0.1f) s.bmp_sf_porosity(sb, j) = 0.45f;
    if (s.bmp_sf_particle_density(sb, j) < 0.5f) s.bmp_sf_particle_density(sb, j) = 0.5f;
    if (s.bmp_sf_attach_eff(sb, j) < 0.1f) s.bmp_sf_attach_eff(sb, j) = 0.1f;
    start_date(s.bmp_sf_start_month(sb, j), s.bmp_sf_start_year(sb, j), s.calendar_year);
    if (s.bmp_sf_filter_frac(sb, j) == 0.0f) s.bmp_sf_filter_frac(sb, j) = 0.85f;
    // Comes after the default of 0.85, so a full type basin always ends with 1.
    if (type == 1) s.bmp_sf_filter_frac(sb, j) = 1.0f;

    // From here on the loop only writes the description. Any further set-up belongs above this
    // line, or it would be skipped when the output is not open.
    if (out == nullptr) continue;
    if (type == 1)
      block_text(*out, "Full type sed-fil selected", 37);
    else if (type == 2)
      block_text(*out, "Partial type sed-fil selected", 40);
    else
      block_text(*out, "Sedimentation pond only selected", 43);
    // The pond part is printed for types 1 and 3 and the filter part for types 1 and 2, so only
    // the full type shows both.
    if (type == 1 || type == 3) {
      out->line("Sedimentation pond");
      block_value(*out, "Total volume =", 17, s.bmp_sf_pond_capacity_m3(sb, j), "m^3", 4);
      block_value(*out, "Surface area =", 17, s.bmp_sf_pond_area_m2(sb, j), "m^2", 4);
      block_value(*out, "Drain Pipe Dia =", 17, pond_pipe, "mm", 3);
      out->line(std::string(17, ' '));
    }
    if (type == 1 || type == 2) {
      out->line("Sand Filter");
      block_value(*out, "Surface area =", 17, s.bmp_sf_filter_area_m2(sb, j), "m^2", 4);
      block_value(*out, "Max ponding =", 17, max_ponding, "mm", 3);
      block_value(*out, "Filter depth =", 17, s.bmp_sf_filter_depth_mm(sb, j), "mm", 3);
      block_value(*out, "Drain Pipe Dia =", 17, filter_pipe, "mm", 3);
      out->line(std::string(17, ' '));
    }
  }
}

}  // namespace

// Solves flow = 1.84 x coef x width x height^1.5 with height = width / ratio. That leaves
// width^2.5 on one side, hence the power 0.4. A ratio of 4, a flow of 1.84 and a coefficient of 1
// give 8^0.4, a width of about 2.30 and a height of 0.57.
WeirOpening size_weir_stage(float ratio, float design_flow, float coef) {
  WeirOpening w;
  // Any of the three at 0 or below returns the opening as constructed, before a division by zero
  // or a power of a negative number can occur.
  if (ratio <= 0.0f || coef <= 0.0f || design_flow <= 0.0f) return w;
  w.width = std::pow(std::pow(ratio, 1.5f) * design_flow / (1.84f * coef), 0.4f);
  w.height = w.width / ratio;
  return w;
}

float size_orifice(float design_flow, float coef) {
  if (coef <= 0.0f || design_flow <= 0.0f) return 0.0f;
  // Solves flow = 0.6 x coef x (pi d^2 / 4) x 3.132 x sqrt(d) for the diameter d, which again
  // gives a power of 0.4. A flow and coefficient of 1 give about 0.86.
  return std::pow(4.0f * design_flow / (0.6f * coef * 3.14159f * 3.132092f), 0.4f);
}

void read_urban_structure_files(State& s) {
  const int sb = s.current_subbasin;  // the subbasin whose files are being read
  using Reader = void (*)(State&, StructureLines&, int);
  // The files are read in this order, each by its own function. The order matters because an early
  // end in one also leaves out those after it.
  const std::pair<FileName*, Reader> files[] = {{&s.bmp_dp_file, read_detention_pond},
                                                {&s.bmp_wp_file, read_wet_pond},
                                                {&s.bmp_ri_file, read_retention_irrigation},
                                                {&s.bmp_sf_file, read_sedimentation_filtration}};
  for (const auto& [name, reader] : files) {
    if (name->blank()) continue;
    // All the files share one role, so each is closed before the next is opened. A missing file
    // opens as empty and is stopped on the next line with its own message.
    TextInput& in = s.files.open_named_input(FileRole::urban_structure_file, 0, name->str(),
                                             s.files.source_of_name(name->str()), IfMissing::read_empty);
    if (!in.exists()) in.fail_at(0, msg::urban_structure_file_missing);
    StructureLines r(in);
    reader(s, r, sb);
    const bool more = r.more();
    s.files.close(FileRole::urban_structure_file);
    if (!more) break;  // a file that ends early ends the subbasin's structure files
  }
}

// Runs after the structure files and all the subbasin's HRUs have been read, because the basins
// are sized from the urban areas that read_hru sums.
void setup_urban_bmps(State& s) {
  const int sb = s.current_subbasin;
  if (s.bmp_dp_switch(sb) == 1) setup_detention_pond(s, sb);
  if (s.bmp_wp_switch(sb) == 1) setup_wet_pond(s, sb);
  // The reach of the subbasin's number runs the two ponds.
  if (sb <= s.bmp_dp_flag.upper(1)) {
    // The flags follow the switches in both directions, so a pond that is off also clears its
    // flag. Subbasins numbered beyond the flag table are left out.
    s.bmp_dp_flag(sb) = s.bmp_dp_switch(sb) == 1 ? 1 : 0;
    s.bmp_wp_flag(sb) = s.bmp_wp_switch(sb) == 1 ? 1 : 0;
  }
  // Must come before both basin set-ups, which multiply the treated area by these fractions.
  rescale_fractions(s, sb);
  const float urban_ha = s.sub_bmp_urban_area_ha(sb);
  const bool basins = s.bmp_ri_count(sb) > 0 || s.bmp_sf_count(sb) > 0;
  if (basins && urban_ha <= 0.0f) {
    // No treated urban land: no water-quality volume to size from.
    static const Format f("(A,I5)");
    if (TextOutput* log = s.files.find_output(FileRole::input_std))
      log->write(f, {std::string(msg::bmp_without_urban_area), sb});
  }
  // The impervious share of the treated urban land: 4 ha out of 10 ha gives 0.4. Without such land
  // it is 0, which avoids the division, and the set-ups skip the sizing.
  const float ic = urban_ha > 0.0f ? s.sub_bmp_imperv_area_ha(sb) / urban_ha : 0.0f;
  setup_retention_irrigation(s, sb, urban_ha, ic);
  setup_sedimentation_filtration(s, sb, urban_ha, ic);
}

}  // namespace zelm
