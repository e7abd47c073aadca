#pragma once
// The time loop of a pass: the years, the days of each year and the order of
// everything that happens on a day.
#include <functional>

namespace zelm {

struct State;
class TextOutput;

// The operations the time loop calls. A default-constructed set holds the system's own;
// tests put recording ones in their place. Each is called at most a few times a day, so
// the indirection costs nothing measurable.
struct LoopServices {
  using Op = std::function<void(State&)>;
  LoopServices();

  Op reset_annual_state;
  Op write_annual_std_header;
  Op reset_daily_state;
  Op init_random_streams;
  Op set_daily_climate;
  Op apply_land_use_update;
  Op execute_routing_commands;
  Op write_daily_outputs;
  Op write_daily_soil_nutrients;
  Op close_month_summaries;
  Op execute_due_operations;
  std::function<void(State&, int, float)> mix_soil_layers;
};

// One pass over the simulated years with the given services (the system's own by default,
// through the overload in run/passes.hpp).
void step_through_years_and_days(State& s, const LoopServices& services);

// The yearly header block of the watershed summary file of the pass.
void write_annual_std_header(State& s);

// The watershed summary file of the pass: output.std in the first pass, output2.std in the
// later passes of the two-pass mode, none otherwise (or when the file is not open).
TextOutput* watershed_summary_file(State& s);

// True right after the clock has advanced when the day just simulated closed a month:
// the next day's month differs from prev_month, or it was the run's last day.
bool month_end_reached(const State& s);

}  // namespace zelm
