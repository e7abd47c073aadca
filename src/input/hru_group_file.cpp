// The HRU group file.
#include "input/hru_group_file.hpp"

#include <span>
#include <string_view>

#include "io/free_format.hpp"
#include "io/text_input.hpp"

namespace zelm {

// Shares reach the state as each line is read, the group's own values only after the last one.
void read_routing_unit_file(State& s) {
  TextInput& in = s.files.input(FileRole::hru_group_file);
  const int g = s.inum1(s.cmd_index);
  const int sb = s.current_subbasin;
  skip_required(in, 1);  // title
  float capacity_coef = 0.0f, area_km2 = 0.0f, slope_length_m = 0.0f, slope = 0.0f;
  read_free(in, capacity_coef);
  read_free(in, area_km2);
  read_free(in, slope_length_m);
  read_free(in, slope);
  // Six values are read and dropped so that the next read starts at the HRU lines.
  for (int k = 0; k < 6; ++k) {
    float unused = 0.0f;
    read_free(in, unused);
  }
  // Zero and negative lengths become 50 too.
  if (slope_length_m < 1e-6f) slope_length_m = 50.0f;

  // One line per HRU of the subbasin: a number that is not used, then the HRU's share.
  float usle_k = 0.0f;
  for (int j = 1; j <= s.sub_hru_count(sb); ++j) {
    float line[2] = {0.0f, 0.0f};
    read_free_list(in, std::span<float>(line));
    float& share = hru_group_share(s, sb, g, j);
    share = line[1];
    // A plain sum, not divided by the total of the shares: erodibilities 0.30 and 0.20 with shares
    // 0.25 and 0.75 give 0.075 + 0.15 = 0.225.
    usle_k += s.hru_usle_k(s.sub_first_hru(sb) + j - 1) * share;
  }

  s.grp_capacity_coef(sb, g) = capacity_coef;
  s.grp_area_km2(sb, g) = area_km2;
  s.grp_slope_length_m(sb, g) = slope_length_m;
  s.grp_slope(sb, g) = slope;
  s.grp_usle_k(sb, g) = usle_k;
  s.files.close(FileRole::hru_group_file);
}

}  // namespace zelm
