"""The chain's mutable state: objects, validators, models, targets and report records.

One `State` value is the whole ledger between two transactions. Execution works on a deep copy
and the copy replaces the original only when the transaction is committed, so a failed or
simulated transaction leaves nothing behind.
"""
from dataclasses import dataclass, field

from . import bcs
from .crypto import address_of, blake2b256
from .objects import TARGET, Obj
from .validator_keys import ADDRESS_KEYS, AUTHORITY_KEY, G1_POINT, VALIDATOR_ADDRESS

import nacl.signing

SHANNONS_PER_VELN = 1_000_000_000

# Protocol parameters of the local network (all amounts in shannons, times in milliseconds).
PARAMETERS = dict(
    epoch_duration_ms=86_400_000, validator_reward_allocation_bps=2000, model_min_stake=1 * SHANNONS_PER_VELN,
    model_architecture_version=1, model_reveal_slash_rate_bps=1000, model_tally_slash_rate_bps=1000,
    target_epoch_fee_collection=0, base_fee=1000, write_object_fee=100, value_fee_bps=10, min_value_fee_bps=1,
    max_value_fee_bps=100, fee_adjustment_rate_bps=500, target_models_per_target=4, target_embedding_dim=4,
    target_initial_distance_threshold=2.0, target_reward_allocation_bps=5000, target_hits_per_epoch=16,
    target_hits_ema_decay_bps=1000, target_difficulty_adjustment_rate_bps=500, target_max_distance_threshold=4.0,
    target_min_distance_threshold=0.5, target_initial_targets_per_epoch=2, target_submitter_reward_share_bps=5000,
    target_model_reward_share_bps=3000, target_claimer_incentive_bps=100, submission_bond_per_byte=10,
    challenger_bond_per_byte=10, max_submission_data_size=16 * 1024 * 1024)

PROTOCOL_VERSION = 1
TARGET_REWARD = 10 * SHANNONS_PER_VELN


def derived_id(seed, *parts):
    return blake2b256(seed, *parts)


@dataclass
class Validator:
    address: bytes
    pool_id: bytes
    stake: int
    # Keys and addresses under the names of the system state's validator record (validator_keys).
    metadata: dict
    commission_rate: int = 200
    next_epoch_commission_rate: int = 200
    next_epoch: dict = field(default_factory=dict)  # metadata that takes effect at the next epoch
    activation_epoch: int = 0
    deactivation_epoch: int = None

    def begin_epoch(self):
        self.commission_rate = self.next_epoch_commission_rate
        self.metadata.update(self.next_epoch)
        self.next_epoch = {}


@dataclass
class Model:
    owner: bytes
    architecture_version: int
    manifest: dict
    weights_commitment: bytes
    embedding_commitment: bytes
    decryption_key_commitment: bytes
    commit_epoch: int
    pool_id: bytes
    stake: int
    commission_rate: int
    status: str = "pending"  # pending, active or inactive
    next_epoch_commission_rate: int = 0
    decryption_key: bytes = None
    embedding: list = None
    pending_update: dict = None


@dataclass
class Target:
    embedding: list
    model_ids: list
    distance_threshold: float
    reward_pool: int
    generation_epoch: int
    status: str = "open"  # open, filled or claimed
    fill_epoch: int = None
    submitter: bytes = None
    winning_model_id: bytes = None
    winning_model_owner: bytes = None
    bond_amount: int = None

    def rest(self):
        """The target object's contents after its ID."""
        return bcs.u64(self.reward_pool) + bcs.u64(self.generation_epoch) + bcs.text(self.status)


@dataclass
class State:
    epoch: int = 0
    epoch_start_ms: int = 0
    objects: dict = field(default_factory=dict)  # ID -> Obj
    validators: list = field(default_factory=list)  # the active set, in committee order
    pending_validators: list = field(default_factory=list)  # join at the next epoch
    pending_removals: list = field(default_factory=list)  # indices into `validators`
    inactive_validators: dict = field(default_factory=dict)  # pool ID -> Validator
    models: dict = field(default_factory=dict)  # ID -> Model
    targets: dict = field(default_factory=dict)  # ID -> Target (its object lives in `objects`)
    validator_reports: dict = field(default_factory=dict)  # reportee -> set of reporters
    model_reports: dict = field(default_factory=dict)
    submission_reports: dict = field(default_factory=dict)
    hits_this_epoch: int = 0
    targets_generated_this_epoch: int = 0
    emission_balance: int = 1_000_000 * SHANNONS_PER_VELN
    created: int = 0  # counter for fresh object IDs

    def validator(self, address):
        return next((v for v in self.validators if v.address == address), None)

    def candidates(self):
        """Active and pending validators: those whose keys and addresses must stay unique."""
        return self.validators + self.pending_validators

    def change_validators(self, new_epoch):
        """The validator set of `new_epoch`: removals leave, metadata updates take effect, pending
        validators join."""
        leaving = set(self.pending_removals)
        for index in sorted(leaving):
            v = self.validators[index]
            v.deactivation_epoch = new_epoch
            self.inactive_validators[v.pool_id] = v
        self.validators = [v for i, v in enumerate(self.validators) if i not in leaving]
        self.validators.extend(self.pending_validators)
        self.pending_validators, self.pending_removals = [], []
        for v in self.validators:
            v.begin_epoch()

    def fresh_id(self, seed):
        self.created += 1
        return derived_id(seed, self.created.to_bytes(8, "little"))

    def generate_targets(self, seed, now_tx):
        """The epoch's new targets, each open to every active model."""
        active = sorted(mid for mid, m in self.models.items() if m.status == "active")
        dim = PARAMETERS["target_embedding_dim"]
        for _ in range(PARAMETERS["target_initial_targets_per_epoch"]):
            tid = self.fresh_id(seed)
            emb = [((b % 200) - 100) / 100.0 for b in blake2b256(b"embedding", tid)[:dim]]
            self.targets[tid] = Target(embedding=emb, model_ids=active,
                                       distance_threshold=PARAMETERS["target_initial_distance_threshold"],
                                       reward_pool=TARGET_REWARD, generation_epoch=self.epoch)
            self.objects[tid] = Obj(tid, TARGET, 1, self.targets[tid].rest(), ("shared", 1), now_tx)
            self.targets_generated_this_epoch += 1


def genesis(now_ms):
    seed = b"localnet genesis"
    v_seed = blake2b256(seed, b"validator 0")
    v_key = bytes(nacl.signing.SigningKey(v_seed).verify_key)
    state = State(epoch=0, epoch_start_ms=now_ms)
    metadata = dict(protocol_pubkey=AUTHORITY_KEY, network_pubkey=v_key, worker_pubkey=v_key,
                    proof_of_possession=G1_POINT, **{k: VALIDATOR_ADDRESS for k in ADDRESS_KEYS})
    state.validators.append(Validator(address=address_of(v_key), pool_id=derived_id(seed, b"pool 0"),
                                      stake=10_000 * SHANNONS_PER_VELN, metadata=metadata))
    state.generate_targets(seed, bytes(32))
    return state
