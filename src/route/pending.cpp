// Routing steps whose bodies come with their own work; until then they do nothing.
#include "route/routing.hpp"

namespace zelm {

void execute_routing_commands(State&) {}

}  // namespace zelm
