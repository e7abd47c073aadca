// The input summary tables of "input.std" and the initial lines of "chan.deg".
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "../support/text_lines.hpp"
#include "io/file_table.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;

// Two subbasins of one HRU each: HRU 1 with a plant, a pond and every flag, HRU 2 bare.
std::unique_ptr<State> two_subbasins() {
  // The dimensions are settled before the store is allocated from them; every index used below has
  // to lie within them, for example plant 3 in plt_code, which is why plant_max_id is 3.
  ModelDimensions d = testing::unit_dimensions();
  d.subbasin_count = d.hru_count = 2;
  d.reach_count = 1;  // one route command: subbasin 2 has no reach hydraulics
  d.plant_max_id = 3;
  auto s = testing::allocated_store(d);
  s->subbasin_total = s->hru_total = 2;
  for (int j = 1; j <= 2; ++j) {
    s->hru_subbasin(j) = j;
    s->sub_first_hru(j) = j;
    s->sub_hru_count(j) = 1;
    s->hru_sub_frac(j) = 0.5f;
    // With the area fraction of 0.5 above, the channel table is expected to show 3.00 for this
    // length, which equals 1.5 / 0.5.
    s->hru_trib_len_km(j) = 1.5f;
    s->hru_area_ha(j) = 250.5f;
  }
  s->sub_lat(1) = 31.25f;
  s->sub_elev_m(1) = 456.78f;
  s->pnd_drain_frac(1) = 0.2f;
  s->sub_band_frac(1, 1) = 0.4f;
  s->wet_drain_frac(1) = 0.1f;
  s->hru_plant_id(1) = 3;
  s->plt_code(3) = "CORN";
  s->hru_soil_name(1) = "HOUSTONBLACK";
  s->hru_soil_name(2) = "SHORT";
  s->hru_hyd_group(1) = "D";
  s->hru_cn1(1) = 60.04f;
  s->hru_cn2(1) = 77.0f;
  s->hru_cn3(1) = 89.96f;
  s->hru_wilt_mm(1) = 123.4f;
  s->hru_fc_mm(1) = 234.5f;
  s->hru_ul_mm(1) = 345.6f;
  s->hru_urban_method(1) = 1;
  s->hru_drain_depth_mm(1) = 900.0f;
  s->pot_drain_frac(1) = 0.3f;
  s->hru_pest_flag(1) = 1;
  s->hru_biomix(1) = 0.2f;
  s->hru_sep_file_flag(1) = 1;
  // First index 1 holds the tributary values and 2 the main channel values. They differ
  // throughout, so a swapped pair would show in the expected row.
  s->rch_slope(1, 1) = 0.012f;
  s->rch_width_m(1, 1) = 2.5f;
  s->rch_eff_cond(1, 1) = 0.5f;
  s->rch_manning_n(1, 1) = 0.05f;
  s->rch_length_km(1) = 10.25f;
  s->rch_slope(2, 1) = 0.004f;
  s->rch_width_m(2, 1) = 12.0f;
  s->rch_depth_m(1) = 1.5f;
  s->rch_eff_cond(2, 1) = 0.25f;
  s->rch_manning_n(2, 1) = 0.014f;
  // The two hydraulics values and the two weights give 0.25 * 2.0 + 0.75 * 6.0 = 5.0, the last
  // column under Muskingum. Crossed weights would give 3.0 instead.
  s->rch_hydraulics(10, 1) = 2.0f;
  s->rch_hydraulics(13, 1) = 6.0f;
  s->bsn_msk_k_bankfull_weight = 0.25f;
  s->bsn_msk_k_lowflow_weight = 0.75f;
  s->reach_total = 1;
  return s;
}

std::vector<std::string> tables(State& s) {
  // The output has to be open before the writer runs, since the text is read back from this same
  // buffer.
  TextOutput& out = s.files.open_memory_output(FileRole::input_std, 0, "input.std");
  write_input_summary_tables(s);
  return lines_of(out.text());
}

// Line n after the column line of the table titled `title` (n = 1: the first record).
std::string row_after(const std::vector<std::string>& lines, const std::string& title, int n) {
  // The title must match the whole line, including its nine leading blanks. The column line is at
  // k + 1, so n = 0 returns that line itself, and at() throws if the table ends too early.
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k] == "         " + title) return lines.at(k + 1 + static_cast<std::size_t>(n));
  // A missing title comes back as readable text, so the caller's comparison fails with the table's
  // name in the message.
  return "no table " + title;
}

TEST(InputSummary, OneGoldenLinePerTable) {
  auto s = two_subbasins();
  const auto lines = tables(*s);
  const std::string t10(9, ' ');
  EXPECT_EQ(row_after(lines, "Subbasin Input Summary:", 1), t10 + "   1    31.25   456.78     1   x      x       x");
  // The flag fields keep their width when unset: 3 + 1 + 6 + 1 + 7 + 1 = 19 characters, the same
  // as the part with three x marks in the row before.
  EXPECT_EQ(row_after(lines, "Subbasin Input Summary:", 2), t10 + "   2     0.00     0.00     1" + std::string(19, ' '));  // three blank flags
  EXPECT_EQ(row_after(lines, "HRU Input Summary Table 1:", 1),
            t10 + "   1      1     250.50 0.000       0.00    0.000     77.00        0.000 0.00 0.00");
  // The soil name is cut to eight characters here, while Table 2 prints it whole. The curve
  // numbers are rounded to one decimal: 60.04 goes down to 60.0 and 89.96 up to 90.0.
  EXPECT_EQ(row_after(lines, "HRU CN Input Summary Table:", 1),
            t10 + "   1      1     250.50  CORN  HOUSTONB   60.0   77.0   90.0" + std::string(18, ' ') + " 123.4" +
                std::string(19, ' ') + " 234.5" + std::string(15, ' ') + " 345.6");
  // HRU 2 has no plant set and is expected to show BARR. The 35 characters after the margin end
  // with the soil name, so whatever follows is not compared.
  EXPECT_EQ(row_after(lines, "HRU CN Input Summary Table:", 2).substr(9, 35),
            "   2      2     250.50  BARR  SHORT");
  EXPECT_EQ(row_after(lines, "HRU Input Summary Table 2:", 1),
            t10 + "   1      1     250.50 HOUSTONBLACK       D             0.00   0.00   0.00   0.00    0.00"
                  "    234.500          0.000");
  EXPECT_EQ(row_after(lines, "HRU Input Summary Table 3:", 1),
            t10 + "   1      1     250.50   x              x        x      x       0.20 x");
  EXPECT_EQ(row_after(lines, "HRU Input Summary Table 4 (Groundwater):", 1),
            t10 + "   1      1     250.50         0.000         0.000      0.000   0.000        0.000  0.000"
                  "    0.000     0.000");
}

TEST(InputSummary, ChannelLinesAreNineLongerUnderMuskingum) {
  std::string storage, muskingum;
  for (int method : {0, 1}) {
    auto s = two_subbasins();
    s->bsn_ch_routing_method = method;
    const auto lines = tables(*s);
    // This table has one more line between its column line and the records, so subbasin 1 is at n
    // = 2 and subbasin 2 at n = 3.
    const std::string row = row_after(lines, "Tributary/Main Channel Characteristics", 2);
    (method == 1 ? muskingum : storage) = row;
    const std::string head = row_after(lines, "Tributary/Main Channel Characteristics", 0);
    EXPECT_EQ(head.substr(head.size() - (method == 1 ? 8 : 1)), method == 1 ? "-------|" : "|");
    // Subbasin 2 lies beyond the routed reaches: no hydraulics, constant 0.
    if (method == 1) {
      const std::string second = row_after(lines, "Tributary/Main Channel Characteristics", 3);
      EXPECT_EQ(second.substr(second.size() - 7), "  0.000");
    }
  }
  EXPECT_EQ(storage, std::string(9, ' ') +
                         "   1        3.00 0.012     2.50      0.5000 0.050      10.25 0.004    12.00     1.50"
                         "      0.2500 0.014");
  EXPECT_EQ(muskingum, std::string(9, ' ') +
                           "     1        3.00 0.012     2.50      0.5000 0.050      10.25 0.004    12.00     1.50"
                           "      0.2500 0.014  5.000");
  // The nine characters are two more in the subbasin number field and seven for the added last
  // column.
  EXPECT_EQ(muskingum.size(), storage.size() + 9);
}

TEST(InputSummary, InitialChannelDimensionLines) {
  auto s = two_subbasins();
  // The table writer also fills this file, so it is opened before tables() runs. The one line
  // holds main channel depth, width and slope, and subbasin 2 gets none because reach_total is 1.
  TextOutput& deg = s->files.open_memory_output(FileRole::chan_deg, 0, "chan.deg");
  tables(*s);
  EXPECT_EQ(deg.text(), "   1      1.5000     12.0000      0.0040\n");
}

}  // namespace
}  // namespace zelm
