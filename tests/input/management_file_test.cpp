// The management file: the header with its defaults and derived values, and the schedule of
// operations built from the operation lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/subbasin_readers.hpp"
#include "hru_fixture.hpp"

namespace zelm {
namespace {

using testing::input_error_of;
using testing::reader_state;

using Header = testing::ManagementHeader;

// The order of the members matters: dated, by_heat and the tests fill them by position, and those
// left out are 0.
struct Op {
  int month = 0, day = 0;
  float hu = 0.0f;
  int code = 0, p1 = 0, p2 = 0, p3 = 0;
  float p4 = 0.0f, p5 = 0.0f;
  int p10 = 0;
  std::string line() const {
    char buf[128];
    // The widths are fixed, so each value stays in its columns. Four zeros are written between p5
    // and p10 for parameters that no test sets.
    std::snprintf(buf, sizeof buf, " %2d %2d %8.3f %2d %4d %3d %2d %12.5f %6.2f %11.5f %4.2f %6.2f %5.2f%12d\n", month,
                  day, hu, code, p1, p2, p3, p4, p5, 0.0, 0.0, 0.0, 0.0, p10);
    return buf;
  }
};

Op dated(int month, int day, int code, int p1 = 0, float p4 = 0.0f) { return {month, day, 0.0f, code, p1, 0, 0, p4}; }
// Month and day 0 mark the operation as one placed by its heat-unit fraction.
Op by_heat(float hu, int code, int p1 = 0) { return {0, 0, hu, code, p1}; }
const std::string blank = "\n";

// The lines already end in a newline, so they are joined without a separator.
std::string schedule(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l;
  return t;
}

class ManagementFile : public ::testing::Test {
 protected:
  void SetUp() override {
    s = reader_state();
    s->current_subbasin = 2;
    s->current_hru = 3;
    // Only plant 4 has parameters; the test of a growing cover derives its tree age and nitrogen
    // target from them.
    s->plt_tree_years_to_maturity(4) = 30;
    s->plt_yield_n_frac(4) = 0.01f;
    s->plt_rue(4) = 15.0f;
    s->plt_harvest_index(4) = 0.76f;
  }
  void read(const Header& h, const std::string& ops) {
    testing::read_text(*s, FileRole::management_file, read_management_file, h.text() + ops, "test.mgt");
  }
  // Lists what was stored for HRU 3, including the year ends (17) that the reader adds itself.
  std::vector<int> codes() const {
    std::vector<int> v;
    for (int k = 1; k <= s->hru_op_count(3); ++k) v.push_back(s->ops_code(k, 3));
    return v;
  }
  std::unique_ptr<State> s;
};

TEST_F(ManagementFile, TheScheduleOfTwoYearsSeparatedByABlankLine) {
  // The blank line closes the first year and the end of the file closes the second, so five
  // operations and one blank line become seven entries.
  read(Header(), schedule({dated(4, 15, 6, 2).line(), dated(5, 1, 1, 3, 1700.0f).line(), dated(10, 10, 5).line(), blank,
                           dated(4, 20, 3, 1, 140.0f).line(), by_heat(0.6f, 1, 5).line()}));
  EXPECT_EQ(codes(), (std::vector<int>{6, 1, 5, 17, 3, 1, 17}));
  // 31 + 28 + 31 = 90 days up to the end of March, and 15 more.
  EXPECT_EQ(s->ops_day(1, 3), 105);  // 15 April of a 365-day year
  EXPECT_EQ(s->ops_day(4, 3), s->ops_day(3, 3));  // the year end takes the date before it
  // The date as written stays with the entry, so that it can be placed in a leap year.
  EXPECT_EQ(s->ops_month(1, 3), 4);
  EXPECT_EQ(s->ops_day_of_month(1, 3), 15);
  EXPECT_EQ(s->ops_month(4, 3), 10);
  EXPECT_EQ(s->ops_day_of_month(4, 3), 10);
  EXPECT_EQ(s->ops_month(6, 3), 0);
  EXPECT_EQ(s->ops_day(6, 3), 0);                 // scheduled by heat units
  // Entry 7 is the year end added at the end of the file. It takes the 0.6 of the planting before
  // it, just as entry 4 takes a date.
  EXPECT_FLOAT_EQ(s->ops_hu_frac(7, 3), 0.6f);
  EXPECT_EQ(s->ops_param1(2, 3), 3);
  EXPECT_FLOAT_EQ(s->ops_param4(2, 3), 1700.0f);
  EXPECT_FLOAT_EQ(s->ops_param4(5, 3), 140.0f);
  // Every planting has its slot; the land cover is the last planting.
  EXPECT_EQ(s->hru_crop_slot_count(3), 2);
  EXPECT_EQ(s->hru_crop_slot_plant(1, 3), 3);
  EXPECT_EQ(s->hru_crop_slot_plant(2, 3), 5);
  // The header names no plant (0), so the 5 can only come from the second planting.
  EXPECT_EQ(s->hru_plant_id(3), 5);
}

TEST_F(ManagementFile, BlankLinesEndYearsAndTheSchedule) {
  struct Case {
    const char* what;
    std::string ops;
    std::vector<int> expected;
  };
  const std::string a = dated(4, 1, 3, 1, 50.0f).line(), b = dated(5, 1, 6, 2).line();
  const std::string year_end = dated(12, 1, 17).line();
  // Text that cannot be read as an operation: the run stops if the reader reaches it.
  const std::string note = "Rotation of the test farm, revised 2019\n";
  // A blank line after an ordinary operation stores a 17; after an explicit 17 it adds none, so
  // the year is not closed twice. A second blank line in a row, or one before any operation, stops
  // the reading, which the unreadable note proves. The end of the file closes an open year, but a
  // schedule without operations stays empty.
  const std::vector<Case> cases = {
      {"a blank line after an explicit year end goes on", schedule({a, year_end, blank, b}), {3, 17, 6, 17}},
      {"an explicit year end, a blank line and one more",
       schedule({a, year_end, blank, b, year_end, blank, a}), {3, 17, 6, 17, 3, 17}},
      {"two blank lines after an explicit year end end it", schedule({a, year_end, blank, blank, note}), {3, 17}},
      {"two blank lines in a row end the schedule", schedule({a, blank, blank, note, b}), {3, 17}},
      {"a note after the closing blank lines", schedule({a, blank, b, blank, blank, note}), {3, 17, 6, 17}},
      {"a blank line before the first operation", schedule({blank, note, a}), {}},
      {"only the header", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    read(Header(), c.ops);
    EXPECT_EQ(codes(), c.expected);
  }
}

TEST_F(ManagementFile, HeaderDefaultsAndDerivedValues) {
  struct Case {
    std::string cn2, filter;
    float cn, bacteria_pass, trapping;
  };
  // The curve number is held between 35 and 98. For a width of 5 the trapping is 0.367 x 1.612 =
  // 0.592; for 30 the same power gives 1.007, which is cut to 1.
  const std::vector<Case> cases = {
      {"20.0", "0.0", 35.0f, 1.0f, 0.0f},
      {"99.0", "5.0", 98.0f, 0.655f, 0.367f * std::pow(5.0f, 0.2967f)},
      {"70.0", "30.0", 70.0f, 0.0f, 1.0f},  // a wide strip is clamped to 0..1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cn2 + " " + c.filter);
    SetUp();
    // The header gives a drain depth of 0, so the basin's depth is used, and with it come the
    // default time and lag.
    s->bsn_drain_depth_mm = 1000.0f;
    Header h;
    h.cn2 = c.cn2;
    h.filter = c.filter;
    // Above the upper limit of 1, to which it must be cut.
    h.usle_p = "1.5";
    read(h, "");
    EXPECT_FLOAT_EQ(s->hru_cn2(3), c.cn);
    EXPECT_NEAR(s->hru_filter_bact_pass(3), c.bacteria_pass, 1e-6f);
    EXPECT_NEAR(s->hru_filter_trap_eff(3), c.trapping, 1e-6f);
    EXPECT_EQ(s->hru_usle_p(3), 1.0f);
    EXPECT_EQ(s->hru_biomix(3), 0.2f);
    // Both header values are 0: irrsc then becomes 5, and irrno the current subbasin, which SetUp
    // made 2.
    EXPECT_EQ(s->irrsc(3), 5);
    EXPECT_EQ(s->irrno(3), 2);  // the HRU's own subbasin
    EXPECT_EQ(s->pot_released(3), 0);
    // Drains from the basin depth, with the drain time and lag defaults.
    EXPECT_EQ(s->hru_drain_depth_mm(3), 1000.0f);
    EXPECT_EQ(s->hru_drain_time_hr(3), 24.0f);
    EXPECT_EQ(s->hru_drain_lag_hr(3), 96.0f);
  }
}

TEST_F(ManagementFile, UrbanCurveNumberBlend) {
  struct Case {
    float impervious, connected, expected;
  };
  // The 70 is the header's curve number and the 98 that of the impervious area. The second case
  // gives 28 x 0.2 x 0.75 = 4.2, so 74.2.
  const std::vector<Case> cases = {
      {0.4f, 0.3f, 81.2f},                      // 70 + (98 - 70) x 0.4
      {0.2f, 0.1f, 70.0f + 28.0f * 0.2f * 0.75f},  // less connected: a smaller move
      {0.0f, 0.0f, 70.0f},                      // no impervious area: no change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.impervious);
    SetUp();
    s->urb_impervious_frac(2) = c.impervious;
    s->urb_connected_impervious_frac(2) = c.connected;
    s->urb_impervious_cn(2) = 98.0f;
    Header h;
    h.urban_method = "1";
    // Selects record 2 of the urban tables, the one filled just above.
    h.urban_type = "2";
    read(h, "");
    EXPECT_NEAR(s->hru_cn2(3), c.expected, 1e-4f);
  }
}

TEST_F(ManagementFile, IrrigationSourcesDefaultToTheHrusSettings) {
  Header h;
  h.irrsc = "3";
  h.irrno = "0";
  // Leaves p2 and p10 at 0, so the HRU's values must be filled in: source 3 from the header and
  // number 2 from the subbasin, as irrno is 0.
  Op irrigate = dated(6, 1, 2, 0, 25.0f);
  Op reach = dated(7, 1, 2, 0, 25.0f);
  // This operation names its own source and number, which the HRU's settings must not replace.
  reach.p2 = 1;
  reach.p10 = 3;
  read(h, schedule({irrigate.line(), reach.line()}));
  EXPECT_EQ(s->irrsc(3), 3);
  EXPECT_EQ(s->irrno(3), 2);
  EXPECT_EQ(s->ops_param2(1, 3), 3);
  EXPECT_EQ(s->ops_param10(1, 3), 2.0f);
  EXPECT_EQ(s->ops_param2(2, 3), 1);
  EXPECT_EQ(s->ops_param10(2, 3), 3.0f);
}

TEST_F(ManagementFile, PesticidesEnterTheWatershedListOnce) {
  // Pesticide 3 is named by a code 4 line and again by a code 15 line, but may take one position
  // only; the line with pesticide 0 takes none. Pesticide 2 therefore lands at position 2.
  read(Header(), schedule({dated(5, 1, 4, 3, 1.2f).line(), Op{6, 1, 0.0f, 15, 3, 10}.line(), dated(6, 2, 4, 0).line(),
                           dated(7, 1, 4, 2, 0.5f).line()}));
  // The count is one more than the two pesticides listed; with none listed it is 1, as checked
  // further down.
  EXPECT_EQ(s->pst_used_count, 3);
  EXPECT_EQ(s->pst_used_list(1), 3);
  EXPECT_EQ(s->pst_used_list(2), 2);
  // The index is the inverse of the list: list(1) = 3 and index(3) = 1 have to agree.
  EXPECT_EQ(s->pst_used_index(3), 1);
  EXPECT_EQ(s->pst_used_index(2), 2);
  EXPECT_EQ(s->hru_pest_flag(3), 1);

  // A pesticide line without a pesticide names none.
  SetUp();
  read(Header(), dated(5, 1, 4, 0, 1.0f).line());
  EXPECT_EQ(s->pst_used_count, 1);
  EXPECT_EQ(s->hru_pest_flag(3), 0);
  // The line names no pesticide but is still stored as an operation; the second entry is the year
  // end.
  EXPECT_EQ(s->hru_op_count(3), 2);
}

TEST_F(ManagementFile, AGrowingCoverStartsItsPlantingSlot) {
  Header h;
  h.growing = "1";
  h.plant = "4";
  read(h, "");
  // No operation is read here, so the slot has to be opened from the header alone, as a planting
  // would do it.
  EXPECT_EQ(s->hru_crop_slot(3), 1);
  EXPECT_EQ(s->hru_crop_slot_count(3), 1);
  EXPECT_EQ(s->hru_crop_slot_plant(1, 3), 4);
  EXPECT_FLOAT_EQ(s->phuacc(3), 0.1f);
  // The cover starts as a mature tree, with the 30 years to maturity of plant 4 as its age.
  EXPECT_EQ(s->hru_tree_age_yr(3), 30);
  // Nitrogen fraction x rue x 350: 0.01 x 15 x 350 = 52.5.
  EXPECT_FLOAT_EQ(s->hru_auto_n_target(3), 0.01f * 15.0f * 350.0f);
}

TEST_F(ManagementFile, FaultyLinesAndFullTablesAreInputErrors) {
  struct Case {
    const char* what;
    Header header;
    std::string ops;
    int line;
    const char* says;
  };
  Header no_plant;
  no_plant.growing = "1";
  Header far_reach;
  far_reach.irrsc = "1";
  far_reach.irrno = "40";
  std::string bad = dated(5, 1, 3, 1, 10.0f).line();
  // Eight characters replace eight, so the later columns stay in place and only the amount is
  // faulty.
  bad.replace(bad.find("10.00000"), 8, "10.0x000");
  std::string many;
  for (int k = 0; k < 12; ++k) many += dated(5, 1, 3, 1, 10.0f).line();
  const std::vector<Case> cases = {
      {"an unreadable amount", Header(), bad, 31, "cannot read"},
      {"a code above 17", Header(), dated(5, 1, 30).line(), 31, "operation code"},
      {"a month of 13", Header(), dated(13, 1, 3, 1).line(), 31, "month"},
      {"a month of 13 on a heat-unit line", Header(), Op{13, 0, 0.5f, 3, 1}.line(), 31, "month"},
      {"a note where an operation is due", Header(), dated(5, 1, 3, 1).line() + "Rotation of the test farm\n", 32,
       "cannot read"},
      {"a plant outside the database", Header(), dated(5, 1, 1, 9).line(), 31, "plant"},
      {"more operations than the table holds", Header(), many, 42, "operations"},
      {"a growing cover without a plant", no_plant, "", 5, "plant"},
      {"a reach beyond the reach tables", far_reach, "", 20, "source"},
      {"automatic fertiliser outside the database", Header(), dated(5, 1, 11, 9).line(), 31, "fertiliser"},
      {"grazing manure outside the database", Header(), Op{5, 1, 0.0f, 9, 30, 0}.line(), 31, "fertiliser"},
      {"continuous fertiliser outside the database", Header(), Op{5, 1, 0.0f, 14, 30, 7, 1}.line(), 31,
       "fertiliser"},
      {"continuous fertiliser for 0 days", Header(), Op{5, 1, 0.0f, 14, 0, 2, 1}.line(), 31, "duration"},
      {"continuous pesticide for -3 days", Header(), Op{5, 1, 0.0f, 15, 1, -3, 1}.line(), 31, "duration"},
      {"a negative irrigation efficiency", Header(), Op{5, 1, 0.0f, 10, 1, 3, 0, 0.9f, -0.5f, 1}.line(), 31,
       "efficiency"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const InputError e = input_error_of([&] { read(c.header, c.ops); });
    EXPECT_EQ(e.file(), "test.mgt");
    EXPECT_EQ(e.line(), c.line);
    EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
  }
  // A header that ends early.
  SetUp();
  const std::string text = Header().text();
  const InputError e = input_error_of([&] {
    testing::read_text(*s, FileRole::management_file, read_management_file, text.substr(0, text.find("          900.0")),
                       "test.mgt");
  });
  EXPECT_EQ(e.file(), "test.mgt");
  EXPECT_EQ(e.line(), 7);
}

}  // namespace
}  // namespace zelm
