#pragma once
// The title block that heads "input.std", "output.std" and the periodic result files: a
// line "1", the program identifier with the run's start date and time, an empty line and
// the three title lines of the master control file.
namespace zelm {

struct State;
class TextOutput;

void write_title_block(const State& s, TextOutput& out);

}  // namespace zelm
