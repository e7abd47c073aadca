#pragma once
// The daily writers and the month and year roll-ups.

namespace zelm {

struct State;

void write_daily_outputs(State& s);
void write_daily_soil_nutrients(State& s);
void close_month_summaries(State& s);
void close_year_summaries(State& s);
// The current HRU's daily lines, and the daily line of the subbasin of the running command.
void write_hru_daily_output(State& s);
void write_hru_waterbody_daily_output(State& s);
void write_subbasin_daily_output(State& s);

// Simulated days of the month being closed (prev_month), with the clock as the month close
// sees it.
int closed_month_days(const State& s);

}  // namespace zelm
