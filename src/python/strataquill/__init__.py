"""Strataquill for Python: the documents, traces and interpretation methods of the
borehole geophysics program, without a window.

A document holds the logs of one borehole. Open or import one, read its traces as
NumPy arrays, run the program's methods on it with the command line's keys, and save
or export it::

    import strataquill as sq
    doc = sq.import_las("well.las")            # or sq.Document.open("well.stv")
    depths, gamma = doc.depths("Gamma"), doc.values("Gamma")   # NaN where missing
    doc.run("filter", {"Select Trace": "Gamma", "Enter number of points in half filter": 3})
    doc.run_recipe("chain.json")               # the same steps as strataquill-cli recipe
    frame = doc.to_pandas()                    # line traces on their depths
    doc.save("well.stv")

Methods: strataquill.methods() lists them, strataquill.method_help(name) gives their
keys, ranges and choices (as `strataquill-cli run NAME --help`). A method's answer is
the same, bit for bit, through the program's dialog, the command line, this module
and a batch task.

Many boreholes: strataquill.batch(recipe, inputs, outdir, client=None) runs one
recipe over many documents or LAS files, one task per borehole, on a
dask.distributed.Client when given, else on local processes (see strataquill.batch).

Missing values: the program marks a missing sample with the null value -9999.99
(NULL_VALUE); this module gives NaN for it and takes NaN as it.
"""
import builtins
import errno
import json
import os

from ._strataquill import (  # noqa: F401  (the public names of the package)
    NULL_VALUE,
    Document,
    MethodFailed,
    MethodRefused,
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
    "Document", "MethodRefused", "MethodFailed", "NULL_VALUE", "methods", "method_help", "set_repository",
    "import_las", "import_text", "import_raw", "import_clp", "open", "load_recipe", "recipe_json", "batch",
]


def open(path):  # noqa: A001  (the module's own open: a document)
    """Opens a document file (.stv) or imports a LAS file (.las) into a new Document."""
    return Document.open(os.fspath(path))


def recipe_json(recipe):
    """A recipe as its JSON text. recipe: a list of {"method": name, "params": {key: value}},
    the path of a recipe file (a path object, or a str naming a file that exists), or
    JSON text (any other str starting with "[", as a recipe's text does). A file is
    read even when its name starts with "[" ("[v2] chain.json")."""
    if isinstance(recipe, (list, tuple)):
        return json.dumps(list(recipe))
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


def _to_pandas(self):
    """The line traces as a pandas DataFrame: one column per line trace (by name; a
    repeated name gets its index appended), indexed by depth (the union of the traces'
    depths, in the document's vertical unit); NaN where a trace has no sample or a
    missing value."""
    import pandas as pd

    columns = {}
    for info in self.traces:
        if info["kind"] != "line":
            continue
        name = info["name"]
        if name in columns:
            name = "%s (%d)" % (name, info["index"])
        columns[name] = pd.Series(self.values(info["index"]), index=self.depths(info["index"]))
    frame = pd.DataFrame(columns)
    frame.index.name = "depth (%s)" % self.vertical_unit
    return frame


Document.run_recipe = _run_recipe
Document.to_pandas = _to_pandas


from ._batch import batch  # noqa: E402
