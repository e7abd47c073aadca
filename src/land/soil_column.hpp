#pragma once
// The soil column of the current HRU over its day: evapotranspiration, soil temperature and
// albedo, percolation and lateral flow, tile drains, the aquifers, the lags of the loads
// leaving the HRU, and water use.
//
// Every routine works on s.current_hru and the day's values of the HRU.

namespace zelm {

struct State;

// Potential ET of the day by the basin's method, the vapour pressure deficit and, under
// Penman-Monteith, the largest plant transpiration.
void compute_potential_evapotranspiration(State& s);
// Canopy evaporation, the transpiration/soil split, snow sublimation and the evaporation
// drawn from each soil layer, with the nitrate it carries up.
void compute_actual_evapotranspiration(State& s);
// Climatic water-table depth moved toward the target set by the last 30 days' balance.
void update_water_table_depth(State& s);

// Albedo of the day from snow, plant cover and the soil.
void compute_albedo(State& s);
// Every soil layer's temperature moved toward its value between the surface and the
// mean annual air temperature.
void compute_soil_temperature(State& s);

}  // namespace zelm

namespace zelm {

// Moves the day's infiltration, irrigation and pothole seepage through the profile: crack
// flow, percolation and lateral flow by layer, saturation excess, the water table and the
// tile flow taken from the layers.
void percolate_soil_water(State& s);
// Percolation and lateral flow out of layer l from its water above field capacity
// (hru_day_layer_excess_mm) into hru_day_layer_perc_mm and hru_day_layer_latq_mm.
void compute_layer_percolation(State& s, int l);
// Water of layer l above saturation: down to the next layer, up from the bottom layer, or
// through a failing septic biozone to the surface.
void redistribute_layer_excess(State& s, int l);
// Infiltration that bypasses the dry layers through the cracks.
void fill_soil_cracks(State& s);

// Tile flow of the day by the Hooghoudt equation, or Kirkham's under ponded water.
void compute_tile_drainage_hooghoudt(State& s);
// Tile flow draining the water above field capacity over the drain time; d is the height of
// the drains above the impervious layer, mm.
void drain_water_table_by_drain_time(State& s, float d);
// Surface depression storage from the random roughness and the slope.
void update_depression_storage(State& s);

}  // namespace zelm

namespace zelm {

// Delayed recharge, the deep share, groundwater height, revap and baseflow.
void route_shallow_aquifer(State& s);
// Return flow of the deep aquifer.
void route_deep_aquifer(State& s);
// Nitrate recharge, and the nitrate carried by baseflow, revap and deep recharge.
void route_shallow_aquifer_no3(State& s);
// Soluble phosphorus of the day's baseflow.
void compute_groundwater_p(State& s);

// Albedo, potential evaporation and evaporation of an HRU whose land cover is open water.
void compute_water_hru_et(State& s);
// The month's daily withdrawals out of the HRU's pond and its shallow and deep aquifers.
void apply_consumptive_water_use(State& s);

// Sediment and organic nutrients carried by lateral and groundwater flow.
void add_lateral_flow_sediment(State& s);
// Holds back part of the surface loads and releases the runoff lag's daily share.
void lag_surface_runoff_loads(State& s);
// Holds back part of the lateral and tile flow with their nitrate and pesticide.
void lag_subsurface_flow(State& s);

}  // namespace zelm

namespace zelm {

// Runoff and peak rate lost into the bed of the subbasin's tributary channel.
void reduce_runoff_by_transmission_loss(State& s);
// The day's rainfall erosion index.
void compute_rainfall_erosivity(State& s);
// Rain-splash and overland-flow erosion of each sub-daily step.
void compute_subdaily_erosion(State& s);
// USLE cover factor of the day.
void compute_usle_c_factor(State& s);
// MUSLE sediment yield in its five size classes and the USLE soil loss; hru 0 is current_hru.
void compute_musle_sediment(State& s, int hru);
// Enrichment ratio of the sediment-bound loads.
void compute_enrichment_ratio(State& s);

}  // namespace zelm
