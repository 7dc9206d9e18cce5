#!/usr/bin/python3
"""The part of a sanitizer build that the test command builds and runs: every C++ test except
those named in scripts/sanitizer_skip.txt, every Python extension module (the module and the
test-only ones) and the benchmarks' C reference that the Python tests' smoke run starts, so that a
build of only these is enough for both sanitizer stages.

    sanitizer_tests.py <meson build dir> outputs   # the files to build, for ninja
    sanitizer_tests.py <meson build dir> tests     # the names of the C++ tests to run
"""
import json
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent


def left_out():
    lines = (HERE / "sanitizer_skip.txt").read_text().splitlines()
    return {line.split("#")[0].strip() for line in lines} - {""}


def introspect(build, what):
    out = subprocess.run(["meson", "introspect", f"--{what}", build], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


def main(build, what):
    skipped = left_out()
    tests = [t for t in introspect(build, "tests") if t["name"] not in skipped]
    unknown = skipped - {t["name"] for t in introspect(build, "tests")}
    if unknown:
        sys.exit(f"sanitizer_skip.txt names tests that do not exist: {', '.join(sorted(unknown))}")
    if what == "tests":
        print(" ".join(t["name"] for t in tests))
        return
    root = Path(build).resolve()
    outputs = {t["cmd"][0] for t in tests}
    outputs |= {f for target in introspect(build, "targets")
                if target["type"] == "shared module" or target["name"] == "veln_bench_primitives"
                for f in target["filename"]}
    print(" ".join(sorted(str(Path(f).resolve().relative_to(root)) for f in outputs)))


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in ("outputs", "tests"):
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
