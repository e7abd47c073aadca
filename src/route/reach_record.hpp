#pragma once
// The reach's day record and where each of its elements goes in the reach's monthly sums.
#include <array>

namespace zelm::reach_record {

inline constexpr int flow_in = 1, flow_out = 2, evap = 3, tloss = 4, sed_in = 5, sed_out = 6, sedconc = 7;
inline constexpr int bed_pst = 37;
inline constexpr int element_count = 59;

// Day element summed into each monthly element (index: monthly element, 1-based; 0 unused).
inline constexpr std::array<int, 59> day_of_month_element = {
    0,  1,  2,  5,  6,  7,  8,  9,  10, 11, 3,  4,  40, 41, 42, 12, 13, 18, 19, 26,
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 20, 21, 14, 15, 16, 17, 22, 23, 24, 25,
    38, 39, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};

// The monthly element a day element is summed into (0: not summed, as BED_PST).
constexpr int month_element_of(int day_element) {
  for (int m = 1; m < static_cast<int>(day_of_month_element.size()); ++m)
    if (day_of_month_element[m] == day_element) return m;
  return 0;
}

// Day elements that carry what leaves the reach, the sediment classes with the total: a
// transfer out of the reach takes its share of each.
inline constexpr std::array<int, 24> outflow_elements = {2,  6,  9,  11, 13, 15, 17, 19, 21, 23, 25, 27,
                                                         29, 38, 39, 40, 41, 42, 44, 46, 48, 50, 52, 54};

}  // namespace zelm::reach_record
