"""Many awaitables outstanding at once: 10,000 get_object calls over 100 clients started together
on one event loop. All of them must complete, the resident memory may grow by at most 64 MiB, and
the thread count must not grow with the load. Measured in a client process of its own."""

from harness import MIB, Figure
from network import client_processes, local_network

TITLE = "concurrency"
MEMORY_GOAL_MIB = 64


def measure(run):
    clients, per_client = (4, 5) if run.smoke else (100, 100)
    with local_network() as net, client_processes(run, net.node_url, "veln_sdk") as (ours,):
        load = ours.request("load", clients=clients, per_client=per_client, query="get_object",
                            args={"object_id": net.coin})
    label = f"{load['started']:,} awaitables over {clients} clients"
    before, during, after = load["before"], load["during"], load["after"]
    growth = max(0, during["resident"] - before["resident"])
    failures = f"; first failures: {'; '.join(load['failures'])}" if load["failures"] else ""
    threads = f"threads before {before['threads']}, during at most {during['threads']}, after {after['threads']}"
    return [
        Figure(TITLE, f"{label}: completed / started", load["completed"] / load["started"],
               f"{load['completed']:,} of {load['started']:,} in {load['wall']:.1f} s, "
               f"{load['cpu'] / load['started'] * 1e6:.0f} us CPU each{failures}", ">= 1"),
        Figure(TITLE, f"{label}: resident memory growth, MiB", growth / MIB,
               f"{before['resident'] / MIB:.0f} MiB before, at most {during['resident'] / MIB:.0f} MiB "
               f"during, {after['resident'] / MIB:.0f} MiB after", f"<= {MEMORY_GOAL_MIB}"),
        Figure(TITLE, f"{label}: threads during / before", during["threads"] / before["threads"],
               threads, "<= 1"),
        Figure(TITLE, f"{label}: threads after / before", after["threads"] / before["threads"],
               threads, "<= 1"),
    ]
