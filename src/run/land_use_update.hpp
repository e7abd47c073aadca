#pragma once
// Scheduled changes of the HRUs' shares of their subbasins.

namespace zelm {

struct State;

// Applies update lup_next_update of the schedule: reads every HRU's new fraction of its
// subbasin from the update's HRU fraction file and brings the areas, the watershed
// fractions and the quantities held per HRU area in line with it.
void apply_land_use_update(State& s);

// The day of the year on which update n of the schedule falls in `year`: from its month
// and day as written when the schedule holds them, else from its day counted for a year
// of 365 days.
int land_use_update_day_in(const State& s, int n, int year);

}  // namespace zelm
