"""VelnClient against the local network: construction, every query method's result compared with
what the network holds (read back with its own protobuf schema), argument errors at the call and
failures at the await with their texts, cancellation, the node lock, the epoch wait, logging and
uvloop."""

import asyncio
import base64
import hashlib
import inspect
import logging
import math
import os
import subprocess
import sys
import threading
import types
from pathlib import Path

import pytest

import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))
sys.path.insert(0, str(ROOT / "tests" / "localnet"))

from localnet.testing import LocalNetProcess  # noqa: E402
from localnet_helpers import Account, Node, b58, b58dec, faucet, pb, ref_of, side_call, signed  # noqa: E402

VelnClient = veln_sdk.VelnClient
NS = types.SimpleNamespace
OWNER, OTHER = Account(51), Account(52)
CHECKSUM = bytes(range(32))
DECRYPTION_KEY = b"\x04" * 32
STATUS_NOT_FOUND = 'status: NotFound, message: '


# ---- The seeded network ------------------------------------------------------------------------


def _epoch(node, number=None):
    request = pb.GetEpochRequest() if number is None else pb.GetEpochRequest(epoch=number)
    return node.call("LedgerService", "GetEpoch", request, pb.GetEpochResponse).epoch


def _richest(node, account):
    return ref_of(max(node.coins(account.hex), key=lambda o: int.from_bytes(o.contents, "little")))


def _run(node, account, field, msg):
    tx, sigs = signed(account, field, msg, _richest(node, account))
    reply = node.execute(tx, sigs).transaction
    assert reply.effects.status.success, reply.effects.status.error
    return tx.digest


def _manifest(url, size):
    return pb.Manifest(v1=pb.ManifestV1(url=url, metadata=pb.Metadata(
        v1=pb.MetadataV1(checksum=CHECKSUM, size=size))))


def _commit(node, url, size):
    before = set(_epoch(node).system_state.model_registry.pending_models)
    _run(node, OWNER, "commit_model", pb.CommitModel(
        manifest=_manifest(url, size), weights_commitment=b"\x01" * 32, architecture_version=1,
        embedding_commitment=b"\x02" * 32, decryption_key_commitment=b"\x03" * 32,
        stake_amount=1_000_000_000, commission_rate=100))
    return next(m for m in _epoch(node).system_state.model_registry.pending_models if m not in before)


class Seeded:
    """What the tests seeded the network with."""


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        node = Node(running.ports["node"])
        seeded = Seeded()
        faucet(running, OWNER)
        seeded.revealed = _commit(node, "https://example.org/revealed", 100)
        _run(node, OWNER, "reveal_model", pb.RevealModel(
            model_id=seeded.revealed, decryption_key=DECRYPTION_KEY, embedding=[0.1, 0.2, 0.3, 0.4]))
        seeded.pending = _commit(node, "https://example.org/pending", 7)
        coin = _richest(node, OWNER)
        seeded.transfer = _run(node, OWNER, "transfer_coin", pb.TransferCoin(
            coin=pb.ObjectReference(object_id="0x" + coin[0].hex(), version=coin[1], digest=b58(coin[2])),
            amount=5, recipient=OTHER.hex))
        side_call(running.ports["admin"], "/admin.Admin/AdvanceEpoch", b"")
        running.seeded = seeded
        running.node = node
        yield running
        node.channel.close()


async def connect(url):
    return await VelnClient(url)


# ---- Signatures and docstrings -----------------------------------------------------------------

METHODS = [
    ("get_chain_identifier", "()", "Get the human-readable chain name (e.g. \"testnet\", \"localnet\")."),
    ("get_server_version", "()", None),
    ("get_balance", "(address)", "Get the balance (in VELN) for the given address."),
    ("get_object", "(object_id)",
     "Get an object by its hex ID. Returns a Python object with attribute access."),
    ("get_protocol_version", "()", None),
    ("get_architecture_version", "()", None),
    ("get_epoch", "(epoch=None)",
     "Get epoch info as a Python object. Pass None (or omit) for latest epoch."),
    ("get_latest_system_state", "()", "Get the latest system state as a Python object."),
    ("get_transaction", "(digest)", None),
    ("get_latest_checkpoint", "()", None),
    ("get_checkpoint_summary", "(sequence_number)", None),
    ("get_object_with_version", "(object_id, version)", None),
    ("list_owned_objects", "(owner, object_type=None, limit=None)", None),
    ("list_targets", "(status=None, claimable=False, epoch=None, limit=None, read_mask=None)",
     "List targets with optional filtering."),
    ("get_embedding_dim", "()", None),
    ("get_model_min_stake", "()",
     "Get the minimum model stake (in shannons) from the current system parameters."),
    ("get_model_manifests", "(model_ids_or_target)", None),
    ("check_api_version", "()", None),
    ("get_targets", "(status=None, claimable=False, epoch=None, limit=None)",
     "List targets as typed Target objects."),
    ("wait_for_next_epoch", "(timeout=120.0)",
     "Poll until the epoch changes. Returns the new epoch number."),
    ("get_next_epoch_timestamp", "()",
     "Get the estimated UNIX timestamp (ms) when the next epoch starts."),
    ("get_following_epoch_timestamp", "()",
     "Get the estimated UNIX timestamp (ms) when the epoch after next starts."),
]


def test_method_signatures_docstrings_and_order():
    names = [name for name in vars(VelnClient) if not name.startswith("__")]
    assert names[:6] == ["encrypt_weights", "decrypt_weights", "commitment", "to_shannons", "to_veln",
                         "model_manifest"]
    # The whole listing, with the other groups' methods between these, is test_method_table.py's.
    queries = [name for name, _, _ in METHODS]
    assert [name for name in names[6:] if name in queries] == [
        "get_chain_identifier", "get_server_version", "get_balance", "get_object", "get_protocol_version",
        "get_architecture_version", "get_epoch", "get_latest_system_state", "get_transaction",
        "get_latest_checkpoint", "get_checkpoint_summary", "get_object_with_version", "list_owned_objects",
        "list_targets", "get_embedding_dim", "get_model_min_stake", "get_model_manifests",
        "check_api_version", "get_targets", "wait_for_next_epoch", "get_next_epoch_timestamp",
        "get_following_epoch_timestamp"]
    for name, parameters, first_line in METHODS:
        method = getattr(VelnClient, name)
        assert str(inspect.signature(method)) == "(self, /" + (", " + parameters[1:] if parameters != "()" else ")")
        assert method.__text_signature__ == "($self" + (", " + parameters[1:] if parameters != "()" else ")")
        assert method.__doc__ and method.__doc__.strip()
        if first_line is not None:
            assert method.__doc__.split("\n")[0] == first_line
    assert str(inspect.signature(VelnClient)) == \
        "(rpc_url=None, *, chain=None, scoring_url=None, admin_url=None, faucet_url=None)"


# ---- Construction ------------------------------------------------------------------------------


@pytest.mark.asyncio
async def test_construction_returns_a_future_that_yields_the_client(net):
    pending = VelnClient(net.node_url, scoring_url=net.scoring_url, admin_url=net.admin_url,
                         faucet_url=net.faucet_url)
    assert isinstance(pending, asyncio.Future)
    client = await pending
    assert type(client) is VelnClient
    assert await client.get_chain_identifier() == "localnet"
    assert type(await VelnClient(rpc_url="http://127.0.0.1:1")) is VelnClient  # the node is lazy


def _closed_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.mark.asyncio
async def test_construction_failures_and_their_texts(net):
    closed = f"http://127.0.0.1:{_closed_port()}"
    cases = [
        (dict(rpc_url=net.node_url, scoring_url=closed), "Error initializing RPC client: transport error"),
        (dict(rpc_url=net.node_url, scoring_url=net.scoring_url, admin_url=closed),
         "Error initializing RPC client: transport error"),
        (dict(rpc_url=net.node_url, scoring_url="not a url"), "Error initializing RPC client: invalid URI"),
        (dict(rpc_url=net.node_url, scoring_url=net.scoring_url, admin_url=net.admin_url,
              faucet_url=closed), "transport error"),
        (dict(rpc_url=net.node_url, faucet_url="::"), "invalid URI"),
    ]
    for kwargs, text in cases:
        with pytest.raises(RuntimeError) as raised:
            await VelnClient(**kwargs)
        assert type(raised.value) is RuntimeError
        assert str(raised.value) == text, kwargs


CONSTRUCTOR_REFUSALS = [
    ((), {}, ValueError, "Either rpc_url or chain must be provided"),
    ((), {"chain": "localnet", "faucet_url": "http://f"}, ValueError,
     'Cannot provide rpc_url or faucet_url when chain="localnet"'),
    (("http://n",), {"chain": "localnet"}, ValueError,
     'Cannot provide rpc_url or faucet_url when chain="localnet"'),
    (("http://n",), {"chain": "testnet"}, ValueError,
     'Cannot provide rpc_url or faucet_url when chain="testnet"'),
    ((), {"chain": "testnet"}, ValueError,
     'chain="testnet" is not available in this build: it was built without the testnet URLs '
     "(the build options testnet_rpc_url and testnet_faucet_url)"),
    ((), {"chain": "LocalNet"}, ValueError, 'Unknown chain "LocalNet". Supported: "testnet", "localnet"'),
    ((1,), {}, TypeError, "argument 'rpc_url': must be str, not int"),
    ((), {"chain": "localnet", "admin_url": b"x"}, TypeError, "argument 'admin_url': must be str, not bytes"),
    (("a", "b"), {}, TypeError, "VelnClient() takes 1 positional argument but 2 were given"),
    ((), {"chains": "localnet"}, TypeError, "VelnClient() got an unexpected keyword argument 'chains'"),
]


@pytest.mark.parametrize("args,kwargs,error,text", CONSTRUCTOR_REFUSALS)
def test_constructor_refusals_raise_at_the_call_without_a_loop(args, kwargs, error, text):
    with pytest.raises(error) as raised:
        VelnClient(*args, **kwargs)
    assert type(raised.value) is error and str(raised.value) == text


def test_constructor_without_running_loop():
    with pytest.raises(RuntimeError, match="^no running event loop$"):
        VelnClient(chain="localnet")


def _native_threads():
    return len(os.listdir("/proc/self/task"))


def _open_fds():
    return len(os.listdir("/proc/self/fd"))


@pytest.mark.asyncio
async def test_many_constructions_leave_descriptors_and_threads_flat(net):
    closed = f"http://127.0.0.1:{_closed_port()}"

    async def round(count):
        for i in range(count):
            client = await VelnClient(net.node_url, scoring_url=net.scoring_url)
            del client
            with pytest.raises(RuntimeError):
                await VelnClient(net.node_url, scoring_url=closed)

    await round(50)
    await asyncio.sleep(0.5)
    fds, threads = _open_fds(), _native_threads()
    await round(500)
    await asyncio.sleep(0.5)
    assert _open_fds() - fds <= 4
    assert _native_threads() - threads <= 2


# ---- Node queries ------------------------------------------------------------------------------


def _object_digest(object_type, version, contents, owner_bcs, previous):
    data = bytes([object_type]) + version.to_bytes(8, "little") + bytes([len(contents)]) + contents
    return b58(hashlib.blake2b(b"Object::" + data + owner_bcs + b"\x20" + previous, digest_size=32).digest())


@pytest.mark.asyncio
async def test_node_queries_match_the_network(net, node):
    client = await connect(net.node_url)
    info = node.call("LedgerService", "GetServiceInfo", pb.GetServiceInfoRequest(), pb.GetServiceInfoResponse)
    assert await client.get_chain_identifier() == info.chain
    assert await client.get_server_version() == info.server
    assert await client.check_api_version() is None
    latest = _epoch(node)
    assert await client.get_protocol_version() == latest.protocol_config.protocol_version
    assert await client.get_architecture_version() == int(
        latest.protocol_config.attributes["model_architecture_version"])

    coins = node.coins(OWNER.hex)
    expected_balance = sum(int.from_bytes(c.contents[:8], "little") for c in coins)
    assert await client.get_balance("0x" + OWNER.hex) == expected_balance / 1e9
    assert await client.get_balance(OWNER.hex) == expected_balance / 1e9
    assert await client.get_balance("0x1") == 0.0

    coin = coins[0]
    result = await client.get_object(coin.object_id)
    object_id = bytes.fromhex(coin.object_id[2:])
    contents = object_id + coin.contents
    owner_bcs = b"\x00" + bytes.fromhex(OWNER.hex)
    expected = NS(data=NS(object_type="Coin", version=coin.version, contents=contents),
                  owner=NS(AddressOwner=OWNER.hex), previous_transaction=coin.previous_transaction,
                  id=coin.object_id, version=coin.version,
                  digest=_object_digest(1, coin.version, contents, owner_bcs, b58dec(coin.previous_transaction)))
    assert result == expected
    assert list(vars(result)) == ["data", "owner", "previous_transaction", "id", "version", "digest"]
    assert result.digest == coin.digest  # the node's own digest agrees
    assert await client.get_object_with_version(coin.object_id, coin.version) == expected


@pytest.mark.asyncio
async def test_epochs_and_checkpoints_match_the_network(net, node):
    client = await connect(net.node_url)
    first = _epoch(node, 0)
    ms = lambda t: t.seconds * 1000 + t.nanos // 1_000_000  # noqa: E731
    assert await client.get_epoch(0) == NS(
        epoch=0, first_checkpoint_id=first.first_checkpoint, epoch_start_timestamp_ms=ms(first.start),
        end_of_epoch_info=NS(last_checkpoint_id=first.last_checkpoint, epoch_end_timestamp_ms=ms(first.end)))
    latest = _epoch(node)
    current = await client.get_epoch()
    assert current == await client.get_epoch(None)
    assert (current.epoch, current.first_checkpoint_id, current.end_of_epoch_info) == (
        latest.epoch, latest.first_checkpoint, None)

    checkpoint = node.call("LedgerService", "GetCheckpoint", pb.GetCheckpointRequest(),
                           pb.GetCheckpointResponse).checkpoint
    summary = await client.get_latest_checkpoint()
    assert summary == await client.get_checkpoint_summary(checkpoint.sequence_number)
    data = summary.data
    assert (data.epoch, data.sequence_number, data.network_total_transactions, data.content_digest,
            data.previous_digest, data.timestamp_ms) == (
        checkpoint.summary.epoch, checkpoint.sequence_number, checkpoint.summary.total_network_transactions,
        checkpoint.summary.content_digest, checkpoint.summary.previous_digest, ms(checkpoint.summary.timestamp))
    assert data.epoch_rolling_transaction_fees == NS(base_fee=0, operation_fee=0, value_fee=0, total_fee=0)
    assert summary.auth_signature.epoch == checkpoint.signature.epoch
    assert summary.auth_signature.signature == base64.b64encode(checkpoint.signature.signature).decode()
    # The portable roaring form of the signer set {0}: no-run cookie, one array container.
    assert summary.auth_signature.signers_map == bytes.fromhex("3a30000001000000000000001000000000" "00")
    genesis = await client.get_checkpoint_summary(0)
    assert genesis.data.previous_digest is None and genesis.data.sequence_number == 0
    end_of_epoch = await client.get_checkpoint_summary(first.last_checkpoint)
    committee = end_of_epoch.data.end_of_epoch_data.nextEpochValidatorCommittee
    assert committee.epoch == 1 and sum(power for _, power in committee.voting_rights) == 10000


@pytest.mark.asyncio
async def test_transaction_effects(net, node):
    client = await connect(net.node_url)
    executed = node.call("LedgerService", "GetTransaction", pb.GetTransactionRequest(digest=net.seeded.transfer),
                         pb.GetTransactionResponse).transaction
    effects = await client.get_transaction(net.seeded.transfer)
    assert list(vars(effects)) == ["V1"]
    v1 = effects.V1
    assert v1.status == "Success"
    assert v1.transaction_digest == net.seeded.transfer
    assert v1.executed_epoch == executed.effects.epoch
    assert [change[0] for change in v1.changed_objects] == [c.object_id for c in executed.effects.changed_objects]
    assert all(type(change) is tuple for change in v1.changed_objects)


# ---- System state ------------------------------------------------------------------------------


@pytest.mark.asyncio
async def test_system_state_and_its_numbers(net, node):
    client = await connect(net.node_url)
    expected = _epoch(node).system_state
    state = await client.get_latest_system_state()
    assert not hasattr(state, "V1")
    assert state.epoch == expected.epoch
    assert state.epoch_start_timestamp_ms == expected.epoch_start_timestamp_ms
    validator = state.validators.validators[0]
    assert validator.metadata.veln_address == expected.validators.validators[0].veln_address
    assert not validator.metadata.veln_address.startswith("0x")
    assert validator.staking_pool.id == expected.validators.validators[0].staking_pool.id
    assert validator.staking_pool.id.startswith("0x")
    assert type(validator.staking_pool.exchange_rates) is dict
    assert all(type(k) is int for k in validator.staking_pool.exchange_rates)
    parameters = expected.parameters
    assert state.parameters.epoch_duration_ms == parameters.epoch_duration_ms
    assert list(vars(state.parameters))[:3] == ["epoch_duration_ms", "validator_reward_allocation_bps",
                                                "model_min_stake"]
    active = vars(state.model_registry.active_models)
    assert list(active) == [net.seeded.revealed]
    model = active[net.seeded.revealed]
    assert model.owner == OWNER.hex
    assert model.manifest.V1.url == "https://example.org/revealed"
    assert model.decryption_key == b58(DECRYPTION_KEY)
    assert net.seeded.pending in vars(state.model_registry.pending_models)
    assert state.target_state.distance_threshold.dtype == 0

    assert await client.get_embedding_dim() == parameters.target_embedding_dim
    assert await client.get_model_min_stake() == parameters.model_min_stake
    start, duration = expected.epoch_start_timestamp_ms, parameters.epoch_duration_ms
    assert await client.get_next_epoch_timestamp() == start + duration
    assert await client.get_following_epoch_timestamp() == start + 2 * duration


@pytest.mark.asyncio
async def test_model_manifests(net):
    client = await connect(net.node_url)
    revealed, pending = net.seeded.revealed, net.seeded.pending
    entry = NS(url="https://example.org/revealed", checksum=b58(CHECKSUM), size=100,
               decryption_key=b58(DECRYPTION_KEY))
    unknown = "0x" + "ee" * 32
    assert await client.get_model_manifests([revealed, pending, unknown, revealed]) == [entry, entry]
    assert await client.get_model_manifests({"model_ids": [revealed]}) == [entry]
    assert await client.get_model_manifests(NS(model_ids=(revealed,))) == [entry]
    assert await client.get_model_manifests([]) == []
    targets = await client.get_targets()
    with_model = [t for t in targets if revealed in t.model_ids]
    assert with_model and await client.get_model_manifests(with_model[0]) == [entry]
    with pytest.raises(ValueError, match="^ObjectID hex literal must start with 0x$"):
        await client.get_model_manifests([revealed, "zz"])


MANIFEST_ARGUMENT_ERRORS = [
    ("0x1", ValueError, "Expected a list of model ID strings or an object with .model_ids"),
    (["0x1", 2], ValueError, "Expected a list of model ID strings or an object with .model_ids"),
    (5, ValueError, "Expected a list of model ID strings or an object with .model_ids"),
    ({"model_ids": "0x1"}, TypeError, "argument 'model_ids_or_target': must be a sequence of str, not str"),
    (NS(model_ids=[1]), TypeError, "argument 'model_ids_or_target': must be str, not int"),
    (NS(model_ids=3), TypeError,
     "argument 'model_ids_or_target': 'int' object cannot be converted to 'Sequence'"),
]


@pytest.mark.asyncio
@pytest.mark.parametrize("argument,error,text", MANIFEST_ARGUMENT_ERRORS)
async def test_model_manifest_argument_errors_at_the_call(net, argument, error, text):
    client = await connect(net.node_url)
    with pytest.raises(error) as raised:
        client.get_model_manifests(argument)
    assert str(raised.value) == text


# ---- Listings ----------------------------------------------------------------------------------


@pytest.mark.asyncio
async def test_owned_objects(net, node):
    client = await connect(net.node_url)
    coins = sorted(node.coins(OWNER.hex), key=lambda c: c.object_id)
    listed = await client.list_owned_objects(OWNER.hex, "coin")
    assert [o.id for o in listed] == [c.object_id for c in coins]
    assert all(o.owner == NS(AddressOwner=OWNER.hex) and o.data.object_type == "Coin" for o in listed)
    assert [o.id for o in await client.list_owned_objects("0x" + OWNER.hex, "COIN", 2)] == \
        [c.object_id for c in coins[:2]]
    assert await client.list_owned_objects(OWNER.hex, limit=0) == []
    everything = await client.list_owned_objects(OWNER.hex)
    assert {o.data.object_type for o in everything} >= {"Coin"}
    assert await client.list_owned_objects(OWNER.hex, "stakedveln") == []
    assert await client.list_owned_objects("0x" + "ab" * 32) == []
    with pytest.raises(ValueError) as raised:
        await client.list_owned_objects(OWNER.hex, " coin")
    assert str(raised.value) == \
        "Unknown object type ' coin'. Valid types: coin, staked_veln, target, system_state"
    with pytest.raises(RuntimeError, match="^status: "):
        await client.list_owned_objects("abc")


def _target_ns(t, fields=None):
    full = dict(id=t.id, status=t.status, embedding=list(t.embedding), model_ids=list(t.model_ids),
                distance_threshold=t.distance_threshold, reward_pool=t.reward_pool,
                generation_epoch=t.generation_epoch, bond_amount=t.bond_amount,
                submitter=t.submitter if t.HasField("submitter") else None,
                winning_model_id=t.winning_model_id if t.HasField("winning_model_id") else None)
    return NS(**full)


@pytest.mark.asyncio
async def test_targets(net, node):
    client = await connect(net.node_url)
    expected = node.call("StateService", "ListTargets", pb.ListTargetsRequest(status="open"),
                         pb.ListTargetsResponse)
    page = await client.list_targets()
    assert page.targets == [_target_ns(t) for t in expected.targets]
    assert page.next_page_token is None
    assert await client.get_targets() == page.targets
    assert await client.get_targets(status="filled", claimable=True) == []  # "claimable" is what is sent
    epoch = _epoch(node).epoch
    assert all(t.generation_epoch == epoch for t in await client.get_targets(epoch=epoch))
    limited = await client.list_targets(limit=1)
    assert len(limited.targets) == 1 and limited.next_page_token is not None
    masked = await client.list_targets(read_mask="id,  status")
    assert [(t.id, t.status, t.reward_pool, t.model_ids) for t in masked.targets] == \
        [(t.id, "open", 0, []) for t in page.targets]


# ---- Argument errors at the call, failures at the await ----------------------------------------

CALL_ERRORS = [
    (lambda c: c.get_balance(1), TypeError, "argument 'address': must be str, not int"),
    (lambda c: c.get_object(None), TypeError, "argument 'object_id': must be str, not NoneType"),
    (lambda c: c.get_epoch(-1), OverflowError, None),
    (lambda c: c.get_epoch("1"), TypeError, None),
    (lambda c: c.get_checkpoint_summary(2**64), OverflowError, None),
    (lambda c: c.get_object_with_version("0x1", -1), OverflowError, None),
    (lambda c: c.list_owned_objects("0x1", limit=2**32), OverflowError, None),
    (lambda c: c.list_owned_objects("0x1", limit=-1), OverflowError, None),
    (lambda c: c.list_owned_objects("0x1", 5), TypeError, "argument 'object_type': must be str, not int"),
    (lambda c: c.get_targets(claimable=None), TypeError, "argument 'claimable': must be bool, not NoneType"),
    (lambda c: c.get_targets(claimable=1), TypeError, "argument 'claimable': must be bool, not int"),
    (lambda c: c.list_targets(limit=-1), OverflowError, None),
    (lambda c: c.list_targets(read_mask=["id"]), TypeError, None),
    (lambda c: c.wait_for_next_epoch(None), TypeError, "argument 'timeout': must be real number, not NoneType"),
    (lambda c: c.get_balance(), TypeError, "get_balance() missing 1 required positional argument: 'address'"),
    (lambda c: c.get_chain_identifier(1), TypeError, None),
]


@pytest.mark.asyncio
@pytest.mark.parametrize("call,error,text", CALL_ERRORS)
async def test_argument_errors_raise_at_the_call(net, call, error, text):
    client = await connect(net.node_url)
    with pytest.raises(error) as raised:
        call(client)
    assert type(raised.value) is error
    if text is not None:
        assert str(raised.value) == text


AWAIT_ERRORS = [
    (lambda c: c.get_balance("zz"), ValueError, "Unable to parse AccountAddress (must be hex string of length 32)"),
    (lambda c: c.get_object("zz"), ValueError, "ObjectID hex literal must start with 0x"),
    (lambda c: c.get_object("0x" + "1" * 65), ValueError, None),
    (lambda c: c.get_object_with_version("abc", 1), ValueError, "ObjectID hex literal must start with 0x"),
    (lambda c: c.get_transaction(b58(bytes(31))), ValueError, "Invalid digest length. Expected 32 bytes"),
    (lambda c: c.get_transaction("0OIl"), ValueError, None),
    (lambda c: c.get_object("0x" + "ee" * 32), RuntimeError,
     STATUS_NOT_FOUND + '"Object 0x' + "ee" * 32 + ' not found", details: b""'),
    (lambda c: c.get_checkpoint_summary(10**6), RuntimeError,
     STATUS_NOT_FOUND + '"checkpoint 1000000 not found", details: b""'),
    (lambda c: c.get_epoch(99), RuntimeError, STATUS_NOT_FOUND + '"epoch 99 not found", details: b""'),
    (lambda c: c.get_transaction(b58(bytes(32))), RuntimeError,
     STATUS_NOT_FOUND + '"Transaction 11111111111111111111111111111111 not found", details: b""'),
]


@pytest.mark.asyncio
@pytest.mark.parametrize("call,error,text", AWAIT_ERRORS)
async def test_failures_raise_at_the_await(net, call, error, text):
    client = await connect(net.node_url)
    awaitable = call(client)
    assert isinstance(awaitable, asyncio.Future)
    with pytest.raises(error) as raised:
        await awaitable
    assert type(raised.value) is error
    if text is not None:
        assert str(raised.value).startswith(text), str(raised.value)


@pytest.mark.asyncio
async def test_node_errors_with_details_and_malformed_replies(net, node):
    client = await connect(net.node_url)
    net.set_faults(errors={"GetObject": {"code": "UNAVAILABLE", "message": "node is down",
                                         "details": [{"type": "ErrorInfo", "reason": "MAINTENANCE",
                                                      "domain": "veln"}]}})
    with pytest.raises(RuntimeError) as raised:
        await client.get_object("0x1")
    text = str(raised.value)
    assert text.startswith('status: Unavailable, message: "node is down", details: b"')
    assert "MAINTENANCE" in text
    net.set_faults(errors={"GetServiceInfo": {"code": "UNAVAILABLE", "message": "node is down"}})
    with pytest.raises(RuntimeError) as raised:
        await client.check_api_version()
    assert not str(raised.value).startswith("status: ") and str(raised.value).endswith(": node is down")
    net.reset_faults()
    net.set_faults(malformed=["GetEpoch"])
    for call in (client.get_protocol_version, client.get_latest_system_state, client.get_epoch):
        with pytest.raises(RuntimeError, match="^status: "):
            await call()


# ---- The event loop, cancellation, the lock ----------------------------------------------------


def test_without_running_loop_raises_after_the_argument_checks(net, proxy):
    client = asyncio.run(connect(proxy.url))
    with pytest.raises(TypeError):
        client.get_balance(1)
    with pytest.raises(OverflowError):
        client.get_epoch(-1)
    for call in (lambda: client.get_balance("0x1"), client.get_chain_identifier,
                 lambda: client.wait_for_next_epoch(1), lambda: client.list_owned_objects("0x1")):
        with pytest.raises(RuntimeError, match="^no running event loop$"):
            call()
    import time
    time.sleep(0.3)
    assert proxy.calls == []  # nothing was started


@pytest.mark.asyncio
async def test_cancelling_a_query_cancels_its_call_and_releases_the_lock(net, proxy):
    client = await connect(proxy.url)
    proxy.delays["GetEpoch"] = 30
    waiting = client.get_protocol_version()
    while not proxy.named("GetEpoch"):
        await asyncio.sleep(0.01)
    dropped = client.get_chain_identifier()  # waits for the lock, then leaves the line
    queued = client.get_server_version()  # waits for the lock behind the held call
    await asyncio.sleep(0.1)
    assert not queued.done()
    dropped.cancel()
    waiting.cancel()
    with pytest.raises(asyncio.CancelledError):
        await waiting
    assert await asyncio.wait_for(queued, 10) == "veln-localnet/0.1.8"
    for _ in range(200):
        if proxy.named("GetEpoch")[0].ended is not None:
            break
        await asyncio.sleep(0.01)
    assert proxy.named("GetEpoch")[0].cancelled
    assert proxy.named("GetServiceInfo") and len(proxy.named("GetServiceInfo")) == 1  # not the dropped one
    assert await client.get_chain_identifier() == "localnet"


@pytest.mark.asyncio
async def test_one_client_serialises_its_calls_and_many_clients_run_in_parallel(net, proxy):
    proxy.delays.update({"GetServiceInfo": 0.1, "GetEpoch": 0.1, "GetObject": 0.1})
    client = await connect(proxy.url)
    await asyncio.gather(*[client.get_chain_identifier() for _ in range(4)],
                         *[client.get_protocol_version() for _ in range(4)],
                         *[client.get_embedding_dim() for _ in range(4)])
    assert len(proxy.calls) == 12 and proxy.most_in_flight == 1
    proxy.clear()
    proxy.delays.update({"GetServiceInfo": 0.5})
    clients = [await connect(proxy.url) for _ in range(6)]
    names = await asyncio.gather(*(c.get_chain_identifier() for c in clients))
    assert names == ["localnet"] * 6
    assert proxy.most_in_flight > 1


@pytest.mark.asyncio
async def test_a_query_proceeds_while_an_owned_object_listing_pages(net, proxy):
    client = await connect(proxy.url)
    proxy.delays["ListOwnedObjects"] = 0.5
    listing = client.list_owned_objects(OWNER.hex)
    while not proxy.named("ListOwnedObjects"):
        await asyncio.sleep(0.01)
    assert await client.get_chain_identifier() == "localnet"
    assert not listing.done()
    assert len(await listing) >= 1


# ---- The epoch wait ----------------------------------------------------------------------------


@pytest.mark.asyncio
async def test_wait_for_next_epoch_returns_the_new_epoch(net):
    client = await connect(net.node_url)
    start = _epoch(net.node).epoch
    waiting = client.wait_for_next_epoch(20)
    await asyncio.sleep(1.2)
    assert not waiting.done()
    side_call(net.ports["admin"], "/admin.Admin/AdvanceEpoch", b"")
    assert await waiting == start + 1


@pytest.mark.asyncio
@pytest.mark.parametrize("timeout,text", [(0, "Epoch did not advance within 0s"),
                                          (0.5, "Epoch did not advance within 0.5s"),
                                          (1, "Epoch did not advance within 1s")])
async def test_wait_for_next_epoch_times_out(net, timeout, text):
    client = await connect(net.node_url)
    with pytest.raises(RuntimeError) as raised:
        await client.wait_for_next_epoch(timeout)
    assert str(raised.value) == text


@pytest.mark.asyncio
@pytest.mark.parametrize("timeout,text", [
    (-1.0, "cannot convert float seconds to Duration: value is negative"),
    (math.nan, "cannot convert float seconds to Duration: value is either too big or NaN"),
    (math.inf, "cannot convert float seconds to Duration: value is either too big or NaN"),
    (2.0**64, "cannot convert float seconds to Duration: value is either too big or NaN"),
    (1e19, "overflow when adding duration to instant"),
])
async def test_wait_for_next_epoch_bad_timeouts(net, timeout, text):
    client = await connect(net.node_url)
    with pytest.raises(ValueError) as raised:
        await client.wait_for_next_epoch(timeout)
    assert str(raised.value) == text


# ---- Logging -----------------------------------------------------------------------------------


@pytest.mark.asyncio
async def test_listing_logs_each_object_at_info(net, veln_log):
    client = await connect(net.node_url)
    listed = await client.list_owned_objects(OWNER.hex, "coin")
    lines = [r for r in veln_log if r.name == "veln_sdk.rpc.api.client"]
    assert len(lines) == len(listed)
    assert all(r.levelno == logging.INFO and r.getMessage().startswith("Getting object (gas) : ")
               for r in lines)


def test_nothing_is_printed_without_logging_configuration(net):
    body = (
        "import asyncio, logging, veln_sdk\n"
        "async def main():\n"
        f"    c = await veln_sdk.VelnClient({net.node_url!r})\n"
        f"    assert len(await c.list_owned_objects({OWNER.hex!r})) > 0\n"
        "    try:\n"
        "        await c.get_object('0x' + 'ee' * 32)\n"
        "    except RuntimeError:\n"
        "        pass\n"
        "asyncio.run(main())\n"
    )
    done = subprocess.run([sys.executable, "-c", body], capture_output=True, text=True, timeout=60,
                          env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    assert done.stdout == "" and done.stderr == ""


# ---- uvloop ------------------------------------------------------------------------------------


def test_queries_under_uvloop(net):
    import uvloop

    async def main():
        client = await connect(net.node_url)
        loop_thread = threading.get_ident()
        results = await asyncio.gather(client.get_chain_identifier(), client.get_epoch(0),
                                       client.list_owned_objects(OWNER.hex, limit=1), client.get_targets())
        assert threading.get_ident() == loop_thread
        waiting = client.wait_for_next_epoch(30)
        await asyncio.sleep(0.05)
        waiting.cancel()
        with pytest.raises(asyncio.CancelledError):
            await waiting
        return results

    loop = uvloop.new_event_loop()
    try:
        name, epoch, owned, targets = loop.run_until_complete(main())
    finally:
        loop.close()
    assert name == "localnet" and epoch.epoch == 0 and len(owned) == 1 and targets
