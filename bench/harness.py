"""What every benchmark suite shares: the figures it reports, the run's settings, the C reference
server, CPU pinning, interleaved timing and the peak memory of one call.

Every figure is a ratio of two measurements taken in the same run, interleaved round by round, so
that the load of a shared machine weighs on both sides alike. A time is the best of its rounds:
the least disturbed one.
"""

import contextlib
import dataclasses
import json
import os
import subprocess
import sys
import threading
import time

MIB = 1 << 20
BENCH_DIR = os.path.dirname(os.path.abspath(__file__))


@dataclasses.dataclass
class Figure:
    """One line of the table: `ratio` with the direction its name says, and its goal if any."""

    suite: str
    name: str
    ratio: float
    detail: str
    goal: str = ""  # ">= 0.9", "<= 1.1" or empty

    @property
    def met(self):
        if not self.goal:
            return None
        bound = float(self.goal.split()[1])
        return self.ratio >= bound if self.goal.startswith(">=") else self.ratio <= bound


class Primitives:
    """The C reference (bench/primitives.c), one long-lived process answering one request a line."""

    def __init__(self, path):
        self._process = subprocess.Popen(
            [path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1
        )
        # First calls pay for the libraries' set-up, which is no part of any figure.
        self.request("aes-ctr", 64, 1)
        self.request("drop")

    def request(self, *words):
        self._process.stdin.write(" ".join(str(w) for w in words) + "\n")
        answer = self._process.stdout.readline()
        if not answer:
            raise RuntimeError(f"the C reference stopped on: {' '.join(map(str, words))}")
        return float(answer)

    def pin(self, cpus):
        os.sched_setaffinity(self._process.pid, cpus)

    def close(self):
        self._process.stdin.close()
        self._process.wait()


@dataclasses.dataclass
class Run:
    """The settings of one run and the tools of the suites."""

    smoke: bool
    build_dir: str
    primitives: Primitives
    cpus: list  # the CPUs this process may use, in order

    def rounds(self, full):
        return 1 if self.smoke else full

    def python_env(self):
        env = dict(os.environ)
        # The build's module, and this folder for the memory probes' imports.
        env["PYTHONPATH"] = os.pathsep.join([os.path.join(self.build_dir, "python"), BENCH_DIR])
        return env

    @contextlib.contextmanager
    def pinned(self, count):
        """This thread and the C reference on the last `count` CPUs (threads started meanwhile
        inherit them); both on all CPUs again afterwards. The first CPUs are left out because the
        kernel tends to serve interrupts there."""
        chosen = set(self.cpus[-count:])
        os.sched_setaffinity(0, chosen)
        self.primitives.pin(chosen)
        try:
            yield len(chosen)
        finally:
            os.sched_setaffinity(0, set(self.cpus))
            self.primitives.pin(set(self.cpus))


def timed(call):
    start = time.perf_counter()
    result = call()
    seconds = time.perf_counter() - start
    del result
    return seconds


def interleaved(rounds, *sides):
    """The best time of each side (a function giving seconds), the sides taking turns each round."""
    best = [float("inf")] * len(sides)
    for _ in range(rounds):
        for i, side in enumerate(sides):
            best[i] = min(best[i], side())
    return best


def size_text(size):
    if size >= MIB and size % MIB == 0:
        return f"{size // MIB} MiB"
    if size >= 1024 and size % 1024 == 0:
        return f"{size // 1024} KiB"
    return f"{size} B"


def rate_text(size, seconds):
    return f"{size / seconds / 1e9:.2f} GB/s"


# Run in a fresh interpreter, so that memory freed by earlier calls cannot be reused: the setup
# makes `data` (and whatever the call needs), the warm-up call on a few bytes leaves the one-time
# costs (library initialisation) behind, the peak resident size is reset, the call runs once.
_PEAK_SCRIPT = """
import json, sys
def resident(field):
    for line in open("/proc/self/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1]) * 1024
{setup}
def call(data):
    return {call}
call(data[:64])
before = resident("VmRSS")
try:
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
except OSError:
    pass  # no reset here: the figure is then an upper bound
result = call(data)
print(json.dumps(resident("VmHWM") - before))
"""


def peak_memory(run, setup, call):
    """The resident memory that `call` (an expression of `data`) adds at its peak, in bytes, over
    what `setup` holds."""
    script = _PEAK_SCRIPT.format(setup=setup, call=call)
    done = subprocess.run(
        [sys.executable, "-c", script], env=run.python_env(), capture_output=True, text=True
    )
    if done.returncode != 0:
        raise RuntimeError(f"memory probe failed: {done.stderr.strip()}")
    return json.loads(done.stdout)


def pattern(size):
    """An input of `size` bytes with every page written, as real weights are."""
    whole = bytes(range(256)) * (size // 256)
    return whole + bytes(range(size % 256)) if size % 256 else whole


def other_thread_progress(run, call, seconds):
    """How far another Python thread gets while `call` runs back to back, as a share of how far it
    gets while this thread sleeps: near 1 when the call releases the interpreter lock, near 0 when
    it holds it. The counting thread has a CPU of its own and the call's threads keep to a few
    others, so that the lock stands between them, and other processes, pushed aside by the call's
    threads, do not crowd the counter's CPU."""
    counter_cpus = set(run.cpus[:1])
    call_cpus = set(run.cpus[1:][-4:]) or counter_cpus

    def rate(work):
        state = {"stop": False, "count": 0}

        def count():
            os.sched_setaffinity(0, counter_cpus)
            n = 0
            while not state["stop"]:
                n += 1
            state["count"] = n

        counter = threading.Thread(target=count)
        start = time.perf_counter()
        counter.start()
        while time.perf_counter() - start < seconds:
            work()
        state["stop"] = True
        counter.join()
        return state["count"] / (time.perf_counter() - start)

    os.sched_setaffinity(0, call_cpus)
    try:
        idle = rate(lambda: time.sleep(seconds / 10))
        busy = rate(call)
    finally:
        os.sched_setaffinity(0, set(run.cpus))
    return busy / idle
