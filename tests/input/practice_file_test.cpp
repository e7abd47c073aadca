// The conservation practice file: dated practices with the parameters of their codes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/subbasin_readers.hpp"
#include "hru_fixture.hpp"

namespace zelm {
namespace {

using testing::reader_state;

// A practice line with the given fields in their columns; fields not given stay blank.
struct Practice {
  std::string month = "1", day = "1", year = "2001", code, number;
  std::string r[8];
  std::string line() const {
    std::string t(88, ' ');
    auto put = [&](int column, int width, const std::string& v) {
      if (!v.empty()) t.replace(static_cast<std::size_t>(column - 1 + width) - v.size(), v.size(), v);
    };
    put(2, 2, month);
    put(5, 2, day);
    put(12, 4, year);
    put(17, 2, code);
    put(20, 4, number);
    const int columns[8][2] = {{0, 0}, {29, 6}, {36, 12}, {49, 6}, {56, 11}, {68, 8}, {77, 6}, {84, 5}};
    for (int k = 1; k <= 7; ++k) put(columns[k][0], columns[k][1], r[k]);
    return t + "\n";
  }
};

Practice practice(const char* code, const char* month = "1", const char* day = "1") {
  Practice p;
  p.code = code;
  p.month = month;
  p.day = day;
  return p;
}

class PracticeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    s = reader_state();
    s->hru_area_km2(1) = 0.04f;
    s->hru_slope(1) = 0.08f;
  }
  void read(const std::string& lines) {
    testing::read_text(*s, FileRole::practice_file, read_practice_schedule_file, "Practices\n" + lines, "test.ops");
  }
  std::unique_ptr<State> s;
};

TEST_F(PracticeFile, DatesCodesAndParameters) {
  Practice tile = practice("2", "3", "15");
  tile.r[2] = "1200.0";
  Practice waterway = practice("7");
  Practice removal = practice("10");
  removal.number = "1";
  for (int k = 1; k <= 7; ++k) removal.r[k] = std::to_string(10 * k) + ".0";
  read(tile.line() + "\n" + waterway.line() + removal.line());
  // 15 March: day 74 of a 365-day year.
  EXPECT_EQ(s->ops_practice_day(1, 1), 74);
  EXPECT_EQ(s->ops_practice_year(1, 1), 2001);
  EXPECT_EQ(s->ops_practice_code(1, 1), 2);
  EXPECT_EQ(s->ops_tile_depth_mm(1, 1), 1200.0f);
  EXPECT_EQ(s->ops_tile_imperv_depth_mm(1, 1), 6000.0f);  // blank: the default
  // A waterway given only its code, in an HRU of 0.04 km2 and slope 0.08; the blank line
  // between is no practice.
  EXPECT_EQ(s->ops_practice_code(2, 1), 7);
  EXPECT_FLOAT_EQ(s->ops_waterway_n(2, 1), 0.35f);
  EXPECT_FLOAT_EQ(s->ops_waterway_length_km(2, 1), 0.2f);
  EXPECT_FLOAT_EQ(s->ops_waterway_depth_m(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->ops_waterway_slope(2, 1), 0.06f);
  EXPECT_FLOAT_EQ(s->ops_waterway_sed_coef(2, 1), 0.005f);
  EXPECT_EQ(s->ops_removal_on(3, 1), 1);
  EXPECT_EQ(s->ops_removal_sed_pct(3, 1), 10.0f);
  EXPECT_EQ(s->ops_removal_real4(3, 1), 40.0f);
  EXPECT_EQ(s->ops_removal_bact_pct(3, 1), 70.0f);
  EXPECT_EQ(s->ops_practice_code(4, 1), 0);
}

TEST_F(PracticeFile, APracticeFallsOnItsCalendarDateInItsYear) {
  const struct {
    const char *month, *day, *year;
    int expected;
  } cases[] = {
      {"3", "15", "2001", 74}, {"3", "15", "2004", 75}, {"2", "29", "2004", 60},
      {"12", "31", "2004", 366}, {"2", "10", "2004", 41},
  };
  std::string lines;
  for (const auto& c : cases) {
    Practice p = practice("6", c.month, c.day);
    p.year = c.year;
    lines += p.line();
  }
  read(lines);
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(s->ops_practice_day(n, 1), cases[n - 1].expected) << cases[n - 1].year << "-" << cases[n - 1].month;
}

TEST_F(PracticeFile, ATitleOnlyGivesNoPractice) {
  read("");
  EXPECT_EQ(s->ops_practice_code(1, 1), 0);
}

TEST_F(PracticeFile, MoreLinesThanTheListHoldsAreAnInputError) {
  // The list holds the practice lines the store was sized for (20 here), whatever the
  // operation rows (12 here).
  std::string lines;
  for (int k = 0; k < 20; ++k) lines += practice("6").line();
  read(lines);
  EXPECT_EQ(s->ops_practice_code(20, 1), 6);
  lines += practice("6").line();
  const InputError e = testing::input_error_of([&] { read(lines); });
  EXPECT_EQ(e.file(), "test.ops");
  EXPECT_EQ(e.line(), 22);
  EXPECT_NE(e.message().find("practice lines"), std::string::npos);
}

}  // namespace
}  // namespace zelm
