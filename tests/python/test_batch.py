import json
import os
import shutil
import subprocess
import sys

import pytest

import strataquill as sq
from conftest import BATCH_RECIPE, CLI, RECIPE, cli, read_bytes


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
    assert csv[0] == "input,output,status,seconds,traces_added,step,reason" and len(csv) == 21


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
