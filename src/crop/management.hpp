#pragma once
// Soil mixing and the management schedule.

namespace zelm {

struct State;

// Mixes HRU j's soil layers biologically with the given efficiency, or by the current
// tillage operation when the efficiency is 1e-6 or less.
void mix_soil_layers(State& s, int j, float efficiency);
// Performs the current HRU's operations that are due.
void execute_due_operations(State& s);

}  // namespace zelm
