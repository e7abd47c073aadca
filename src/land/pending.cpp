// Land-phase steps whose bodies come with their own work; until then they do nothing.
#include "land/edge_of_field.hpp"

namespace zelm {


}  // namespace zelm
