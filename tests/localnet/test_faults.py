"""Each fault switch changes what the node answers."""
import grpc
import pytest

from localnet.schema import error_details_pb, status_pb
from localnet_helpers import Account, faucet, pb, ref_of, signed_transfer

ALICE, BOB = Account(21), Account(22)


@pytest.fixture(scope="module", autouse=True)
def funded(net):
    faucet(net, ALICE)


def _transfer(node, amount=3):
    coins = node.coins(ALICE.hex)
    coin, gas = ref_of(coins[0]), ref_of(coins[1])
    return signed_transfer(ALICE, coin, amount, BOB.address, gas), gas


def test_lock_conflict_names_the_coin_and_then_clears(net, node):
    (tx, sigs), gas = _transfer(node)
    coin_id = "0x" + gas[0].hex()
    net.set_faults(lock_conflicts={coin_id: 1})
    with pytest.raises(grpc.RpcError) as e:
        node.execute(tx, sigs)
    text = e.value.details()
    assert "already locked" in text and "ObjectLockConflict" in text
    assert f"Object ({coin_id}," in text
    assert node.execute(tx, sigs).transaction.effects.status.success  # the count is used up


def test_missing_checkpoints_leave_executions_unlisted(net, node):
    net.set_faults(missing_checkpoints=True)
    (tx, sigs), _ = _transfer(node)
    before = node.call("LedgerService", "GetCheckpoint", pb.GetCheckpointRequest(), pb.GetCheckpointResponse)
    assert node.execute(tx, sigs).transaction.effects.status.success
    after = node.call("LedgerService", "GetCheckpoint", pb.GetCheckpointRequest(), pb.GetCheckpointResponse)
    assert after.checkpoint.sequence_number == before.checkpoint.sequence_number
    looked_up = node.call("LedgerService", "GetTransaction", pb.GetTransactionRequest(digest=tx.digest),
                          pb.GetTransactionResponse).transaction
    assert not looked_up.HasField("checkpoint")


def test_late_checkpoints_list_an_execution_after_its_reply(net, node):
    net.set_faults(late_checkpoints=1.0)
    (tx, sigs), _ = _transfer(node)
    stream = node.subscribe()
    stream.initial_metadata()
    assert node.execute(tx, sigs).transaction.effects.status.success
    unlisted = node.call("LedgerService", "GetTransaction", pb.GetTransactionRequest(digest=tx.digest),
                         pb.GetTransactionResponse).transaction
    assert not unlisted.HasField("checkpoint")  # the reply came before the checkpoint
    item = next(iter(stream))  # made a second later, then streamed
    assert [t.digest for t in item.checkpoint.transactions] == [tx.digest]
    stream.cancel()


@pytest.mark.parametrize("method,call", [
    ("GetServiceInfo", lambda n: n.call("LedgerService", "GetServiceInfo", pb.GetServiceInfoRequest(),
                                        pb.GetServiceInfoResponse)),
    ("ListOwnedObjects", lambda n: n.call("StateService", "ListOwnedObjects",
                                          pb.ListOwnedObjectsRequest(owner=ALICE.hex), pb.ListOwnedObjectsResponse)),
])
def test_malformed_replies_do_not_decode(net, node, method, call):
    net.set_faults(malformed=[method])
    with pytest.raises(grpc.RpcError) as e:
        call(node)
    assert e.value.code() == grpc.StatusCode.INTERNAL  # the client could not deserialize the reply


def test_malformed_stream_items_do_not_decode(net, node):
    net.set_faults(malformed=["SubscribeCheckpoints"])
    stream = node.subscribe()
    stream.initial_metadata()
    faucet(net, BOB)  # makes a checkpoint for the stream
    with pytest.raises(grpc.RpcError) as e:
        next(iter(stream))
    assert e.value.code() == grpc.StatusCode.INTERNAL


def test_closed_checkpoint_streams_end_where_a_checkpoint_was_due(net, node):
    net.set_faults(close_checkpoint_streams=True)
    stream = node.subscribe()
    stream.initial_metadata()
    faucet(net, BOB)  # makes a checkpoint for the stream
    assert list(stream) == []
    assert stream.code() == grpc.StatusCode.OK


def test_error_status_carries_details_under_exact_type_urls(net, node):
    net.set_faults(errors={"GetBalance": {
        "code": "UNAVAILABLE", "message": "node is busy",
        "details": [{"type": "ErrorInfo", "reason": "BUSY", "domain": "localnet", "metadata": {"k": "v"}},
                    {"type": "BadRequest", "field_violations": [{"field": "owner", "description": "d",
                                                                 "reason": "FIELD_INVALID"}]},
                    {"type": "RetryInfo", "retry_delay_ms": 1500},
                    {"type": "ErrorInfo", "type_url": "type.example/google.rpc.ErrorInfo", "reason": "X"}]}})
    with pytest.raises(grpc.RpcError) as e:
        node.call("StateService", "GetBalance", pb.GetBalanceRequest(owner=ALICE.hex), pb.GetBalanceResponse)
    assert e.value.code() == grpc.StatusCode.UNAVAILABLE and e.value.details() == "node is busy"
    raw = dict(e.value.trailing_metadata())["grpc-status-details-bin"]
    status = status_pb.Status.FromString(raw)
    assert status.code == grpc.StatusCode.UNAVAILABLE.value[0] and status.message == "node is busy"
    urls = [d.type_url for d in status.details]
    assert urls == ["/google.rpc.ErrorInfo", "/google.rpc.BadRequest", "/google.rpc.RetryInfo",
                    "type.example/google.rpc.ErrorInfo"]
    info = error_details_pb.ErrorInfo.FromString(status.details[0].value)
    assert (info.reason, info.domain, dict(info.metadata)) == ("BUSY", "localnet", {"k": "v"})
    retry = error_details_pb.RetryInfo.FromString(status.details[2].value)
    assert (retry.retry_delay.seconds, retry.retry_delay.nanos) == (1, 500_000_000)
    net.set_faults(errors={"GetBalance": None})
    assert node.call("StateService", "GetBalance", pb.GetBalanceRequest(owner=ALICE.hex),
                     pb.GetBalanceResponse).balance > 0


def test_bad_fault_spec_is_refused(net):
    with pytest.raises(grpc.RpcError) as e:
        net.set_faults(errors={"GetBalance": {"code": "NO_SUCH_CODE"}})
    assert e.value.code() == grpc.StatusCode.INVALID_ARGUMENT


def _service_info(node):
    return node.call("LedgerService", "GetServiceInfo", pb.GetServiceInfoRequest(), pb.GetServiceInfoResponse)


def test_empty_and_oversized_replies(net, node):
    net.set_faults(empty=["GetServiceInfo"])
    assert _service_info(node) == pb.GetServiceInfoResponse()
    net.set_faults(empty=[])
    plain = _service_info(node)
    unlimited = grpc.insecure_channel(f"127.0.0.1:{net.ports['node']}", options=[("grpc.max_receive_message_length", -1)])
    for size in (plain.ByteSize() + 3, 4 * 1024 * 1024 + 1):
        net.set_faults(oversized={"GetServiceInfo": size})
        raw = unlimited.unary_unary("/veln.rpc.LedgerService/GetServiceInfo")(b"", timeout=20)
        assert len(raw) == size
        padded = pb.GetServiceInfoResponse.FromString(raw)
        padded.DiscardUnknownFields()  # the padding is a field no reply has
        assert (padded.chain_id, padded.server) == (plain.chain_id, plain.server)
    unlimited.close()
    net.set_faults(oversized={"GetServiceInfo": None})
    assert _service_info(node).ByteSize() == plain.ByteSize()


def test_slow_replies_end_when_the_caller_leaves(net, node):
    net.set_faults(delays={"GetServiceInfo": 30})
    with pytest.raises(grpc.RpcError) as e:
        node.channel.unary_unary("/veln.rpc.LedgerService/GetServiceInfo")(b"", timeout=0.3)
    assert e.value.code() == grpc.StatusCode.DEADLINE_EXCEEDED
    net.set_faults(delays={"GetServiceInfo": 0.2})
    assert _service_info(node).chain == "localnet"


def test_hang_ups_and_replies_without_a_message(net, node):
    net.set_faults(hang_ups=["GetServiceInfo"])
    with pytest.raises(grpc.RpcError) as e:
        _service_info(node)
    assert e.value.code() == grpc.StatusCode.UNAVAILABLE
    assert node.coins(ALICE.hex)  # other methods are untouched
    net.set_faults(hang_ups=[], no_message=["GetServiceInfo"])
    reply, call = node.channel.unary_unary("/veln.rpc.LedgerService/GetServiceInfo").with_call(b"", timeout=20)
    assert reply is None and call.code() == grpc.StatusCode.OK  # the status came without a message
    net.set_faults(no_message=[])
    assert _service_info(node).chain == "localnet"
