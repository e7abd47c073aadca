// Management steps whose bodies come with their own work; until then they do nothing.
#include "crop/management.hpp"

namespace zelm {

void mix_soil_layers(State&, int, float) {}
void execute_due_operations(State&) {}

}  // namespace zelm
