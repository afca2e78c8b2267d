"""The import layout is the same in the module as on the command line: a triple-combo
LAS file and the raw-data example, imported both ways, give the same look."""
import json
import math
import os

import strataquill as sq

from conftest import SOURCE_DIR, cli

CURVES = [("GR", "GAPI"), ("SP", "MV"), ("CALI", "IN"), ("BS", "IN"), ("ILD", "OHMM"), ("ILM", "OHMM"),
          ("SFLU", "OHMM"), ("MSFL", "OHMM"), ("NPHI", "V/V"), ("RHOB", "G/CC"), ("DRHO", "G/CC"), ("PEF", "B/E"),
          ("DT", "US/F"), ("TENS", "LBF"), ("TEMP", "DEGF"), ("CS", "FT/HR"), ("HTEN", "LBF")]

LOOK = ("name", "track", "scale_min", "scale_max", "scale_type", "reversed", "hidden", "color_index", "pen_style",
        "pen_width", "fill")


def write_triple_combo(path):
    lines = ["~VERSION INFORMATION", " VERS. 2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0", " WRAP. NO : ONE LINE",
             "~WELL INFORMATION", " STRT.M 1000.0 : START", " STOP.M 1020.0 : STOP", " STEP.M 0.1 : STEP",
             " NULL. -999.25 : NULL", "~CURVE INFORMATION", " DEPT.M : DEPTH"]
    lines += [" %s.%s : %s" % (m, u, m) for m, u in CURVES]
    lines.append("~A")
    for i in range(201):
        w = math.sin(i * 0.07)
        values = [70 + 45 * w, -30 + 18 * w, 9 + 0.4 * w, 8.5, 20 * math.exp(-1.5 * w), 15 * math.exp(-1.2 * w),
                  8 * math.exp(-w), 3 * math.exp(-0.8 * w), 0.2 + 0.12 * w, 2.45 - 0.15 * w, 0.01 * w, 3 + 1.2 * w,
                  80 + 15 * w, 3500 + 0.5 * i, 150 + 0.01 * i, 1800, 400 + 0.1 * i]
        lines.append("%.1f " % (1000 + 0.1 * i) + " ".join("%.4f" % v for v in values))
    path.write_text("\n".join(lines) + "\n")


def looks(stv):
    info = json.loads(cli("info", stv, "--json").stdout)
    return [{k: t.get(k) for k in LOOK} for t in info["traces"]]


def test_module_and_command_line_lay_out_imports_alike(tmp_path):
    las = tmp_path / "triple.las"
    write_triple_combo(las)
    rd = os.path.join(SOURCE_DIR, "examples", "synthetic-borehole.rd")
    for source, kind, module_import in ((las, "las", sq.import_las), (rd, "rd", sq.import_raw)):
        by_module = tmp_path / ("module-%s.stv" % kind)
        module_import(str(source)).save(str(by_module))
        by_cli = tmp_path / ("cli-%s.stv" % kind)
        cli("import", kind, source, "-o", by_cli)
        assert looks(str(by_module)) == looks(str(by_cli)), kind
    triple = {t["name"]: t for t in looks(str(tmp_path / "cli-las.stv"))}
    assert triple["ILD"]["scale_type"] == "log" and triple["ILD"]["track"] == 2
    assert triple["NPHI"]["reversed"] and triple["DT"]["reversed"]
    assert [triple[n]["hidden"] for n in ("TENS", "TEMP", "CS", "HTEN")] == [False, False, True, True]
    raw = {t["name"]: t for t in looks(str(tmp_path / "cli-rd.stv"))}
    assert raw["Resistivity"]["scale_type"] == "log"
    assert (raw["Resistivity"]["scale_min"], raw["Resistivity"]["scale_max"]) == (0.2, 2000)
