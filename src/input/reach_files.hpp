#pragma once
// The reach file and the reach water-quality file of a route command. Both work on the
// reach inum1 of the command row being read (cmd_index), read the stream opened for them
// (FileRole::reach_file, FileRole::reach_quality_file) and close it.

namespace zelm {

struct State;

// Main channel geometry, hydraulics and erosion parameters with their defaults, the bank and
// bed size classes and critical shear stresses, and the start-of-run channel dimensions.
void read_reach_file(State& s);
// In-stream kinetic rates and pesticide parameters with their defaults; the rates become
// hourly under sub-daily routing. An empty file gives every default.
void read_reach_quality_file(State& s);

}  // namespace zelm
