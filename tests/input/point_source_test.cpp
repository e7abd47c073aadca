// The constant, annual and monthly point-source files, and the HRU group file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configuration_fixture.hpp"
#include "input/hru_group_file.hpp"
#include "input/point_source_files.hpp"

namespace zelm::testing {
namespace {

// The first index of the load arrays. It differs from the command index 1, so a reader that took
// the command number for the record number would fill the wrong row.
constexpr int record = 2;
const std::string titles = "title 1\ntitle 2\ntitle 3\ntitle 4\ntitle 5\ntitle 6\n";

// The readers find their record through the current command: cmd_index picks the command and inum1
// of that command gives the record number. Both must be set before the reader is called.
void read_record(State& s, void (*reader)(State&), const std::string& text) {
  s.cmd_index = 1;
  s.inum1(1) = record;
  read_text(s, FileRole::point_source_file, reader, text, "loads.dat");
}

// 18 loads: the water, then 1 to 17.
std::string loads(int water) {
  // Load k + 1 has the value k, so a shift by one place shows in the value itself, while the water
  // can carry a mark of its record.
  std::string t = std::to_string(water);
  for (int k = 1; k <= 17; ++k) t += " " + std::to_string(k);
  return t;
}

TEST(ConstantPointSource, EighteenLoadsInTheirOrderOverAnyNumberOfLines) {
  // The same 18 loads once on one line separated by blanks, and once with commas, over several
  // lines and with an empty line between them. Neither layout may change the result.
  for (const std::string& body : {std::string("10.5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n"),
                                  std::string("10.5, 1, 2, 3, 4, 5\n 6 7 8 9 10 11\n\n12 13 14 15 16 17\n")}) {
    RunDir dir("const_source");
    auto s = config_state(dir);
    read_record(*s, read_constant_point_source_file, titles + body);
    // Listed in the order of the file, so got[k] must hold k for all loads after the water.
    const float got[] = {s->rec_const_water(record),  s->rec_const_sed(record),     s->rec_const_orgn(record),
                         s->rec_const_orgp(record),   s->rec_const_no3(record),     s->rec_const_nh3(record),
                         s->rec_const_no2(record),    s->rec_const_minp(record),    s->rec_const_cbod(record),
                         s->rec_const_disox(record),  s->rec_const_chla(record),    s->rec_const_solpst(record),
                         s->rec_const_sorpst(record), s->rec_const_bactp(record),   s->rec_const_bactlp(record),
                         s->rec_const_cmetal1(record), s->rec_const_cmetal2(record), s->rec_const_cmetal3(record)};
    EXPECT_FLOAT_EQ(got[0], 10.5f);
    for (int k = 1; k < 18; ++k) EXPECT_FLOAT_EQ(got[k], static_cast<float>(k)) << "load " << k + 1;
    // The reader closes its file when done, leaving the role free for the next point-source file.
    EXPECT_EQ(s->files.find_input(FileRole::point_source_file), nullptr);
  }

  RunDir dir("const_short");
  auto s = config_state(dir);
  // Only 3 of the 18 loads are present. The reader asks for another line and does not fill the
  // rest with zeros.
  const InputError e = input_error_of([&] { read_record(*s, read_constant_point_source_file, titles + "1 2 3\n"); });
  EXPECT_EQ(e.file(), "loads.dat");
  EXPECT_EQ(e.message(), "end of file where a line is required");
}

// An empty field between commas is a load of 0 in its own place: the loads after it keep
// theirs, and no load of an earlier record stands in for it.
TEST(PointSourceRecords, AnEmptyFieldBetweenCommasReadsZeroInItsPlace) {
  RunDir dir("empty_fields");
  auto s = config_state(dir);
  // The 10.5, one empty field and the 16 numbers from 2 to 17 make 18 loads. Skipping the empty
  // field would move 2 into the sediment place and leave the record one load short.
  read_record(*s, read_constant_point_source_file, titles + "10.5,,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n");
  EXPECT_FLOAT_EQ(s->rec_const_water(record), 10.5f);
  EXPECT_FLOAT_EQ(s->rec_const_sed(record), 0.0f);
  EXPECT_FLOAT_EQ(s->rec_const_orgn(record), 2.0f);
  EXPECT_FLOAT_EQ(s->rec_const_cmetal2(record), 16.0f);
  EXPECT_FLOAT_EQ(s->rec_const_cmetal3(record), 17.0f);

  // Blanks around the commas change nothing; two empty fields are two loads.
  auto t = config_state(dir);
  // After 500 comes one empty field, then 2, then two empty fields, then 5 to 17, again 18 loads.
  // The complete record of 2001 ahead of it gives each of those places a non-zero value that could
  // wrongly be carried over.
  read_record(*t, read_yearly_point_source_file,
              titles + "2001 " + loads(2001) + "\n2002, 500 , , 2, ,, 5 6 7 8 9 10 11 12 13 14 15 16 17\n");
  EXPECT_FLOAT_EQ(t->rec_year_sed(record, 1), 1.0f);
  EXPECT_FLOAT_EQ(t->rec_year_orgn(record, 1), 2.0f);
  EXPECT_FLOAT_EQ(t->rec_year_water(record, 2), 500.0f);
  EXPECT_FLOAT_EQ(t->rec_year_sed(record, 2), 0.0f);  // not the 1 of 2001
  EXPECT_FLOAT_EQ(t->rec_year_orgn(record, 2), 2.0f);
  EXPECT_FLOAT_EQ(t->rec_year_orgp(record, 2), 0.0f);
  EXPECT_FLOAT_EQ(t->rec_year_no3(record, 2), 0.0f);
  EXPECT_FLOAT_EQ(t->rec_year_nh3(record, 2), 5.0f);
  EXPECT_FLOAT_EQ(t->rec_year_cmetal3(record, 2), 17.0f);

  // The month and year fields take empty fields the same way; each record starts on a line of its own.
  auto m = config_state(dir);
  // A monthly record begins with month and year, then the loads. Here 7, an empty field and 1 to
  // 16 are the 18 loads, so the last one is 16 and not 17.
  read_record(*m, read_monthly_point_source_file,
              titles + "1,2001,7,,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n2,2001," + loads(8) + "\n");
  EXPECT_FLOAT_EQ(m->rec_month_water(record, 1, 1), 7.0f);
  EXPECT_FLOAT_EQ(m->rec_month_sed(record, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(m->rec_month_orgn(record, 1, 1), 1.0f);
  EXPECT_FLOAT_EQ(m->rec_month_cmetal3(record, 1, 1), 16.0f);
  EXPECT_FLOAT_EQ(m->rec_month_water(record, 1, 2), 8.0f);
  EXPECT_FLOAT_EQ(m->rec_month_sed(record, 1, 2), 1.0f);
}

// The water of each record is its own year, so the value in a slot tells which record was put
// there. The slot is year - 2001 + 1.
TEST(AnnualPointSource, EachRecordGoesToTheSlotOfItsYear) {
  struct Case {
    const char* what;
    std::vector<int> years;
    std::vector<float> slots;  // water of year slots 1 to 3 (the run is 2001 plus two slots)
  };
  // Records before the run are passed over and so is 2004, which has no slot. A year without a
  // record leaves 0, and the order of the records does not matter.
  const std::vector<Case> cases = {
      {"from the first simulated year", {2001, 2002, 2003}, {2001, 2002, 2003}},
      {"two years before the run", {1999, 2000, 2001, 2002}, {2001, 2002, 0}},
      {"a year missing", {2001, 2003}, {2001, 0, 2003}},
      {"no record of the first year", {2002, 2003, 2004}, {0, 2002, 2003}},
      {"records out of order", {2003, 2001}, {2001, 0, 2003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = titles;
    for (int y : c.years) text += std::to_string(y) + " " + loads(y) + "\n";
    RunDir dir("annual_source");
    auto s = config_state(dir);
    read_record(*s, read_yearly_point_source_file, text);
    // The state arrays count from 1 and the vector from 0, hence the - 1.
    for (int slot = 1; slot <= 3; ++slot) EXPECT_FLOAT_EQ(s->rec_year_water(record, slot), c.slots[slot - 1]);
  }

  RunDir dir("annual_twice");
  auto s = config_state(dir);
  const InputError e = input_error_of([&] {
    read_record(*s, read_yearly_point_source_file, titles + "2001 " + loads(1) + "\n2001 " + loads(2) + "\n");
  });
  EXPECT_EQ(e.line(), 8);
  EXPECT_EQ(e.message(), "a second record for year 2001");
}

TEST(MonthlyPointSource, EachRecordGoesToItsMonthAndYear) {
  RunDir dir("monthly_source");
  auto s = config_state(dir);
  // The value 99 must not turn up in any slot checked below. The records that follow carry 100 x
  // (year - 2000) + month as water, such as 103 for March 2001 and 206 for June 2002, with their
  // loads on a second line.
  std::string text = titles + "2 2000 " + loads(99) + "\n";  // before the run
  // The first record of the first year is March; the file ends in June of the second year.
  for (int year : {2001, 2002})
    for (int month = year == 2001 ? 3 : 1; month <= (year == 2001 ? 12 : 6); ++month)
      text += std::to_string(month) + " " + std::to_string(year) + "\n  " + loads(100 * (year - 2000) + month) + "\n";
  read_record(*s, read_monthly_point_source_file, text);
  // January and February stay 0: the first record goes to the slot of its own month, not to the
  // first slot.
  EXPECT_FLOAT_EQ(s->rec_month_water(record, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->rec_month_water(record, 1, 2), 0.0f);
  EXPECT_FLOAT_EQ(s->rec_month_water(record, 1, 3), 103.0f);
  EXPECT_FLOAT_EQ(s->rec_month_water(record, 1, 12), 112.0f);
  EXPECT_FLOAT_EQ(s->rec_month_cmetal3(record, 1, 12), 17.0f);
  EXPECT_FLOAT_EQ(s->rec_month_water(record, 2, 1), 201.0f);
  EXPECT_FLOAT_EQ(s->rec_month_water(record, 2, 6), 206.0f);
  // Months after the last record, and the whole third year, also stay 0.
  EXPECT_FLOAT_EQ(s->rec_month_water(record, 2, 7), 0.0f);
  EXPECT_FLOAT_EQ(s->rec_month_water(record, 3, 1), 0.0f);

  struct Fault {
    const char* what;
    std::string text;
    int line;
    std::string message;
  };
  const std::vector<Fault> faults = {
      {"month 13", titles + "1 2001 " + loads(1) + "\n13 2001 " + loads(2) + "\n", 8, "record month outside 1 to 12: 13"},
      {"a month given twice", titles + "4 2001 " + loads(1) + "\n4 2001 " + loads(2) + "\n", 8,
       "a second record for month 4 of year 2001"},
      {"a record cut short by the end of the file", titles + "4 2001 1 2 3\n", 8, "end of file where a line is required"},
      {"an unreadable load", titles + "4 2001 1 2 x\n", 7, "cannot read a number from \"x\""},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    auto t = config_state(dir);
    const InputError e = input_error_of([&] { read_record(*t, read_monthly_point_source_file, f.text); });
    EXPECT_EQ(e.file(), "loads.dat");
    EXPECT_EQ(e.line(), f.line);
    EXPECT_EQ(e.message(), f.message);
  }
}

// Two subbasins of two HRUs each.
void two_subbasins(State& s) {
  // HRUs 1 and 2 belong to subbasin 1, HRUs 3 and 4 to subbasin 2. Their four different K values
  // show whose HRUs went into a group mean.
  s.sub_first_hru(1) = 1;
  s.sub_hru_count(1) = 2;
  s.sub_first_hru(2) = 3;
  s.sub_hru_count(2) = 2;
  const float k[] = {0.1f, 0.2f, 0.3f, 0.4f};
  for (int j = 1; j <= 4; ++j) s.hru_usle_k(j) = k[j - 1];
}

// The group number reaches the reader through the command, but the subbasin comes from
// current_subbasin, so both have to be set first.
void read_group(State& s, int group, int subbasin, const std::string& text) {
  s.cmd_index = 1;
  s.inum1(1) = group;
  s.current_subbasin = subbasin;
  read_text(s, FileRole::hru_group_file, read_routing_unit_file, text, "group.dat");
}

std::string group_file(const char* slope_length, const std::vector<const char*>& shares) {
  std::string t = "HRU group\n50.0\n1.25\n";
  t += std::string(slope_length) + "\n0.04\n-1\n2e5\n3\n4\n5\n6\n";  // lines 6-11 are not used
  for (std::size_t j = 0; j < shares.size(); ++j) t += "   " + std::to_string(j + 1) + "   " + shares[j] + "\n";
  return t;
}

// Results are kept by subbasin and group, so reading group 1 of subbasin 2 must leave group 1 of
// subbasin 1 as it was.
TEST(HruGroupFile, EachSubbasinKeepsItsOwnShares) {
  RunDir dir("hru_group");
  auto s = config_state(dir);
  two_subbasins(*s);
  read_group(*s, 1, 1, group_file("120.0", {"0.6", "0.4"}));
  read_group(*s, 1, 2, group_file("0", {"0.25", "0.5"}));  // the same group number in subbasin 2
  EXPECT_FLOAT_EQ(hru_group_share(*s, 1, 1, 1), 0.6f);
  EXPECT_FLOAT_EQ(hru_group_share(*s, 1, 1, 2), 0.4f);
  EXPECT_FLOAT_EQ(hru_group_share(*s, 2, 1, 1), 0.25f);
  EXPECT_FLOAT_EQ(hru_group_share(*s, 2, 1, 2), 0.5f);
  // The mean K is the sum of K x share: 0.1 x 0.6 + 0.2 x 0.4 = 0.14. In subbasin 2 the shares add
  // up to 0.75 and are not scaled to 1, which gives 0.275.
  EXPECT_FLOAT_EQ(s->grp_usle_k(1, 1), 0.1f * 0.6f + 0.2f * 0.4f);
  EXPECT_FLOAT_EQ(s->grp_usle_k(2, 1), 0.3f * 0.25f + 0.4f * 0.5f);  // its own HRUs, shares as read
  EXPECT_FLOAT_EQ(s->grp_capacity_coef(2, 1), 50.0f);
  EXPECT_FLOAT_EQ(s->grp_area_km2(2, 1), 1.25f);
  EXPECT_FLOAT_EQ(s->grp_slope_length_m(1, 1), 120.0f);
  EXPECT_FLOAT_EQ(s->grp_slope_length_m(2, 1), 50.0f);  // 0 is 50 m
  EXPECT_FLOAT_EQ(s->grp_slope(2, 1), 0.04f);
  EXPECT_EQ(s->files.find_input(FileRole::hru_group_file), nullptr);

  auto t = config_state(dir);
  two_subbasins(*t);
  const InputError e = input_error_of([&] { read_group(*t, 1, 2, group_file("10", {"0.25"})); });
  EXPECT_EQ(e.file(), "group.dat");
  EXPECT_EQ(e.line(), 13);
  EXPECT_EQ(e.message(), "end of file where a line is required");
}

}  // namespace
}  // namespace zelm::testing
