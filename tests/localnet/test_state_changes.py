"""The state change of each kind not covered elsewhere, as the system state and the objects show it."""
import nacl.signing
import pytest

from localnet_helpers import (Account, advance_epoch, blake, execute_kind, faucet, pb, ref_msg, ref_of,
                              system_state)
from localnet.validator_keys import AUTHORITY_KEY, G1_POINT

GENESIS = Account(blake(b"localnet genesis", b"validator 0"))
OWNER, PEER, SUBMITTER, OTHER = Account(61), Account(62), Account(63), Account(64)
CHECKSUM = bytes(range(32))


@pytest.fixture(scope="module", autouse=True)
def funded(net):
    for a in (GENESIS, OWNER, PEER, SUBMITTER):
        faucet(net, a)


def _ok(reply):
    assert reply.effects.status.success, reply.effects.status.error
    return reply


def _manifest(url="https://example.org/weights", size=100):
    return pb.Manifest(v1=pb.ManifestV1(url=url, metadata=pb.Metadata(v1=pb.MetadataV1(checksum=CHECKSUM,
                                                                                         size=size))))


def _coins(node, account):
    return sorted((ref_of(o) for o in node.coins(account.hex)), key=lambda r: r[0])


def _registry(node):
    return system_state(node).model_registry


def test_transfer_objects_changes_the_owner(node):
    coin = _coins(node, OWNER)[0]
    _ok(execute_kind(node, OWNER, "transfer_objects", pb.TransferObjects(objects=[ref_msg(coin)], recipient=OTHER.hex)))
    moved = node.obj("0x" + coin[0].hex())
    assert moved.owner.address == OTHER.hex and moved.version > coin[1]


def test_validator_commission_and_reports(net, node):
    _ok(execute_kind(node, GENESIS, "set_commission_rate", pb.SetCommissionRate(new_rate=450)))
    genesis = system_state(node).validators.validators[0]
    assert (genesis.commission_rate, genesis.next_epoch_commission_rate) == (200, 450)

    network_key = bytes(nacl.signing.SigningKey(b"\x71" * 32).verify_key)
    _ok(execute_kind(node, PEER, "add_validator", pb.AddValidator(
        pubkey_bytes=bytes([AUTHORITY_KEY[0] ^ 0x20]) + AUTHORITY_KEY[1:], network_pubkey_bytes=network_key,
        worker_pubkey_bytes=bytes(nacl.signing.SigningKey(b"\x72" * 32).verify_key),
        proof_of_possession=bytes([G1_POINT[0] ^ 0x20]) + G1_POINT[1:], net_address=b"/dns/peer.example/tcp/1/http",
        p2p_address=b"/dns/peer.example/tcp/2/http", primary_address=b"/dns/peer.example/tcp/3/http",
        proxy_address=b"/dns/peer.example/tcp/4/http")))
    advance_epoch(net)
    assert system_state(node).validators.validators[0].commission_rate == 450

    _ok(execute_kind(node, GENESIS, "report_validator", pb.ReportValidator(reportee=PEER.hex)))
    assert list(system_state(node).validator_report_records[PEER.hex].reporters) == [GENESIS.hex]
    _ok(execute_kind(node, GENESIS, "undo_report_validator", pb.UndoReportValidator(reportee=PEER.hex)))
    assert PEER.hex not in system_state(node).validator_report_records
    again = execute_kind(node, GENESIS, "undo_report_validator", pb.UndoReportValidator(reportee=PEER.hex))
    assert not again.effects.status.success and again.effects.status.error.kind == 20  # ReportRecordNotFound


def test_the_model_life_cycle(net, node):
    _ok(execute_kind(node, OWNER, "commit_model", pb.CommitModel(
        manifest=_manifest(), weights_commitment=b"\x01" * 32, architecture_version=1,
        embedding_commitment=b"\x02" * 32, decryption_key_commitment=b"\x03" * 32,
        stake_amount=1_000_000_000, commission_rate=100)))
    model_id = next(mid for mid, m in _registry(node).pending_models.items() if m.owner == OWNER.hex)
    _ok(execute_kind(node, OWNER, "reveal_model", pb.RevealModel(model_id=model_id, decryption_key=b"\x04" * 32,
                                                                 embedding=[0.1, 0.2, 0.3, 0.4])))

    _ok(execute_kind(node, OWNER, "commit_model_update", pb.CommitModelUpdate(
        model_id=model_id, manifest=_manifest("https://example.org/v2", 200), weights_commitment=b"\x05" * 32,
        embedding_commitment=b"\x06" * 32, decryption_key_commitment=b"\x07" * 32)))
    model = _registry(node).active_models[model_id]
    assert model.pending_update.manifest.v1.url == "https://example.org/v2"
    assert model.manifest.v1.url == "https://example.org/weights"
    _ok(execute_kind(node, OWNER, "reveal_model_update", pb.RevealModelUpdate(
        model_id=model_id, decryption_key=b"\x08" * 32, embedding=[0.4, 0.3, 0.2, 0.1])))
    model = _registry(node).active_models[model_id]
    assert not model.HasField("pending_update")
    assert (model.manifest.v1.metadata.v1.size, model.weights_commitment, model.decryption_key) == \
        (200, b"\x05" * 32, b"\x08" * 32)

    _ok(execute_kind(node, OWNER, "set_model_commission_rate",
                     pb.SetModelCommissionRate(model_id=model_id, new_rate=700)))
    assert _registry(node).active_models[model_id].next_epoch_commission_rate == 700

    coin = _coins(node, PEER)[0]
    before = _registry(node).active_models[model_id].staking_pool.veln_balance
    _ok(execute_kind(node, PEER, "add_stake_to_model", pb.AddStakeToModel(model_id=model_id, coin_ref=ref_msg(coin),
                                                                          amount=3_000)))
    assert _registry(node).active_models[model_id].staking_pool.veln_balance == before + 3_000
    staked = node.call("StateService", "ListOwnedObjects",
                       pb.ListOwnedObjectsRequest(owner=PEER.hex, object_type="StakedVeln"),
                       pb.ListOwnedObjectsResponse).objects
    assert len(staked) == 1

    _ok(execute_kind(node, PEER, "report_model", pb.ReportModel(model_id=model_id)))
    assert list(_registry(node).model_report_records[model_id].reporters) == [PEER.hex]
    _ok(execute_kind(node, PEER, "undo_report_model", pb.UndoReportModel(model_id=model_id)))
    assert model_id not in _registry(node).model_report_records

    # A submission against the model, reported and the report withdrawn.
    advance_epoch(net)
    epoch = node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch.epoch
    target = next(t for t in node.call("StateService", "ListTargets", pb.ListTargetsRequest(epoch=epoch),
                                       pb.ListTargetsResponse).targets if model_id in t.model_ids)
    _ok(execute_kind(node, SUBMITTER, "submit_data", pb.SubmitData(
        target_id=target.id, data_manifest=pb.SubmissionManifest(manifest=_manifest("https://example.org/d", 8)),
        model_id=model_id, embedding=list(target.embedding), distance_score=0.0, loss_score=[],
        bond_coin=ref_msg(_coins(node, SUBMITTER)[0]))))
    _ok(execute_kind(node, PEER, "report_submission", pb.ReportSubmission(target_id=target.id)))
    assert list(system_state(node).submission_report_records[target.id].reporters) == [PEER.hex]
    _ok(execute_kind(node, PEER, "undo_report_submission", pb.UndoReportSubmission(target_id=target.id)))
    assert target.id not in system_state(node).submission_report_records
