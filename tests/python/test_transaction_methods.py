"""VelnClient's 24 transaction methods against the local network, which decodes every submitted
transaction with its own code and checks its digest, signature, sender and gas: each kind as the
network decoded it and the state change it applied, argument errors at the call with nothing sent,
pre-step failures at the await, a failed execution, a lock conflict retried with the next coin,
cancellation, the key copies of ended calls, and the WARN line of an unconfirmed transaction."""

import asyncio
import ctypes
import inspect
import logging
import re
import struct
import sys
import time
import types
from pathlib import Path

import nacl.signing
import pytest

import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))
sys.path.insert(0, str(ROOT / "tests" / "localnet"))

from localnet.testing import LocalNetProcess  # noqa: E402
from localnet.txcodec import Ref, match_digest, read_transaction  # noqa: E402
from localnet.validator_keys import AUTHORITY_KEY, G1_POINT  # noqa: E402
from localnet_helpers import Account, Node, advance_epoch, b58, blake, faucet, pb, ref_of, system_state  # noqa: E402
from node_proxy import NodeProxy  # noqa: E402

VelnClient = veln_sdk.VelnClient
SHANNONS = 1_000_000_000
ADDRESS_ERROR = "Unable to parse AccountAddress (must be hex string of length 32)"
ID_ERROR = "ObjectID hex literal must start with 0x"


def _live_keys_function():
    function = ctypes.CDLL(veln_sdk.__file__).veln_sdk_live_operation_keys
    function.restype = ctypes.c_uint64
    return function


live_keys = _live_keys_function()


class Signer:
    """An account of the network and the library's Keypair of the same Ed25519 seed."""

    def __init__(self, seed):
        seed = bytes([seed]) * 32 if isinstance(seed, int) else seed
        self.account = Account(seed)
        self.key = veln_sdk.Keypair.from_secret_key(seed)
        self.address, self.hex = self.account.address, self.account.hex


GENESIS = Signer(blake(b"localnet genesis", b"validator 0"))
CANDIDATE, OWNER, PEER, SUBMITTER, SPENDER = (Signer(s) for s in (81, 82, 83, 84, 85))
OTHER, THIRD, NOBODY = Account(91), Account(92), Signer(93)

CANDIDATE_KEY = bytes([AUTHORITY_KEY[0] ^ 0x20]) + AUTHORITY_KEY[1:]  # the negated point: another valid key
CANDIDATE_POP = bytes([G1_POINT[0] ^ 0x20]) + G1_POINT[1:]
NETWORK_KEY = bytes(nacl.signing.SigningKey(b"\x51" * 32).verify_key)
WORKER_KEY = bytes(nacl.signing.SigningKey(b"\x52" * 32).verify_key)
MOVED_WORKER_KEY = bytes(nacl.signing.SigningKey(b"\x53" * 32).verify_key)
WEIGHTS, WEIGHTS_2, DATA = b"encrypted weights " * 10, b"updated weights", b"the submitted data"
KEY_1, KEY_2 = bytes(range(32)), bytes(range(100, 132))
EMBEDDING_1, EMBEDDING_2 = [0.1, -0.2, 1 / 3, 0.4], [0.4, 0.3, 0.2, 0.1]


def f32(values):
    return [struct.unpack("<f", struct.pack("<f", v))[0] for v in values]


def tensor_bcs(values):
    """dtype 0, the little-endian f32 bytes as one byte string, the shape [n] (written here by hand)."""
    data = b"".join(struct.pack("<f", v) for v in values)
    assert len(data) < 128 and len(values) < 128  # one-byte ULEB128 lengths
    return b"\x00" + bytes([len(data)]) + data + b"\x01" + struct.pack("<Q", len(values))


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        for signer in (GENESIS, CANDIDATE, OWNER, PEER, SUBMITTER, SPENDER):
            faucet(running, signer.account)
        running.node = Node(running.ports["node"])
        yield running
        running.node.channel.close()


# ---- What the network holds --------------------------------------------------------------------


def latest_checkpoint(node):
    return node.call("LedgerService", "GetCheckpoint", pb.GetCheckpointRequest(), pb.GetCheckpointResponse).checkpoint


def height(node):
    return latest_checkpoint(node).sequence_number


def last_transaction(node):
    """The last executed transaction and its data as the network decoded it from the message."""
    executed = latest_checkpoint(node).transactions[-1]
    decoded = match_digest(read_transaction(executed.transaction), executed.transaction.digest)
    assert decoded is not None
    return executed, decoded


def coins(node, signer):
    return list(node.coins(signer.hex))


def balance_of(coin):
    return int.from_bytes(coin.contents[:8], "little")


def richest(node, signer):
    """The largest coin, the first listed of equal ones: the library's rule for coins and gas."""
    return Ref(*ref_of(max(coins(node, signer), key=balance_of)))


def balance(node, hex_address):
    return node.call("StateService", "GetBalance", pb.GetBalanceRequest(owner=hex_address),
                     pb.GetBalanceResponse).balance


def owned(node, signer, object_type):
    return list(node.call("StateService", "ListOwnedObjects",
                          pb.ListOwnedObjectsRequest(owner=signer.hex, object_type=object_type),
                          pb.ListOwnedObjectsResponse).objects)


def target(node, target_id):
    return next(t for t in node.call("StateService", "ListTargets", pb.ListTargetsRequest(),
                                     pb.ListTargetsResponse).targets if t.id == target_id)


def registry(node):
    return system_state(node).model_registry


def validator(node, signer):
    return next(v for v in system_state(node).validators.validators if v.veln_address == signer.hex)


def raw_id(hex_text):
    return bytes.fromhex(hex_text[2:] if hex_text.startswith("0x") else hex_text)


# ---- The 24 methods, one step each, in an order that gives each its state ----------------------


class Step(types.SimpleNamespace):
    """name, signer, args(ctx) -> positional arguments or a dict of keywords, kind name,
    fields(ctx) -> the kind's fields as the network decodes them, applied(ctx) -> the state check;
    before(ctx), when given, runs (and may record in ctx) before the call."""


def _manifest(url, data):
    return {"url": url, "checksum": blake(data), "size": len(data)}


def _new_model(ctx):
    return next(mid for mid, m in registry(ctx.node).pending_models.items() if m.owner == OWNER.hex)


def _open_target_of_model(ctx):
    return next(t for t in ctx.node.call("StateService", "ListTargets", pb.ListTargetsRequest(status="open"),
                                         pb.ListTargetsResponse).targets if ctx.model_id in t.model_ids)


def _remember(ctx, **values):
    vars(ctx).update(values)
    return True


STEPS = [
    Step(name="transfer_coin", signer=PEER, args=lambda c: ("0x" + OTHER.hex, 1.5), kind="TransferCoin",
         before=lambda c: _remember(c, other=balance(c.node, OTHER.hex)),
         fields=lambda c: {"coin": c.gas, "amount": 1_500_000_000, "recipient": OTHER.address},
         applied=lambda c: balance(c.node, OTHER.hex) == c.other + 1_500_000_000),
    Step(name="pay_coins", signer=PEER, args=lambda c: ((OTHER.hex, "0x" + THIRD.hex), [0.25, 0.5]),
         kind="PayCoins",
         before=lambda c: _remember(c, other=balance(c.node, OTHER.hex), third=balance(c.node, THIRD.hex)),
         fields=lambda c: {"coins": [c.gas], "amounts": [250_000_000, 500_000_000],
                           "recipients": [OTHER.address, THIRD.address]},
         applied=lambda c: (balance(c.node, OTHER.hex), balance(c.node, THIRD.hex)) == (
             c.other + 250_000_000, c.third + 500_000_000)),
    # The two spent coins, smallest first: neither pays gas.
    Step(name="transfer_objects", signer=PEER, kind="TransferObjects",
         before=lambda c: _remember(c, moved=[Ref(*ref_of(o)) for o in sorted(coins(c.node, PEER),
                                                                               key=balance_of)[:2]]),
         args=lambda c: ("0x" + OTHER.hex, ["0x" + r.object_id.hex() for r in c.moved]),
         fields=lambda c: {"objects": c.moved, "recipient": OTHER.address},
         applied=lambda c: [c.node.obj("0x" + r.object_id.hex()).owner.address for r in c.moved]
         == [OTHER.hex] * 2),
    # Without an amount the kind carries none and the node stakes the whole coin.
    Step(name="add_stake", signer=PEER, args=lambda c: (GENESIS.hex,), kind="AddStake",
         before=lambda c: _remember(c, staked=validator(c.node, GENESIS).next_epoch_stake),
         fields=lambda c: {"address": GENESIS.address, "coin_ref": c.gas, "amount": None},
         applied=lambda c: len(owned(c.node, PEER, "StakedVeln")) == 1
         and validator(c.node, GENESIS).next_epoch_stake > c.staked),
    Step(name="withdraw_stake", signer=PEER, kind="WithdrawStake",
         before=lambda c: _remember(c, staked_ref=Ref(*ref_of(owned(c.node, PEER, "StakedVeln")[0]))),
         args=lambda c: ("0x" + c.staked_ref.object_id.hex(),),
         fields=lambda c: {"staked_veln": c.staked_ref},
         applied=lambda c: owned(c.node, PEER, "StakedVeln") == []),
    # No stake given: the network's minimum; the URL goes in normalised.
    Step(name="commit_model", signer=OWNER,
         args=lambda c: ("HTTPS://Weights.Example/m", WEIGHTS, b58(KEY_1), EMBEDDING_1, 100), kind="CommitModel",
         fields=lambda c: {"manifest": _manifest("https://weights.example/m", WEIGHTS),
                           "weights_commitment": blake(WEIGHTS), "architecture_version": 1,
                           "embedding_commitment": blake(tensor_bcs(EMBEDDING_1)),
                           "decryption_key_commitment": blake(KEY_1),
                           "stake_amount": system_state(c.node).parameters.model_min_stake, "commission_rate": 100},
         applied=lambda c: _remember(c, model_id=_new_model(c))),
    Step(name="reveal_model", signer=OWNER, args=lambda c: (c.model_id, b58(KEY_1), EMBEDDING_1), kind="RevealModel",
         fields=lambda c: {"model_id": raw_id(c.model_id), "decryption_key": KEY_1, "embedding": f32(EMBEDDING_1)},
         applied=lambda c: registry(c.node).active_models[c.model_id].decryption_key == KEY_1),
    Step(name="commit_model_update", signer=OWNER,
         args=lambda c: (c.model_id, "https://weights.example/v2", WEIGHTS_2, b58(KEY_2), EMBEDDING_2),
         kind="CommitModelUpdate",
         fields=lambda c: {"model_id": raw_id(c.model_id), "manifest": _manifest("https://weights.example/v2", WEIGHTS_2),
                           "weights_commitment": blake(WEIGHTS_2),
                           "embedding_commitment": blake(tensor_bcs(EMBEDDING_2)),
                           "decryption_key_commitment": blake(KEY_2)},
         applied=lambda c: registry(c.node).active_models[c.model_id].pending_update.manifest.v1.url
         == "https://weights.example/v2"),
    Step(name="reveal_model_update", signer=OWNER, args=lambda c: (c.model_id, b58(KEY_2), EMBEDDING_2),
         kind="RevealModelUpdate",
         fields=lambda c: {"model_id": raw_id(c.model_id), "decryption_key": KEY_2, "embedding": f32(EMBEDDING_2)},
         applied=lambda c: not registry(c.node).active_models[c.model_id].HasField("pending_update")
         and registry(c.node).active_models[c.model_id].decryption_key == KEY_2),
    Step(name="set_model_commission_rate", signer=OWNER, args=lambda c: (c.model_id, 700),
         kind="SetModelCommissionRate", fields=lambda c: {"model_id": raw_id(c.model_id), "new_rate": 700},
         applied=lambda c: registry(c.node).active_models[c.model_id].next_epoch_commission_rate == 700),
    Step(name="add_stake_to_model", signer=PEER, args=lambda c: (c.model_id, 3.0), kind="AddStakeToModel",
         before=lambda c: _remember(c, pool=registry(c.node).active_models[c.model_id].staking_pool.veln_balance),
         fields=lambda c: {"model_id": raw_id(c.model_id), "coin_ref": c.gas, "amount": 3 * SHANNONS},
         applied=lambda c: registry(c.node).active_models[c.model_id].staking_pool.veln_balance
         == c.pool + 3 * SHANNONS),
    Step(name="report_model", signer=PEER, args=lambda c: (c.model_id,), kind="ReportModel",
         fields=lambda c: {"model_id": raw_id(c.model_id)},
         applied=lambda c: list(registry(c.node).model_report_records[c.model_id].reporters) == [PEER.hex]),
    Step(name="undo_report_model", signer=PEER, args=lambda c: (c.model_id,), kind="UndoReportModel",
         fields=lambda c: {"model_id": raw_id(c.model_id)},
         applied=lambda c: c.model_id not in registry(c.node).model_report_records),
    # Byte arguments as bytes, bytearray and lists of ints alike.
    Step(name="add_validator", signer=CANDIDATE, kind="AddValidator",
         args=lambda c: (CANDIDATE_KEY, bytearray(NETWORK_KEY), list(WORKER_KEY), CANDIDATE_POP,
                         b"/dns/candidate.example/tcp/9100/http", b"/ip4/10.0.0.7/udp/9101/quic-v1",
                         b"/ip4/10.0.0.7/tcp/9102/http", b"/dns/candidate.example/tcp/9103/https"),
         fields=lambda c: {"pubkey_bytes": CANDIDATE_KEY, "network_pubkey_bytes": NETWORK_KEY,
                           "worker_pubkey_bytes": WORKER_KEY, "proof_of_possession": CANDIDATE_POP,
                           "net_address": b"/dns/candidate.example/tcp/9100/http",
                           "p2p_address": b"/ip4/10.0.0.7/udp/9101/quic-v1",
                           "primary_address": b"/ip4/10.0.0.7/tcp/9102/http",
                           "proxy_address": b"/dns/candidate.example/tcp/9103/https"},
         applied=lambda c: [v.protocol_pubkey for v in system_state(c.node).validators.pending_validators]
         == [CANDIDATE_KEY]),
    # A new epoch: the candidate becomes active and targets open for the revealed model.
    Step(name="set_validator_commission_rate", signer=GENESIS, args=lambda c: (450,), kind="SetCommissionRate",
         before=lambda c: advance_epoch(c.net) or True,
         fields=lambda c: {"new_rate": 450},
         applied=lambda c: validator(c.node, GENESIS).next_epoch_commission_rate == 450),
    Step(name="report_validator", signer=GENESIS, args=lambda c: ("0x" + CANDIDATE.hex,), kind="ReportValidator",
         fields=lambda c: {"reportee": CANDIDATE.address},
         applied=lambda c: list(system_state(c.node).validator_report_records[CANDIDATE.hex].reporters)
         == [GENESIS.hex]),
    Step(name="undo_report_validator", signer=GENESIS, args=lambda c: (CANDIDATE.hex,), kind="UndoReportValidator",
         fields=lambda c: {"reportee": CANDIDATE.address},
         applied=lambda c: CANDIDATE.hex not in system_state(c.node).validator_report_records),
    # Keywords; the six left out stay absent.
    Step(name="update_validator_metadata", signer=CANDIDATE, kind="UpdateValidatorMetadata",
         args=lambda c: {"next_epoch_network_address": b"/dns/moved.example/tcp/9200/http",
                         "next_epoch_worker_pubkey": MOVED_WORKER_KEY},
         fields=lambda c: dict({f"next_epoch_{n}": None for n in (
             "network_address", "p2p_address", "primary_address", "proxy_address", "protocol_pubkey",
             "worker_pubkey", "network_pubkey", "proof_of_possession")},
             next_epoch_network_address=b"/dns/moved.example/tcp/9200/http",
             next_epoch_worker_pubkey=MOVED_WORKER_KEY),
         applied=lambda c: validator(c.node, CANDIDATE).next_epoch_net_address == "/dns/moved.example/tcp/9200/http"
         and not validator(c.node, CANDIDATE).HasField("next_epoch_p2p_address")),
    # The bond coin is the first coin the node lists; the distance becomes a tensor of shape [1].
    Step(name="submit_data", signer=SUBMITTER, kind="SubmitData",
         before=lambda c: _remember(c, target=_open_target_of_model(c),
                                    bond=Ref(*ref_of(coins(c.node, SUBMITTER)[0]))),
         args=lambda c: (c.target.id, DATA, "HTTPS://Data.Example/d", c.model_id, list(c.target.embedding), 0.25,
                         [0.5, 0.75]),
         fields=lambda c: {"target_id": raw_id(c.target.id), "data_manifest": _manifest("https://data.example/d", DATA),
                           "model_id": raw_id(c.model_id), "embedding": f32(c.target.embedding),
                           "distance_score": [0.25], "loss_score": [0.5, 0.75], "bond_coin": c.bond},
         applied=lambda c: (target(c.node, c.target.id).status, target(c.node, c.target.id).submitter)
         == ("filled", SUBMITTER.hex)),
    Step(name="report_submission", signer=PEER, args=lambda c: (c.target.id,), kind="ReportSubmission",
         fields=lambda c: {"target_id": raw_id(c.target.id)},
         applied=lambda c: list(system_state(c.node).submission_report_records[c.target.id].reporters)
         == [PEER.hex]),
    Step(name="undo_report_submission", signer=PEER, args=lambda c: (c.target.id,), kind="UndoReportSubmission",
         fields=lambda c: {"target_id": raw_id(c.target.id)},
         applied=lambda c: c.target.id not in system_state(c.node).submission_report_records),
    Step(name="claim_rewards", signer=SUBMITTER, args=lambda c: (c.target.id,), kind="ClaimRewards",
         fields=lambda c: {"target_id": raw_id(c.target.id)},
         applied=lambda c: target(c.node, c.target.id).status == "claimed"),
    Step(name="remove_validator", signer=CANDIDATE, args=lambda c: (CANDIDATE_KEY,), kind="RemoveValidator",
         fields=lambda c: {"pubkey_bytes": CANDIDATE_KEY},
         applied=lambda c: list(system_state(c.node).validators.pending_removals) == [1]),
    Step(name="deactivate_model", signer=OWNER, args=lambda c: (c.model_id,), kind="DeactivateModel",
         fields=lambda c: {"model_id": raw_id(c.model_id)},
         applied=lambda c: c.model_id in registry(c.node).inactive_models),
]

METHOD_TABLE = [
    ("commit_model", "weights_url, encrypted_weights, decryption_key, embedding, commission_rate, stake_amount=None"),
    ("reveal_model", "model_id, decryption_key, embedding"),
    ("submit_data", "target_id, data, data_url, model_id, embedding, distance_score, loss_score"),
    ("claim_rewards", "target_id"),
    ("transfer_coin", "recipient, amount"),
    ("transfer_objects", "recipient, object_ids"),
    ("pay_coins", "recipients, amounts"),
    ("add_stake", "validator, amount=None"),
    ("withdraw_stake", "staked_veln_id"),
    ("add_stake_to_model", "model_id, amount=None"),
    ("commit_model_update", "model_id, weights_url, encrypted_weights, decryption_key, embedding"),
    ("reveal_model_update", "model_id, decryption_key, embedding"),
    ("deactivate_model", "model_id"),
    ("set_model_commission_rate", "model_id, new_rate"),
    ("report_model", "model_id"),
    ("undo_report_model", "model_id"),
    ("report_submission", "target_id"),
    ("undo_report_submission", "target_id"),
    ("add_validator", "pubkey_bytes, network_pubkey_bytes, worker_pubkey_bytes, proof_of_possession, net_address, "
                      "p2p_address, primary_address, proxy_address"),
    ("remove_validator", "pubkey_bytes"),
    ("update_validator_metadata", ", ".join(f"next_epoch_{n}=None" for n in (
        "network_address", "p2p_address", "primary_address", "proxy_address", "protocol_pubkey", "worker_pubkey",
        "network_pubkey", "proof_of_possession"))),
    ("set_validator_commission_rate", "new_rate"),
    ("report_validator", "reportee"),
    ("undo_report_validator", "reportee"),
]


def test_the_methods_close_the_table_with_their_signatures_and_documentation():
    names = [name for name in vars(VelnClient) if not name.startswith("__")]
    assert names[-24:] == [name for name, _ in METHOD_TABLE]
    assert sorted(step.name for step in STEPS) == sorted(names[-24:])
    for name, parameters in METHOD_TABLE:
        assert getattr(VelnClient, name).__text_signature__ == f"($self, signer, {parameters})"
    assert VelnClient.transfer_coin.__doc__ == ("Transfer VELN to a recipient. `amount` is in VELN (e.g. `0.5`).\n"
                                                "Auto-fetches a coin, signs, and executes.")
    assert VelnClient.commit_model.__doc__.split("\n")[1] == "Returns the model_id as a hex string."
    assert VelnClient.report_model.__doc__ == "Report a model: signs and executes."


@pytest.mark.asyncio
async def test_each_method_submits_its_kind_and_the_network_applies_it(net, node):
    client = await VelnClient(net.node_url)
    ctx = types.SimpleNamespace(net=net, node=node)
    for step in STEPS:
        if getattr(step, "before", None):
            assert step.before(ctx)
        ctx.gas = richest(node, step.signer)
        args = step.args(ctx)
        method = getattr(client, step.name)
        pending = method(step.signer.key, **args) if isinstance(args, dict) else method(step.signer.key, *args)
        assert await pending is None, step.name
        assert live_keys() == 0, step.name
        executed, decoded = last_transaction(node)
        assert executed.effects.status.success, (step.name, executed.effects.status.error)
        assert (decoded.kind.name, decoded.sender, decoded.gas) == (step.kind, step.signer.address, [ctx.gas])
        assert decoded.kind.fields == step.fields(ctx), step.name
        assert step.applied(ctx), step.name


# ---- Argument errors: at the call, in parameter order, nothing sent ----------------------------

ADDRESS, OBJECT_ID, KEY_TEXT = "0x" + "ab" * 32, "0x" + "cd" * 32, b58(bytes(range(32)))
VALID_ARGUMENTS = {
    "add_validator": (b"k",) * 8, "remove_validator": (b"k",), "report_validator": (ADDRESS,),
    "undo_report_validator": (ADDRESS,), "update_validator_metadata": (), "set_validator_commission_rate": (5,),
    "transfer_coin": (ADDRESS, 1.0), "pay_coins": ([ADDRESS], [1.0]), "transfer_objects": (ADDRESS, [OBJECT_ID]),
    "add_stake": (ADDRESS,), "withdraw_stake": (OBJECT_ID,), "add_stake_to_model": (OBJECT_ID,),
    "set_model_commission_rate": (OBJECT_ID, 5), "deactivate_model": (OBJECT_ID,), "report_model": (OBJECT_ID,),
    "undo_report_model": (OBJECT_ID,), "claim_rewards": (OBJECT_ID,), "report_submission": (OBJECT_ID,),
    "undo_report_submission": (OBJECT_ID,),
    "commit_model": ("https://w.example", b"w", KEY_TEXT, [1.0], 5),
    "reveal_model": (OBJECT_ID, KEY_TEXT, [1.0]),
    "commit_model_update": (OBJECT_ID, "https://w.example", b"w", KEY_TEXT, [1.0]),
    "reveal_model_update": (OBJECT_ID, KEY_TEXT, [1.0]),
    "submit_data": (OBJECT_ID, b"d", "https://d.example", OBJECT_ID, [1.0], 0.5, []),
}
# The first text argument of each method that has one, malformed, and the error it raises.
MALFORMED_TEXT = {ADDRESS: ("not an address", ADDRESS_ERROR), OBJECT_ID: ("cd" * 31, ID_ERROR)}


def _text_of(value):
    """The text of a text argument or of the one item of a list of texts, else None."""
    text = value[0] if isinstance(value, list) and len(value) == 1 else value
    return text if isinstance(text, str) else None


def _parameters(name):
    return list(inspect.signature(getattr(VelnClient, name)).parameters)[2:]  # after self and signer


def _argument_cases():
    """(method, arguments, exception type, text or text prefix) for every method."""
    for name, valid in VALID_ARGUMENTS.items():
        parameters = _parameters(name)
        everything_wrong = (object(),) * len(parameters)
        signer_text = "argument 'signer': '{}' object cannot be converted to 'Keypair'"
        yield name, ("signer",) + valid, TypeError, signer_text.format("str")
        yield name, (None,) + everything_wrong, TypeError, signer_text.format("NoneType")
        # Every argument of a wrong type: the first one is named.
        yield name, (SPENDER.key,) + everything_wrong, TypeError, f"argument '{parameters[0]}': "
        texts = [i for i, v in enumerate(valid) if _text_of(v) in MALFORMED_TEXT]
        if not texts:
            continue
        first = texts[0]
        bad_text, error = MALFORMED_TEXT[_text_of(valid[first])]
        malformed = list(valid)
        malformed[first] = [bad_text] if isinstance(valid[first], list) else bad_text
        yield name, (SPENDER.key, *malformed), ValueError, error
        if first + 1 < len(valid):
            # A wrong type after a malformed text is reported first.
            later = malformed[:-1] + [object()]
            yield name, (SPENDER.key, *later), TypeError, f"argument '{parameters[len(valid) - 1]}': "


ARGUMENT_CASES = list(_argument_cases())


@pytest.mark.asyncio
async def test_argument_errors_raise_at_the_call_in_parameter_order_and_send_nothing(net, node):
    client = await VelnClient(net.node_url)
    before = height(node)
    assert {case[0] for case in ARGUMENT_CASES} == set(VALID_ARGUMENTS)
    for name, arguments, error, text in ARGUMENT_CASES:
        with pytest.raises(error) as raised:
            getattr(client, name)(*arguments)
        message = str(raised.value)
        assert type(raised.value) is error and message.startswith(text), (name, arguments, message)
        if error is not TypeError or not text.endswith(": "):
            assert message == text, (name, message)
    more = [
        (lambda: client.set_validator_commission_rate(SPENDER.key, -1), OverflowError),
        (lambda: client.add_validator(SPENDER.key, *([b"k"] * 7), [300]), OverflowError),
        (lambda: client.pay_coins(SPENDER.key, ADDRESS, [1.0]), TypeError),
        (lambda: client.commit_model(SPENDER.key, "weights.bin", b"w", "0", [], 1), ValueError),
        (lambda: client.submit_data(SPENDER.key, OBJECT_ID, bytearray(b"d"), "u", OBJECT_ID, [1.0], 0.5, []),
         TypeError),
        (lambda: client.claim_rewards(SPENDER.key), TypeError),
    ]
    for call, error in more:
        with pytest.raises(error):
            call()
    await asyncio.sleep(0.2)
    assert height(node) == before
    assert live_keys() == 0


def test_without_a_running_loop_the_call_raises_after_the_argument_checks_and_wipes_its_copy(net):
    async def connect():
        return await VelnClient(net.node_url)

    client = asyncio.run(connect())
    with pytest.raises(ValueError, match=f"^{re.escape(ADDRESS_ERROR)}$"):
        client.transfer_coin(SPENDER.key, "not an address", 1.0)
    with pytest.raises(RuntimeError, match="^no running event loop$"):
        client.transfer_coin(SPENDER.key, ADDRESS, 1.0)
    assert live_keys() == 0


# ---- Failures at the await ---------------------------------------------------------------------


@pytest.mark.asyncio
async def test_pre_step_failures_raise_at_the_await_with_nothing_signed(net, node):
    client = await VelnClient(net.node_url)
    before = height(node)
    no_coin = f"No coin found for {NOBODY.hex}"
    missing = "0x" + "ee" * 32
    not_found = f'status: NotFound, message: "Object {missing} not found"'
    spender_coin = coins(node, SPENDER)[0].object_id
    cases = [
        (client.transfer_coin(NOBODY.key, ADDRESS, 1.0), no_coin),
        (client.pay_coins(NOBODY.key, [ADDRESS], [1.0]), no_coin),
        (client.add_stake(NOBODY.key, GENESIS.hex), no_coin),
        (client.add_stake_to_model(NOBODY.key, OBJECT_ID, 1.0), no_coin),
        (client.submit_data(NOBODY.key, OBJECT_ID, b"d", "https://d.example", OBJECT_ID, [1.0], 0.5, []),
         f"No bond coin found for address {NOBODY.hex}"),
        (client.withdraw_stake(SPENDER.key, missing), not_found),
        # The first object is fetched, the second is not found: nothing is submitted.
        (client.transfer_objects(SPENDER.key, ADDRESS, [spender_coin, missing]), not_found),
    ]
    for pending, text in cases:
        with pytest.raises(RuntimeError) as raised:
            await pending
        assert str(raised.value).startswith(text), str(raised.value)
        assert str(raised.value) == text or text.startswith("status: ")
    assert height(node) == before
    assert live_keys() == 0

    net.set_faults(errors={"GetEpoch": {"code": "UNAVAILABLE", "message": "epochs are resting"}})
    with pytest.raises(RuntimeError) as raised:
        await client.commit_model(OWNER.key, "https://w.example", WEIGHTS, b58(KEY_1), EMBEDDING_1, 1)
    assert str(raised.value).startswith('status: Unavailable, message: "epochs are resting"')
    assert height(node) == before


@pytest.mark.asyncio
async def test_commit_model_reads_the_minimum_stake_only_when_none_is_given(net, node):
    proxy = NodeProxy(net.ports["node"])
    try:
        client = await VelnClient(proxy.url)
        for stake, reads in ((5.0, 1), (None, 2)):
            proxy.clear()
            # A sender without coins: the reads are made, then the gas choice ends the submission.
            with pytest.raises(RuntimeError) as raised:
                await client.commit_model(NOBODY.key, "https://w.example", WEIGHTS, b58(KEY_1), EMBEDDING_1, 1, stake)
            assert str(raised.value).startswith("Data error: No available gas coin for address " + NOBODY.hex)
            assert [c.method for c in proxy.calls][:reads] == ["GetEpoch"] * reads
            assert len(proxy.named("GetEpoch")) == reads
        # A failed architecture-version read ends the call: the system state is not read after it.
        proxy.clear()
        net.set_faults(errors={"GetEpoch": {"code": "UNAVAILABLE", "message": "epochs are resting"}})
        with pytest.raises(RuntimeError) as raised:
            await client.commit_model(OWNER.key, "https://w.example", WEIGHTS, b58(KEY_1), EMBEDDING_1, 1)
        assert str(raised.value).startswith('status: Unavailable, message: "epochs are resting"')
        assert [c.method for c in proxy.calls] == ["GetEpoch"]
    finally:
        proxy.close()


@pytest.mark.asyncio
async def test_what_is_submitted_is_what_was_given_and_the_node_decides(net, node):
    client = await VelnClient(net.node_url)
    spare_id = min(coins(node, SPENDER), key=balance_of).object_id
    await client.transfer_objects(SPENDER.key, SPENDER.hex, [])
    assert last_transaction(node)[1].kind.fields["objects"] == []
    # One ID given twice is fetched twice and listed twice.
    current = Ref(*ref_of(node.obj(spare_id)))
    await client.transfer_objects(SPENDER.key, SPENDER.hex, [spare_id, spare_id])
    assert last_transaction(node)[1].kind.fields["objects"] == [current, current]
    # An amount of 0.0 is present (not the whole coin).
    await client.add_stake(SPENDER.key, GENESIS.hex, 0.0)
    assert last_transaction(node)[1].kind.fields["amount"] == 0
    # More than the largest coin holds is still sent; the execution fails.
    largest = richest(node, SPENDER)
    with pytest.raises(RuntimeError) as raised:
        await client.transfer_coin(SPENDER.key, OTHER.hex, 10_000.0)
    assert str(raised.value) == "Transaction failed: TransferCoin failed: Failure { error: InsufficientCoinBalance }"
    assert last_transaction(node)[1].kind.fields == {"coin": largest, "amount": 10_000 * SHANNONS,
                                                     "recipient": OTHER.address}
    assert live_keys() == 0


@pytest.mark.asyncio
async def test_a_failed_execution_raises_its_label_and_status(net, node):
    client = await VelnClient(net.node_url)
    open_target = node.call("StateService", "ListTargets", pb.ListTargetsRequest(status="open"),
                            pb.ListTargetsResponse).targets[0]
    with pytest.raises(RuntimeError) as raised:
        await client.claim_rewards(SPENDER.key, open_target.id)
    assert str(raised.value) == "Transaction failed: ClaimRewards failed: Failure { error: TargetNotFilled }"
    executed, decoded = last_transaction(node)
    assert not executed.effects.status.success and decoded.kind.name == "ClaimRewards"
    assert live_keys() == 0


def _warnings(records):
    return [r.getMessage() for r in records if r.name == "veln_sdk.sdk" and r.levelno == logging.WARNING]


@pytest.mark.asyncio
async def test_a_lock_conflict_on_the_gas_coin_is_retried_with_the_next_coin(net, node, veln_log):
    client = await VelnClient(net.node_url)
    listed = coins(node, SPENDER)
    by_balance = sorted(listed, key=balance_of, reverse=True)  # stable: ties keep the listing order
    locked, next_coin = (Ref(*ref_of(c)) for c in by_balance[:2])
    net.set_faults(lock_conflicts={"0x" + locked.object_id.hex(): 1})
    assert await client.transfer_coin(SPENDER.key, OTHER.hex, 0.5) is None
    executed, decoded = last_transaction(node)
    assert executed.effects.status.success
    # The kind keeps the coin chosen before signing; only the gas moved on.
    assert (decoded.kind.fields["coin"], decoded.gas) == (locked, [next_coin])
    assert _warnings(veln_log) == [
        f"Gas coin 0x{locked.object_id.hex()} is locked, excluding and retrying TransferCoin (attempt 1/3)"]
    assert live_keys() == 0


@pytest.mark.asyncio
async def test_an_unconfirmed_transaction_logs_its_digest_at_warn(net, node, veln_log):
    client = await VelnClient(net.node_url)
    net.set_faults(close_checkpoint_streams=True)
    with pytest.raises(RuntimeError) as raised:
        await client.transfer_coin(SPENDER.key, OTHER.hex, 0.25)
    assert str(raised.value).startswith(
        'gRPC error: status: Internal, message: "Transaction executed but checkpoint stream had an error')
    (line,) = _warnings(veln_log)
    found = re.fullmatch(r"TransferCoin transaction ([1-9A-HJ-NP-Za-km-z]{43,44}) was executed but no checkpoint "
                         r"confirmed it: (.*)", line)
    assert found, line
    executed = node.call("LedgerService", "GetTransaction", pb.GetTransactionRequest(digest=found[1]),
                         pb.GetTransactionResponse).transaction
    assert executed.effects.status.success and executed.transaction.sender == SPENDER.hex
    assert live_keys() == 0


# ---- Cancellation ------------------------------------------------------------------------------


async def _until(condition, what):
    deadline = time.monotonic() + 20
    while not condition():
        assert time.monotonic() < deadline, what
        await asyncio.sleep(0.01)


@pytest.mark.asyncio
async def test_a_call_cancelled_in_its_pre_step_submits_nothing_and_wipes_its_key(net, node):
    proxy = NodeProxy(net.ports["node"])
    try:
        client = await VelnClient(proxy.url)
        before = height(node)
        proxy.delays["ListOwnedObjects"] = 30
        pending = client.transfer_coin(SPENDER.key, OTHER.hex, 1.0)
        await _until(lambda: proxy.named("ListOwnedObjects"), "the coin listing reached the node")
        assert live_keys() == 1
        pending.cancel()
        with pytest.raises(asyncio.CancelledError):
            await pending
        await _until(lambda: live_keys() == 0, "the cancelled call wiped its key copy")
        await _until(lambda: proxy.named("ListOwnedObjects")[0].ended is not None, "the listing call ended")
        assert proxy.named("ListOwnedObjects")[0].cancelled
        assert [c.method for c in proxy.calls] == ["ListOwnedObjects"]
        assert height(node) == before
    finally:
        proxy.close()
