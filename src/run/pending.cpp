// Pass steps whose bodies come with their own work; until then they do nothing.
#include "run/passes.hpp"

namespace zelm {

void save_initial_state(State&) {}
void restore_initial_state(State&) {}

}  // namespace zelm
