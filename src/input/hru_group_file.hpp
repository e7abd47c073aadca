#pragma once
// The HRU group file of an HRU group sum command: the group's transport-capacity coefficient,
// area, slope length and slope, the share of each HRU of its subbasin, and the share-weighted
// soil erodibility.
#include "state/state.hpp"

namespace zelm {

// Reads group inum1 of the command row being read (cmd_index) for subbasin current_subbasin,
// whose HRUs must have been read, from the stream FileRole::hru_group_file.
void read_routing_unit_file(State& s);

// The share in group `group` of the `position`-th HRU of subbasin `subbasin`. Shares are kept
// by HRU number, so the groups of different subbasins never share an entry.
inline float& hru_group_share(State& s, int subbasin, int group, int position) {
  return s.grp_hru_frac(group, s.sub_first_hru(subbasin) + position - 1);
}

}  // namespace zelm
