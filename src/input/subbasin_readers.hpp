#pragma once
// The subbasin file and every HRU file it names. The configuration reader opens the
// subbasin file under FileRole::subbasin_file, sets current_subbasin and calls
// read_subbasin_file; the file is closed at its end.

namespace zelm {

struct State;

void read_subbasin_file(State& s);

}  // namespace zelm
