"""Protobuf forms of the system state, epochs and targets."""
from google.protobuf.timestamp_pb2 import Timestamp

from .crypto import hex_id
from .schema import pb
from .state import PARAMETERS, PROTOCOL_VERSION

TOTAL_VOTING_POWER = 10_000


def timestamp(ms):
    return Timestamp(seconds=ms // 1000, nanos=(ms % 1000) * 1_000_000)


def _pool(pool_id, stake, epoch, activation_epoch=0, deactivation_epoch=None):
    msg = pb.StakingPool(id=hex_id(pool_id), activation_epoch=activation_epoch, veln_balance=stake, rewards_pool=0,
                         pool_token_balance=stake, pending_stake=0, pending_total_veln_withdraw=0,
                         pending_pool_token_withdraw=0,
                         exchange_rates={epoch: pb.PoolTokenExchangeRate(veln_amount=stake, pool_token_amount=stake)})
    if deactivation_epoch is not None:
        msg.deactivation_epoch = deactivation_epoch
    return msg


def _validator(v, epoch, voting_power):
    msg = pb.Validator(
        veln_address=v.address.hex(), voting_power=voting_power, commission_rate=v.commission_rate,
        next_epoch_stake=v.stake, next_epoch_commission_rate=v.next_epoch_commission_rate,
        staking_pool=_pool(v.pool_id, v.stake, epoch, v.activation_epoch, v.deactivation_epoch), **v.metadata)
    for key, value in v.next_epoch.items():
        setattr(msg, "next_epoch_" + key, value)
    return msg


def voting_powers(state):
    """The active validators' shares of the total voting power, in committee order: equal, the
    first ones taking one more each until the shares add up to the total (the set is never empty)."""
    share, rest = divmod(TOTAL_VOTING_POWER, len(state.validators))
    return [share + (1 if i < rest else 0) for i in range(len(state.validators))]


def manifest_proto(m):
    return pb.Manifest(v1=pb.ManifestV1(url=m["url"], metadata=pb.Metadata(
        v1=pb.MetadataV1(checksum=m["checksum"], size=m["size"]))))


def _model(m, epoch):
    msg = pb.Model(owner=m.owner.hex(), architecture_version=m.architecture_version,
                   manifest=manifest_proto(m.manifest), weights_commitment=m.weights_commitment,
                   embedding_commitment=m.embedding_commitment,
                   decryption_key_commitment=m.decryption_key_commitment, commit_epoch=m.commit_epoch,
                   staking_pool=_pool(m.pool_id, m.stake, epoch), commission_rate=m.commission_rate,
                   next_epoch_commission_rate=m.next_epoch_commission_rate)
    if m.decryption_key is not None:
        msg.decryption_key = m.decryption_key
        msg.embedding.extend(m.embedding)
    if m.pending_update is not None:
        u = m.pending_update
        msg.pending_update.CopyFrom(pb.PendingModelUpdate(
            manifest=manifest_proto(u["manifest"]), weights_commitment=u["weights_commitment"],
            embedding_commitment=u["embedding_commitment"], decryption_key_commitment=u["decryption_key_commitment"],
            commit_epoch=u["commit_epoch"]))
    return msg


def _reports(records, key_text):
    return {key_text(k): pb.ReporterSet(reporters=sorted(r.hex() for r in v)) for k, v in records.items()}


def system_state_proto(state):
    e = state.epoch
    models = {status: {hex_id(mid): _model(m, e) for mid, m in state.models.items() if m.status == status}
              for status in ("active", "pending", "inactive")}
    registry = pb.ModelRegistry(
        active_models=models["active"], pending_models=models["pending"], inactive_models=models["inactive"],
        staking_pool_mappings={hex_id(m.pool_id): hex_id(mid) for mid, m in state.models.items()},
        total_model_stake=sum(m.stake for m in state.models.values() if m.status != "inactive"),
        model_report_records=_reports(state.model_reports, hex_id))
    validators = pb.ValidatorSet(
        total_stake=sum(v.stake for v in state.validators),
        validators=[_validator(v, e, p) for v, p in zip(state.validators, voting_powers(state))],
        pending_validators=[_validator(v, e, 0) for v in state.pending_validators],
        pending_removals=state.pending_removals,
        staking_pool_mappings={hex_id(v.pool_id): v.address.hex() for v in state.candidates()},
        inactive_validators={hex_id(pid): _validator(v, e, 0) for pid, v in state.inactive_validators.items()})
    return pb.SystemState(
        epoch=e, epoch_start_timestamp_ms=state.epoch_start_ms, protocol_version=PROTOCOL_VERSION,
        parameters=pb.SystemParameters(**PARAMETERS), validators=validators,
        validator_report_records=_reports(state.validator_reports, bytes.hex),
        emission_pool=pb.EmissionPool(balance=state.emission_balance, emission_per_epoch=1000 * 1_000_000_000),
        model_registry=registry,
        target_state=pb.TargetState(distance_threshold=PARAMETERS["target_initial_distance_threshold"],
                                    targets_generated_this_epoch=state.targets_generated_this_epoch,
                                    hits_this_epoch=state.hits_this_epoch, hits_ema=0,
                                    reward_per_target=10 * 1_000_000_000),
        submission_report_records=_reports(state.submission_reports, hex_id),
        safe_mode=False, safe_mode_accumulated_fees=0, safe_mode_accumulated_emissions=0)


def committee_proto(state):
    members = [pb.ValidatorCommitteeMember(
        authority_key=v.metadata["protocol_pubkey"], weight=power,
        network_metadata=pb.ValidatorNetworkMetadata(
            consensus_address=v.metadata["net_address"], hostname=f"validator-{i}",
            protocol_key=v.metadata["network_pubkey"], network_key=v.metadata["network_pubkey"]))
        for i, (v, power) in enumerate(zip(state.validators, voting_powers(state)))]
    return pb.ValidatorCommittee(epoch=state.epoch, members=members)


def epoch_proto(ledger, record):
    state = ledger.state
    msg = pb.Epoch(epoch=record["epoch"], committee=committee_proto(state), first_checkpoint=record["first"],
                   start=timestamp(record["start"]),
                   protocol_config=pb.ProtocolConfig(
                       protocol_version=PROTOCOL_VERSION,
                       attributes={"model_architecture_version": str(PARAMETERS["model_architecture_version"]),
                                   "target_embedding_dim": str(PARAMETERS["target_embedding_dim"])}))
    if record["epoch"] == state.epoch:
        msg.system_state.CopyFrom(system_state_proto(state))
    if record["last"] is not None:
        msg.last_checkpoint = record["last"]
    if record["end"] is not None:
        msg.end.CopyFrom(timestamp(record["end"]))
    return msg


def target_proto(tid, t):
    msg = pb.Target(id=hex_id(tid), embedding=t.embedding, model_ids=[hex_id(m) for m in t.model_ids],
                    distance_threshold=t.distance_threshold, reward_pool=t.reward_pool,
                    generation_epoch=t.generation_epoch, status=t.status)
    if t.fill_epoch is not None:
        msg.fill_epoch = t.fill_epoch
        msg.submitter = t.submitter.hex()
        msg.winning_model_id = hex_id(t.winning_model_id)
        msg.winning_model_owner = t.winning_model_owner.hex()
        msg.bond_amount = t.bond_amount
    return msg
