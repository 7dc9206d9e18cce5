"""execute_transaction and simulate_transaction against the local network: caller-built bytes
(signed by Keypair.sign, or unsigned), their effects as namespaces, failed statuses returned rather
than raised, decoding failures at the await with nothing sent, and node refusals."""

import asyncio
import sys
import types
from pathlib import Path

import pytest
from nacl.signing import VerifyKey

import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))
sys.path.insert(0, str(ROOT / "tests" / "localnet"))

from localnet.testing import LocalNetProcess  # noqa: E402
from localnet.txcodec import Kind, Ref, TxData  # noqa: E402
from localnet_helpers import Account, Node, b58, blake, faucet, pb, ref_of, transfer_coin_bcs  # noqa: E402

VelnClient = veln_sdk.VelnClient
SENDER, RECIPIENT = Account(71), Account(72)


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        faucet(running, SENDER)
        running.node = Node(running.ports["node"])
        yield running
        running.node.channel.close()


@pytest.fixture
def keypair():
    kp = veln_sdk.Keypair.from_secret_key(bytes([71]) * 32)
    assert kp.address() == SENDER.hex
    return kp


def coins(node):
    """The sender's coins as references, largest balance first."""
    held = sorted(node.coins(SENDER.hex), key=lambda o: int.from_bytes(o.contents[32:40], "little"),
                  reverse=True)
    return [ref_of(o) for o in held]


def transfer_bytes(node, amount):
    coin, gas = coins(node)[:2]
    return transfer_coin_bcs(coin, amount, RECIPIENT.address, SENDER.address, gas)


def balance(node, account):
    return node.call("StateService", "GetBalance", pb.GetBalanceRequest(owner=account.hex),
                     pb.GetBalanceResponse).balance


def digest_of(data):
    return b58(blake(b"TransactionData::", data))


@pytest.mark.asyncio
async def test_execute_returns_the_effects_of_signed_bytes(net, node, keypair):
    client = await VelnClient(net.node_url)
    data = transfer_bytes(node, 7)
    before = balance(node, RECIPIENT)
    # No checkpoint will list it: the raw execution returns on the node's answer, without waiting.
    net.set_faults(missing_checkpoints=True)
    effects = await client.execute_transaction(keypair.sign(data))
    assert isinstance(effects, types.SimpleNamespace) and list(vars(effects)) == ["V1"]
    v1 = effects.V1
    assert v1.status == "Success"
    assert v1.transaction_digest == digest_of(data)
    assert v1.transaction_fee.base_fee == 1000
    # The changes are tuples, whose dicts stay dicts.
    created = [change for _, change in v1.changed_objects if change["id_operation"] == "Created"]
    assert len(created) == 1 and created[0]["input_state"] == "NotExist"
    assert balance(node, RECIPIENT) == before + 7
    fetched = await client.get_transaction(v1.transaction_digest)
    assert vars(fetched.V1).keys() == vars(v1).keys() and fetched.V1.status == "Success"


@pytest.mark.asyncio
async def test_a_failed_status_is_returned_not_raised(net, node, keypair):
    client = await VelnClient(net.node_url)
    effects = await client.execute_transaction(keypair.sign(transfer_bytes(node, 10**18)))
    assert effects.V1.status.Failure.error == "InsufficientCoinBalance"


@pytest.mark.asyncio
async def test_simulate_unsigned_bytes_changes_nothing(net, node):
    client = await VelnClient(net.node_url)
    data = transfer_bytes(node, 11)
    before = balance(node, RECIPIENT), coins(node)
    effects = await client.simulate_transaction(data)
    assert effects.V1.status == "Success"
    assert effects.V1.transaction_digest == digest_of(data)
    assert (balance(node, RECIPIENT), coins(node)) == before
    failed = await client.simulate_transaction(list(transfer_bytes(node, 10**18)))  # a list of ints
    assert failed.V1.status.Failure.error == "InsufficientCoinBalance"


MALFORMED = [
    ("execute_transaction", lambda kp, data: b"", "unexpected end of input"),
    ("execute_transaction", lambda kp, data: kp.sign(data) + b"\x00", "remaining input"),
    ("execute_transaction", lambda kp, data: kp.sign(data)[:-1], "unexpected end of input"),
    ("simulate_transaction", lambda kp, data: data + b"\x00", "remaining input"),
    ("simulate_transaction", lambda kp, data: [0, 1], "unexpected end of input"),
    ("simulate_transaction", lambda kp, data: bytearray(data[:10]), "unexpected end of input"),
]


@pytest.mark.asyncio
@pytest.mark.parametrize("method,make,text", MALFORMED)
async def test_malformed_bytes_raise_at_the_await_and_send_nothing(net, node, proxy, keypair, method, make,
                                                                   text):
    client = await VelnClient(proxy.url)
    pending = getattr(client, method)(make(keypair, transfer_bytes(node, 1)))
    assert isinstance(pending, asyncio.Future)
    with pytest.raises(ValueError) as raised:
        await pending
    assert type(raised.value) is ValueError and str(raised.value) == text
    assert proxy.calls == []


@pytest.mark.asyncio
async def test_transaction_data_is_not_a_signed_transaction(net, node, proxy):
    client = await VelnClient(proxy.url)
    with pytest.raises(ValueError):
        await client.execute_transaction(transfer_bytes(node, 1))
    assert proxy.calls == []


def _submission_with_distance(scores):
    ref = Ref(b"\x05" * 32, 1, b"\x06" * 32)
    fields = {"target_id": b"\x01" * 32,
              "data_manifest": {"url": "https://example.org/data", "checksum": b"\x02" * 32, "size": 3},
              "model_id": b"\x03" * 32, "embedding": [0.5, 0.25], "distance_score": scores,
              "loss_score": [0.125], "bond_coin": ref}
    return TxData(Kind("SubmitData", fields), SENDER.address, [ref]).bcs()


@pytest.mark.asyncio
@pytest.mark.parametrize("scores", [[0.1, 0.2], []])
async def test_a_submission_whose_distance_is_not_one_value_is_refused_unsent(net, proxy, keypair, scores):
    client = await VelnClient(proxy.url)
    data = _submission_with_distance(scores)
    for pending in (client.execute_transaction(keypair.sign(data)), client.simulate_transaction(data)):
        with pytest.raises(ValueError) as raised:
            await pending
        assert str(raised.value) == "VelnTensor is not a scalar"
    # The node lock was given back on that path: the next node call goes through.
    assert await client.get_server_version()
    assert [c.method for c in proxy.calls] == ["GetServiceInfo"]


@pytest.mark.asyncio
async def test_a_one_value_distance_reaches_the_node(net, proxy, keypair):
    client = await VelnClient(proxy.url)
    with pytest.raises(RuntimeError) as raised:  # the node refuses: the objects it names do not exist
        await client.simulate_transaction(_submission_with_distance([0.1]))
    assert str(raised.value).startswith("status: NotFound, message: ")
    assert [c.method for c in proxy.calls] == ["SimulateTransaction"]


@pytest.mark.asyncio
async def test_node_refusals_raise_the_status_text(net, node, keypair):
    client = await VelnClient(net.node_url)
    data = transfer_bytes(node, 1)
    for method, call in [("ExecuteTransaction", lambda: client.execute_transaction(keypair.sign(data))),
                         ("SimulateTransaction", lambda: client.simulate_transaction(data))]:
        net.set_faults(errors={method: {"code": "UNAVAILABLE", "message": "node is down"}})
        with pytest.raises(RuntimeError) as raised:
            await call()
        assert str(raised.value).startswith('status: Unavailable, message: "node is down"'), str(raised.value)
        net.reset_faults()


@pytest.mark.asyncio
async def test_a_reply_that_does_not_decode_raises_runtime_error(net, node):
    client = await VelnClient(net.node_url)
    net.set_faults(malformed=["SimulateTransaction"])
    with pytest.raises(RuntimeError) as raised:
        await client.simulate_transaction(transfer_bytes(node, 1))
    assert str(raised.value).startswith("status: ")


@pytest.mark.asyncio
async def test_the_bytes_are_copied_at_the_call(net, node):
    client = await VelnClient(net.node_url)
    data = bytearray(transfer_bytes(node, 1))
    pending = client.simulate_transaction(data)
    data[:] = b""  # the caller's buffer changes before the operation reads it
    assert (await pending).V1.status == "Success"


@pytest.mark.parametrize("method", ["execute_transaction", "simulate_transaction"])
def test_text_is_refused_at_the_call(net, method):
    async def main():
        client = await VelnClient(net.node_url)
        with pytest.raises(TypeError):
            getattr(client, method)("00")
    asyncio.run(main())


@pytest.mark.asyncio
async def test_the_requests_carry_the_data_the_signatures_and_the_read_masks(net, node, proxy, keypair):
    client = await VelnClient(proxy.url)
    data = transfer_bytes(node, 3)
    await client.simulate_transaction(data)
    await client.execute_transaction(keypair.sign(data))
    simulated, executed = (call.request for call in proxy.calls)
    request = pb.SimulateTransactionRequest.FromString(simulated)
    assert list(request.read_mask.paths) == ["transaction.effects", "transaction.balance_changes",
                                             "transaction.objects"]
    assert request.transaction.digest == digest_of(data) and not request.HasField("unspecified_3")
    request = pb.ExecuteTransactionRequest.FromString(executed)
    assert list(request.read_mask.paths) == ["effects", "balance_changes", "objects"]
    assert request.transaction.digest == digest_of(data) and request.transaction.sender == SENDER.hex
    [signature] = request.signatures
    assert signature.scheme == 0 and signature.simple.scheme == 0
    # The one signature is the signer's, over the intent message (the intent itself is not sent).
    VerifyKey(signature.simple.public_key).verify(blake(b"\x00\x00\x01", data), signature.simple.signature)
