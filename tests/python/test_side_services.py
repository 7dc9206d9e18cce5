"""The faucet, scoring and admin methods: request_faucet's namespace and its missing-faucet error
at the call, score's arguments (every manifest form, the data-or-checksum rule) as the scoring
service receives them, its result and refusals, scoring_health, advance_epoch, and the texts of
services that were not configured."""

import asyncio
import struct
import sys
import threading
import types
from concurrent import futures
from pathlib import Path

import grpc
import pytest

import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))
sys.path.insert(0, str(ROOT / "tests" / "localnet"))

from localnet import bcs  # noqa: E402
from localnet.side import _read_score_request  # noqa: E402
from localnet.testing import LocalNetProcess  # noqa: E402
from localnet_helpers import Account, Node, b58, blake, pb  # noqa: E402

VelnClient = veln_sdk.VelnClient
NS = types.SimpleNamespace
RECIPIENT = Account(81)
NO_FAUCET = "No faucet_url was provided when creating VelnClient"
EITHER = "Either data or both data_checksum and data_size are required"


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        running.node = Node(running.ports["node"])
        yield running
        running.node.channel.close()


@pytest.fixture
def faults(net):
    yield net
    net.reset_faults()


class RecordingScoring:
    """A scoring service that keeps every Score request it decodes and answers with `reply`
    (winner, loss, embedding, distance) or refuses with `refusal` (code, message)."""

    def __init__(self):
        self.requests = []
        self.reply = (2, [], [], [])
        self.refusal = None
        self._server = grpc.server(futures.ThreadPoolExecutor(max_workers=4))
        handler = grpc.method_handlers_generic_handler("scoring.Scoring", {
            "Score": grpc.unary_unary_rpc_method_handler(self._score),
            "Health": grpc.unary_unary_rpc_method_handler(lambda body, context: bcs.boolean(False))})
        self._server.add_generic_rpc_handlers([handler])
        self.port = self._server.add_insecure_port("127.0.0.1:0")
        self._server.start()
        self.url = f"http://127.0.0.1:{self.port}"

    def _score(self, body, context):
        reader = bcs.Reader(body)
        request = _read_score_request(reader)
        reader.finish()
        self.requests.append(request)
        if self.refusal:
            context.abort(*self.refusal)
        winner, *lists = self.reply
        return bcs.u64(winner) + b"".join(bcs.sequence(v, bcs.f32) for v in lists)

    def close(self):
        self._server.stop(grace=None)


@pytest.fixture
def scoring():
    service = RecordingScoring()
    yield service
    service.close()


async def scored_request(scoring, *args, **kwargs):
    client = await VelnClient("http://127.0.0.1:1", scoring_url=scoring.url)
    await client.score(*args, **kwargs)
    return scoring.requests.pop()


# ---- Faucet -----------------------------------------------------------------------------------


@pytest.mark.asyncio
async def test_request_faucet_returns_the_coins_sent(net):
    client = await VelnClient(net.node_url, faucet_url=net.faucet_url)
    sent = await client.request_faucet(RECIPIENT.hex)
    assert isinstance(sent, NS) and list(vars(sent)) == ["status", "coins_sent"]
    assert sent.status == "Success" and len(sent.coins_sent) == 5
    for coin in sent.coins_sent:
        assert list(vars(coin)) == ["amount", "id", "transfer_tx_digest"]
        assert coin.amount == 200 * 10**9
        assert net.node.obj(coin.id).owner.address == RECIPIENT.hex
    assert len({c.transfer_tx_digest for c in sent.coins_sent}) == 1


@pytest.mark.asyncio
async def test_the_faucet_refusal_is_its_status_text(net):
    client = await VelnClient(net.node_url, faucet_url=net.faucet_url)
    with pytest.raises(RuntimeError) as raised:
        await client.request_faucet("not an address")  # sent as it is
    assert str(raised.value).startswith(
        "status: InvalidArgument, message: \"invalid recipient address 'not an address'\""), str(raised.value)


def test_request_faucet_without_faucet_raises_at_the_call_even_without_a_loop(net):
    async def connect():
        return await VelnClient(net.node_url)
    client = asyncio.run(connect())
    with pytest.raises(RuntimeError) as raised:
        client.request_faucet(RECIPIENT.hex)
    assert str(raised.value) == NO_FAUCET
    with pytest.raises(TypeError):
        client.request_faucet(1)  # the address is converted first


# ---- Scoring ----------------------------------------------------------------------------------


@pytest.mark.asyncio
async def test_score_against_the_network(net, faults):
    client = await VelnClient(net.node_url, scoring_url=net.scoring_url)
    manifest = VelnClient.model_manifest("https://example.org/w", encrypted_weights=b"\x01\x02")
    result = await client.score("https://example.org/d", [manifest, manifest], [0.5, 0.25], data=b"abc", seed=3)
    assert list(vars(result)) == ["winner", "loss_score", "embedding", "distance"]
    assert result.winner == 0 and len(result.distance) == 2 and len(result.embedding) == 2
    assert all(type(v) is float for v in result.loss_score + result.embedding + result.distance)
    assert await client.scoring_health() is True
    # The service's own refusal, and an injected status 14.
    with pytest.raises(RuntimeError) as raised:
        await client.score("u", [], [], data=b"")
    assert str(raised.value) == "gRPC error: code: 'Client specified an invalid argument', " \
                                "message: \"no models to score\""
    faults.set_faults(errors={"Score": {"code": "UNAVAILABLE", "message": "overloaded"}})
    with pytest.raises(RuntimeError) as raised:
        await client.score("u", [manifest], [], data=b"")
    assert str(raised.value).startswith("gRPC error: code: 'The service is currently unavailable'")


@pytest.mark.asyncio
@pytest.mark.parametrize("data_args,checksum,size", [
    (dict(data=b"abc"), b58(blake(b"abc")), 3),
    (dict(data=b"abc", data_size=10), b58(blake(b"abc")), 10),
    (dict(data=b"abc", data_checksum="given"), "given", 3),
    (dict(data_checksum="given", data_size=0), "given", 0),
    (dict(data=b""), b58(blake(b"")), 0),
])
async def test_the_data_rule(scoring, data_args, checksum, size):
    request = await scored_request(scoring, "https://example.org/d", [], [0.1], **data_args)
    assert request == ("https://example.org/d", checksum, size, [], [f32(0.1)], 0)


@pytest.mark.asyncio
async def test_every_manifest_form_as_the_service_receives_it(scoring):
    weights = bytes(range(40))
    models = [
        VelnClient.model_manifest("https://a/w", encrypted_weights=weights, decryption_key="key-a"),
        VelnClient.model_manifest("https://b/w", checksum="sum-b", size=9),
        {"url": "https://c/w", "checksum": "sum-c", "size": 5},
        NS(url="https://d/w", encrypted_weights=b"", checksum="ignored", size=99),
        NS(url="https://e/w", encrypted_weights="not bytes", checksum="sum-e", size=1, decryption_key=None),
        {"url": "https://f/w", "encrypted_weights": [1, 2, 3], "decryption_key": 7},
        NS(url="https://g/w", encrypted_weights=bytearray(b"xy"), decryption_key="key-g"),
        # A key text that has no UTF-8 form is no key, like one that is not a str.
        NS(url="https://h/w", checksum="sum-h", size=2, decryption_key="\ud800"),
    ]
    request = await scored_request(scoring, "d", models, (1, 2.5), data_checksum="c", data_size=1, seed=2**64 - 1)
    assert request[3] == [
        ("https://a/w", b58(blake(weights)), 40, "key-a"),
        ("https://b/w", "sum-b", 9, None),
        ("https://c/w", "sum-c", 5, None),
        ("https://d/w", b58(blake(b"")), 0, None),
        ("https://e/w", "sum-e", 1, None),
        ("https://f/w", b58(blake(bytes([1, 2, 3]))), 3, None),
        ("https://g/w", b58(blake(b"xy")), 2, "key-g"),
        ("https://h/w", "sum-h", 2, None),
    ]
    assert request[4] == [1.0, 2.5] and request[5] == 2**64 - 1


@pytest.mark.asyncio
async def test_the_result_namespace_and_its_32_bit_values(scoring):
    client = await VelnClient("http://127.0.0.1:1", scoring_url=scoring.url)
    result = await client.score("d", [], [], data=b"")
    assert vars(result) == {"winner": 2, "loss_score": [], "embedding": [], "distance": []}
    scoring.reply = (7, [0.1], [1.5, -2.0], [0.3, 0.2, 0.1])
    result = await client.score("d", [], [], data=b"")
    assert result.winner == 7 and result.loss_score == [f32(0.1)] and result.loss_score != [0.1]
    assert result.embedding == [1.5, -2.0] and result.distance == [f32(0.3), f32(0.2), f32(0.1)]
    assert await client.scoring_health() is False
    scoring.refusal = (grpc.StatusCode.NOT_FOUND, "x")
    with pytest.raises(RuntimeError) as raised:
        await client.score("d", [], [], data=b"")
    assert str(raised.value) == "gRPC error: code: 'Some requested entity was not found', message: \"x\""


SCORE_REFUSALS = [
    (dict(data_checksum="c"), ValueError, EITHER),
    (dict(data_size=3), ValueError, EITHER),
    (dict(), ValueError, EITHER),
    (dict(data=bytearray(b"abc")), TypeError, "argument 'data'"),
    (dict(data=b"", seed=None), TypeError, "argument 'seed'"),
    (dict(data=b"", seed=-1), OverflowError, None),
    (dict(data=b"", data_size=-1), OverflowError, None),
    (dict(data=b"", data_checksum=5), TypeError, "argument 'data_checksum'"),
    (dict(data=b"", models="abc"), TypeError, "argument 'models'"),
    (dict(data=b"", models=5), TypeError, "argument 'models'"),
    (dict(data=b"", target_embedding=["x"]), TypeError, "argument 'target_embedding'"),
    (dict(data=b"", data_url=b"u"), TypeError, "argument 'data_url'"),
    (dict(data=b"", models=[{"checksum": "c", "size": 1}]), ValueError, "missing 'url'"),
    (dict(data=b"", models=[{"url": "u"}]), ValueError, "missing 'checksum'"),
    (dict(data=b"", models=[NS(url="u", checksum="c")]), ValueError, "missing 'size'"),
    (dict(data=b"", models=[NS(url="u", encrypted_weights="s", checksum="c")]), ValueError, "missing 'size'"),
    (dict(data=b"", models=[{"url": "u", "checksum": "c", "size": -1}]), OverflowError, None),
    (dict(data=b"", models=[{"url": "u", "checksum": "c", "size": 1.5}]), TypeError, None),
    (dict(data=b"", models=[{"url": 5, "checksum": "c", "size": 1}]), TypeError, None),
    (dict(data=b"", models=[{"url": "u", "checksum": b"c", "size": 1}]), TypeError, None),
    # The data rule comes before the models.
    (dict(models=[{}]), ValueError, EITHER),
]


@pytest.mark.asyncio
@pytest.mark.parametrize("changes,error,text", SCORE_REFUSALS)
async def test_score_argument_errors_raise_at_the_call(scoring, changes, error, text):
    client = await VelnClient("http://127.0.0.1:1", scoring_url=scoring.url)
    args = dict(data_url="d", models=[], target_embedding=[]) | changes
    with pytest.raises(error) as raised:
        client.score(**args)
    assert type(raised.value) is error
    if text is not None:
        assert text in str(raised.value), str(raised.value)
    assert scoring.requests == []


# ---- Admin, and the services that were not configured -----------------------------------------


@pytest.mark.asyncio
async def test_advance_epoch_returns_the_new_epoch(net):
    client = await VelnClient(net.node_url, admin_url=net.admin_url)
    before = net.node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch.epoch
    first, second = await asyncio.gather(client.advance_epoch(), client.advance_epoch())
    assert sorted([first, second]) == [before + 1, before + 2]
    assert type(first) is int


@pytest.mark.asyncio
@pytest.mark.parametrize("call,text", [
    (lambda c: c.scoring_health(), "Service not configured: No scoring_url was provided when creating VelnClient"),
    (lambda c: c.score("d", [], [], data=b""),
     "Service not configured: No scoring_url was provided when creating VelnClient"),
    (lambda c: c.advance_epoch(), "Service not configured: No admin_url was provided when creating VelnClient"),
])
async def test_missing_services_raise_at_the_await(net, call, text):
    client = await VelnClient(net.node_url)
    pending = call(client)
    assert isinstance(pending, asyncio.Future)
    with pytest.raises(RuntimeError) as raised:
        await pending
    assert str(raised.value) == text
