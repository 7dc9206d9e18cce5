"""Cancellation storms: thousands of awaitables on several clients (and client constructions),
cancelled at seeded random points -- before the loop runs again, after a few loop turns, while
they wait for a client's lock or for the node's answer -- and the rest left to finish. A cancelled
future never receives a result, each future completes exactly once, the uncancelled ones give the
right answers, every client's lock is free afterwards, and threads and descriptors come back to
where they were."""

import asyncio
import gc
import itertools
import random
import sys
from pathlib import Path

import pytest

import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))
sys.path.insert(0, str(ROOT / "tests" / "localnet"))

from localnet.testing import LocalNetProcess  # noqa: E402
from localnet_helpers import Account, Node, faucet, system_state  # noqa: E402
from process_probes import live_operation_keys, open_fds, settles, tcp_connections, threads  # noqa: E402

VelnClient = veln_sdk.VelnClient
OWNER = Account(81)
BOUND = 60  # for the whole storm to end; a lost completion fails here instead of hanging
CLIENTS = 4


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        faucet(running, OWNER)
        node = Node(running.ports["node"])
        running.coin = node.coins(OWNER.hex)[0].object_id
        node.channel.close()
        # Every node answer takes a moment, so that cancellations land inside calls and lock waits.
        running.set_faults(delays={m: 0.002 for m in ("GetServiceInfo", "GetBalance", "GetObject", "GetEpoch",
                                                       "ListOwnedObjects")})
        yield running


def _calls(net):
    """(name, start, check of an uncancelled result); a wait for the next epoch is always cancelled."""
    return [
        ("chain", lambda c: c.get_chain_identifier(), lambda r: r == "localnet"),
        ("balance", lambda c: c.get_balance(OWNER.hex), lambda r: r > 0),
        ("object", lambda c: c.get_object(net.coin), lambda r: r.id == net.coin),
        ("epoch", lambda c: c.get_epoch(0), lambda r: r.epoch == 0),
        ("owned", lambda c: c.list_owned_objects(OWNER.hex, limit=2), lambda r: len(r) == 2),
        ("next epoch", lambda c: c.wait_for_next_epoch(600), None),
    ]


def _transaction_calls(net, signers):
    """Submissions, each client signing with its own key. Two submissions of one signer may pick
    the same gas coin before either holds the client's lock; the node then refuses the later one
    as stale, which is a right answer too."""
    recipient = "0x" + Account(89).hex
    amounts = itertools.count(1)

    def transfer(c):
        # A different amount each time: an identical transaction would be the node's earlier one,
        # already checkpointed before this submission subscribed, and wait out its time-out.
        return c.transfer_coin(signers[id(c)], recipient, next(amounts) / 1e9)
    return [("transfer", transfer, lambda r: r is None),
            ("stake", lambda c: c.add_stake(signers[id(c)], net.validator, next(amounts) / 1e9), lambda r: r is None)]


def _stale_gas_refusal(error):
    return isinstance(error, RuntimeError) and str(error).startswith('gRPC error: status: Internal, message: "RPC error: ')


class Watch:
    """One awaitable of the storm and what its done-callbacks saw."""

    def __init__(self, name, future, check, refusal=None):
        self.name, self.future, self.check, self.refusal = name, future, check, refusal
        self.seen = []
        self.cancel_took = None  # what cancel() returned, when it was called
        future.add_done_callback(self._done)

    def _done(self, future):
        if future.cancelled():
            self.seen.append(("cancelled",))
        elif future.exception() is not None:
            self.seen.append(("error", future.exception()))
        else:
            self.seen.append(("result", future.result()))

    def cancel(self):
        self.cancel_took = self.future.cancel()


def _cancel_after_turns(loop, watch, turns):
    if turns == 0:
        watch.cancel()
    else:
        loop.call_soon(_cancel_after_turns, loop, watch, turns - 1)


def _schedule(loop, rng, watch, always_cancel):
    point = rng.choice(["at once", "turns", "later", "later", "never"])
    if point == "never" and not always_cancel:
        return
    if point == "at once":
        watch.cancel()
    elif point == "turns":
        _cancel_after_turns(loop, watch, rng.randrange(1, 30))
    else:
        loop.call_later(rng.uniform(0, 0.3), watch.cancel)


async def _storm(net, clients, seed, per_client, constructions=0, transactions=()):
    loop = asyncio.get_running_loop()
    rng = random.Random(seed)
    calls = _calls(net) + list(transactions)
    watches = []
    for i in range(per_client * len(clients)):
        name, start, check = rng.choice(calls)
        refusal = _stale_gas_refusal if (name, start, check) in transactions else None
        watch = Watch(name, start(clients[i % len(clients)]), check, refusal)
        _schedule(loop, rng, watch, always_cancel=check is None)
        watches.append(watch)
    for _ in range(constructions):
        watch = Watch("construction", VelnClient(net.node_url, scoring_url=net.scoring_url, admin_url=net.admin_url),
                      lambda c: type(c) is VelnClient)
        _schedule(loop, rng, watch, always_cancel=False)
        watches.append(watch)
    done, pending = await asyncio.wait([w.future for w in watches], timeout=BOUND)
    assert not pending, f"{len(pending)} awaitables never completed"
    await asyncio.sleep(0)  # done-callbacks run one loop turn after completion
    return watches


def _check(watches):
    counts = {"cancelled": 0, "finished": 0}
    for w in watches:
        assert len(w.seen) == 1, (w.name, w.seen)  # completed exactly once
        outcome = w.seen[0]
        if w.cancel_took:
            assert outcome == ("cancelled",), (w.name, outcome)  # nothing delivered after cancel()
            counts["cancelled"] += 1
        else:
            # Never cancelled, or cancel() came after the result: the result stands, and it is right.
            refused = outcome[0] == "error" and w.refusal is not None and w.refusal(outcome[1])
            assert w.check is not None and (refused or outcome[0] == "result" and w.check(outcome[1])), \
                (w.name, outcome)
            assert not w.future.cancelled()
            counts["finished"] += 1
    return counts


class LoopErrors:
    """Whatever the event loop or the interpreter reports while the storm runs (a result set on a
    cancelled future, a failed completion step, an unraisable error)."""

    def __init__(self):
        self.seen = []

    def __enter__(self):
        self.loop = asyncio.get_running_loop()
        self.old_loop_handler = self.loop.get_exception_handler()
        self.loop.set_exception_handler(lambda loop, context: self.seen.append(context))
        self.old_hook = sys.unraisablehook
        sys.unraisablehook = self.seen.append
        return self

    def __exit__(self, *exc):
        self.loop.set_exception_handler(self.old_loop_handler)
        sys.unraisablehook = self.old_hook


@pytest.mark.asyncio
async def test_cancellation_storms(net):
    clients = [await VelnClient(net.node_url) for _ in range(CLIENTS)]
    with LoopErrors() as errors:
        await _storm(net, clients, 1, per_client=200)  # warms the runtime and gRPC up
        fds, tasks = open_fds(), threads()
        for seed in (20, 2026):
            watches = await _storm(net, clients, seed, per_client=600)
            counts = _check(watches)
            assert counts["cancelled"] > 1000 and counts["finished"] > 200, counts  # the storm did both
            del watches  # and the clients that uncancelled constructions made
            # Every lock is free: a following call on each client goes through.
            assert await asyncio.wait_for(asyncio.gather(*(c.get_chain_identifier() for c in clients)), 30) == \
                ["localnet"] * CLIENTS
    assert errors.seen == []
    gc.collect()
    assert await settles(open_fds, fds + 4) <= fds + 4
    # The threads that handed results over end once idle (after seconds, hence the long bound).
    assert await settles(threads, tasks + 2, timeout=45) <= tasks + 2


@pytest.mark.asyncio
async def test_cancellation_storms_over_submissions(net):
    """Submissions among the queries: cancelled while listing coins, waiting for the lock, during
    the execution or the checkpoint wait. Every key copy is wiped, whatever the point."""
    clients = [await VelnClient(net.node_url) for _ in range(CLIENTS)]
    seeds = [bytes([90 + i]) * 32 for i in range(CLIENTS)]
    for seed in seeds:
        faucet(net, Account(seed))
    signers = {id(c): veln_sdk.Keypair.from_secret_key(seed) for c, seed in zip(clients, seeds)}
    node = Node(net.ports["node"])
    net.validator = system_state(node).validators.validators[0].veln_address
    node.channel.close()
    transactions = _transaction_calls(net, signers)
    with LoopErrors() as errors:
        watches = await _storm(net, clients, 31, per_client=300, transactions=transactions)
        counts = _check(watches)
        submitted = [w for w in watches if w.refusal is not None]
        assert counts["cancelled"] > 500 and counts["finished"] > 100, counts
        assert sum(1 for w in submitted if w.cancel_took) > 100 and sum(1 for w in submitted if not w.cancel_took) > 20
        del watches, submitted
        assert await asyncio.wait_for(asyncio.gather(*(c.get_chain_identifier() for c in clients)), 30) == \
            ["localnet"] * CLIENTS
        # A cancelled submission wipes its copy as its task unwinds, a moment after the future ends.
        assert await settles(live_operation_keys, 0) == 0
        # And a submission after the storm goes through on each client.
        assert await asyncio.wait_for(asyncio.gather(*(transactions[0][1](c) for c in clients)), 30) == \
            [None] * CLIENTS
    assert errors.seen == []
    assert live_operation_keys() == 0


@pytest.mark.asyncio
async def test_cancelled_constructions_deliver_nothing(net):
    with LoopErrors() as errors:
        watches = await _storm(net, [], 7, per_client=0, constructions=300)
        counts = _check(watches)
    assert errors.seen == []
    assert counts["cancelled"] > 100 and counts["finished"] > 20, counts


# A construction cancelled around its side-service connect drops a channel that is still
# connecting (or about to); that connection must close too.
@pytest.mark.asyncio
async def test_cancelled_constructions_close_their_connections(net):
    ports = net.ports["scoring"], net.ports["admin"]
    for pause in (0, 0.0005, 0.001, 0.002, 0.003, 0.005, 0.01):
        pending = [VelnClient(net.node_url, scoring_url=net.scoring_url, admin_url=net.admin_url) for _ in range(30)]
        await asyncio.sleep(pause)
        for future in pending:
            future.cancel()
        await asyncio.wait_for(asyncio.gather(*pending, return_exceptions=True), BOUND)
        del pending
    gc.collect()
    assert await settles(lambda: tcp_connections(*ports), 0, timeout=5) == 0


@pytest.mark.asyncio
async def test_cancelling_every_call_in_a_clients_queue_frees_its_lock(net):
    client = await VelnClient(net.node_url)
    net.set_faults(delays={"GetEpoch": 30})
    try:
        held = client.get_epoch(0)  # holds the lock until cancelled
        queued = [client.get_chain_identifier() for _ in range(500)]
        await asyncio.sleep(0)
        for future in reversed(queued):
            future.cancel()
        held.cancel()
        results = await asyncio.wait_for(asyncio.gather(held, *queued, return_exceptions=True), BOUND)
    finally:
        net.set_faults(delays={"GetEpoch": 0.002})
    assert all(isinstance(r, asyncio.CancelledError) for r in results)
    assert await asyncio.wait_for(client.get_chain_identifier(), 30) == "localnet"
