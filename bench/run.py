"""Runs the benchmarks: every suite in bench/suites/ (one file each), a table on the terminal and
the figures in a JSON file.

    PYTHONPATH=build/python /usr/bin/python3 bench/run.py [--smoke] [--json FILE] [--readme]

--smoke runs every benchmark once on tiny inputs, to show that none is broken (its figures mean
nothing); --readme writes the table into bench/README.md as the last run. A suite is a module
with a TITLE and measure(run) -> [Figure]; adding one is adding its file.
"""

import argparse
import dataclasses
import datetime
import importlib
import json
import os
import pathlib
import sys

BENCH_DIR = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(BENCH_DIR))

from harness import Primitives, Run  # noqa: E402

README = BENCH_DIR / "README.md"
TABLE_START = "<!-- last run: written by bench/run.py --readme -->"
TABLE_END = "<!-- end of last run -->"


def suites():
    names = sorted(p.stem for p in (BENCH_DIR / "suites").glob("*.py") if p.stem != "__init__")
    return [importlib.import_module(f"suites.{name}") for name in names]


def machine():
    model = ""
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    memory = 0
    for line in open("/proc/meminfo"):
        if line.startswith("MemTotal:"):
            memory = int(line.split()[1]) * 1024
    return {
        "cpu": model,
        "cpus": os.cpu_count(),
        "usable_cpus": len(os.sched_getaffinity(0)),
        "memory_gib": round(memory / (1 << 30), 1),
        "load_before": [round(x, 2) for x in os.getloadavg()],
    }


def markdown(figures, info):
    lines = [
        f"Machine: {info['cpu']}, {info['cpus']} cores ({info['usable_cpus']} usable), "
        f"{info['memory_gib']} GiB; load average {info['load_before'][0]} before the run, "
        f"{info['load_after'][0]} after. Run {info['started']}.",
        "",
        "| suite | figure | ratio | goal | met | measured |",
        "|---|---|---|---|---|---|",
    ]
    for f in figures:
        met = "" if f.met is None else "yes" if f.met else "no"
        lines.append(f"| {f.suite} | {f.name} | {f.ratio:.2f} | {f.goal} | {met} | {f.detail} |")
    return "\n".join(lines)


def terminal(figures, info):
    width = max(len(f.name) for f in figures)
    print(f"{info['cpu']}: {info['cpus']} cores ({info['usable_cpus']} usable); load average "
          f"{info['load_before'][0]} -> {info['load_after'][0]}")
    suite = None
    for f in figures:
        if f.suite != suite:
            suite = f.suite
            print(f"\n{suite}")
        met = "" if f.met is None else "met" if f.met else "NOT MET"
        print(f"  {f.name:<{width}}  {f.ratio:8.2f}  {f.goal:<6} {met:<8} {f.detail}")


def write_readme(table):
    text = README.read_text()
    start, end = text.index(TABLE_START), text.index(TABLE_END)
    README.write_text(text[: start + len(TABLE_START)] + "\n" + table + "\n" + text[end:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default=str(BENCH_DIR.parent / "build"))
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--json", default=None, help="default: BUILD_DIR/bench.json")
    parser.add_argument("--readme", action="store_true")
    parser.add_argument("--only", action="append", help="run only this suite (file name)")
    args = parser.parse_args()

    build_dir = os.path.abspath(args.build_dir)
    sys.path.insert(0, os.path.join(build_dir, "python"))
    info = machine()
    info["started"] = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    primitives = Primitives(os.path.join(build_dir, "bench", "veln_bench_primitives"))
    run = Run(smoke=args.smoke, build_dir=build_dir, primitives=primitives,
              cpus=sorted(os.sched_getaffinity(0)))
    figures = []
    try:
        for suite in suites():
            if args.only and suite.__name__.split(".")[-1] not in args.only:
                continue
            figures += suite.measure(run)
    finally:
        primitives.close()
    info["load_after"] = [round(x, 2) for x in os.getloadavg()]

    terminal(figures, info)
    path = args.json or os.path.join(build_dir, "bench.json")
    with open(path, "w") as out:
        json.dump({"machine": info, "smoke": args.smoke,
                   "figures": [dict(dataclasses.asdict(f), met=f.met) for f in figures]},
                  out, indent=2)
    print(f"\nfigures written to {path}")
    if args.readme:
        write_readme(markdown(figures, info))


if __name__ == "__main__":
    main()
