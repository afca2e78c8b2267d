import json
import os
import threading

import numpy as np
import pytest

import strataquill as sq
from conftest import FILTER, RECIPE, cli, read_bytes


def same_floats(a, b):
    """Equal bit for bit, NaN included."""
    return np.array_equal(np.asarray(a, np.float32).view(np.uint32), np.asarray(b, np.float32).view(np.uint32))


def test_las_round_trip_through_arrays(example_las, tmp_path):
    doc = sq.import_las(example_las)
    names = [t["name"] for t in doc.traces if t["kind"] == "line"]
    assert names == ["GAMMA", "RESISTIVITY", "CALIPER", "TEMPERATURE", "FLUID_RESISTIVITY"]
    before = {n: (doc.depths(n), doc.values(n)) for n in names}
    # Arrays into a new document, out as LAS, back in: the same samples.
    copy = sq.Document()
    for n in names:
        copy.add_line(n, before[n][0], before[n][1], units=doc.units(n))
    out = tmp_path / "copy.las"
    copy.export_las(str(out))
    back = sq.import_las(str(out))
    for n in names:
        assert same_floats(back.depths(n), before[n][0]), n
        assert np.allclose(back.values(n), before[n][1], equal_nan=True, rtol=1e-6), n
        assert back.units(n) == doc.units(n)


def test_missing_values_are_nan_out_and_null_in(tmp_path):
    doc = sq.Document()
    depths = np.array([1.0, 1.5, 2.0, 2.5], np.float32)
    values = np.array([3.0, np.nan, 5.0, np.nan], np.float32)
    doc.add_line("X", depths, values, units="API")
    path = tmp_path / "x.stv"
    doc.save(str(path))
    again = sq.Document.open(str(path))
    assert same_floats(again.values("X"), values)
    # Stored as the program's null value, as every other reader expects.
    dumped = json.loads(cli("dump", path, "--trace", 0, "--json").stdout)
    assert dumped["values"][1] == pytest.approx(sq.NULL_VALUE) and dumped["values"][3] == pytest.approx(sq.NULL_VALUE)
    assert dumped["values"][0] == 3.0
    with pytest.warns(sq.StrataquillWarning, match="not in depth order"):
        doc.add_line("Y", [2.0, 1.0], [5.0, 4.0])  # sorted by depth, with a word
    assert doc.depths("Y").tolist() == [1.0, 2.0] and doc.values("Y").tolist() == [4.0, 5.0]
    with pytest.raises(ValueError):
        doc.add_line("Y", [1.0, 2.0], [0.0])


def test_a_method_gives_the_same_file_as_the_command_line(example_stv, tmp_path):
    by_cli = tmp_path / "cli.stv"
    cli("run", "filter", example_stv, "--set", "Select Trace=Gamma", "--set",
        "Enter number of points in half filter=3", "-o", by_cli)
    doc = sq.Document.open(example_stv)
    answer = doc.run("filter", FILTER)
    assert answer["ok"] and answer["changed"] == ["Gamma"] and answer["method"] == "filter"
    by_module = tmp_path / "module.stv"
    doc.save(str(by_module))
    assert read_bytes(by_module) == read_bytes(by_cli)


def test_refusals_and_bad_keys_raise(example_stv):
    doc = sq.Document.open(example_stv)
    before = doc.values("Gamma")
    with pytest.raises(sq.MethodRefused) as refused:
        doc.run("formula-log", {"Formula": "{gamma}", "New Log Name": "X"})
    assert isinstance(refused.value, ValueError)
    assert refused.value.messages == ["Error: Specified trace in formula not found in document."]
    with pytest.raises(KeyError, match="Points"):
        doc.run("filter", {"Select Trace": "Gamma", "Points": 3})
    with pytest.raises(KeyError):
        doc.run("no-such-method", {})
    with pytest.raises(ValueError):
        doc.run("filter", {"Select Trace": "No Such Trace"})
    with pytest.raises(TypeError):
        doc.run("filter", {"Select Trace": ["Gamma"]})
    assert same_floats(doc.values("Gamma"), before)
    assert "X" not in doc.trace_names


def test_a_recipe_refused_at_step_two_leaves_the_document_as_it_was(example_stv, tmp_path):
    doc = sq.Document.open(example_stv)
    path = tmp_path / "before.stv"
    doc.save(str(path))
    bad = [RECIPE[0], {"method": "formula-log", "params": {"Formula": "{gamma}", "New Log Name": "X"}}]
    with pytest.raises(sq.MethodRefused) as refused:
        doc.run_recipe(bad)
    assert refused.value.step == 2
    assert str(refused.value) == "step 2 (formula-log): Error: Specified trace in formula not found in document."
    after = tmp_path / "after.stv"
    doc.save(str(after))
    assert read_bytes(after) == read_bytes(path)
    with pytest.raises(KeyError, match="step 2"):
        doc.run_recipe([RECIPE[0], {"method": "nope"}])


def test_a_recipe_gives_the_same_file_as_the_command_line(example_stv, tmp_path):
    recipe = tmp_path / "r.json"
    recipe.write_text(json.dumps(RECIPE))
    by_cli = tmp_path / "cli.stv"
    cli("recipe", recipe, example_stv, "-o", by_cli)
    doc = sq.Document.open(example_stv)
    steps = doc.run_recipe(str(recipe))
    assert [s["method"] for s in steps] == ["filter", "formula-log"] and steps[1]["added"] == ["Vsh"]
    by_module = tmp_path / "module.stv"
    doc.save(str(by_module))
    assert read_bytes(by_module) == read_bytes(by_cli)


def test_methods_help_and_pandas(example_stv):
    names = [m["name"] for m in sq.methods()]
    assert "filter" in names and names == sorted(names)
    # The same description as the command line's, through the same core function.
    help = sq.method_help("Filter")
    assert help == json.loads(cli("run", "filter", "--help", "--json").stdout)
    assert [(p["id"], p["label"]) for p in help["params"]] == [
        ("trace", "Select Trace"), ("half_width", "Enter number of points in half filter")]
    doc = sq.Document.open(example_stv)
    frame = doc.to_pandas()
    line = [t for t in doc.traces if t["kind"] == "line"]
    assert list(frame.columns) == [t["name"] for t in line]
    gamma = frame["Gamma"].dropna()
    assert np.allclose(gamma.index.to_numpy(), doc.depths("Gamma")[~np.isnan(doc.values("Gamma"))])
    assert doc.__doc__ and sq.Document.run.__doc__ and "NaN" in sq.Document.values.__doc__


def test_image_traces_come_with_their_axis():
    doc = sq.import_raw(os.path.join(os.environ["SQ_SOURCE_DIR"], "examples", "synthetic-fws.rd"))
    sonic = [t for t in doc.traces if t["kind"] == "sonic"]
    assert sonic
    image = doc.image(sonic[0]["name"])
    rows, cols = image["data"].shape
    assert rows == sonic[0]["samples"] == len(image["depths"]) and cols == len(image["axis"]) > 1
    assert image["data"].dtype == np.uint16 and image["axis_name"] == "time (microseconds)"
    assert np.all(np.diff(image["axis"]) > 0)


def test_the_interpreter_runs_on_while_a_method_runs():
    doc = sq.Document()
    n = 2_000_000
    depths = np.arange(n, dtype=np.float64) * 0.01
    doc.add_line("G", depths.astype(np.float32), np.sin(depths).astype(np.float32))
    before = doc.values("G")
    answers, saw_busy = [], []
    worker = threading.Thread(target=lambda: answers.append(
        doc.run("filter", {"Select Trace": "G", "Enter number of points in half filter": 25})))
    worker.start()
    while worker.is_alive():
        try:
            len(doc.trace_names)
        except RuntimeError as e:  # only while the run holds the document without the lock
            saw_busy.append(str(e))
    worker.join()
    assert answers and answers[0]["changed"] == ["G"]
    assert saw_busy and "busy" in saw_busy[0]
    assert not same_floats(doc.values("G"), before)
