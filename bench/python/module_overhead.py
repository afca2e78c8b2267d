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
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        doc.run("filter", PARAMS)
        times.append(time.perf_counter() - start)
    return times


def cpp_seconds(bench):
    out = subprocess.run([bench, "--benchmark_filter=BM_FilterHalfWidth25$", "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b["name"].endswith("_median"):
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
            return b["real_time"] * scale
    raise SystemExit("no median in the benchmark's output")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    cpp = cpp_seconds(sys.argv[1])
    py = statistics.median(module_seconds(15))
    print("filter, 1,000,000 samples, half width 25")
    print("  C++ in process (median of 5): %8.2f ms" % (cpp * 1e3))
    print("  Python module (median of 15): %8.2f ms" % (py * 1e3))
    print("  overhead:                      %+7.1f %%" % ((py / cpp - 1.0) * 100.0))


if __name__ == "__main__":
    main()
