// The save commands: one slot of the hydrograph store written every day (or every step),
// as loads or as flow and concentrations.
#include <array>
#include <span>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int parts = 33;
constexpr int save_loads_files = 10;
constexpr int save_concentration_files = 50;

// The hydrograph parts of a save-loads record, in its column order.
constexpr std::array<int, 18> saved_parts = {hyd::water,  hyd::sediment, hyd::orgn,    hyd::orgp,  hyd::no3,
                                             hyd::nh4,    hyd::no2,      hyd::minp,    hyd::cbod,  hyd::disox,
                                             hyd::chla,   hyd::solpst,   hyd::sorpst,  hyd::bactp, hyd::bactlp,
                                             hyd::cmetal1, hyd::cmetal2, hyd::cmetal3};

// The 19 values of a concentration record from one day or step of water `w` m3, whose
// flow lasts `seconds`; bacteria are held as concentrations in the day, as counts in a step.
template <class Part>
void concentrations(std::array<float, 19>& v, Part part, double seconds, bool step) {
  // The zeros stay in place when the water is at or under the threshold, so a dry day or step
  // gives a record of zeros, temperature included, instead of a division by zero.
  v.fill(0.0f);
  const float water = part(hyd::water);
  if (water <= (step ? 0.001f : 0.1f)) return;
  const double w = water;
  // kg in m3 times 1000 is mg/l; sediment in tonnes needs 1e6 for the same unit, so 2 t in 10000
  // m3 gives 200.
  const auto per_litre = [&](int p) { return static_cast<float>(part(p) * 1000.0 / w); };
  v[0] = static_cast<float>(w / seconds);
  v[1] = static_cast<float>(part(hyd::sediment) * 1e6 / w);
  // This order sets the output columns and is not that of the part numbers: nh4 (14) and no2 (15)
  // stand before minp (7).
  const int mg_l[8] = {hyd::orgn, hyd::orgp, hyd::no3, hyd::nh4, hyd::no2, hyd::minp, hyd::cbod, hyd::disox};
  for (int i = 0; i < 8; ++i) v[2 + i] = per_litre(mg_l[i]);
  v[10] = static_cast<float>(part(hyd::chla) * 1e6 / w);
  v[11] = static_cast<float>(part(hyd::solpst) / (w * 1000.0));
  v[12] = static_cast<float>(part(hyd::sorpst) / (w * 1000.0));
  v[13] = step ? static_cast<float>(part(hyd::bactp) / (w * 1000.0)) : part(hyd::bactp);
  v[14] = step ? static_cast<float>(part(hyd::bactlp) / (w * 1000.0)) : part(hyd::bactlp);
  v[15] = per_litre(hyd::cmetal1);
  v[16] = per_litre(hyd::cmetal2);
  v[17] = per_litre(hyd::cmetal3);
  v[18] = part(hyd::temperature);
}

}  // namespace

// inum1 is the file number, ic the slot, a nonzero inum3 selects comma lines, and inum2 = 1 asks
// for step records, which also needs option 3. A number outside 1 to 10, or a file not found, ends
// the command without output.
void save_hydrograph_loads(State& s) {
  const int n = s.cmd_cur_inum1, slot = s.cmd_cur_ic;
  if (n < 1 || n > save_loads_files) return;
  TextOutput* out = s.files.find_output(FileRole::save_loads, n);
  if (out == nullptr) return;
  static const Format day_line("(1X,I3,1X,I4,4X,18(E11.5,1X),F11.1)");
  static const Format step_line("(1X,I3,1X,I4,1X,I2,1X,18(E11.5,1X),F11.1)");
  static const Format comma_line("(18(E11.5,','),F11.1)");
  const bool comma = s.cmd_cur_inum3 != 0;
  std::array<float, 18> v{};
  if (s.bsn_rain_runoff_route_option == 3 && s.cmd_cur_inum2 == 1) {
    // Steps count from 1 in the store and are printed from 0. Comma lines carry no day, year or
    // step, so their reader has to go by line order.
    for (int k = 1; k <= s.dim.steps_per_day; ++k) {
      for (int i = 0; i < 18; ++i) v[i] = s.hyd_step(saved_parts[i], slot, k);
      const float temp = s.hyd_step(hyd::temperature, slot, k);
      if (comma)
        out->write(comma_line, {std::span<const float>(v), temp});
      else
        out->write(step_line, {s.day_loop_index, s.calendar_year, k - 1, std::span<const float>(v), temp});
    }
    return;
  }
  for (int i = 0; i < 18; ++i) v[i] = s.hyd_day(saved_parts[i], slot);
  const float temp = s.hyd_day(hyd::temperature, slot);
  if (comma)
    out->write(comma_line, {std::span<const float>(v), temp});
  else
    out->write(day_line, {s.day_loop_index, s.calendar_year, std::span<const float>(v), temp});
}

// Takes file numbers 1 to 50 and has three paths: a record for each step, a day record rebuilt
// from the steps, or a day record from the day as stored.
void save_hydrograph_concentrations(State& s) {
  const int n = s.cmd_cur_inum1, slot = s.cmd_cur_ic;
  if (n < 1 || n > save_concentration_files) return;
  TextOutput* out = s.files.find_output(FileRole::save_concentrations, n);
  if (out == nullptr) return;
  static const Format day_line("(1X,I4,2X,I3,3X,'   0',19(1X,E10.3))");
  static const Format step_line("(1X,I4,2X,I3,1X,I4,19(1X,E10.3))");
  std::array<float, 19> v{};
  const bool subdaily = s.bsn_rain_runoff_route_option == 3;
  if (subdaily && s.cmd_cur_inum2 == 1) {
    const double seconds = s.run_step_minutes * 60.0;
    for (int k = 1; k <= s.dim.steps_per_day; ++k) {
      concentrations(v, [&](int p) { return s.hyd_step(p, slot, k); }, seconds, true);
      // With 2 skipped years, step records begin at year index 3.
      if (s.year_index > s.run_skip_years)
        out->write(step_line, {s.calendar_year, s.day_loop_index, k - 1, std::span<const float>(v)});
    }
    return;
  }
  // The rebuilt values replace the slot's day in the store itself, so a command that reads the
  // slot's day later gets them too.
  if (subdaily) {
    // The slot's day is rebuilt from its steps before it is written.
    for (int p = 1; p <= parts; ++p) s.hyd_day(p, slot) = 0.0f;
    // Temperature cannot be summed, so each step's value is weighted by its water: 10 m3 at 8 and
    // 30 m3 at 12 give 440 / 40 = 11.
    double water = 0.0, heat = 0.0;
    for (int k = 1; k <= s.dim.steps_per_day; ++k) {
      water += s.hyd_step(hyd::water, slot, k);
      heat += s.hyd_step(hyd::temperature, slot, k) * s.hyd_step(hyd::water, slot, k);
    }
    s.hyd_day(hyd::water, slot) = static_cast<float>(water);
    // Water (2) is already set and temperature (1) follows as a mean, so the sum starts at part 3.
    // At 0.1 m3 or less, the parts other than water stay zero.
    if (water > 0.1) {
      for (int k = 1; k <= s.dim.steps_per_day; ++k)
        for (int p = 3; p <= parts; ++p) s.hyd_day(p, slot) += s.hyd_step(p, slot, k);
      s.hyd_day(hyd::temperature, slot) = static_cast<float>(heat / water);
    }
  }
  concentrations(v, [&](int p) { return s.hyd_day(p, slot); }, 86400.0, false);
  out->write(day_line, {s.calendar_year, s.day_loop_index, std::span<const float>(v)});
}

}  // namespace zelm
