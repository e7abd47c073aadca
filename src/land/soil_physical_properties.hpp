#pragma once
// Start-up soil water constants and the other per-HRU quantities the land phase reads daily.

namespace zelm {

struct State;

// HRU day_loop_index: coarse-fragment and MUSLE factors, each layer's wilting point, field
// capacity, porosity and water limits, initial water, travel time and cracks, the sediment
// class fractions, profile sums, water table, bulk density, drain layer, wetting-front
// suction, the watershed's initial soil water and snow; ends with the HRU's curve numbers.
void initialize_soil_physical_properties(State& s);

// The size classes of soil eroded from a topsoil of clay, silt and sand fractions (0..1).
struct SedimentClasses {
  float sand = 0.0f, silt = 0.0f, clay = 0.0f, small_aggregates = 0.0f, large_aggregates = 0.0f;
};
SedimentClasses sediment_classes_of(float clay, float silt, float sand);

// The water limits of one layer of bulk density bd, clay %, available water capacity awc.
struct LayerWaterLimits {
  float wilting = 0.0f, field_capacity = 0.0f, porosity = 0.0f;
};
LayerWaterLimits layer_water_limits(float bd, float clay_pct, float awc);

}  // namespace zelm
