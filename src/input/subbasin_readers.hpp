#pragma once
// The subbasin file and every file it names. The configuration reader opens the subbasin
// file under FileRole::subbasin_file, sets current_subbasin, sub_gis and current_command_slot
// and calls read_subbasin_file; the file is closed at its end.
//
// Each reader below reads the file that is open for it under its role (number 0), works on
// current_hru (the HRU files) or current_subbasin (the subbasin's own files), and closes the
// file at its end. The HRUs of the subbasin being read are hru_total + 1 to
// hru_total + sub_hru_count(current_subbasin): hru_total grows only after the subbasin.

namespace zelm {

struct State;

void read_subbasin_file(State& s);

// The files of one HRU, in the order the subbasin reader calls them.
void read_septic_file(State& s);           // FileRole::septic_file
void read_hru_override_file(State& s);     // FileRole::hru_override_file
void read_hru_file(State& s);              // FileRole::hru_general_file
void read_soil_chemical_file(State& s);    // FileRole::soil_chemistry_file
void read_management_file(State& s);       // FileRole::management_file
void read_soil_file(State& s);             // FileRole::soil_file
void read_groundwater_file(State& s);      // FileRole::groundwater_file
void read_practice_schedule_file(State& s);  // FileRole::practice_file

// The subbasin's own files.
void read_elevation_band_snow_file(State& s);    // FileRole::elevation_band_file
void read_weather_generator_file(State& s);      // FileRole::weather_generator_file
void read_pond_wetland_and_bmp_files(State& s);  // FileRole::pond_wetland_file
void read_water_use_file(State& s);              // FileRole::water_use_file

// The urban stormwater structure files named in the pond and wetland file (bmp_dp_file,
// bmp_wp_file, bmp_ri_file, bmp_sf_file) for current_subbasin, and their set-up.
void read_urban_structure_files(State& s);
void setup_urban_bmps(State& s);

// Adds a layer boundary at depth_mm (mm below the surface) to the profile of current_hru and
// returns the layer whose bottom is there; layer 1 is never split. Every per-layer value
// moves with its layer. The profile must have room for one more layer.
int insert_soil_layer_boundary(State& s, float depth_mm);

// The S-curve of a texture percentage p: with x = 100 - p, 12.7 x / (x + exp(11.45 - 0.097 x)) + 1.
void texture_curve_value(float percent, float& value);

// Start-up: the kg/ha nutrient, carbon and pesticide pools of HRU j from the concentrations the
// soil chemistry reader stored, over the final soil profile.
void initialize_soil_nutrient_pools(State& s, int j);

// Start-up: every HRU's pond and aquifer withdrawals become its share of the subbasin's, and a
// largest irrigation depth of 0 becomes the profile's field-capacity water.
void scale_hru_water_use_tables(State& s);

}  // namespace zelm
