"""What this test process holds, read from /proc (threads, descriptors, memory, TCP connections)
and from the library (live copies of operations' keys), ports that refuse or never answer, and a
bounded wait for a count to come back down."""

import asyncio
import contextlib
import ctypes
import os
import socket
import time

import veln_sdk

_PAGE = os.sysconf("SC_PAGE_SIZE")


def open_fds():
    return len(os.listdir("/proc/self/fd"))


# gRPC's executor adds threads under load, up to twice the cores, and keeps them: a ceiling, not
# a leak. Thread counts leave it out and check its ceiling instead.
GRPC_EXECUTOR = "default-executo"
GRPC_EXECUTOR_CEILING = 2 * os.cpu_count()


def _thread_names():
    for tid in os.listdir("/proc/self/task"):
        try:
            with open(f"/proc/self/task/{tid}/comm") as f:
                yield f.read().strip()
        except OSError:  # ended between the listing and the read
            continue


def threads():
    """This process's threads, gRPC's executor left out (see above)."""
    names = list(_thread_names())
    executor = names.count(GRPC_EXECUTOR)
    assert executor <= GRPC_EXECUTOR_CEILING, f"{executor} threads in gRPC's executor"
    return len(names) - executor


def _live_keys_function():
    function = ctypes.CDLL(veln_sdk.__file__).veln_sdk_live_operation_keys
    function.restype = ctypes.c_uint64
    return function


# Copies of signing keys that operations in flight hold; each is wiped and counted off as it ends.
live_operation_keys = _live_keys_function()


def rss_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * _PAGE


def _socket_inodes():
    inodes = set()
    for fd in os.listdir("/proc/self/fd"):
        try:
            target = os.readlink(f"/proc/self/fd/{fd}")
        except OSError:  # closed between the listing and the read
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    return inodes


def tcp_connections(*ports):
    """This process's TCP sockets (any state) whose remote end is one of `ports` on this host."""
    mine = _socket_inodes()
    wanted = set(ports)
    count = 0
    for table in ("/proc/self/net/tcp", "/proc/self/net/tcp6"):
        try:
            with open(table) as f:
                rows = f.read().splitlines()[1:]
        except FileNotFoundError:
            continue
        for row in rows:
            fields = row.split()
            remote_port = int(fields[2].rsplit(":", 1)[1], 16)
            if remote_port in wanted and fields[9] in mine:
                count += 1
    return count


async def settles(measure, at_most, timeout=20.0):
    """Polls `measure()` until it is at most `at_most` or `timeout` seconds have passed; returns
    the last value. Closing is asynchronous (gRPC's threads close connections a moment later), so
    a count is given time to come down, and a leak still fails the comparison that follows."""
    deadline = time.monotonic() + timeout
    value = measure()
    while value > at_most and time.monotonic() < deadline:
        await asyncio.sleep(0.05)
        value = measure()
    return value


@contextlib.contextmanager
def refusing_port():
    """A loopback port that refuses connections and that nothing else can take while it is held:
    bound, never listening."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        yield s.getsockname()[1]


@contextlib.contextmanager
def silent_port():
    """A loopback port whose connections are accepted by the kernel and then never answered."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        s.listen(64)
        yield s.getsockname()[1]


def url(port):
    return f"http://127.0.0.1:{port}"
