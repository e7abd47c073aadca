// Start-up readers whose bodies come with their own work; until then they do nothing.
#include "input/subbasin_readers.hpp"

namespace zelm {


}  // namespace zelm
