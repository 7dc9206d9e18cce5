"""The faucet, scoring and admin services (BCS bodies) and the test-only control service."""
import json
import math

import grpc
from google.protobuf import any_pb2, duration_pb2

from . import bcs
from .crypto import blake2b256, parse_hex32
from .errors import invalid
from .faults import Faults
from .grpc_util import guarded
from .schema import error_details_pb


MAX_SEEDED_COINS = 1_000_000  # per call; each costs the network about half a kilobyte


def _identity(b):
    return b


def _method(faults, name, fn):
    return grpc.unary_unary_rpc_method_handler(guarded(faults, name, fn), request_deserializer=_identity,
                                               response_serializer=_identity)


def _read(body, read):
    r = bcs.Reader(body)
    try:
        value = read(r)
        r.finish()
    except bcs.BcsError as e:
        raise invalid(f"malformed request body: {e}") from None
    return value


# ------------------------------------------------------------------------------------------
# Faucet


def faucet_handler(ledger):
    def request_gas(body, context):
        recipient_text = _read(body, bcs.Reader.text)
        try:
            recipient = parse_hex32(recipient_text)
        except ValueError:
            raise invalid(f"invalid recipient address {recipient_text!r}") from None
        coins = ledger.faucet(recipient)
        return bcs.text("Success") + bcs.sequence(
            coins, lambda c: bcs.u64(c[0]) + bcs.text(c[1]) + bcs.text(c[2]))
    return grpc.method_handlers_generic_handler("faucet.Faucet", {
        "RequestGas": _method(ledger.faults, "RequestGas", request_gas)})


# ------------------------------------------------------------------------------------------
# Scoring


def _read_score_request(r):
    data_url, checksum, size = r.text(), r.text(), r.u64()
    models = r.sequence(lambda: (r.text(), r.text(), r.u64(), r.option(r.text)))
    embedding = r.sequence(r.f32)
    seed = r.u64()
    return data_url, checksum, size, models, embedding, seed


def score(data_url, checksum, size, models, target, seed):
    """A deterministic stand-in for scoring: an embedding near the target, one distance per model."""
    noise = blake2b256(data_url.encode(), checksum.encode(), bcs.u64(size), bcs.u64(seed))
    embedding = [t + ((noise[i % 32] % 21) - 10) / 1000.0 for i, t in enumerate(target)]
    base = math.sqrt(sum((e - t) ** 2 for e, t in zip(embedding, target)))
    distance = [base + i / 100.0 for i in range(len(models))]
    loss = [d / 2 for d in distance]
    return 0, loss, embedding, distance


def scoring_handler(faults):
    def score_call(body, context):
        data_url, checksum, size, models, target, seed = _read(body, _read_score_request)
        if not models:
            raise invalid("no models to score")
        winner, loss, embedding, distance = score(data_url, checksum, size, models, target, seed)
        return b"".join([bcs.u64(winner)] + [bcs.sequence(v, bcs.f32) for v in (loss, embedding, distance)])

    def health(body, context):
        _read(body, lambda r: None)
        return bcs.boolean(True)
    return grpc.method_handlers_generic_handler("scoring.Scoring", {
        "Score": _method(faults, "Score", score_call), "Health": _method(faults, "Health", health)})


# ------------------------------------------------------------------------------------------
# Admin and control


def admin_handler(ledger):
    def advance_epoch(body, context):
        _read(body, lambda r: None)
        return bcs.u64(ledger.advance_epoch())
    return grpc.method_handlers_generic_handler("admin.Admin", {
        "AdvanceEpoch": _method(ledger.faults, "AdvanceEpoch", advance_epoch)})


def _detail(config):
    """A google.protobuf.Any from a detail config; "type_url" overrides the published one."""
    kind = config.get("type")
    if kind == "ErrorInfo":
        msg = error_details_pb.ErrorInfo(reason=config.get("reason", ""), domain=config.get("domain", ""),
                                         metadata=config.get("metadata", {}))
    elif kind == "BadRequest":
        msg = error_details_pb.BadRequest(field_violations=[
            error_details_pb.BadRequest.FieldViolation(field=v.get("field", ""), description=v.get("description", ""),
                                                       reason=v.get("reason", ""))
            for v in config.get("field_violations", [])])
    elif kind == "RetryInfo":
        ms = int(config.get("retry_delay_ms", 0))
        msg = error_details_pb.RetryInfo(retry_delay=duration_pb2.Duration(seconds=ms // 1000,
                                                                           nanos=(ms % 1000) * 1_000_000))
    else:
        raise invalid(f"unknown detail type {kind!r}")
    return any_pb2.Any(type_url=config.get("type_url", "/google.rpc." + kind), value=msg.SerializeToString())


def control_handler(ledger, blobs):
    """Test-only switches, JSON bodies: "/localnet.Control/SetFaults", "/localnet.Control/PutBlob" and
    "/localnet.Control/SeedOwnedCoins" (for the benchmarks of listings at scale)."""
    def parse(body):
        try:
            return json.loads(body.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError) as e:
            raise invalid(f"control body is not JSON: {e}") from None

    def set_faults(body, context):
        config = parse(body)
        try:
            ledger.faults.configure(config, parse_hex32, lambda details: [_detail(d) for d in details])
        except (KeyError, ValueError, TypeError) as e:
            raise invalid(f"bad fault config: {e}") from None
        return b"{}"

    def put_blob(body, context):
        config = parse(body)
        try:
            blobs.put(config["path"], bytes.fromhex(config["hex"]))
        except (KeyError, ValueError) as e:
            raise invalid(f"bad blob config: {e}") from None
        return b"{}"

    def seed_owned_coins(body, context):
        config = parse(body)
        try:
            owner, count = parse_hex32(config["owner"]), config["count"]
        except (KeyError, ValueError, TypeError, AttributeError) as e:
            raise invalid(f"bad seeding config: {e}") from None
        if type(count) is not int or not 0 <= count <= MAX_SEEDED_COINS:
            raise invalid(f"bad seeding config: count is a whole number from 0 to {MAX_SEEDED_COINS}")
        return json.dumps({"held": ledger.seed_owned_coins(owner, count)}).encode()
    plain = Faults()  # control calls never see the injected faults
    return grpc.method_handlers_generic_handler("localnet.Control", {
        "SetFaults": _method(plain, "SetFaults", set_faults), "PutBlob": _method(plain, "PutBlob", put_blob),
        "SeedOwnedCoins": _method(plain, "SeedOwnedCoins", seed_owned_coins)})
