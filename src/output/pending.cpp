// Output steps whose bodies come with their own work; until then they do nothing.
#include "output/run_summaries.hpp"

namespace zelm {

void check_water_balance_closure(State&) {}

}  // namespace zelm
