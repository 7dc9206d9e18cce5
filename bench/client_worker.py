"""A client process of the network benchmarks, driven over a pipe by bench/network.py: one JSON
request a line on standard input, one JSON answer a line on standard output.

    python3 client_worker.py veln_sdk|grpc.aio NODE_URL

Each side issues the same node requests: `veln_sdk` through VelnClient, `grpc.aio` through a
pure-Python client of Debian's grpcio with the messages of the test-only schema (its results are
the decoded messages; it builds no records of its own, which is the least a Python client can do).
A request names an operation and its arguments; the answer carries the process's CPU time (every
thread of it) and the wall time the operation took, with what it measured on the way.
"""

import asyncio
import json
import os
import sys
import threading
import time

# The read masks the library sends with its object and system-state requests.
OBJECT_MASK = ["object_id", "version", "digest", "object_type", "owner", "contents", "previous_transaction"]
SYSTEM_STATE_MASK = ["system_state", "epoch"]


def status(field):
    """A field of /proc/self/status in bytes (memory) or as the number it is."""
    for line in open("/proc/self/status"):
        if line.startswith(field + ":"):
            value = int(line.split()[1])
            return value * 1024 if line.rstrip().endswith("kB") else value
    raise KeyError(field)


def reset_peak():
    """Starts the resident high water mark afresh; False where the kernel does not allow it."""
    try:
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
        return True
    except OSError:
        return False


def threads():
    return len(os.listdir("/proc/self/task"))


class Sampler:
    """The most threads and the most resident memory seen while it runs, sampled every millisecond
    or so on a thread of its own (counted among the threads, before and during alike)."""

    def __init__(self):
        self.most_threads = 0
        self.most_resident = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run)

    def _run(self):
        while not self._stop.wait(0.001):
            self.most_threads = max(self.most_threads, threads())
            self.most_resident = max(self.most_resident, status("VmRSS"))

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()


class LibrarySide:
    """VelnClient: a handle is a client."""

    def __init__(self, url):
        import veln_sdk
        self.module = veln_sdk
        self.url = url

    async def connect(self):
        return await self.module.VelnClient(self.url)

    def query(self, client, name, args):
        if name == "get_object":
            return client.get_object(args["object_id"])
        if name == "list_page":
            return client.list_owned_objects(args["owner"], limit=args["page_size"])
        return client.get_latest_system_state()

    def list_all(self, client, owner):
        return client.list_owned_objects(owner)


class PythonSide:
    """grpc.aio: a handle is a channel's callables by query name."""

    def __init__(self, url):
        import grpc
        sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        from localnet.schema import pb
        self.grpc, self.pb = grpc, pb
        self.target = url.split("://", 1)[1]

    async def connect(self):
        channel = self.grpc.aio.insecure_channel(self.target)
        pb = self.pb

        def method(path, reply):
            return channel.unary_unary(path, request_serializer=lambda m: m.SerializeToString(),
                                       response_deserializer=reply.FromString)
        await channel.channel_ready()
        return {
            "get_object": method("/veln.rpc.LedgerService/GetObject", pb.GetObjectResponse),
            "list_page": method("/veln.rpc.StateService/ListOwnedObjects", pb.ListOwnedObjectsResponse),
            "system_state": method("/veln.rpc.LedgerService/GetEpoch", pb.GetEpochResponse),
        }

    def query(self, calls, name, args):
        pb = self.pb
        if name == "get_object":
            request = pb.GetObjectRequest(object_id=args["object_id"])
            request.read_mask.paths.extend(OBJECT_MASK)
        elif name == "list_page":
            request = pb.ListOwnedObjectsRequest(owner=args["owner"], page_size=args["page_size"])
            request.read_mask.paths.extend(OBJECT_MASK)
        else:
            request = pb.GetEpochRequest()
            request.read_mask.paths.extend(SYSTEM_STATE_MASK)
        return calls[name](request)


async def queries(side, handle, request):
    """`count` calls of one query, one after another."""
    name, count, args = request["query"], request["count"], request["args"]
    cpu, wall = time.process_time(), time.perf_counter()
    for _ in range(count):
        await side.query(handle, name, args)
    return {"cpu": time.process_time() - cpu, "wall": time.perf_counter() - wall}


async def listing(side, handle, request):
    """Everything an owner holds, `repeat` times one after another (once by default), with the
    memory the listing takes at its peak and what its last result keeps."""
    before = status("VmRSS")
    exact = reset_peak()
    cpu, wall = time.process_time(), time.perf_counter()
    for _ in range(request.get("repeat", 1)):
        result = None  # the previous result goes before the next is made
        result = await side.list_all(handle, request["owner"])
    answer = {"cpu": time.process_time() - cpu, "wall": time.perf_counter() - wall, "count": len(result),
              "peak": status("VmHWM") - before, "kept": status("VmRSS") - before, "exact_peak": exact}
    del result
    return answer


async def load(side, handle, request):
    """`per_client` calls outstanding on each of `clients` fresh clients at once: how many complete,
    the threads and the resident memory before, at the most during, and after."""
    name, args = request["query"], request["args"]
    started = request["clients"] * request["per_client"]
    await side.query(handle, name, args)  # whatever the first call starts is running before
    before = {"threads": threads() + 1, "resident": status("VmRSS")}  # + 1: the sampler's own
    with Sampler() as sampler:
        clients = [await side.connect() for _ in range(request["clients"])]
        cpu, wall = time.process_time(), time.perf_counter()
        pending = [side.query(client, name, args) for client in clients for _ in range(request["per_client"])]
        results = await asyncio.gather(*pending, return_exceptions=True)
        cpu, wall = time.process_time() - cpu, time.perf_counter() - wall
        failures = [repr(r) for r in results if isinstance(r, BaseException)]
        del results, pending, clients
        after = {"threads": threads(), "resident": status("VmRSS")}
    return {"cpu": cpu, "wall": wall, "started": started, "completed": started - len(failures),
            "failures": failures[:3], "before": before, "after": after,
            "during": {"threads": sampler.most_threads, "resident": sampler.most_resident}}


OPERATIONS = {"queries": queries, "listing": listing, "load": load}


async def serve(side):
    handle = await side.connect()
    print(json.dumps({"ready": True}), flush=True)
    # Read between operations on the loop's own thread: nothing else runs then, and a reading
    # thread would be one more thread in the counts.
    for line in sys.stdin:
        request = json.loads(line)
        try:
            answer = await OPERATIONS[request["op"]](side, handle, request)
        except Exception as e:  # the driver shows it and stops
            answer = {"error": f"{type(e).__name__}: {e}"}
        print(json.dumps(answer), flush=True)


def main():
    side_name, url = sys.argv[1], sys.argv[2]
    side = LibrarySide(url) if side_name == "veln_sdk" else PythonSide(url)
    asyncio.run(serve(side))


if __name__ == "__main__":
    main()
