"""Every benchmark runs once on tiny inputs (bench/run.py --smoke), so that none breaks unseen. Its
figures are not judged: only that each suite reports finite ratios."""

import json
import math
import pathlib
import subprocess
import sys

import veln_sdk

ROOT = pathlib.Path(__file__).resolve().parents[2]


def test_every_benchmark_runs_on_tiny_inputs(tmp_path):
    build = pathlib.Path(veln_sdk.__file__).resolve().parent.parent
    out = tmp_path / "bench.json"
    done = subprocess.run(
        [sys.executable, str(ROOT / "bench" / "run.py"), "--smoke", "--build-dir", str(build),
         "--json", str(out)],
        capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    report = json.loads(out.read_text())
    assert report["smoke"] is True and report["machine"]["cpus"] >= 1
    suites = {path.stem for path in (ROOT / "bench" / "suites").glob("*.py")} - {"__init__"}
    titles = {figure["suite"] for figure in report["figures"]}
    assert len(titles) == len(suites)
    for figure in report["figures"]:
        assert math.isfinite(figure["ratio"]) and figure["ratio"] >= 0, figure
