#!/usr/bin/env python3
"""Speed and memory of whole runs of generated basins under several thread counts.

Writes the basins with make_basin.py (generated weather, annual output, and one daily-output
basin), runs the program in each under ZELM_THREADS=1, 2, 4, 8 and all cores, and prints per
row the median wall time of the repeats, HRU-days per second, the ratio to one thread, the
peak resident memory of the run (the child's ru_maxrss) and that memory per HRU. See
bench/README.md.
"""
import argparse
import calendar
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BINARY = os.path.join(HERE, os.pardir, "build-rel", "zelm")

# (name, subbasins, HRUs per subbasin, print code): annual output at 1,000 and 10,000 HRUs,
# and the 1,000-HRU basin with daily records of everything.
BASINS = [("1000_hrus_annual", 100, 10, 2), ("10000_hrus_annual", 1000, 10, 2), ("1000_hrus_daily", 100, 10, 1)]


def cio_value(run_dir, label):
    with open(os.path.join(run_dir, "file.cio"), encoding="ascii") as f:
        for line in f:
            if "|" in line and line.split("|", 1)[1].strip() == label:
                return int(line[:16])
    sys.exit(f"threads: no line '{label}' in {run_dir}/file.cio")


def simulated_days(run_dir):
    """The days the day loop runs: the first year from its first day, the last to its last day."""
    years = cio_value(run_dir, "years simulated")
    first_year = cio_value(run_dir, "first calendar year")
    first_day = cio_value(run_dir, "first day of year simulated")
    last_day = cio_value(run_dir, "last day of year simulated")
    days = 0
    for k in range(years):
        in_year = 366 if calendar.isleap(first_year + k) else 365
        begin = first_day if k == 0 else 1
        end = min(last_day, in_year) if k == years - 1 else in_year
        days += max(0, end - begin + 1)
    return days


def run_once(binary, run_dir, threads):
    """Wall seconds and peak resident memory (KiB) of one run; stops on a failed run."""
    env = dict(os.environ, ZELM_THREADS=str(threads))
    start = time.perf_counter()
    with open(os.path.join(run_dir, "console.txt"), "w", encoding="ascii") as console:
        p = subprocess.Popen([binary], cwd=run_dir, env=env, stdout=console, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(p.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"threads: the run in {run_dir} under ZELM_THREADS={threads} failed; see its console.txt")
    return seconds, usage.ru_maxrss


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--binary", default=DEFAULT_BINARY, help="the program, a Release build (default build-rel/zelm)")
    p.add_argument("--work", default="/tmp/zelm_threads_bench", help="directory for the basins (default %(default)s)")
    p.add_argument("--years", type=int, default=10, help="years simulated (default 10)")
    p.add_argument("--threads", default=None,
                   help="comma-separated thread counts (default 1,2,4,8 and all cores)")
    p.add_argument("--repeats", type=int, default=3, help="counted runs per row; the median is printed (default 3)")
    p.add_argument("--warmup", type=int, default=1, help="runs not counted before each basin's rows (default 1)")
    p.add_argument("--basins", default=",".join(b[0] for b in BASINS),
                   help="comma-separated basins to run, of " + ", ".join(b[0] for b in BASINS))
    a = p.parse_args()

    binary = os.path.abspath(a.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"threads: no program at {binary}: build Release first (see bench/README.md)")
    cores = len(os.sched_getaffinity(0))
    if a.threads:
        counts = [int(t) for t in a.threads.split(",")]
    else:
        counts = sorted({1, 2, 4, 8, cores})
    wanted = a.basins.split(",")
    unknown = [w for w in wanted if w not in [b[0] for b in BASINS]]
    if unknown:
        sys.exit(f"threads: no basin {', '.join(unknown)}")

    print(f"# {binary}, {cores} cores, years simulated: {a.years}, median of {a.repeats} runs after {a.warmup} "
          f"warm-up runs per basin")
    print(f"{'basin':<18} {'threads':>7} {'seconds':>9} {'HRU-days/s':>11} {'ratio':>6} {'peak MiB':>8} {'KiB/HRU':>7}")
    for name, subbasins, hrus, print_code in BASINS:
        if name not in wanted:
            continue
        run_dir = os.path.join(a.work, name)
        subprocess.run([sys.executable, os.path.join(HERE, "make_basin.py"), run_dir, "--subbasins", str(subbasins),
                        "--hrus", str(hrus), "--years", str(a.years), "--print-code", str(print_code)], check=True)
        hru_count = subbasins * hrus
        hru_days = hru_count * simulated_days(run_dir)
        for _ in range(a.warmup):
            run_once(binary, run_dir, counts[0])
        one_thread = None
        for t in counts:
            runs = [run_once(binary, run_dir, t) for _ in range(a.repeats)]
            seconds = statistics.median(r[0] for r in runs)
            peak_kib = max(r[1] for r in runs)
            one_thread = one_thread or (seconds if t == 1 else None)
            ratio = f"{one_thread / seconds:6.2f}" if one_thread else f"{'-':>6}"
            print(f"{name:<18} {t:>7} {seconds:>9.2f} {hru_days / seconds:>11.0f} {ratio} {peak_kib / 1024:>8.1f} "
                  f"{peak_kib / hru_count:>7.2f}", flush=True)


if __name__ == "__main__":
    main()
