"""Overhead of a method call through the Python module against the same method run in
process in C++: the moving-average filter of half width 25 over 1,000,000 samples
(bench_ProcessingBench's BM_FilterHalfWidth25, on the same trace).

    PYTHONPATH=build/python /usr/bin/python3 bench/python/module_overhead.py build/bench/bench_ProcessingBench
"""
import json
import math
import statistics
import subprocess
import sys
import time

import numpy as np

import strataquill as sq

SAMPLES = 1_000_000
PARAMS = {"Select Trace": "A", "Enter number of points in half filter": 25}


def module_seconds(repeats):
    doc = sq.Document()
    i = np.arange(SAMPLES, dtype=np.float32)
    depths = np.float32(100.0) + i * np.float32(0.01)
    values = (np.float32(50.0) + np.float32(40.0) * np.sin(i * np.float32(0.001))).astype(np.float32)
    doc.add_line("A", depths, values, units="API")
    doc.run("filter", PARAMS)  # warm-up
    wall, cpu = [], []
    for _ in range(repeats):
        start, start_cpu = time.perf_counter(), time.process_time()
        doc.run("filter", PARAMS)
        wall.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
    return statistics.median(wall), statistics.median(cpu)


def call_overhead_seconds(repeats=2000):
    """A run on a trace of 10 samples: what a call costs besides the method's work
    (reading the parameters, the result dict, releasing and taking back the lock)."""
    doc = sq.Document()
    doc.add_line("A", np.arange(10, dtype=np.float32), np.ones(10, np.float32))
    params = {"Select Trace": "A", "Enter number of points in half filter": 1}
    doc.run("filter", params)
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        doc.run("filter", params)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def cpp_seconds(bench):
    out = subprocess.run([bench, "--benchmark_filter=BM_FilterHalfWidth25$", "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b["name"].endswith("_median"):
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
            return b["real_time"] * scale, b["cpu_time"] * scale
    raise SystemExit("no median in the benchmark's output")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    # Alternating, so that a change of the machine's load falls on both alike. CPU time
    # is the fairer figure on a shared machine (wall time includes waiting for a core).
    cpp_runs, py_runs = [], []
    for _ in range(3):
        cpp_runs.append(cpp_seconds(sys.argv[1]))
        py_runs.append(module_seconds(5))
    call = call_overhead_seconds()
    print("filter, 1,000,000 samples, half width 25")
    for label, k in (("wall", 0), ("CPU", 1)):
        cpp = statistics.median(r[k] for r in cpp_runs)
        py = statistics.median(r[k] for r in py_runs)
        print("  %-4s C++ in process %8.2f ms, Python module %8.2f ms: %+6.1f %%"
              % (label, cpp * 1e3, py * 1e3, (py / cpp - 1.0) * 100.0))
    cpp_cpu = statistics.median(r[1] for r in cpp_runs)
    print("  cost of a call through the module (10-sample trace): %.1f us = %.3f %% of the C++ run's CPU time"
          % (call * 1e6, call / cpp_cpu * 100.0))


if __name__ == "__main__":
    main()
