"""What the network benchmarks share: the local network in a process of its own, an address it has
funded, and client processes (bench/client_worker.py) that run the operations and measure them.
"""

import contextlib
import json
import os
import subprocess
import sys

import grpc

from harness import BENCH_DIR

ROOT = os.path.dirname(BENCH_DIR)
sys.path.insert(0, ROOT)

from localnet.schema import pb  # noqa: E402
from localnet.testing import LocalNetProcess  # noqa: E402

# Addresses of the benchmarks: one the faucet funds, the rest hold seeded coins only.
FUNDED = "0x" + "b1" * 32


def address(number):
    return "0x" + f"{number:064x}"


class ClientProcess:
    """One client worker: `side` is "veln_sdk" or "grpc.aio"."""

    def __init__(self, run, side, url):
        self.side = side
        self._process = subprocess.Popen(
            [sys.executable, os.path.join(BENCH_DIR, "client_worker.py"), side, url],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1, env=run.python_env())
        self._answer()

    def _answer(self):
        line = self._process.stdout.readline()
        if not line:
            raise RuntimeError(f"the {self.side} client stopped (exit code {self._process.wait()})")
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError(f"the {self.side} client failed: {answer['error']}")
        return answer

    def request(self, op, **fields):
        self._process.stdin.write(json.dumps(dict(fields, op=op)) + "\n")
        return self._answer()

    def close(self):
        self._process.stdin.close()
        self._process.wait()


@contextlib.contextmanager
def client_processes(run, url, *sides):
    started = []
    try:
        for side in sides:
            started.append(ClientProcess(run, side, url))
        yield started
    finally:
        for process in started:
            process.close()


@contextlib.contextmanager
def local_network():
    """The running network, with FUNDED holding the faucet's coins; `coin` is the ID of one."""
    with LocalNetProcess() as net:
        body = bytes([len(FUNDED)]) + FUNDED.encode()
        with grpc.insecure_channel(f"127.0.0.1:{net.ports['faucet']}") as channel:
            channel.unary_unary("/faucet.Faucet/RequestGas")(body, timeout=30)
        with grpc.insecure_channel(f"127.0.0.1:{net.ports['node']}") as channel:
            listing = channel.unary_unary("/veln.rpc.StateService/ListOwnedObjects",
                                          request_serializer=pb.ListOwnedObjectsRequest.SerializeToString,
                                          response_deserializer=pb.ListOwnedObjectsResponse.FromString)
            net.coin = listing(pb.ListOwnedObjectsRequest(owner=FUNDED), timeout=30).objects[0].object_id
        yield net
