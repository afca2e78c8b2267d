"""A batch of 40 example boreholes (the synthetic borehole's document and LAS file)
through a three-step recipe: on 1 and 2 local worker processes and on a LocalCluster of
2 worker processes.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/batch_scaling.py [COUNT]
"""
import os
import shutil
import sys
import tempfile
import time

import strataquill as sq

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
# Traces by index: the LAS file's curves are named by their upper-case mnemonics.
RECIPE = [
    {"method": "filter", "params": {"Select Trace": "#0", "Enter number of points in half filter": 5}},
    {"method": "create-log", "params": {"Log to create or change": "Ramp", "Begining depth": 10, "Ending depth": 20}},
    {"method": "salinity", "params": {"Select fluid resistivity log": "#4", "Select temperature log": "#3"}},
]


def inputs(folder, count):
    paths = []
    for k in range(count):
        ext = ".las" if k % 2 else ".stv"
        p = os.path.join(folder, "well-%03d%s" % (k, ext))
        shutil.copyfile(os.path.join(EXAMPLES, "synthetic-borehole" + ext), p)
        paths.append(p)
    return paths


def timed(label, run, repeats=3):
    """The median wall time of `repeats` runs (each into a fresh folder)."""
    times, tasks = [], []
    for k in range(repeats):
        start = time.perf_counter()
        frame = run(k)
        times.append(time.perf_counter() - start)
        assert (frame["status"] == "ok").all(), frame[frame["status"] != "ok"]
        tasks.append(frame["seconds"].sum())
    seconds = sorted(times)[len(times) // 2]
    print("  %-36s %7.2f s  (median of %d; task time summed %.2f s)" % (label, seconds, repeats,
                                                                       sorted(tasks)[len(tasks) // 2]))
    return seconds


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 40
    work = tempfile.mkdtemp(prefix="sq-batch-bench-")
    try:
        paths = inputs(work, count)
        print("batch of %d boreholes, %d recipe steps, %d cores" % (count, len(RECIPE), os.cpu_count()))
        sq.batch(RECIPE, paths[:4], os.path.join(work, "warm-up"), workers=2)  # file cache, first imports
        out = lambda name, k: os.path.join(work, "%s-%d" % (name, k))  # noqa: E731
        one = timed("1 local worker process", lambda k: sq.batch(RECIPE, paths, out("o1", k), workers=1))
        two = timed("2 local worker processes", lambda k: sq.batch(RECIPE, paths, out("o2", k), workers=2))
        print("  speed-up of 2 workers over 1: %.2fx" % (one / two))
        from distributed import Client, LocalCluster

        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
                Client(cluster) as client:
            sq.batch(RECIPE, paths[:4], os.path.join(work, "warm-up-cluster"), client=client)
            timed("LocalCluster, 2 worker processes", lambda k: sq.batch(RECIPE, paths, out("o3", k), client=client))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
