// The elevation band file of a subbasin: the snow parameters of its ten bands.
#include <string_view>

#include "input/subbasin_readers.hpp"
#include "io/fixed_columns.hpp"
#include "state/capacities.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Lines 2 to 6, in order, with the basin value that replaces a value of 0 or less.
struct BandRow {
  Array2<float> State::*member;
  float State::*basin;
};
const BandRow rows[] = {
    {&State::sub_band_snowfall_tmp, &State::bsn_snowfall_tmp},
    {&State::sub_band_melt_tmp, &State::bsn_melt_tmp},
    {&State::sub_band_melt_max, &State::bsn_melt_max},
    {&State::sub_band_melt_min, &State::bsn_melt_min},
    {&State::sub_band_pack_lag, &State::bsn_pack_lag},
};

}  // namespace

void read_elevation_band_snow_file(State& s) {
  TextInput& in = s.files.input(FileRole::elevation_band_file);
  const int sub = s.current_subbasin;
  std::string_view line;
  if (in.next_line(line)) {  // title
    for (const BandRow& row : rows) {
      if (!in.next_line(line)) break;
      FixedFields f(in, line);
      for (int b = 1; b <= cap::elevation_bands; ++b) (s.*row.member)(b, sub) = f.F(8, 3);
    }
  }
  for (const BandRow& row : rows)
    for (int b = 1; b <= cap::elevation_bands; ++b)
      if ((s.*row.member)(b, sub) <= 0.0f) (s.*row.member)(b, sub) = s.*row.basin;
  s.files.close(FileRole::elevation_band_file);
}

}  // namespace zelm
