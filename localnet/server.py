"""Assembles the local network: ledger, gRPC servers, the node's HTTP/2 front."""
import asyncio
import signal
from concurrent import futures

import grpc

from .front import Blobs, Front, _UNLIMITED
from .ledger import Ledger
from .node import NodeServices
from .side import admin_handler, control_handler, faucet_handler, scoring_handler

PRESET_PORTS = {"node": 9000, "faucet": 9123, "scoring": 9124, "admin": 9125}
_WORKERS = 64  # checkpoint subscribers hold a worker each


def _grpc_server(handlers, host, port):
    # Without SO_REUSEPORT a second network on the same ports fails to start instead of sharing them.
    server = grpc.server(futures.ThreadPoolExecutor(max_workers=_WORKERS),
                         options=_UNLIMITED + [("grpc.so_reuseport", 0)])
    for h in handlers:
        server.add_generic_rpc_handlers((h,))
    bound = server.add_insecure_port(f"{host}:{port}")
    if bound == 0:
        raise OSError(f"cannot listen on {host}:{port}")
    server.start()
    return server, bound


class LocalNet:
    """The running network. `ports` maps "node", "faucet", "scoring", "admin" to a port (0: any free)."""

    def __init__(self, host="127.0.0.1", ports=None):
        self.host = host
        self.wanted = dict(PRESET_PORTS if ports is None else ports)
        self.ledger = Ledger()
        self.blobs = Blobs()
        self.servers = []
        self.ports = {}
        self.front = None

    async def start(self):
        node, internal = _grpc_server(NodeServices(self.ledger).handlers(), "127.0.0.1", 0)
        self.servers.append(node)
        for name, handlers in (("faucet", [faucet_handler(self.ledger)]),
                               ("scoring", [scoring_handler(self.ledger.faults)]),
                               ("admin", [admin_handler(self.ledger), control_handler(self.ledger, self.blobs)])):
            server, port = _grpc_server(handlers, self.host, self.wanted[name])
            self.servers.append(server)
            self.ports[name] = port
        self.front = Front(f"127.0.0.1:{internal}", self.blobs, self.ledger.faults)
        self.ports["node"] = await self.front.start(self.host, self.wanted["node"])
        return self.ports

    async def stop(self):
        if self.front is not None:
            await self.front.stop()
        for s in self.servers:
            s.stop(grace=None)


async def serve(host, ports, ready):
    """Runs the network until SIGINT or SIGTERM; `ready` gets the bound ports once all listen."""
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGINT, signal.SIGTERM):  # before `ready`: a stop may follow it at once
        loop.add_signal_handler(sig, stop.set)
    net = LocalNet(host, ports)
    try:
        ready(await net.start())
        await stop.wait()
    finally:
        await net.stop()
