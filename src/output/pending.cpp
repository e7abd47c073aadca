// Output steps whose bodies come with their own work; until then they do nothing.
#include "output/run_summaries.hpp"

namespace zelm {

void write_run_setup_summary(State&) {}
void write_input_summary_tables(State&) {}
void write_output_file_headers(State&) {}
void check_water_balance_closure(State&) {}
void finish_run_averages(State&) {}
void write_pesticide_summary(State&) {}

}  // namespace zelm
