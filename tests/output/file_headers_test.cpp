// The heads of the result files, the column dictionaries and the stormwater column lines.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "../support/text_lines.hpp"
#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;

// Checks what write_output_file_headers puts at the head of the result files and into the column
// dictionaries. Heads owns a small store, opens memory outputs for the tested roles and selects
// the full column lists; a test then sets its switches, calls write and compares the returned
// lines. The switches must be set before write, because the heads are made in that call. The
// dictionaries are also checked from the other side: records of known values are formatted and cut
// at the starts and widths the dictionary gives.
struct Heads {
  std::unique_ptr<State> s;
  std::map<FileRole, TextOutput*> files;

  // The store is declared before the map, so it exists when the outputs are opened. The map holds
  // bare pointers to outputs opened through s->files, so its entries go with this one store.
  Heads() : s(testing::allocated_store(testing::unit_dimensions())) {
    for (auto [role, name] : std::vector<std::pair<FileRole, const char*>>{
             {FileRole::output_hru, "output.hru"}, {FileRole::output2_hru, "output2.hru"},
             {FileRole::hru_dat, "hru.dat"},       {FileRole::output_sub, "output.sub"},
             {FileRole::sub_dat, "sub.dat"},       {FileRole::output_rch, "output.rch"},
             {FileRole::output2_rch, "output2.rch"}, {FileRole::rch_dat, "rch.dat"},
             {FileRole::output_rsv, "output.rsv"}, {FileRole::output2_rsv, "output2.rsv"},
             {FileRole::rsv_dat, "rsv.dat"},       {FileRole::output_wtr, "output.wtr"},
             {FileRole::output_pst, "output.pst"}, {FileRole::bmp_sedfil_out, "bmp-sedfil.out"},
             {FileRole::bmp_ri_out, "bmp-ri.out"}})
      files[role] = &s->files.open_memory_output(role, 0, name);
    select_all(s->run_hru_print_vars, s->run_hru_print_var_count, 78);
    select_all(s->run_sub_print_vars, s->run_sub_print_var_count, 22);
    select_all(s->run_rch_print_vars, s->run_rch_print_var_count, 45);
  }
  // Fills the 1-based list with 1 to n, so position k prints column k; for n = 22 the list reads
  // 1, 2, ... 22 and count is 22. The list must already be allocated with at least n elements.
  static void select_all(Array1<int>& list, int& count, int n) {
    for (int k = 1; k <= n; ++k) list(k) = k;
    count = n;
  }
  // One call writes the heads of all the files, not just the one asked for, so the others, such as
  // a dictionary, can be read from the map afterwards.
  std::vector<std::string> write(FileRole role) {
    write_output_file_headers(*s);
    return lines_of(files[role]->text());
  }
};

// A head with columns adds three lines to these titles, which puts the column line at index 8; a
// head without columns stops at six.
constexpr std::size_t title_lines = 6;

TEST(FileHeaders, HruHeadAndDictionaryWithEveryColumn) {
  Heads h;
  const auto head = h.write(FileRole::output_hru);
  ASSERT_EQ(head.size(), title_lines + 3);
  EXPECT_EQ(head[6], "");
  EXPECT_EQ(head[7], "");
  const std::string& columns = head[8];
  // The lead texts fill 44 characters and each of the 78 column names takes 10.
  EXPECT_EQ(columns.size(), 44u + 780u);
  EXPECT_EQ(columns.substr(0, 64), "LULC  HRU       GIS  SUB  MGT  MON   AREAkm2  PRECIPmm SNOFALLmm");
  // Columns 67 and 68 start at offset 44 + 66 * 10 = 704.
  EXPECT_EQ(columns.substr(704, 20), "  BACTPct   BACTLPct");
  const auto dat = lines_of(h.files[FileRole::hru_dat]->text());
  ASSERT_EQ(dat.size(), 78u);
  EXPECT_EQ(dat[0], "  PRECIPmm                45      10");
  // The start counts the gaps of the record, not of the head: 45 + 77 * 10 = 815, plus one blank
  // before each of the two E10.5 fields at positions 67 and 68, gives 817.
  EXPECT_EQ(dat[77], " LATQCNTmm               817      10");
  EXPECT_FALSE(h.files[FileRole::hru_dat]->is_open());
  EXPECT_EQ(h.files[FileRole::output2_hru]->text(), "");  // only in the two-pass mode
}

TEST(FileHeaders, ASelectionNamesItsColumnsInListOrder) {
  Heads h;
  // Clears the full selection made by Heads, so that slots past the two set here hold no column.
  h.s->run_hru_print_vars.fill(0);
  h.s->run_hru_print_vars(1) = 5;
  h.s->run_hru_print_vars(2) = 2;
  h.s->run_hru_print_var_count = 2;
  const auto head = h.write(FileRole::output_hru);
  EXPECT_EQ(head[8], "LULC  HRU       GIS  SUB  MGT  MON   AREAkm2     PETmm SNOFALLmm");
  // Starts follow the place in the list, not the column number: column 5 comes first and gets 45,
  // column 2 comes second and gets 55.
  EXPECT_EQ(lines_of(h.files[FileRole::hru_dat]->text()),
            (std::vector<std::string>{"     PETmm                45      10", " SNOFALLmm                55      10"}));
}

// A record cut at a dictionary's columns: the value at each entry is the value printed in
// that position. Values k + 0.5 stand at position k.
void expect_dictionary_reads_record(const std::vector<std::string>& dat, const std::string& record,
                                    const char* what) {
  for (std::size_t k = 0; k < dat.size(); ++k) {
    // A dictionary line carries the 1-based start in the four characters from offset 24 and the
    // width in the four from offset 32.
    const int start = std::stoi(dat[k].substr(24, 4));
    const int width = std::stoi(dat[k].substr(32, 4));
    // A fatal assertion returns from this helper only, which stops the cut below from running past
    // the record; the caller goes on with its next case.
    ASSERT_LE(static_cast<std::size_t>(start - 1 + width), record.size()) << what << " entry " << k + 1;
    // Exact comparison works because a value such as 78.5 has three significant digits, and even
    // the E10.3 fields keep three.
    EXPECT_DOUBLE_EQ(std::stod(record.substr(start - 1, width)), static_cast<double>(k + 1) + 0.5)
        << what << " entry " << k + 1;
  }
}

std::vector<FormatItem> numbered_values(std::vector<float>& v, int n) {
  // The result is left in v: n = 3 gives 1.5, 2.5, 3.5. Callers pass spans over v, so it must not
  // be resized while a record is being built.
  v.clear();
  for (int k = 1; k <= n; ++k) v.push_back(static_cast<float>(k) + 0.5f);
  return {};
}

TEST(FileHeaders, DictionaryStartsFindTheValuesOfTheRecords) {
  std::vector<float> v;
  numbered_values(v, 78);
  using Record = std::string (*)(std::span<const float>);
  // One form of a record with the switches that make the head announce it. The record builder is a
  // plain function pointer, so only lambdas without captures fit.
  struct Case {
    const char* what;
    FileRole dat;
    int calendar, print_code, count;
    Record record;  // a record of the file in the form its head announces
    int route_option = 0;
  };
  // The formats are static because a lambda without captures can use static locals but not
  // automatic ones. The lead fields here add up to 44 characters, so the first value starts at
  // column 45.
  static const Format hru_day("(A4,I5,1X,A5,A4,I5,1X,I4,1X,I4,E10.5,66F10.3,2(1X,E10.5),8E10.3,2F10.3)");
  // Month, day and year make the lead 51 characters, seven more than the day form. The format has
  // fields for 66 values, enough for the three columns of its case.
  static const Format hru_calendar("(A4,I5,1X,A5,A4,I5,1X,I4,1X,I2,1X,I2,1X,I4,1X,E10.5,66F10.3)");
  static const Format sub_day("('BIGSUB',I4,1X,I8,1X,I4,E10.5,18E10.3,1X,E10.5,3E10.3)");
  static const Format sub_calendar("('BIGSUB',I4,1X,I8,1X,I2,1X,I2,1X,I4,1X,E10.5,18E10.3,1X,E10.5,3E10.3)");
  // The three reach leads differ in length, 37, 44 and 43 characters, so a dictionary made for the
  // wrong form would cut the values at the wrong place.
  static const Format rch_day("('REACH ',I4,1X,I8,1X,I5,E12.4,45E12.4)");
  static const Format rch_calendar("('REACH ',I4,1X,I8,2X,I2,1X,I2,1X,I4,1X,E12.4,45E12.4)");
  static const Format rch_subdaily("('REACH ',I4,1X,I8,1X,I5,1X,I5,E12.4,45E12.4)");
  const std::vector<Case> cases = {
      {"HRU, day of year", FileRole::hru_dat, 0, 0, 78,
       [](std::span<const float> x) {
         std::string r;
         hru_day.append(r, {"AGRL", 1, "00001", "0001", 1, 1, 1, 1.0f, x});
         return r;
       }},
      {"HRU, calendar, 3 columns", FileRole::hru_dat, 1, 0, 3,
       [](std::span<const float> x) {
         std::string r;
         hru_calendar.append(r, {"AGRL", 1, "00001", "0001", 1, 1, 3, 5, 2003, 1.0f, x});
         return r;
       }},
      {"subbasin, day of year", FileRole::sub_dat, 0, 0, 22,
       [](std::span<const float> x) {
         std::string r;
         sub_day.append(r, {1, 0, 1, 1.0f, x});
         return r;
       }},
      {"subbasin, calendar", FileRole::sub_dat, 1, 0, 22,
       [](std::span<const float> x) {
         std::string r;
         sub_calendar.append(r, {1, 0, 3, 5, 2003, 1.0f, x});
         return r;
       }},
      {"reach, day of year", FileRole::rch_dat, 0, 0, 45,
       [](std::span<const float> x) {
         std::string r;
         rch_day.append(r, {1, 0, 1, 1.0f, x});
         return r;
       }},
      {"reach, calendar", FileRole::rch_dat, 1, 1, 45,
       [](std::span<const float> x) {
         std::string r;
         rch_calendar.append(r, {1, 0, 3, 5, 2003, 1.0f, x});
         return r;
       }},
      {"reach, sub-daily", FileRole::rch_dat, 0, 3, 45,
       [](std::span<const float> x) {
         std::string r;
         rch_subdaily.append(r, {1, 0, 1, 2, 1.0f, x});
         return r;
       },
       3},
      // Print code 3 without sub-daily routing writes daily records.
      {"reach, print code 3, daily routing", FileRole::rch_dat, 0, 3, 45,
       [](std::span<const float> x) {
         std::string r;
         rch_day.append(r, {1, 0, 1, 1.0f, x});
         return r;
       },
       1},
  };
  for (const Case& c : cases) {
    Heads h;
    h.s->run_print_calendar_dates = c.calendar;
    h.s->run_print_code = c.print_code;
    h.s->bsn_rain_runoff_route_option = c.route_option;
    // Subbasin and reach cases keep the counts 22 and 45 that Heads has set.
    if (c.dat == FileRole::hru_dat) h.s->run_hru_print_var_count = c.count;
    h.write(c.dat);
    const auto dat = lines_of(h.files[c.dat]->text());
    ASSERT_EQ(dat.size(), static_cast<std::size_t>(c.count)) << c.what;
    std::string record = c.record(std::span<const float>(v).first(static_cast<std::size_t>(c.count)));
    // The last character lies beyond the final value field; without it the length check in the
    // helper catches an entry that reaches even one column past the values.
    record.pop_back();
    expect_dictionary_reads_record(dat, record, c.what);
  }
}

TEST(FileHeaders, ReservoirDictionaryHasEighteenLinesAtTheirColumns) {
  Heads h;
  const auto head = h.write(FileRole::output_rsv);
  EXPECT_EQ(head[8].substr(0, 43), "           RES  MON    VOLUMEm3  FLOW_INcms");
  // The lead is 6 + 8 + 1 + 4 = 19 characters, followed by 41 columns of 12.
  EXPECT_EQ(head[8].size(), 19u + 41 * 12);
  const auto dat = lines_of(h.files[FileRole::rsv_dat]->text());
  ASSERT_EQ(dat.size(), 18u);
  // The dictionary begins with the second value, not the volume: 19 + 12 + 1 = 32. The eighteenth
  // entry then starts at 32 + 17 * 12 = 236.
  EXPECT_EQ(dat[0], "  FLOW_INcms              32      12");
  EXPECT_EQ(dat[17], "    NO2_INkg             236      12");
  // The reservoir record: "RES   ", i8, 1x, i4, then the values.
  std::vector<float> v;
  numbered_values(v, 41);
  std::string record;
  Format("('RES   ',I8,1X,I4,41E12.4)").append(record, {1, 2003, std::span<const float>(v)});
  for (std::size_t k = 0; k < dat.size(); ++k) {
    const int start = std::stoi(dat[k].substr(24, 4));
    // Index 0 is the second value of the record, 2.5, hence k + 2.
    EXPECT_DOUBLE_EQ(std::stod(record.substr(start - 1, 12)), static_cast<double>(k + 2) + 0.5) << k;
  }
}

TEST(FileHeaders, LeadTextsFollowTheSwitches) {
  struct Case {
    const char* what;
    FileRole role;
    int calendar, print_code, variant;
    std::string lead;  // "" = no column line
  };
  // The second-pass rows for HRUs and reaches set the calendar switch, and the reach row print
  // code 3 as well, to show that these heads keep the "MON" form regardless.
  const std::vector<Case> cases = {
      {"HRU calendar", FileRole::output_hru, 1, 0, 0, "LULC  HRU       GIS  SUB  MGT MO DA   YR   AREAkm2"},
      {"HRU other calendar switch", FileRole::output_hru, 2, 0, 0, ""},
      {"second-pass HRU", FileRole::output2_hru, 1, 0, 1, "LULC  HRU       GIS  SUB  MGT  MON   AREAkm2"},
      {"subbasin", FileRole::output_sub, 0, 0, 0, "       SUB      GIS  MON   AREAkm2"},
      {"subbasin calendar", FileRole::output_sub, 1, 0, 0, "       SUB      GIS  MO DA  YR   AREAkm2"},
      {"reach sub-daily under any calendar switch", FileRole::output_rch, 2, 3, 0,
       "       RCH      GIS   DAY   DET     AREAkm2"},
      {"reach", FileRole::output_rch, 0, 0, 0, "       RCH      GIS   MON     AREAkm2"},
      {"reach calendar", FileRole::output_rch, 1, 2, 0, "       RCH      GIS  MO DA   YR     AREAkm2"},
      {"second-pass reach", FileRole::output2_rch, 1, 3, 1, "       RCH      GIS   MON     AREAkm2"},
      {"second-pass reservoir", FileRole::output2_rsv, 0, 0, 1, "           RES  MON"},
  };
  for (const Case& c : cases) {
    Heads h;
    h.s->run_print_calendar_dates = c.calendar;
    h.s->run_print_code = c.print_code;
    h.s->run_variant = c.variant;
    const auto head = h.write(c.role);
    if (c.lead.empty()) {
      EXPECT_EQ(head.size(), title_lines) << c.what;
      continue;
    }
    ASSERT_EQ(head.size(), title_lines + 3) << c.what;
    EXPECT_EQ(head[8].substr(0, c.lead.size()), c.lead) << c.what;
  }
}

TEST(FileHeaders, WaterBodyHeadOnlyUnderItsSwitch) {
  for (int on : {0, 1}) {
    Heads h;
    h.s->run_print_wtr = on;
    const auto head = h.write(FileRole::output_wtr);
    // With the switch off even the six title lines are missing, unlike the HRU head that lacks
    // just its column line.
    ASSERT_EQ(head.size(), on ? title_lines + 3 : 0u);
    if (on) {
      EXPECT_EQ(head[8].substr(0, 64), "LULC  HRU       GIS  SUB  MGT  MON   AREAkm2  PNDPCPmm  PND_INmm");
      EXPECT_EQ(head[8].size(), 44u + 400u);
    }
  }
}

TEST(FileHeaders, PesticideHeadNamesEachPesticideTwice) {
  ModelDimensions d = testing::unit_dimensions();
  d.pesticide_use_count = 2;
  d.pesticide_max_id = 40;
  Heads h;
  // From here the pointers in h.files belong to the replaced store, so the test opens its own
  // output and calls the header writer directly instead of h.write.
  h.s = testing::allocated_store(d);
  TextOutput& out = h.s->files.open_memory_output(FileRole::output_pst, 0, "output.pst");
  h.s->run_print_pesticide = 1;
  h.s->pst_used_count = 2;
  // The list holds pesticide ids, which index pst_name; pesticide_max_id = 40 leaves room for id
  // 31.
  h.s->pst_used_list(1) = 7;
  h.s->pst_used_list(2) = 31;
  h.s->pst_name(7) = "ATRAZINE";
  h.s->pst_name(31) = "A NAME OF 17 CHRS";
  write_output_file_headers(*h.s);
  auto lines = lines_of(out.text());
  ASSERT_EQ(lines.size(), title_lines + 5);
  lines.erase(lines.begin(), lines.begin() + title_lines);
  const std::string b18(18, ' ');
  // Each pesticide appears twice, for its soluble and its sorbed column. Names are set in 16
  // characters, so the 17-character one loses its final S.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Pesticide loadings to main channel by HRU",
                       "",
                       "Pesticide #" + b18 + "  7 " + b18 + "  7 " + b18 + " 31 " + b18 + " 31",
                       "Pesticide name:      ATRAZINE         ATRAZINE         A NAME OF 17 CHR A NAME OF 17 CHR",
                       "    GISnum YEAR MON       SOLUBLE mg       SORBED mg        SOLUBLE mg       SORBED mg",
                   }));
}

TEST(FileHeaders, NoPesticideHeadWhenTheirLinesAreOff) {
  Heads h;
  EXPECT_TRUE(h.write(FileRole::output_pst).empty());
}

TEST(FileHeaders, StormwaterBasinColumnLines) {
  Heads h;
  // The same call also writes the sediment-filter head, which is read from the map below.
  h.write(FileRole::bmp_ri_out);
  const auto sedfil = lines_of(h.files[FileRole::bmp_sedfil_out]->text());
  ASSERT_EQ(sedfil.size(), 3u);
  EXPECT_EQ(sedfil[0], "SED-FIL Basins output");
  EXPECT_EQ(sedfil[1].size(), 170u);
  // Offset 30 is where the five lead fields of six characters end and the first group of columns
  // begins.
  EXPECT_EQ(sedfil[1].substr(30, 30), "   ---------------------- Sedi");
  EXPECT_EQ(sedfil[1].substr(130, 20), "-- Sand Filter -----");
  EXPECT_EQ(sedfil[2], "  year   day  time   sub SFnum   inflw(m3)  outflw(m3)  bypass(m3)   sedin(kg)  sedout(kg)"
                       " sbypass(kg)   inflw(m3)  outflw(m3)  bypass(m3)   sedin(kg)  sedout(kg) sbypass(kg)");
  EXPECT_EQ(lines_of(h.files[FileRole::bmp_ri_out]->text()),
            (std::vector<std::string>{"Retention-Irrigation ",
                                      "  year   day  time   sub RInum   inflw(m3) qbypass(m3)  pmpflw(m3)   "
                                      "sedin(kg) sbypass(kg)  pmpsed(kg)"}));
}

}  // namespace
}  // namespace zelm
