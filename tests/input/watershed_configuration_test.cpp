// The watershed configuration: the command table in both layouts, comments, the extra lines
// and files of the commands, the record and save streams, the slot areas and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "configuration_fixture.hpp"
#include "io/errors.hpp"
#include "state/allocation.hpp"

namespace zelm::testing {
namespace {

// One command line and what row 1 of the command table must hold after it. The last flag differs
// from the two before it: it is 1 unless its field ends in a written 0, so a line without flags
// expects 0, 0, 1.
struct RowCase {
  const char* what;
  bool alternate;
  std::string line;
  int icode, ic, inum1, inum2, inum3;
  float rval;
  int aux_code, aux_number, skip_lateral, skip_gw, tile_apart;
};

// Code 15 keeps every field of its row, names no file and refers to nothing the reader checks.
Command apply(const char* rval, int aux_number, const char* flags) {
  // The slot and the three numbers after it are all different (4, 2, 3, 1), so a field taken from
  // its neighbour's columns shows up as a wrong value.
  return {"apply", 15, 4, 2, 3, 1, rval, 77, aux_number, flags};
}

// In the standard layout a value without a point has three implied decimals, so 500 is 0.5, and a
// flag counts only in the last column of its three-column field. The alternate layout takes 12 as
// 12.0 and stops before the transfer number and the flags.
TEST(WatershedConfiguration, CommandRowsInBothLayouts) {
  const std::vector<RowCase> cases = {
      {"all fields", false, apply("0.750", 1, "  1  1  0").line(), 15, 4, 2, 3, 1, 0.75f, 77, 1, 1, 1, 0},
      {"digits without a point are thousandths", false, apply("   500", 0, "").line(), 15, 4, 2, 3, 1, 0.5f, 77,
       0, 0, 0, 1},
      {"a written point is read as written", false, apply("  0.50", 0, "").line(), 15, 4, 2, 3, 1, 0.5f, 77, 0,
       0, 0, 1},
      {"a digit in the middle of a flag field", false, apply("", 0, " 1  1  0 ").line(), 15, 4, 2, 3, 1, 0.0f, 77,
       0, 0, 0, 1},
      {"a digit in the first column of a flag field", false, apply("", 0, "1  1  0  ").line(), 15, 4, 2, 3, 1,
       0.0f, 77, 0, 0, 0, 1},
      {"the third flag needs its zero in the last column", false, apply("", 0, "      0  ").line(), 15, 4, 2, 3,
       1, 0.0f, 77, 0, 0, 0, 1},
      {"alternate: no implied decimals, no eighth field, no flags", true,
       Command{"apply", 15, 4, 2, 3, 1, "12", 77}.alternate_line(), 15, 4, 2, 3, 1, 12.0f, 77, 0, 0, 0, 1},
      {"alternate: a line with flags in the old columns ignores them", true,
       Command{"apply", 15, 4, 2, 3, 1, "0.5", 77}.alternate_line().substr(0, 55) + "  1  1  1  0\n", 15, 4, 2,
       3, 1, 0.5f, 77, 0, 0, 0, 1},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir("fig_rows");
    auto s = config_state(dir);
    // Variant 2 selects the alternate layout. It has to be set before the read, because the reader
    // picks the columns from it.
    s->run_variant = c.alternate ? 2 : 0;
    read_configuration(*s, dir, c.line + end_line);
    // The closing line takes a row of its own with code 0, so one command gives a count of 2.
    EXPECT_EQ(s->cmd_count, 2);
    EXPECT_EQ(s->icode(1), c.icode);
    EXPECT_EQ(s->ic(1), c.ic);
    EXPECT_EQ(s->inum1(1), c.inum1);
    EXPECT_EQ(s->inum2(1), c.inum2);
    EXPECT_EQ(s->inum3(1), c.inum3);
    EXPECT_FLOAT_EQ(s->cmd_rval(1), c.rval);
    EXPECT_EQ(s->cmd_aux_code(1), c.aux_code);
    EXPECT_EQ(s->cmd_aux_number(1), c.aux_number);
    EXPECT_EQ(s->cmd_skip_lateral_flag(1), c.skip_lateral);
    EXPECT_EQ(s->cmd_skip_gw_flag(1), c.skip_gw);
    EXPECT_EQ(s->cmd_tile_apart_flag(1), c.tile_apart);
    EXPECT_EQ(s->icode(2), 0);
  }
}

// A reach file of its eight required lines.
std::string reach_file(const char* width) {
  // Only the width, on the second line, differs between calls. A test can therefore tell from the
  // width of a reach which of two files was read.
  return std::string("reach\n") + width + "\n1.0\n0.002\n3.0\n0.04\n5.0\n0.0\n";
}

// The 18 loads of a constant record.
std::string loads_line() { return "1000 0.5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"; }

TEST(WatershedConfiguration, CommentLinesChangeNothingExceptAfterACommand) {
  RunDir dir("fig_comments");
  dir.write("a.rte", reach_file("7.5"));
  dir.write("b.rte", reach_file("9.5"));
  // The last number of this route is written as 0 on purpose: the reader replaces it by the reach
  // number, which is checked further down.
  const std::string route = Command{"route", 2, 3, 1, 1, 0, "0.100"}.line();
  const std::string add = Command{"add", 5, 4, 3, 3}.line();

  auto plain = config_state(dir);
  read_configuration(*plain, dir, route + names_line("a.rte") + add);
  auto commented = config_state(dir);
  // The comments stand before the first command, between a file-name line and the next command,
  // and at the end. None of them directly follows a command that expects a file name, so each is
  // skipped without taking a row.
  read_configuration(*commented, dir,
                     "* routing of a test basin\n" + route + names_line("a.rte") + "*\n* the sum\n" + add +
                         "* end\n");
  // The counts must agree before the rows are compared, since the loop runs over the rows of the
  // plain file only.
  ASSERT_EQ(commented->cmd_count, plain->cmd_count);
  for (int row = 1; row <= plain->cmd_count; ++row) {
    EXPECT_EQ(commented->icode(row), plain->icode(row));
    EXPECT_EQ(commented->ic(row), plain->ic(row));
    EXPECT_EQ(commented->inum3(row), plain->inum3(row));
    EXPECT_FLOAT_EQ(commented->cmd_rval(row), plain->cmd_rval(row));
  }
  EXPECT_EQ(plain->cmd_count, 2);  // the file ends without its closing command
  EXPECT_EQ(plain->inum3(1), 1);   // a route whose inum3 is 0 carries its reach number
  EXPECT_FLOAT_EQ(plain->rch_width_m(2, 1), 7.5f);

  // Right after a command a comment is its file-name line.
  auto s = config_state(dir);
  // The star does not make this line a comment, because the route before it still waits for its
  // file name. The width of 9.5 comes from b.rte alone, so it proves that the name was taken from
  // this line.
  read_configuration(*s, dir, route + "*         b.rte\n" + end_line);
  EXPECT_FLOAT_EQ(s->rch_width_m(2, 1), 9.5f);
  EXPECT_EQ(s->cmd_count, 2);
}

TEST(WatershedConfiguration, ABlankLineEndsTheList) {
  RunDir dir("fig_blank");
  auto s = config_state(dir);
  // The blank line itself becomes row 2 with code 0, just as a closing command would. The second
  // add is not read, so row 3 keeps its zeros.
  read_configuration(*s, dir, Command{"add", 5, 3, 1, 2}.line() + "\n" + Command{"add", 5, 4, 3, 1}.line());
  EXPECT_EQ(s->cmd_count, 2);
  EXPECT_EQ(s->icode(2), 0);
  EXPECT_EQ(s->icode(3), 0);
  EXPECT_EQ(s->ic(3), 0);
}

// A label is the part of the file name before the point, in the case it was written in and cut to
// 10 characters. Without a point, or with nothing before it, the label stays blank, but the file
// is still read.
TEST(WatershedConfiguration, RecordLabelsAndStreams) {
  struct Case {
    const char* name_as_written;
    const char* label;
  };
  const std::vector<Case> cases = {
      {"Point1.dat", "Point1"},
      {"POINTSOURCE12", ""},       // no "."
      {".point", ""},              // begins with it
      {"LongPoint12.d", "LongPoint1"},  // cut to 10 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name_as_written);
    RunDir dir("fig_labels");
    std::string lower = c.name_as_written;
    // The file is stored under the lower-cased name because the reader looks for that one. The
    // cast to unsigned char is needed since tolower is undefined for negative character values.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    dir.write(lower, "t\nt\nt\nt\nt\nt\n1000 0.5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n");
    auto s = config_state(dir);
    // Slot 5 and record 2 differ on purpose: the label belongs to the slot, while the loads belong
    // to the record. The value 12.500 on the command line must stay in the command row and not mix
    // with the loads.
    read_configuration(*s, dir, Command{"reccnst", 11, 5, 2, 0, 0, "12.500"}.line() +
                                    names_line(c.name_as_written) + end_line);
    EXPECT_EQ(s->hyd_constant_file_stem(5), Text10(c.label));
    EXPECT_EQ(s->hyd_monthly_file_stem(5), Text10(""));
    EXPECT_FLOAT_EQ(s->rec_const_water(2), 1000.0f);  // the file was found under its lower-cased name
    EXPECT_FLOAT_EQ(s->cmd_rval(1), 12.5f);
  }

  RunDir dir("fig_month_label");
  // Six heading lines and no month of data are enough here, as only the label is checked.
  dir.write("point7.dat", "t\nt\nt\nt\nt\nt\n");
  auto s = config_state(dir);
  read_configuration(*s, dir, Command{"recmon", 7, 6, 1}.line() + names_line("Point7.dat") + end_line);
  EXPECT_EQ(s->hyd_monthly_file_stem(6), Text10("Point7"));
}

// These records are read a step at a time during the run, so the configuration leaves their files
// open. Each must stand just after its heading, which is six lines for codes 6 and 10 but nine for
// code 13.
TEST(WatershedConfiguration, DayByDayRecordFilesStandPastTheirHeaderLines) {
  struct Case {
    int icode;
    FileRole role;
    int header_lines;
  };
  const std::vector<Case> cases = {
      {6, FileRole::record_subdaily, 6}, {10, FileRole::record_daily, 6}, {13, FileRole::record_dated, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icode);
    RunDir dir("fig_streams");
    std::string text;
    for (int k = 1; k <= c.header_lines; ++k) text += "header " + std::to_string(k) + "\n";
    dir.write("first.dat", text + "first record\n");
    dir.write("second.dat", text + "second record\n");
    auto s = config_state(dir);
    // Two records of the same kind are opened together, to show that the record number keeps their
    // streams apart. The name in capitals finds the lower-case file first.dat.
    read_configuration(*s, dir,
                       Command{"rec", c.icode, 3, 1}.line() + names_line("FIRST.DAT") +
                           Command{"rec", c.icode, 4, 2}.line() + names_line("second.dat") + end_line);
    std::string_view line;
    ASSERT_TRUE(s->files.input(c.role, 1).next_line(line));
    EXPECT_EQ(line, "first record");
    ASSERT_TRUE(s->files.input(c.role, 2).next_line(line));
    EXPECT_EQ(line, "second record");

    // A file shorter than its header is an end-of-file error of that file.
    dir.write("short.dat", "one line\n");
    auto t = config_state(dir);
    const InputError e = input_error_of(
        [&] { read_configuration(*t, dir, Command{"rec", c.icode, 3, 1}.line() + names_line("short.dat")); });
    EXPECT_TRUE(ends_with(e.file(), "short.dat")) << e.what();
    EXPECT_EQ(e.line(), 2);
  }
}

TEST(WatershedConfiguration, SaveFilesAndTheirHeadLines) {
  // The heading repeats the three title lines of the run, each padded to 80 characters: the 24 of
  // the first title and 56 blanks. Two empty lines follow them before the column names.
  const std::string title_lines =
      std::string("Configuration test basin") + std::string(56, ' ') + "\n" + std::string(80, ' ') + "\n" +
      std::string(80, ' ') + "\n\n\n";
  const std::string loads_columns =
      " DAY YEAR HR   WATER m^3    SED tons     ORGN kg     ORGP kg    NO3-N kg    NH3-N kg    NO2-N kg "
      "    MINP kg     CBOD kg    DISOX kg     CHLA kg   SOLPST mg   SORPST mg     BACTP #    BACTLP # "
      "CMETAL#1 kg CMETAL#2 kg CMETAL#3 kg   TEMP degC \n";
  // Each label from the flow onward fills a column of 11 characters. CMETAL1mg/L takes up all 11,
  // which is why the metal labels run together without a blank.
  const std::string concentration_columns =
      " Year  Day Step  FLOWm^3/s    SEDmg/L   ORGNmg/L   ORGPmg/L    NO3mg/L    NH3mg/L    NO2mg/L"
      "   MINPmg/L   CBODmg/L  DISOXmg/L   CHLAug/L SOLPSTmg/L SORPSTmg/L  BACTPct/L BACTLPct/L"
      "CMETAL1mg/LCMETAL2mg/LCMETAL3mg/L   TEMPdegC\n";
  // The file number and the comma switch travel in the first and third numbers of the command. The
  // year and begin day matter only for the comma-separated heading, which carries a date.
  struct Case {
    const char* what;
    int icode, file_number, comma, year, begin_day;
    std::string head;  // empty: no file
  };
  // Day 60 is 1 March in a common year (31 + 28 = 59 days before it) and 29 February in a leap
  // year. Month and day take two columns each with nothing between them, so the latter prints as
  // 229. A begin day of 0 counts as 1 January. Loads files are numbered 1 to 10 and concentration
  // files 1 to 50; other numbers give no file and no error.
  const std::vector<Case> cases = {
      {"loads", 9, 10, 0, 2001, 1, title_lines + loads_columns},
      {"comma-separated loads, day 60 of a common year", 9, 1, 1, 2001, 60,
       "2001 3 1, Point Discharge File created with Save Comand\n"},
      {"comma-separated loads, day 60 of a leap year", 9, 1, 1, 2004, 60,
       "2004 229, Point Discharge File created with Save Comand\n"},
      {"comma-separated loads, no begin day", 9, 1, 1, 2001, 0,
       "2001 1 1, Point Discharge File created with Save Comand\n"},
      {"concentrations", 14, 50, 0, 2001, 1, title_lines + concentration_columns},
      {"loads file number 11", 9, 11, 0, 2001, 1, ""},
      {"loads file number 0", 9, 0, 0, 2001, 1, ""},
      {"concentrations file number 51", 14, 51, 0, 2001, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir("fig_saves");
    auto s = config_state(dir);
    s->calendar_year = c.year;
    s->run_begin_day = c.begin_day;
    // The value 17 matches none of the begin days. If working out the heading's date changed the
    // clock and did not restore it, the check after the read would show it.
    s->day_of_year = 17;
    read_configuration(*s, dir,
                       Command{"save", c.icode, 2, c.file_number, 0, c.comma}.line() + names_line("Out.sav") +
                           Command{"add", 5, 3, 1, 2}.line() + end_line);
    EXPECT_EQ(s->cmd_count, 3);  // the name line is read in every case
    // Finding the add in row 2 proves that the name line was consumed even when no file is opened.
    // Otherwise it would have been taken for a command.
    EXPECT_EQ(s->icode(2), 5);
    EXPECT_EQ(s->day_of_year, 17);  // the clock is left as it was
    const FileRole role = c.icode == 9 ? FileRole::save_loads : FileRole::save_concentrations;
    TextOutput* out = s->files.find_output(role, c.file_number);
    if (c.head.empty()) {
      EXPECT_EQ(out, nullptr);
      EXPECT_FALSE(dir.exists("out.sav"));
      continue;
    }
    ASSERT_NE(out, nullptr);
    // The outputs must be closed before the file is read back, so that buffered text has reached
    // the disk.
    s->files.close_all();
    EXPECT_EQ(dir.read("out.sav"), c.head);
  }
}

// Each command fills its output slot from slots that earlier commands have filled, so the areas
// build up line by line: 12.5 and 8.0 from the subbasins, then 12.5 + 8.0 = 20.5 at the add and in
// what lies below it.
TEST(WatershedConfiguration, SlotAreasFollowTheCommandsInFileOrder) {
  RunDir dir("fig_areas");
  write_subbasin(dir, "one.sub", 12.5, "one.wgn");
  write_subbasin(dir, "two.sub", 8.0, "two.wgn");
  dir.write("a.rte", reach_file("7.5"));
  dir.write("group.dat", "group\n2.0\n3.25\n0.0\n0.02\n1\n2\n3\n4\n5\n6\n");
  // Reach 3 needs three subbasins in the tables, because a reach number may not exceed the number
  // of subbasins. Only two subbasin commands follow, and the subbasin total is expected to count
  // just these.
  auto s = config_state(dir, {.subbasins = 3});  // reach 3 is numbered like a subbasin
  // Impervious areas that the subbasin reader would have added for urban HRUs.
  s->hyd_impervious_area_km2(1) = 1.5f;
  s->hyd_impervious_area_km2(2) = 0.5f;
  // Reach 2 is fed from slot 4, which already contains subbasin 2, so its area must remain 20.5
  // and not become 28.5. The group commands in slots 7 and 8 pass on the whole area of slot 5: the
  // 0.500 on the first of them does not scale it.
  read_configuration(*s, dir,
                     Command{"subbasin", 1, 1, 1, 0, 0, "", 101}.line() + names_line("one.sub") +
                         Command{"subbasin", 1, 2, 2, 0, 0, "", 202}.line() + names_line("two.sub") +
                         Command{"route", 2, 3, 1, 1}.line() + names_line("a.rte") +
                         Command{"add", 5, 4, 3, 2}.line() +
                         Command{"route", 2, 5, 2, 4}.line() + names_line("a.rte") +
                         Command{"grpsum", 17, 6, 2, 1}.line() + names_line("group.dat") +
                         Command{"grpapply", 18, 7, 2, 5, 1, "0.500"}.line() +
                         Command{"grpapply", 18, 8, 0, 5, 2, "1.000"}.line() +
                         Command{"reservoir", 3, 9, 1, 5}.line() + names_line("r.res") +
                         Command{"route", 2, 10, 3, 9}.line() + names_line("a.rte") + end_line);
  const auto& area = s->hyd_drainage_area_km2;
  const auto& impervious = s->hyd_impervious_area_km2;
  EXPECT_FLOAT_EQ(area(1), 12.5f);
  EXPECT_FLOAT_EQ(area(2), 8.0f);
  EXPECT_FLOAT_EQ(area(3), 12.5f);  // a route from the slot numbered like its reach
  EXPECT_FLOAT_EQ(area(4), 20.5f);
  EXPECT_FLOAT_EQ(area(5), 20.5f);  // the input slot already holds subbasin 2: not counted twice
  EXPECT_FLOAT_EQ(impervious(3), 1.5f);
  EXPECT_FLOAT_EQ(impervious(4), 2.0f);
  EXPECT_FLOAT_EQ(impervious(5), 2.0f);
  EXPECT_FLOAT_EQ(area(6), 3.25f);  // the group's area
  EXPECT_FLOAT_EQ(area(7), 20.5f);
  EXPECT_FLOAT_EQ(area(8), 20.5f);
  EXPECT_FLOAT_EQ(area(9), 20.5f);  // a reservoir passes its input slot's areas on
  EXPECT_FLOAT_EQ(impervious(9), 2.0f);
  EXPECT_FLOAT_EQ(area(10), 20.5f);
  // A slope length of 0 is 50 m: the width is the input slot's area x 100 / 50.
  EXPECT_FLOAT_EQ(s->grp_slope_length_m(1, 2), 50.0f);
  // With the area of slot 5 this gives 20.5 x 100 / 50 = 41. The slope length in the group file is
  // 0.0, so without the replacement by 50 the width would be a division by zero.
  EXPECT_FLOAT_EQ(s->grp_width(1, 2), 20.5f * 100.0f / 50.0f);
  EXPECT_EQ(s->hyd_gis_code(1), 101);
  EXPECT_EQ(s->hyd_gis_code(2), 202);
  EXPECT_EQ(s->sub_gis(2), 202);
  EXPECT_EQ(s->subbasin_total, 2);
  EXPECT_EQ(s->reach_total, 3);
  EXPECT_EQ(s->reservoir_total, 1);
  // Ten commands and the closing row.
  EXPECT_EQ(s->cmd_count, 11);
}

// Record slots carry the area given on their lines, aeration passes its input slot on, and
// the routes below them drain what those slots drain.
TEST(WatershedConfiguration, RecordAndAerationSlotsPassTheirAreasDownstream) {
  // The codes that read a record, each with the file it can read. Code 11 needs a line of loads
  // after its six heading lines, whereas the others are content with the heading here.
  struct Case {
    int icode;
    const char* file;
  };
  const std::string six = "t\nt\nt\nt\nt\nt\n";
  const std::vector<Case> records = {
      {6, "rec.dat"}, {7, "rec.dat"}, {8, "rec.dat"}, {10, "rec.dat"}, {11, "const.dat"}};
  for (const Case& c : records) {
    SCOPED_TRACE(c.icode);
    RunDir dir("fig_record_area");
    dir.write("rec.dat", six);
    dir.write("const.dat", six + loads_line());
    dir.write("a.rte", reach_file("7.5"));
    auto s = config_state(dir);
    // For a record the value on the command line is its drainage area in km2. The route reads it
    // from slot 1, so both slots must show 12.5.
    read_configuration(*s, dir,
                       Command{"record", c.icode, 1, 1, 0, 0, "12.500"}.line() + names_line(c.file) +
                           Command{"route", 2, 2, 1, 1}.line() + names_line("a.rte") + end_line);
    EXPECT_FLOAT_EQ(s->hyd_drainage_area_km2(1), 12.5f);
    EXPECT_FLOAT_EQ(s->hyd_drainage_area_km2(2), 12.5f);
  }

  RunDir dir("fig_record_chain");
  write_subbasin(dir, "one.sub", 12.5, "one.wgn");
  dir.write("day.dat", six);
  dir.write("const.dat", six + loads_line());
  dir.write("a.rte", reach_file("7.5"));
  auto s = config_state(dir, {.subbasins = 3});
  s->hyd_impervious_area_km2(1) = 1.5f;  // as the subbasin reader would have added it
  // Two branches meet here. Subbasin 1 runs through an aeration and a reach to slot 3. The
  // constant record runs through a reach to slot 5 and is joined by the daily record in slot 7.
  // Slot 8 adds the branches, and the last two commands hand the sum on. The values on the
  // aeration lines, 0.800 and 0.500, are not areas and must leave the areas alone.
  read_configuration(*s, dir,
                     Command{"subbasin", 1, 1, 1}.line() + names_line("one.sub") +
                         Command{"aeration", 12, 2, 1, 0, 0, "0.800"}.line() +
                         Command{"route", 2, 3, 1, 2}.line() + names_line("a.rte") +
                         Command{"reccnst", 11, 4, 1, 0, 0, "40.000"}.line() + names_line("const.dat") +
                         Command{"route", 2, 5, 2, 4}.line() + names_line("a.rte") +
                         Command{"recday", 10, 6, 1, 0, 0, " 2.250"}.line() + names_line("day.dat") +
                         Command{"add", 5, 7, 5, 6}.line() + Command{"add", 5, 8, 3, 7}.line() +
                         Command{"aeration", 12, 9, 8, 0, 0, "0.500"}.line() +
                         Command{"route", 2, 10, 3, 9}.line() + names_line("a.rte") + end_line);
  // Slot 7 is 40.0 + 2.25 = 42.25 and slot 8 is 12.5 + 42.25 = 54.75. The other slots repeat a
  // subbasin, a record or their input slot.
  const float areas[] = {12.5f, 12.5f, 12.5f, 40.0f, 40.0f, 2.25f, 42.25f, 54.75f, 54.75f, 54.75f};
  for (int slot = 1; slot <= 10; ++slot)
    EXPECT_FLOAT_EQ(s->hyd_drainage_area_km2(slot), areas[slot - 1]) << "slot " << slot;
  // A record brings no impervious area, so slots 4 to 7 stay at 0. The 1.5 of the subbasin comes
  // through unchanged when slot 8 adds the two branches.
  const float impervious[] = {1.5f, 1.5f, 1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.5f, 1.5f, 1.5f};
  for (int slot = 1; slot <= 10; ++slot)
    EXPECT_FLOAT_EQ(s->hyd_impervious_area_km2(slot), impervious[slot - 1]) << "slot " << slot;
}

// Groups 1 and 2 of a subbasin that splits its HRUs into landscape groups need no group
// file; every other group does, read before the command that applies a slot to it.
TEST(WatershedConfiguration, AGroupIsAppliedOnlyOnceItIsKnown) {
  // A subbasin state, the group number applied to it and whether the command is allowed. Group 0
  // stands for the whole subbasin and needs no group at all.
  struct Case {
    const char* what;
    bool landscape;
    int group;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"whole subbasin", false, 0, true},        {"landscape group 1", true, 1, true},
      {"landscape group 2", true, 2, true},      {"group 3 beside landscape groups", true, 3, false},
      {"group 1 without landscape groups", false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir("fig_group_apply");
    write_subbasin(dir, "one.sub", 12.5, "one.wgn");
    auto s = config_state(dir);
    if (c.landscape) s->sub_landscape_routing(1) = 1;  // as an HRU line of group 2 would have set it
    const std::string text = Command{"subbasin", 1, 1, 1}.line() + names_line("one.sub") +
                             Command{"grpapply", 18, 2, c.group, 1, 1, "1.000"}.line() + end_line;
    if (c.accepted) {
      read_configuration(*s, dir, text);
      EXPECT_EQ(s->cmd_count, 3);
      EXPECT_FLOAT_EQ(s->hyd_drainage_area_km2(2), 12.5f);
      continue;
    }
    const InputError e = input_error_of([&] { read_configuration(*s, dir, text); });
    EXPECT_EQ(e.line(), 3) << e.what();
    EXPECT_EQ(e.message(), "HRU group apply names a group that no group file has given: group " +
                               std::to_string(c.group) + " of subbasin 1");
  }
}

TEST(WatershedConfiguration, TransferRows) {
  RunDir dir("fig_transfers");
  // The second line of a transfer holds the first month, the last month and the source slot in
  // three fields of four columns after ten blanks. The period 11 to 2 runs over the turn of the
  // year and is kept as written.
  const std::string transfer_line = printf_line("          %4d%4d%4d", 11, 2, 5);
  // The destinations are reservoirs whose commands come after the transfers.
  auto s = config_state(dir, {.reservoirs = 3});
  // The months and the source slot go to row 7, the transfer number on the command line, and not
  // to the row of the command. Reservoir 3 must follow somewhere in the list, since the
  // destination is looked up once the list has been read.
  read_configuration(*s, dir,
                     Command{"transfer", 4, 1, 2, 0, 3, "0.250", 1, 7}.line() + transfer_line +
                         Command{"reservoir", 3, 9, 3, 5}.line() + names_line("r.res") + end_line);
  EXPECT_EQ(s->trn_first_month(7), 11);
  EXPECT_EQ(s->trn_last_month(7), 2);
  EXPECT_EQ(s->trn_source_slot(7), 5);

  // The alternate layout has no transfer number: each transfer gets a row of its own.
  auto a = config_state(dir, {.reservoirs = 3});
  a->run_variant = 2;
  // The rows are given out in file order and written back into the command table, so the first
  // transfer becomes 1 and the second 2. Both destinations, 3 and 2, have a reservoir command
  // further down.
  read_configuration(*a, dir,
                     Command{"transfer", 4, 2, 1, 0, 3, "100", 3}.alternate_line() + transfer_line +
                         Command{"transfer", 4, 1, 1, 0, 2, "0.5", 1}.alternate_line() +
                         printf_line("          %4d%4d%4d", 4, 4, 6) +
                         Command{"reservoir", 3, 9, 3, 5}.alternate_line() + names_line("r.res") +
                         Command{"reservoir", 3, 10, 2, 5}.alternate_line() + names_line("r.res") +
                         Command{"finish"}.alternate_line());
  EXPECT_EQ(a->cmd_aux_number(1), 1);
  EXPECT_EQ(a->cmd_aux_number(2), 2);
  EXPECT_EQ(a->trn_first_month(1), 11);
  EXPECT_EQ(a->trn_source_slot(2), 6);
}

// A configuration text with one fault, the line of the configuration that the error must name and
// the end of its message.
struct FaultCase {
  const char* what;
  std::string text;
  int line;
  std::string message;  // the end of the message, with the value
};

// Each number is checked when its command line is read, before the file-name line. That is why
// many texts can leave the name line out and still fail on the command itself, not on the end of
// the file.
TEST(WatershedConfiguration, NumbersOutsideTheirTablesAndUnknownCodesAreRefused) {
  // These two lines differ only in the source slot. Slot 0 is outside its table and fails at once,
  // while slot 3 lets the read go on to the later check of the destination.
  const std::string transfer_line = printf_line("          %4d%4d%4d", 1, 12, 0);
  const std::string valid_transfer_line = printf_line("          %4d%4d%4d", 1, 12, 3);
  // The tables hold 12 slots, 2 subbasins, 3 reaches, 2 reservoirs, 2 records, 100 transfers and 3
  // groups. Reach 4 is thus beyond its table, while reach 3 fits the table but exceeds the number
  // of subbasins. For a transfer the number after the code is the kind of source and not a slot:
  // with 2, the next number is checked as a reservoir.
  const std::vector<FaultCase> cases = {
      {"slot 0", Command{"add", 5, 0, 1, 2}.line(), 1, "hydrograph slot outside its table (1 to 12): 0"},
      {"output slot above the table", Command{"add", 5, 13, 1, 2}.line(), 1,
       "hydrograph slot outside its table (1 to 12): 13"},
      {"input slot above the table", "*\n" + Command{"route", 2, 3, 1, 14}.line(), 2,
       "hydrograph slot outside its table (1 to 12): 14"},
      {"subbasin number", Command{"subbasin", 1, 1, 3}.line(), 1, "subbasin number outside its table (1 to 2): 3"},
      {"reach number", Command{"route", 2, 3, 4, 1}.line(), 1, "reach number outside its table (1 to 3): 4"},
      {"reservoir number", Command{"reservoir", 3, 3, 0, 1}.line(), 1,
       "reservoir number outside its table (1 to 2): 0"},
      {"record number", Command{"recday", 10, 3, 3}.line(), 1, "record number outside its table (1 to 2): 3"},
      {"monthly record number", Command{"recmon", 7, 3, -1}.line(), 1,
       "record number outside its table (1 to 2): -1"},
      {"transfer number above 100", Command{"transfer", 4, 1, 1, 0, 2, "", 1, 101}.line(), 1,
       "transfer number outside its table (1 to 100): 101"},
      {"transfer number 0", Command{"transfer", 4, 1, 1, 0, 2, "", 1, 0}.line(), 1,
       "transfer number outside its table (1 to 100): 0"},
      {"transfer source reservoir", Command{"transfer", 4, 2, 3, 0, 2, "", 1, 1}.line(), 1,
       "reservoir number outside its table (1 to 2): 3"},
      {"transfer destination", Command{"transfer", 4, 1, 1, 0, 13, "", 1, 1}.line(), 1,
       "transfer destination outside its table (1 to 12): 13"},
      {"transfer source slot", Command{"transfer", 4, 1, 1, 0, 2, "", 1, 1}.line() + transfer_line, 2,
       "transfer source slot outside its table (1 to 12): 0"},
      {"HRU group number", Command{"grpsum", 17, 3, 4, 1}.line(), 1,
       "HRU group number outside its table (1 to 3): 4"},
      {"HRU group before its subbasin", Command{"grpsum", 17, 3, 1, 1}.line(), 1,
       "HRU group command before the command of its subbasin: 1"},
      {"HRU group apply subbasin", Command{"grpapply", 18, 3, 0, 1, 5}.line(), 1,
       "subbasin number outside its table (1 to 2): 5"},
      {"unknown code", Command{"add", 5, 3, 1, 2}.line() + Command{"what", 19, 3, 1, 2}.line(), 2,
       "command code the system does not know: 19"},
      {"negative code", Command{"what", -5, 3, 1, 2}.line(), 1, "command code the system does not know: -5"},
      {"second command of a reach", Command{"route", 2, 3, 1, 1}.line() + names_line("a.rte") +
                                         Command{"route", 2, 4, 1, 3}.line(),
       3, "reach number already used by an earlier command: 1"},
      {"second stream of a record", Command{"recday", 10, 3, 1}.line() + names_line("day.dat") +
                                         Command{"recday", 10, 4, 1}.line(),
       3, "record number already used by an earlier command: 1"},
      {"more commands than the table holds", [] {
         std::string t;
         // The command table has 12 rows, so the thirteenth command is the first one refused.
         // Reusing slot 3 is no fault in itself, and the count is what stops the read.
         for (int k = 0; k < 13; ++k) t += Command{"add", 5, 3, 1, 2}.line();
         return t;
       }(),
       13, "more command lines than the command table holds: 13"},
      {"unreadable number", [] {
         std::string t = Command{"add", 5, 3, 1, 2}.line();
         // Six characters replace six, so the fields behind the unreadable one keep their columns
         // and only this field can fail.
         return t.replace(22, 6, "     x");
       }(),
       1, "cannot read an integer from \"     x\""},
      {"blank reach file name", Command{"route", 2, 3, 1, 1}.line() + names_line(""), 2,
       "blank file name where a file is required"},
      {"missing file-name line", Command{"route", 2, 3, 1, 1}.line(), 2, "end of file where a line is required"},
      {"reach numbered above the subbasins", Command{"route", 2, 3, 3, 1}.line(), 1,
       "reach number above the number of subbasins (2): 3"},
      // The destination is looked for once the whole list is read; the transfer's line is named.
      {"transfer to no reach or reservoir",
       Command{"transfer", 4, 1, 1, 0, 2, "", 1, 1}.line() + valid_transfer_line +
           Command{"route", 2, 3, 1, 1}.line() + names_line("a.rte") +
           Command{"reservoir", 3, 4, 1, 3}.line() + names_line("r.res") + end_line,
       1, "transfer destination names no reach or reservoir: 2"},
      // Reach 1 and reservoir 1 would share the pending row: neither could be sure of the water.
      {"transfer to a number that is both a reach and a reservoir",
       Command{"transfer", 4, 1, 1, 0, 1, "", 1, 1}.line() + valid_transfer_line +
           Command{"route", 2, 3, 1, 1}.line() + names_line("a.rte") +
           Command{"reservoir", 3, 4, 1, 3}.line() + names_line("r.res") + end_line,
       1, "transfer destination is both a reach and a reservoir number: 1"},
      {"HRU group apply before any group file", Command{"grpapply", 18, 3, 2, 1, 1}.line(), 1,
       "HRU group apply names a group that no group file has given: group 2 of subbasin 1"},
      {"HRU group applied to another subbasin",
       Command{"subbasin", 1, 1, 1}.line() + names_line("one.sub") + Command{"subbasin", 1, 2, 2}.line() +
           names_line("two.sub") + Command{"grpsum", 17, 3, 2, 1}.line() + names_line("group.dat") +
           Command{"grpapply", 18, 4, 2, 3, 2}.line(),
       7, "HRU group apply names a group that no group file has given: group 2 of subbasin 2"},
      {"HRU group applied before its file",
       Command{"subbasin", 1, 1, 1}.line() + names_line("one.sub") + Command{"grpapply", 18, 4, 2, 1, 1}.line() +
           Command{"grpsum", 17, 3, 2, 1}.line() + names_line("group.dat"),
       3, "HRU group apply names a group that no group file has given: group 2 of subbasin 1"},
      {"second group file of one group and subbasin",
       Command{"subbasin", 1, 1, 1}.line() + names_line("one.sub") + Command{"grpsum", 17, 3, 2, 1}.line() +
           names_line("group.dat") + Command{"grpsum", 17, 4, 2, 1}.line() + names_line("group.dat"),
       5, "a second HRU group file for group 2 of subbasin 1"},
      {"empty file", "", 1, "no command in the watershed configuration (an empty file, or a name that is not a file)"},
      {"comments only", "* a basin\n* of nothing\n", 3,
       "no command in the watershed configuration (an empty file, or a name that is not a file)"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir("fig_faults");
    // Every case gets the same set of sound files, so an error can come only from the
    // configuration text under test.
    dir.write("a.rte", reach_file("7.5"));
    dir.write("day.dat", "1\n2\n3\n4\n5\n6\n");
    write_subbasin(dir, "one.sub", 12.5, "one.wgn");
    write_subbasin(dir, "two.sub", 8.0, "two.wgn");
    dir.write("group.dat", "group\n2.0\n3.25\n0.0\n0.02\n1\n2\n3\n4\n5\n6\n");
    auto s = config_state(dir);
    const InputError e = input_error_of([&] { read_configuration(*s, dir, c.text); });
    // The error names the configuration even when a file name or a group is at fault, and its line
    // is counted with the comment lines. For an empty list it is the line after the last one: 1
    // for an empty file, 3 after two comments.
    EXPECT_TRUE(ends_with(e.file(), "fig.fig")) << e.what();
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_TRUE(ends_with(e.message(), c.message)) << e.what();
  }
}

// The example basin, read from a copy as the program reads it up to its configuration.
TEST(WatershedConfiguration, TheExampleBasinIsReadWithEveryFileItNames) {
  RunDir dir("fig_example");
  // The run works on a copy because it writes its outputs into the same directory. The example in
  // the source tree is only read, here and in the comparison at the end.
  fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(), fs::copy_options::recursive);
  // The names are noted before anything is read, to separate the example's own files from those
  // the readers create.
  const std::set<std::string> before = dir.files();
  auto s = std::make_unique<State>();
  s->files.set_directory(dir.path().string());
  s->files.capture_console();
  // The counts found in the input set the sizes of the arrays, so counting and allocation must
  // come before any reader stores a value. The readers then run in the order listed, with the
  // databases ahead of the configuration and the files its commands name.
  count_model_dimensions(*s);
  allocate_model_arrays(*s);
  for (void (*reader)(State&) :
       {read_master_control_file, read_basin_parameters, read_stream_quality_parameters, read_plant_database,
        read_tillage_database, read_pesticide_database, read_fertilizer_database, read_urban_database,
        read_septic_database, read_land_use_update_schedule, read_watershed_configuration})
    reader(*s);

  const int codes[] = {1, 1, 1, 2, 4, 5, 2, 11, 5, 5, 3, 2, 9, 0};
  // The 14 rows include the closing one with code 0. The check is fatal because the loop indexes
  // the rows up to 14.
  ASSERT_EQ(s->cmd_count, 14);
  for (int row = 1; row <= 14; ++row) EXPECT_EQ(s->icode(row), codes[row - 1]) << "row " << row;
  // The transfer takes a tenth of reach 1's outflow (slot 4) to reach 3 all year.
  EXPECT_EQ(s->trn_first_month(1), 1);
  EXPECT_EQ(s->trn_last_month(1), 12);
  EXPECT_EQ(s->trn_source_slot(1), 4);
  // Row 5 is the transfer, the only command with code 4, and its third number is the destination.
  EXPECT_EQ(s->inum3(5), 3);
  EXPECT_EQ(s->subbasin_total, 3);
  EXPECT_EQ(s->reach_total, 3);
  EXPECT_EQ(s->reservoir_total, 1);
  EXPECT_EQ(s->hru_total, 7);

  // Every slot drains what lies above it: 12.5 + 8 + 20 km2 at the outlet.
  const float areas[] = {12.5f, 8.0f, 20.0f, 12.5f, 20.5f, 20.5f, 0.0f, 20.5f, 40.5f, 40.5f, 40.5f};
  // Slot 7 is the point record, which has no area, so the sum in slot 8 stays at 20.5. The 20 km2
  // of subbasin 3 come in at slot 9 and give the 40.5 that the last two slots pass on.
  for (int slot = 1; slot <= 11; ++slot)
    EXPECT_FLOAT_EQ(s->hyd_drainage_area_km2(slot), areas[slot - 1]) << "slot " << slot;

  EXPECT_FLOAT_EQ(s->rch_width_m(2, 1), 8.5f);
  EXPECT_FLOAT_EQ(s->rch_slope(2, 2), 0.0025f);
  EXPECT_FLOAT_EQ(s->rch_length_km(3), 7.4f);
  EXPECT_FLOAT_EQ(s->rch_reaeration_rate(1), 2.4f);
  EXPECT_EQ(s->res_subbasin(1), 3);
  // The file gives volumes in 10^4 m3 and the release in m3/s, while the state holds m3 and m3 per
  // day: 110 becomes 1,100,000 m3 and 0.3 becomes 0.3 x 86400 = 25,920 m3.
  EXPECT_FLOAT_EQ(s->res_principal_volume_m3(1), 110.0f * 1e4f);
  EXPECT_FLOAT_EQ(s->res_volume_m3(1), 95.0f * 1e4f);
  EXPECT_FLOAT_EQ(s->res_principal_release_m3(1), 0.3f * 86400.0f);
  // A concentration in mg/l times a volume in m3 gives grams, hence the division by 1000: 0.5 x
  // 950,000 / 1000 = 475 kg.
  EXPECT_FLOAT_EQ(s->res_orgn_kg(1), 0.5f * 95.0f * 1e4f / 1000.0f);
  EXPECT_FLOAT_EQ(s->rec_const_water(1), 1500.0f);
  EXPECT_FLOAT_EQ(s->rec_const_no3(1), 12.0f);
  EXPECT_EQ(s->hyd_constant_file_stem(7), Text10("point1"));
  // The configuration itself must be closed after the read, unlike the daily records and save
  // files it opens.
  EXPECT_EQ(s->files.find_input(FileRole::configuration), nullptr);

  // Closing first brings the heading of the save file to the disk, where the next lines read it.
  s->files.close_all();
  const std::string saved = dir.read("outlet.sav");
  // The title is 57 characters long; the rest of its line is padding and is left out of the
  // comparison.
  EXPECT_EQ(saved.substr(0, 57), "Example basin: three subbasins, seven HRUs, one reservoir");
  EXPECT_NE(saved.find("\n\n\n DAY YEAR HR   WATER m^3 "), std::string::npos);
  // Every file the commands name was found: reading created none of the nine-digit names of
  // subbasin, HRU and reach files (a missing input is created empty). And no file it read was
  // rewritten.
  std::set<std::string> created;
  // A name is kept only if it is new and has exactly nine digits before its point. The length is
  // tested before the tenth character is looked at, so a short name is not indexed past its end.
  // Ordinary outputs such as outlet.sav do not match and are allowed.
  for (const std::string& name : dir.files())
    if (before.count(name) == 0 && name.size() > 10 && name[9] == '.' &&
        name.find_first_not_of("0123456789") == 9)
      created.insert(name);
  EXPECT_EQ(created, std::set<std::string>{});
  for (const std::string& name : before) {
    // The original is opened in binary mode so that line ends are compared as they are stored. A
    // reader that rewrote one of its inputs would show up here under the name of that file.
    std::ifstream original(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin" / name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dir.read(name), text) << name;
  }
}

}  // namespace
}  // namespace zelm::testing
