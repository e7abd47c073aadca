#pragma once
// The daily routing command list.

namespace zelm {

struct State;

// Runs the routing command list once for the day.
void execute_routing_commands(State& s);

}  // namespace zelm
