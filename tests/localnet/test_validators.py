"""The validator kinds: joining, changing metadata and leaving, each taking effect at the next epoch."""
import nacl.signing
import pytest

from localnet_helpers import Account, advance_epoch, blake, execute_kind, faucet, pb, system_state
from localnet.validator_keys import AUTHORITY_KEY, G1_POINT, is_g1_point, is_g2_point

# The genesis validator's account, derived as the network derives it.
GENESIS = Account(blake(b"localnet genesis", b"validator 0"))
CANDIDATE, OUTSIDER = Account(41), Account(42)


def negated(point):
    """The negation of a compressed BLS12-381 point (the sign bit flipped): a second valid key."""
    return bytes([point[0] ^ 0x20]) + point[1:]


CANDIDATE_KEY, CANDIDATE_POP = negated(AUTHORITY_KEY), negated(G1_POINT)
NETWORK_KEY = bytes(nacl.signing.SigningKey(b"\x51" * 32).verify_key)
WORKER_KEY = bytes(nacl.signing.SigningKey(b"\x52" * 32).verify_key)


def _join_args(**changes):
    args = dict(pubkey_bytes=CANDIDATE_KEY, network_pubkey_bytes=NETWORK_KEY, worker_pubkey_bytes=WORKER_KEY,
                proof_of_possession=CANDIDATE_POP, net_address=b"/dns/candidate.example/tcp/9100/http",
                p2p_address=b"/ip4/10.0.0.7/udp/9101/quic-v1", primary_address=b"/ip4/10.0.0.7/tcp/9102/http",
                proxy_address=b"/dns/candidate.example/tcp/9103/https")
    args.update(changes)
    return pb.AddValidator(**args)


@pytest.fixture(scope="module", autouse=True)
def funded(net):
    for a in (GENESIS, CANDIDATE, OUTSIDER):
        faucet(net, a)


def _ok(reply):
    assert reply.effects.status.success, reply.effects.status.error
    return reply


def _failure(reply):
    assert not reply.effects.status.success
    return reply.effects.status.error


def _by_address(validators, account):
    return next(v for v in validators if v.veln_address == account.hex)


def test_a_validator_joins_updates_its_metadata_and_leaves_at_epoch_changes(net, node):
    _ok(execute_kind(node, CANDIDATE, "add_validator", _join_args()))
    validators = system_state(node).validators
    assert [v.veln_address for v in validators.validators] == [GENESIS.hex]
    pending = _by_address(validators.pending_validators, CANDIDATE)
    assert (pending.protocol_pubkey, pending.network_pubkey, pending.worker_pubkey, pending.proof_of_possession) == \
        (CANDIDATE_KEY, NETWORK_KEY, WORKER_KEY, CANDIDATE_POP)
    assert (pending.net_address, pending.p2p_address, pending.primary_address, pending.proxy_address) == \
        ("/dns/candidate.example/tcp/9100/http", "/ip4/10.0.0.7/udp/9101/quic-v1", "/ip4/10.0.0.7/tcp/9102/http",
         "/dns/candidate.example/tcp/9103/https")
    assert validators.staking_pool_mappings[pending.staking_pool.id] == CANDIDATE.hex

    # A second application while pending is refused.
    assert _failure(execute_kind(node, CANDIDATE, "add_validator", _join_args())).kind == 7  # DuplicateValidator

    advance_epoch(net)
    state = system_state(node)
    assert [v.veln_address for v in state.validators.validators] == [GENESIS.hex, CANDIDATE.hex]
    assert not state.validators.pending_validators
    assert {v.voting_power for v in state.validators.validators} == {5_000}
    committee = node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch.committee
    assert [m.authority_key for m in committee.members] == [AUTHORITY_KEY, CANDIDATE_KEY]

    # Metadata changes wait for the next epoch; absent fields stay as they are.
    _ok(execute_kind(node, CANDIDATE, "update_validator_metadata", pb.UpdateValidatorMetadata(
        next_epoch_network_address=b"/dns/moved.example/tcp/9200/http",
        next_epoch_worker_pubkey=bytes(nacl.signing.SigningKey(b"\x53" * 32).verify_key))))
    current = _by_address(system_state(node).validators.validators, CANDIDATE)
    assert current.net_address == "/dns/candidate.example/tcp/9100/http"
    assert current.next_epoch_net_address == "/dns/moved.example/tcp/9200/http"
    assert current.HasField("next_epoch_worker_pubkey") and not current.HasField("next_epoch_p2p_address")
    advance_epoch(net)
    current = _by_address(system_state(node).validators.validators, CANDIDATE)
    assert current.net_address == "/dns/moved.example/tcp/9200/http"
    assert current.p2p_address == "/ip4/10.0.0.7/udp/9101/quic-v1"
    assert not current.HasField("next_epoch_net_address") and not current.HasField("next_epoch_worker_pubkey")

    _ok(execute_kind(node, CANDIDATE, "remove_validator", pb.RemoveValidator(pubkey_bytes=CANDIDATE_KEY)))
    assert list(system_state(node).validators.pending_removals) == [1]
    again = _failure(execute_kind(node, CANDIDATE, "remove_validator", pb.RemoveValidator(pubkey_bytes=CANDIDATE_KEY)))
    assert again.kind == 9  # ValidatorAlreadyRemoved
    # With the candidate leaving, the genesis validator is the last one and must stay.
    last = _failure(execute_kind(node, GENESIS, "remove_validator", pb.RemoveValidator(pubkey_bytes=AUTHORITY_KEY)))
    assert last.kind == 6 and "last active validator" in last.other_detail
    advance_epoch(net)
    validators = system_state(node).validators
    assert [v.veln_address for v in validators.validators] == [GENESIS.hex]
    assert not validators.pending_removals
    (gone,) = validators.inactive_validators.values()
    assert gone.veln_address == CANDIDATE.hex and gone.staking_pool.HasField("deactivation_epoch")


@pytest.mark.parametrize("sender, field, msg, kind, detail", [
    (OUTSIDER, "add_validator", _join_args(pubkey_bytes=bytes(96)), 6, "protocol_pubkey"),
    (OUTSIDER, "add_validator", _join_args(pubkey_bytes=AUTHORITY_KEY[:95]), 6, "protocol_pubkey"),
    (OUTSIDER, "add_validator", _join_args(pubkey_bytes=AUTHORITY_KEY), 54, "protocol_pubkey"),
    (OUTSIDER, "add_validator", _join_args(network_pubkey_bytes=b"\x01" * 32), 6, "network_pubkey"),
    (OUTSIDER, "add_validator", _join_args(proof_of_possession=b""), 55, None),
    (OUTSIDER, "add_validator", _join_args(proof_of_possession=b"\xc0" + bytes(47)), 56, "proof_of_possession"),
    (OUTSIDER, "add_validator", _join_args(net_address=b"candidate.example:9100"), 6, "net_address"),
    (OUTSIDER, "add_validator", _join_args(proxy_address=b"/ip4/300.0.0.1/tcp/1"), 6, "proxy_address"),
    (OUTSIDER, "add_validator", _join_args(p2p_address=b"/tcp/99999"), 6, "p2p_address"),
    (OUTSIDER, "add_validator", _join_args(primary_address=b"\xff/ip4"), 6, "primary_address"),
    (GENESIS, "add_validator", _join_args(), 7, None),
    (OUTSIDER, "remove_validator", pb.RemoveValidator(pubkey_bytes=AUTHORITY_KEY), 8, None),
    (GENESIS, "remove_validator", pb.RemoveValidator(pubkey_bytes=CANDIDATE_KEY), 16, None),
    (OUTSIDER, "update_validator_metadata", pb.UpdateValidatorMetadata(), 8, None),
    (GENESIS, "update_validator_metadata", pb.UpdateValidatorMetadata(next_epoch_protocol_pubkey=CANDIDATE_KEY),
     55, None),
    (GENESIS, "update_validator_metadata", pb.UpdateValidatorMetadata(next_epoch_p2p_address=b"/unix/x"), 6,
     "p2p_address"),
])
def test_refused_validator_changes_fail_in_the_effects_and_change_nothing(node, sender, field, msg, kind, detail):
    before = system_state(node).validators
    error = _failure(execute_kind(node, sender, field, msg))
    assert error.kind == kind, error
    if detail is not None:
        assert detail in error.other_detail
    assert system_state(node).validators == before


def test_key_checks_accept_the_curve_points_and_refuse_others():
    assert is_g2_point(AUTHORITY_KEY) and is_g2_point(CANDIDATE_KEY)
    assert is_g1_point(G1_POINT) and is_g1_point(CANDIDATE_POP)
    x_one = bytes([0x80]) + bytes(46) + b"\x01"  # 1 + 4 is no square modulo the field prime
    refused_g1 = [bytes([0xc0]) + bytes(47),  # the point at infinity
                  bytes([G1_POINT[0] & 0x7f]) + G1_POINT[1:],  # not flagged as compressed
                  G1_POINT + b"\0", x_one, b"\x9a" + b"\xff" * 47]  # the last one above the prime
    assert not any(is_g1_point(p) for p in refused_g1)
    assert not is_g2_point(AUTHORITY_KEY[:48] + b"\xff" * 48)  # second coordinate above the prime
    assert not is_g2_point(G1_POINT * 2)


def test_every_kind_a_client_can_send_has_an_execution():
    from localnet.executor import Execution
    from localnet.txcodec import _READERS
    assert [name for name, _ in _READERS.values() if not hasattr(Execution, "k_" + name)] == []
    assert len(_READERS) == 24
