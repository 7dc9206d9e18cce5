"""User transaction kinds executed end to end: payments, staking, the model and data market."""
import grpc
import pytest

from localnet_helpers import Account, b58, execute_kind, faucet, pb, ref_msg, ref_of, side_call

OWNER, SUBMITTER, OTHER = Account(31), Account(32), Account(33)
CHECKSUM = bytes(range(32))


@pytest.fixture(scope="module", autouse=True)
def funded(net):
    for a in (OWNER, SUBMITTER):
        faucet(net, a)


def _coins(node, account):
    return sorted((ref_of(o) for o in node.coins(account.hex)), key=lambda r: r[0])


_run = execute_kind


def _ok(reply):
    assert reply.effects.status.success, reply.effects.status.error
    return reply


def _manifest(size=100):
    return pb.Manifest(v1=pb.ManifestV1(url="https://example.org/blob", metadata=pb.Metadata(
        v1=pb.MetadataV1(checksum=CHECKSUM, size=size))))


@pytest.mark.parametrize("amounts", [[10, 20], []])
def test_pay_coins_with_and_without_amounts(node, amounts):
    coin = _coins(node, OWNER)[0]
    recipients = [OTHER.hex, OTHER.hex] if amounts else [OTHER.hex]
    reply = _ok(_run(node, OWNER, "pay_coins", pb.PayCoins(coins=[ref_msg(coin)], amounts=amounts,
                                                           recipients=recipients)))
    changes = {c.address: int(c.amount) for c in reply.balance_changes}
    if amounts:
        assert changes[OTHER.hex] == 30
    else:
        assert changes[OTHER.hex] > 0  # the whole coin moved


def test_stake_and_withdraw(node):
    state = node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch.system_state
    validator = state.validators.validators[0].veln_address
    coin = _coins(node, OWNER)[0]
    _ok(_run(node, OWNER, "add_stake", pb.AddStake(address=validator, coin_ref=ref_msg(coin), amount=5_000)))
    staked = node.call("StateService", "ListOwnedObjects",
                       pb.ListOwnedObjectsRequest(owner=OWNER.hex, object_type="StakedVeln"),
                       pb.ListOwnedObjectsResponse).objects
    assert len(staked) == 1
    reply = _ok(_run(node, OWNER, "withdraw_stake", pb.WithdrawStake(staked_veln=ref_msg(ref_of(staked[0])))))
    assert {c.address: int(c.amount) for c in reply.balance_changes}[OWNER.hex] == 5_000 - reply.effects.fee.total_fee
    none_left = node.call("StateService", "ListOwnedObjects",
                          pb.ListOwnedObjectsRequest(owner=OWNER.hex, object_type="StakedVeln"),
                          pb.ListOwnedObjectsResponse).objects
    assert not none_left


def _registry(node):
    return node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse) \
        .epoch.system_state.model_registry


def test_model_market_round_trip(net, node):
    _ok(_run(node, OWNER, "commit_model", pb.CommitModel(
        manifest=_manifest(), weights_commitment=b"\x01" * 32, architecture_version=1,
        embedding_commitment=b"\x02" * 32, decryption_key_commitment=b"\x03" * 32,
        stake_amount=2_000_000_000, commission_rate=100)))
    pending = _registry(node).pending_models
    model_id = next(mid for mid, m in pending.items() if m.owner == OWNER.hex)
    _ok(_run(node, OWNER, "reveal_model", pb.RevealModel(model_id=model_id, decryption_key=b"\x04" * 32,
                                                         embedding=[0.1, 0.2, 0.3, 0.4])))
    assert model_id in _registry(node).active_models
    side_call(net.ports["admin"], "/admin.Admin/AdvanceEpoch", b"")
    epoch = node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch.epoch
    target = next(t for t in node.call("StateService", "ListTargets", pb.ListTargetsRequest(epoch=epoch),
                                       pb.ListTargetsResponse).targets if model_id in t.model_ids)
    bond = _coins(node, SUBMITTER)[0]
    submit = pb.SubmitData(target_id=target.id, data_manifest=pb.SubmissionManifest(manifest=_manifest(64)),
                           model_id=model_id, embedding=list(target.embedding), distance_score=0.0,
                           loss_score=[0.5], bond_coin=ref_msg(bond))
    _ok(_run(node, SUBMITTER, "submit_data", submit))
    filled = node.call("StateService", "ListTargets", pb.ListTargetsRequest(status="filled"),
                       pb.ListTargetsResponse).targets
    assert any(t.id == target.id and t.submitter == SUBMITTER.hex and t.winning_model_id == model_id for t in filled)
    claimable = node.call("StateService", "ListTargets", pb.ListTargetsRequest(status="claimable"),
                          pb.ListTargetsResponse).targets
    assert target.id in [t.id for t in claimable]
    resubmit = pb.SubmitData()
    resubmit.CopyFrom(submit)
    resubmit.bond_coin.CopyFrom(ref_msg(_coins(node, SUBMITTER)[0]))
    again = _run(node, SUBMITTER, "submit_data", resubmit)
    assert not again.effects.status.success and again.effects.status.error.kind == 35  # TargetNotOpen
    claim = _ok(_run(node, SUBMITTER, "claim_rewards", pb.ClaimRewards(target_id=target.id)))
    assert int({c.address: c.amount for c in claim.balance_changes}[SUBMITTER.hex]) > 0
    _ok(_run(node, OWNER, "report_submission", pb.ReportSubmission(target_id=target.id)))
    state = node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch.system_state
    assert list(state.submission_report_records[target.id].reporters) == [OWNER.hex]
    _ok(_run(node, OWNER, "deactivate_model", pb.DeactivateModel(model_id=model_id)))
    assert model_id in _registry(node).inactive_models


def test_foreign_model_changes_fail_in_effects(node):
    _ok(_run(node, OWNER, "commit_model", pb.CommitModel(
        manifest=_manifest(), weights_commitment=b"\x01" * 32, architecture_version=1,
        embedding_commitment=b"\x02" * 32, decryption_key_commitment=b"\x03" * 32,
        stake_amount=1_000_000_000, commission_rate=100)))
    model_id = next(mid for mid, m in _registry(node).pending_models.items() if m.owner == OWNER.hex)
    reply = _run(node, SUBMITTER, "deactivate_model", pb.DeactivateModel(model_id=model_id))
    assert not reply.effects.status.success and reply.effects.status.error.kind == 12  # NotModelOwner


def test_unsupported_and_incomplete_kinds_are_refused(node):
    gas = _coins(node, OWNER)[-1]
    tx = pb.Transaction(kind=pb.TransactionKind(claim_challenge_bond=pb.ClaimChallengeBond(challenge_id="0x1")),
                        sender=OWNER.hex, gas_payment=[ref_msg(gas)], digest=b58(b"\x00" * 32))
    with pytest.raises(grpc.RpcError) as e:
        node.execute(tx, [])
    assert e.value.code() == grpc.StatusCode.INVALID_ARGUMENT and "cannot be submitted" in e.value.details()
    tx = pb.Transaction(kind=pb.TransactionKind(transfer_coin=pb.TransferCoin(amount=1, recipient=OTHER.hex)),
                        sender=OWNER.hex, gas_payment=[ref_msg(gas)], digest=b58(b"\x00" * 32))
    with pytest.raises(grpc.RpcError) as e:
        node.execute(tx, [])
    assert "missing field transaction.kind.transfer_coin.coin" in e.value.details()
