"""Clients made and dropped over and over, failed constructions among them: descriptors, threads,
memory and TCP connections stay flat. A construction that fails after it connected a side service
closes that connection."""

import asyncio
import gc
import os
import sys
from pathlib import Path

import pytest

import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))

from localnet.testing import LocalNetProcess  # noqa: E402
from process_probes import open_fds, refusing_port, rss_bytes, settles, tcp_connections, threads, url  # noqa: E402

VelnClient = veln_sdk.VelnClient
RSS_GROWTH = 32 * 1024 * 1024  # generous: allocator caches and gRPC's pools, not a leak per cycle
# AddressSanitizer keeps freed memory in quarantine (256 MB by default), so resident memory says
# nothing about leaks under it (the C++ sanitizer stage leak-checks our allocations).
UNDER_ASAN = "libasan" in os.environ.get("LD_PRELOAD", "")


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        yield running


def _side_ports(net):
    return net.ports["scoring"], net.ports["admin"], net.ports["faucet"]


@pytest.mark.asyncio
async def test_create_use_and_drop_cycles_stay_flat(net):
    with refusing_port() as closed:
        refused = url(closed)
        failing = [dict(scoring_url=refused), dict(scoring_url=net.scoring_url, admin_url=refused),
                   dict(scoring_url=net.scoring_url, admin_url=net.admin_url, faucet_url=refused),
                   dict(faucet_url="::"), dict(scoring_url="not a url")]

        async def cycle(count):
            for i in range(count):
                client = await VelnClient(net.node_url, scoring_url=net.scoring_url, admin_url=net.admin_url,
                                          faucet_url=net.faucet_url)
                if i % 4 == 0:  # some connect the node as well
                    assert await client.get_chain_identifier() == "localnet"
                del client
                with pytest.raises(RuntimeError):
                    await VelnClient(net.node_url, **failing[i % len(failing)])

        await cycle(60)
        gc.collect()
        fds, tasks, rss = open_fds(), threads(), rss_bytes()
        await cycle(400)
        gc.collect()
        assert await settles(lambda: tcp_connections(*_side_ports(net), net.ports["node"]), 0) == 0
        assert await settles(open_fds, fds + 2) <= fds + 2
        assert await settles(threads, tasks + 2, timeout=45) <= tasks + 2
        assert UNDER_ASAN or rss_bytes() - rss < RSS_GROWTH


@pytest.mark.asyncio
async def test_dropping_clients_with_calls_in_flight(net):
    net.set_faults(delays={"GetEpoch": 0.5})
    try:
        pending = []
        for _ in range(20):
            client = await VelnClient(net.node_url, scoring_url=net.scoring_url)
            pending.append(client.get_epoch(0))
            del client  # the call holds what it needs
        epochs = await asyncio.wait_for(asyncio.gather(*pending), 30)
    finally:
        net.set_faults(reset=True)
    assert [e.epoch for e in epochs] == [0] * 20
    del pending, epochs
    gc.collect()
    assert await settles(lambda: tcp_connections(*_side_ports(net), net.ports["node"]), 0) == 0


# ---- A failed build closes what it opened ------------------------------------------------------


@pytest.mark.asyncio
async def test_the_connection_probe_sees_a_live_clients_connections(net):
    """The probe the next test relies on: a client holds one connection per side service."""
    client = await VelnClient(net.node_url, scoring_url=net.scoring_url, admin_url=net.admin_url,
                              faucet_url=net.faucet_url)
    assert [tcp_connections(p) for p in _side_ports(net)] == [1, 1, 1]
    del client
    gc.collect()
    assert await settles(lambda: tcp_connections(*_side_ports(net)), 0) == 0


@pytest.mark.asyncio
@pytest.mark.parametrize("opened,failing", [
    (["scoring"], "admin_url"),
    (["scoring", "admin"], "faucet_url"),
])
async def test_a_failed_build_closes_the_services_it_had_connected(net, opened, failing):
    with refusing_port() as closed:
        urls = {f"{name}_url": net.url(name) for name in opened}
        urls[failing] = url(closed)
        for _ in range(20):
            with pytest.raises(RuntimeError) as raised:
                await VelnClient(net.node_url, **urls)
            assert str(raised.value) in ("Error initializing RPC client: transport error", "transport error")
    gc.collect()
    assert await settles(lambda: tcp_connections(*_side_ports(net)), 0) == 0
