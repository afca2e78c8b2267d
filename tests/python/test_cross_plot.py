"""A cross plot run from Python: an axis given no scale takes its curve's own."""
import pytest

import strataquill as sq
from conftest import EXAMPLE_LAS

# (keys given, horizontal scale, vertical scale) on the laid-out example: GAMMA on the
# gamma ray family's 0 to 150, CALIPER (mm) on 150 to 400, RESISTIVITY on 0.2 to 2000
# logarithmic, widened to whole decades as the dialog's OK widens it.
CASES = [
    ({"x_trace": "GAMMA", "y_trace": "CALIPER"}, (0.0, 150.0), (150.0, 400.0)),
    ({"x_trace": "gamma", "y_trace": "resistivity"}, (0.0, 150.0), (0.1, 10000.0)),
    ({"x_trace": "GAMMA", "y_trace": "RESISTIVITY", "y_logarithmic": False}, (0.0, 150.0), (0.2, 2000.0)),
    ({"x_trace": "GAMMA", "y_trace": "CALIPER", "x_max": 1000}, (0.0, 1000.0), (150.0, 400.0)),
    ({"x_trace": "GAMMA", "y_trace": "CALIPER", "y_min": 100, "y_max": 500}, (0.0, 150.0), (100.0, 500.0)),
]


@pytest.mark.parametrize("keys, horizontal, vertical", CASES)
def test_an_axis_without_a_scale_takes_its_curves(keys, horizontal, vertical):
    doc = sq.import_las(EXAMPLE_LAS)
    results = doc.run("cross-plot", **keys)["results"]
    assert (results["horizontal minimum"], results["horizontal maximum"]) == pytest.approx(horizontal)
    assert (results["vertical minimum"], results["vertical maximum"]) == pytest.approx(vertical)
    help_of = {p["id"]: p for p in sq.method_help("cross-plot")["params"]}
    assert help_of["x_min"]["default"] is None and "own scale" in help_of["x_min"]["help"]
