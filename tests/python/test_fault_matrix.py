"""Every fault the local network can play, through the public awaitable methods: each row is one
fault switch setting, one call and what its await gives (the exact error type and text, or the
same result as without the fault). No await may outlast its bound, and the client stays usable
after every fault. The node that freezes, dies mid-call, refuses or never answers is played by a
network of its own."""

import asyncio
import json
import re
import signal
import subprocess
import sys
import types
from pathlib import Path

import pytest

import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))
sys.path.insert(0, str(ROOT / "tests" / "localnet"))

from google.protobuf import any_pb2, duration_pb2  # noqa: E402
from localnet.schema import error_details_pb, status_pb  # noqa: E402
from localnet.testing import LocalNetProcess  # noqa: E402
from localnet_helpers import Account, Node, faucet, pb  # noqa: E402
from port_relay import PortRelay  # noqa: E402
from process_probes import live_operation_keys, refusing_port, silent_port, url  # noqa: E402
from unconfirmed_submission import CHECKPOINT_WAIT  # noqa: E402

VelnClient = veln_sdk.VelnClient
OWNER = Account(71)
SIGNER_SEED = bytes([72]) * 32
SIGNER, SIGNER_KEY = Account(SIGNER_SEED), veln_sdk.Keypair.from_secret_key(SIGNER_SEED)
RECIPIENT = "0x" + Account(73).hex
NO_MODEL = "0x" + "ee" * 32
KEY_TEXT = "1" * 32  # Base58 of 32 zero bytes
# Far above any answer of the local network, below the runner's patience: a hang fails here.
BOUND = 30
# gRPC's keep-alive time-out (20 s, its default) after the node channel's 5 s ping interval.
KEEPALIVE_DETECTION = 5 + 20
LIMIT = 4 * 1024 * 1024
SLOW = 1.0


def status(code, message, details='b""'):
    return f'status: {code}, message: "{message}", details: {details}, metadata: {{}}'


def decode(field, problem="buffer underflow"):
    return status("Internal", f"failed to decode Protobuf message: {field}: {problem}")


class Raises:
    def __init__(self, error, text):
        self.error, self.text = error, text

    def __repr__(self):
        return f"{self.error.__name__}({self.text!r})"


SAME = "the result without the fault"

# The calls, by the node method they make; `s` holds what the network was seeded with.
CALLS = {
    "chain": ("GetServiceInfo", lambda c, s: c.get_chain_identifier()),
    "server": ("GetServiceInfo", lambda c, s: c.get_server_version()),
    "api": ("GetServiceInfo", lambda c, s: c.check_api_version()),
    "balance": ("GetBalance", lambda c, s: c.get_balance(OWNER.hex)),
    "object": ("GetObject", lambda c, s: c.get_object(s.coin.object_id)),
    "object@v": ("GetObject", lambda c, s: c.get_object_with_version(s.coin.object_id, s.coin.version)),
    "epoch": ("GetEpoch", lambda c, s: c.get_epoch()),
    "state": ("GetEpoch", lambda c, s: c.get_latest_system_state()),
    "dim": ("GetEpoch", lambda c, s: c.get_embedding_dim()),
    "arch": ("GetEpoch", lambda c, s: c.get_architecture_version()),
    "next": ("GetEpoch", lambda c, s: c.wait_for_next_epoch(BOUND / 3)),
    "tx": ("GetTransaction", lambda c, s: c.get_transaction(s.digest)),
    "checkpoint": ("GetCheckpoint", lambda c, s: c.get_latest_checkpoint()),
    "summary": ("GetCheckpoint", lambda c, s: c.get_checkpoint_summary(0)),
    "owned": ("ListOwnedObjects", lambda c, s: c.list_owned_objects(OWNER.hex)),
    "targets": ("ListTargets", lambda c, s: c.list_targets()),
    # Transactions: the rows' faults hit the execution unless a row names another method. Submitting
    # to a model that does not exist and claiming an open target fail in their effects: those
    # errors are the results without a fault.
    "transfer": ("ExecuteTransaction", lambda c, s: c.transfer_coin(SIGNER_KEY, RECIPIENT, 0.001)),
    "commit": ("ExecuteTransaction", lambda c, s: c.commit_model(
        SIGNER_KEY, "https://weights.example/m", b"weights", KEY_TEXT, [0.5] * len(s.target.embedding), 100)),
    "submit": ("ExecuteTransaction", lambda c, s: c.submit_data(
        SIGNER_KEY, s.target.id, b"data", "https://data.example/d", NO_MODEL, list(s.target.embedding), 0.1, [0.2])),
    "claim": ("ExecuteTransaction", lambda c, s: c.claim_rewards(SIGNER_KEY, s.target.id)),
}
TRANSACTIONS = ["transfer", "commit", "submit", "claim"]

UNAVAILABLE_DETAILS = {"code": "UNAVAILABLE", "message": 'busy "now"', "details": [
    {"type": "ErrorInfo", "reason": "BUSY", "domain": "veln"}, {"type": "RetryInfo", "retry_delay_ms": 5}]}


def escaped_bytes(data):
    """The escaped byte-string form of status details: b"..." with printable ASCII kept."""
    named = {0x09: "\\t", 0x0A: "\\n", 0x0D: "\\r", 0x22: '\\"', 0x5C: "\\\\"}
    return 'b"' + "".join(named.get(b) or (chr(b) if 0x20 <= b < 0x7F else f"\\x{b:02x}") for b in data) + '"'


def _details_of(config):
    """The google.rpc.Status the node sends for an error config, built with libprotobuf."""
    info = error_details_pb.ErrorInfo(reason="BUSY", domain="veln")
    retry = error_details_pb.RetryInfo(retry_delay=duration_pb2.Duration(nanos=5_000_000))
    return status_pb.Status(code=14, message=config["message"], details=[
        any_pb2.Any(type_url="/google.rpc.ErrorInfo", value=info.SerializeToString()),
        any_pb2.Any(type_url="/google.rpc.RetryInfo", value=retry.SerializeToString())]).SerializeToString()


UNAVAILABLE_TEXT = (f'status: Unavailable, message: "busy \\"now\\"", '
                    f'details: {escaped_bytes(_details_of(UNAVAILABLE_DETAILS))}, metadata: {{}}')
NO_MESSAGE = status("Internal", "Missing response message.")
TOO_LARGE = status("OutOfRange", f"Error, decoded message length too large: found {LIMIT + 1} bytes, "
                                 f"the limit is: {LIMIT} bytes")
HUNG_UP = status("Unavailable", "Socket closed")
NO_SUCH_MODEL = "Transaction failed: SubmitData failed: Failure { error: ModelNotFound }"
NOT_FILLED = "Transaction failed: ClaimRewards failed: Failure { error: TargetNotFilled }"


def quoted(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def submission_error(message):
    """A failed submission: the Internal status wrapping the execute-and-wait error's text."""
    return "gRPC error: " + status("Internal", quoted(message))


def refused(node_status):
    """The subscription or the execution failed: nothing was confirmed, maybe nothing executed."""
    return Raises(RuntimeError, submission_error("RPC error: " + node_status))


def unconfirmed(stream_status):
    """Executed, but the checkpoint stream failed before it listed the transaction."""
    return Raises(RuntimeError, submission_error(
        "Transaction executed but checkpoint stream had an error: " + stream_status))


STREAM_ENDED = status("Aborted", "checkpoint stream ended unexpectedly")
NOT_CONVERTED = Raises(RuntimeError, "gRPC error: " + status(
    "Unknown", "error converting from protobuf: field: transaction reason: FIELD_MISSING"))


class On:
    """A switch value aimed at another method than the call's own."""

    def __init__(self, method, value=True):
        self.method, self.value = method, value

    def __repr__(self):
        return f"{self.method}:{self.value}"


class Whole:
    """The value of a switch that is not one per method (the checkpoint switches)."""

    def __init__(self, value):
        self.value = value

    def __repr__(self):
        return str(self.value)


class LockedGas:
    """Lock conflicts, once each, on the signer's `coins` richest coins: the gas it would pick."""

    def __init__(self, coins):
        self.coins = coins

    def __repr__(self):
        return f"richest{self.coins}"

    def config(self, seeded):
        return {c.object_id: 1 for c in _richest_coins(seeded)[:self.coins]}


def _richest_coins(seeded):
    listed = seeded.node.coins(SIGNER.hex)
    return sorted(listed, key=lambda c: int.from_bytes(c.contents[:8], "little"), reverse=True)


def _fourth_conflict(seeded):
    """The node's refusal of the fourth attempt, whose gas is the fourth-richest coin."""
    coin = _richest_coins(seeded)[3]
    return refused(status("FailedPrecondition", quoted(
        f"Transaction rejected: ObjectLockConflict: Object ({coin.object_id}, SequenceNumber({coin.version}), "
        f"o#{coin.digest}) already locked by a different transaction"))).text


def _switch_config(switch, value, method, seeded):
    if isinstance(value, On):
        method, value = value.method, value.value
    if isinstance(value, Whole):
        return {switch: value.value}
    if isinstance(value, LockedGas):
        return {switch: value.config(seeded)}
    return {switch: [method] if value is True else {method: value}}

# One row: (switch name, its value for the call's node method, call, expected).
# A switch value of True stands for the list holding just that method.
MATRIX = [
    # Replies that do not decode.
    ("malformed", True, "chain", Raises(RuntimeError, decode("GetServiceInfoResponse.chain_id"))),
    ("malformed", True, "api", Raises(RuntimeError, "Internal error: failed to decode Protobuf message: "
                                                    "GetServiceInfoResponse.chain_id: buffer underflow")),
    ("malformed", True, "balance", Raises(RuntimeError, decode(
        "GetBalanceResponse.balance", "invalid wire type: LengthDelimited (expected Varint)"))),
    ("malformed", True, "object", Raises(RuntimeError, decode("GetObjectResponse.object"))),
    ("malformed", True, "state", Raises(RuntimeError, decode("GetEpochResponse.epoch"))),
    ("malformed", True, "next", Raises(RuntimeError, decode("GetEpochResponse.epoch"))),
    ("malformed", True, "tx", Raises(RuntimeError, decode("GetTransactionResponse.transaction"))),
    ("malformed", True, "summary", Raises(RuntimeError, decode("GetCheckpointResponse.checkpoint"))),
    ("malformed", True, "owned", Raises(RuntimeError, decode("ListOwnedObjectsResponse.objects"))),
    ("malformed", True, "targets", Raises(RuntimeError, decode("ListTargetsResponse.targets"))),
    # Empty replies: every field missing.
    ("empty", True, "chain", Raises(RuntimeError, status("NotFound", "chain not found in service info response"))),
    ("empty", True, "server", Raises(RuntimeError, status(
        "NotFound", "server_version not found in service info response"))),
    ("empty", True, "api", Raises(RuntimeError, "Some requested entity was not found: "
                                                "server_version not found in service info response")),
    ("empty", True, "balance", Raises(RuntimeError, status("NotFound", "balance not found in response"))),
    ("empty", True, "object", Raises(RuntimeError, status("NotFound", "no object returned"))),
    ("empty", True, "object@v", Raises(RuntimeError, status("NotFound", "no object returned"))),
    ("empty", True, "epoch", Raises(RuntimeError, "get_epoch response missing epoch data")),
    ("empty", True, "state", Raises(RuntimeError, status("NotFound", "epoch not found in get system state response"))),
    ("empty", True, "arch", Raises(RuntimeError, status("NotFound", "protocol config not found"))),
    ("empty", True, "next", Raises(RuntimeError, status("NotFound", "epoch not found in get system state response"))),
    ("empty", True, "tx", Raises(RuntimeError, status("NotFound", "transaction not found"))),
    ("empty", True, "checkpoint", Raises(RuntimeError, status("NotFound", "no checkpoint returned"))),
    ("empty", True, "owned", []),
    ("empty", True, "targets", types.SimpleNamespace(targets=[], next_page_token=None)),
    # A reply stream that ends without its message.
    ("no_message", True, "chain", Raises(RuntimeError, NO_MESSAGE)),
    ("no_message", True, "api", Raises(RuntimeError, "Internal error: Missing response message.")),
    ("no_message", True, "balance", Raises(RuntimeError, NO_MESSAGE)),
    ("no_message", True, "object@v", Raises(RuntimeError, NO_MESSAGE)),
    ("no_message", True, "dim", Raises(RuntimeError, NO_MESSAGE)),
    ("no_message", True, "tx", Raises(RuntimeError, NO_MESSAGE)),
    ("no_message", True, "summary", Raises(RuntimeError, NO_MESSAGE)),
    ("no_message", True, "owned", Raises(RuntimeError, NO_MESSAGE)),
    ("no_message", True, "targets", Raises(RuntimeError, NO_MESSAGE)),
    # Replies one byte over the 4 MiB limit, and exactly at it.
    ("oversized", LIMIT + 1, "chain", Raises(RuntimeError, TOO_LARGE)),
    ("oversized", LIMIT + 1, "api", Raises(RuntimeError, "Operation was attempted past the valid range: Error, "
                                                         f"decoded message length too large: found {LIMIT + 1} "
                                                         f"bytes, the limit is: {LIMIT} bytes")),
    ("oversized", LIMIT + 1, "object", Raises(RuntimeError, TOO_LARGE)),
    ("oversized", LIMIT + 1, "state", Raises(RuntimeError, TOO_LARGE)),
    ("oversized", LIMIT + 1, "checkpoint", Raises(RuntimeError, TOO_LARGE)),
    ("oversized", LIMIT + 1, "owned", Raises(RuntimeError, TOO_LARGE)),
    ("oversized", LIMIT, "chain", SAME),
    ("oversized", LIMIT, "object", SAME),
    ("oversized", LIMIT, "state", SAME),
    ("oversized", LIMIT, "owned", SAME),
    # A failure status with details.
    ("errors", UNAVAILABLE_DETAILS, "chain", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", UNAVAILABLE_DETAILS, "api", Raises(RuntimeError, 'The service is currently unavailable: busy "now"')),
    ("errors", UNAVAILABLE_DETAILS, "balance", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", UNAVAILABLE_DETAILS, "object", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", UNAVAILABLE_DETAILS, "epoch", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", UNAVAILABLE_DETAILS, "next", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", UNAVAILABLE_DETAILS, "tx", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", UNAVAILABLE_DETAILS, "checkpoint", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", UNAVAILABLE_DETAILS, "owned", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", UNAVAILABLE_DETAILS, "targets", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", {"code": "NOT_FOUND", "message": "gone"}, "object", Raises(RuntimeError, status("NotFound", "gone"))),
    ("errors", {"code": "INTERNAL", "message": "tab\there"}, "balance",
     Raises(RuntimeError, 'status: Internal, message: "tab\\there", details: b"", metadata: {}')),
    # Slow replies: no deadline of the library's own, the answer is awaited.
    ("delays", SLOW, "chain", SAME),
    ("delays", SLOW, "object", SAME),
    ("delays", SLOW, "state", SAME),
    ("delays", SLOW, "tx", SAME),
    ("delays", SLOW, "owned", SAME),
    ("delays", SLOW, "targets", SAME),
    # The node drops the connection when the request arrives.
    ("hang_ups", True, "chain", Raises(RuntimeError, HUNG_UP)),
    ("hang_ups", True, "api", Raises(RuntimeError, "The service is currently unavailable: Socket closed")),
    ("hang_ups", True, "object", Raises(RuntimeError, HUNG_UP)),
    ("hang_ups", True, "next", Raises(RuntimeError, HUNG_UP)),
    ("hang_ups", True, "summary", Raises(RuntimeError, HUNG_UP)),
    ("hang_ups", True, "owned", Raises(RuntimeError, HUNG_UP)),
]

# The transactions, through the subscription, the execution and the checkpoint wait.
MATRIX += [row for call in TRANSACTIONS for row in [
    # A locked gas coin is excluded and the next-richest pays: the same outcome.
    ("lock_conflicts", LockedGas(1), call, SAME),
    ("late_checkpoints", Whole(1.0), call, SAME),
    ("close_checkpoint_streams", Whole(True), call, unconfirmed(STREAM_ENDED)),
    ("malformed", True, call, refused(decode("ExecuteTransactionResponse.transaction"))),
    ("empty", True, call, NOT_CONVERTED),
    ("oversized", LIMIT + 1, call, refused(TOO_LARGE)),
    ("errors", UNAVAILABLE_DETAILS, call, refused(UNAVAILABLE_TEXT)),
    ("hang_ups", True, call, refused(HUNG_UP)),
]] + [
    # Three retries, then the fourth conflict is the error.
    ("lock_conflicts", LockedGas(4), "transfer", Raises(RuntimeError, _fourth_conflict)),
    ("malformed", On("SubscribeCheckpoints"), "transfer", unconfirmed(decode(
        "SubscribeCheckpointsResponse.cursor", "invalid wire type: LengthDelimited (expected Varint)"))),
    ("malformed", On("SubscribeCheckpoints"), "claim", unconfirmed(decode(
        "SubscribeCheckpointsResponse.cursor", "invalid wire type: LengthDelimited (expected Varint)"))),
    ("no_message", True, "transfer", refused(NO_MESSAGE)),
    ("no_message", True, "submit", refused(NO_MESSAGE)),
    ("no_message", On("SubscribeCheckpoints"), "commit", unconfirmed(STREAM_ENDED)),
    ("no_message", On("SubscribeCheckpoints"), "claim", unconfirmed(STREAM_ENDED)),
    ("oversized", LIMIT, "transfer", SAME),
    ("oversized", LIMIT, "submit", SAME),
    # A subscription refused before its headers: nothing is executed.
    ("errors", On("SubscribeCheckpoints", UNAVAILABLE_DETAILS), "transfer", refused(UNAVAILABLE_TEXT)),
    ("errors", On("SubscribeCheckpoints", UNAVAILABLE_DETAILS), "commit", refused(UNAVAILABLE_TEXT)),
    # The coin listings before the submission fail: the coin the kind spends, then the gas coin.
    ("errors", On("ListOwnedObjects", UNAVAILABLE_DETAILS), "transfer", Raises(RuntimeError, UNAVAILABLE_TEXT)),
    ("errors", On("ListOwnedObjects", UNAVAILABLE_DETAILS), "commit",
     Raises(RuntimeError, "Data error: " + UNAVAILABLE_TEXT)),
    ("delays", SLOW, "transfer", SAME),
    ("delays", SLOW, "submit", SAME),
    ("hang_ups", On("SubscribeCheckpoints"), "transfer", refused(HUNG_UP)),
    ("hang_ups", On("SubscribeCheckpoints"), "claim", refused(HUNG_UP)),
]


def _row_id(row):
    switch, value, call, _ = row
    return f"{switch}{'' if value is True else '=' + str(value)[:24]}-{call}"


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        faucet(running, OWNER)
        faucet(running, SIGNER)
        node = Node(running.ports["node"])
        coin = node.coins(OWNER.hex)[0]
        target = node.call("StateService", "ListTargets", pb.ListTargetsRequest(status="open"),
                           pb.ListTargetsResponse).targets[0]
        running.seeded = types.SimpleNamespace(coin=coin, digest=coin.previous_transaction, target=target, node=node)
        yield running
        node.channel.close()


async def _outcome(awaitable, bound=BOUND):
    """What the await gives: ("value", v) or ("error", type, text); a hang fails the test."""
    try:
        return ("value", await asyncio.wait_for(awaitable, bound))
    except asyncio.TimeoutError:
        pytest.fail(f"no answer within {bound} s")
    except (RuntimeError, ValueError) as error:
        return ("error", type(error), str(error))


@pytest.mark.asyncio
@pytest.mark.parametrize("row", MATRIX, ids=_row_id)
async def test_fault_matrix(net, row):
    switch, value, call_name, expected = row
    method, call = CALLS[call_name]
    client = await asyncio.wait_for(VelnClient(net.node_url), BOUND)
    net.set_faults(reset=True)
    baseline = await _outcome(call(client, net.seeded)) if expected is SAME else None
    net.set_faults(**_switch_config(switch, value, method, net.seeded))
    try:
        got = await _outcome(call(client, net.seeded))
    finally:
        net.set_faults(reset=True)
    if expected is SAME:
        assert got == baseline
        assert baseline[0] == "value" or baseline[2] in (NO_SUCH_MODEL, NOT_FILLED)
    elif isinstance(expected, Raises):
        text = expected.text(net.seeded) if callable(expected.text) else expected.text
        assert got == ("error", expected.error, text)
    else:
        assert got == ("value", expected)
    # The fault left nothing behind: the lock is free, the channel works, no key copy is left.
    assert await _outcome(client.get_chain_identifier()) == ("value", "localnet")
    assert live_operation_keys() == 0


def test_matrix_covers_every_node_method_and_switch():
    methods = {CALLS[call][0] for _, _, call, _ in MATRIX}
    assert methods == {method for method, _ in CALLS.values()}
    switches = {switch for switch, _, _, _ in MATRIX}
    assert switches == {"malformed", "empty", "no_message", "oversized", "errors", "delays", "hang_ups",
                        "lock_conflicts", "late_checkpoints", "close_checkpoint_streams"}


# ---- A transaction never checkpointed: its 30-second wait runs alongside the rest of the module --

TIMED_OUT = "Transaction executed but checkpoint wait timed out"


@pytest.fixture(scope="module", autouse=True)
def never_checkpointed():
    """The scenario of unconfirmed_submission.py, run in a process of its own from the module's
    start, so that its wait overlaps the other tests and its key copy is not counted here."""
    process = subprocess.Popen([sys.executable, str(Path(__file__).with_name("unconfirmed_submission.py"))],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    yield process
    if process.poll() is None:
        process.kill()
    process.communicate()


# ---- A node of its own: frozen, killed mid-call, refusing, silent -------------------------------

FAILED_READINESS = status("Unknown", "Service was not ready: transport error")
IN_FLIGHT = ["chain", "balance", "object", "state", "owned", "targets"]


@pytest.mark.asyncio
async def test_a_frozen_node_fails_the_calls_in_flight_at_the_keepalive_time_out():
    with LocalNetProcess() as own:
        faucet(own, OWNER)
        node = Node(own.ports["node"])
        coin = node.coins(OWNER.hex)[0]
        node.channel.close()
        seeded = types.SimpleNamespace(coin=coin, digest=coin.previous_transaction)
        clients = [await VelnClient(own.node_url) for _ in IN_FLIGHT]  # one connection each
        for c in clients:
            assert await _outcome(c.get_chain_identifier()) == ("value", "localnet")
        own.process.send_signal(signal.SIGSTOP)  # the host is up, the node answers nothing
        try:
            calls = [CALLS[name][1](c, seeded) for name, c in zip(IN_FLIGHT, clients)]
            got = await asyncio.gather(*(_outcome(c, KEEPALIVE_DETECTION + BOUND) for c in calls))
        finally:
            own.process.send_signal(signal.SIGCONT)
        assert got == [("error", RuntimeError, status("Unavailable", "keepalive watchdog timeout"))] * len(IN_FLIGHT)
        assert await _outcome(clients[0].get_chain_identifier()) == ("value", "localnet")  # reconnected


@pytest.mark.asyncio
async def test_a_node_that_dies_mid_call_fails_the_calls_and_later_ones_are_not_ready():
    with LocalNetProcess() as own:
        faucet(own, OWNER)
        clients = [await VelnClient(own.node_url) for _ in range(3)]
        for c in clients:
            assert await _outcome(c.get_chain_identifier()) == ("value", "localnet")
        own.set_faults(delays={"GetEpoch": 60, "GetBalance": 60, "ListOwnedObjects": 60})
        calls = [clients[0].get_epoch(), clients[1].get_balance(OWNER.hex), clients[2].list_owned_objects(OWNER.hex)]
        await asyncio.sleep(0.3)  # lets the requests reach the node; the outcome is the same if not
        own.process.kill()
        own.process.wait(timeout=10)
        got = await asyncio.gather(*(_outcome(c) for c in calls))
        for outcome in got:
            assert outcome[:2] == ("error", RuntimeError)
            assert outcome[2] in (HUNG_UP, FAILED_READINESS) or outcome[2].startswith('status: Unavailable, message: ')
        for c in clients:  # the port is closed now: the connect attempt fails at once
            assert await _outcome(c.get_chain_identifier()) == ("error", RuntimeError, FAILED_READINESS)


@pytest.mark.asyncio
@pytest.mark.parametrize("port", [refusing_port, silent_port], ids=["refusing", "silent"])
async def test_a_node_that_cannot_be_reached_fails_readiness_within_the_connect_time_out(port):
    with port() as number:
        first, second, third = [await VelnClient(url(number)) for _ in range(3)]  # they connect on first use
        got = await asyncio.gather(_outcome(first.get_chain_identifier()), _outcome(second.get_epoch(0)),
                                   _outcome(third.list_owned_objects(OWNER.hex)))
    assert got == [("error", RuntimeError, FAILED_READINESS)] * 3


@pytest.mark.asyncio
async def test_a_node_that_dies_during_submissions_fails_them_and_frees_the_lock():
    with LocalNetProcess() as own:
        faucet(own, SIGNER)
        node = Node(own.ports["node"])
        waiting, executing = [await VelnClient(own.node_url) for _ in range(2)]
        # One transaction executed and waiting for its checkpoint, one held inside its execution.
        own.set_faults(late_checkpoints=60)
        confirming = asyncio.ensure_future(waiting.transfer_coin(SIGNER_KEY, RECIPIENT, 0.001))
        while not node.call("StateService", "GetBalance", pb.GetBalanceRequest(owner=RECIPIENT[2:]),
                            pb.GetBalanceResponse).balance:
            await asyncio.sleep(0.02)
        node.channel.close()
        own.set_faults(delays={"ExecuteTransaction": 60})
        executed = asyncio.ensure_future(executing.transfer_coin(SIGNER_KEY, RECIPIENT, 0.001))
        await asyncio.sleep(0.3)  # lets the execution reach the node; the outcome is a failure if not
        own.process.kill()
        own.process.wait(timeout=10)
        unconfirmed_outcome, executed_outcome = await asyncio.gather(_outcome(confirming), _outcome(executed))
    # The wait ends with the stream's transport failure, the execution with the call's own.
    prefix = 'gRPC error: status: Internal, message: "' + quoted(
        'Transaction executed but checkpoint stream had an error: status: Unavailable, message: "')
    assert unconfirmed_outcome[:2] == ("error", RuntimeError) and unconfirmed_outcome[2].startswith(prefix)
    assert executed_outcome[:2] == ("error", RuntimeError) and "Unavailable" in executed_outcome[2]
    for client in (waiting, executing):  # the locks are free; the port is closed now
        assert await _outcome(client.get_chain_identifier()) == ("error", RuntimeError, FAILED_READINESS)
    assert live_operation_keys() == 0


# ---- A side service whose port closes ----------------------------------------------------------

MANIFEST = VelnClient.model_manifest("https://example.org/w", encrypted_weights=b"\x01")
# (call, the service it reaches, the call, what of a result must not change)
SIDE_CALLS = [
    ("scoring_health", "scoring", lambda c: c.scoring_health(), lambda r: r),
    ("score", "scoring", lambda c: c.score("https://example.org/d", [MANIFEST], [0.5, 0.25], data=b"abc", seed=3),
     lambda r: (r.winner, r.loss_score, r.embedding, r.distance)),
    ("request_faucet", "faucet", lambda c: c.request_faucet(RECIPIENT),
     lambda r: (r.status, [coin.amount for coin in r.coins_sent])),
    ("advance_epoch", "admin", lambda c: c.advance_epoch(), lambda r: type(r)),
]


def _side_failures(service):
    """The texts a call through a closed port may give: the call fails on the connection it had,
    or the readiness check before it finds the port closed; a later call gives the latter."""
    not_ready = "Service was not ready: transport error"
    if service == "faucet":  # the faucet's errors are status texts
        return re.compile(r'status: Unavailable, message: ".*", details: b"", metadata: \{\}'), \
            status("Unknown", not_ready)
    return re.compile(r"gRPC error: code: 'The service is currently unavailable', message: \".*\""), \
        f"gRPC error: code: 'Unknown error', message: \"{not_ready}\""


@pytest.mark.asyncio
@pytest.mark.parametrize("name,service,call,kept", SIDE_CALLS, ids=[row[0] for row in SIDE_CALLS])
async def test_a_side_service_port_that_closes(net, name, service, call, kept):
    with PortRelay(net.ports[service]) as relay:
        client = await asyncio.wait_for(VelnClient(net.node_url, **{f"{service}_url": relay.url}), BOUND)
        before = await _outcome(call(client))
        assert before[0] == "value"
        relay.close()
        unavailable, not_ready = _side_failures(service)
        first, second = await _outcome(call(client)), await _outcome(call(client))
        assert first[:2] == ("error", RuntimeError) and (first[2] == not_ready or unavailable.fullmatch(first[2]))
        assert second == ("error", RuntimeError, not_ready)
        assert await _outcome(client.get_chain_identifier()) == ("value", "localnet")  # the node is not affected
        relay.reopen()
        after = await _outcome(call(client))  # a fresh connection
        assert after[0] == "value" and kept(after[1]) == kept(before[1])


# Last in the module: the wait has run alongside everything above.
def test_a_transaction_never_checkpointed_times_out_and_logs_its_digest(never_checkpointed):
    try:
        out, err = never_checkpointed.communicate(timeout=CHECKPOINT_WAIT + 2 * BOUND)
    except subprocess.TimeoutExpired:
        pytest.fail("the submission outlasted its checkpoint wait")
    assert never_checkpointed.returncode == 0, err
    seen = json.loads(out)
    assert seen["outcome"] == ["error", "RuntimeError", submission_error(TIMED_OUT)]
    # Another client went on meanwhile; the same client's next call waited for the lock.
    assert seen["during"] == ["value", "localnet"] and not seen["queued_during"]
    assert seen["queued"] == ["value", "localnet"]
    (line,) = [w for w in seen["warnings"] if TIMED_OUT in w]
    assert re.fullmatch(r"TransferCoin transaction [1-9A-HJ-NP-Za-km-z]{43,44} was executed but no checkpoint "
                        r"confirmed it: .*", line), line
    assert seen["live_keys"] == 0
