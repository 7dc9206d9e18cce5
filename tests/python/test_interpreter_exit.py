"""The interpreter exits while operations are in flight: a hundred fresh processes, each leaving
calls to a slow node (and a construction, and an epoch wait) unfinished in one of the ways a
program ends. None may abort or hang; each ends with the exit status Python gives that ending."""

import os
import signal
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))

from localnet.testing import LocalNetProcess  # noqa: E402

RUNS = 100
AT_ONCE = 10
EXIT_BOUND = 60  # seconds for one process; a hang fails its run
CRASH_MARKS = ("Fatal Python error", "Segmentation fault", "Aborted", "terminate called", "internal error",
               "AddressSanitizer", "core dumped")

# Each program starts work on the node (whose answers take seconds) and then ends as its name says.
PROLOGUE = """
import asyncio, os, signal, sys, threading, veln_sdk
NODE, SCORING = sys.argv[1], sys.argv[2]

async def start_work():
    client = await veln_sdk.VelnClient(NODE)
    work = [client.get_chain_identifier(), client.get_epoch(), client.list_owned_objects("0x1"),
            client.wait_for_next_epoch(300), veln_sdk.VelnClient(NODE, scoring_url=SCORING)]
    await asyncio.sleep(0.2)  # the calls reach the node
    return client, work
"""

ENDINGS = {
    # asyncio.run returns with the futures pending; the loop closes, then the interpreter ends.
    "return": ("async def main():\n    global kept\n    kept = await start_work()\nasyncio.run(main())\n", 0),
    "sys.exit": ("async def main():\n    await start_work()\n    sys.exit(3)\nasyncio.run(main())\n", 3),
    "exception": ("async def main():\n    await start_work()\n    raise KeyError('left')\nasyncio.run(main())\n", 1),
    "interrupt": ("async def main():\n    await start_work()\n    signal.raise_signal(signal.SIGINT)\n"
                  "    await asyncio.sleep(30)\nasyncio.run(main())\n", -signal.SIGINT),
    # The loop keeps running in a daemon thread while the main thread ends the interpreter.
    "daemon loop": ("loop = asyncio.new_event_loop()\nready = threading.Event()\n"
                    "def run():\n    asyncio.set_event_loop(loop)\n"
                    "    loop.run_until_complete(start_work())\n    ready.set()\n    loop.run_forever()\n"
                    "threading.Thread(target=run, daemon=True).start()\nready.wait(30)\n", 0),
    # The loop is closed under the pending futures; their results arrive later and are dropped.
    "closed loop": ("loop = asyncio.new_event_loop()\nkept = loop.run_until_complete(start_work())\nloop.close()\n"
                    "import time\ntime.sleep(4)\n", 0),
}


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        running.set_faults(delays={m: 3 for m in ("GetServiceInfo", "GetEpoch", "ListOwnedObjects")})
        yield running


def _run(ending, net):
    program, _ = ENDINGS[ending]
    env = dict(os.environ, PYTHONPATH=os.path.dirname(veln_sdk.__file__))
    try:
        done = subprocess.run([sys.executable, "-c", PROLOGUE + program, net.node_url, net.scoring_url],
                              capture_output=True, text=True, timeout=EXIT_BOUND, env=env)
    except subprocess.TimeoutExpired:
        return ending, "hang", ""
    return ending, done.returncode, done.stderr


def test_exit_with_operations_in_flight(net):
    endings = [list(ENDINGS)[i % len(ENDINGS)] for i in range(RUNS)]
    with ThreadPoolExecutor(AT_ONCE) as pool:
        results = list(pool.map(lambda e: _run(e, net), endings))
    failures = []
    for ending, code, stderr in results:
        expected = ENDINGS[ending][1]
        if code != expected or any(mark in stderr for mark in CRASH_MARKS):
            failures.append((ending, code, expected, stderr[-600:]))
        if ending == "exception" and "KeyError: 'left'" not in stderr:
            failures.append((ending, "no traceback", stderr[-600:]))
    assert failures == []
