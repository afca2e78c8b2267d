import csv
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import warnings

import pytest

import strataquill as sq
from conftest import BATCH_RECIPE, CLI, EXAMPLE_STV, RECIPE, cli, read_bytes


def make_inputs(folder, example_stv, example_las, count, broken):
    """count inputs: copies of the example document (every fifth one its LAS file), and
    at position `broken` a file that is not a document."""
    folder.mkdir()
    paths = []
    for i in range(count):
        if i == broken:
            p = folder / ("well-%02d.stv" % i)
            p.write_bytes(b"this is not a Strataquill document\n")
        elif i % 5 == 4:
            p = folder / ("well-%02d.las" % i)
            shutil.copyfile(example_las, p)
        else:
            p = folder / ("well-%02d.stv" % i)
            shutil.copyfile(example_stv, p)
        paths.append(str(p))
    return paths


def check_results(frame, paths, outdir, broken, expected):
    assert list(frame["input"]) == paths
    failed = frame[frame["status"] != "ok"]
    assert list(failed["input"]) == [paths[broken]]
    assert failed.iloc[0]["reason"] and "\n" not in failed.iloc[0]["reason"]
    ok = frame[frame["status"] == "ok"]
    assert (ok["traces_added"] == 1).all() and (ok["seconds"] > 0).all()
    # Only whole results: one document per good input, nothing of the broken one, no
    # temporary files.
    names = sorted(os.listdir(outdir))
    assert [n for n in names if n != "summary.csv"] == sorted(os.path.basename(o) for o in ok["output"])
    for row in ok.itertuples():
        assert read_bytes(row.output) == expected[os.path.splitext(row.input)[1]], row.input


@pytest.fixture
def expected(example_stv, example_las, tmp_path):
    """What strataquill-cli recipe writes for the document and for the LAS file."""
    recipe = tmp_path / "recipe.json"
    recipe.write_text(json.dumps(BATCH_RECIPE))
    out = {}
    for ext, src in ((".stv", example_stv), (".las", example_las)):
        target = tmp_path / ("expected" + ext + ".stv")
        cli("recipe", recipe, src, "-o", target)
        out[ext] = read_bytes(target)
    return out


def test_a_batch_on_a_local_cluster_reports_the_broken_file_and_goes_on(example_stv, example_las, tmp_path,
                                                                        expected):
    distributed = pytest.importorskip("distributed")
    paths = make_inputs(tmp_path / "in", example_stv, example_las, 20, broken=7)
    outdir = tmp_path / "out"
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        frame = sq.batch(BATCH_RECIPE, paths, str(outdir), client=client, summary_csv=str(outdir / "summary.csv"))
    check_results(frame, paths, str(outdir), 7, expected)
    csv = (outdir / "summary.csv").read_text().splitlines()
    assert csv[0] == "input,output,status,seconds,traces_added,step,reason,recipe,output_sha256,from_before"
    assert len(csv) == 21


def test_a_batch_on_local_processes(example_stv, example_las, tmp_path, expected):
    paths = make_inputs(tmp_path / "in", example_stv, example_las, 6, broken=2)
    frame = sq.batch(BATCH_RECIPE, paths, str(tmp_path / "out"), workers=2)
    check_results(frame, paths, str(tmp_path / "out"), 2, expected)


def test_a_step_refused_in_one_file_fails_that_row_with_its_step(example_stv, tmp_path):
    doc = sq.Document.open(example_stv)
    doc.run("formula-log", {"Formula": "{Gamma}", "New Log Name": "Only Here"})
    special = tmp_path / "special.stv"
    doc.save(str(special))
    recipe = [{"method": "formula-log", "params": {"Formula": "{Only Here}*2", "New Log Name": "Twice"}}]
    frame = sq.batch(recipe, [str(special), example_stv], str(tmp_path / "out"), workers=1)
    assert list(frame["status"]) == ["ok", "failed"]
    assert frame.iloc[1]["step"] == 1
    assert frame.iloc[1]["reason"] == "step 1 (formula-log): Error: Specified trace in formula not found in document."
    assert os.listdir(tmp_path / "out") == ["special.stv"]


def test_a_result_never_replaces_its_input(example_stv, tmp_path):
    own = tmp_path / "own.stv"
    shutil.copyfile(example_stv, own)
    frame = sq.batch(RECIPE, [str(own)], str(tmp_path), workers=1)
    assert frame.iloc[0]["status"] == "failed" and "replace the input" in frame.iloc[0]["reason"]
    assert read_bytes(own) == read_bytes(example_stv)


def test_a_bad_recipe_stops_before_any_task(example_stv, tmp_path):
    with pytest.raises(KeyError, match="step 2 \\(nope\\): unknown method"):
        sq.batch([RECIPE[0], {"method": "nope"}], [example_stv], str(tmp_path / "out"))
    with pytest.raises(ValueError, match="step 1"):
        sq.batch('[{"method": "filter", "parms": {}}]', [example_stv], str(tmp_path / "out2"))
    assert not (tmp_path / "out").exists() or not os.listdir(tmp_path / "out")


def test_the_command_line_batch(example_stv, tmp_path):
    recipe = tmp_path / "r.json"
    recipe.write_text(json.dumps(RECIPE))
    bad = tmp_path / "bad.stv"
    bad.write_text("no document")
    outdir = tmp_path / "out"
    r = subprocess.run([CLI, "batch", str(recipe), example_stv, str(bad), "-o", str(outdir), "--workers", "2"],
                       capture_output=True, text=True)
    assert r.returncode == 1, r.stderr
    assert "1 of 2 ok" in r.stdout
    assert "failed" in r.stdout and "bad.stv" in r.stdout
    assert sorted(os.listdir(outdir)) == ["summary.csv", "synthetic-borehole.stv"]
    assert "2/2" in r.stderr  # the progress bar


# ---- what a batch must never do, through the command line and the module ----------------

def small_las(path, rows=200):
    """The example LAS file cut to its first `rows` samples: a borehole that runs in
    milliseconds."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                           "synthetic-borehole.las"), encoding="ascii") as f:
        lines = f.read().splitlines()
    start = lines.index("~A") + 1
    path.write_text("\n".join(lines[:start + rows]) + "\n")
    return str(path)


def write_recipe(path, steps=BATCH_RECIPE):
    path.write_text(json.dumps(steps))
    return str(path)


def run_batch(front, recipe, inputs, outdir, *options, cwd=None, **kw):
    """Runs a batch through the command line or the module. Returns (exit status or the
    exception, rows as dicts of texts, stderr)."""
    if front == "cli":
        args = [CLI, "batch", str(recipe), *map(str, inputs), "-o", str(outdir), *options]
        r = subprocess.run(args, capture_output=True, text=True, cwd=cwd, timeout=300, **kw)
        csv_path = os.path.join(os.path.realpath(os.path.join(cwd or ".", str(outdir))), "summary.csv")
        rows = []
        if os.path.exists(csv_path):
            with open(csv_path, newline="") as f:
                rows = list(csv.DictReader(f))
        return r.returncode, rows, r.stderr
    assert not options and not kw
    try:
        frame = sq.batch(recipe, [str(p) for p in inputs], str(outdir), workers=2,
                         summary_csv=os.path.join(str(outdir), "summary.csv"))
    except (KeyError, ValueError, OSError) as e:
        return e, [], str(e)
    rows = [{k: ("" if v is None or (isinstance(v, float) and v != v) else str(v)) for k, v in r.items()}
            for r in frame.astype(object).where(frame.notna(), None).to_dict("records")]
    return 0 if (frame["status"] == "ok").all() else 1, rows, ""


FRONTS = ["cli", "module"]


@pytest.mark.parametrize("front", FRONTS)
def test_no_result_replaces_another_input_of_the_run(front, tmp_path):
    d = tmp_path / "D"
    d.mkdir()
    las = small_las(d / "x.las")
    doc = sq.import_las(las)
    doc.save(str(d / "x.stv"))
    before = read_bytes(d / "x.stv")
    status, rows, _ = run_batch(front, write_recipe(tmp_path / "r.json"), [d / "x.las", d / "x.stv"], d)
    assert status == 1
    by_input = {os.path.basename(r["input"]): r for r in rows}
    assert by_input["x.las"]["status"] == "failed"
    assert "would replace the input file" in by_input["x.las"]["reason"]
    assert by_input["x.stv"]["status"] == "ok" and by_input["x.stv"]["output"].endswith("x-2.stv")
    assert read_bytes(d / "x.stv") == before


@pytest.mark.parametrize("front", FRONTS)
def test_a_link_in_the_output_folder_is_never_written_through(front, tmp_path):
    inputs = [small_las(tmp_path / ("%s.las" % n)) for n in ("a", "b", "c")]
    victim = tmp_path / "victim.txt"
    victim.write_text("not to be replaced")
    out = tmp_path / "out"
    out.mkdir()
    os.symlink(victim, out / "a.stv")                     # to an unrelated file
    os.symlink(inputs[2], out / "b.stv")                  # to another input of the run
    os.symlink(tmp_path / "nowhere.stv", out / "c.stv")   # dangling
    status, rows, _ = run_batch(front, write_recipe(tmp_path / "r.json"), inputs, out)
    assert status == 1
    assert [r["status"] for r in rows] == ["failed"] * 3
    assert all("symbolic link" in r["reason"] for r in rows), rows
    assert victim.read_text() == "not to be replaced"
    assert read_bytes(inputs[2]).startswith(b"~V")
    assert not (tmp_path / "nowhere.stv").exists()
    assert all((out / n).is_symlink() for n in ("a.stv", "b.stv", "c.stv"))


def test_the_command_line_never_runs_python_files_of_the_current_folder(tmp_path):
    work = tmp_path / "data"
    work.mkdir()
    for module in ("argparse", "pandas", "json", "strataquill"):
        (work / (module + ".py")).write_text("open(%r, 'w').write('ran')\nraise SystemExit(7)\n"
                                             % str(tmp_path / ("ran-" + module)))
    small_las(work / "w.las")
    write_recipe(work / "r.json")
    r = subprocess.run([CLI, "batch", "r.json", "w.las", "-o", "out"], cwd=work, capture_output=True, text=True,
                       timeout=120, env=dict(os.environ, PYTHONPATH=str(work)))
    assert r.returncode == 0, r.stderr
    assert not [p for p in os.listdir(tmp_path) if p.startswith("ran-")]
    assert os.path.exists(work / "out" / "w.stv")


RED = "\x1b[31m"
BAD_RECIPES = [
    # (steps, what stderr holds, what it must not hold)
    ([BATCH_RECIPE[0], {"method": "filter", "params": {"Select Trace": "#0", "Half widht": 3}}],
     'step 2 (filter): "Half widht": unknown key', None),
    ([{"method": RED + "x" * 300}], "step 1 (\\x1B[31m" + "x" * 195 + "... (305 characters)): unknown method", RED),
    ([{"method": "m" * 5_000_000}], "(5000000 characters)): unknown method", "m" * 1000),
    ([BATCH_RECIPE[0], {"method": "filter", "params": {RED + "key": 1}}], '"\\x1B[31mkey": unknown key', RED),
]


@pytest.mark.parametrize("front", FRONTS)
@pytest.mark.parametrize("steps,shown,hidden", BAD_RECIPES, ids=["key", "escape", "huge", "key-escape"])
def test_a_bad_recipe_is_one_error_before_anything_runs(front, steps, shown, hidden, tmp_path):
    inputs = [small_las(tmp_path / ("w%d.las" % k)) for k in range(3)]
    out = tmp_path / "out"
    status, rows, stderr = run_batch(front, write_recipe(tmp_path / "r.json", steps), inputs, out)
    if front == "cli":
        assert status == 2 and stderr.count("\n") == 1, stderr[:500]
    else:
        assert isinstance(status, KeyError)
        stderr = status.args[0]
    assert shown in stderr and len(stderr) < 1000, stderr[:500]
    assert hidden is None or hidden not in stderr
    assert not out.exists() and rows == []


def limit_file_size(size=0):
    import resource
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


def test_an_output_folder_that_cannot_be_written_is_found_before_any_task(tmp_path):
    inputs = [small_las(tmp_path / ("w%d.las" % k)) for k in range(3)]
    out = tmp_path / "out"
    out.mkdir()
    # A folder on a full disk: nothing more can be written there.
    status, rows, stderr = run_batch("cli", write_recipe(tmp_path / "r.json"), inputs, out,
                                     preexec_fn=limit_file_size)
    assert status == 2
    assert stderr.strip() == ("strataquill batch: cannot write to the output folder %s: File too large"
                              % os.path.realpath(out))
    assert os.listdir(out) == []
    # Room for the summary but not for a document: the rows name the result, not a
    # temporary file.
    status, rows, stderr = run_batch("cli", write_recipe(tmp_path / "r.json"), [EXAMPLE_STV], out,
                                     preexec_fn=lambda: limit_file_size(200_000))
    assert status == 1, stderr
    assert rows[0]["status"] == "failed" and os.path.join(os.path.realpath(out), "synthetic-borehole.stv") in \
        rows[0]["reason"] and "File too large" in rows[0]["reason"] and ".strataquill" not in rows[0]["reason"], rows
    assert os.listdir(out) == ["summary.csv"]
    if os.geteuid() != 0:  # the superuser writes into read-only folders
        os.chmod(out, 0o555)
        try:
            with pytest.raises(OSError, match="cannot write to the output folder .*: Permission denied"):
                sq.batch(BATCH_RECIPE, inputs, str(out))
        finally:
            os.chmod(out, 0o755)


def test_an_output_folder_through_a_missing_one_is_resolved_and_made(tmp_path):
    small_las(tmp_path / "w.las")
    write_recipe(tmp_path / "r.json")
    r = subprocess.run([CLI, "batch", "r.json", "w.las", "-o", "missing/../out"], cwd=tmp_path,
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    assert sorted(os.listdir(tmp_path / "out")) == ["summary.csv", "w.stv"]
    assert not (tmp_path / "missing").exists()


@pytest.mark.parametrize("front", FRONTS)
def test_a_recipe_file_whose_name_starts_with_a_bracket_is_read_as_a_file(front, tmp_path, monkeypatch):
    write_recipe(tmp_path / "[v2] chain.json")
    monkeypatch.chdir(tmp_path)
    status, rows, stderr = run_batch(front, "[v2] chain.json", [small_las(tmp_path / "w.las")], "out")
    assert status == 0, stderr
    assert [r["status"] for r in rows] == ["ok"]
    # JSON text is still JSON text.
    assert sq.recipe_json(json.dumps(BATCH_RECIPE)) == json.dumps(BATCH_RECIPE)


def test_workers_are_capped_at_the_inputs_and_twice_the_cores_unless_forced(tmp_path):
    recipe = write_recipe(tmp_path / "r.json")
    one = [small_las(tmp_path / "w.las")]
    r = subprocess.run([CLI, "batch", recipe, *one, "-o", str(tmp_path / "o1"), "--workers", "300"],
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0 and "300 worker processes asked for, 1 started" in r.stderr, r.stderr
    many = [small_las(tmp_path / ("m%d.las" % k)) for k in range(2 * os.cpu_count() + 2)]
    cap = 2 * os.cpu_count()
    with pytest.warns(RuntimeWarning, match="%d worker processes asked for, %d started" % (cap + 1, cap)):
        sq.batch(BATCH_RECIPE, many, str(tmp_path / "o2"), workers=cap + 1)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        frame = sq.batch(BATCH_RECIPE, many, str(tmp_path / "o3"), workers=cap + 1, force_workers=True)
    assert (frame["status"] == "ok").all()


@pytest.mark.parametrize("front", FRONTS)
def test_outputs_of_an_earlier_run_are_named_in_the_summary_and_resume_keeps_only_the_same_recipes(front, tmp_path):
    inputs = [small_las(tmp_path / ("w%d.las" % k)) for k in range(5)]
    out = tmp_path / "out"
    recipe = write_recipe(tmp_path / "r.json")
    status, first, _ = run_batch(front, recipe, inputs, out)
    assert status == 0 and all(r["recipe"] and len(r["output_sha256"]) == 64 for r in first)
    # w1's input breaks: its row fails and says that the w1.stv there is from before.
    (tmp_path / "w1.las").write_text("not a LAS file")
    status, second, _ = run_batch(front, recipe, inputs, out)
    assert status == 1
    assert second[1]["status"] == "failed" and second[1]["from_before"] == "True"
    assert second[1]["output"].endswith("w1.stv")
    assert [r["from_before"] for r in second] == ["False", "True", "False", "False", "False"]
    small_las(tmp_path / "w1.las")
    # Resume: w2's output is gone, w3's was changed by hand: those two and w1 (failed
    # last time) run again, the others are kept.
    os.unlink(out / "w2.stv")
    with open(out / "w3.stv", "ab") as f:
        f.write(b"changed")
    if front == "cli":
        status, third, _ = run_batch(front, recipe, inputs, out, "--resume")
    else:
        frame = sq.batch(recipe, inputs, str(out), workers=2, resume=True)
        status, third = 0, [{"status": s, "from_before": str(b)} for s, b in zip(frame["status"],
                                                                                   frame["from_before"])]
    assert status == 0
    assert [r["status"] for r in third] == ["ok"] * 5
    assert [r["from_before"] for r in third] == ["True", "False", "False", "False", "True"]
    # Another recipe keeps nothing.
    other = write_recipe(tmp_path / "other.json", BATCH_RECIPE[:1])
    status, fourth, _ = run_batch("cli", other, inputs, out, "--resume")
    assert status == 0 and [r["from_before"] for r in fourth] == ["False"] * 5


# ---- signals ------------------------------------------------------------------------------

def children_of(pid):
    """The processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append(int(entry))
    return found


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except OSError:
        return False


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def start_long_batch(tmp_path, count=800):
    """A batch of `count` small boreholes (links to one file) on two workers, once it has
    finished its first file; returns the process, its workers and the output folder."""
    first = small_las(tmp_path / "w0000.las")
    inputs = [first]
    for k in range(1, count):
        p = str(tmp_path / ("w%04d.las" % k))
        os.link(first, p)
        inputs.append(p)
    recipe = write_recipe(tmp_path / "r.json")
    out = tmp_path / "out"
    proc = subprocess.Popen([CLI, "batch", recipe, *inputs, "-o", str(out), "--workers", "2"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = proc.stderr.readline()  # the progress line of the first file done
    assert "/%d" % count in line, line + proc.stderr.read()
    workers = children_of(proc.pid)
    assert len(workers) >= 2, workers
    return proc, workers, out, (recipe, inputs)


@pytest.mark.parametrize("signum", [signal.SIGINT, signal.SIGTERM])
def test_an_interrupted_batch_stops_its_workers_writes_the_partial_summary_and_resumes(signum, tmp_path):
    proc, workers, out, (recipe, inputs) = start_long_batch(tmp_path)
    proc.send_signal(signum)
    stdout, _ = proc.communicate(timeout=120)
    assert proc.returncode == 128 + signum, stdout[-2000:]
    assert wait_until(lambda: not any(running(w) for w in workers), 10)
    with open(out / "summary.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    assert len(rows) == len(inputs)
    statuses = {r["status"] for r in rows}
    assert "cancelled" in statuses and statuses <= {"ok", "cancelled"}, statuses
    # The folder holds exactly the files the summary names: the results, and a file whose
    # worker was stopped between writing it and reporting it (named in its row); no
    # temporary file is left.
    named = {os.path.basename(r["output"]) for r in rows if r["output"]}
    assert set(os.listdir(out)) - {"summary.csv"} == named
    assert all(r["status"] == "ok" for r in rows if r["output"] and signum == signal.SIGINT)
    if signum == signal.SIGINT:
        # The first Ctrl-C lets the running files finish: none is cut off.
        assert all(r["reason"].startswith("not run") for r in rows if r["status"] == "cancelled")
        r = subprocess.run([CLI, "batch", recipe, *inputs, "-o", str(out), "--resume"], capture_output=True,
                           text=True, timeout=600)
        assert r.returncode == 0, r.stderr[-2000:]
        with open(out / "summary.csv", newline="") as f:
            again = list(csv.DictReader(f))
        assert {r["status"] for r in again} == {"ok"}
        assert [r["from_before"] == "True" for r in again] == [r["status"] == "ok" for r in rows]


def test_killing_the_batch_leaves_no_worker_running(tmp_path):
    proc, workers, out, _ = start_long_batch(tmp_path)
    proc.kill()
    proc.communicate(timeout=60)
    assert wait_until(lambda: not any(running(w) for w in workers), 10), [w for w in workers if running(w)]
