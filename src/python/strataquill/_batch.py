"""Batch runs: one recipe over many boreholes, handed to Dask (or to a local process
pool) in chunks of boreholes. Nothing here schedules work of its own: this process
checks the recipe and the folders, hands out chunks, collects the rows and keeps the
summary; every borehole is opened, run and saved by a worker.

What a run guarantees:
  - nothing runs unless every step's method and keys exist and the output folder
    (and the summary's) can be written;
  - a result never replaces a file that is an input of the same run (compared by
    device and inode, not by name), and nothing is written through a symbolic link:
    an output name held by a link or by anything but a regular file fails that row
    and is left as it is;
  - results are written whole or not at all (saved in a private folder inside the
    output folder, then renamed into place);
  - the summary never contradicts the folder: a failed or unfinished input whose
    output file is there from an earlier run says so (from_before);
  - resume skips the inputs whose output is complete and was made by the same recipe
    (the summary records a hash of the recipe and of each output);
  - the local pool's workers end with this process; the first Ctrl-C runs nothing
    new, lets the running boreholes finish and writes the partial summary, a second
    one (or SIGTERM to the command) stops the workers at once.
"""
import csv
import hashlib
import json
import os
import shutil
import signal
import stat
import sys
import tempfile
import threading
import time
import warnings

SUMMARY_COLUMNS = ["input", "output", "status", "seconds", "traces_added", "step", "reason", "recipe",
                   "output_sha256", "from_before"]

# Work per chunk, in processor seconds of the boreholes' own runs: handing a chunk to the
# local pool costs well under a millisecond, to a Dask scheduler some 10 to 20 ms,
# so that either stays under a tenth of the work.
LOCAL_CHUNK_SECONDS = 0.1
DASK_CHUNK_SECONDS = 0.4
# Chunks in flight per worker: one running, one waiting, so that no worker idles
# while the next chunk travels to it.
CHUNKS_IN_FLIGHT = 2
# How often the summary is brought up to date while the run goes on: every 2 s, or
# less often when writing it takes more than a twentieth of that time (a huge batch),
# so that this process stays out of the workers' way.
SUMMARY_INTERVAL = 2.0

NOT_RUN = "not run: the batch was interrupted"
STOPPED = "stopped: the batch was interrupted while this file was in progress"


def _one_line(text):
    return " ".join(str(text).split("\n")).strip()


def _shown(text, limit=200):
    """A user's text (a path, a name) as a message holds it."""
    from ._strataquill import _escape_for_message

    return _escape_for_message(os.fsencode(text), limit)


class BatchInterrupted(KeyboardInterrupt):
    """The batch was interrupted (Ctrl-C, or SIGTERM to the command): .summary is the
    partial summary (a DataFrame), .signal the signal's number."""

    def __init__(self, summary, signum):
        super().__init__("the batch was interrupted")
        self.summary = summary
        self.signal = signum


# ---- in the workers ------------------------------------------------------------------

# Per worker process: the local pool's cancel flag, the identities of the run's inputs
# (computed once per run and process), and whether the allocator is set for batches.
_worker = {"cancel": None, "token": None, "inputs": None, "allocator": False}

# A borehole's open, run and save allocate and free some megabytes each time. With the C
# library's defaults every block of more than 128 KiB is mapped from the kernel and given
# back when freed, and the heap is trimmed, so that each borehole pays again for fresh
# zeroed pages (page faults, in the kernel): measured, two thirds of a borehole's
# processor time. A worker keeps such blocks for the next borehole instead: blocks of up
# to 32 MiB come from the heap, and up to 128 MiB of free heap stays with the process.
MMAP_THRESHOLD = 32 << 20
TRIM_THRESHOLD = 128 << 20


def _keep_freed_memory():
    """Sets the C library's allocator of this worker process for batches (see above).
    Once per process; nothing where the C library is not glibc."""
    if _worker["allocator"]:
        return
    _worker["allocator"] = True
    try:
        import ctypes

        mallopt = ctypes.CDLL(None).mallopt
    except (OSError, AttributeError):
        return
    m_trim_threshold, m_mmap_threshold = -1, -3
    mallopt(m_mmap_threshold, MMAP_THRESHOLD)
    mallopt(m_trim_threshold, TRIM_THRESHOLD)


def _die_with_parent(parent_pid):
    """Asks the kernel to end this process when its parent ends, also when the parent
    is killed and can clean up nothing."""
    try:
        import ctypes

        libc = ctypes.CDLL(None, use_errno=True)
        pr_set_pdeathsig = 1
        if libc.prctl(pr_set_pdeathsig, signal.SIGKILL, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl")
    except (OSError, AttributeError):
        # Without prctl: a thread that ends the process once the parent is gone.
        def watch():
            while os.getppid() == parent_pid:
                time.sleep(0.5)
            os._exit(1)

        threading.Thread(target=watch, daemon=True).start()
    if os.getppid() != parent_pid:  # the parent ended before the request took hold
        os._exit(1)


def _init_local_worker(parent_pid, cancel, token, guarded):
    # Ctrl-C reaches the whole foreground process group: the parent decides what stops.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    _die_with_parent(parent_pid)
    _worker["cancel"] = cancel
    _worker["token"] = token
    _worker["inputs"] = _identities(guarded)
    _keep_freed_memory()


def _identities(paths):
    """{(device, inode): path} of the files that exist among paths."""
    ids = {}
    for p in paths:
        try:
            st = os.stat(p)
        except (OSError, ValueError):
            continue
        ids[(st.st_dev, st.st_ino)] = p
    return ids


def _sha256(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha256").hexdigest()


class _Refused(Exception):
    pass


def _check_target(output, inputs):
    """The lstat of output when it is a regular file that is no input of the run, None
    when there is none; _Refused for anything that must not be replaced."""
    try:
        st = os.lstat(output)
    except FileNotFoundError:
        return None
    if stat.S_ISLNK(st.st_mode):
        raise _Refused("%s is a symbolic link: nothing is written through it and it is left as it is; remove it "
                       "or choose another output folder" % _shown(output))
    if not stat.S_ISREG(st.st_mode):
        raise _Refused("%s is not a regular file and is left as it is; choose another output folder"
                       % _shown(output))
    source = inputs.get((st.st_dev, st.st_ino))
    if source is not None:
        raise _Refused("the result would replace the input file %s of this batch; choose another output folder"
                       % _shown(source))
    return st


def _row(path):
    return {"input": path, "output": "", "status": "failed", "seconds": 0.0, "traces_added": 0, "step": None,
            "reason": "", "recipe": "", "output_sha256": "", "from_before": False}


def _run_one(job, path, output, inputs, folder, expect_sha):
    """One borehole: opens `path` (a document, or a LAS file that is imported), runs the
    recipe and puts the result at `output`. A failure is a row, never an exception."""
    from ._strataquill import Document

    start, cpu = time.perf_counter(), time.process_time()
    row = _row(path)
    earlier = temp = None
    try:
        earlier = _check_target(output, inputs)
        if earlier is not None and expect_sha:
            # Resuming: an output that is still what the same recipe made is kept.
            if _sha256(output) == expect_sha:
                row.update(status="kept")
                return row
        doc = Document.open(path)
        steps = doc._run_recipe_json(job["recipe"], job["yes"], restore=False)
        added = set()
        for step in steps:
            added.update(step["added"])
        temp = os.path.join(folder, os.path.basename(output))
        doc.save(temp)
        digest = _sha256(temp)
        _check_target(output, inputs)  # once more, just before it is replaced
        os.rename(temp, output)  # replaces the name itself, never what a link points to
        earlier = None
        row.update(status="ok", output=output, traces_added=len(added), recipe=job["hash"], output_sha256=digest)
    except _Refused as e:
        row["reason"] = str(e)
    except KeyError as e:
        row["reason"] = _one_line(e.args[0] if e.args else e)
    except (OSError, ValueError, RuntimeError, TypeError) as e:
        row["step"] = getattr(e, "step", None)
        # The private folder is no name the user knows: the message names the output.
        row["reason"] = _one_line(str(e).replace(temp, output) if temp else e)
    except MemoryError:
        row["reason"] = "not enough memory for this document"
    finally:
        row["seconds"] = time.perf_counter() - start
        # The processor time, which sizes the chunks: on a loaded machine the wall time
        # grows with the load, the work does not.
        row["_cpu"] = time.process_time() - cpu
    if earlier is not None:
        row.update(output=output, from_before=True)
    return row


def run_chunk(job, items, guarded=None):
    """A chunk of boreholes on one worker: items are (input, output, expected output
    hash or "") in order. Returns their rows. `guarded`: the paths of the run's inputs
    (on Dask; the local pool's workers have them from their start)."""
    if guarded is not None and _worker["token"] != job["token"]:
        _worker["token"] = job["token"]
        _worker["inputs"] = _identities(guarded)
        _keep_freed_memory()
    inputs = _worker["inputs"] or {}
    cancel = _worker["cancel"]
    rows = []
    folder = None
    try:
        for path, output, expect_sha in items:
            if cancel is not None and cancel.is_set():
                row = _row(path)
                row.update(status="cancelled", reason=NOT_RUN)
                rows.append(row)
                continue
            if folder is None:
                try:
                    folder = tempfile.mkdtemp(prefix=job["token"], dir=os.path.dirname(output))
                except OSError as e:
                    row = _row(path)
                    row["reason"] = "cannot write to the output folder %s: %s" % (
                        _shown(os.path.dirname(output)), e.strerror or e)
                    rows.append(row)
                    continue
            rows.append(_run_one(job, path, output, inputs, folder, expect_sha))
    finally:
        if folder is not None:
            shutil.rmtree(folder, ignore_errors=True)
    return rows


# ---- in the process that starts the run -------------------------------------------------

def _token():
    return ".strataquill-batch-%d-%s-" % (os.getpid(), os.urandom(4).hex())


def _recipe_hash(text, yes):
    from . import load_recipe

    canonical = json.dumps({"steps": load_recipe(text), "yes": bool(yes)}, separators=(",", ":"))
    return hashlib.sha256(canonical.encode("utf-8")).hexdigest()[:16]


def _outputs(inputs, outdir):
    """The output file of each input: its name with the extension .stv in outdir; a name
    that two inputs share gets -2, -3, ... so that no result overwrites another."""
    taken = set()
    out = []
    for path in inputs:
        stem = os.path.splitext(os.path.basename(path))[0] or "borehole"
        name, k = stem + ".stv", 1
        while name in taken:
            k += 1
            name = "%s-%d.stv" % (stem, k)
        taken.add(name)
        out.append(os.path.join(outdir, name))
    return out


def _check_folder(folder, what):
    """Makes folder when missing and writes (and removes) a small file in it, so that a
    read-only or full folder is found before anything runs."""
    try:
        os.makedirs(folder, exist_ok=True)
        fd, probe = tempfile.mkstemp(prefix=".strataquill-probe-", dir=folder)
        try:
            os.write(fd, b"\0" * 4096)
            os.fsync(fd)
        finally:
            os.close(fd)
            os.unlink(probe)
    except OSError as e:
        raise OSError(e.errno, "cannot write to the %s %s: %s" % (what, _shown(folder), e.strerror or e)) from None


def _check_summary_path(path, inputs, outputs):
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        st = None
    if st is not None:
        if stat.S_ISLNK(st.st_mode):
            raise OSError("the summary %s is a symbolic link: nothing is written through it; remove it or name "
                          "another file" % _shown(path))
        if not stat.S_ISREG(st.st_mode):
            raise OSError("the summary %s is not a regular file" % _shown(path))
        source = inputs.get((st.st_dev, st.st_ino))
        if source is not None:
            raise OSError("the summary %s would replace the input file %s of this batch" % (_shown(path),
                                                                                           _shown(source)))
    if path in outputs:
        raise OSError("the summary %s would replace a result of this batch" % _shown(path))


def _write_summary(rows, path):
    """Writes the summary CSV whole or not at all (a temporary file beside it takes its
    place); a failure names the summary, not the temporary file."""
    folder = os.path.dirname(path)
    temp = None
    try:
        fd, temp = tempfile.mkstemp(prefix=".summary-", suffix=".csv.part", dir=folder)
        with os.fdopen(fd, "w", newline="", encoding="utf-8", errors="surrogateescape") as f:
            w = csv.writer(f)
            w.writerow(SUMMARY_COLUMNS)
            for row in rows:
                w.writerow(["" if row[c] is None else row[c] for c in SUMMARY_COLUMNS])
        # mkstemp makes the file private; the summary gets the permissions of a new file.
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temp, 0o666 & ~umask)
        os.replace(temp, path)
        temp = None
    except OSError as e:
        raise OSError(e.errno, "cannot write the summary %s: %s" % (_shown(path), e.strerror or e)) from None
    finally:
        if temp is not None and os.path.exists(temp):
            os.unlink(temp)


def _earlier_summary(path):
    """The rows of an earlier run's summary by output path; {} when there is none."""
    try:
        with open(path, newline="", encoding="utf-8", errors="surrogateescape") as f:
            return {r.get("output", ""): r for r in csv.DictReader(f) if r.get("output")}
    except (OSError, csv.Error, UnicodeError):
        return {}


def _resumable(old, path, recipe_hash):
    """The output hash to check when the earlier row made this output from the same
    input with the same recipe; "" otherwise."""
    if not old or old.get("status") != "ok" or old.get("recipe") != recipe_hash:
        return ""
    if os.path.abspath(old.get("input", "")) != os.path.abspath(path):
        return ""
    return old.get("output_sha256", "")


def _kept_row(old, path):
    row = _row(path)
    row.update(output=old["output"], status="ok", reason="", recipe=old["recipe"],
               output_sha256=old["output_sha256"], from_before=True)
    try:
        row["seconds"] = float(old.get("seconds") or 0.0)
        row["traces_added"] = int(old.get("traces_added") or 0)
    except ValueError:
        pass
    return row


def _worker_count(workers, force, count, notice):
    cores = os.cpu_count() or 1
    wanted = workers or cores
    cap = count if force else min(count, 2 * cores)
    n = max(1, min(wanted, cap))
    if workers and n < workers:
        why = "the number of inputs" if n == count else "twice the cores (--force-workers keeps more)"
        notice("%d worker processes asked for, %d started: no more than %s" % (workers, n, why))
    return n


class _LocalPool:
    def __init__(self, workers, token, guarded):
        import multiprocessing
        from concurrent.futures import ProcessPoolExecutor

        # Forked from this thread, so that the kernel ends the workers with it.
        ctx = multiprocessing.get_context("fork")
        self.cancel = ctx.Event()
        self.workers = workers
        self.chunk_seconds = LOCAL_CHUNK_SECONDS
        self.executor = ProcessPoolExecutor(max_workers=workers, mp_context=ctx, initializer=_init_local_worker,
                                            initargs=(os.getpid(), self.cancel, token, guarded))

    def submit(self, job, items):
        return self.executor.submit(run_chunk, job, items)

    def done(self, futures, timeout):
        from concurrent.futures import FIRST_COMPLETED, wait

        return wait(futures, timeout=timeout, return_when=FIRST_COMPLETED).done

    def stop_new(self, futures):
        # Boreholes not started yet come back as cancelled rows; running ones finish.
        self.cancel.set()

    def kill(self, futures):
        for f in futures:
            f.cancel()
        for p in list((getattr(self.executor, "_processes", None) or {}).values()):
            try:
                p.kill()
            except (OSError, AttributeError):
                pass
        self.executor.shutdown(wait=True, cancel_futures=True)

    def close(self):
        self.executor.shutdown(wait=True)


class _DaskPool:
    def __init__(self, client, guarded):
        self.client = client
        self.workers = max(1, sum(client.nthreads().values()))
        self.chunk_seconds = DASK_CHUNK_SECONDS
        [self.guarded] = client.scatter([list(guarded)], broadcast=True, hash=False)

    def submit(self, job, items):
        return self.client.submit(run_chunk, job, items, self.guarded, pure=False)

    def done(self, futures, timeout):
        # Woken by the scheduler's answer, not by polling: this process takes no
        # processor time from the workers while it waits.
        from distributed import wait

        try:
            return list(wait(futures, timeout=timeout, return_when="FIRST_COMPLETED").done)
        except TimeoutError:
            return [f for f in futures if f.done()]

    def stop_new(self, futures):
        # Chunks already handed to the cluster run to their end.
        pass

    def kill(self, futures):
        self.client.cancel(list(futures))

    def close(self):
        pass


def _run(text, inputs, outdir, client, workers, force_workers, summary_csv, progress, yes, resume, notice,
         recipe_path=None, handle_sigterm=False):
    """The rows of the run in the order of inputs, the signal that interrupted it (None
    when it ran to its end), and why the summary could not be written (None when it
    was, or when none was asked for)."""
    from ._strataquill import _check_recipe

    _check_recipe(text)
    recipe_hash = _recipe_hash(text, yes)
    paths = [os.fspath(p) for p in inputs]
    # The folder as the system resolves it (links followed; a ".." after a folder that
    # does not exist taken from the path's text), made when missing.
    outdir = os.path.realpath(os.fspath(outdir))
    _check_folder(outdir, "output folder")
    outputs = _outputs(paths, outdir)
    guarded = [os.path.abspath(p) for p in paths] + ([os.path.abspath(recipe_path)] if recipe_path else [])
    summary = os.path.join(outdir, "summary.csv") if (summary_csv is None and resume) else summary_csv
    if summary is not None:
        summary = os.path.join(os.path.realpath(os.path.dirname(os.path.abspath(os.fspath(summary)))),
                               os.path.basename(os.fspath(summary)))
        if os.path.dirname(summary) != outdir:
            _check_folder(os.path.dirname(summary), "summary's folder")
        _check_summary_path(summary, _identities(guarded), set(outputs))
    earlier_rows = _earlier_summary(summary) if (resume and summary) else {}
    if resume and not earlier_rows:
        notice("nothing to resume: no earlier summary at %s; every input runs" % _shown(summary or outdir))
    existed = [os.path.lexists(o) for o in outputs]

    rows = [None] * len(paths)
    if not paths:
        return rows, None, _try_write_summary([], summary)
    total = len(paths)
    done_count = 0
    interrupted = {"count": 0, "signal": None}
    token = _token()

    def finished(i, row):
        nonlocal done_count
        row.pop("_cpu", None)
        row["input"] = paths[i]
        if row["status"] == "kept":
            row = _kept_row(earlier_rows[outputs[i]], paths[i])
        rows[i] = row
        done_count += 1
        if progress:
            progress(done_count, total, row)

    def handler(signum, frame):
        interrupted["count"] += 1 if signum == signal.SIGINT else 2
        interrupted["signal"] = signum

    main_thread = threading.current_thread() is threading.main_thread()
    saved = {}
    if main_thread:
        saved[signal.SIGINT] = signal.signal(signal.SIGINT, handler)
        if handle_sigterm:
            saved[signal.SIGTERM] = signal.signal(signal.SIGTERM, handler)
    pool = None
    in_flight = {}  # future -> (first index, count)
    try:
        pool = _DaskPool(client, guarded) if client is not None else \
            _LocalPool(_worker_count(workers, force_workers, total, notice), token, guarded)
        job = {"recipe": text, "yes": yes, "hash": recipe_hash, "token": token}
        next_index = 0
        task_seconds, task_count = 0.0, 0
        stopping = False
        last_summary, summary_interval = time.monotonic(), SUMMARY_INTERVAL

        def chunk_size():
            # One borehole a chunk until the first ones tell how long a borehole takes;
            # then enough for the chunk's target time, but no more than an even share of
            # what is left, so that the workers end together.
            if task_count == 0:
                return 1
            share = -(-(total - next_index) // pool.workers)
            per = max(task_seconds / task_count, 1e-4)
            return max(1, min(share, int(pool.chunk_seconds / per)))

        while True:
            while not stopping and next_index < total and len(in_flight) < CHUNKS_IN_FLIGHT * pool.workers:
                n = chunk_size()
                items = []
                for i in range(next_index, next_index + n):
                    old = earlier_rows.get(outputs[i])
                    items.append((os.path.abspath(paths[i]), outputs[i],
                                  _resumable(old, paths[i], recipe_hash) if resume else ""))
                try:
                    in_flight[pool.submit(job, items)] = (next_index, n)
                except Exception as e:  # the pool is broken (a worker died): nothing more runs
                    for i in range(next_index, next_index + n):
                        row = _row(paths[i])
                        row["reason"] = _one_line("the task did not start: %s" % (e or type(e).__name__))
                        finished(i, row)
                next_index += n
            if not in_flight:
                break
            for future in pool.done(list(in_flight), 0.2):
                first, n = in_flight.pop(future)
                try:
                    chunk_rows = future.result()
                except Exception as e:  # the worker died, or the task could not run there
                    reason = _one_line("the task did not finish: %s" % (e or type(e).__name__))
                    chunk_rows = []
                    for i in range(first, first + n):
                        row = _row(paths[i])
                        row["reason"] = reason
                        chunk_rows.append(row)
                for k, row in enumerate(chunk_rows):
                    if "_cpu" in row:
                        task_seconds += row["_cpu"]
                        task_count += 1
                    finished(first + k, row)
            if interrupted["count"] >= 2:
                break
            if interrupted["count"] == 1 and not stopping:
                stopping = True
                pool.stop_new(list(in_flight))
                sys.stderr.write("\nstrataquill batch: interrupted; nothing new starts, %s; Ctrl-C again stops them "
                                 "now\n" % ("the running files finish" if in_flight else "no file is running"))
                sys.stderr.flush()
            if summary is not None and time.monotonic() - last_summary >= summary_interval:
                # A failure here is tried again, and reported if the last write fails too.
                began = time.monotonic()
                _try_write_summary(_summary_rows(rows, paths, outputs, existed, pending=True), summary)
                last_summary = time.monotonic()
                summary_interval = max(SUMMARY_INTERVAL, 20 * (last_summary - began))
        if interrupted["count"] >= 2 and in_flight:
            pool.kill(list(in_flight))
            for first, n in in_flight.values():
                for i in range(first, first + n):
                    row = _row(paths[i])
                    row.update(status="cancelled", reason=STOPPED)
                    rows[i] = row
            in_flight.clear()
        pool.close()
    finally:
        for signum, old in saved.items():
            signal.signal(signum, old)
        if pool is not None and in_flight:
            pool.kill(list(in_flight))
        # What killed workers left behind: their private folders, named for this run.
        try:
            for name in os.listdir(outdir):
                if name.startswith(token):
                    shutil.rmtree(os.path.join(outdir, name), ignore_errors=True)
        except OSError:
            pass
    final = _summary_rows(rows, paths, outputs, existed, pending=False)
    return final, interrupted["signal"] if interrupted["count"] else None, _try_write_summary(final, summary)


def _try_write_summary(rows, path):
    if path is None:
        return None
    try:
        _write_summary(rows, path)
        return None
    except OSError as e:
        return e.strerror or str(e)


def _summary_rows(rows, paths, outputs, existed, pending):
    """Every input's row; those without one are pending (while the run goes on) or
    cancelled. A failed or unfinished input whose output file is in the folder names
    it, and whether it is from before this run."""
    out = []
    for i, row in enumerate(rows):
        if row is None:
            row = _row(paths[i])
            row.update(status="pending" if pending else "cancelled", reason="" if pending else NOT_RUN)
        if row["status"] != "ok" and not row["output"] and not pending:
            try:
                regular = stat.S_ISREG(os.lstat(outputs[i]).st_mode)
            except OSError:
                regular = False
            if regular:
                row = dict(row, output=outputs[i], from_before=existed[i])
        out.append(row)
    return out


def _frame(rows):
    import pandas as pd

    frame = pd.DataFrame(rows, columns=SUMMARY_COLUMNS)
    frame["step"] = frame["step"].astype("Int64")
    frame["from_before"] = frame["from_before"].astype(bool)
    return frame


def batch(recipe, inputs, outdir, client=None, workers=None, summary_csv=None, progress=None, yes=False,
          resume=False, force_workers=False):
    """Runs a recipe over many boreholes, handed out in chunks of boreholes.

    recipe: a list of {"method": name, "params": {key: value}}, its JSON text, or the
    path of a recipe file (see recipe_json: an existing file is always read as one).
    inputs: paths of documents (.stv) or LAS files (.las, imported first).
    outdir: the folder of the results (resolved as the system resolves it, made when
    missing): each input's result is saved there as NAME.stv, written whole or not at
    all; a file that fails leaves nothing new there. A result never replaces an input
    of the same run, and an output name held by a symbolic link (or by anything but a
    regular file) fails that row and is left as it is.
    client: a dask.distributed.Client (a LocalCluster's, or one connected to a
    scheduler whose workers run on other machines: the same code). The workers must
    see the input paths and outdir (a shared file system) and have strataquill
    installed. Without a client the tasks run on a local process pool of `workers`
    processes (default: the number of cores), never more than the inputs nor, unless
    force_workers, twice the cores.
    summary_csv: a path to write the summary to as CSV (written whole or not at all,
    and kept up to date while the run goes on).
    progress: called as progress(done, total, row) after each file.
    yes: the answer to the methods' questions (default No).
    resume: inputs whose output in outdir is still the one the same recipe made (as
    the earlier summary records it: summary_csv, by default OUTDIR/summary.csv) are not
    run again; their rows are taken over with from_before True.

    Before anything runs, a malformed recipe raises ValueError, an unknown method or key
    KeyError (naming the step), and an output folder that cannot be written OSError.
    One bad file does not stop the others: its row says failed, with the recipe step
    (or None) and a one-line reason. Returns the summary as a pandas DataFrame in the
    order of `inputs`, with the columns input, output, status ("ok", "failed" or
    "cancelled"), seconds, traces_added, step, reason, recipe (a hash of the recipe
    that made the output), output_sha256 and from_before (the file named in output is
    from an earlier run). Ctrl-C runs nothing new, lets the running boreholes finish,
    writes the partial summary and raises BatchInterrupted (a KeyboardInterrupt) with
    it; a second Ctrl-C stops the local workers at once.
    """
    from . import recipe_json

    rows, signum, summary_error = _run(recipe_json(recipe), inputs, outdir, client, workers, force_workers,
                                       None if summary_csv is None else os.fspath(summary_csv), progress, yes,
                                       resume, lambda text: warnings.warn(text, RuntimeWarning, stacklevel=3),
                                       recipe_path=_path_of(recipe))
    frame = _frame(rows)
    if signum is not None:
        raise BatchInterrupted(frame, signum)
    if summary_error:
        raise OSError(summary_error)
    return frame


def _path_of(recipe):
    if isinstance(recipe, os.PathLike) or (isinstance(recipe, str) and os.path.isfile(recipe)):
        return os.fspath(recipe)
    return None


def _progress_bar(stream):
    def show(done, total, row):
        width = 30
        filled = width * done // max(total, 1)
        line = "[%s%s] %d/%d  %s %s" % ("#" * filled, "." * (width - filled), done, total, row["status"],
                                       _shown(os.path.basename(row["input"])))
        if stream.isatty():
            stream.write("\r" + line[:100].ljust(100))
            if done == total:
                stream.write("\n")
        else:
            stream.write(line + "\n")
        stream.flush()

    return show


def main(argv=None):
    """strataquill-cli batch RECIPE.json FILES... -o OUTDIR [--workers N [--force-workers]]
    [--scheduler ADDRESS] [--csv SUMMARY.csv] [--resume] [--yes]"""
    import argparse
    import pathlib

    parser = argparse.ArgumentParser(
        prog="strataquill-cli batch",
        description="Runs a recipe over many documents or LAS files, in chunks of boreholes, on local processes "
                    "or on a Dask scheduler (dask scheduler / dask worker on other machines).")
    parser.add_argument("recipe", help="the recipe file (JSON: a list of method runs); always read as a file")
    parser.add_argument("files", nargs="+", help="documents (.stv) or LAS files (.las)")
    parser.add_argument("-o", dest="outdir", required=True, help="the folder of the results")
    parser.add_argument("--workers", type=int, default=None,
                        help="local worker processes (default: the cores; at most the inputs and twice the cores)")
    parser.add_argument("--force-workers", action="store_true",
                        help="start as many workers as --workers asks, even more than twice the cores")
    parser.add_argument("--scheduler", default=None,
                        help="the address of a Dask scheduler (tcp://HOST:8786); its workers must see the files")
    parser.add_argument("--csv", default=None, help="the summary CSV (default: OUTDIR/summary.csv)")
    parser.add_argument("--resume", action="store_true",
                        help="skip the inputs whose output is complete and was made by the same recipe")
    parser.add_argument("--yes", action="store_true", help="answer Yes to the methods' questions")
    args = parser.parse_args(argv)
    if args.workers is not None and args.workers < 1:
        parser.error("--workers must be at least 1")
    if args.scheduler and args.workers:
        parser.error("--workers and --scheduler exclude each other (the scheduler's workers run the tasks)")

    def say(text):
        sys.stderr.write("strataquill batch: %s\n" % text)

    from . import recipe_json

    client = None
    csv_path = args.csv or os.path.join(os.path.realpath(args.outdir), "summary.csv")
    try:
        try:
            text = recipe_json(pathlib.Path(args.recipe))
        except OSError as e:
            if e.filename is None:
                raise
            raise OSError(e.errno, "cannot read the recipe %s: %s" % (_shown(args.recipe), e.strerror)) from None
        if args.scheduler:
            from distributed import Client

            client = Client(args.scheduler)
        rows, signum, summary_error = _run(text, args.files, args.outdir, client, args.workers, args.force_workers,
                                           csv_path, _progress_bar(sys.stderr), args.yes, args.resume, say,
                                           recipe_path=args.recipe, handle_sigterm=True)
    except KeyboardInterrupt:
        say("interrupted before any file ran")
        return 130
    except (OSError, KeyError, ValueError) as e:
        say(_one_line(_message_of(e)))
        return 2
    finally:
        if client is not None:
            client.close()
    for row in rows:
        detail = "" if row["status"] == "ok" else "  " + row["reason"]
        if row["from_before"]:
            detail += "  (%s is from an earlier run)" % _shown(os.path.basename(row["output"]))
        print("%-9s %7.2fs  +%d  %s%s" % (row["status"], row["seconds"], row["traces_added"],
                                          _shown(row["input"], 0), detail))
    ok = sum(1 for r in rows if r["status"] == "ok")
    print("%d of %d ok; summary: %s" % (ok, len(rows), _shown(csv_path, 0)))
    if summary_error:
        say(summary_error)
        return 2
    if signum is not None:
        return 128 + signum
    return 0 if ok == len(rows) else 1


def _message_of(e):
    """The text of an error for the command's one line: a KeyError's own text (not its
    quoted repr), an OSError's text as raised here, else str()."""
    if isinstance(e, KeyError) and e.args:
        return e.args[0]
    if isinstance(e, OSError) and e.strerror and not e.filename:
        return e.strerror
    return e
