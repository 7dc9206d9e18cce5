"""Faucet, scoring and admin services with BCS bodies, and the validator proxy on the node port."""
import struct

import grpc
import pytest

from localnet_helpers import Account, faucet, h2_get, h2_request, pb, side_call

ALICE = Account(11)


def _text(body, pos):
    n = body[pos]
    return body[pos + 1:pos + 1 + n].decode(), pos + 1 + n


def test_faucet_sends_coins_that_the_node_lists(net, node):
    body = faucet(net, ALICE)
    status, pos = _text(body, 0)
    count = body[pos]
    pos += 1
    sent = []
    for _ in range(count):
        amount = struct.unpack_from("<Q", body, pos)[0]
        coin_id, pos = _text(body, pos + 8)
        digest, pos = _text(body, pos)
        sent.append((amount, coin_id, digest))
    assert pos == len(body) and status == "Success" and count >= 1
    listed = {o.object_id: int.from_bytes(o.contents, "little") for o in node.coins(ALICE.hex)}
    assert {c[1]: c[0] for c in sent}.items() <= listed.items()
    tx = node.call("LedgerService", "GetTransaction", pb.GetTransactionRequest(digest=sent[0][2]),
                   pb.GetTransactionResponse).transaction
    assert tx.effects.status.success and tx.HasField("checkpoint")


@pytest.mark.parametrize("body", [b"\x04abcd", b"\x05ab"])
def test_faucet_refuses_bad_requests(net, body):
    with pytest.raises(grpc.RpcError) as e:
        side_call(net.ports["faucet"], "/faucet.Faucet/RequestGas", body)
    assert e.value.code() == grpc.StatusCode.INVALID_ARGUMENT


def _f32s(body, pos):
    n = body[pos]
    return list(struct.unpack_from(f"<{n}f", body, pos + 1)), pos + 1 + 4 * n


def test_scoring_answers_score_and_health(net):
    def text(s):
        return bytes([len(s)]) + s.encode()
    model = text("http://m/1") + text("chk") + struct.pack("<Q", 10) + b"\x00"
    request = (text("http://data/1") + text("sum") + struct.pack("<Q", 100) + b"\x02" + model + model
               + b"\x02" + struct.pack("<2f", 0.5, -0.5) + struct.pack("<Q", 7))
    body = side_call(net.ports["scoring"], "/scoring.Scoring/Score", request)
    winner = struct.unpack_from("<Q", body, 0)[0]
    loss, pos = _f32s(body, 8)
    embedding, pos = _f32s(body, pos)
    distance, pos = _f32s(body, pos)
    assert pos == len(body) and winner == 0
    assert len(loss) == len(distance) == 2 and len(embedding) == 2
    assert side_call(net.ports["scoring"], "/scoring.Scoring/Score", request) == body  # deterministic
    assert side_call(net.ports["scoring"], "/scoring.Scoring/Health", b"") == b"\x01"


def test_admin_advances_the_epoch(net, node):
    before = node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch
    body = side_call(net.ports["admin"], "/admin.Admin/AdvanceEpoch", b"")
    assert len(body) == 8 and struct.unpack("<Q", body)[0] == before.epoch + 1
    after = node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch
    assert after.epoch == after.system_state.epoch == before.epoch + 1
    ended = node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(epoch=before.epoch), pb.GetEpochResponse).epoch
    assert ended.HasField("end") and ended.HasField("last_checkpoint")
    last = node.call("LedgerService", "GetCheckpoint", pb.GetCheckpointRequest(sequence_number=ended.last_checkpoint),
                     pb.GetCheckpointResponse).checkpoint
    committee = last.summary.end_of_epoch_data.next_epoch_validator_committee
    assert committee.epoch == after.epoch and sum(m.weight for m in committee.members) == 10_000
    new_targets = node.call("StateService", "ListTargets", pb.ListTargetsRequest(epoch=after.epoch),
                            pb.ListTargetsResponse).targets
    assert new_targets


def test_proxy_answers_on_the_node_port_next_to_grpc(net, node):
    path = "/model/0x" + "ab" * 32
    net.put_blob(path, b"\x00weights" * 20000)  # larger than one flow-control window
    assert h2_get(net.ports["node"], path) == (200, b"\x00weights" * 20000)
    status, body = h2_get(net.ports["node"], "/data/0x" + "cd" * 32)
    assert status == 404 and b"no blob" in body
    # gRPC on the same port still works.
    info = node.call("LedgerService", "GetServiceInfo", pb.GetServiceInfoRequest(), pb.GetServiceInfoResponse)
    assert info.chain == "localnet"



def test_many_concurrent_streams_share_one_connection(net, node):
    from concurrent.futures import ThreadPoolExecutor
    path = "/data/0x" + "ee" * 32
    net.put_blob(path, b"d" * 1000)
    stream = node.subscribe()
    stream.initial_metadata()

    def one(i):
        if i % 3 == 0:
            return h2_get(net.ports["node"], path)[0]
        if i % 3 == 1:
            return node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch.epoch >= 0
        return node.call("StateService", "ListTargets", pb.ListTargetsRequest(), pb.ListTargetsResponse) is not None
    with ThreadPoolExecutor(max_workers=16) as pool:
        results = list(pool.map(one, range(60)))
    assert results.count(200) == 20 and results.count(True) == 40
    faucet(net, ALICE)
    assert next(iter(stream)).checkpoint.transactions  # the open subscription was not disturbed
    stream.cancel()


@pytest.mark.parametrize("body", [b"\x00\x00\x00", b"\x01\x00\x00\x00\x00", b"\x00\x00\x00\x00\x09abc"])
def test_malformed_grpc_framing_gets_a_grpc_status(net, body):
    headers = [(":method", "POST"), (":path", "/veln.rpc.LedgerService/GetServiceInfo"),
               ("content-type", "application/grpc"), ("te", "trailers")]
    response, data, trailers = h2_request(net.ports["node"], headers, body)
    status = {**response, **trailers}
    assert response[":status"] == "200" and status["grpc-status"] == "13" and data == b""


def test_other_methods_on_proxy_paths_are_refused(net):
    response, body, _ = h2_request(net.ports["node"], [(":method", "DELETE"), (":path", "/model/0x" + "ab" * 32)])
    assert response[":status"] == "405"
