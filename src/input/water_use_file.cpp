// The water-use file of a subbasin: the daily withdrawals of each month from the HRU ponds,
// the reach and the two aquifers, and their scaling to each HRU's share at start-up.
#include <string_view>

#include "input/subbasin_readers.hpp"
#include "io/fixed_columns.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int title_lines = 3;
constexpr int months = 12;

}  // namespace

void read_water_use_file(State& s) {
  TextInput& in = s.files.input(FileRole::water_use_file);
  const int sub = s.current_subbasin;
  // Rows 1 pond, 2 reach, 3 shallow aquifer, 4 deep aquifer; every month not read is 0.
  float rows[4][months] = {};
  if (in.skip_lines(title_lines) == title_lines) {
    std::string_view line;
    bool more = true;
    for (auto& row : rows) {
      for (int half = 0; half < 2 && more; ++half) {
        if (!in.next_line(line)) {
          more = false;
          break;
        }
        FixedFields f(in, line);
        for (int m = 0; m < 6; ++m) row[6 * half + m] = f.F(10, 1);
      }
    }
  }
  for (int m = 1; m <= months; ++m) s.rch_withdrawal(m, sub) = rows[1][m - 1];
  const int first = s.hru_total + 1;
  const int last = s.hru_total + s.sub_hru_count(sub);
  for (int j = first; j <= last; ++j)
    for (int m = 1; m <= months; ++m) {
      s.hru_withdrawal_pond(m, j) = rows[0][m - 1];
      s.hru_withdrawal_shallow(m, j) = rows[2][m - 1];
      s.hru_withdrawal_deep(m, j) = rows[3][m - 1];
    }
  s.files.close(FileRole::water_use_file);
}

void scale_hru_water_use_tables(State& s) {
  for (int j = 1; j <= s.hru_total; ++j) {
    const float share = s.hru_sub_frac(j);
    for (int m = 1; m <= months; ++m) {
      s.hru_withdrawal_pond(m, j) *= share;
      s.hru_withdrawal_shallow(m, j) *= share;
      s.hru_withdrawal_deep(m, j) *= share;
    }
    if (s.hru_irr_max_mm(j) > -1e-6f && s.hru_irr_max_mm(j) < 1e-6f) s.hru_irr_max_mm(j) = s.hru_fc_mm(j);
  }
}

}  // namespace zelm
