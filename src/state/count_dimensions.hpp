#pragma once
// The counting pre-pass: the entity counts of the inputs, taken before anything is allocated.
// count_model_dimensions(State&) itself is declared in state/allocation.hpp.
#include <string>

namespace zelm {

struct State;
class TextInput;

// As count_model_dimensions(State&), with every input file taken from `dir` instead of the
// current directory ("" is the current directory).
void count_model_dimensions(State& s, const std::string& dir);

// Counts the HRUs first_hru..hru_count of one subbasin: `subbasin_file` stands at its first
// HRU line. Raises the running maxima in s.dim (largest layer count in layer_slots, largest
// operation count + 1 in max_mgt_ops, largest planting count in max_rotation_plantings,
// longest practice file in max_practice_lines),
// flags the pesticides named in s.pst_referenced_flag and sets s.landscape_routing_seen.
void count_hru_file_dimensions(State& s, TextInput& subbasin_file, int first_hru, int hru_count,
                               const std::string& dir);

}  // namespace zelm
