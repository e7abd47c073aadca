// Reading "file.cio" into the run settings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cio_fixture.hpp"
#include "input/startup_readers.hpp"
#include "io/errors.hpp"
#include "run/main_program.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using testing::CioFile;
using testing::RunDir;
using testing::small_state;

// Holds one run directory with its file.cio and the state that is read from it. The state is
// declared after the directory, so it is destroyed first, while the directory object still exists.
struct Reader {
  RunDir dir{"cio"};
  std::unique_ptr<State> s;

  explicit Reader(const CioFile& cio, int hrus = 3) {
    dir.write("file.cio", cio.text());
    s = small_state(dir, hrus);
  }
  // Closes the streams straight after reading, so only the settings can be checked afterwards.
  // Tests that look at an opened input call read_master_control_file themselves and close later.
  State& read() {
    read_master_control_file(*s);
    s->files.close_all();
    return *s;
  }
};

// Every line set to a value of its own.
CioFile complete_file() {
  // Here line() puts raw text on a numbered line of file.cio and set() puts a number there.
  // Distinct values where possible make a setting taken from the wrong line visible in the test
  // that follows.
  CioFile c;
  c.line(3, "Basin of the tests, first title line").line(4, "").line(5, "third title line");
  c.line(7, "Config.FIG");
  c.set(8, 3).set(9, 1995).set(10, 15).set(11, 300);
  c.set(13, 0).set(14, 1).set(15, 60).set(16, 1).line(17, "    1.5     | exponent");
  // Two files, no total gauge count and 5 gauges per file, so the reader has to derive 2 x 5 = 10
  // gauges.
  c.set(18, 2).set(19, 0).set(20, 5);
  // One temperature file with neither a total nor a per-file count; 10 gauges per file are then
  // assumed, giving 1 x 10 = 10.
  c.set(21, 1).set(22, 1).set(23, 0).set(24, 0);
  c.set(25, 1).set(26, 3).set(27, 1).set(28, 4).set(29, 1).set(30, 2);
  c.set(31, 1996).set(32, 100).set(33, 3);
  // File names sit in fields 13 characters wide: the 8 characters of the first name and 5 blanks
  // put the second name at the start of the second field.
  c.line(35, "PCP1.PCP     pcp2.pcp");
  c.line(39, "tmp1.tmp");
  c.line(42, "solar.slr").line(43, "hmd.hmd").line(44, "wind.wnd").line(45, "fcst.wst");
  c.line(47, "Basin.BSN");
  c.line(49, "Crop.dat").line(50, "TILL.DAT").line(51, "pest.dat").line(52, "fert.dat").line(53, "urban.dat");
  c.set(55, 2).set(56, 4);
  c.set(59, 2).set(60, 1).set(61, 1).set(62, 1);
  c.line(65, "   3   5" + CioFile::zeros(18));
  c.line(67, "   2   4" + CioFile::zeros(13));
  c.line(69, "   7   8   9" + CioFile::zeros(17));
  c.line(71, "   2   3" + CioFile::zeros(18));
  c.line(73, "Deposit.DAT");
  c.set(74, 2).set(75, 1).set(76, 1).set(77, 1);
  c.line(78, "  Septwq.DAT");
  c.set(79, 1).set(80, 1).set(81, 1).set(82, 1).set(83, 1).set(84, 1).set(85, 1);
  return c;
}

// Checks each setting against the line it came from, including those derived from several lines,
// such as steps per day and gauge counts.
TEST(MasterControl, CompleteFileFillsEverySetting) {
  Reader r(complete_file());
  State& s = r.read();
  // The title is one text of three 80-character parts, at offsets 0, 80 and 160. The blank second
  // line must still take up its 80 blanks, or the third line would move forward.
  EXPECT_EQ(s.run_title.view().substr(0, 36), "Basin of the tests, first title line");
  EXPECT_EQ(s.run_title.view().substr(80, 80), std::string(80, ' '));
  EXPECT_EQ(s.run_title.view().substr(160, 16), "third title line");
  EXPECT_EQ(s.run_config_file.str(), "config.fig");
  EXPECT_EQ(s.run_years, 3);
  EXPECT_EQ(s.calendar_year, 1995);
  EXPECT_EQ(s.run_begin_day, 15);
  EXPECT_EQ(s.run_end_day, 300);
  EXPECT_EQ(s.run_precip_source, 1);
  EXPECT_EQ(s.run_step_minutes, 60);
  // Derived from the step length: 1440 minutes of a day / 60 = 24.
  EXPECT_EQ(s.dim.steps_per_day, 24);
  EXPECT_EQ(s.run_precip_dist_code, 1);
  EXPECT_FLOAT_EQ(s.run_precip_mexp_exponent, 1.5f);
  // The scale is not in the file but comes out of the mixed exponential set-up, so only its sign
  // is checked here.
  EXPECT_GT(s.run_precip_mexp_scale, 0.0f);
  EXPECT_EQ(s.run_precip_file_count, 2);
  EXPECT_EQ(s.run_precip_gages_per_file, 5);
  EXPECT_EQ(s.run_precip_gage_count, 10);
  EXPECT_EQ(s.run_tmp_file_count, 1);
  EXPECT_EQ(s.run_tmp_gages_per_file, 10);
  EXPECT_EQ(s.run_tmp_gage_count, 10);
  EXPECT_EQ(s.run_solar_gage_count, 3);
  EXPECT_EQ(s.run_humidity_gage_count, 4);
  EXPECT_EQ(s.run_wind_gage_count, 2);
  EXPECT_EQ(s.run_forecast_year, 1996);
  EXPECT_EQ(s.run_forecast_day, 100);
  EXPECT_EQ(s.run_forecast_passes, 3);
  EXPECT_EQ(s.run_precip_files(1).str(), "pcp1.pcp");
  EXPECT_EQ(s.run_precip_files(2).str(), "pcp2.pcp");
  // Slots past the given file count stay blank.
  EXPECT_TRUE(s.run_precip_files(3).blank());
  EXPECT_EQ(s.run_tmp_files(1).str(), "tmp1.tmp");
  EXPECT_EQ(s.run_solar_file.str(), "solar.slr");
  EXPECT_EQ(s.run_humidity_file.str(), "hmd.hmd");
  EXPECT_EQ(s.run_wind_file.str(), "wind.wnd");
  EXPECT_EQ(s.run_forecast_file.str(), "fcst.wst");
  EXPECT_EQ(s.run_basin_file.str(), "basin.bsn");
  EXPECT_EQ(s.run_plant_db_file.str(), "crop.dat");
  EXPECT_EQ(s.run_tillage_db_file.str(), "till.dat");
  EXPECT_EQ(s.run_variant, 2);
  EXPECT_EQ(s.run_setup_only_code, 4);
  EXPECT_EQ(s.run_print_code, 1);  // the calendar dates switch makes printing daily
  EXPECT_EQ(s.run_skip_years, 1);
  EXPECT_EQ(s.run_print_log_flows, 1);
  EXPECT_EQ(s.run_print_pesticide, 1);
  EXPECT_EQ(s.run_rch_print_var_count, 2);
  EXPECT_EQ(s.run_rch_print_vars(1), 3);
  EXPECT_EQ(s.run_rch_print_vars(2), 5);
  // The 0 after the last chosen column is not counted, yet the slot behind the count can still be
  // looked at and holds 0.
  EXPECT_EQ(s.run_rch_print_vars(3), 0);
  EXPECT_EQ(s.run_sub_print_var_count, 2);
  EXPECT_EQ(s.run_sub_print_vars(2), 4);
  EXPECT_EQ(s.run_hru_print_var_count, 3);
  EXPECT_EQ(s.run_hru_print_vars(3), 9);
  EXPECT_EQ(s.run_hru_print_count, 2);
  EXPECT_EQ(s.run_hru_print_list(1), 2);
  EXPECT_EQ(s.run_hru_print_list(2), 3);
  // This name keeps its capitals, unlike the other file names here, which come back in lower case.
  EXPECT_EQ(s.run_atmo_file.str(), "Deposit.DAT");
  EXPECT_EQ(s.run_print_hourq, 2);
  EXPECT_EQ(s.run_print_swr, 1);
  EXPECT_EQ(s.run_print_snu, 1);
  EXPECT_EQ(s.run_headwater_sed_routing, 1);
  EXPECT_EQ(s.run_septic_db_file.str(), "septwq.dat");
  EXPECT_EQ(s.run_print_binary, 1);
  EXPECT_EQ(s.run_print_wql, 1);
  EXPECT_EQ(s.run_print_vel_dep, 1);
  EXPECT_EQ(s.run_print_snw, 1);
  EXPECT_EQ(s.run_print_mgt, 1);
  EXPECT_EQ(s.run_print_wtr, 1);
  EXPECT_EQ(s.run_print_calendar_dates, 1);
}

TEST(MasterControl, TheExampleBasinFileIsReadWhole) {
  RunDir dir("cio_example");
  // Binary mode copies the line ends of the example unchanged, so the reader meets the bytes of
  // the real file and not a translated copy.
  std::ifstream in(std::string(ZELM_SOURCE_DIR) + "/examples/basin/file.cio", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  dir.write("file.cio", text.str());
  // With 7 HRUs in the state, a printed HRU count of 7 below means that all of them are selected,
  // just as 45 means all reach columns.
  auto s = small_state(dir, 7);
  read_master_control_file(*s);
  s->files.close_all();
  EXPECT_EQ(s->run_title.view().substr(0, 14), "Example basin:");
  EXPECT_EQ(s->run_config_file.str(), "basin.fig");
  EXPECT_EQ(s->run_years, 3);
  EXPECT_EQ(s->calendar_year, 2001);
  EXPECT_EQ(s->run_begin_day, 1);
  EXPECT_EQ(s->run_end_day, 365);
  EXPECT_EQ(s->dim.steps_per_day, 24);
  EXPECT_EQ(s->run_precip_source, 1);
  EXPECT_EQ(s->run_precip_gage_count, 2);
  EXPECT_EQ(s->run_precip_gages_per_file, 2);
  EXPECT_EQ(s->run_precip_files(1).str(), "pcp1.pcp");
  EXPECT_EQ(s->run_tmp_source, 1);
  EXPECT_EQ(s->run_tmp_files(1).str(), "tmp1.tmp");
  EXPECT_EQ(s->run_solar_source, 2);
  EXPECT_EQ(s->run_forecast_passes, 1);
  EXPECT_EQ(s->run_basin_file.str(), "basin.bsn");
  EXPECT_EQ(s->run_urban_db_file.str(), "urban.dat");
  EXPECT_EQ(s->run_skip_years, 1);
  EXPECT_EQ(s->run_hru_print_count, 7);
  EXPECT_EQ(s->run_rch_print_var_count, 45);
  EXPECT_TRUE(s->run_atmo_file.blank());
  EXPECT_EQ(s->run_septic_db_file.str(), "septwq.dat");
  EXPECT_EQ(s->run_print_calendar_dates, 0);
}

TEST(MasterControl, MandatoryLinesOnlyLeaveTheOptionalSettingsAtTheirDefaults) {
  Reader r(CioFile().set(76, 1).set(79, 1).truncate(71));
  State& s = r.read();
  EXPECT_TRUE(s.run_atmo_file.blank());
  EXPECT_TRUE(s.run_septic_db_file.blank());
  for (int v : {s.run_print_hourq, s.run_print_swr, s.run_print_snu, s.run_headwater_sed_routing,
                s.run_print_binary, s.run_print_wql, s.run_print_vel_dep, s.run_print_snw, s.run_print_mgt,
                s.run_print_wtr, s.run_print_calendar_dates})
    EXPECT_EQ(v, 0);
  // The early end of the file does not keep the reader from opening its inputs; lup.dat is still
  // created.
  EXPECT_TRUE(r.dir.exists("lup.dat"));
  EXPECT_EQ(s.run_print_code, 1);
}

TEST(MasterControl, TitleLineWithoutTheDepositionLineLeavesItBlank) {
  Reader r(CioFile().truncate(72));
  State& s = r.read();
  EXPECT_TRUE(s.run_atmo_file.blank());
  EXPECT_EQ(s.run_print_hourq, 0);
}

TEST(MasterControl, AnUnreadableOptionalValueKeepsItsDefaultAndReadingGoesOn) {
  Reader r(CioFile().line(74, "  x    | sub-daily flows").set(75, 1).set(76, 1));
  State& s = r.read();
  EXPECT_EQ(s.run_print_hourq, 0);
  EXPECT_EQ(s.run_print_swr, 1);
  EXPECT_EQ(s.run_print_snu, 1);
}

TEST(MasterControl, NamesAreLowerCasedAndLeftAdjustedButTheDepositionNameIsKept) {
  CioFile c;
  c.line(7, "   Shed.FIG").line(47, "  BASINS.BSN").line(49, " Plant.DAT");
  // Both names start with blanks inside their own 13-character fields: the second field begins one
  // character before P2.PCP. Each name is therefore left-adjusted by itself.
  c.set(18, 2).line(35, "  PCP.PCP     P2.PCP");
  c.line(73, "  Dep.Dat").line(78, "SEPTIC.DAT");
  Reader r(c);
  // Must exist before the reading. Otherwise the reader would create an empty shed.fig and the
  // first-line check below would find nothing.
  r.dir.write("shed.fig", "first line of the configuration\n");
  State& s = *r.s;
  read_master_control_file(s);
  EXPECT_EQ(s.run_config_file.str(), "shed.fig");
  EXPECT_EQ(s.run_basin_file.str(), "basins.bsn");
  EXPECT_EQ(s.run_plant_db_file.str(), "plant.dat");
  EXPECT_EQ(s.run_precip_files(1).str(), "pcp.pcp");
  EXPECT_EQ(s.run_precip_files(2).str(), "p2.pcp");
  // The leading blanks belong to the stored name, as its capitals do.
  EXPECT_EQ(s.run_atmo_file.str(), "  Dep.Dat");
  EXPECT_EQ(s.run_septic_db_file.str(), "septic.dat");
  // The configuration stream is the existing lower-case file, from its first line.
  std::string_view line;
  // The view does not own its characters, so it is compared before the streams are closed.
  ASSERT_TRUE(s.files.input(FileRole::configuration).next_line(line));
  EXPECT_EQ(line, "first line of the configuration");
  s.files.close_all();
}

TEST(MasterControl, NamedInputsThatDoNotExistAreCreatedEmpty) {
  Reader r(CioFile().line(45, "fcst.wst"));
  r.dir.write("plant.dat", "kept\n");
  read_master_control_file(*r.s);
  State& s = *r.s;
  // An input that was just created is open and already at its end, so later readers get an
  // ordinary empty stream and not a missing one.
  for (FileRole role : {FileRole::configuration, FileRole::basin_parameters, FileRole::forecast_statistics,
                        FileRole::tillage_database, FileRole::land_use_schedule})
    EXPECT_TRUE(s.files.input(role).at_end());
  // A file that was there before is opened with its content; creating must not empty it.
  EXPECT_FALSE(s.files.input(FileRole::plant_database).at_end());
  // Closing comes before the look at the disk, so the checks below see what is left when the run
  // has let go of the files.
  s.files.close_all();
  for (const char* name : {"fig.fig", "basins.bsn", "fcst.wst", "till.dat", "pest.dat", "lup.dat"}) {
    EXPECT_TRUE(r.dir.exists(name)) << name;
    EXPECT_EQ(r.dir.read(name), "") << name;
  }
  EXPECT_EQ(r.dir.read("plant.dat"), "kept\n");
}

// Each case changes a few lines of an otherwise default file and checks the whole set of derived
// values, so a change in one derivation that disturbs another is also caught.
TEST(MasterControl, DerivedSettings) {
  struct Case {
    const char* what;
    CioFile cio;
    // The cases are filled by position, so the order of these members must match the columns of
    // the table.
    int steps, precip_gauges, tmp_gauges, fc_year, fc_day, fc_passes;
    // A scale_min of 0 is a marker, not a bound: it demands a scale of exactly 0. A positive value
    // is a lower bound that the scale must exceed.
    float exponent, scale_min;
  };
  // Steps are 1440 / minutes with the fraction dropped, so 7 minutes give 205 and not 206; a step
  // of 0 gives 0 and no division. Gauges are files x gauges per file unless a positive total is
  // given: 3 x 10 = 30, while 7 is kept as 7. A forecast without a file loses its year and day and
  // goes back to one pass; with year 0 it keeps its day but also gets one pass. An exponent of 0
  // becomes 1.3.
  std::vector<Case> cases = {
      {"60-minute steps", CioFile().set(15, 60), 24, 0, 0, 0, 0, 1, 1.3f, 0.0f},
      {"7-minute steps", CioFile().set(15, 7), 205, 0, 0, 0, 0, 1, 1.3f, 0.0f},
      {"no step", CioFile().set(15, 0), 0, 0, 0, 0, 0, 1, 1.3f, 0.0f},
      {"3 files of 10 gauges", CioFile().set(18, 3).set(19, 0).set(20, 10), 0, 30, 0, 0, 0, 1, 1.3f, 0.0f},
      {"2 temperature files, no count", CioFile().set(22, 2).set(23, 0).set(24, 0), 0, 0, 20, 0, 0, 1, 1.3f,
       0.0f},
      // A negative gauge count reads as none given; only the file counts may not be negative.
      {"negative gauge count", CioFile().set(18, 2).set(19, -4).set(20, 10), 0, 20, 0, 0, 0, 1, 1.3f, 0.0f},
      {"counts as given", CioFile().set(18, 2).set(19, 7).set(22, 1).set(23, 3), 0, 7, 3, 0, 0, 1, 1.3f, 0.0f},
      {"forecast without a file", CioFile().set(31, 2001).set(32, 10).set(33, 5), 0, 0, 0, 0, 0, 1, 1.3f, 0.0f},
      {"forecast year 0", CioFile().set(31, 0).set(32, 10).set(33, 5).line(45, "f.wst"), 0, 0, 0, 0, 10, 1, 1.3f,
       0.0f},
      {"forecast kept", CioFile().set(31, 2001).set(32, 10).set(33, 5).line(45, "f.wst"), 0, 0, 0, 2001, 10, 5,
       1.3f, 0.0f},
      {"code 2 is mixed exponential too, exponent 0", CioFile().set(16, 2).line(17, "0.0"), 0, 0, 0, 0, 0, 1, 1.3f,
       0.5f},
      {"mixed exponential, exponent 0", CioFile().set(16, 1).line(17, "0.0"), 0, 0, 0, 0, 0, 1, 1.3f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reader r(c.cio);
    State& s = r.read();
    EXPECT_EQ(s.dim.steps_per_day, c.steps);
    EXPECT_EQ(s.run_precip_gage_count, c.precip_gauges);
    EXPECT_EQ(s.run_tmp_gage_count, c.tmp_gauges);
    EXPECT_EQ(s.run_forecast_year, c.fc_year);
    EXPECT_EQ(s.run_forecast_day, c.fc_day);
    EXPECT_EQ(s.run_forecast_passes, c.fc_passes);
    EXPECT_FLOAT_EQ(s.run_precip_mexp_exponent, c.exponent);
    if (c.scale_min > 0.0f) {
      EXPECT_GT(s.run_precip_mexp_scale, c.scale_min);
    } else {
      EXPECT_EQ(s.run_precip_mexp_scale, 0.0f);
    }
  }
}

TEST(MasterControl, SelectionListsWhoseFirstEntryIsZeroSelectEverything) {
  CioFile c;
  // The 3 and 5 after the leading 0 are accepted but have no effect, since the first entry alone
  // decides that all 45 columns are printed.
  c.line(65, "   0   3   5" + CioFile::zeros(17));
  c.line(67, "  -1" + CioFile::zeros(14));
  c.line(71, "   0   7" + CioFile::zeros(18));
  Reader r(c, 25);
  State& s = r.read();
  EXPECT_EQ(s.run_rch_print_var_count, 45);
  EXPECT_EQ(s.run_sub_print_var_count, 22);
  EXPECT_EQ(s.run_hru_print_var_count, 78);
  EXPECT_EQ(s.run_hru_print_count, 25);
  // Selecting all numbers the entries 1, 2, 3 and so on, replacing whatever the line held.
  for (int k = 1; k <= 45; ++k) EXPECT_EQ(s.run_rch_print_vars(k), k);
  for (int k = 1; k <= 22; ++k) EXPECT_EQ(s.run_sub_print_vars(k), k);
  for (int k = 1; k <= 78; ++k) EXPECT_EQ(s.run_hru_print_vars(k), k);
  for (int k = 1; k <= 25; ++k) EXPECT_EQ(s.run_hru_print_list(k), k);
}

TEST(MasterControl, SelectionEntriesAtTheirLimitsAreKept) {
  CioFile c;
  // Column 45 is the last reach column; 46 is refused. The order given is kept, so 45 stays ahead
  // of 1 and the list is not sorted.
  c.line(65, "  45   1" + CioFile::zeros(18));
  c.line(67, "  -7   0  22" + CioFile::zeros(12));  // a negative first entry selects all
  c.line(71, "   3   1" + CioFile::zeros(18));
  Reader r(c, 3);
  State& s = r.read();
  EXPECT_EQ(s.run_rch_print_var_count, 2);
  EXPECT_EQ(s.run_rch_print_vars(1), 45);
  EXPECT_EQ(s.run_sub_print_var_count, 22);
  EXPECT_EQ(s.run_hru_print_count, 2);
  EXPECT_EQ(s.run_hru_print_list(1), 3);
  EXPECT_EQ(s.run_hru_print_list(2), 1);
}

TEST(MasterControl, AListShorterThanItsCountContinuesOnTheNextLine) {
  CioFile c;
  // Two entries on the first line and 18 on the next make up the 20. The reader has to take the
  // second line as part of the list, or all later lines would be read one line off.
  c.line(65, "   1   2\n" + CioFile::zeros(18));
  Reader r(c);
  State& s = r.read();
  EXPECT_EQ(s.run_rch_print_var_count, 2);
  EXPECT_EQ(s.run_rch_print_vars(2), 2);
}

TEST(MasterControl, FaultsOfTheFileNameItAndTheLine) {
  struct Case {
    const char* what;
    CioFile cio;
    // False leaves file.cio unwritten, which tests the missing file; the contents of cio are then
    // not used.
    bool present;
    int line;
    const char* text;  // part of the message
  };
  std::vector<Case> cases = {
      {"no file.cio", CioFile(), false, 1, "end of file where a line is required; the file was not found"},
      {"ends after line 40", CioFile().truncate(40), true, 41, "end of file"},
      {"ends after line 70", CioFile().truncate(70), true, 71, "end of file"},
      {"list cut short", CioFile().line(71, "   1   2").truncate(71), true, 72, "end of file"},
      {"unreadable step", CioFile().line(15, "  sixty  | step minutes"), true, 15, "sixty"},
      {"integer with a point", CioFile().line(8, "   1.0  | years"), true, 8, "1.0"},
      {"unreadable list entry", CioFile().line(69, "   1   a"), true, 69, "\"a\""},
      {"19 precipitation files", CioFile().set(18, 19), true, 18, "19"},
      {"19 temperature files", CioFile().set(22, 19), true, 22, "19"},
      {"negative precipitation files", CioFile().set(18, -2), true, 18, "count below 0: precipitation files -2"},
      {"negative temperature files", CioFile().set(22, -1), true, 22, "count below 0: temperature files -1"},
      {"precipitation gauges beyond the tables", CioFile().set(18, 5).set(19, 0).set(20, 10), true, 19, "50"},
      {"gauges per file beyond any count", CioFile().set(18, 18).set(19, 0).set(20, 2000000000), true, 19,
       "36000000000"},
      {"wind gauges beyond the tables", CioFile().set(30, 41), true, 30, "41"},
      {"reach column beyond the list", CioFile().line(65, "  46" + CioFile::zeros(19)), true, 65, "46"},
      {"HRU column beyond the table", CioFile().line(69, "   1  79" + CioFile::zeros(18)), true, 69, "79"},
      {"blank configuration name", CioFile().line(7, "   "), true, 7, "blank"},
      // The store of these cases holds 3 HRUs.
      {"printed HRU beyond the HRU count", CioFile().line(71, "   2   4" + CioFile::zeros(18)), true, 71,
       "HRU 4"},
      {"printed HRU beyond the count as the first entry", CioFile().line(71, "   9" + CioFile::zeros(19)), true,
       71, "HRU 9"},
      {"negative later reach column", CioFile().line(65, "   3  -2" + CioFile::zeros(18)), true, 65,
       "below 0 after its first entry: reach column -2"},
      {"negative later subbasin column", CioFile().line(67, "   0   0  -1" + CioFile::zeros(12)), true, 67,
       "below 0 after its first entry: subbasin column -1"},
      {"negative later HRU column", CioFile().line(69, "  -1  -1" + CioFile::zeros(18)), true, 69,
       "below 0 after its first entry: HRU column -1"},
      {"negative later printed HRU", CioFile().line(71, CioFile::zeros(19) + "  -3"), true, 71,
       "below 0 after its first entry: HRU -3"},
      {"reach column after a gap", CioFile().line(65, "   3   0   5" + CioFile::zeros(17)), true, 65,
       "after a 0 that ends the list: reach column 5"},
      {"subbasin column after a gap", CioFile().line(67, "   6   0   0   2" + CioFile::zeros(11)), true, 67,
       "after a 0 that ends the list: subbasin column 2"},
      {"HRU column after a gap", CioFile().line(69, "  67   0   1" + CioFile::zeros(17)), true, 69,
       "after a 0 that ends the list: HRU column 1"},
      {"printed HRU after a gap", CioFile().line(71, "   1   0   3" + CioFile::zeros(17)), true, 71,
       "after a 0 that ends the list: HRU 3"},
      {"configuration above the run directory", CioFile().line(7, "../x.fig"), true, 7,
       "file name outside the run directory: ../x.fig"},
      {"seventh precipitation file above it", CioFile().set(18, 7).set(19, 1).line(36, "../p7.pcp"), true, 36,
       "../p7.pcp"},
      {"second temperature file absolute", CioFile().set(22, 2).set(23, 1).line(39, "t1.tmp       /t2.tmp"), true,
       39, "/t2.tmp"},
      {"wind file absolute", CioFile().line(44, "/w.wnd"), true, 44, "/w.wnd"},
      {"forecast file above", CioFile().line(45, "../f.wst"), true, 45, "../f.wst"},
      {"basin file absolute", CioFile().line(47, "/tmp/b.bsn"), true, 47, "/tmp/b.bsn"},
      {"tillage database above", CioFile().line(50, "db/../../t.dat"), true, 50, "db/../../t.da"},
      {"deposition file above", CioFile().line(73, "../dep.dat"), true, 73, "../dep.dat"},
      {"septic database above", CioFile().line(78, "../sep.dat"), true, 78, "../sep.dat"},
  };
  // Each case gets a new directory object and a new state, so settings half filled by one fault
  // cannot reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir("ciofault");
    if (c.present) dir.write("file.cio", c.cio.text());
    auto s = small_state(dir);
    try {
      read_master_control_file(*s);
      // Reached only if the reading returns normally. It records a failure without leaving the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << "no input error";
    } catch (const InputError& e) {
      // The file name is searched for and not compared whole, so a directory in front of it is
      // allowed.
      EXPECT_NE(e.file().find("file.cio"), std::string::npos) << e.what();
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
    // Runs after a fault as well, because the reader may already have opened inputs when it threw.
    s->files.close_all();
  }
}

TEST(MasterControl, AFaultStopsTheRunWithItsMessageAndANonZeroStatus) {
  RunDir dir("ciorun");
  dir.write("file.cio", CioFile().truncate(50).text());
  auto s = small_state(dir);
  RunOperations ops;
  // Counting and allocation are replaced by empty steps because small_state has already sized the
  // arrays. The reading of file.cio is not replaced.
  ops.count_model_dimensions = [](State&) {};
  ops.allocate_model_arrays = [](State&) {};
  // The input error must be turned into a status inside run_program; an exception that escaped
  // would fail the test here.
  EXPECT_NE(run_program(*s, ops), 0);
  const std::string console = s->files.console().text();
  EXPECT_NE(console.find("file.cio"), std::string::npos) << console;
  EXPECT_NE(console.find("line 51"), std::string::npos) << console;
  // The closing success message must not follow the error message.
  EXPECT_EQ(console.find("Execution successfully completed"), std::string::npos);
}

}  // namespace
}  // namespace zelm
