// Start-up readers whose bodies come with their own work; until then they do nothing.
#include "input/startup_readers.hpp"

namespace zelm {

void initialize_derived_parameters(State&) {}

}  // namespace zelm

#include "input/subbasin_readers.hpp"

namespace zelm {

void read_pond_wetland_and_bmp_files(State&) {}

}  // namespace zelm
