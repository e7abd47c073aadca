// Start-up readers whose bodies come with their own work; until then they do nothing.
#include "input/startup_readers.hpp"

namespace zelm {

void read_forecast_weather_statistics(State&) {}
void read_atmospheric_deposition_file(State&) {}
void open_measured_weather_files(State&) {}

}  // namespace zelm

#include "input/subbasin_readers.hpp"

namespace zelm {

void read_urban_structure_files(State&) {}
void setup_urban_bmps(State&) {}

}  // namespace zelm
