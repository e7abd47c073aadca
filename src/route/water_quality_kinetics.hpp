#pragma once
// The in-stream kinetics shared by the daily, stream-temperature and sub-daily quality routines.
#include <array>

namespace zelm {

struct State;

// The nine reacting constituents of reach water, mg/L; chlorophyll-a follows the algae.
enum QualityIndex { q_algae, q_orgn, q_nh3, q_no2, q_no3, q_orgp, q_solp, q_cbod, q_disox, quality_count };
using Quality = std::array<float, quality_count>;

// Bounds of the reacted values: the daily routine clears traces and caps each constituent at
// three times its start (algae also at 5000, oxygen at saturation); the stream-temperature
// routine keeps small floors instead; the sub-daily steps only refuse negative values.
enum class QualityBounds { daily, stream_temperature, subdaily };

struct KineticsSetting {
  float temperature_c = 0.0f;
  float depth_m = 0.0f;
  float time_factor = 1.0f;       // how long the rates act, in the rates' own time unit
  float light = 0.0f;             // photosynthetically active light at the surface
  float light_day_factor = 1.0f;  // share of the time the light acts, with its averaging factor
  QualityBounds bounds = QualityBounds::daily;
};

// Concentrations of an inflow of `water_m3` (after the loss, whose kept share is `share`) from
// the loads of hydrograph slot `slot` (or of one of its steps); 0 at or below `threshold_m3`.
Quality inflow_concentrations(const State& s, int slot, float share, float water_m3, float threshold_m3);
Quality inflow_step_concentrations(const State& s, int slot, int step, float share, float water_m3,
                                   float threshold_m3);
// Volume-weighted mix; no water gives 0.
Quality mix_by_volume(const Quality& in, float in_m3, const Quality& stored, float stored_m3);
// Depth-averaged light limitation of growth with a half-saturation light response and light
// falling off exponentially with depth.
float light_factor(float extinction, float depth_m, float light, float half_saturation);
// What one reaction moves across the borders of the water's nitrogen and phosphorus, mg/L of
// the water that reacts: settling to the bed, release from it, and what the bounds add (what they
// remove is negative). The algae carry `wq_algae_n_frac` N and `wq_algae_p_frac` P.
struct KineticsAmounts {
  double orgn_settled = 0.0, nh4_benthic = 0.0, orgp_settled = 0.0, solp_benthic = 0.0, algae_settled = 0.0;
  double n_bounds = 0.0, p_bounds = 0.0;
};

// One reaction of `mixed` in reach j; sets `saturation` to the oxygen saturation at the setting's
// temperature, and `amounts`, when given, to what the reaction moved.
Quality react_water_quality(const State& s, int j, const Quality& mixed, const KineticsSetting& k, float& saturation,
                            KineticsAmounts* amounts = nullptr);
// Adds the amounts of a reaction of `water_m3` of the reach's water to its day values, kg.
void record_kinetics_amounts(State& s, const KineticsAmounts& a, double water_m3);

}  // namespace zelm
