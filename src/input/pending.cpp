// Start-up readers whose bodies come with their own work; until then they do nothing.
#include "input/startup_readers.hpp"

namespace zelm {

void read_basin_parameters(State&) {}
void read_stream_quality_parameters(State&) {}
void read_forecast_weather_statistics(State&) {}
void read_plant_database(State&) {}
void read_tillage_database(State&) {}
void read_pesticide_database(State&) {}
void read_fertilizer_database(State&) {}
void read_urban_database(State&) {}
void read_septic_database(State&) {}
void read_land_use_update_schedule(State&) {}
void read_watershed_configuration(State&) {}
void read_atmospheric_deposition_file(State&) {}
void initialize_derived_parameters(State&) {}
void open_measured_weather_files(State&) {}

}  // namespace zelm
