"""list_owned_objects of everything an address owns, 1,000 objects against 100,000 (the local
network's default pages of 50): the time should grow with the result and no faster, and so should
the memory, which at its peak should be little more than what the result keeps.

The small listing is timed as many back to back as make one large one, so that both sides of the
time ratio last as long and a busy machine weighs on them alike (a short side would otherwise
catch the quiet moments that a long one cannot)."""

from harness import Figure, interleaved
from network import FUNDED, address, client_processes, local_network

TITLE = "listing at scale"
SMALL_OWNER, LARGE_OWNER = address(0x5ca1e), address(0x1a26e)


def sizes(run):
    return (10, 1_000) if run.smoke else (1_000, 100_000)


def listed(client, owner, count, repeat=1):
    answer = client.request("listing", owner=owner, repeat=repeat)
    if answer["count"] != count:
        raise RuntimeError(f"listed {answer['count']} of the {count} objects {owner} owns")
    return answer


def memory(run, url, owner, count):
    """Peak and kept memory of one listing in a fresh client, after a first small listing."""
    with client_processes(run, url, "veln_sdk") as (client,):
        client.request("listing", owner=FUNDED)
        return listed(client, owner, count)


def measure(run):
    small, large = sizes(run)
    with local_network() as net:
        net.seed_owned_coins(SMALL_OWNER, small)
        net.seed_owned_coins(LARGE_OWNER, large)
        with client_processes(run, net.node_url, "veln_sdk") as (client,):
            listed(client, SMALL_OWNER, small)
            answers = {small: [], large: []}

            def side(owner, count, repeat):
                def timed_listing():
                    answer = listed(client, owner, count, repeat)
                    answers[count].append({"wall": answer["wall"] / repeat, "cpu": answer["cpu"] / repeat})
                    return answers[count][-1]["wall"]
                return timed_listing
            small_wall, large_wall = interleaved(run.rounds(3), side(SMALL_OWNER, small, large // small),
                                                 side(LARGE_OWNER, large, 1))
        small_cpu, large_cpu = (min(a["cpu"] for a in answers[n]) for n in (small, large))
        small_memory = memory(run, net.node_url, SMALL_OWNER, small)
        large_memory = memory(run, net.node_url, LARGE_OWNER, large)

    label = f"list_owned_objects {large:,} against {small:,} owned"
    per_object = {n: max(m["peak"], 1) / n for n, m in ((small, small_memory), (large, large_memory))}
    figures = [
        Figure(TITLE, f"{label}: time ratio", large_wall / small_wall,
               f"{small_wall * 1e3:.0f} ms against {large_wall:.2f} s (the small one {large // small} times "
               f"in a row); client CPU {small_cpu * 1e3:.0f} ms against {large_cpu:.2f} s",
               f"<= {1.1 * large / small:g}"),
        Figure(TITLE, f"{label}: client CPU ratio", large_cpu / small_cpu,
               "the listing's CPU time in the client process"),
        Figure(TITLE, f"{label}: peak memory per object, {large:,} / {small:,}",
               per_object[large] / per_object[small],
               f"{per_object[small]:,.0f} B against {per_object[large]:,.0f} B an object", "<= 1.1"),
    ]
    for count, answer in ((small, small_memory), (large, large_memory)):
        figures.append(Figure(
            TITLE, f"list_owned_objects {count:,}: peak memory / memory the result keeps",
            max(answer["peak"], 1) / max(answer["kept"], 1),
            f"peak {answer['peak'] / 1024:,.0f} KiB, kept {answer['kept'] / 1024:,.0f} KiB"
            + ("" if answer["exact_peak"] else " (no peak reset here: an upper bound)"), "<= 1.1"))
    return figures
