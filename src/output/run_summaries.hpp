#pragma once
// The start-up summaries and headers, and the end-of-pass summaries.

namespace zelm {

struct State;

void write_run_setup_summary(State& s);
void write_input_summary_tables(State& s);
void write_output_file_headers(State& s);
void init_output_header_tables(State& s);
// The year-end block of "chan.deg" for the year just closed.
void write_channel_dimensions_year_end(State& s);
// The initial reach lines of "chan.deg".
void write_channel_dimension_lines(State& s);
// One "hyd.out" row per command with an output slot, with the pass's totals of the slot.
void write_command_table_rows(State& s);
void check_water_balance_closure(State& s);
void finish_run_averages(State& s);
// The simulated years of the pass that has just ended, the divisor of its run sums.
float simulated_year_count(const State& s);
void write_final_basin_summary(State& s);
// The forecast period's watershed sums on "zelm.qst", once per pass with a forecast.
void write_forecast_record(State& s);
// The year of each septic system's first failure, after the daily records of "septic.out".
void write_septic_failure_table(State& s);
// The "Average Annual Loadings" block of "output.pst".
void write_pesticide_average_annual_lines(State& s, float years);
void write_pesticide_summary(State& s);

}  // namespace zelm
