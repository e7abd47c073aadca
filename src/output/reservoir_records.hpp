#pragma once
// The reservoir result records of "output.rsv" and "output2.rsv": one layout for the day,
// the month and the year.
#include <array>

namespace zelm {

struct State;
class TextOutput;

// The 41 period elements of a reservoir, indexed 1..41 (index 0 unused), in the order of
// its period tables.
using ReservoirElements = std::array<float, 42>;

// The file a reservoir record of this pass goes to, or none.
TextOutput* reservoir_file(State& s);

// One record from the reservoir's elements: `days` divides the elements that hold rates and
// concentrations (1 for a day); the stored water and the Secchi depth are the reservoir's
// own; `time` is the day of year, month or year, and `suffix_year` (0: none) follows the values.
void put_reservoir_record(const State& s, TextOutput& out, int reservoir, int time, const ReservoirElements& e,
                          float days, int suffix_year);

}  // namespace zelm
