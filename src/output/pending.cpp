// Output steps whose bodies come with their own work; until then they do nothing.
#include "output/run_summaries.hpp"

namespace zelm {

void check_water_balance_closure(State&) {}
void write_pesticide_summary(State&) {}

}  // namespace zelm

#include "output/daily_outputs.hpp"

namespace zelm {

void write_daily_soil_nutrients(State&) {}

}  // namespace zelm

#include "output/period_writers.hpp"

namespace zelm {

void write_pesticide_monthly_lines(State&) {}
void write_pesticide_annual_lines(State&) {}
void write_optional_daily_files(State&) {}
void write_pesticide_daily_lines(State&) {}

}  // namespace zelm
