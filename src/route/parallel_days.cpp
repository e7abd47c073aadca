#include "route/parallel_days.hpp"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "io/errors.hpp"
#include "io/messages.hpp"
#include "land/urban_bmps.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// The arrays of the current HRU's or the current command's day that every subbasin command
// rewrites before it reads them.
constexpr std::string_view scratch_arrays[] = {
    "hru_day_step_surq",     "hru_day_step_imperv_surq", "hru_day_step_urban_sed",
    "hru_day_step_ri_irr_mm", "hru_day_step_rain",        "sub_uh_work_surq",
    "sub_uh_work_sed",       "root_layer_frac",          "tile_layer_sat_thk_mm",
    "hru_day_pest_latq",     "hru_day_pest_perc",        "bmp_ri_basin_step_pumped_m3",
    "bmp_ri_step_pumped_m3", "bmp_step_water_mm",        "bmp_step_sed_t",
    "bmp_step_record",       "bmp_step_taken",           "bmp_step_out",
};

constexpr int shallow_aquifer = 3, deep_aquifer = 4;

// The declared scalars on their own: what a command left set, kept until its commit.
struct Scalars {
#define ZELM_SCALAR(T, name, init) T name = T(init);
#include "state/decl/scalars.def"
#undef ZELM_SCALAR
};

void save_scalars(Scalars& to, const State& from) {
#define ZELM_SCALAR(T, name, init) to.name = from.name;
#include "state/decl/scalars.def"
#undef ZELM_SCALAR
}

// Each scalar a command changed takes the value it left, in table order.
void take_changed_scalars(State& to, const Scalars& after, const Scalars& before) {
#define ZELM_SCALAR(T, name, init) \
  if (std::memcmp(&after.name, &before.name, sizeof(T)) != 0) to.name = after.name;
#include "state/decl/scalars.def"
#undef ZELM_SCALAR
}

// The scalars every subbasin command with HRUs writes: the day's values of the current HRU,
// the command's fields and the loop's place. They are the last command's, also where it left
// the value they had before the group.
void take_hru_day_scalars(State& to, const Scalars& last) {
#define ZELM_SCALAR(T, name, init) to.name = last.name;
#include "state/decl/hru_day.def"
#undef ZELM_SCALAR
  to.current_subbasin = last.current_subbasin;
}

void take_command_fields(State& to, const Scalars& last) {
  to.current_hru = last.current_hru;
  to.sub_hru_index = last.sub_hru_index;
  to.cmd_index = last.cmd_index;
  to.cmd_cur_icode = last.cmd_cur_icode;
  to.cmd_cur_ic = last.cmd_cur_ic;
  to.cmd_cur_inum1 = last.cmd_cur_inum1;
  to.cmd_cur_inum2 = last.cmd_cur_inum2;
  to.cmd_cur_inum3 = last.cmd_cur_inum3;
  to.cmd_cur_rval = last.cmd_cur_rval;
  to.cmd_cur_aux_code = last.cmd_cur_aux_code;
  to.cmd_cur_aux_number = last.cmd_cur_aux_number;
  to.cmd_cur_skip_lateral = last.cmd_cur_skip_lateral;
  to.cmd_cur_skip_gw = last.cmd_cur_skip_gw;
  to.cmd_cur_tile_apart = last.cmd_cur_tile_apart;
}

}  // namespace

class ParallelDays {
 public:
  struct Task {
    int worker = 0;
    std::size_t log_begin = 0, log_end = 0;
    std::size_t journal_begin = 0, journal_end = 0;  // its writes in the worker's journal
    float pet_after = 0.0f;         // the last HRU's PET, which the next command's structures read
    std::exception_ptr error;
    std::unique_ptr<Scalars> scalars = std::make_unique<Scalars>();
  };
  std::unique_ptr<Scalars> before = std::make_unique<Scalars>();  // the main state's, at the group's start

  int threads = 1;
  std::vector<std::unique_ptr<State>> workers;
  std::vector<std::unique_ptr<SumLog>> logs;
  std::vector<Task> tasks;
  // Per worker: its scratch taken from the main state, and given back to it.
  std::vector<std::vector<std::function<void()>>> scratch_in, scratch_out;
  // Something no group can be shown independent of: every command runs alone.
  bool serial = false;
  // Per subbasin: the other subbasins whose land its command reads or writes (irrigation from
  // their aquifers). Two commands that touch one subbasin's land run apart.
  std::vector<std::vector<int>> touches;
  // The basin-wide impervious abstraction, carried from command to command through the last
  // HRU's PET, and the subbasins whose commands read it.
  bool abstraction_chain = false;
  std::vector<char> reads_chain;
  std::vector<int> stamp;  // per subbasin: the group it was last put in
  int group_id = 0;
  long commands_together = 0;  // commands run in a group of two or more
};

int thread_count_from(const char* value, int cores) {
  if (value == nullptr) return std::max(1, cores);
  const std::string text(value);
  long n = 0;
  bool ok = !text.empty() && text.size() <= 6;
  for (char c : text) ok = ok && c >= '0' && c <= '9';
  if (ok) n = std::strtol(text.c_str(), nullptr, 10);
  if (!ok || n < 1) throw InputError("ZELM_THREADS", 0, std::string(msg::bad_thread_count) + " '" + text + "'");
  return static_cast<int>(n);
}

int thread_count_of_run() { return thread_count_from(std::getenv("ZELM_THREADS"), omp_get_num_procs()); }

bool is_worker_scratch(const std::string& array_name) {
  return std::find(std::begin(scratch_arrays), std::end(scratch_arrays), array_name) != std::end(scratch_arrays);
}

namespace {

void link_worker(State& w, State& main, std::vector<std::function<void()>>& in,
                 std::vector<std::function<void()>>& out) {
  w.dim = main.dim;
  in.clear();
  out.clear();
  w.for_each_array_with(main, [&](std::string_view name, auto& own, auto& of_main) {
    if (!is_worker_scratch(std::string(name))) {
      own.alias_of(of_main);
      return;
    }
    own.allocate_like(of_main);
    in.push_back([&own, &of_main] { own.copy_from(of_main); });
    out.push_back([&own, &of_main] { of_main.copy_from(own); });
  });
  w.pst_referenced_flag.alias_of(main.pst_referenced_flag);
}

void add_touch(ParallelDays& p, int a, int b) {
  if (a == b || std::find(p.touches[a].begin(), p.touches[a].end(), b) != p.touches[a].end()) return;
  p.touches[a].push_back(b);
}

// An HRU of subbasin `own` that irrigates from the aquifers of subbasin `number` touches its land.
void note_irrigation_source(ParallelDays& p, int own, int source, int number) {
  if (source != shallow_aquifer && source != deep_aquifer) return;
  if (number >= 1 && number < static_cast<int>(p.touches.size())) add_touch(p, own, number);
}

void find_dependencies(ParallelDays& p, State& s) {
  p.serial = false;
  const int subs = s.sub_first_hru.upper(1);
  p.touches.assign(subs + 1, {});
  p.stamp.assign(subs + 1, 0);
  p.reads_chain.assign(subs + 1, 0);
  p.group_id = 0;

  // The slots a subbasin command writes, its own and its landscape slots, must be its alone.
  std::vector<int> slot_owner(s.hyd_day.upper(2) + 1, 0);
  std::vector<char> seen(subs + 1, 0);
  const auto claim = [&](int slot, int sub) {
    if (slot < 1 || slot >= static_cast<int>(slot_owner.size()) || slot_owner[slot] != 0) return false;
    slot_owner[slot] = sub;
    return true;
  };
  for (int row = 1; row <= s.cmd_count && s.icode(row) != 0; ++row) {
    if (s.icode(row) != 1) continue;
    const int sub = s.inum1(row);
    if (sub < 1 || sub > subs || seen[sub] || !claim(s.ic(row), sub)) {
      p.serial = true;
      return;
    }
    seen[sub] = 1;
    if (s.sub_landscape_routing(sub) > 0)
      for (int k = 0; k < 4; ++k)
        if (!claim(s.cmd_count + 4 * sub - 4 + k, sub)) {
          p.serial = true;
          return;
        }
  }

  // A practice that changes a plant record changes every HRU's plant of that record.
  for (float id : s.ops_plant_update_id.all())
    if (id >= 1.0f) {
      p.serial = true;
      return;
    }

  // Irrigation from another subbasin's aquifers, as the HRU is set up and as its schedule sets it.
  for (int j = 1; j <= s.hru_total; ++j) {
    const int own = s.hru_subbasin(j);
    if (own < 1 || own > subs) continue;
    note_irrigation_source(p, own, s.irrsc(j), s.irrno(j));
    note_irrigation_source(p, own, s.hru_auto_irr_source(j), s.hru_auto_irr_source_no(j));
    note_irrigation_source(p, own, s.hru_irr_op_source(j), s.hru_irr_op_source_no(j));
    for (int k = s.ops_code.lower(1); k <= s.ops_code.upper(1); ++k) {
      const int code = s.ops_code(k, j);
      if (code != 2 && code != 10) continue;
      const int p2 = s.ops_param2(k, j);
      const float p10 = s.ops_param10(k, j);
      const int number = p10 < 1.0f ? own : static_cast<int>(p10);
      note_irrigation_source(p, own, code == 10 && p2 < 1 ? s.irrsc(j) : p2, number);
    }
  }

  // Every command carries the impervious abstraction on through the steps of the day; the
  // retention-irrigation basins read the last PET before their command.
  p.abstraction_chain = s.dim.steps_per_day > 0 && s.run_step_minutes > 0;
  // The sub-daily runoff of an HRU with connected impervious land reads the abstraction.
  if (s.bsn_rain_runoff_route_option != 0)
    for (int j = 1; j <= s.hru_total; ++j) {
      const int own = s.hru_subbasin(j);
      if (own >= 1 && own <= subs && s.hru_urban_type(j) > 0 && s.hru_urban_method(j) > 0) p.reads_chain[own] = 1;
    }
  for (int sub = 1; sub <= subs; ++sub)
    if (s.bmp_ri_count(sub) > 0) p.reads_chain[sub] = 1;
}

// The impervious abstraction after subbasin `sb`'s command, as the retention-irrigation step
// carries it, from the abstraction and the PET the command found.
float carry_abstraction(const State& s, int sb, float abstraction, float pet) {
  const int j0 = s.sub_first_hru(sb);
  const bool has_hru = j0 >= 1 && j0 <= s.hru_step_precip.upper(2) && s.sub_hru_count(sb) > 0;
  const int n = s.dim.steps_per_day;
  const float dt = static_cast<float>(s.run_step_minutes);
  for (int k = 1; k <= n; ++k) {
    const float p = has_hru ? s.hru_step_precip(k, j0) : 0.0f;
    abstraction = abstraction_after_step(abstraction, p, dt, s.bsn_imp_abstraction_max_mm, pet, n);
  }
  return abstraction;
}

bool has_probes(const State& s) {
  return s.probes.before_hru_day || s.probes.after_hru_day || s.probes.before_command || s.probes.after_command;
}

}  // namespace

void prepare_parallel_days(State& s) {
  const int threads = thread_count_of_run();
  if (threads <= 1) {
    s.parallel.reset();
    return;
  }
  if (!s.parallel) s.parallel = std::make_shared<ParallelDays>();
  ParallelDays& p = *s.parallel;
  int commands = 0;
  for (int row = 1; row <= s.cmd_count && s.icode(row) != 0; ++row) commands += s.icode(row) == 1;
  p.threads = std::max(1, std::min(threads, commands));
  while (static_cast<int>(p.workers.size()) < p.threads) {
    p.workers.push_back(std::make_unique<State>());
    p.logs.push_back(std::make_unique<SumLog>());
    p.scratch_in.emplace_back();
    p.scratch_out.emplace_back();
    State& w = *p.workers.back();
    w.files.buffer_outputs_of(s.files);
    SumLog& log = *p.logs.back();
    log.own = reinterpret_cast<char*>(&w);
    log.main = reinterpret_cast<char*>(&s);
    w.sum_log = &log;
  }
  // Linked again each pass: the arrays are the same, and so is the cost.
  for (std::size_t t = 0; t < p.workers.size(); ++t) link_worker(*p.workers[t], s, p.scratch_in[t], p.scratch_out[t]);
  find_dependencies(p, s);
}

void refresh_parallel_dependencies(State& s) {
  if (s.parallel) find_dependencies(*s.parallel, s);
}

long commands_run_together(const State& s) { return s.parallel ? s.parallel->commands_together : 0; }

int parallel_group_end(State& s, int row) {
  ParallelDays* p = s.parallel.get();
  if (p == nullptr || p->serial || p->threads < 2 || has_probes(s) || s.irr_sources_listed != 0) return row;
  const int id = ++p->group_id;
  const auto touched = [&](int sub) {
    bool hit = p->stamp[sub] == id;
    for (int other : p->touches[sub]) hit = hit || p->stamp[other] == id;
    return hit;
  };
  const auto take = [&](int sub) {
    p->stamp[sub] = id;
    for (int other : p->touches[sub]) p->stamp[other] = id;
  };
  int end = row;
  take(s.inum1(row));
  for (int r = row + 1; r <= s.cmd_count && s.icode(r) == 1; ++r) {
    const int sub = s.inum1(r);
    if (p->abstraction_chain && p->reads_chain[sub]) break;
    if (touched(sub)) break;
    take(sub);
    end = r;
  }
  return end;
}

void run_subbasin_group(State& s, int first, int last) {
  ParallelDays& p = *s.parallel;
  const int n = last - first + 1;
  p.commands_together += n;
  if (static_cast<int>(p.tasks.size()) < n) p.tasks.resize(n);
  const int used = std::min(p.threads, n);
  for (int t = 0; t < used; ++t)
    for (auto& copy : p.scratch_in[t]) copy();
  save_scalars(*p.before, s);
  const float pet_before = s.hru_day_pet;
  const float abstraction_before = s.bsn_imp_abstraction_mm;
  std::atomic<int> failed{n};

#pragma omp parallel for schedule(dynamic, 1) num_threads(used)
  for (int i = 0; i < n; ++i) {
    if (i > failed.load()) continue;  // the serial loop never gets past an error
    const int t = omp_get_thread_num();
    State& w = *p.workers[t];
    ParallelDays::Task& task = p.tasks[i];
    task.worker = t;
    task.error = nullptr;
    task.log_begin = p.logs[t]->entries.size();
    task.journal_begin = w.files.journal().size();
    try {
      copy_declared_scalars(w, s);
      take_command_row(w, first + i);
      execute_subbasin_command(w);
      print_subdaily_flow(w);
    } catch (...) {
      task.error = std::current_exception();
      int seen = failed.load();
      while (i < seen && !failed.compare_exchange_weak(seen, i)) {
      }
    }
    task.log_end = p.logs[t]->entries.size();
    for (auto& b : w.files.buffered()) b.buffer->close_journal_entry();
    task.journal_end = w.files.journal().size();
    task.pet_after = w.hru_day_pet;
    save_scalars(*task.scalars, w);
  }

  const int stop = failed.load();
  const int done = std::min(stop, n - 1);
  float abstraction = abstraction_before;
  float pet = pet_before;
  for (int i = 0; i <= done; ++i) {
    const ParallelDays::Task& task = p.tasks[i];
    // The sums are the same in every worker as in the main state: they take their addends here.
    take_changed_scalars(s, *task.scalars, *p.before);
    SumLog& log = *p.logs[task.worker];
    replay_sum_addends(log.entries.data() + task.log_begin, log.entries.data() + task.log_end);
    // The records, write by write: a result file that cannot be written fails at the write
    // it fails at in the serial loop.
    const auto& journal = p.workers[task.worker]->files.journal();
    for (std::size_t k = task.journal_begin; k < task.journal_end; ++k) {
      const JournalEntry& e = journal[k];
      const std::string_view text = std::string_view(e.buffer->text()).substr(e.begin, e.end - e.begin);
      if (e.checked)
        e.target->put(text);
      else
        e.target->buffer().append(text);
    }
    if (p.abstraction_chain) {
      abstraction = carry_abstraction(s, s.inum1(first + i), abstraction, pet);
      pet = task.pet_after;
    }
  }
  for (int t = 0; t < used; ++t) {
    p.logs[t]->entries.clear();
    for (auto& b : p.workers[t]->files.buffered()) b.buffer->clear_memory();
    p.workers[t]->files.journal().clear();
  }
  if (stop < n) std::rethrow_exception(p.tasks[stop].error);
  // The command fields and the loop's place are the last command's; the current HRU's day
  // values are those of the last command that has HRUs.
  take_command_fields(s, *p.tasks[n - 1].scalars);
  for (int i = n - 1; i >= 0; --i)
    if (s.sub_hru_count(s.inum1(first + i)) > 0) {
      take_hru_day_scalars(s, *p.tasks[i].scalars);
      break;
    }
  if (p.abstraction_chain) s.bsn_imp_abstraction_mm = abstraction;
  for (auto& copy : p.scratch_out[p.tasks[n - 1].worker]) copy();
}

}  // namespace zelm
