#pragma once
// Counting the entities of the inputs, and creating the state store from the counts.

namespace zelm {

struct State;

// Sets every counted member of s.dim and fills pst_referenced_flag.
void count_model_dimensions(State& s);
// Creates every array from s.dim and gives every array and setting its initial value.
void allocate_model_arrays(State& s);

}  // namespace zelm
