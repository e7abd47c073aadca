#pragma once
// The entity writers of the month and year closes. The reach writers take the period's
// day count by reference: the annual one sets it itself.

namespace zelm {

struct State;

void write_pesticide_monthly_lines(State& s);
void write_reservoir_monthly_records(State& s);
void write_hru_monthly_output(State& s);
void write_water_body_monthly_output(State& s);
void write_subbasin_monthly_output(State& s);
void write_reach_monthly_output(State& s, int& period_days);
void write_reach_sediment_monthly_output(State& s, int& period_days);

void write_pesticide_annual_lines(State& s);
void write_hru_annual_output(State& s);
void write_water_body_annual_output(State& s);
// The average-year records of the pond, wetland and pothole file; `years` fills the period field.
void write_impoundment_average_annual(State& s, float years);
void write_subbasin_annual_output(State& s);
void write_reach_annual_output(State& s, int& period_days);
void write_reach_sediment_annual_output(State& s, int& period_days);
void write_reservoir_annual_records(State& s);

// The daily records that precede the watershed line of the day.
void write_optional_daily_files(State& s);
void write_reach_daily_records(State& s);
void write_pesticide_daily_lines(State& s);
// The day's line of every reach's velocity and depth, after the daily watershed records.
void write_reach_velocity_depth(State& s);

}  // namespace zelm
