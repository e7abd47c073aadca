#pragma once
// The nitrogen and phosphorus of an HRU-day for the shared ledger, kg/ha: every store the HRU
// keeps them in and every flux across its border.
#include <vector>

#include "ledger.hpp"

namespace zelm::testing {

// N: each layer's nitrate and ammonium and the organic pools the carbon model keeps (the
// static model's fresh, active and stable N; carbon model 1's fresh, active, humus and manure
// N; the multi-pool model's litter, biomass and humus N), the plant, the shallow aquifer's
// nitrate and its recharge on the way, the runoff, lateral and tile lags, the pothole, the pond
// and the wetland.
std::vector<Term> hru_n_stores(const State& s, int j);
// P: each layer's solution, active and stable mineral, humic and fresh organic P and manure P,
// the plant, the lags, the pothole, the pond and the wetland.
std::vector<Term> hru_p_stores(const State& s, int j);

// One HRU-day at a time: `before` when the day begins, `after` when it has ended.
class NutrientDay {
 public:
  void before(State& s, int j);
  // The day's N and P balances. Restores the watershed sums `before` set aside.
  void after(State& s, int j, Balance& n, Balance& p);

 private:
  std::vector<Term> n_before_, p_before_;
  double lateral_lag_before_ = 0.0;
  std::vector<float> sums_;
};

}  // namespace zelm::testing
