#pragma once
// Soil mixing, the management schedule and its log.
#include <array>
#include <string_view>

namespace zelm {

struct State;

// Mixes HRU j's soil layers biologically with the given efficiency, or by the current
// tillage operation when the efficiency is 1e-6 or less.
void mix_soil_layers(State& s, int j, float efficiency);
// Performs the current HRU's operations that are due.
void execute_due_operations(State& s);
// Performs the operation at the current HRU's schedule index and moves the index on.
void perform_scheduled_operation(State& s);
// At the start of the run: steps each HRU's index over the first-year dated entries that
// fall before the begin day and have no heat-unit fraction, which would otherwise hold
// the whole first year's schedule behind them.
void skip_operations_before_begin_day(State& s);

// The columns after the first 128 of a management log record: yield, irrigation depth,
// amount, mixing efficiency and five stress (or fertiliser) values. A value left unset
// is written as blanks; the record ends after its last set value.
struct ManagementExtras {
  static constexpr int count = 9;
  std::array<float, count> value{};
  std::array<bool, count> set{};
  bool sources = false;  // close with the HRU's irrigation source code and number
  // The automatic irrigation closes with them in wider fields: i10 at column 219, i10 at 239.
  bool wide_sources = false;
  int hru_width = 4;  // the continuous pesticide's record writes the HRU number in 7 columns

  ManagementExtras& at(int i, float v) {
    value[static_cast<std::size_t>(i)] = v;
    set[static_cast<std::size_t>(i)] = true;
    return *this;
  }
};
inline constexpr int mgt_yield = 0, mgt_irr_amt = 1, mgt_amount = 2, mgt_mix_eff = 3, mgt_strsn = 4,
                     mgt_strsp = 5, mgt_strstmp = 6, mgt_strsw = 7, mgt_strsa = 8;

// Writes one record of the management log for HRU j, when the log is kept.
void write_management_record(State& s, int j, std::string_view name, std::string_view label, float biomass,
                             const ManagementExtras& extras);

}  // namespace zelm
