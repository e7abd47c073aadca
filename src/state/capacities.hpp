#pragma once
// Fixed capacities of the tables that are not sized from the counts. Readers refuse,
// with an input error, anything that would not fit.

namespace zelm::cap {

inline constexpr int deposition_months = 600;    // monthly deposition series per subbasin
inline constexpr int transfers = 100;            // transfer commands
inline constexpr int structures_per_subbasin = 10;  // stormwater basins and detention-pond stages
inline constexpr int elevation_bands = 10;
inline constexpr int urban_codes = 30;           // urban land-use codes of a list
inline constexpr int plant_names = 5000;
inline constexpr int tillage_names = 550;
inline constexpr int pesticide_names = 300;
inline constexpr int fertilizer_names = 200;
inline constexpr int urban_names = 1000;
inline constexpr int septic_names = 50;         // septic database codes
inline constexpr int land_use_updates = 100;
inline constexpr int hru_print_entries = 20;     // entries of the HRU print selection
inline constexpr int practice_lines = 20;        // dated conservation practice lines per HRU, at least
inline constexpr int weather_files = 18;         // measured precipitation files, and temperature files
inline constexpr int reach_print_vars = 45;      // entries of the reach column selection

}  // namespace zelm::cap
