#pragma once
// The daily writers and the month and year roll-ups.

namespace zelm {

struct State;

void write_daily_outputs(State& s);
void write_daily_soil_nutrients(State& s);
void close_month_summaries(State& s);
void close_year_summaries(State& s);

// Simulated days of the month being closed (prev_month), with the clock as the month close
// sees it.
int closed_month_days(const State& s);

}  // namespace zelm
