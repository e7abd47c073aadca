// Output steps whose bodies come with their own work; until then they do nothing.
#include "output/run_summaries.hpp"

namespace zelm {

void check_water_balance_closure(State&) {}

}  // namespace zelm

#include "output/daily_outputs.hpp"

namespace zelm {

void write_daily_soil_nutrients(State&) {}

}  // namespace zelm

#include "output/period_writers.hpp"

namespace zelm {

void write_optional_daily_files(State&) {}
void write_final_basin_summary(State&) {}

}  // namespace zelm
