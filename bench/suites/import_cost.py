"""`import veln_sdk` against `import grpc`, each in a fresh interpreter: the time of the import, the
resident memory it adds and the threads it leaves running."""

import json
import subprocess
import sys

from harness import MIB, Figure, interleaved

TITLE = "import"
PROBE = """
import json, os, time
def resident():
    for line in open("/proc/self/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) * 1024
before = resident()
start = time.perf_counter()
import {module}
seconds = time.perf_counter() - start
print(json.dumps([seconds, resident() - before, len(os.listdir("/proc/self/task"))]))
"""


def measure(run):
    probes = {"veln_sdk": [], "grpc": []}

    def probe(module):
        def side():
            done = subprocess.run([sys.executable, "-c", PROBE.format(module=module)],
                                  env=run.python_env(), capture_output=True, text=True, check=True)
            probes[module].append(json.loads(done.stdout))
            return probes[module][-1][0]
        return side

    mine, theirs = interleaved(run.rounds(7), probe("veln_sdk"), probe("grpc"))
    memory = {module: min(row[1] for row in rows) for module, rows in probes.items()}
    threads = {module: max(row[2] for row in rows) for module, rows in probes.items()}
    return [
        Figure(TITLE, "import veln_sdk: time / import grpc", mine / theirs,
               f"ours {mine * 1e3:.1f} ms, grpc {theirs * 1e3:.1f} ms"),
        Figure(TITLE, "import veln_sdk: memory added / import grpc",
               memory["veln_sdk"] / memory["grpc"],
               f"ours {memory['veln_sdk'] / MIB:.1f} MiB, grpc {memory['grpc'] / MIB:.1f} MiB"),
        Figure(TITLE, "import veln_sdk: threads running after it", threads["veln_sdk"],
               f"ours {threads['veln_sdk']}, grpc {threads['grpc']}", "<= 1"),
    ]
