"""Batches of example boreholes (the synthetic borehole's document and LAS file, in
turn) through a three-step recipe: on 1 and 2 local worker processes and on a
LocalCluster of 2 worker processes, for each count given (default 200 and 1000).

    PYTHONPATH=build/python /usr/bin/python3 bench/python/batch_scaling.py [COUNT...]

(BENCH_REPEATS=N: the median of N runs each, 3 by default.)

Goals: 2 local workers at least 1.7 times as fast as 1; the 2-worker cluster within
1.2 times the local pool's time (its start-up left out). Wall times are the median of
three runs; on a shared machine they move with the load, so the CPU time of the
workers and of this process is printed beside them (the load average too): the work
done is what the CPU time shows, the speed-up what the wall time shows.
"""
import os
import resource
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
    """count inputs: links to one copy of each example file (a batch reads each input as
    its own file; the links only spare the disk)."""
    sources = {}
    for ext in (".stv", ".las"):
        sources[ext] = os.path.join(folder, "source" + ext)
        shutil.copyfile(os.path.join(EXAMPLES, "synthetic-borehole" + ext), sources[ext])
    paths = []
    for k in range(count):
        p = os.path.join(folder, "well-%04d%s" % (k, ".las" if k % 2 else ".stv"))
        os.link(sources[".las" if k % 2 else ".stv"], p)
        paths.append(p)
    return paths


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def own_cpu():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime


def timed(label, run, cpu_of_workers, repeats=int(os.environ.get("BENCH_REPEATS", "3"))):
    """The median wall time of `repeats` runs, each into a fresh folder that is removed
    after it; with the CPU seconds of the workers and of this process."""
    walls, cpus, own, tasks = [], [], [], []
    for k in range(repeats):
        before_workers, before_own = cpu_of_workers(), own_cpu()
        start = time.perf_counter()
        frame, folder = run(k)
        walls.append(time.perf_counter() - start)
        cpus.append(cpu_of_workers() - before_workers)
        own.append(own_cpu() - before_own)
        shutil.rmtree(folder)
        assert (frame["status"] == "ok").all(), frame[frame["status"] != "ok"]
        tasks.append(frame["seconds"].sum())
    median = lambda xs: sorted(xs)[len(xs) // 2]  # noqa: E731
    count = len(frame)
    print("  %-34s %7.2f s wall  %7.2f s CPU in workers (%.1f ms a borehole)  %5.2f s CPU here  %7.2f s in tasks  "
          "(load %.1f)" % (label, median(walls), median(cpus), 1000 * median(cpus) / max(count, 1), median(own),
                           median(tasks), os.getloadavg()[0]))
    return median(walls)


def one_count(work, count):
    paths = inputs(work, count)
    print("batch of %d boreholes, %d recipe steps, %d cores" % (count, len(RECIPE), os.cpu_count()))

    def out(name, k):
        folder = os.path.join(work, "%s-%d" % (name, k))
        shutil.rmtree(folder, ignore_errors=True)
        return folder

    def local(workers):
        def run(k):
            folder = out("local%d" % workers, k)
            return sq.batch(RECIPE, paths, folder, workers=workers), folder
        return run

    sq.batch(RECIPE, paths[:8], out("warm-up", 0), workers=2)  # file cache, first imports
    one = timed("1 local worker process", local(1), children_cpu)
    two = timed("2 local worker processes", local(2), children_cpu)
    print("  speed-up of 2 local workers over 1: %.2fx (goal: at least 1.7x)" % (one / two))
    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        sq.batch(RECIPE, paths[:8], out("warm-up-cluster", 0), client=client)  # start-up left out

        def cluster_cpu():
            return sum(client.run(lambda: time.process_time()).values())

        def run(k):
            folder = out("cluster", k)
            return sq.batch(RECIPE, paths, folder, client=client), folder

        dask = timed("LocalCluster, 2 worker processes", run, cluster_cpu)
    print("  cluster time over local pool time: %.2fx (goal: at most 1.2x)" % (dask / two))


def main():
    counts = [int(a) for a in sys.argv[1:]] or [200, 1000]
    for count in counts:
        work = tempfile.mkdtemp(prefix="sq-batch-bench-")
        try:
            one_count(work, count)
        finally:
            shutil.rmtree(work)


if __name__ == "__main__":
    main()
