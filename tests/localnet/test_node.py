"""The node services end to end over gRPC: queries, paging, read masks, execution and checks."""
import grpc
import pytest
from google.protobuf.field_mask_pb2 import FieldMask

from localnet_helpers import (Account, b58, b58dec, blake, faucet, pb, ref_msg, ref_of, side_call, signed_transfer,
                              transfer_coin_bcs)

ALICE, BOB, MALLORY = Account(1), Account(2), Account(3)


@pytest.fixture(scope="module")
def funded(net):
    faucet(net, ALICE)
    return ALICE


def test_service_info_names_the_chain_and_api_version(node):
    info = node.call("LedgerService", "GetServiceInfo", pb.GetServiceInfoRequest(), pb.GetServiceInfoResponse)
    assert info.chain == "localnet"
    assert info.server.rsplit("/", 1)[1] == "0.1.8"
    assert info.HasField("chain_id") and info.HasField("checkpoint_height")


def test_epoch_carries_architecture_version_and_complete_system_state(node):
    epoch = node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch
    assert int(epoch.protocol_config.attributes["model_architecture_version"]) == \
        epoch.system_state.parameters.model_architecture_version
    state = epoch.system_state
    for name in ("epoch", "protocol_version", "epoch_start_timestamp_ms", "parameters", "validators",
                 "emission_pool"):
        assert state.HasField(name), name
    params = state.parameters
    assert all(params.HasField(f.name) for f in params.DESCRIPTOR.fields)
    assert len(state.validators.validators[0].protocol_pubkey) == 96
    assert len(state.validators.validators[0].proof_of_possession) == 48


def test_epoch_read_mask_keeps_only_named_paths(node):
    req = pb.GetEpochRequest()
    req.read_mask.paths.extend(["epoch", "protocol_config.protocol_version"])
    epoch = node.call("LedgerService", "GetEpoch", req, pb.GetEpochResponse).epoch
    assert epoch.HasField("epoch") and epoch.protocol_config.HasField("protocol_version")
    assert not epoch.HasField("system_state") and not epoch.HasField("committee")
    assert not epoch.protocol_config.attributes


def test_unknown_read_mask_path_is_refused(node):
    req = pb.GetEpochRequest()
    req.read_mask.paths.append("no_such_field")
    with pytest.raises(grpc.RpcError) as e:
        node.call("LedgerService", "GetEpoch", req, pb.GetEpochResponse)
    assert e.value.code() == grpc.StatusCode.INVALID_ARGUMENT
    assert "no_such_field" in e.value.details()


def test_faucet_coins_are_listed_and_readable(node, funded):
    coins = node.coins(funded.hex)
    assert len(coins) >= 1
    coin = coins[0]
    assert coin.object_type == "Coin" and coin.owner.kind == 1 and coin.owner.address == funded.hex
    assert len(coin.contents) == 8
    got = node.obj(coin.object_id)
    assert got == coin
    # The digest is Blake2b-256 over "Object::" and the object's canonical bytes.
    contents = bytes.fromhex(coin.object_id[2:]) + coin.contents
    canonical = (b"\x01" + coin.version.to_bytes(8, "little") + bytes([len(contents)]) + contents
                 + b"\x00" + funded.address + b"\x20" + b58dec(coin.previous_transaction))
    assert coin.digest == b58(blake(b"Object::", canonical))
    balance = node.call("StateService", "GetBalance", pb.GetBalanceRequest(owner=funded.hex), pb.GetBalanceResponse)
    assert balance.balance == sum(int.from_bytes(c.contents, "little") for c in coins)


def test_object_by_version_and_missing_object(node, funded):
    coin = node.coins(funded.hex)[0]
    by_version = node.call("LedgerService", "GetObject",
                           pb.GetObjectRequest(object_id=coin.object_id, version=coin.version), pb.GetObjectResponse)
    assert by_version.object.version == coin.version
    for req in (pb.GetObjectRequest(object_id=coin.object_id, version=coin.version + 100),
                pb.GetObjectRequest(object_id="0x" + "ab" * 32)):
        with pytest.raises(grpc.RpcError) as e:
            node.call("LedgerService", "GetObject", req, pb.GetObjectResponse)
        assert e.value.code() == grpc.StatusCode.NOT_FOUND


def test_object_read_mask(node, funded):
    coin = node.coins(funded.hex)[0]
    req = pb.GetObjectRequest(object_id=coin.object_id)
    req.read_mask.paths.extend(["object_id", "owner"])
    got = node.call("LedgerService", "GetObject", req, pb.GetObjectResponse).object
    assert [f.name for f, _ in got.ListFields()] == ["object_id", "owner"]


def test_owned_objects_paging_and_type_filter(node, funded):
    everything = list(node.coins(funded.hex))
    assert len(everything) >= 3
    pages, token = [], None
    while True:
        req = pb.ListOwnedObjectsRequest(owner=funded.hex, object_type="Coin", page_size=2)
        if token is not None:
            req.page_token = token
        reply = node.call("StateService", "ListOwnedObjects", req, pb.ListOwnedObjectsResponse)
        assert len(reply.objects) <= 2
        pages.append(list(reply.objects))
        if not reply.HasField("next_page_token"):
            break
        token = reply.next_page_token
    assert [o.object_id for p in pages for o in p] == [o.object_id for o in everything]
    staked = node.call("StateService", "ListOwnedObjects",
                       pb.ListOwnedObjectsRequest(owner=funded.hex, object_type="StakedVeln"),
                       pb.ListOwnedObjectsResponse)
    assert all(o.object_type == "StakedVeln" for o in staked.objects)
    with pytest.raises(grpc.RpcError) as e:
        node.call("StateService", "ListOwnedObjects", pb.ListOwnedObjectsRequest(owner=funded.hex, object_type="coin"),
                  pb.ListOwnedObjectsResponse)
    assert "Unknown object type: coin" in e.value.details()


def test_targets_filters_and_paging(node):
    all_targets = node.call("StateService", "ListTargets", pb.ListTargetsRequest(), pb.ListTargetsResponse).targets
    assert len(all_targets) >= 2 and all(t.status == "open" for t in all_targets)
    first = node.call("StateService", "ListTargets", pb.ListTargetsRequest(page_size=1), pb.ListTargetsResponse)
    assert len(first.targets) == 1 and first.HasField("next_page_token")
    second = node.call("StateService", "ListTargets", pb.ListTargetsRequest(page_size=1, page_token=first.next_page_token),
                       pb.ListTargetsResponse)
    assert second.targets[0].id == all_targets[1].id
    none = node.call("StateService", "ListTargets", pb.ListTargetsRequest(status="claimed"), pb.ListTargetsResponse)
    assert not none.targets
    later = node.call("StateService", "ListTargets", pb.ListTargetsRequest(epoch=999), pb.ListTargetsResponse)
    assert not later.targets
    masked = pb.ListTargetsRequest()
    masked.read_mask.paths.append("id")
    only_ids = node.call("StateService", "ListTargets", masked, pb.ListTargetsResponse).targets
    assert [t.id for t in only_ids] == [t.id for t in all_targets] and not only_ids[0].embedding


def test_checkpoints_latest_and_by_sequence_number(node):
    latest = node.call("LedgerService", "GetCheckpoint", pb.GetCheckpointRequest(), pb.GetCheckpointResponse).checkpoint
    genesis = node.call("LedgerService", "GetCheckpoint", pb.GetCheckpointRequest(sequence_number=0),
                        pb.GetCheckpointResponse).checkpoint
    assert genesis.sequence_number == 0 and latest.sequence_number >= 0
    assert len(latest.signature.signature) == 48 and latest.summary.HasField("timestamp")
    with pytest.raises(grpc.RpcError) as e:
        node.call("LedgerService", "GetCheckpoint", pb.GetCheckpointRequest(sequence_number=10**9),
                  pb.GetCheckpointResponse)
    assert e.value.code() == grpc.StatusCode.NOT_FOUND


def _two_coins(node, account):
    coins = node.coins(account.hex)
    return ref_of(coins[0]), ref_of(coins[1])


def test_signed_transfer_is_executed_and_checkpointed(node, funded):
    coin, gas = _two_coins(node, funded)
    tx, sigs = signed_transfer(funded, coin, 1_000_000, BOB.address, gas)
    stream = node.subscribe(pb.SubscribeCheckpointsRequest(
        read_mask=FieldMask(paths=["transactions.digest", "sequence_number"])))
    stream.initial_metadata()  # the node has registered the subscription once its headers arrive
    reply = node.execute(tx, sigs).transaction
    assert reply.digest == tx.digest
    assert reply.effects.status.success
    assert reply.effects.transaction_digest == tx.digest
    changes = {c.address: int(c.amount) for c in reply.balance_changes}
    assert changes[BOB.hex] == 1_000_000
    assert changes[funded.hex] == -1_000_000 - reply.effects.fee.total_fee
    assert any(o.owner.address == BOB.hex for o in reply.objects.objects)
    for item in stream:
        if any(t.digest == tx.digest for t in item.checkpoint.transactions):
            assert item.cursor == item.checkpoint.sequence_number
            assert not item.checkpoint.HasField("summary")  # masked away
            break
    stream.cancel()
    looked_up = node.call("LedgerService", "GetTransaction", pb.GetTransactionRequest(digest=tx.digest),
                          pb.GetTransactionResponse).transaction
    assert looked_up.checkpoint == item.checkpoint.sequence_number
    assert looked_up.effects == reply.effects


def test_execute_read_mask(node, funded):
    coin, gas = _two_coins(node, funded)
    tx, sigs = signed_transfer(funded, coin, 5, BOB.address, gas)
    reply = node.execute(tx, sigs, read_mask=["effects.status", "digest"]).transaction
    assert reply.digest == tx.digest and reply.effects.status.success
    assert not reply.balance_changes and not reply.effects.HasField("fee")


@pytest.mark.parametrize("fault,expected", [
    ("signature", "signature verification failed"),
    ("digest", "does not match the transaction"),
    ("sender", "does not match the signing key"),
])
def test_bad_transactions_are_refused_with_a_clear_status(node, funded, fault, expected):
    coin, gas = _two_coins(node, funded)
    if fault == "signature":
        tx, sigs = signed_transfer(funded, coin, 7, BOB.address, gas)
        sigs[0].simple.signature = MALLORY.key.sign(b"something else").signature
    elif fault == "digest":
        tx, sigs = signed_transfer(funded, coin, 7, BOB.address, gas, digest_override=b58(b"\x01" * 32))
    else:
        # Signed by Mallory, claiming Mallory is the sender of Alice's coins: the key check passes,
        # but Mallory's transaction names Alice as sender.
        tx, sigs = signed_transfer(funded, coin, 7, BOB.address, gas, sign_with=MALLORY)
    with pytest.raises(grpc.RpcError) as e:
        node.execute(tx, sigs)
    assert e.value.code() == grpc.StatusCode.INVALID_ARGUMENT
    assert expected in e.value.details()
    assert node.obj("0x" + coin[0].hex()).version == coin[1]


def test_gas_coin_of_someone_else_is_refused(node, funded, net):
    faucet(net, MALLORY)
    coin, _ = _two_coins(node, funded)
    mallory_gas = ref_of(node.coins(MALLORY.hex)[0])
    tx, sigs = signed_transfer(funded, coin, 7, BOB.address, mallory_gas)
    with pytest.raises(grpc.RpcError) as e:
        node.execute(tx, sigs)
    assert "not owned by the sender" in e.value.details()


def test_simulation_changes_nothing(node, funded):
    coin, gas = _two_coins(node, funded)
    tx, _ = signed_transfer(funded, coin, 9, BOB.address, gas)
    before = node.obj("0x" + coin[0].hex())
    reply = node.call("TransactionExecutionService", "SimulateTransaction",
                      pb.SimulateTransactionRequest(transaction=tx), pb.SimulateTransactionResponse).transaction
    assert reply.effects.status.success
    assert node.obj("0x" + coin[0].hex()) == before


def test_simulation_read_mask_names_paths_of_the_response(node, funded):
    coin, gas = _two_coins(node, funded)
    tx, _ = signed_transfer(funded, coin, 9, BOB.address, gas)
    request = pb.SimulateTransactionRequest(transaction=tx)
    request.read_mask.paths.extend(["transaction.effects", "transaction.balance_changes"])
    reply = node.call("TransactionExecutionService", "SimulateTransaction", request,
                      pb.SimulateTransactionResponse).transaction
    assert reply.effects.status.success and reply.balance_changes
    assert not reply.HasField("objects") and not reply.digest


def test_earlier_versions_stay_readable(node, funded):
    coin, gas = _two_coins(node, funded)
    old = node.obj("0x" + coin[0].hex())
    tx, sigs = signed_transfer(funded, coin, 11, BOB.address, gas)
    assert node.execute(tx, sigs).transaction.effects.status.success
    assert node.obj("0x" + coin[0].hex()).version > old.version
    again = node.call("LedgerService", "GetObject", pb.GetObjectRequest(object_id=old.object_id, version=old.version),
                      pb.GetObjectResponse).object
    assert again == old


def test_execution_failure_is_reported_in_effects(node, funded):
    coin, gas = _two_coins(node, funded)
    tx, sigs = signed_transfer(funded, coin, 10**18, BOB.address, gas)
    reply = node.execute(tx, sigs).transaction
    status = reply.effects.status
    assert not status.success and status.error.kind == 14  # InsufficientCoinBalance
    assert node.obj("0x" + gas[0].hex()).version > gas[1]  # gas was charged
    assert node.obj("0x" + coin[0].hex()).version == coin[1]


def test_hand_built_bytes_match_the_published_transfer_example():
    data = transfer_coin_bcs((b"\x11" * 32, 5, b"\x22" * 32), 500_000_000, b"\x33" * 32, b"\x44" * 32,
                             (b"\x55" * 32, 7, b"\x66" * 32))
    assert len(data) == 222 and data[75:84].hex() == "010065cd1d00000000"


def test_page_tokens_are_text_and_bad_tokens_are_refused(node):
    first = node.call("StateService", "ListTargets", pb.ListTargetsRequest(page_size=1), pb.ListTargetsResponse)
    first.next_page_token.decode("utf-8")
    with pytest.raises(grpc.RpcError) as e:
        node.call("StateService", "ListTargets", pb.ListTargetsRequest(page_token=b"\xff\x00"), pb.ListTargetsResponse)
    assert e.value.code() == grpc.StatusCode.INVALID_ARGUMENT and "page_token" in e.value.details()


def test_empty_mask_pieces_are_ignored(node):
    req = pb.ListTargetsRequest()
    req.read_mask.paths.extend(["id", "", "status"])
    targets = node.call("StateService", "ListTargets", req, pb.ListTargetsResponse).targets
    assert targets and all([f.name for f, _ in t.ListFields()] == ["id", "status"] for t in targets)


def _multisig_transfer(node, net, signers_bitmap):
    keys = [Account(40 + i) for i in range(3)]
    threshold = 2
    address = blake(b"\x02", threshold.to_bytes(2, "little"), *(b"\x00" + k.public + b"\x01" for k in keys))
    body = bytes([64]) + address.hex().encode()
    side_call(net.ports["faucet"], "/faucet.Faucet/RequestGas", body)
    coins = node.coins(address.hex())
    coin, gas = ref_of(coins[0]), ref_of(coins[1])
    data = transfer_coin_bcs(coin, 1, BOB.address, address, gas)
    digest = blake(b"\x00\x00\x01" + data)
    tx = pb.Transaction(digest=b58(blake(b"TransactionData::", data)), sender=address.hex(),
                        gas_payment=[ref_msg(gas)], kind=pb.TransactionKind(transfer_coin=pb.TransferCoin(
                            coin=ref_msg(coin), amount=1, recipient=BOB.hex)))
    committee = pb.MultisigCommittee(threshold=threshold, members=[pb.MultisigMember(
        weight=1, public_key=pb.MultisigMemberPublicKey(scheme=0, public_key=k.public)) for k in keys])
    member_sigs = [pb.MultisigMemberSignature(scheme=0, signature=k.key.sign(digest).signature)
                   for i, k in enumerate(keys) if signers_bitmap >> i & 1]
    sig = pb.UserSignature(scheme=2, multisig=pb.MultisigAggregatedSignature(
        signatures=member_sigs, bitmap=signers_bitmap, committee=committee))
    return node.execute(tx, [sig])


def test_multisig_reaching_the_threshold_is_accepted(node, net):
    assert _multisig_transfer(node, net, 0b101).transaction.effects.status.success


def test_multisig_below_the_threshold_is_refused(node, net):
    with pytest.raises(grpc.RpcError) as e:
        _multisig_transfer(node, net, 0b010)
    assert "do not reach the threshold" in e.value.details()
