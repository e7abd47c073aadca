#pragma once
// One daily ledger of every store and every flux across an entity's border, shared by the tests
// that check a balance: for an HRU-day (water, nitrogen, phosphorus), for the HRUs between their
// days (what routing commands lay on or take from them), for a subbasin's slot, and for each
// routing command (reach, reservoir, the hydrograph store).
//
// A balance closes when before + in - out - after stays within the noise of 4-byte reals:
//   |residual| <= 1e-4 * (the largest flux or store change of the step) + 1e-6 * (the largest store)
//                 + 1e-9 (of the unit)
// The first term is the rounding of a day's sums of fluxes, the second that of a store of some
// hundreds of mm updated a few dozen times in a day.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelm {
struct State;
}

namespace zelm::testing {

struct Term {
  std::string name;
  double value;
};

struct Balance {
  std::string entity;    // "HRU 3", "reach 2", ...
  std::string quantity;  // "water", "N", ...
  std::string unit;      // "mm", "m3", "kg/ha", ...
  std::vector<Term> before, after, in, out;

  double residual() const;
  double largest_flux() const;   // of the fluxes and the store changes
  double largest_store() const;
  double bound() const;
  bool closes() const;            // false too for a term NaN or infinite
  std::string describe() const;   // every term
};

// What the ledger checks; a test switches off what its row waits for.
struct LedgerChecks {
  bool hru_water = true;      // each HRU-day
  bool hru_between = true;    // each HRU's stores between its days
  bool hru_n = true;
  bool hru_p = true;
  bool slot_water = true;     // a subbasin command's slot against its HRUs' yields
  bool reach_water = true;
  bool reach_sediment = true;
  bool reach_pesticide = true;
  bool reach_nutrients = true;  // N and P of reaches, reservoirs and the hydrograph store
  bool reservoir_water = true;
  bool finite = true;         // no store of the ledger NaN or infinite
};

// Installs itself into the state's probes and checks every HRU-day and every routing command.
// Keeps the first failing balance of each quantity, the number of checks, and each flux's sum
// over the run (to show that a row exercises what it is meant to).
class Ledger {
 public:
  Ledger(State& s, std::string mode, LedgerChecks checks = {});
  ~Ledger();
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;

  // Quantity ("HRU water", "reach water", ...) -> message of the first failure.
  const std::map<std::string, std::string>& failures() const;
  const std::map<std::string, long>& checks() const;
  // Sum over the run and the entities of each named flux of a quantity, in its unit.
  double total(const std::string& quantity, const std::string& flux) const;
  // Largest absolute residual seen for a quantity.
  double worst(const std::string& quantity) const;
  // Days on which a reservoir released and kept more sediment than it held plus received.
  long reservoir_sediment_overdrawn_days() const;
  // Also calls `f` after each HRU-day's check, to let a test see what the day did.
  void watch(std::function<void(const State&, int hru)> f);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The HRU's water stores, mm: canopy, snow, each soil layer, the recharge on its way down and
// the run-on waiting for it, both aquifers, the runoff, lateral and tile lags, the pothole with
// its seepage, the pond and the wetland, and irrigation laid on and not yet taken in.
std::vector<Term> hru_water_stores(const State& s, int j);

}  // namespace zelm::testing
