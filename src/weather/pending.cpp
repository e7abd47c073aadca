// Weather steps whose bodies come with their own work; until then they do nothing.
#include "weather/weather.hpp"

namespace zelm {

void set_daily_climate(State&) {}

}  // namespace zelm
