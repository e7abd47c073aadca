// The final blocks of "output.std" (pass 1) and "output2.std" (later passes of the two-pass
// mode): irrigation, plant yields, HRU statistics, the monthly and annual basin means, the
// nutrient, bacteria and septic totals of the pass.
#include <algorithm>
#include <vector>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

// Writes the closing report of a pass as a series of blocks, each by a helper that reads finished
// values from State and prints them through fixed formats. The entry function picks the output by
// pass number and run variant, then calls the helpers in the order the blocks have in the report.
// The helpers take State as const and do no averaging over years, so the annual and monthly means
// must be complete beforehand. Runs of lines that share a format are held as label and value pairs
// and written in a loop.
struct Labelled {
  const char* label;
  float value;
};

// The title is printed as three lines of 80 characters. Its view must be at least 160 characters
// long, because string_view::substr throws when the start lies past the end.
void write_heading(const State& s, TextOutput& out) {
  static const Format heading("('1',/,T5,A80,/,/,T5,A80,/,T5,A80,/,T5,A80)");
  const std::string_view title = s.run_title.view();
  out.write(heading, {s.program_id, title.substr(0, 80), title.substr(80, 80), title.substr(160, 80)});
}

void write_irrigation(const State& s, TextOutput& out) {
  float total = 0.0f;
  for (int j = 1; j <= s.dim.hru_count; ++j) total += s.hru_irr_total_mm(j);
  // Without irrigation in the basin the whole block is left out, its head included.
  if (total <= 0.0f) return;
  static const Format head(
      "(/,/,T21,'IRRIGATION - AVE. ANNUAL',/,T14,'HRU',T27,'NO.OF ',T44,'VOLUME',/,T14,'NO.',T24,"
      "'APPLICATIONS',T42,'APPLIED(MM)',/)");
  static const Format row("(11X,I6,9X,I4,13X,F8.3)");
  out.write(head, {});
  // HRUs with no more than 1e-4 mm get no row, so the table lists just the irrigated ones.
  for (int j = 1; j <= s.dim.hru_count; ++j)
    if (s.hru_irr_total_mm(j) > 1e-4f) out.write(row, {j, s.hru_irr_count(j), s.hru_irr_total_mm(j)});
}

// The two files use different row layouts. The flag has to select the format and the item list
// together, or the values would land in the wrong fields.
void write_plant_values(const State& s, TextOutput& out, bool second_file) {
  static const Format head("(44X,'Average Plant Values (kg/ha)',/)");
  static const Format bare("(1X,' HRU ',I7,' BARE')");
  static const Format first_row("(1X,' HRU ',I7,' SUB',I4,1X,6(A4,'  Yld =',F8.1,1X,'BIOM = ',F8.1,2X))");
  static const Format second_row("(1X,'HRU ',I6,1X,6(A4,F8.1,F8.1,2X))");
  write_heading(s, out);
  out.write(head, {});
  // One vector serves all rows; clearing it for each HRU avoids building a new one.
  std::vector<FormatItem> items;
  for (int j = 1; j <= s.dim.hru_count; ++j) {
    // The slot count is held between 0 and the size of the yield table, so the loop below cannot
    // index past it. A negative count becomes 0 and gives a BARE row.
    const int slots = std::clamp(s.hru_crop_slot_count_yld(j), 0, s.hru_crop_yield_avg.upper(1));
    if (slots == 0) {
      out.write(bare, {j});
      continue;
    }
    items.clear();
    items.emplace_back(j);
    // Only the first file's format has the SUB field; an extra item in the other would shift the
    // plant code and all values after it.
    if (!second_file) items.emplace_back(s.hru_subbasin(j));
    for (int k = 1; k <= slots; ++k) {
      const int plant = s.hru_crop_slot_plant(k, j);
      // A plant number outside the plant table, such as 0 for an empty slot, prints four blanks.
      // The A4 field is still used up, so yield and biomass stay in their columns.
      const bool known = plant >= 1 && plant <= s.plt_code.upper(1);
      items.emplace_back(known ? s.plt_code(plant).view() : std::string_view("    "));
      items.emplace_back(s.hru_crop_yield_avg(k, j));
      items.emplace_back(s.hru_crop_biomass_avg(k, j));
    }
    out.write(second_file ? second_row : first_row, std::span<const FormatItem>(items));
  }
}

void write_hru_statistics(const State& s, TextOutput& out) {
  static const Format head(
      "(/,T5,'HRU STATISTICS',/,/,T17,'AVE ANNUAL VALUES',/,/,T4,'HRU',T8,' SUB',T14,'SOIL',T25,'AREAkm2',"
      "T36,'CN',T43,'AWCmm',T51,'USLE_LS',T60,'IRRmm',T67,'AUTONkh ',T75,'AUTOPkh ',T84,'MIXEF',T90,"
      "'PRECmm',T97,'SURQGENmm',T109,'GWQmm',T118,'ETmm',T125,'SEDth ',T132,'NO3kgh ',T140,'ORGNkgh ',"
      "T148,'BIOMth',T157,'YLDth',T164,'SURQmm')");
  // After the HRU, subbasin, soil name and area come 17 numbers, which must be passed in the order
  // of the 17 captions from CN to SURQmm. A new column needs a change in the head, the repeat
  // count and the item list.
  static const Format row("(I7,I4,3X,A8,3X,E8.3,17F8.2)");
  out.write(head, {});
  for (int j = 1; j <= s.dim.hru_count; ++j) {
    // The first index is the quantity and the second the HRU. Two different runoff values are
    // printed: entry 19 under SURQGENmm and entry 4 in the last column under SURQmm.
    const auto& a = s.acc_hru_avg;
    // GWQmm is the HRU's whole subsurface flow to the stream, lateral and groundwater, as
    // the nitrate column beside it joins surface and lateral nitrate.
    out.write(row, {j, s.hru_subbasin(j), s.hru_soil_name(j).view().substr(0, 8), s.hru_area_km2(j), s.hru_cn2(j),
                    s.hru_fc_mm(j), s.hru_usle_ls(j), a(22, j), a(28, j), a(29, j), s.acc_hru_mixef(j), a(1, j),
                    a(19, j), a(5, j) + a(6, j), a(12, j), a(14, j), a(37, j) + a(38, j), a(35, j),
                    s.acc_hru_biomass_avg(j), s.acc_hru_yield_avg(j), a(4, j)});
  }
}

void write_monthly_basin_values(const State& s, TextOutput& out) {
  static const Format head(
      "(/,/,/,T17,'AVE MONTHLY BASIN VALUES',/,T20,'SNOW',T46,'WATER',T66,'SED',/,T3,'MON',T11,'RAIN',T20,"
      "'FALL',T27,'SURF Q',T37,'LAT Q',T46,'YIELD',T58,'ET',T64,'YIELD',T75,'PET',/,T11,'(MM)',T20,'(MM)',"
      "T29,'(MM)',T38,'(MM)',T47,'(MM)',T56,'(MM)',T63,'(T/HA)',T74,'(MM)')");
  static const Format row("(I5,8F9.2)");
  out.write(head, {});
  // All twelve months get a row, whether or not the pass covered them.
  for (int m = 1; m <= 12; ++m) {
    // The month is the first index here and the quantity the second, the other way round from the
    // HRU averages. Quantities 1 to 8 follow the captions from RAIN to PET.
    const auto& c = s.acc_wshd_calendar_month;
    out.write(row, {m, c(m, 1), c(m, 2), c(m, 3), c(m, 4), c(m, 5), c(m, 6), c(m, 7), c(m, 8)});
  }
}

void write_stress_days(const State& s, TextOutput& out) {
  static const Format head("(/,T5,' AVE ANNUAL BASIN STRESS DAYS')");
  // An A without a width takes the length of its label, so the blanks inside the label decide
  // where the number starts.
  static const Format line("(T15,A,F8.2)");
  out.write(head, {});
  // Only the first element names its type; that is enough to fix the type of the braced list for
  // the rest.
  for (const Labelled& l : {Labelled{" WATER STRESS DAYS = ", s.wshd_water_stress_days},
                            {" TEMPERATURE STRESS DAYS = ", s.wshd_temp_stress_days},
                            {" NITROGEN STRESS DAYS = ", s.wshd_n_stress_days},
                            {" PHOSPHORUS STRESS DAYS = ", s.wshd_p_stress_days},
                            {" AERATION STRESS DAYS = ", s.wshd_aeration_stress_days}})
    out.write(line, {l.label, l.value});
}

void write_water_table(const State& s, TextOutput& out) {
  static const Format head("(T10,'AVERAGE ANNUAL BASIN VALUES',/)");
  static const Format f81("(T15,A,F8.1,' MM')");
  static const Format f82("(T15,A,F8.2,' MM')");
  // Differs from the one-decimal format above only in having no blank before the unit.
  static const Format pet("(T15,A,F8.1,'MM')");
  static const Format septic("(T15,A,F10.2,' MM')");
  static const Format sediment("(T15,A,F8.3,' T/HA')");
  static const Format impounded("(T15,A,F8.3,' (MM)')");
  // The entries are printed as they stand under an annual heading. check_water_balance_closure
  // reads the same array as sums over the pass, so it has to run before they are divided into
  // annual means, and this block after.
  const auto& w = s.acc_wshd_avg;
  write_heading(s, out);
  out.write(head, {});
  out.write(f81, {"PRECIP = ", w(1)});
  // The report order comes before grouping by format: precipitation and ET have one decimal and
  // stand outside the loop, so that the lines keep their places.
  for (const Labelled& l : {Labelled{"SNOW FALL =", w(39)}, {"SNOW MELT = ", w(36)}, {"SUBLIMATION = ", w(37)},
                            {"SURFACE RUNOFF Q = ", w(3)}, {"LATERAL SOIL Q =", w(4)}, {"TILE Q = ", w(109)},
                            {"GROUNDWATER (SHAL AQ) Q = ", w(104)}, {"GROUNDWATER (DEEP AQ) Q = ", w(113)},
                            {"REVAP (SHAL AQ => SOIL/PLANTS) =", w(105)}, {"DEEP AQ RECHARGE = ", w(106)},
                            {"TOTAL AQ RECHARGE =", w(107)}, {"TOTAL WATER YLD = ", w(6)},
                            {"PERCOLATION OUT OF SOIL =", w(5)}})
    out.write(f82, {l.label, l.value});
  out.write(f81, {"ET = ", w(7)});
  out.write(pet, {"PET = ", w(108)});
  out.write(f82, {"TRANSMISSION LOSSES = ", w(38)});
  out.write(septic, {"SEPTIC INFLOW = ", s.wshd_sep_inflow});
  out.write(sediment, {"TOTAL SEDIMENT LOADING =  ", w(12)});
  // These come from fields of their own in State and not from the indexed basin averages.
  for (const Labelled& l : {Labelled{"TILE FROM IMPOUNDED WATER =  ", s.wshd_pot_tile},
                            {"EVAPORATION FROM IMPOUNDED WATER =  ", s.wshd_pot_evap},
                            {"SEEPAGE INTO SOIL FROM IMPOUNDED WATER = ", s.wshd_pot_seep},
                            {"OVERFLOW FROM IMPOUNDED WATER = ", s.wshd_pot_overflow}})
    out.write(impounded, {l.label, l.value});
}

void write_nutrient_tables(const State& s, TextOutput& out) {
  static const Format head("(T15,'AVERAGE ANNUAL BASIN VALUES',/,/,/,T15,'NUTRIENTS')");
  static const Format f83("(T20,A,F8.3,' (KG/HA)')");
  static const Format f93("(T20,A,F9.3,' (KG/HA)')");
  static const Format f103("(T20,A,F10.3,' (KG/HA)')");
  static const Format f123("(T20,A,F12.3,' (KG/HA)')");
  static const Format bare("(T20,A,F8.3)");
  static const Format bacteria("(T20,A,F8.1,' (No/HA)')");
  static const Format sep("(T20,A,F12.2,' (kg/ha)')");
  const auto& w = s.acc_wshd_avg;
  write_heading(s, out);
  out.write(head, {});
  // Indexed basin averages and separate State fields are mixed here, because the order of the
  // lines follows the report and not the storage.
  for (const Labelled& l :
       {Labelled{"ORGANIC N =  ", w(40)}, {"ORGANIC P =  ", w(41)}, {"NO3 YIELD (SQ) =  ", w(42)},
        {"NO3 YIELD (LAT) = ", w(45)}, {"NO3 YIELD (TILE) = ", w(111)}, {"SOL P YIELD = ", w(43)},
        {"NO3 LEACHED =  ", w(46)}, {"P LEACHED =  ", s.wshd_p_leached}, {"N UPTAKE =  ", w(44)},
        {"P UPTAKE = ", s.wshd_p_uptake}, {"NO3 YIELD (GWQ) =  ", w(110)}})
    out.write(f83, {l.label, l.value});
  // In the next group the field width changes from line to line, so each entry carries its own
  // format and one loop can still write them in order. The pointers stay valid because the formats
  // are static.
  struct Entry {
    const Format* format;
    Labelled line;
  };
  // The width sets where a number ends. A nitrate store of 1234.5 is printed as 1234.500 after two
  // blanks in the F10.3 field of the initial value, and after four blanks in the F12.3 field of
  // the final one.
  for (const Entry& e : {
           Entry{&f123, {"ACTIVE TO SOLUTION P FLOW =  ", s.wshd_active_solution_p}},
           {&f123, {"ACTIVE TO STABLE P FLOW =  ", s.wshd_active_stable_p}},
           {&f93, {"N FERTILIZER APPLIED = ", s.wshd_fert_n}},
           {&f93, {"P FERTILIZER APPLIED = ", s.wshd_fert_p}},
           {&f93, {"N FIXATION = ", s.wshd_n_fixation}},
           {&f93, {"DENITRIFICATION = ", s.wshd_denitrification}},
           {&f83, {"HUMUS MIN ON ACTIVE ORG N =  ", s.wshd_humus_orgn_min}},
           {&f83, {"ACTIVE TO STABLE ORG N =  ", s.wshd_active_stable_orgn}},
           {&f83, {"HUMUS MIN ON ACTIVE ORG P = ", s.wshd_humus_orgp_min}},
           {&f83, {"MIN FROM FRESH ORG N = ", s.wshd_fresh_orgn_min}},
           {&f83, {"MIN FROM FRESH ORG P = ", s.wshd_fresh_orgp_min}},
           {&f83, {"NO3 IN RAINFALL =  ", s.wshd_no3_rain}},
           {&f103, {"INITIAL NO3 IN SOIL =  ", s.wshd_init_soil_no3_kgha}},
           {&f123, {"FINAL NO3 IN SOIL =  ", s.wshd_final_soil_no3_kgha}},
           {&f103, {"INITIAL ORG N IN SOIL =  ", s.wshd_init_soil_orgn_kgha}},
           {&f123, {"FINAL ORG N IN SOIL =  ", s.wshd_final_soil_orgn_kgha}},
           {&f103, {"INITIAL MIN P IN SOIL =  ", s.wshd_init_soil_minp_kgha}},
           {&f123, {"FINAL MIN P IN SOIL =  ", s.wshd_final_soil_minp_kgha}},
           {&f103, {"INITIAL ORG P IN SOIL =  ", s.wshd_init_soil_orgp_kgha}},
           {&f103, {"FINAL ORG P IN SOIL =  ", s.wshd_final_soil_orgp_kgha}},
           {&f83, {"NO3 IN FERT =  ", s.wshd_fert_no3}},
           {&f83, {"AMMONIA IN FERT =  ", s.wshd_fert_nh4}},
           {&f83, {"ORG N IN FERT =  ", s.wshd_fert_orgn}},
           {&f83, {"MINERAL P IN FERT =  ", s.wshd_fert_minp}},
           {&f83, {"ORG P IN FERT =  ", s.wshd_fert_orgp}},
           {&f83, {"N REMOVED IN YIELD =  ", s.wshd_yield_n}},
           {&f83, {"P REMOVED IN YIELD =  ", s.wshd_yield_p}},
           {&f83, {"AMMONIA VOLATILIZATION =  ", s.wshd_volatilization}},
           {&f103, {"AMMONIA NITRIFICATION = ", s.wshd_nitrification}},
           {&bare, {"NO3 EVAP-LAYER 2 TO 1 = ", s.wshd_no3_evap_up}},
       })
    out.write(*e.format, {e.line.label, e.line.value});
  // The blank line sets the bacteria lines, which are counts per hectare with one decimal, apart
  // from the masses above.
  out.line("");
  for (const Labelled& l : {Labelled{"DIE-GRO P Q =  ", s.wshd_bactp_diegro_sol},
                            {"DIE-GRO LP Q =  ", s.wshd_bactlp_diegro_sol},
                            {"DIE-GRO P SED = ", s.wshd_bactp_diegro_sorbed},
                            {"DIE-GRO LP SED = ", s.wshd_bactlp_diegro_sorbed},
                            {"BACT P RUNOFF = ", s.wshd_bactp_surq},
                            {"BACT LP RUNOFF = ", s.wshd_bactlp_surq},
                            {"BACT P SEDIMENT = ", s.wshd_bactp_sed},
                            {"BACT LP SEDIMENT = ", s.wshd_bactlp_sed},
                            {"BACT P INCORP = ", s.wshd_bactp_incorp},
                            {"BACT LP INCORP = ", s.wshd_bactlp_incorp}})
    out.write(bacteria, {l.label, l.value});
  out.line("");
  // The septic loads have a format with two decimals and a wider field than most nutrient lines.
  for (const Labelled& l : {Labelled{"NITRATE SEPTIC = ", s.wshd_sep_no3}, {"AMMONIA SEPTIC = ", s.wshd_sep_nh4},
                            {"ORG N SEPTIC = ", s.wshd_sep_orgn}, {"FRESH ORGN SEPTIC = ", s.wshd_sep_fresh_orgn},
                            {"ORG P SEPTIC = ", s.wshd_sep_orgp}, {"FRESH ORGP SEPTIC = ", s.wshd_sep_fresh_orgp},
                            {"SOL P SEPTIC = ", s.wshd_sep_solp}, {"BOD SEPTIC = ", s.wshd_sep_bod}})
    out.write(sep, {l.label, l.value});
}

}  // namespace

// Pass 1 goes to the first summary file. A later pass is reported only in run variant 1, in the
// second file; in another variant the pointer stays null and nothing is written. The same happens
// when the chosen file has no output.
void write_final_basin_summary(State& s) {
  TextOutput* out = nullptr;
  const bool second_file = s.pass_number != 1;
  if (!second_file)
    out = s.files.find_output(FileRole::output_std);
  else if (s.run_variant == 1)
    out = s.files.find_output(FileRole::output2_std);
  if (!out) return;
  static const Format final_values("(T5,'FINAL VALUES',/)");
  // The heading is written here and again by the plant, water and nutrient blocks, so the program
  // and title lines stand four times in the report.
  write_heading(s, *out);
  out->write(final_values, {});
  write_irrigation(s, *out);
  // The flag goes along because this is the one block whose row layout differs between the two
  // files.
  write_plant_values(s, *out, second_file);
  write_hru_statistics(s, *out);
  write_monthly_basin_values(s, *out);
  write_stress_days(s, *out);
  write_water_table(s, *out);
  write_nutrient_tables(s, *out);
}

}  // namespace zelm
