"""Batch runs: one recipe over many boreholes, one task per borehole, handed to Dask
(or to a local process pool). Nothing here schedules work of its own."""
import os
import sys
import tempfile
import time

SUMMARY_COLUMNS = ["input", "output", "status", "seconds", "traces_added", "step", "reason"]


def _one_line(text):
    return " ".join(str(text).split("\n")).strip()


def run_one(recipe_json, path, output, yes=False):
    """One task: opens `path` (a document, or a LAS file that is imported), runs the
    recipe and saves the result to `output` (written whole or not at all). Returns the
    summary row; a failure is a row, never an exception."""
    from ._strataquill import Document

    start = time.perf_counter()
    row = {"input": path, "output": "", "status": "failed", "seconds": 0.0, "traces_added": 0, "step": None,
           "reason": ""}
    try:
        if os.path.exists(output) and os.path.samefile(path, output):
            raise OSError("the result would replace the input file; choose another output folder")
        doc = Document.open(path)
        steps = doc._run_recipe_json(recipe_json, yes, restore=False)
        added = set()
        for step in steps:
            added.update(step["added"])
        doc.save(output)
        row.update(status="ok", output=output, traces_added=len(added))
    except KeyError as e:
        row["reason"] = _one_line(e.args[0] if e.args else e)
    except (OSError, ValueError, RuntimeError, TypeError) as e:
        row["step"] = getattr(e, "step", None)
        row["reason"] = _one_line(e)
    except MemoryError:
        row["reason"] = "not enough memory for this document"
    row["seconds"] = time.perf_counter() - start
    return row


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


def _write_csv_atomically(frame, path):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(prefix=".summary-", suffix=".csv.part", dir=folder)
    try:
        with os.fdopen(fd, "w", newline="", encoding="utf-8") as f:
            frame.to_csv(f, index=False)
        # mkstemp makes the file private; the summary gets the permissions of a new file.
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temp, 0o666 & ~umask)
        os.replace(temp, path)
    except BaseException:
        if os.path.exists(temp):
            os.unlink(temp)
        raise


def batch(recipe, inputs, outdir, client=None, workers=None, summary_csv=None, progress=None, yes=False):
    """Runs a recipe over many boreholes, one task per borehole.

    recipe: a list of {"method": name, "params": {key: value}}, its JSON text, or the
    path of a recipe file (as strataquill-cli recipe reads it).
    inputs: paths of documents (.stv) or LAS files (.las, imported first).
    outdir: the folder of the results (made when missing): each input's result is
    saved there as NAME.stv, written whole or not at all; a file that fails leaves
    nothing there.
    client: a dask.distributed.Client (a LocalCluster's, or one connected to a
    scheduler whose workers run on other machines: the same code). The workers must
    see the input paths and outdir (a shared file system) and have strataquill
    installed. Without a client the tasks run on a local process pool of `workers`
    processes (default: the number of cores).
    summary_csv: a path to write the summary to as CSV (written whole or not at all).
    progress: called as progress(done, total, row) after each file.
    yes: the answer to the methods' questions (default No).

    A bad recipe (malformed JSON, an unknown method) raises before any task runs.
    One bad file does not stop the others: its row says failed, with the recipe step
    (or None) and a one-line reason. Returns the summary as a pandas DataFrame in the
    order of `inputs`, with the columns input, output, status ("ok" or "failed"),
    seconds, traces_added, step and reason.
    """
    import pandas as pd

    from . import load_recipe, methods, recipe_json

    text = recipe_json(recipe)
    known = {m["name"] for m in methods()}
    for number, step in enumerate(load_recipe(text), 1):
        if step["method"] not in known:
            raise KeyError("step %d (%s): unknown method" % (number, step["method"]))
    inputs = [os.fspath(p) for p in inputs]
    outdir = os.path.abspath(os.fspath(outdir))
    os.makedirs(outdir, exist_ok=True)
    outputs = _outputs(inputs, outdir)
    rows = [None] * len(inputs)
    done = 0

    def finished(i, row):
        nonlocal done
        rows[i] = row
        done += 1
        if progress:
            progress(done, len(inputs), row)

    if client is not None:
        from distributed import as_completed

        futures = [client.submit(run_one, text, os.path.abspath(p), o, yes, pure=False)
                   for p, o in zip(inputs, outputs)]
        index = {f.key: i for i, f in enumerate(futures)}
        for future in as_completed(futures):
            i = index[future.key]
            try:
                row = future.result()
            except Exception as e:  # the worker died or the task could not run there
                row = {"input": inputs[i], "output": "", "status": "failed", "seconds": 0.0, "traces_added": 0,
                       "step": None, "reason": _one_line("the task did not finish: %s" % e)}
            row["input"] = inputs[i]
            finished(i, row)
    else:
        from concurrent.futures import ProcessPoolExecutor, as_completed as done_in_order

        with ProcessPoolExecutor(max_workers=workers or os.cpu_count() or 1) as pool:
            futures = {pool.submit(run_one, text, p, o, yes): i for i, (p, o) in enumerate(zip(inputs, outputs))}
            for future in done_in_order(futures):
                i = futures[future]
                try:
                    row = future.result()
                except Exception as e:  # a worker process ended unexpectedly
                    row = {"input": inputs[i], "output": "", "status": "failed", "seconds": 0.0,
                           "traces_added": 0, "step": None, "reason": _one_line("the task did not finish: %s" % e)}
                finished(i, row)

    frame = pd.DataFrame(rows, columns=SUMMARY_COLUMNS)
    frame["step"] = frame["step"].astype("Int64")
    if summary_csv:
        _write_csv_atomically(frame, os.fspath(summary_csv))
    return frame


def _progress_bar(stream):
    def show(done, total, row):
        width = 30
        filled = width * done // max(total, 1)
        line = "[%s%s] %d/%d  %s %s" % ("#" * filled, "." * (width - filled), done, total, row["status"],
                                       os.path.basename(row["input"]))
        if stream.isatty():
            stream.write("\r" + line[:100].ljust(100))
            if done == total:
                stream.write("\n")
        else:
            stream.write(line + "\n")
        stream.flush()

    return show


def main(argv=None):
    """python3 -m strataquill batch RECIPE.json FILES... -o OUTDIR [--workers N]
    [--scheduler ADDRESS] [--csv SUMMARY.csv] [--yes]"""
    import argparse

    parser = argparse.ArgumentParser(
        prog="strataquill batch",
        description="Runs a recipe over many documents or LAS files, one task per borehole, on local processes "
                    "or on a Dask scheduler (dask scheduler / dask worker on other machines).")
    parser.add_argument("recipe", help="the recipe file (JSON: a list of method runs)")
    parser.add_argument("files", nargs="+", help="documents (.stv) or LAS files (.las)")
    parser.add_argument("-o", dest="outdir", required=True, help="the folder of the results")
    parser.add_argument("--workers", type=int, default=None, help="local worker processes (default: the cores)")
    parser.add_argument("--scheduler", default=None,
                        help="the address of a Dask scheduler (tcp://HOST:8786); its workers must see the files")
    parser.add_argument("--csv", default=None, help="the summary CSV (default: OUTDIR/summary.csv)")
    parser.add_argument("--yes", action="store_true", help="answer Yes to the methods' questions")
    args = parser.parse_args(argv)
    if args.workers is not None and args.workers < 1:
        parser.error("--workers must be at least 1")
    if args.scheduler and args.workers:
        parser.error("--workers and --scheduler exclude each other (the scheduler's workers run the tasks)")

    client = None
    try:
        if args.scheduler:
            from distributed import Client

            client = Client(args.scheduler)
        csv = args.csv or os.path.join(args.outdir, "summary.csv")
        frame = batch(args.recipe, args.files, args.outdir, client=client, workers=args.workers, summary_csv=csv,
                      progress=_progress_bar(sys.stderr), yes=args.yes)
    except (OSError, KeyError, ValueError) as e:
        sys.stderr.write("strataquill batch: %s\n" % _one_line(e.args[0] if isinstance(e, KeyError) and e.args else e))
        return 2
    finally:
        if client is not None:
            client.close()
    for row in frame.itertuples(index=False):
        detail = "" if row.status == "ok" else "  " + row.reason
        print("%-6s %7.2fs  +%d  %s%s" % (row.status, row.seconds, row.traces_added, row.input, detail))
    failed = int((frame["status"] != "ok").sum())
    print("%d of %d ok; summary: %s" % (len(frame) - failed, len(frame), csv))
    return 1 if failed else 0
