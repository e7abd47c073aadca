// Start-up readers whose bodies come with their own work; until then they do nothing.
#include "input/subbasin_readers.hpp"

namespace zelm {

void read_urban_structure_files(State&) {}
void setup_urban_bmps(State&) {}

}  // namespace zelm
