// The tables of "input.std" that echo each subbasin's, HRU's and channel's parameters as
// the run will use them, and the initial channel dimensions of "chan.deg".
#include <string_view>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "io/text_output.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Prints fixed-width tables by looping over subbasins or HRUs and passing each one's values to a
// row format. The subbasin, HRU and channel tables follow in that order, and the channel dimension
// lines are requested last. Column positions live both in the row formats and in the hand-spaced
// headings, so the two must be changed together. Yes/no columns show an x or a blank. The table
// writers only read the state, so the values are those in force when they are called.
std::string_view flag(bool set) { return set ? "x" : " "; }

// T10 starts the text at character 10, as the row formats do, which keeps headings above their
// columns. A blank line separates each table from the one before.
void write_table_head(TextOutput& out, std::string_view title, std::string_view columns) {
  static const Format at_10("(T10,A)");
  out.line("");
  out.write(at_10, {title});
  out.write(at_10, {columns});
}

void write_subbasin_table(const State& s, TextOutput& out) {
  static const Format row("(T10,I4,2F9.2,I6,3X,A1,6X,A1,7X,A1,2X)");
  write_table_head(out, "Subbasin Input Summary:", " Sub Latitude  Elev(m) #HRUs Ponds Elevbnds Wetlnd");
  for (int i = 1; i <= s.subbasin_total; ++i) {
    const int first = s.sub_first_hru(i);
    // Pond and wetland marks are taken from the subbasin's first HRU alone. Without a valid first
    // HRU both stay blank, and the test comes first in each condition so that no array is read
    // with a bad index.
    const bool has_first = first >= 1 && first <= s.hru_total;
    out.write(row, {i, s.sub_lat(i), s.sub_elev_m(i), s.sub_hru_count(i),
                    flag(has_first && s.pnd_drain_frac(first) > 0.0f), flag(s.sub_band_frac(1, i) > 0.0f),
                    flag(has_first && s.wet_drain_frac(first) > 0.0f)});
  }
}

// Land cover of an HRU as its records label it.
std::string_view land_cover(const State& s, int j) {
  // Plant codes are numbered from 1, so an id of 0 has to be caught before the lookup and is shown
  // as BARR.
  const int plant = s.hru_plant_id(j);
  return plant >= 1 ? s.plt_code(plant).view() : std::string_view("BARR");
}

void write_hru_tables(const State& s, TextOutput& out) {
  static const Format table1("(T10,I4,1X,I6,F11.2,F6.3,F11.2,F9.3,F10.2,F13.3,2F5.2)");
  // The wide skips set the three water contents beneath their long headings. The soil name has
  // eight characters here, so the row cuts it to that length; table 2 has room for sixteen.
  static const Format curve_numbers("(T10,I4,1X,I6,F11.2,2X,A4,2X,A8,3F7.1,18X,F6.1,19X,F6.1,15X,F6.1)");
  static const Format table2("(T10,I4,1X,I6,F11.2,1X,A16,3X,A1,3X,F14.2,3F7.2,F8.2,F11.3,F15.3)");
  static const Format table3("(T10,I4,1X,I6,F11.2,3X,A1,5X,A1,8X,A1,8X,A1,6X,A1,5X,F6.2,1X,A1)");
  static const Format table4("(T10,I4,1X,I6,F11.2,2F14.3,F11.3,F8.3,F13.3,F7.3,F9.3,F10.3)");

  write_table_head(out, "HRU Input Summary Table 1:",
                   " Sub   HRU   Area(ha) Slope SlpLgth(m) Ovrlnd_N CondII_CN TimeConc(hr) ESCO EPCO");
  for (int j = 1; j <= s.hru_total; ++j)
    out.write(table1, {s.hru_subbasin(j), j, s.hru_area_ha(j), s.hru_slope(j), s.hru_slope_len_m(j),
                       s.hru_ovrlnd_n(j), s.hru_cn2(j), s.hru_tc_hr(j), s.hru_esco(j), s.hru_epco(j)});

  write_table_head(out, "HRU CN Input Summary Table:",
                   " Sub   HRU   Area(ha)  LULC      Soil    CN1    CN2    CN3  Wilting Point (mm H2O)  Field "
                   "Capacity (mm H2O)  Saturation (mm H2O)");
  for (int j = 1; j <= s.hru_total; ++j)
    out.write(curve_numbers, {s.hru_subbasin(j), j, s.hru_area_ha(j), land_cover(s, j),
                              s.hru_soil_name(j).view().substr(0, 8), s.hru_cn1(j), s.hru_cn2(j), s.hru_cn3(j),
                              s.hru_wilt_mm(j), s.hru_fc_mm(j), s.hru_ul_mm(j)});

  write_table_head(out, "HRU Input Summary Table 2:",
                   " Sub   HRU   Area(ha)         SoilName Hydgrp MaxRtDpth(mm) Albedo USLE_K USLE_P USLE_LS "
                   "ProfileAWC(mm) IniSoilH2O(mm)");
  // The last column reads sol_sw as it stands, so it shows the initial soil water only if the
  // tables are written before the first simulated day.
  for (int j = 1; j <= s.hru_total; ++j)
    out.write(table2, {s.hru_subbasin(j), j, s.hru_area_ha(j), s.hru_soil_name(j), s.hru_hyd_group(j),
                       s.hru_max_root_depth_mm(j), s.hru_soil_albedo(j), s.hru_usle_k(j), s.hru_usle_p(j),
                       s.hru_usle_ls(j), s.hru_fc_mm(j), s.sol_sw(j)});

  // Nothing marks an HRU as irrigated for this table: its Irrig column stays blank.
  write_table_head(out, "HRU Input Summary Table 3:",
                   " Sub   HRU   Area(ha) Urban Irrig DrainTiles Pothole Pstcide Biomix Septic");
  // Drain tiles and potholes are marked when their depth or fraction is above zero, while the
  // septic mark needs a flag of exactly 1.
  for (int j = 1; j <= s.hru_total; ++j)
    out.write(table3, {s.hru_subbasin(j), j, s.hru_area_ha(j), flag(s.hru_urban_method(j) > 0), flag(false),
                       flag(s.hru_drain_depth_mm(j) > 0.0f), flag(s.pot_drain_frac(j) > 0.0f),
                       flag(s.hru_pest_flag(j) > 0), s.hru_biomix(j), flag(s.hru_sep_file_flag(j) == 1)});

  write_table_head(out, "HRU Input Summary Table 4 (Groundwater):",
                   " Sub   HRU   Area(ha) GWdelay(days), GWalpha(days) GWQmin(mm) GWrevap Revapmin(mm) Deepfr "
                   "NO3(ppm) SolP(ppm)");
  for (int j = 1; j <= s.hru_total; ++j)
    out.write(table4, {s.hru_subbasin(j), j, s.hru_area_ha(j), s.hru_gw_delay_day(j), s.hru_gw_alpha(j),
                       s.hru_gwqmin_mm(j), s.hru_gw_revap(j), s.hru_revapmin_mm(j), s.hru_deepfr(j),
                       s.hru_gw_no3_mgl(j), s.hru_gw_solp_mgl(j)});
}

void write_channel_table(const State& s, TextOutput& out) {
  static const Format at_10("(T10,A)");
  static const Format muskingum("(T10,I6,2X,F10.2,F6.3,F9.2,F12.4,1X,F5.3,1X,F10.2,F6.3,2F9.2,F12.4,1X,F5.3,1X,F6.3)");
  static const Format storage("(T10,I4,2X,F10.2,F6.3,F9.2,F12.4,1X,F5.3,1X,F10.2,F6.3,2F9.2,F12.4,1X,F5.3)");
  constexpr std::string_view tributary = "     |--------------Tributary--------------------|";
  constexpr std::string_view main_part = "---------------------Main---------------------------";
  constexpr std::string_view columns =
      " Sub  Length(km) Slope Width(m) Cond(mm/hr)     N Length(km) Slope Width(m) Depth(m) Cond(mm/hr)     N";
  // This choice governs the banner's end, the extra heading and the row format, which must all
  // agree for the MSK_K column to line up.
  const bool msk = s.bsn_ch_routing_method == 1;

  out.line("");
  out.write(at_10, {"Tributary/Main Channel Characteristics"});
  std::string line;
  line.append(tributary).append(main_part).append(msk ? "-------|" : "|");
  out.write(at_10, {line});
  // Assigning drops the banner text, so the same string can be reused for the headings.
  line.assign(columns);
  if (msk) line.append("  MSK_K");
  out.write(at_10, {line});
  for (int i = 1; i <= s.subbasin_total; ++i) {
    const int first = s.sub_first_hru(i);
    // The first HRU's length is scaled up by its share of the subbasin: 0.5 km at a fraction of
    // 0.25 gives 2 km. Without a valid first HRU the length is zero.
    const float trib_len =
        first >= 1 && first <= s.hru_total ? s.hru_trib_len_km(first) / s.hru_sub_frac(first) : 0.0f;
    if (msk) {
      // A subbasin beyond the route commands has no reach hydraulics.
      const bool routed = i <= s.rch_hydraulics.upper(2);
      // The two weights blend rows 10 and 13 of the reach table: values of 4 and 2 with weights
      // 0.75 and 0.25 give 3.5. An unrouted subbasin prints zero, since its column would lie
      // outside the table.
      const float k = routed ? s.rch_hydraulics(10, i) * s.bsn_msk_k_bankfull_weight +
                                   s.rch_hydraulics(13, i) * s.bsn_msk_k_lowflow_weight
                             : 0.0f;
      // First index 1 is the tributary and 2 the main channel; length and depth of the main
      // channel have arrays of their own.
      out.write(muskingum, {i, trib_len, s.rch_slope(1, i), s.rch_width_m(1, i), s.rch_eff_cond(1, i),
                            s.rch_manning_n(1, i), s.rch_length_km(i), s.rch_slope(2, i), s.rch_width_m(2, i),
                            s.rch_depth_m(i), s.rch_eff_cond(2, i), s.rch_manning_n(2, i), k});
    } else {
      // Same values in the same order, without the closing MSK_K.
      out.write(storage, {i, trib_len, s.rch_slope(1, i), s.rch_width_m(1, i), s.rch_eff_cond(1, i),
                          s.rch_manning_n(1, i), s.rch_length_km(i), s.rch_slope(2, i), s.rch_width_m(2, i),
                          s.rch_depth_m(i), s.rch_eff_cond(2, i), s.rch_manning_n(2, i)});
    }
  }
}

}  // namespace

void write_input_summary_tables(State& s) {
  if (TextOutput* out = s.files.find_output(FileRole::input_std)) {
    write_subbasin_table(s, *out);
    write_hru_tables(s, *out);
    write_channel_table(s, *out);
  }
  // Stands outside the test, so it runs even when there is no input.std to write.
  write_channel_dimension_lines(s);
}

}  // namespace zelm
