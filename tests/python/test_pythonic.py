"""Trace objects, names, frames both ways, paths, numbers, errors and warnings."""
import os
import pickle
import warnings
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import strataquill as sq
from conftest import read_bytes

FILTER1 = "Enter number of points in half filter"


def doc_with(names, unit="m"):
    """A document with one line trace per name; trace i holds the values i*10 + 0..4."""
    doc = sq.Document()
    for i, name in enumerate(names):
        doc.add_line(name, [1.0, 2.0, 3.0, 4.0, 5.0], [i * 10.0 + k for k in (0, 5, 0, 5, 0)], depth_unit=unit)
    return doc


def las_file(path, unit, depths, curves):
    """A LAS 2.0 file: DEPT in `unit` and the given curves {name: (unit, values)}."""
    lines = ["~V", "VERS. 2.0 :", "WRAP. NO :", "~W",
             "STRT.%s %s :" % (unit, depths[0]), "STOP.%s %s :" % (unit, depths[-1]), "STEP.%s 0 :" % unit,
             "NULL. -999.25 :", "WELL. W-1 : WELL", "COMP. ACME : COMPANY", "~C", "DEPT.%s : DEPTH" % unit]
    lines += ["%s.%s : %s curve" % (name, u, name) for name, (u, _v) in curves.items()]
    lines.append("~A")
    for i, d in enumerate(depths):
        lines.append(" ".join([repr(d)] + [repr(v[i]) for _u, v in curves.values()]))
    path.write_text("\n".join(lines) + "\n")
    return path


# name lookup: (traces, key, the index it finds or the exception and a text it names)
LOOKUPS = [
    (["GR"], "GR", 0),
    (["GR"], "gr", 0),
    (["GR", "gr"], "gr", 1),                           # the exact name comes first
    (["GR", "gr"], "GR", 0),
    (["GR", "Gr"], "gR", (KeyError, "\"GR\", \"Gr\"")),  # ambiguous: both named
    (["NPHI", "X", "NPHI"], "NPHI", 2),                # a repeated name: the last trace of it
    (["NPHI", "X", "NPHI"], "nphi", 2),
    (["A"], "B", (KeyError, "no trace named \"B\"")),
    (["A", "B"], -1, 1),
    (["A", "B"], np.int64(1), 1),
    (["A"], 5, (IndexError, "out of range")),
    (["A"], 2 ** 70, (IndexError, "out of range")),
    (["A"], 1.5, (TypeError, "float")),
]


@pytest.mark.parametrize("names, key, expected", LOOKUPS)
def test_a_name_finds_the_same_trace_in_every_call(names, key, expected):
    doc = doc_with(names)
    if isinstance(expected, tuple):
        error, text = expected
        for call in (lambda: doc[key], lambda: doc.values(key), lambda: doc.depths(key), lambda: doc.units(key)):
            with pytest.raises(error, match=None) as e:
                call()
            assert text in str(e.value)
        if isinstance(key, str):
            assert key not in doc
        return
    trace = doc[key]
    assert trace.index == expected and trace == doc.traces[expected]
    assert np.array_equal(doc.values(key), trace.values) and trace.values[1] == expected * 10 + 5
    if isinstance(key, str):
        assert key in doc
        # The frame's column of that name is the same trace.
        assert np.array_equal(doc.to_pandas()[trace.name].to_numpy(), trace.values)
        # And a method given the name works on it.
        before = {t.index: t.values for t in doc.traces}
        answer = doc.run("filter", {"Select Trace": key, FILTER1: 1})
        changed = [t.index for t in doc.traces if not np.array_equal(t.values, before[t.index])]
        assert changed == [expected] and answer["changed"] == [trace.name]


def test_a_method_names_the_candidates_of_an_ambiguous_name():
    doc = doc_with(["GR", "Gr"])
    with pytest.raises(ValueError, match="\"GR\", \"Gr\""):
        doc.run("filter", {"Select Trace": "gr", FILTER1: 1})


def test_a_trace_object_of_the_shipped_las_example(example_las):
    doc = sq.import_las(Path(example_las))
    gamma = doc["Gamma"]
    assert (gamma.name, gamma.units, gamma.kind, gamma.track) == ("GAMMA", "API", "line", 0)
    assert gamma.description == "Gamma" and doc.well["STRT"].value == "305.000" and doc.well["strt"].unit == "M"
    assert gamma.depths.dtype == np.float64 and gamma.values.dtype == np.float64
    assert gamma.to_numpy(np.float32).dtype == np.float32
    # The file's numbers, as written there: 305.000 and 40.0000 in the first row.
    assert gamma.depths[0] == 5.0 and gamma.depths[-1] == 305.0 and 305.0 in doc.to_pandas().index
    assert gamma.values[-1] == 40.0
    assert len(gamma) == gamma.samples == len(gamma.values)
    assert repr(gamma) == "<strataquill.Trace 'GAMMA' (line, 'API', %d samples, 5-305 m, track 0)>" % len(gamma)
    assert repr(doc) == "<strataquill.Document 'synthetic-borehole': 5 traces (5 line), 5-305 m>"
    assert [t.name for t in doc] == doc.trace_names and doc.traces[0]["name"] == "GAMMA"
    series = gamma.to_series()
    assert series.index.name == "DEPT" and series.loc[305.0] == 40.0
    sonic = sq.import_raw(os.path.join(os.environ["SQ_SOURCE_DIR"], "examples", "synthetic-fws.rd"))
    wave = next(t for t in sonic if t.kind == "sonic")
    with pytest.raises(TypeError, match="line traces"):
        wave.values


# (depth unit, depths as a user types them): read back exactly
TYPED_DEPTHS = [
    ("ft", [1.0e-3, 0.1, 5963.0, 5963.5, 12345.6]),
    ("m", [1.0e-3, 0.1, 5.1, 305.0, 2999.9]),
    ("s", [0.5, 61.7, 3600.25]),
]


@pytest.mark.parametrize("unit, depths", TYPED_DEPTHS)
def test_depths_come_back_as_typed(unit, depths, tmp_path):
    doc = sq.Document()
    doc.add_line("X", depths, np.arange(len(depths)), depth_unit=unit)
    assert doc.depth_unit == unit
    assert doc.depths("X").tolist() == depths
    frame = doc.to_pandas()
    assert frame.index.dtype == np.float64 and frame.loc[depths[0], "X"] == 0.0
    if unit in ("ft", "m"):
        # The LAS import stores them alike.
        doc2 = sq.import_las(las_file(tmp_path / "d.las", unit.upper(), depths, {"V": ("", list(range(len(depths))))}))
        assert doc2.depths("V").tolist() == depths


def test_values_come_back_as_typed_and_as_stored_on_request():
    doc = sq.Document()
    doc.add_line("X", [1, 2, 3, 4], [123.45, np.nan, 0.1, np.float32(2.7)])
    values = doc.values("X")
    assert values.dtype == np.float64 and values[0] == 123.45 and np.isnan(values[1]) and values[2] == 0.1
    assert values[3] == 2.7
    f32 = doc.values("X", dtype=np.float32)
    assert f32.dtype == np.float32 and f32[0] == np.float32(123.45)
    with pytest.raises(ValueError, match="float64 or float32"):
        doc.values("X", dtype=np.int32)


def test_the_frame_of_a_document(example_las):
    doc = sq.import_las(example_las)
    frame = doc.to_pandas()
    assert frame.index.name == "DEPT" and frame.index.dtype == np.float64
    assert all(frame[c].dtype == np.float64 for c in frame.columns)
    assert frame.attrs["units"]["GAMMA"] == "API" and frame.attrs["depth_unit"] == "m"
    assert frame.loc[304.9, "GAMMA"] == 42.0 and frame.loc[305.0, "RESISTIVITY"] == 157.351


def test_repeated_names_in_a_frame():
    frame = doc_with(["NPHI", "X", "NPHI"]).to_pandas()
    assert list(frame.columns) == ["NPHI (0)", "X", "NPHI"]
    assert frame["NPHI"].iloc[1] == 25.0 and frame["NPHI (0)"].iloc[1] == 5.0


@pytest.mark.parametrize("source", ["example", "feet"])
def test_las_to_frame_to_document_to_las_keeps_every_value(source, example_las, tmp_path):
    path = example_las if source == "example" else las_file(
        tmp_path / "feet.las", "F", [5963.0, 5963.5, 5964.0, 5964.5],
        {"GR": ("GAPI", [12.5, -999.25, 80.125, 7.0]), "RT": ("OHMM", [1.5, 2.0, 2.5, 3.0])})
    doc = sq.import_las(path)
    frame = doc.to_pandas()
    again = sq.from_pandas(frame, borehole_id="copy")
    assert again.depth_unit == doc.depth_unit and again.borehole_id == "copy"
    out = tmp_path / "copy.las"
    again.export_las(out)
    back = sq.import_las(out)
    for t in doc:
        assert np.array_equal(back.depths(t.name), t.depths), t.name
        assert np.array_equal(back.values(t.name, np.float32), t.to_numpy(np.float32), equal_nan=True), t.name
        assert back.units(t.name) == t.units


def test_a_frame_in_any_order_becomes_a_sorted_document():
    frame = pd.DataFrame({"GR": [3.0, 1.0, np.nan, 2.0], "RHOB": [2.3, 2.1, 2.2, 2.25]},
                         index=pd.Index([300.5, 100.0, 200.25, 100.0], name="DEPT"))
    frame.attrs["units"] = {"GR": "API"}
    with pytest.warns(sq.StrataquillWarning) as said:
        doc = sq.Document.from_pandas(frame, depth_unit="ft")
    texts = [str(w.message) for w in said]
    assert texts == ["3 rows were not in depth order and were sorted",
                     "1 rows repeat a depth; the first row of each depth was kept"]
    assert doc.depth_unit == "ft" and doc.units("GR") == "API" and doc.units("RHOB") == ""
    assert doc.depths("GR").tolist() == [100.0, 200.25, 300.5]
    assert doc.values("GR")[0] == 1.0 and np.isnan(doc.values("GR")[1]) and doc.values("RHOB")[2] == 2.3
    assert sq.from_pandas(frame["GR"].sort_index().iloc[1:]).trace_names == ["GR"]  # a Series


FRAME_FAULTS = [
    (pd.DataFrame({"A": [1.0, 2.0]}, index=[1.0, np.inf]), ValueError, "not finite"),
    (pd.DataFrame({"A": [1.0, 2.0]}, index=[1.0, np.nan]), ValueError, "not finite"),
    (pd.DataFrame({"A": ["x", "y"]}, index=[1.0, 2.0]), TypeError, "'A' does not hold numbers"),
    (pd.DataFrame({"A": [1.0, 2.0]}, index=["a", "b"]), TypeError, "index must hold depths"),
    ([1, 2], TypeError, "DataFrame or Series"),
]


@pytest.mark.parametrize("frame, error, text", FRAME_FAULTS)
def test_a_frame_that_cannot_be_a_document(frame, error, text):
    with pytest.raises(error, match=text):
        sq.from_pandas(frame)


# add_line: (arguments, the exception and a text it names, or None when it is taken)
ADD_LINE = [
    (dict(depths=[1.0, np.inf], values=[1, 2]), ValueError, "depth 1 is inf"),
    (dict(depths=[np.nan, 1.0], values=[1, 2]), ValueError, "depth 0 is nan"),
    (dict(depths=[1.0, 1e300], values=[1, 2]), ValueError, "beyond a float"),
    (dict(depths=[1.0, 2.0], values=[1, 2], track=99), ValueError, "track must be 0, 1, 2 or 3"),
    (dict(depths=[1.0, 2.0], values=[1, 2], track=-1), ValueError, "track must be"),
    (dict(depths=[1.0, 2.0], values=[1]), ValueError, "differ in length"),
    (dict(depths=[[1.0, 2.0]], values=[[1, 2]]), ValueError, "1-D"),
    (dict(depths="12", values=[1, 2]), TypeError, "array of numbers"),
    (dict(depths=[1.0, 2.0], values=[1, 2], depth_unit="furlong"), ValueError, "unknown depth_unit"),
    (dict(depths=[1.0, 2.0], values=[1, 2], track=np.int64(3)), None, None),
    (dict(depths=[np.float32(2.0), np.int64(1)], values=[np.float32(1), 2]), None, None),
]


@pytest.mark.parametrize("arguments, error, text", ADD_LINE)
def test_add_line_takes_arrays_and_refuses_what_cannot_be_stored(arguments, error, text):
    doc = sq.Document()
    if error is None:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", sq.StrataquillWarning)
            doc.add_line("X", **arguments)
        assert doc["X"].track == int(arguments.get("track", 0))
        assert doc.depths("X").tolist() == [1.0, 2.0]
        return
    with pytest.raises(error, match=text):
        doc.add_line("X", **arguments)
    assert len(doc) == 0


def test_add_line_stores_an_infinite_value_as_missing_with_a_warning():
    doc = sq.Document()
    with pytest.warns(sq.StrataquillWarning, match="1 values that are not finite"):
        doc.add_line("X", [1.0, 2.0], [np.inf, 1.0])
    assert np.isnan(doc.values("X")[0])


# Every call that takes a path takes str, bytes and Path, and refuses NUL in it.
PATH_CALLS = [
    ("open", lambda doc, p: sq.open(p)),
    ("Document.open", lambda doc, p: sq.Document.open(p)),
    ("import_las", lambda doc, p: sq.import_las(p)),
    ("save", lambda doc, p: doc.save(p)),
    ("export_las", lambda doc, p: doc.export_las(p)),
    ("export_text", lambda doc, p: doc.export_text(p)),
]


@pytest.mark.parametrize("name, call", PATH_CALLS, ids=[c[0] for c in PATH_CALLS])
def test_paths_of_every_kind(name, call, example_las, tmp_path):
    doc = sq.import_las(example_las)
    target = tmp_path / "f.las"
    if name in ("open", "Document.open", "import_las"):
        target.write_bytes(read_bytes(example_las))
    for p in (target, str(target), os.fsencode(target)):
        call(doc, p)
    with pytest.raises(ValueError, match="NUL"):
        call(doc, str(target) + "\0x")
    with pytest.raises(TypeError, match="os.PathLike"):
        call(doc, 42)


def test_with_open_and_pickle(example_stv, tmp_path):
    with sq.open(Path(example_stv)) as doc:
        doc.borehole_id = "BH-7"
        copy = pickle.loads(pickle.dumps(doc))
    assert copy.title == doc.title and copy.borehole_id == "BH-7"
    doc.save(tmp_path / "a.stv")
    copy.save(tmp_path / "b.stv")
    assert read_bytes(tmp_path / "a.stv") == read_bytes(tmp_path / "b.stv")
    with pytest.raises(ValueError, match="not a pickled Document"):
        pickle.loads(pickle.dumps(doc).replace(b"Strataquill Document", b"Strataquill Dokument"))


def test_numpy_numbers_are_numbers(example_stv):
    by_int, by_numpy = sq.Document.open(example_stv), sq.Document.open(example_stv)
    by_int.run("filter", {"Select Trace": "Gamma", FILTER1: 3})
    by_numpy.run("filter", {"Select Trace": "Gamma", FILTER1: np.int64(3)})
    assert np.array_equal(by_int.values("Gamma"), by_numpy.values("Gamma"), equal_nan=True)
    a, b = sq.Document.open(example_stv), sq.Document.open(example_stv)
    a.run("depth-shift", {"Select Trace": "Gamma", "Enter amount to depth shift trace": 0.1})
    b.run("depth-shift", {"Select Trace": "Gamma", "Enter amount to depth shift trace": np.float32(0.1)})
    assert np.array_equal(a.depths("Gamma"), b.depths("Gamma"))
    c = sq.Document.open(example_stv)
    c.run_recipe([{"method": "depth-shift",
                   "params": {"Select Trace": "Gamma", "Enter amount to depth shift trace": np.float32(0.1)}}])
    assert np.array_equal(a.depths("Gamma"), c.depths("Gamma"))


# (call, the exception, a text it names)
CLEAR_ERRORS = [
    (lambda d: d.values(2 ** 70), IndexError, "out of range"),
    (lambda d: d.run("filter", {"Select Trace": "Gamma"}, index=2 ** 70), IndexError, "index must be"),
    (lambda d: d.run("filter", {"Select Trace": "Gamma"}, index=-2), IndexError, "index must be"),
    (lambda d: d.run("filter", 5), TypeError, "params must be a dict"),
    (lambda d: d.run("filter", {1: 2}), TypeError, "keys must be str"),
    (lambda d: d.run("filter", {"Select Trace": object()}), TypeError, "must be a str, int, float or bool"),
    (lambda d: d["Gamma"]["colour"], KeyError, "no field"),
]


@pytest.mark.parametrize("call, error, text", CLEAR_ERRORS)
def test_clear_errors(call, error, text, example_stv):
    with pytest.raises(error, match=text):
        call(sq.Document.open(example_stv))


def test_keyword_arguments_and_a_dict_give_the_same_run(example_stv, tmp_path):
    by_dict, by_keywords = sq.Document.open(example_stv), sq.Document.open(example_stv)
    by_dict.run("formula-log", {"Formula": "{Gamma}/150", "New Log Name": "Vsh"})
    by_keywords.run("formula-log", {"Formula": "{Gamma}/150"}, **{"New Log Name": "Vsh"})
    assert np.array_equal(by_dict.values("Vsh"), by_keywords.values("Vsh"), equal_nan=True)
    assert "filter" in sq.Document.run.__doc__ and FILTER1 in sq.Document.run.__doc__


def test_a_question_answered_no_hints_at_yes(tmp_path):
    doc = sq.Document()
    doc.add_line("G", [0.0, 0.01, 0.02], [1.0, 2.0, 3.0])
    ramp = {"Log to create or change": "Ramp", "Begining depth": 0, "Ending depth": 20000}
    with pytest.raises((sq.MethodRefused, sq.MethodFailed), match="yes=True"):
        doc.run("create-log", ramp)
    assert doc.trace_names == ["G"]
    with pytest.warns(sq.StrataquillWarning, match=r"Add them anyway\? \[Yes\]$"):  # as the command line says it
        assert doc.run("create-log", ramp, yes=True)["added"] == ["Ramp"]


def test_messages_are_warnings(tmp_path):
    path = tmp_path / "w.las"
    las_file(path, "M", [1.0, 2.0, 3.0], {"GR": ("API", [1.0, 2.0, 3.0])})
    text = path.read_text().replace("3.0 3.0\n", "3.0 3.0 7.0\n")
    path.write_text(text)
    with pytest.warns(sq.StrataquillWarning) as said:
        doc = sq.import_las(path)
    assert issubclass(sq.StrataquillWarning, UserWarning)
    assert [str(w.message) for w in said] == [
        "Warning: 1 data line holds more values than there are curves; the values after the last curve were skipped."]
    assert doc.values("GR").tolist() == [1.0, 2.0, 3.0]


def test_the_type_stubs_name_every_public_name():
    import ast

    folder = os.path.dirname(sq.__file__)
    assert os.path.exists(os.path.join(folder, "py.typed"))
    with open(os.path.join(folder, "__init__.pyi"), encoding="utf-8") as f:
        tree = ast.parse(f.read())
    top = {node.name for node in tree.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    top |= {t.id for node in tree.body if isinstance(node, ast.AnnAssign) for t in [node.target]}
    assert set(sq.__all__) <= top
    for cls in (sq.Document, sq.Trace):
        stub = next(node for node in tree.body if isinstance(node, ast.ClassDef) and node.name == cls.__name__)
        named = {n.name for n in stub.body if isinstance(n, ast.FunctionDef)}
        named |= {n.target.id for n in stub.body if isinstance(n, ast.AnnAssign)}
        public = {n for n in dir(cls) if not n.startswith("_")}
        assert public <= named, public - named


def test_a_name_stored_in_another_code_page_reaches_python_escaped(tmp_path):
    doc = sq.Document()
    doc.add_line("Tq", [1.0, 2.0], [1.0, 2.0], units="uq")
    doc.save(tmp_path / "a.stv")
    data = read_bytes(tmp_path / "a.stv")
    assert data.count(b"Tq") == 1 and data.count(b"uq") == 1
    (tmp_path / "b.stv").write_bytes(data.replace(b"Tq", b"T\xb0").replace(b"uq", b"\xb0C"))
    old = sq.open(tmp_path / "b.stv")
    assert old.trace_names == ["T\\xb0"] and old[0].units == "\\xb0C"
    assert list(old.to_pandas().columns) == ["T\\xb0"] and repr(old[0]).startswith(r"<strataquill.Trace 'T\\xb0'")


def test_the_well_header_survives_save_and_reopen(example_las, tmp_path):
    doc = sq.import_las(example_las)
    saved = tmp_path / "kept.stv"
    doc.save(saved)
    again = sq.Document.open(saved)
    assert [(i.mnemonic, i.value) for i in again.well.values()] == [(i.mnemonic, i.value) for i in doc.well.values()]
    assert again["Gamma"].description == doc["Gamma"].description == "Gamma"
    assert dict(again.parameters) == dict(doc.parameters)
