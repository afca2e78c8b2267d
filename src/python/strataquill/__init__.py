"""Strataquill for Python: the documents, traces and interpretation methods of the
borehole geophysics program, without a window.

A document holds the logs of one borehole. Open or import one, read its traces as
NumPy arrays or a pandas frame, run the program's methods on it with the command
line's keys, and save or export it::

    import strataquill as sq
    with sq.open("well.las") as doc:           # a LAS file, or a document (.stv)
        gr = doc["GR"]                          # a Trace: exact name, else case-blind
        gr.depths, gr.values                    # float64, NaN where missing
        doc.run("filter", trace="GR", half_width=3)
        frame = doc.to_pandas()                 # float64 columns, indexed by DEPT
        doc.save("well.stv")
    doc2 = sq.from_pandas(frame, depth_unit="m", borehole_id="W-2")

Methods: strataquill.methods() lists them, strataquill.method_help(name) gives their
parameters' ids, labels, ranges and choices (as `strataquill-cli run NAME --help --json`); help(Document.run)
lists every method's keys. A method's answer is the same, bit for bit, through the
program's dialog, the command line, this module and a batch task.

Many boreholes: strataquill.batch(recipe, inputs, outdir, client=None) runs one
recipe over many documents or LAS files, one task per borehole, on a
dask.distributed.Client when given, else on local processes (see strataquill.batch).

Messages: what the command line prints to standard error (an import's warnings, a
method's notes) is raised as a warning of the category StrataquillWarning.

Missing values: the program marks a missing sample with the null value -9999.99
(NULL_VALUE); this module gives NaN for it and takes NaN as it.
"""
import builtins
import collections.abc
import errno
import json
import os

from ._strataquill import (  # noqa: F401  (the public names of the package)
    NULL_VALUE,
    Document,
    MethodFailed,
    MethodRefused,
    StrataquillWarning,
    Trace,
    import_clp,
    import_las,
    import_raw,
    import_text,
    method_help,
    methods,
    parse_recipe,
    set_repository,
)

__all__ = [
    "Document", "Trace", "WellItem", "MethodRefused", "MethodFailed", "StrataquillWarning", "NULL_VALUE", "methods",
    "method_help", "set_repository", "import_las", "import_text", "import_raw", "import_clp", "open",
    "from_pandas", "load_recipe", "recipe_json", "batch",
]


def open(path):  # noqa: A001  (the module's own open: a document)
    """Opens a document file (.stv) or imports a LAS file (.las) into a new Document;
    usable as `with strataquill.open(path) as doc:`."""
    return Document.open(path)


def _json_value(value):
    """NumPy's numbers and paths in a recipe, as run() takes them: a float32 by its
    shortest text, the others by their Python value."""
    if isinstance(value, os.PathLike):
        return os.fsdecode(value)
    if type(value).__module__ == "numpy" and hasattr(value, "item"):
        if getattr(value, "dtype", None) is not None and value.dtype.kind == "f" and value.dtype.itemsize < 8:
            return float(str(value))
        return value.item()
    raise TypeError("a recipe value must be a str, int, float or bool, not %s" % type(value).__name__)


def recipe_json(recipe):
    """A recipe as its JSON text. recipe: a list of {"method": name, "params": {key: value}},
    the path of a recipe file (a path object, or a str naming a file that exists), or
    JSON text (any other str starting with "[", as a recipe's text does). A file is
    read even when its name starts with "[" ("[v2] chain.json")."""
    if isinstance(recipe, (list, tuple)):
        return json.dumps(list(recipe), default=_json_value)
    if isinstance(recipe, str) and recipe.lstrip().startswith("[") and not os.path.lexists(recipe):
        return recipe
    if isinstance(recipe, (str, os.PathLike)):
        # A pipe or a device would be read without end: a recipe is a file.
        if not os.path.isfile(recipe):
            missing = not os.path.exists(recipe)
            raise OSError(errno.ENOENT if missing else errno.EINVAL, "cannot read the recipe %r: %s" % (
                os.fspath(recipe), "no such file" if missing else "not a regular file"))
        with builtins.open(os.fspath(recipe), encoding="utf-8") as f:
            return f.read()
    raise TypeError("a recipe is a list of steps, its JSON text or the path of its file")


def load_recipe(recipe):
    """Reads a recipe (a list of steps, JSON text or a file path) into a list of
    {"method": name, "params": {key: text}}; ValueError naming the step when malformed."""
    return parse_recipe(recipe_json(recipe))


def _run_recipe(self, recipe, yes=False):
    """Runs a recipe on the document: its steps in order, each exactly as run() runs a
    method. recipe: a list of {"method": name, "params": {key: value}}, its JSON text or
    the path of its file.

    Returns one run() dict per step. The first step that cannot run stops the recipe
    and raises: KeyError for an unknown method or key, MethodRefused (a ValueError) or
    MethodFailed with the step's number (.step) and messages (.messages); the document
    is then as it was before the recipe.
    """
    return self._run_recipe_json(recipe_json(recipe), yes)


def _depth_mnemonic(doc):
    return "TIME" if doc.depth_unit in ("s", "min", "h", "d") else "DEPT"


def _to_pandas(self):
    """The line traces as a pandas DataFrame: one float64 column per line trace,
    indexed by depth (float64, the union of the traces' depths in depth_unit, each the
    shortest decimal of the stored depth; the index is named DEPT, or TIME on a time
    axis); NaN where a trace has no sample or a missing value. A name that several
    traces share names the column of the trace that doc[name] gives (the last); the
    others get their index appended ("NPHI (3)"). attrs holds "units" (column: unit
    text), "depth_unit" and "borehole_id"."""
    import pandas as pd

    index, columns = self._frame_data()
    last = {name: i for i, name, _units, _values in columns}
    data, units = {}, {}
    for i, name, unit, values in columns:
        column = name if last[name] == i else "%s (%d)" % (name, i)
        data[column] = values
        units[column] = unit
    frame = pd.DataFrame(data, index=pd.Index(index, dtype="float64", name=_depth_mnemonic(self)))
    frame.attrs["units"] = units
    frame.attrs["depth_unit"] = self.depth_unit
    frame.attrs["borehole_id"] = self.borehole_id
    return frame


def from_pandas(frame, depth_unit=None, borehole_id=None, units=None):
    """A new Document from a pandas DataFrame (or Series) whose index is depth.

    depth_unit: "m", "ft" (or "s", "min", "h", "d" for a time axis); None takes
    frame.attrs["depth_unit"] as to_pandas() sets it, else "m". borehole_id: the
    header's borehole ID (None: frame.attrs["borehole_id"] or empty). units: a dict of
    column: unit text (None: frame.attrs["units"]).

    Every numeric column becomes a line trace, in column order; NaN is a missing value.
    Rows may come in any order: they are sorted by depth, with a StrataquillWarning
    when that reordered them; a depth that repeats keeps its first row (also said in a
    warning). ValueError for a depth that is not a finite number, TypeError for a
    column that does not hold numbers.
    """
    import warnings

    import numpy as np
    import pandas as pd

    if isinstance(frame, pd.Series):
        frame = frame.to_frame()
    if not isinstance(frame, pd.DataFrame):
        raise TypeError("from_pandas takes a pandas DataFrame or Series, not %s" % type(frame).__name__)
    unit = depth_unit if depth_unit is not None else frame.attrs.get("depth_unit", "m")
    units = units if units is not None else frame.attrs.get("units", {})
    try:
        depths = frame.index.to_numpy(dtype=np.float64, na_value=np.nan)
    except (TypeError, ValueError):
        raise TypeError("the frame's index must hold depths (numbers), not %s" % frame.index.dtype) from None
    bad = ~np.isfinite(depths)
    if bad.any():
        raise ValueError("the frame's index holds %d depths that are not finite numbers (the first at row %d)"
                         % (int(bad.sum()), int(np.argmax(bad))))
    order = np.argsort(depths, kind="stable")
    if (order != np.arange(len(order))).any():
        warnings.warn("%d rows were not in depth order and were sorted"
                      % int((order != np.arange(len(order))).sum()), StrataquillWarning, stacklevel=2)
    depths = depths[order]
    keep = np.ones(len(depths), dtype=bool)
    keep[1:] = depths[1:] != depths[:-1]
    if not keep.all():
        warnings.warn("%d rows repeat a depth; the first row of each depth was kept" % int((~keep).sum()),
                      StrataquillWarning, stacklevel=2)
    rows = order[keep]
    doc = Document()
    for position, column in enumerate(frame.columns):
        series = frame.iloc[:, position]
        if not (pd.api.types.is_numeric_dtype(series.dtype) and not pd.api.types.is_bool_dtype(series.dtype)):
            raise TypeError("column %r does not hold numbers (%s)" % (column, series.dtype))
        values = series.to_numpy(dtype=np.float64, na_value=np.nan)[rows]
        doc.add_line(str(column), depths[keep], values, units=str(units.get(column, "")), depth_unit=unit)
    doc.borehole_id = borehole_id if borehole_id is not None else str(frame.attrs.get("borehole_id", ""))
    return doc


WellItem = collections.namedtuple("WellItem", "mnemonic unit value description")
WellItem.__doc__ = "One item of the well header: mnemonic, unit, value and description (str)."


class WellHeader(collections.abc.Mapping):
    """The well header of a document as a read-only mapping: mnemonic -> WellItem, in
    file order. A mnemonic is found as a trace name is: exactly, else the one that
    matches without regard to case."""

    def __init__(self, items):
        self._items = [WellItem(*item) for item in items]
        self._exact = {item.mnemonic: item for item in self._items}

    def __getitem__(self, mnemonic):
        if mnemonic in self._exact:
            return self._exact[mnemonic]
        if isinstance(mnemonic, str):
            matches = {item.mnemonic: item for item in self._items if item.mnemonic.lower() == mnemonic.lower()}
            if len(matches) == 1:
                return next(iter(matches.values()))
            if matches:
                raise KeyError("%r matches more than one mnemonic when case is ignored: %s"
                               % (mnemonic, ", ".join(map(repr, matches))))
        raise KeyError(mnemonic)

    def __iter__(self):
        return iter(self._exact)

    def __len__(self):
        return len(self._exact)

    def __repr__(self):
        return "WellHeader(%s)" % ", ".join("%s=%r" % (k, v.value) for k, v in self._exact.items())


def _well(self):
    """The well header (the ~Well section of an imported LAS file) as a mapping of
    mnemonic -> WellItem(mnemonic, unit, value, description)."""
    return WellHeader(self._well_items())


Document.run_recipe = _run_recipe
Document.to_pandas = _to_pandas
Document.from_pandas = staticmethod(from_pandas)
Document.well = property(_well)


def _parameters(self):
    """The parameter header (the ~Parameter section of an imported LAS file) as a mapping
    of mnemonic -> WellItem(mnemonic, unit, value, description)."""
    return WellHeader(self._parameter_items())


Document.parameters = property(_parameters)


from ._batch import batch  # noqa: E402
