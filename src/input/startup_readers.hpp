#pragma once
// The start-up readers and derivations, in the order the main program calls them.

namespace zelm {

struct State;

void read_master_control_file(State& s);
void read_basin_parameters(State& s);
void read_stream_quality_parameters(State& s);
void read_forecast_weather_statistics(State& s);
void read_plant_database(State& s);
void read_tillage_database(State& s);
void read_pesticide_database(State& s);
void read_fertilizer_database(State& s);
void read_urban_database(State& s);
void read_septic_database(State& s);
void read_land_use_update_schedule(State& s);
void read_watershed_configuration(State& s);
void read_atmospheric_deposition_file(State& s);
void initialize_derived_parameters(State& s);
void open_measured_weather_files(State& s);

}  // namespace zelm
