// The water-use file of a subbasin and the scaling of its withdrawals to the HRUs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/subbasin_readers.hpp"
#include "hru_fixture.hpp"

namespace zelm {
namespace {

using testing::reader_state;

// Six months in fields of 10 columns (one implied decimal).
std::string months(const std::vector<std::string>& v) { return testing::fields(v, 10) + "\n"; }

// These three lines are headings: the first number the tests expect back comes from the fourth
// line of the file.
const std::string titles = "Water use\nwithdrawals\n10^4 m3 per day\n";
const std::string zeros = months({"0.0", "0.0", "0.0", "0.0", "0.0", "0.0"});

class WaterUse : public ::testing::Test {
 protected:
  void SetUp() override {
    s = reader_state({.hrus = 3});
    // HRU 1 counts as already read and subbasin 2 has two HRUs, so the reader must put the file's
    // values into HRUs 2 and 3. Their shares of 0.25 and 0.75 add up to 1.
    s->current_subbasin = 2;
    s->hru_total = 1;
    s->sub_hru_count(2) = 2;
    s->hru_sub_frac(2) = 0.25f;
    s->hru_sub_frac(3) = 0.75f;
  }
  void read(const std::string& text) {
    testing::read_text(*s, FileRole::water_use_file, read_water_use_file, text, "test.wus");
  }
  std::unique_ptr<State> s;
};

TEST_F(WaterUse, WithdrawalsBecomeEachHrusShare) {
  const std::string pond = months({"0.0", "0.0", "0.0", "0.0", "4.0", "0.0"});
  const std::string reach = months({"0.0", "2.5", "0.0", "0.0", "0.0", "0.0"});
  const std::string shallow = months({"-8.0", "0.0", "0.0", "0.0", "0.0", "0.0"});
  // Each source takes two lines of six months, in the order pond, reach, shallow, deep. The fifth
  // field of the first line is therefore May and the last field of the file December.
  read(titles + pond + zeros + reach + zeros + shallow + zeros + zeros + months({"", "", "", "", "", "40"}));
  s->hru_total = 3;
  // Pond water of 4.0 splits into 4.0 x 0.25 = 1.0 and 4.0 x 0.75 = 3.0. The reach withdrawal
  // belongs to the subbasin and stays 2.5.
  scale_hru_water_use_tables(*s);
  EXPECT_FLOAT_EQ(s->hru_withdrawal_pond(5, 2), 1.0f);
  EXPECT_FLOAT_EQ(s->hru_withdrawal_pond(5, 3), 3.0f);
  EXPECT_FLOAT_EQ(s->hru_withdrawal_shallow(1, 3), -6.0f);  // water added stays negative
  EXPECT_FLOAT_EQ(s->hru_withdrawal_deep(12, 2), 1.0f);     // "40" is 4.0
  EXPECT_FLOAT_EQ(s->rch_withdrawal(2, 2), 2.5f);
  EXPECT_EQ(s->hru_withdrawal_pond(5, 1), 0.0f);  // another subbasin's HRU
}

TEST_F(WaterUse, AShortFileCarriesNothingOverFromAnotherSubbasin) {
  const std::string full = months({"1.0", "1.0", "1.0", "1.0", "1.0", "1.0"});
  read(titles + full + full + full + full + full + full + full + full);
  // This file stops after its pond lines, which is no error. The same state still holds the 1.0
  // values of the first file, so the reader has to clear the rest.
  read(titles + full + full);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(s->hru_withdrawal_pond(m, 2), 1.0f);
    EXPECT_EQ(s->hru_withdrawal_shallow(m, 2), 0.0f);
    EXPECT_EQ(s->hru_withdrawal_deep(m, 3), 0.0f);
    EXPECT_EQ(s->rch_withdrawal(m, 2), 0.0f);
  }
}

TEST_F(WaterUse, ALargestIrrigationDepthOfZeroBecomesTheFieldCapacityWater) {
  s->hru_total = 3;
  s->hru_fc_mm(2) = 180.0f;
  s->hru_fc_mm(3) = 150.0f;
  s->hru_irr_max_mm(3) = -5.0f;
  scale_hru_water_use_tables(*s);
  EXPECT_EQ(s->hru_irr_max_mm(2), 180.0f);
  EXPECT_EQ(s->hru_irr_max_mm(3), -5.0f);
}

}  // namespace
}  // namespace zelm
