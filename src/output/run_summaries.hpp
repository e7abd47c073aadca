#pragma once
// The start-up summaries and headers, and the end-of-pass summaries.

namespace zelm {

struct State;

void write_run_setup_summary(State& s);
void write_input_summary_tables(State& s);
void write_output_file_headers(State& s);
void check_water_balance_closure(State& s);
void finish_run_averages(State& s);
void write_pesticide_summary(State& s);

}  // namespace zelm
