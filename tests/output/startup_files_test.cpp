// The result files that reading "file.cio" creates, and their head lines.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../input/cio_fixture.hpp"
#include "input/startup_readers.hpp"
#include "io/errors.hpp"
#include "state/state.hpp"
#include "../support/text_lines.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;

using testing::CioFile;
using testing::RunDir;
using testing::small_state;

// The inputs the fixture names, all created by the reader when missing.
const std::set<std::string> fixture_inputs = {"file.cio", "fig.fig",  "basins.bsn", "plant.dat",
                                              "till.dat", "pest.dat", "fert.dat",   "urban.dat"};

// Names that every run leaves in the directory, whatever the switches say. Tests compare whole
// sets, so a missing file and an unexpected one both fail. "lup.dat" is not in this list; both
// tests that use the list insert it themselves.
const std::set<std::string> always = {"input.std", "output.std", "output.hru", "output.pst", "output.sub",
                                      "output.rch", "output.rsv", "output.sed", "bmp-sedfil.out",
                                      "bmp-ri.out", "rch.dat",    "hru.dat",    "sub.dat",    "rsv.dat",
                                      "hyd.out",    "chan.deg",   "zelm.qst",   "septic.out"};

// Reads the file in a fresh directory and returns the files created besides the inputs.
std::set<std::string> created_by(const CioFile& cio, RunDir& dir) {
  // The control file has to be in the directory before the reader runs, because everything the
  // reader opens follows from its lines.
  dir.write("file.cio", cio.text());
  auto s = small_state(dir);
  read_master_control_file(*s);
  // Callers read the created files as soon as this returns, so they are closed first; text still
  // held in a buffer would otherwise be absent from what they read.
  s->files.close_all();
  std::set<std::string> out;
  // The inputs are filtered out by name, so a result file that took the name of an input would go
  // unnoticed here.
  for (const std::string& f : dir.files())
    if (!fixture_inputs.count(f)) out.insert(f);
  return out;
}

TEST(StartupFiles, TheSwitchesSelectExactlyTheirFiles) {
  // One run of the reader: the lines changed in an otherwise default "file.cio", and the files
  // expected beyond those of every run. An empty `extra` states that the given value opens nothing
  // more.
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> lines;  // file.cio line, value
    std::set<std::string> extra;
  };
  const std::vector<Case> cases = {
      {"every switch 0", {}, {}},
      {"sub-daily flows 2", {{74, 2}}, {"hourq.out"}},
      {"soil water 1", {{75, 1}}, {"output.swr"}},
      {"soil nutrients 1", {{76, 1}}, {"output.snu"}},
      {"soil nutrients 2", {{76, 2}}, {}},
      {"binary 1", {{79, 1}}, {"outputb.hru", "outputb.sub", "outputb.rch"}},
      {"water quality 1", {{80, 1}}, {"output.wql"}},
      {"water quality 2", {{80, 2}}, {}},
      {"velocity and depth 1", {{81, 1}}, {"output.vel", "output.dep"}},
      {"snow bands 1", {{82, 1}}, {"output.snw"}},
      {"management log 1", {{83, 1}}, {"output.mgt"}},
      {"ponds 1", {{84, 1}}, {"output.wtr", "output.pot"}},
      {"two passes", {{55, 1}}, {"output2.std", "output2.rch", "output2.hru", "output2.rsv"}},
      {"alternate variant", {{55, 2}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The control file and the directory are made anew for each case, so neither a switch nor a
    // file of an earlier case can reach the next one.
    CioFile cio;
    for (auto [line, v] : c.lines) cio.set(line, v);
    RunDir dir("startup");
    // For "ponds 1" this gives the 18 names of `always`, then "lup.dat", then "output.wtr" and
    // "output.pot": 21 files.
    std::set<std::string> expected = always;
    expected.insert("lup.dat");
    expected.insert(c.extra.begin(), c.extra.end());
    EXPECT_EQ(created_by(cio, dir), expected);
  }
}

TEST(StartupFiles, AShortFileStillOpensTheFilesOpenedOnEveryRun) {
  RunDir dir("startup_short");
  std::set<std::string> expected = always;
  expected.insert("lup.dat");
  EXPECT_EQ(created_by(CioFile().truncate(71), dir), expected);
}

// A head line: texts starting at 1-based columns, blanks between, nothing after the last.
struct At {
  int column;
  std::string text;
};
struct HeadLine {
  const char* file;
  int line;  // 1-based
  std::vector<At> texts;
};

// Builds the full text of a line from its placed pieces. An empty list gives an empty string,
// which is how the blank fifth line of "output.mgt" is described.
std::string expected_line(const std::vector<At>& texts) {
  std::string l;
  for (const At& a : texts) {
    // Pads with blanks up to the column before the text: after "DAY" at column 8 the line is 10
    // long, grows to 14, and "GISnum" starts at 15. The same call shortens a line that is already
    // longer, so the texts must be listed in ascending columns without overlap, or the end of the
    // previous one is silently cut off.
    l.resize(static_cast<std::size_t>(a.column - 1), ' ');
    l += a.text;
  }
  return l;
}

TEST(StartupFiles, HeadLinesStandInTheirColumns) {
  const std::vector<HeadLine> heads = {
      {"output.snu", 1, {{25, "SURFACE"}, {39, "-------  SOIL PROFILE  -------"}}},
      {"output.snu",
       2,
       {{8, "DAY"}, {15, "GISnum"}, {25, "SOL_RSD"}, {37, "SOL_P"}, {48, "NO3"}, {57, "ORG_N"}, {67, "ORG_P"},
        {80, "CN"}}},
      {"output.snu", 3, {{26, "(t/ha)"}, {35, "(kg/ha)"}, {45, "(kg/ha)"}, {55, "(kg/ha)"}, {66, "(kg/ha)"}}},
      {"output.snw", 1, {{33, "SNOW(mm) at ELEVATION BAND (1-10)"}}},
      {"output.snw",
       2,
       {{2, "DAY"}, {8, "YR"}, {14, "GISnum"}, {28, "1"}, {36, "2"}, {44, "3"}, {52, "4"}, {60, "5"}, {68, "6"},
        {76, "7"}, {84, "8"}, {92, "9"}, {99, "10"}}},
      {"output.sed",
       1,
       {{8, "RCH"},           {17, "GIS"},           {23, "MON"},          {31, "AREAkm2"},
        {40, "SED_INtons"},   {51, "SED_OUTtons"},   {63, "SAND_INtons"},  {74, "SAND_OUTtons"},
        {87, "SILT_INtons"},  {98, "SILT_OUTtons"},  {111, "CLAY_INtons"}, {122, "CLAY_OUTtons"},
        {135, "SMAG_INtons"}, {146, "SMAG_OUTtons"}, {160, "LAG_INtons"},  {171, "LAG_OUTtons"},
        {184, "GRA_INtons"},  {195, "GRA_OUTtons"},  {208, "CH_BNKtons"},  {220, "CH_BEDtons"},
        {232, "CH_DEPtons"},  {244, "FP_DEPtons"},   {259, "TSSmg/L"}}},
      {"bmp-sedfil.out", 1, {{19, "Sed-Fil Basins Configuration"}}},
      {"bmp-ri.out", 1, {{6, "Retention-Irrigation Basins Configuration"}}},
      {"output.wql",
       1,
       {{19, "WTEMP(C)"},     {28, "ALGAE_INppm"},  {41, "ALGAE_Oppm"},   {53, "ORGN_INppm"},
        {64, "ORGN_OUTppm"},  {78, "NH4_INppm"},    {89, "NH4_OUTppm"},   {102, "NO2_INppm"},
        {113, "NO2_OUTppm"},  {126, "NO3_INppm"},   {137, "NO3_OUTppm"},  {149, "ORGP_INppm"},
        {160, "ORGP_OUTppm"}, {173, "SOLP_INppm"},  {184, "SOLP_OUTppm"}, {197, "CBOD_INppm"},
        {208, "CBOD_OUTppm"}, {222, "SAT_OXppm"},   {232, "DISOX_INppm"}, {245, "DISOX_Oppm"},
        {256, "H20VOLUMEm3"}, {268, "TRVL_TIMEhr"}}},
      {"hourq.out", 1, {{29, "TOTAL"}}},
      {"hourq.out", 2, {{27, "WATER YLD"}}},
      {"hourq.out", 3, {{3, "YEAR"}, {10, "DAY"}, {15, "HOUR"}, {22, "HYD"}, {29, "(m**3)"}}},
      {"output.swr", 1, {{20, "Soil Storage (mm)"}}},
      {"output.swr", 2, {{15, "Layer #"}}},
      {"output.swr",
       3,
       {{3, "Day"}, {13, "HRU"}, {28, "1"}, {40, "2"}, {52, "3"}, {64, "4"}, {76, "5"}, {87, "6"}, {100, "7"},
        {112, "8"}, {124, "9"}, {135, "10"}}},
      {"output.vel", 1, {{17, "CH_VEL"}}},
      {"output.vel", 2, {{3, "Day"}, {7, "Year"}, {18, "(m/s)"}}},
      {"output.dep", 1, {{17, "AVE WATER"}}},
      {"output.dep", 2, {{3, "Day"}, {7, "Year"}, {18, "DEPTH(m)"}}},
      {"output.mgt",
       1,
       {{3, "Sub"},       {10, "Hru"},      {16, "Year"},    {23, "Mon"},     {29, "Day"},
        {35, "crop/fert/pest"}, {53, "Operation"}, {66, "phubase"}, {76, "phuacc"}, {86, "sol_sw"},
        {96, "bio_ms"},   {105, "sol_rsd"}, {119, "sol"},    {129, "sol"},    {137, "yield"},
        {145, "irr amt"}, {157, "amt"},     {165, "mix eff"}, {177, "strsn"}, {187, "strsp"},
        {195, "strstmp"}, {207, "strsw"},   {217, "strsa"},  {224, "irrsc"},  {231, "irrno"}}},
      {"output.mgt",
       2,
       {{116, "sumno3"}, {125, "sumsolp"}, {155, "frt-kg"}, {179, "sum"}, {189, "sum"}, {199, "sum"},
        {209, "sum"}, {219, "sum"}}},
      {"output.mgt",
       3,
       {{89, "mm"},   {97, "kg/ha"},  {107, "kg/ha"},     {117, "kg/ha"}, {127, "kg/ha"},
        {137, "kg/ha"}, {147, "mm"},  {153, "or dwfert"}, {165, "frac"},  {175, "fertno3"},
        {189, "nh3"}, {198, "orgn"},  {208, "solp"},      {218, "orgp"}}},
      {"output.mgt", 4, {{1, std::string(236, '_')}}},
      {"output.mgt", 5, {}},
      {"output.pot",
       1,
       {{2, "HRU"}, {6, "SUB"}, {12, "DAY"}, {17, "YEAR"}, {26, "VOL-I"}, {37, "SA-I"}, {46, "SPILLO"},
        {56, "POTSEP"}, {66, "POTEV"}, {75, "SOL_SW"}, {85, "TILE-O"}, {96, "VOL-F"}, {106, "SA-F"}}},
      {"output.pot",
       2,
       {{27, "(mm)"}, {37, "(ha)"}, {47, "(mm)"}, {57, "(mm)"}, {67, "(mm)"}, {77, "(mm)"}, {87, "(mm)"},
        {97, "(mm)"}, {107, "(ha)"}}},
  };

  CioFile cio;
  // One run with these eight switches on creates all the optional files whose heads are checked,
  // so the reader need not run once per table row.
  for (int line : {74, 75, 76, 80, 81, 82, 83, 84}) cio.set(line, 1);
  RunDir dir("heads");
  // The returned names are not needed here; the call is made for the files it leaves in `dir`,
  // which stays in scope while they are read.
  created_by(cio, dir);
  for (const HeadLine& h : heads) {
    SCOPED_TRACE(std::string(h.file) + " line " + std::to_string(h.line));
    const auto lines = lines_of(dir.read(h.file));
    // Guards the index below, and also tells a blank last line from one that was never written.
    // ASSERT leaves the test at once, so the heads after the first short file are not compared in
    // that run.
    ASSERT_GE(lines.size(), static_cast<std::size_t>(h.line));
    // The whole line is compared, so trailing blanks or a text shifted by one column fail as well.
    EXPECT_EQ(lines[static_cast<std::size_t>(h.line - 1)], expected_line(h.texts));
  }
}

TEST(StartupFiles, HeadsOfFieldsAndLineCounts) {
  CioFile cio;
  for (int line : {74, 75, 76, 80, 81, 82, 83, 84}) cio.set(line, 1);
  RunDir dir("fields");
  created_by(cio, dir);

  // The stormwater basin files: the title right-aligned in 46 characters, then 46 blanks.
  EXPECT_EQ(dir.read("bmp-sedfil.out"), std::string(18, ' ') + "Sed-Fil Basins Configuration\n" +
                                            std::string(46, ' ') + "\n");
  // This title has 41 characters and therefore 5 blanks before it; the 28 characters of the other
  // title take 18.
  EXPECT_EQ(dir.read("bmp-ri.out"), std::string(5, ' ') + "Retention-Irrigation Basins Configuration\n" +
                                        std::string(46, ' ') + "\n");

  // "septic.out": three texts right-aligned in 5 columns, then 17 in 15 columns.
  const auto septic = lines_of(dir.read("septic.out"));
  ASSERT_EQ(septic.size(), 2u);
  EXPECT_EQ(septic[0].substr(0, 15), "  HRU YEAR  DAY");
  EXPECT_EQ(septic[0].substr(15, 30), "         Precip           PERC");
  // 15 characters for the first three texts and 17 fields of 15 make 270, the length the units
  // line must have too.
  EXPECT_EQ(septic[0].size(), 15u + 17u * 15u);
  EXPECT_EQ(septic[0].substr(septic[0].size() - 15), "       solpconc");
  // The units line keeps the same fields: "#" ends the first, the next two are blank, and "(mm)"
  // ends the first wide one, which gives 5 + 5 + 5 + 15 = 30 characters.
  EXPECT_EQ(septic[1].substr(0, 30), "    #" + std::string(21, ' ') + "(mm)");
  EXPECT_EQ(septic[1].size(), 270u);
  // Offset 90 is the sixth wide field, since 15 + 5 * 15 = 90; offset 240 below is the sixteenth
  // and 255 the last.
  EXPECT_EQ(septic[1].substr(90, 15), "        (kg/ha)");
  EXPECT_EQ(septic[1].substr(240, 15), "        (kg/ha)");
  EXPECT_EQ(septic[1].substr(255), "         (mg/l)");

  const std::vector<std::pair<const char*, std::size_t>> line_counts = {
      {"output.snu", 3}, {"output.snw", 2}, {"output.sed", 1}, {"output.wql", 1}, {"hourq.out", 3},
      {"output.swr", 3}, {"output.vel", 2}, {"output.dep", 2}, {"output.mgt", 5}, {"output.pot", 2},
      {"output.wtr", 0}, {"output.std", 0}, {"zelm.qst", 0}};
  for (auto [file, n] : line_counts) EXPECT_EQ(lines_of(dir.read(file)).size(), n) << file;
}

TEST(StartupFiles, AnExistingResultFileIsReplaced) {
  RunDir dir("replace");
  // The old line is far longer than the new head. Appending would leave two lines, and overwriting
  // without truncating would leave the rest of the x's as a second line, so a count of 1 rules out
  // both.
  dir.write("output.sed", std::string(5000, 'x') + "\n");
  dir.write("output.std", "old\n");
  created_by(CioFile(), dir);
  EXPECT_EQ(lines_of(dir.read("output.sed")).size(), 1u);
  // Startup writes nothing to this file, so the old text disappears only if opening it truncates
  // it.
  EXPECT_EQ(dir.read("output.std"), "");
}

TEST(StartupFiles, AFileThatCannotBeCreatedIsNamedInTheError) {
  RunDir dir("nocreate");
  // Opening a directory for writing fails even for a user whom file permissions would not stop. It
  // must be made before the reader runs.
  testing::fs::create_directories(dir.path() / "output.sed");  // a directory stands in the way
  dir.write("file.cio", CioFile().text());
  auto s = small_state(dir);
  try {
    read_master_control_file(*s);
    // Reached only if the reader returns normally. It records the failure without leaving the
    // test, so the files are still closed below.
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    // Searching for the name instead of comparing it accepts a path in front of it.
    EXPECT_NE(e.file().find("output.sed"), std::string::npos) << e.what();
  }
  // The reader may have opened other files before it failed; they are closed while their directory
  // is still in scope.
  s->files.close_all();
}

}  // namespace
}  // namespace zelm
