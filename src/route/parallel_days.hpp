#pragma once
// The day's subbasin commands run concurrently, each in a worker state whose arrays are the
// main state's but for the scratch of the current HRU, and committed in the order of the
// command table: watershed sums, records and the scalars the serial loop leaves set come out
// as the serial loop makes them, whatever the number of threads.
#include <string>

namespace zelm {

struct State;

// The number of threads of the run: ZELM_THREADS when set (an integer of 1 or more, anything
// else an input error naming the variable and the value), all the machine's cores otherwise.
int thread_count_from(const char* value, int cores);
int thread_count_of_run();

// Makes the workers (once) and finds from the inputs which subbasin commands depend on one
// another; a run of one thread keeps the serial loop. Called at the start of each pass.
void prepare_parallel_days(State& s);

// After a land-use update: the schedules it read may irrigate from other subbasins.
void refresh_parallel_dependencies(State& s);

// The workers' scratch: the arrays a subbasin command writes that are not its own HRUs',
// subbasin's, slots' or water bodies'.
bool is_worker_scratch(const std::string& array_name);

// The last row of the group of subbasin commands that can run together from `row` (a
// subbasin command), or `row` when it runs alone.
int parallel_group_end(State& s, int row);

// Runs the subbasin commands of rows first..last together and commits them in table order.
// An error of one command ends the group as the serial loop would: the commands before it
// and its own records are committed, and its error is thrown.
void run_subbasin_group(State& s, int first, int last);

// How many subbasin commands the run has run in groups of two or more.
long commands_run_together(const State& s);

}  // namespace zelm
