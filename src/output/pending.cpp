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

#include "output/daily_outputs.hpp"

namespace zelm {

void write_daily_outputs(State&) {}
void write_daily_soil_nutrients(State&) {}
void close_month_summaries(State&) {}
void close_year_summaries(State&) {}
void write_hru_daily_output(State&) {}
void write_hru_waterbody_daily_output(State&) {}
void write_subbasin_daily_output(State&) {}

}  // namespace zelm
