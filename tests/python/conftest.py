import os
import subprocess

import pytest

SOURCE_DIR = os.environ.get("SQ_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
CLI = os.environ.get("SQ_CLI_PATH", "strataquill-cli")
EXAMPLE_STV = os.path.join(SOURCE_DIR, "examples", "synthetic-borehole.stv")
EXAMPLE_LAS = os.path.join(SOURCE_DIR, "examples", "synthetic-borehole.las")

FILTER = {"Select Trace": "Gamma", "Enter number of points in half filter": 3}
# By trace index, so that it runs on the document and on its LAS file (whose curves
# have upper-case mnemonics for names).
BATCH_RECIPE = [
    {"method": "filter", "params": {"Select Trace": "#0", "Enter number of points in half filter": 3}},
    {"method": "create-log", "params": {"Log to create or change": "Ramp", "Begining depth": 10, "Ending depth": 20}},
]
RECIPE = [
    {"method": "filter", "params": FILTER},
    {"method": "formula-log", "params": {"Formula": "{Gamma}/150", "New Log Name": "Vsh", "New Log Units": "v/v"}},
]


def cli(*args, check=True):
    """Runs strataquill-cli; returns the completed process."""
    r = subprocess.run([CLI, *map(str, args)], capture_output=True, text=True)
    if check and r.returncode != 0:
        raise AssertionError("strataquill-cli %s: %d\n%s%s" % (" ".join(map(str, args)), r.returncode, r.stdout,
                                                               r.stderr))
    return r


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


@pytest.fixture
def example_stv():
    return EXAMPLE_STV


@pytest.fixture
def example_las():
    return EXAMPLE_LAS

