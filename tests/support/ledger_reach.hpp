#pragma once
// The routing side of the daily ledger beyond water: for each route command the reach's
// sediment (in total and by particle class), pesticide, nitrogen and phosphorus; for each
// reservoir command the same of the reservoir; for each transfer and add command the loads of
// the hydrograph store; and under sub-daily routing the reach's water step by step and the
// steps of every slot adding up to its day.
#include <string>
#include <utility>
#include <vector>

#include "ledger.hpp"

namespace zelm {
struct State;
}

namespace zelm::testing {

class RouteLedger {
 public:
  // Before a routing command runs.
  void before(const State& s);
  // The balances of the command just run, each with the quantity it checks ("reach sediment",
  // "reservoir pesticide", ...). `taken_m3` is the water the command's irrigation took.
  std::vector<std::pair<std::string, Balance>> after(const State& s, double taken_m3);
  // Days on which a reservoir released and kept more sediment than it held plus received.
  long reservoir_sediment_overdrawn_days() const { return overdrawn_days_; }

 private:
  int code_ = 0, entity_ = 0, in_slot_ = 0;
  double storage_ = 0.0;          // the reach's or reservoir's water, m3
  double uh_sed_ = 0.0;           // a subbasin's unit-hydrograph sediment store at its start, t
  std::vector<Term> sed_, pst_, n_, p_;
  std::vector<std::vector<Term>> classes_;
  double sed_in_ = 0.0, pst_in_ = 0.0, n_in_ = 0.0, p_in_ = 0.0;
  // A reach's chlorophyll-a in, and in its inflow slot's day with the transfers, at the start.
  double chla_in_ = 0.0, chla_slot_ = 0.0;
  std::vector<double> class_in_;
  // The reach's detention pond and wet pond at the start: water (m3) and sediment (t).
  double dp_water_ = 0.0, dp_sed_ = 0.0, wp_water_ = 0.0, wp_sed_ = 0.0;
  // Transfer and add: the loads of the slots the command reads, and what waits for the
  // destinations.
  std::vector<double> loads_before_;
  long overdrawn_days_ = 0;
  int last_overdrawn_day_ = -1;
};

// What a route (or reservoir) command takes in of a hydrograph part from its inflow slot and
// the transfers waiting for it: the day's value, or under sub-daily routing what its steps
// carry (a reservoir takes the day's value where the steps fall short of it).
double routed_inflow(const State& s, int part, int slot, int dest, bool reservoir);

// The loads the ledger follows through the hydrograph store: sediment (t), N and P (kg) and
// pesticide (mg) of one slot's day values, or of its step k.
struct Loads {
  double sediment, n, p, pesticide;
};
Loads slot_loads(const State& s, int slot, int step = 0);

// What the ponds at reach j's outlet kept of the water (part 2, m3) or sediment (part 3, t)
// the reach sent into its slot: taken in less sent on, over the day (step 0) or in a step.
// The slot after the ponds holds what the reach sent less this.
double ponds_kept(const State& s, int j, int part, int step = 0);

}  // namespace zelm::testing
