"""The Python examples of the README and of doc/python.md, run as a reader would run them:
from the top of a source checkout, in order."""
import doctest
import io
import os
import re
import shlex
import socket
import subprocess
import time

import pytest

from conftest import SOURCE_DIR

FENCE = re.compile(r"^```(\w*)\n(.*?)^```", re.S | re.M)


def blocks(page):
    with open(os.path.join(SOURCE_DIR, page), encoding="utf-8") as f:
        return [(m.group(1), m.group(2)) for m in FENCE.finditer(f.read())]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture
def checkout(tmp_path, monkeypatch):
    """A folder that looks like the top of a checkout: the examples, and room to write."""
    os.symlink(os.path.join(os.path.abspath(SOURCE_DIR), "examples"), tmp_path / "examples")
    monkeypatch.chdir(tmp_path)
    return tmp_path


def test_the_readme_python_example(checkout):
    code = [text for lang, text in blocks("README.md") if lang == "python"]
    assert len(code) == 1
    namespace = {}
    exec(compile(code[0], "README.md", "exec"), namespace)
    assert namespace["gamma"].dtype == "float64" and len(namespace["gamma"]) == 3001
    assert "Vsh" in namespace["frame"].columns and (checkout / "well-processed.stv").exists()
    assert namespace["summary"]["status"].tolist() == ["ok"]


def test_the_python_page(checkout):
    pieces = blocks("doc/python.md")
    # The scheduler's and the dashboard's ports: free ones on this machine.
    ports = {"8786": str(free_port()), "8787": str(free_port())}
    started = []
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    parser = doctest.DocTestParser()
    globs = {"__name__": "python_page"}
    report = io.StringIO()
    try:
        for number, (lang, text) in enumerate(pieces):
            for port, free in ports.items():
                text = text.replace(port, free)
            if lang == "sh" and text.startswith("dask "):
                for line in text.strip().splitlines():
                    started.append(subprocess.Popen(shlex.split(line), stdout=subprocess.DEVNULL,
                                                    stderr=subprocess.DEVNULL))
                    time.sleep(1.0)  # the scheduler first
            elif lang == "pycon":
                test = parser.get_doctest(text, globs, "doc/python.md block %d" % number, "doc/python.md", 0)
                runner.run(test, out=report.write, clear_globs=False)
                globs = test.globs  # the next block goes on with this one's names
            else:
                # The installation commands: build and system steps, not examples of the package.
                assert lang == "sh" and ("cpack" in text or "PYTHONPATH=build/python" in text), text
    finally:
        client = globs.get("client")
        if client is not None:
            client.close()
        for process in reversed(started):
            process.terminate()
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    result = runner.summarize(verbose=False)
    assert result.failed == 0, report.getvalue()
    assert len(started) == 2
