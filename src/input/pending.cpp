// Start-up readers whose bodies come with their own work; until then they do nothing.
#include "input/startup_readers.hpp"

namespace zelm {

void read_forecast_weather_statistics(State&) {}
void read_atmospheric_deposition_file(State&) {}
void initialize_derived_parameters(State&) {}
void open_measured_weather_files(State&) {}

}  // namespace zelm

#include "input/subbasin_readers.hpp"

namespace zelm {

void read_pond_wetland_and_bmp_files(State&) {}

}  // namespace zelm
