#pragma once
// The subbasin command: every HRU's day chain, the subbasin sums into the command's
// hydrograph slot and the landscape routing between the subbasin's two HRU groups.

namespace zelm {

struct State;

// Runs the day of every HRU of subbasin cmd_cur_inum1 and writes its outflow into slot
// cmd_cur_ic.
void execute_subbasin_command(State& s);

// Whether the day's net water washes pesticide off the foliage (2.54 mm, 0.1 inch, or more).
inline bool rain_washes_foliage(float net_water_mm) { return net_water_mm >= 2.54f; }

// Clears the shared day values of current_hru and seeds its net water and step rain.
void reset_hru_daily_state(State& s);

// Adds current_hru's day into the monthly, watershed and pesticide tables (after warm-up).
void accumulate_hru_period_sums(State& s);

// Adds current_hru's day into its subbasin's sums; at the subbasin's last HRU finishes
// the subbasin and writes the command's output slot.
void sum_hru_into_subbasin(State& s);

// Air temperature of HRU j at hour h of the day (a cosine between the kept minimum at hour 3
// and maximum at hour 15); updates the kept values at exactly 3.0 and 15.0.
float hourly_air_temperature(State& s, float hour, int j);

}  // namespace zelm
