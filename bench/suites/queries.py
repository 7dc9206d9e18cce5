"""The client process's CPU time per query of VelnClient against a pure-Python grpc.aio client
issuing the same requests to the same local network, which runs in a process of its own. Each
client is a process of its own too (bench/client_worker.py), so that each side's CPU time is all
its threads and nothing of the other's."""

from harness import Figure, interleaved
from network import address, client_processes, local_network

TITLE = "queries"
PAGE = 50  # objects a listing page asks for (the node's default page size)
PAGE_OWNER = address(0x5e1)


def queries(net):
    """(figure label, query of the worker, its arguments)."""
    return [
        ("get_object", "get_object", {"object_id": net.coin}),
        (f"list_owned_objects page of {PAGE}", "list_page", {"owner": PAGE_OWNER, "page_size": PAGE}),
        ("get_latest_system_state", "system_state", {}),
    ]


def cpu_per_call(client, query, args, count):
    def side():
        return client.request("queries", query=query, count=count, args=args)["cpu"] / count
    return side


def measure(run):
    count = 3 if run.smoke else 200
    figures = []
    with local_network() as net:
        net.seed_owned_coins(PAGE_OWNER, 2 * PAGE)  # a full page, and another after it
        with client_processes(run, net.node_url, "veln_sdk", "grpc.aio") as (ours, theirs):
            for label, query, args in queries(net):
                for client in (ours, theirs):  # connections, caches and first-call costs
                    client.request("queries", query=query, count=count // 10 + 1, args=args)
                mine, python_way = interleaved(run.rounds(7), cpu_per_call(ours, query, args, count),
                                               cpu_per_call(theirs, query, args, count))
                figures.append(Figure(TITLE, f"{label}: client CPU per call / grpc.aio", mine / python_way,
                                      f"ours {mine * 1e6:.0f} us, grpc.aio {python_way * 1e6:.0f} us",
                                      "<= 0.25"))
    return figures
