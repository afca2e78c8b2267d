"""export_las and export_text with the command line's choices (curves, NULL value, row order,
resample step), used as a pandas user would use them."""
import io

import numpy as np
import pandas as pd
import pytest

import strataquill as sq
from conftest import EXAMPLE_STV, cli, read_bytes


def small_doc():
    """GR and RES on 1..5 m, RES with a missing value at 3 m; an image-free document."""
    doc = sq.Document()
    doc.add_line("GR", [1.0, 2.0, 3.0, 4.0, 5.0], [10.0, 20.5, 30.0, 40.25, 50.0], units="API")
    doc.add_line("RES", [1.0, 2.0, 3.0, 4.0, 5.0], [1.5, 2.0, np.nan, 8.0, 16.0], units="OHMM")
    doc.borehole_id = "W-1"  # the LAS file's WELL, whatever the document's title
    return doc


def las_rows(path):
    """The ~A section of a LAS file as a frame named by the ~C section's mnemonics."""
    text = open(path, encoding="ascii").read()
    curves = text.split("\n~C", 1)[1].split("\n~", 1)[0].splitlines()[1:]
    names = [line.split(".", 1)[0].strip() for line in curves if line.strip() and not line.startswith("#")]
    data = text.split("\n~A", 1)[1].split("\n", 1)[1]
    return pd.read_csv(io.StringIO(data), sep=r"\s+", header=None, names=names)


# (options, the same options on the command line)
SAME_AS_THE_COMMAND_LINE = [
    ({}, []),
    ({"curves": ["RES", "GR"]}, ["--curves", "RES,GR"]),
    ({"curves": "gr"}, ["--curves", "GR"]),                       # found as doc["gr"] finds it
    ({"null": -999.25}, ["--null", "-999.25"]),
    ({"null": np.float32(-1.5)}, ["--null", "-1.5"]),
    ({"order": "down"}, ["--order", "down"]),
    ({"order": "up"}, ["--order", "up"]),
    ({"step": 0.5}, ["--step", "0.5"]),
    ({"step": np.int64(2), "order": "down", "curves": ["GR"], "null": -1},
     ["--step", "2", "--order", "down", "--curves", "GR", "--null", "-1"]),
]


@pytest.mark.parametrize("fmt", ["las", "text"])
@pytest.mark.parametrize("options, flags", SAME_AS_THE_COMMAND_LINE)
def test_the_options_write_what_the_command_line_writes(fmt, options, flags, tmp_path):
    doc = small_doc()
    doc.save(tmp_path / "d.stv")
    getattr(doc, "export_" + fmt)(tmp_path / "py.out", **options)
    cli("export", fmt, tmp_path / "d.stv", "-o", tmp_path / "cli.out", *flags)
    assert read_bytes(tmp_path / "py.out") == read_bytes(tmp_path / "cli.out")


def test_a_text_table_read_back_with_pandas(tmp_path):
    doc = small_doc()
    doc.export_text(tmp_path / "t.txt", curves=["RES"], order="up", null=-999.25)
    table = pd.read_csv(tmp_path / "t.txt", sep=r"\s+", skiprows=[1], na_values=[-999.25])
    assert list(table.columns) == ["Depth", "RES"]
    assert table["Depth"].tolist() == [5.0, 4.0, 3.0, 2.0, 1.0]
    assert np.array_equal(table["RES"].to_numpy(), doc["RES"].values[::-1], equal_nan=True)


def test_a_las_file_read_back_as_lasio_reads_it(tmp_path):
    doc = small_doc()
    doc.export_las(tmp_path / "o.las", curves=["RES", "GR"], null=-999.25, order="down")
    text = (tmp_path / "o.las").read_text()
    assert "NULL." in text and "-999.25" in text.split("NULL.", 1)[1].split("\n", 1)[0]
    rows = las_rows(tmp_path / "o.las")
    assert list(rows.columns) == ["DEPT", "RES", "GR"]
    assert rows["DEPT"].tolist() == [1.0, 2.0, 3.0, 4.0, 5.0]
    assert rows["RES"].tolist() == [1.5, 2.0, -999.25, 8.0, 16.0]
    back = sq.import_las(tmp_path / "o.las")
    assert back.trace_names == ["RES", "GR"]
    assert np.array_equal(back["RES"].values, doc["RES"].values, equal_nan=True)
    assert np.array_equal(back["GR"].values, doc["GR"].values)


def test_a_resampled_export_is_a_regular_grid(tmp_path):
    doc = small_doc()
    doc.export_text(tmp_path / "t.txt", step=0.25, curves="GR")
    table = pd.read_csv(tmp_path / "t.txt", sep=r"\s+", skiprows=[1])
    assert np.allclose(np.diff(table["Depth"]), 0.25)
    assert table["Depth"].iloc[0] == 1.0 and table["Depth"].iloc[-1] == 5.0
    assert table.loc[table["Depth"] == 1.5, "GR"].item() == pytest.approx(15.25)


def test_a_value_equal_to_the_null_value_is_a_warning(tmp_path):
    doc = small_doc()
    with pytest.warns(sq.StrataquillWarning, match="1 value equals the NULL value 20.5 and will read back as missing"):
        doc.export_las(tmp_path / "o.las", null=20.5)
    assert (tmp_path / "o.las").exists()


def other_trace():
    return small_doc()["GR"]


# (options, the exception, a text it names)
BAD_OPTIONS = [
    ({"curves": []}, ValueError, "at least one trace name"),
    ({"curves": "NOPE"}, KeyError, "no line trace named \"NOPE\""),
    ({"curves": ["GR", "NOPE"]}, KeyError, "NOPE"),
    ({"curves": 5}, TypeError, "curves must be a trace name"),
    ({"curves": b"GR"}, TypeError, "curves must be a trace name"),
    ({"curves": [5]}, TypeError, "must hold trace names"),
    ({"curves": other_trace()}, ValueError, "of another document"),
    ({"null": float("nan")}, ValueError, "NULL value must be a finite number"),
    ({"null": float("inf")}, ValueError, "NULL value must be a finite number"),
    ({"null": 1e39}, ValueError, "within a float's range"),
    ({"null": "-999.25"}, TypeError, "null must be a number"),
    ({"null": True}, TypeError, "null must be a number"),
    ({"order": "sideways"}, ValueError, "order must be \"up\""),
    ({"order": "UP "}, ValueError, "order must be \"up\""),
    ({"order": 1}, TypeError, "order must be"),
    ({"step": 0}, ValueError, "step must be a number above 0"),
    ({"step": -0.5}, ValueError, "step must be a number above 0"),
    ({"step": float("nan")}, ValueError, "step must be a number above 0"),
    ({"step": float("inf")}, ValueError, "resample step must be a number above 0"),
    ({"step": 1e-60}, ValueError, "resample step must be a number above 0"),
    ({"step": "0.5"}, TypeError, "step must be a number"),
]


@pytest.mark.parametrize("fmt", ["las", "text"])
@pytest.mark.parametrize("options, error, text", BAD_OPTIONS)
def test_options_that_cannot_be_used(fmt, options, error, text, tmp_path):
    with pytest.raises(error, match=text):
        getattr(small_doc(), "export_" + fmt)(tmp_path / "o.out", **options)
    assert not (tmp_path / "o.out").exists()


def test_only_line_traces_are_exported(tmp_path):
    doc = sq.Document.open(EXAMPLE_STV)
    image = next(t for t in doc.traces if t.kind != "line")
    with pytest.raises(ValueError, match="only line traces are exported"):
        doc.export_las(tmp_path / "o.las", curves=[image])
    with pytest.raises(KeyError, match="no line trace named"):
        doc.export_las(tmp_path / "o.las", curves=[image.name])
    line = next(t for t in doc.traces if t.kind == "line")
    doc.export_las(tmp_path / "o.las", curves=[line])
    assert len(sq.import_las(tmp_path / "o.las").trace_names) == 1


def test_the_options_are_keyword_only_and_yes_stays_second(tmp_path):
    doc = small_doc()
    with pytest.raises(TypeError):
        doc.export_las(tmp_path / "o.las", False, ["GR"])
    doc.export_las(tmp_path / "o.las", True, curves=["GR"])
    assert sq.import_las(tmp_path / "o.las").trace_names == ["GR"]
