"""Rebuilds the canonical bytes of a transaction from its protobuf message.

The node never trusts the digest a client sends: it reads the message field by field into plain
values (`Kind`), writes their BCS form with its own encoder, hashes that and compares. Where the
message cannot tell two canonical forms apart (an empty `PayCoins.amounts` may be an absent list
or a present empty one), every candidate is produced and the caller keeps the one whose digest
the client claims.
"""
from dataclasses import dataclass, field

from . import bcs
from .crypto import b58encode, blake2b256, digest_from_text, parse_hex32


class CodecError(ValueError):
    pass


@dataclass(frozen=True)
class Ref:
    object_id: bytes
    version: int
    digest: bytes

    def bcs(self):
        return self.object_id + bcs.u64(self.version) + b"\x20" + self.digest


@dataclass
class Kind:
    name: str  # the domain kind's name, e.g. "TransferCoin"
    fields: dict = field(default_factory=dict)


@dataclass
class TxData:
    kind: Kind
    sender: bytes
    gas: list

    def bcs(self):
        out = b"\x00" + bcs.uleb128(_TAGS[self.kind.name]) + _encode_kind(self.kind)
        return out + self.sender + bcs.sequence(self.gas, Ref.bcs)

    def digest(self):
        return blake2b256(b"TransactionData::", self.bcs())

    def intent_message(self):
        return b"\x00\x00\x01" + self.bcs()


# ------------------------------------------------------------------------------------------
# Reading the message


def _required(msg, name, path):
    if not msg.HasField(name):
        raise CodecError(f"missing field {path}.{name}")
    return getattr(msg, name)


def _hex32(msg, name, path):
    try:
        return parse_hex32(_required(msg, name, path))
    except ValueError as e:
        raise CodecError(f"invalid field {path}.{name}: {e}") from None


def _digest32(msg, name, path):
    raw = _required(msg, name, path)
    if len(raw) != 32:
        raise CodecError(f"invalid field {path}.{name}: expected 32 bytes, got {len(raw)}")
    return raw


def _ref(msg, path):
    try:
        return Ref(parse_hex32(_required(msg, "object_id", path)), _required(msg, "version", path),
                   digest_from_text(_required(msg, "digest", path)))
    except ValueError as e:
        raise CodecError(f"invalid object reference {path}: {e}") from None


def _ref_field(msg, name, path):
    return _ref(_required(msg, name, path), f"{path}.{name}")


def _opt(msg, name):
    return getattr(msg, name) if msg.HasField(name) else None


def _manifest(msg, path):
    if msg.WhichOneof("version") != "v1":
        raise CodecError(f"missing field {path}.v1")
    v1 = msg.v1
    meta = _required(v1, "metadata", f"{path}.v1")
    if meta.WhichOneof("version") != "v1":
        raise CodecError(f"missing field {path}.v1.metadata.v1")
    m = meta.v1
    p = f"{path}.v1.metadata.v1"
    return {"url": _required(v1, "url", f"{path}.v1"), "checksum": _digest32(m, "checksum", p),
            "size": _required(m, "size", p)}


def _reveal(msg, path):
    return {"model_id": _hex32(msg, "model_id", path), "decryption_key": _digest32(msg, "decryption_key", path),
            "embedding": list(msg.embedding)}


def _stake_like(msg, key, path):
    return {key: _hex32(msg, key, path), "coin_ref": _ref_field(msg, "coin_ref", path), "amount": _opt(msg, "amount")}


def _id_only(key):
    return lambda m, p: {key: _hex32(m, key, p)}


_VALIDATOR_FIELDS = ["pubkey_bytes", "network_pubkey_bytes", "worker_pubkey_bytes", "proof_of_possession",
                     "net_address", "p2p_address", "primary_address", "proxy_address"]
_METADATA_FIELDS = ["next_epoch_network_address", "next_epoch_p2p_address", "next_epoch_primary_address",
                    "next_epoch_proxy_address", "next_epoch_protocol_pubkey", "next_epoch_worker_pubkey",
                    "next_epoch_network_pubkey", "next_epoch_proof_of_possession"]


def _submit(m, p):
    dm = _required(m, "data_manifest", p)
    if not m.HasField("distance_score"):
        raise CodecError(f"missing field {p}.distance_score")
    return {"target_id": _hex32(m, "target_id", p),
            "data_manifest": _manifest(_required(dm, "manifest", f"{p}.data_manifest"), f"{p}.data_manifest.manifest"),
            "model_id": _hex32(m, "model_id", p), "embedding": list(m.embedding),
            "distance_score": [m.distance_score], "loss_score": list(m.loss_score),
            "bond_coin": _ref_field(m, "bond_coin", p)}


def _report_submission(m, p):
    if m.HasField("challenger"):
        raise CodecError(f"{p}.challenger cannot be expressed in a signed transaction")
    return {"target_id": _hex32(m, "target_id", p)}


def _commit_model(m, p):
    return {"manifest": _manifest(_required(m, "manifest", p), f"{p}.manifest"),
            "weights_commitment": _digest32(m, "weights_commitment", p),
            "architecture_version": _required(m, "architecture_version", p),
            "embedding_commitment": _digest32(m, "embedding_commitment", p),
            "decryption_key_commitment": _digest32(m, "decryption_key_commitment", p),
            "stake_amount": _required(m, "stake_amount", p), "commission_rate": _required(m, "commission_rate", p)}


def _commit_update(m, p):
    return {"model_id": _hex32(m, "model_id", p), "manifest": _manifest(_required(m, "manifest", p), f"{p}.manifest"),
            "weights_commitment": _digest32(m, "weights_commitment", p),
            "embedding_commitment": _digest32(m, "embedding_commitment", p),
            "decryption_key_commitment": _digest32(m, "decryption_key_commitment", p)}


# oneof member -> (domain kind name, reader)
_READERS = {
    "add_validator": ("AddValidator", lambda m, p: {f: _required(m, f, p) for f in _VALIDATOR_FIELDS}),
    "remove_validator": ("RemoveValidator", lambda m, p: {"pubkey_bytes": _required(m, "pubkey_bytes", p)}),
    "report_validator": ("ReportValidator", _id_only("reportee")),
    "undo_report_validator": ("UndoReportValidator", _id_only("reportee")),
    "update_validator_metadata": ("UpdateValidatorMetadata", lambda m, p: {f: _opt(m, f) for f in _METADATA_FIELDS}),
    "set_commission_rate": ("SetCommissionRate", lambda m, p: {"new_rate": _required(m, "new_rate", p)}),
    "transfer_coin": ("TransferCoin", lambda m, p: {"coin": _ref_field(m, "coin", p), "amount": _opt(m, "amount"),
                                                    "recipient": _hex32(m, "recipient", p)}),
    "pay_coins": ("PayCoins", lambda m, p: {
        "coins": [_ref(c, f"{p}.coins") for c in m.coins], "amounts": list(m.amounts),
        "recipients": [_parse_recipient(r, p) for r in m.recipients]}),
    "transfer_objects": ("TransferObjects", lambda m, p: {"objects": [_ref(o, f"{p}.objects") for o in m.objects],
                                                          "recipient": _hex32(m, "recipient", p)}),
    "add_stake": ("AddStake", lambda m, p: _stake_like(m, "address", p)),
    "withdraw_stake": ("WithdrawStake", lambda m, p: {"staked_veln": _ref_field(m, "staked_veln", p)}),
    "commit_model": ("CommitModel", _commit_model),
    "reveal_model": ("RevealModel", _reveal),
    "commit_model_update": ("CommitModelUpdate", _commit_update),
    "reveal_model_update": ("RevealModelUpdate", _reveal),
    "add_stake_to_model": ("AddStakeToModel", lambda m, p: _stake_like(m, "model_id", p)),
    "set_model_commission_rate": ("SetModelCommissionRate", lambda m, p: {"model_id": _hex32(m, "model_id", p),
                                                                          "new_rate": _required(m, "new_rate", p)}),
    "deactivate_model": ("DeactivateModel", _id_only("model_id")),
    "report_model": ("ReportModel", _id_only("model_id")),
    "undo_report_model": ("UndoReportModel", _id_only("model_id")),
    "submit_data": ("SubmitData", _submit),
    "claim_rewards": ("ClaimRewards", _id_only("target_id")),
    "report_submission": ("ReportSubmission", _report_submission),
    "undo_report_submission": ("UndoReportSubmission", _id_only("target_id")),
}


def _parse_recipient(text, path):
    try:
        return parse_hex32(text)
    except ValueError as e:
        raise CodecError(f"invalid field {path}.recipients: {e}") from None


def read_transaction(tx):
    """The candidate TxData values a `Transaction` message can stand for (usually exactly one)."""
    if not tx.HasField("kind"):
        raise CodecError("missing field transaction.kind")
    member = tx.kind.WhichOneof("kind")
    if member is None:
        raise CodecError("transaction.kind holds no kind")
    if member not in _READERS:
        raise CodecError(f"transaction kind {member} cannot be submitted by a user")
    name, reader = _READERS[member]
    fields = reader(getattr(tx.kind, member), f"transaction.kind.{member}")
    sender = _hex32(tx, "sender", "transaction")
    gas = [_ref(g, "transaction.gas_payment") for g in tx.gas_payment]
    if name == "PayCoins" and not fields["amounts"]:
        return [TxData(Kind(name, dict(fields, amounts=a)), sender, gas) for a in (None, [])]
    return [TxData(Kind(name, fields), sender, gas)]


def match_digest(candidates, claimed_text):
    """The candidate whose digest is the Base58 text the client claimed, or None."""
    for c in candidates:
        if b58encode(c.digest()) == claimed_text:
            return c
    return None


# ------------------------------------------------------------------------------------------
# Writing BCS

_TAGS = {name: tag for tag, name in enumerate([
    "Genesis", "ConsensusCommitPrologueV1", "ChangeEpoch", "AddValidator", "RemoveValidator", "ReportValidator",
    "UndoReportValidator", "UpdateValidatorMetadata", "SetCommissionRate", "TransferCoin", "PayCoins",
    "TransferObjects", "AddStake", "WithdrawStake", "CommitModel", "RevealModel", "CommitModelUpdate",
    "RevealModelUpdate", "AddStakeToModel", "SetModelCommissionRate", "DeactivateModel", "ReportModel",
    "UndoReportModel", "SubmitData", "ClaimRewards", "ReportSubmission", "UndoReportSubmission"])}


def tensor(values):
    return b"\x00" + bcs.byte_string(b"".join(bcs.f32(v) for v in values)) + bcs.sequence([len(values)], bcs.u64)


def manifest(m):
    return b"\x00" + bcs.text(m["url"]) + b"\x00\x20" + m["checksum"] + bcs.u64(m["size"])


def _d32(b):
    return b"\x20" + b


def _opt_u64(v):
    return bcs.option(v, bcs.u64)


def _raw(b):
    return b


_ENCODERS = {
    "AddValidator": lambda f: b"".join(bcs.byte_string(f[k]) for k in _VALIDATOR_FIELDS),
    "RemoveValidator": lambda f: bcs.byte_string(f["pubkey_bytes"]),
    "ReportValidator": lambda f: f["reportee"],
    "UndoReportValidator": lambda f: f["reportee"],
    "UpdateValidatorMetadata": lambda f: b"".join(bcs.option(f[k], bcs.byte_string) for k in _METADATA_FIELDS),
    "SetCommissionRate": lambda f: bcs.u64(f["new_rate"]),
    "TransferCoin": lambda f: f["coin"].bcs() + _opt_u64(f["amount"]) + f["recipient"],
    "PayCoins": lambda f: (bcs.sequence(f["coins"], Ref.bcs)
                           + bcs.option(f["amounts"], lambda a: bcs.sequence(a, bcs.u64))
                           + bcs.sequence(f["recipients"], _raw)),
    "TransferObjects": lambda f: bcs.sequence(f["objects"], Ref.bcs) + f["recipient"],
    "AddStake": lambda f: f["address"] + f["coin_ref"].bcs() + _opt_u64(f["amount"]),
    "WithdrawStake": lambda f: f["staked_veln"].bcs(),
    "CommitModel": lambda f: (manifest(f["manifest"]) + _d32(f["weights_commitment"])
                              + bcs.u64(f["architecture_version"]) + _d32(f["embedding_commitment"])
                              + _d32(f["decryption_key_commitment"]) + bcs.u64(f["stake_amount"])
                              + bcs.u64(f["commission_rate"])),
    "RevealModel": lambda f: f["model_id"] + _d32(f["decryption_key"]) + tensor(f["embedding"]),
    "CommitModelUpdate": lambda f: (f["model_id"] + manifest(f["manifest"]) + _d32(f["weights_commitment"])
                                    + _d32(f["embedding_commitment"]) + _d32(f["decryption_key_commitment"])),
    "RevealModelUpdate": lambda f: f["model_id"] + _d32(f["decryption_key"]) + tensor(f["embedding"]),
    "AddStakeToModel": lambda f: f["model_id"] + f["coin_ref"].bcs() + _opt_u64(f["amount"]),
    "SetModelCommissionRate": lambda f: f["model_id"] + bcs.u64(f["new_rate"]),
    "DeactivateModel": lambda f: f["model_id"],
    "ReportModel": lambda f: f["model_id"],
    "UndoReportModel": lambda f: f["model_id"],
    "SubmitData": lambda f: (f["target_id"] + manifest(f["data_manifest"]) + f["model_id"] + tensor(f["embedding"])
                             + tensor(f["distance_score"]) + tensor(f["loss_score"]) + f["bond_coin"].bcs()),
    "ClaimRewards": lambda f: f["target_id"],
    "ReportSubmission": lambda f: f["target_id"],
    "UndoReportSubmission": lambda f: f["target_id"],
}


def _encode_kind(kind):
    return _ENCODERS[kind.name](kind.fields)
