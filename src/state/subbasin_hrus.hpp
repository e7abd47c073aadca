#pragma once
// The HRUs of a subbasin. The subbasin reader numbers them consecutively, so the HRUs with
// hru_subbasin == sub are first .. end - 1 and need no scan over every HRU.
#include "state/state.hpp"

namespace zelm {

struct HruSpan {
  int first = 1, end = 1;  // [first, end)
};

// None for a number that names no subbasin read.
inline HruSpan subbasin_hrus(const State& s, int sub) {
  if (sub < 1 || sub > s.sub_first_hru.upper(1) || s.sub_first_hru(sub) < 1) return {};
  return {s.sub_first_hru(sub), s.sub_first_hru(sub) + s.sub_hru_count(sub)};
}

}  // namespace zelm
