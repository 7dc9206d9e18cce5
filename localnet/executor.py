"""Executes the user transaction kinds against a `State` and records what each one touched."""
import grpc

from . import errors
from .errors import ExecFail, Refused, invalid
from .objects import COIN, STAKED_VELN, Obj, coin_rest, staked_fields, staked_rest
from .state import PARAMETERS, Model, Validator
from .txcodec import Ref
from .validator_keys import UNIQUE_KEYS, MetadataError, check_metadata

MAX_COMMISSION_BPS = 10_000

# The metadata entry each field of UpdateValidatorMetadata changes.
_NEXT_EPOCH_METADATA = {
    "next_epoch_network_address": "net_address", "next_epoch_p2p_address": "p2p_address",
    "next_epoch_primary_address": "primary_address", "next_epoch_proxy_address": "proxy_address",
    "next_epoch_protocol_pubkey": "protocol_pubkey", "next_epoch_worker_pubkey": "worker_pubkey",
    "next_epoch_network_pubkey": "network_pubkey", "next_epoch_proof_of_possession": "proof_of_possession"}


def refs_of(value):
    """Every object reference inside a kind's fields, in field order."""
    if isinstance(value, Ref):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from refs_of(v)
    elif isinstance(value, list):
        for v in value:
            yield from refs_of(v)


class Execution:
    """One transaction's run over a state; `before` holds each touched object as it was."""

    def __init__(self, state, tx, digest):
        self.state = state
        self.tx = tx  # None for the faucet's mints, which only create coins
        self.digest = digest
        self.sender = tx.sender if tx is not None else None
        self.before = {}  # ID -> Obj as it was, or None for a created object

    # -- object access -------------------------------------------------------------------
    def _touch(self, oid):
        if oid not in self.before:
            current = self.state.objects.get(oid)
            self.before[oid] = current.clone() if current else None
        return self.state.objects.get(oid)

    def check_inputs(self):
        """Refuses references to unknown or outdated objects and gas that the sender does not own."""
        for ref in list(self.tx.gas) + list(refs_of(self.tx.kind.fields)):
            obj = self.state.objects.get(ref.object_id)
            if obj is None:
                raise Refused(grpc.StatusCode.NOT_FOUND, f"Object (0x{ref.object_id.hex()}, {ref.version}) not found")
            if obj.version != ref.version or obj.digest() != ref.digest:
                raise invalid(f"Object (0x{ref.object_id.hex()}, {ref.version}) is not available for consumption; "
                              f"current version is {obj.version}")
        if not self.tx.gas:
            raise invalid("transaction has no gas payment")
        for ref in self.tx.gas:
            obj = self.state.objects[ref.object_id]
            if obj.object_type != COIN:
                raise invalid(f"gas object 0x{ref.object_id.hex()} is not a coin")
            if not obj.owned_by(self.sender):
                raise invalid(f"gas coin 0x{ref.object_id.hex()} is not owned by the sender")
        if len({r.object_id for r in self.tx.gas}) != len(self.tx.gas):
            raise invalid("gas payment names a coin twice")

    def owned(self, ref, object_type):
        obj = self._touch(ref.object_id)
        if obj is None:
            raise ExecFail(errors.OBJECT_NOT_FOUND, "object not found", ref.object_id)
        if not obj.owned_by(self.sender):
            raise ExecFail(errors.INVALID_OWNERSHIP, "object is not owned by the sender", ref.object_id)
        if obj.object_type != object_type:
            raise ExecFail(errors.INVALID_OBJECT_TYPE, "object has the wrong type", ref.object_id)
        return obj

    def create(self, object_type, rest, owner):
        oid = self.state.fresh_id(self.digest)
        self.before[oid] = None
        self.state.objects[oid] = Obj(oid, object_type, 0, rest, owner, self.digest)
        return oid

    def delete(self, oid):
        self._touch(oid)
        del self.state.objects[oid]

    def set_balance(self, coin, balance):
        coin.rest = coin_rest(balance)

    def withdraw(self, coin, amount):
        if coin.balance() < amount:
            raise ExecFail(errors.INSUFFICIENT_COIN_BALANCE, f"coin holds {coin.balance()}, {amount} needed")
        self.set_balance(coin, coin.balance() - amount)

    def mint(self, recipient, amount):
        return self.create(COIN, coin_rest(amount), ("address", recipient))

    def target(self, tid):
        t = self.state.targets.get(tid)
        if t is None:
            raise ExecFail(errors.TARGET_NOT_FOUND, "target not found", tid)
        self._touch(tid)
        return t

    def save_target(self, tid):
        self.state.objects[tid].rest = self.state.targets[tid].rest()

    def model(self, mid, owner_only=True):
        m = self.state.models.get(mid)
        if m is None:
            raise ExecFail(errors.MODEL_NOT_FOUND, "model not found", mid)
        if owner_only and m.owner != self.sender:
            raise ExecFail(errors.NOT_MODEL_OWNER, "sender does not own the model")
        return m

    # -- gas -----------------------------------------------------------------------------
    def charge_gas(self):
        """Merges every gas coin into the first and takes the fee from it."""
        first = self._touch(self.tx.gas[0].object_id)
        for ref in self.tx.gas[1:]:
            other = self._touch(ref.object_id)
            self.set_balance(first, first.balance() + other.balance())
            self.delete(ref.object_id)
        fee = PARAMETERS["base_fee"]
        if first.balance() < fee:
            raise invalid(f"gas coin balance {first.balance()} is below the fee of {fee}")
        self.set_balance(first, first.balance() - fee)
        return fee

    # -- kinds ---------------------------------------------------------------------------
    def run(self):
        handler = getattr(self, "k_" + self.tx.kind.name, None)
        if handler is None:
            raise ExecFail(errors.INVALID_TRANSACTION_TYPE,
                           f"{self.tx.kind.name} is not supported by the local network")
        handler(**self.tx.kind.fields)

    def k_TransferCoin(self, coin, amount, recipient):
        obj = self.owned(coin, COIN)
        if amount is None:
            obj.owner = ("address", recipient)
        else:
            self.withdraw(obj, amount)
            self.mint(recipient, amount)

    def k_PayCoins(self, coins, amounts, recipients):
        if not coins:
            raise ExecFail(errors.INVALID_ARGUMENTS, "no coins to pay with")
        first = self.owned(coins[0], COIN)
        for ref in coins[1:]:
            other = self.owned(ref, COIN)
            self.set_balance(first, first.balance() + other.balance())
            self.delete(ref.object_id)
        if amounts is None:
            if len(recipients) != 1:
                raise ExecFail(errors.INVALID_ARGUMENTS, "paying whole coins needs exactly one recipient")
            first.owner = ("address", recipients[0])
            return
        if len(amounts) != len(recipients):
            raise ExecFail(errors.INVALID_ARGUMENTS, "amounts and recipients differ in number")
        self.withdraw(first, sum(amounts))
        for amount, recipient in zip(amounts, recipients):
            self.mint(recipient, amount)

    def k_TransferObjects(self, objects, recipient):
        for ref in objects:
            obj = self._touch(ref.object_id)
            if not obj.owned_by(self.sender):
                raise ExecFail(errors.INVALID_OWNERSHIP, "object is not owned by the sender", ref.object_id)
            obj.owner = ("address", recipient)

    def _take_stake(self, coin_ref, amount):
        coin = self.owned(coin_ref, COIN)
        if amount is None:
            amount = coin.balance()
            self.delete(coin_ref.object_id)
        else:
            self.withdraw(coin, amount)
        return amount

    def k_AddStake(self, address, coin_ref, amount):
        validator = self.state.validator(address)
        if validator is None:
            raise ExecFail(errors.VALIDATOR_NOT_FOUND, "no validator with that address")
        amount = self._take_stake(coin_ref, amount)
        validator.stake += amount
        self.create(STAKED_VELN, staked_rest(validator.pool_id, self.state.epoch + 1, amount),
                    ("address", self.sender))

    def k_AddStakeToModel(self, model_id, coin_ref, amount):
        model = self.model(model_id, owner_only=False)
        if model.status == "inactive":
            raise ExecFail(errors.MODEL_NOT_ACTIVE, "model is inactive")
        amount = self._take_stake(coin_ref, amount)
        model.stake += amount
        self.create(STAKED_VELN, staked_rest(model.pool_id, self.state.epoch + 1, amount), ("address", self.sender))

    def k_WithdrawStake(self, staked_veln):
        obj = self.owned(staked_veln, STAKED_VELN)
        pool_id, _, principal = staked_fields(obj)
        holders = (self.state.candidates() + list(self.state.inactive_validators.values())
                   + list(self.state.models.values()))
        for holder in holders:
            if holder.pool_id == pool_id:
                holder.stake -= min(principal, holder.stake)
        self.delete(staked_veln.object_id)
        self.mint(self.sender, principal)

    def _checked_metadata(self, values, changing=None):
        """The stored form of validator metadata (raw values keyed by metadata name); refuses a
        malformed value and one that another active or pending validator already uses."""
        if ("protocol_pubkey" in values or "proof_of_possession" in values) and not values.get("proof_of_possession"):
            raise ExecFail(errors.MISSING_PROOF_OF_POSSESSION, "a protocol key needs its proof of possession")
        try:
            checked = check_metadata(values)
        except MetadataError as e:
            kind = errors.INVALID_PROOF_OF_POSSESSION if e.key == "proof_of_possession" else errors.INVALID_ARGUMENTS
            raise ExecFail(kind, str(e), detail=str(e)) from None
        for key in UNIQUE_KEYS:
            for other in self.state.candidates():
                if key in checked and other is not changing and checked[key] in (other.metadata[key],
                                                                                  other.next_epoch.get(key)):
                    raise ExecFail(errors.DUPLICATE_VALIDATOR_METADATA, f"{key} is already used by another validator",
                                   detail=key)
        return checked

    def k_AddValidator(self, pubkey_bytes, network_pubkey_bytes, worker_pubkey_bytes, proof_of_possession,
                       net_address, p2p_address, primary_address, proxy_address):
        if any(v.address == self.sender for v in self.state.candidates()):
            raise ExecFail(errors.DUPLICATE_VALIDATOR, "the sender already is an active or pending validator")
        metadata = self._checked_metadata(dict(
            protocol_pubkey=pubkey_bytes, network_pubkey=network_pubkey_bytes, worker_pubkey=worker_pubkey_bytes,
            proof_of_possession=proof_of_possession, net_address=net_address, p2p_address=p2p_address,
            primary_address=primary_address, proxy_address=proxy_address))
        self.state.pending_validators.append(Validator(
            address=self.sender, pool_id=self.state.fresh_id(self.digest), stake=0, metadata=metadata,
            activation_epoch=self.state.epoch + 1))

    def k_RemoveValidator(self, pubkey_bytes):
        active = self.state.validators
        index = next((i for i, v in enumerate(active) if v.address == self.sender), None)
        if index is None:
            raise ExecFail(errors.NOT_A_VALIDATOR, "the sender is not an active validator")
        if active[index].metadata["protocol_pubkey"] != pubkey_bytes:
            raise ExecFail(errors.VALIDATOR_NOT_FOUND, "the sender's validator has another protocol key")
        if index in self.state.pending_removals:
            raise ExecFail(errors.VALIDATOR_ALREADY_REMOVED, "the validator already leaves at the next epoch")
        if len(active) - len(self.state.pending_removals) == 1:
            raise ExecFail(errors.INVALID_ARGUMENTS, "the last active validator cannot leave",
                           detail="the last active validator cannot leave")
        self.state.pending_removals.append(index)

    def k_UpdateValidatorMetadata(self, **fields):
        validator = self.state.validator(self.sender)
        if validator is None:
            raise ExecFail(errors.NOT_A_VALIDATOR, "the sender is not an active validator")
        values = {key: fields[name] for name, key in _NEXT_EPOCH_METADATA.items() if fields[name] is not None}
        validator.next_epoch.update(self._checked_metadata(values, changing=validator))

    def k_SetCommissionRate(self, new_rate):
        validator = self.state.validator(self.sender)
        if validator is None:
            raise ExecFail(errors.NOT_A_VALIDATOR, "sender is not a validator")
        validator.next_epoch_commission_rate = new_rate

    def _report(self, records, key, add):
        reporters = records.setdefault(key, set())
        if add:
            reporters.add(self.sender)
            return
        if self.sender not in reporters:
            raise ExecFail(errors.REPORT_RECORD_NOT_FOUND, "no such report")
        reporters.discard(self.sender)
        if not reporters:
            del records[key]

    def _report_validator(self, reportee, add):
        if self.state.validator(self.sender) is None or self.state.validator(reportee) is None:
            raise ExecFail(errors.NOT_A_VALIDATOR, "reports are made by validators about validators")
        if reportee == self.sender:
            raise ExecFail(errors.CANNOT_REPORT_ONESELF, "a validator cannot report itself")
        self._report(self.state.validator_reports, reportee, add)

    def k_ReportValidator(self, reportee):
        self._report_validator(reportee, True)

    def k_UndoReportValidator(self, reportee):
        self._report_validator(reportee, False)

    def k_CommitModel(self, manifest, weights_commitment, architecture_version, embedding_commitment,
                      decryption_key_commitment, stake_amount, commission_rate):
        if architecture_version != PARAMETERS["model_architecture_version"]:
            raise ExecFail(errors.MODEL_ARCHITECTURE_VERSION_MISMATCH, "unknown architecture version")
        if commission_rate > MAX_COMMISSION_BPS:
            raise ExecFail(errors.MODEL_COMMISSION_RATE_TOO_HIGH, "commission rate above 10000")
        if stake_amount < PARAMETERS["model_min_stake"]:
            raise ExecFail(errors.MODEL_MIN_STAKE_NOT_MET, "stake below the minimum")
        self.withdraw(self._touch(self.tx.gas[0].object_id), stake_amount)
        mid = self.state.fresh_id(self.digest)
        self.state.models[mid] = Model(owner=self.sender, architecture_version=architecture_version,
                                       manifest=manifest, weights_commitment=weights_commitment,
                                       embedding_commitment=embedding_commitment,
                                       decryption_key_commitment=decryption_key_commitment,
                                       commit_epoch=self.state.epoch, pool_id=self.state.fresh_id(self.digest),
                                       stake=stake_amount, commission_rate=commission_rate,
                                       next_epoch_commission_rate=commission_rate)

    def k_RevealModel(self, model_id, decryption_key, embedding):
        model = self.model(model_id)
        if model.status != "pending":
            raise ExecFail(errors.MODEL_NOT_PENDING, "model is not pending")
        model.status, model.decryption_key, model.embedding = "active", decryption_key, embedding

    def k_CommitModelUpdate(self, model_id, manifest, weights_commitment, embedding_commitment,
                            decryption_key_commitment):
        model = self.model(model_id)
        if model.status != "active":
            raise ExecFail(errors.MODEL_NOT_ACTIVE, "model is not active")
        model.pending_update = dict(manifest=manifest, weights_commitment=weights_commitment,
                                    embedding_commitment=embedding_commitment,
                                    decryption_key_commitment=decryption_key_commitment,
                                    commit_epoch=self.state.epoch)

    def k_RevealModelUpdate(self, model_id, decryption_key, embedding):
        model = self.model(model_id)
        update = model.pending_update
        if update is None:
            raise ExecFail(errors.MODEL_NO_PENDING_UPDATE, "model has no pending update")
        model.manifest = update["manifest"]
        model.weights_commitment = update["weights_commitment"]
        model.embedding_commitment = update["embedding_commitment"]
        model.decryption_key_commitment = update["decryption_key_commitment"]
        model.decryption_key, model.embedding, model.pending_update = decryption_key, embedding, None

    def k_SetModelCommissionRate(self, model_id, new_rate):
        model = self.model(model_id)
        if new_rate > MAX_COMMISSION_BPS:
            raise ExecFail(errors.MODEL_COMMISSION_RATE_TOO_HIGH, "commission rate above 10000")
        model.next_epoch_commission_rate = new_rate

    def k_DeactivateModel(self, model_id):
        model = self.model(model_id)
        if model.status == "inactive":
            raise ExecFail(errors.MODEL_ALREADY_INACTIVE, "model is already inactive")
        model.status = "inactive"

    def k_ReportModel(self, model_id):
        self.model(model_id, owner_only=False)
        self._report(self.state.model_reports, model_id, True)

    def k_UndoReportModel(self, model_id):
        self._report(self.state.model_reports, model_id, False)

    def k_SubmitData(self, target_id, data_manifest, model_id, embedding, distance_score, loss_score, bond_coin):
        target = self.target(target_id)
        if target.status != "open":
            raise ExecFail(errors.TARGET_NOT_OPEN, "target is not open")
        model = self.model(model_id, owner_only=False)
        if model.status != "active":
            raise ExecFail(errors.MODEL_NOT_ACTIVE, "model is not active")
        if target.model_ids and model_id not in target.model_ids:
            raise ExecFail(errors.MODEL_NOT_IN_TARGET, "model is not assigned to the target")
        if len(embedding) != len(target.embedding):
            raise ExecFail(errors.EMBEDDING_DIMENSION_MISMATCH,
                           f"embedding has {len(embedding)} values, the target {len(target.embedding)}")
        if distance_score[0] > target.distance_threshold:
            raise ExecFail(errors.DISTANCE_EXCEEDS_THRESHOLD, "distance exceeds the target's threshold")
        size = data_manifest["size"]
        if size > PARAMETERS["max_submission_data_size"]:
            raise ExecFail(errors.DATA_EXCEEDS_MAX_SIZE, "data exceeds the maximum size")
        bond = size * PARAMETERS["submission_bond_per_byte"]
        coin = self.owned(bond_coin, COIN)
        if coin.balance() < bond:
            raise ExecFail(errors.INSUFFICIENT_BOND, f"bond of {bond} needed, coin holds {coin.balance()}")
        self.set_balance(coin, coin.balance() - bond)
        target.status, target.fill_epoch, target.submitter = "filled", self.state.epoch, self.sender
        target.winning_model_id, target.winning_model_owner, target.bond_amount = model_id, model.owner, bond
        self.state.hits_this_epoch += 1
        self.save_target(target_id)

    def k_ClaimRewards(self, target_id):
        target = self.target(target_id)
        if target.status == "claimed":
            raise ExecFail(errors.TARGET_ALREADY_CLAIMED, "target rewards were already claimed")
        if target.status != "filled":
            raise ExecFail(errors.TARGET_NOT_FILLED, "target is not filled")
        target.status = "claimed"
        self.mint(target.submitter, target.reward_pool + (target.bond_amount or 0))
        self.save_target(target_id)

    def _report_submission(self, target_id, add):
        target = self.target(target_id)
        if add and target.status == "open":
            raise ExecFail(errors.TARGET_NOT_FILLED, "target has no submission")
        self._report(self.state.submission_reports, target_id, add)

    def k_ReportSubmission(self, target_id):
        self._report_submission(target_id, True)

    def k_UndoReportSubmission(self, target_id):
        self._report_submission(target_id, False)
