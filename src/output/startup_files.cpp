/*
 * Opens the run's result files under fixed names and writes the column heads of those that get one
 * at opening. The public functions test the print switches and open their files through one small
 * helper, which registers each stream under a FileRole; later writers find it again by that role.
 * The head writers build whole lines in memory with three layout helpers: one places texts at
 * absolute columns, one separates them by counted blanks, and one right-aligns them in fields.
 * Several files, "input.std" and "hyd.out" among them, are opened without a head and get it from
 * write_run_setup_summary, so the opening has to come first.
 */
#include "output/startup_files.hpp"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "io/file_table.hpp"
#include "io/text_output.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// A text starting in a 1-based column.
struct At {
  int column;
  // A view, not a copy: the text must outlive the call, as string literals do.
  std::string_view text;
};

// A head line of texts at their columns, blanks between, nothing after the last.
std::string placed(std::initializer_list<At> fields) {
  // Pads the line with blanks up to offset column - 1 before each text. For Day at 3, Year at 7
  // and (m/s) at 18, the line grows to 2, 5, 6, 10, 17 and finally 22 characters.
  std::string line;
  for (const At& f : fields) {
    const auto start = static_cast<std::size_t>(f.column - 1);
    // Fields must come in ascending column order. Without this test, resize would shorten the line
    // and cut off the end of the previous text. Texts may touch: " DAY" at 1 fills four
    // characters, and the next text may start at column 5.
    if (line.size() > start) throw std::logic_error("head line texts overlap");
    line.resize(start, ' ');
    line.append(f.text);
  }
  return line;
}

// A text right-aligned in a field of `width` characters.
void right(std::string& line, std::string_view text, int width) {
  // The text must not be longer than the width, because the subtraction is unsigned and would wrap
  // to a huge count. "HRU" in a field of 5 gets two blanks in front.
  line.append(static_cast<std::size_t>(width) - text.size(), ' ');
  line.append(text);
}

// Returns the stream so that a call can be passed straight to a head writer.
TextOutput& open(State& s, FileRole role, const char* name) { return s.files.open_output(role, 0, name); }

void write_soil_nutrient_head(TextOutput& out) {
  out.line(placed({{25, "SURFACE"}, {39, "-------  SOIL PROFILE  -------"}}));
  out.line(placed({{8, "DAY"}, {15, "GISnum"}, {25, "SOL_RSD"}, {37, "SOL_P"}, {48, "NO3"}, {57, "ORG_N"},
                   {67, "ORG_P"}, {80, "CN"}}));
  out.line(placed({{26, "(t/ha)"}, {35, "(kg/ha)"}, {45, "(kg/ha)"}, {55, "(kg/ha)"}, {66, "(kg/ha)"}}));
}

// The band numbers stand eight columns apart from column 28. The 10 starts at 99 instead of 100 so
// that its last digit keeps to that spacing.
void write_snow_band_head(TextOutput& out) {
  out.line(placed({{33, "SNOW(mm) at ELEVATION BAND (1-10)"}}));
  out.line(placed({{1, " DAY"}, {5, "   YR"}, {14, "GISnum"}, {28, "1"}, {36, "2"}, {44, "3"}, {52, "4"},
                   {60, "5"}, {68, "6"}, {76, "7"}, {84, "8"}, {92, "9"}, {99, "10"}}));
}

// Seven pairs of inflow and outflow columns come first, then the bank, bed and deposition columns
// and the concentration. Units are joined to the names because there is only one head line.
void write_sediment_head(TextOutput& out) {
  out.line(placed({{8, "RCH"},           {17, "GIS"},           {23, "MON"},          {31, "AREAkm2"},
                   {40, "SED_INtons"},   {51, "SED_OUTtons"},   {63, "SAND_INtons"},  {74, "SAND_OUTtons"},
                   {87, "SILT_INtons"},  {98, "SILT_OUTtons"},  {111, "CLAY_INtons"}, {122, "CLAY_OUTtons"},
                   {135, "SMAG_INtons"}, {146, "SMAG_OUTtons"}, {160, "LAG_INtons"},  {171, "LAG_OUTtons"},
                   {184, "GRA_INtons"},  {195, "GRA_OUTtons"},  {208, "CH_BNKtons"},  {220, "CH_BEDtons"},
                   {232, "CH_DEPtons"},  {244, "FP_DEPtons"},   {259, "TSSmg/L"}}));
}

// Title lines of the two stormwater basin files: the title right-aligned in 46
// characters, then a line of 46 blanks.
void write_basin_title(TextOutput& out, std::string_view title) {
  // "Sed-Fil Basins Configuration" has 28 characters, so 18 blanks go in front of it.
  std::string line;
  right(line, title, 46);
  out.line(line);
  out.line(std::string(46, ' '));
}

// After 18 blanks the first label takes 8 characters and the other 21 take 12 each, leading blanks
// included, so the columns end at 26, 38, 50 and so on up to 278. A new label should be padded to
// 12 to keep that spacing.
void write_water_quality_head(TextOutput& out) {
  static constexpr std::string_view labels[] = {
      "WTEMP(C)",     " ALGAE_INppm", "  ALGAE_Oppm", "  ORGN_INppm", " ORGN_OUTppm", "   NH4_INppm",
      "  NH4_OUTppm", "   NO2_INppm", "  NO2_OUTppm", "   NO3_INppm", "  NO3_OUTppm", "  ORGP_INppm",
      " ORGP_OUTppm", "  SOLP_INppm", " SOLP_OUTppm", "  CBOD_INppm", " CBOD_OUTppm", "   SAT_OXppm",
      " DISOX_INppm", "  DISOX_Oppm", " H20VOLUMEm3", " TRVL_TIMEhr"};
  std::string line(18, ' ');
  for (std::string_view l : labels) line.append(l);
  out.line(line);
}

// The first two lines stack the heading of the last column above its unit, the flow volume in
// cubic metres.
void write_subdaily_flow_head(TextOutput& out) {
  out.line(std::string(28, ' ') + "TOTAL");
  out.line(std::string(26, ' ') + "WATER YLD");
  out.line(placed({{3, "YEAR"}, {10, "DAY"}, {15, "HOUR"}, {22, "HYD"}, {29, "(m**3)"}}));
}

void write_soil_water_head(TextOutput& out) {
  out.line(placed({{20, "Soil Storage (mm)"}}));
  out.line(placed({{15, "Layer #"}}));
  out.line(placed({{3, "Day"}, {13, "HRU"}, {28, "1"}, {40, "2"}, {52, "3"}, {64, "4"}, {76, "5"}, {87, "6"},
                   {100, "7"}, {112, "8"}, {124, "9"}, {135, "10"}}));
}

// Day and Year stand in the same columns as in write_depth_head; both files are opened under one
// switch.
void write_velocity_head(TextOutput& out) {
  out.line(placed({{17, "CH_VEL"}}));
  out.line(placed({{3, "Day"}, {7, "Year"}, {18, "(m/s)"}}));
}

void write_depth_head(TextOutput& out) {
  out.line(placed({{17, "AVE WATER"}}));
  out.line(placed({{3, "Day"}, {7, "Year"}, {18, "DEPTH(m)"}}));
}

// The management log's head: texts separated by runs of blanks.
struct Gap {
  // Counted from the end of the previous text, not from the start of the line, so changing the
  // length of one text shifts everything after it.
  int blanks;
  std::string_view text;
};

// With 2 blanks and "Sub", then 4 blanks and "Hru", the names occupy columns 3 to 5 and 10 to 12.
std::string spaced(std::initializer_list<Gap> items) {
  std::string line;
  for (const Gap& g : items) {
    line.append(static_cast<std::size_t>(g.blanks), ' ');
    line.append(g.text);
  }
  return line;
}

// The three text lines are aligned only by their blank counts. On the first line the two "sol"
// texts end at columns 121 and 131; on the second, 114 blanks plus " sumno3" also end at 121, and
// 2 more plus " sumsolp" at 131. Renaming a column on one line therefore calls for recounting the
// others.
void write_management_head(TextOutput& out) {
  out.line(spaced({{2, "Sub"},       {4, "Hru"},     {3, "Year"},    {3, "Mon"},     {3, "Day"},
                   {3, "crop/fert/pest"}, {4, "Operation"}, {4, "phubase"}, {3, "phuacc"}, {4, "sol_sw"},
                   {4, "bio_ms"},    {3, "sol_rsd"}, {7, "sol"},     {7, "sol"},     {5, "yield"},
                   {3, "irr amt"},   {5, "amt"},     {5, "mix eff"}, {5, "strsn"},   {5, "strsp"},
                   {3, "strstmp"},   {5, "strsw"},   {5, "strsa"},   {2, "irrsc"},   {2, "irrno"}}));
  out.line(spaced({{114, " sumno3"}, {2, " sumsolp"}, {23, "frt-kg"}, {17, " sum"}, {6, " sum"}, {6, " sum"},
                   {6, " sum"}, {6, " sum"}}));
  out.line(spaced({{88, "mm"},   {6, "kg/ha"},     {5, "kg/ha"}, {5, "kg/ha"},   {5, "kg/ha"},
                   {5, "kg/ha"}, {5, "mm"},        {4, "or dwfert"}, {3, "frac"}, {6, "fertno3"},
                   {7, "nh3"},   {6, "orgn"},      {6, "solp"},  {6, "orgp"}}));
  out.line(std::string(236, '_'));
  out.line("");
}

// Units are given for the nine quantities from VOL-I onward; the identifying columns before them
// have none.
void write_pothole_head(TextOutput& out) {
  out.line(placed({{2, "HRU"}, {6, "SUB"}, {12, "DAY"}, {17, "YEAR"}, {26, "VOL-I"}, {37, "SA-I"},
                   {46, "SPILLO"}, {56, "POTSEP"}, {66, "POTEV"}, {75, "SOL_SW"}, {85, "TILE-O"},
                   {96, "VOL-F"}, {106, "SA-F"}}));
  out.line(placed({{27, "(mm)"}, {37, "(ha)"}, {47, "(mm)"}, {57, "(mm)"}, {67, "(mm)"}, {77, "(mm)"},
                   {87, "(mm)"}, {97, "(mm)"}, {107, "(ha)"}}));
}

// Both lines consist of three fields of 5 and seventeen of 15 characters, 270 in all. The number
// of units has to match the number of names, or the units slide under the wrong columns.
void write_septic_head(TextOutput& out) {
  static constexpr std::string_view names[] = {"Precip",  "PERC",    "sol_ul",  "sol_st",   "sol_fc",
                                               "nh3init", "nh3bgn",  "nh3end",  "no3init",  "no3bgn",
                                               "no3end",  "nitrN",   "denitrN", "solpinit", "solpbgn",
                                               "solpend", "solpconc"};
  std::string line;
  for (std::string_view t : {"HRU", "YEAR", "DAY"}) right(line, t, 5);
  for (std::string_view t : names) right(line, t, 15);
  out.line(line);
  // The same string is reused for the unit line, so the names must be removed first.
  line.clear();
  for (std::string_view t : {"#", "", ""}) right(line, t, 5);
  for (std::string_view t : {"(mm)", "(m3)", "(mm)", "(mm)", "(mm)"}) right(line, t, 15);
  // These eleven cover nh3init to solpend; solpconc alone is a concentration in mg/l.
  for (int i = 0; i < 11; ++i) right(line, "(kg/ha)", 15);
  right(line, "(mg/l)", 15);
  out.line(line);
}

}  // namespace

void open_soil_nutrient_file(State& s) {
  if (s.run_print_snu == 1) write_soil_nutrient_head(open(s, FileRole::output_snu, "output.snu"));
}

void open_snow_band_file(State& s) {
  if (s.run_print_snw == 1) write_snow_band_head(open(s, FileRole::output_snw, "output.snw"));
}

void open_result_files(State& s) {
  // One switch governs the three binary files, each opened beside the text files of its kind.
  const bool binary = s.run_print_binary == 1;
  open(s, FileRole::input_std, "input.std");
  open(s, FileRole::output_std, "output.std");
  open(s, FileRole::output_hru, "output.hru");
  if (binary) open(s, FileRole::outputb_hru, "outputb.hru");
  open(s, FileRole::output_pst, "output.pst");
  open(s, FileRole::output_sub, "output.sub");
  if (binary) open(s, FileRole::outputb_sub, "outputb.sub");
  open(s, FileRole::output_rch, "output.rch");
  open(s, FileRole::output_rsv, "output.rsv");
  if (binary) open(s, FileRole::outputb_rch, "outputb.rch");
  write_sediment_head(open(s, FileRole::output_sed, "output.sed"));
  write_basin_title(open(s, FileRole::bmp_sedfil_out, "bmp-sedfil.out"), "Sed-Fil Basins Configuration");
  write_basin_title(open(s, FileRole::bmp_ri_out, "bmp-ri.out"), "Retention-Irrigation Basins Configuration");
  if (s.run_print_wql == 1) write_water_quality_head(open(s, FileRole::output_wql, "output.wql"));
  // Here, as for "output.swr", any positive value switches the file on, while the other switches
  // must be exactly 1.
  if (s.run_print_hourq > 0) write_subdaily_flow_head(open(s, FileRole::hourq_out, "hourq.out"));
  open(s, FileRole::rch_dat, "rch.dat");
  open(s, FileRole::hru_dat, "hru.dat");
  open(s, FileRole::sub_dat, "sub.dat");
  open(s, FileRole::rsv_dat, "rsv.dat");
  open(s, FileRole::hyd_out, "hyd.out");
  open(s, FileRole::chan_deg, "chan.deg");
  open(s, FileRole::zelm_qst, "zelm.qst");
  if (s.run_print_swr > 0) write_soil_water_head(open(s, FileRole::output_swr, "output.swr"));
  if (s.run_print_vel_dep == 1) {
    write_velocity_head(open(s, FileRole::output_vel, "output.vel"));
    write_depth_head(open(s, FileRole::output_dep, "output.dep"));
  }
}

void open_management_log(State& s) {
  if (s.run_print_mgt == 1) write_management_head(open(s, FileRole::output_mgt, "output.mgt"));
}

void open_water_body_files(State& s) {
  // One test covers both files; only "output.pot" receives a head here.
  if (s.run_print_wtr != 1) return;
  open(s, FileRole::output_wtr, "output.wtr");
  write_pothole_head(open(s, FileRole::output_pot, "output.pot"));
}

void open_final_result_files(State& s) {
  // write_run_setup_summary tests the same value before writing the head of "output2.std", so the
  // two conditions belong together.
  if (s.run_variant == 1) {
    open(s, FileRole::output2_std, "output2.std");
    open(s, FileRole::output2_rch, "output2.rch");
    open(s, FileRole::output2_hru, "output2.hru");
    open(s, FileRole::output2_rsv, "output2.rsv");
  }
  write_septic_head(open(s, FileRole::septic_out, "septic.out"));
}

}  // namespace zelm
