"""The keys and network addresses of a validator, and the checks the node applies to them.

Everything a validator record holds ends up in the system state that clients read and parse, so
the node refuses any value a client could not read back: BLS12-381 keys and proofs must be
compressed points on their curves, network keys valid Ed25519 points, addresses multiaddr texts.
Subgroup membership and the proof of possession's signature are not verified (the network has no
pairing code); the genesis values below are the group generators, valid in every respect.
"""
import ipaddress

import nacl.bindings

# The G2 generator, compressed: the genesis validator's BLS12-381 protocol key.
AUTHORITY_KEY = bytes.fromhex(
    "93e02b6052719f607dacd3a088274f65596bd0d09920b61ab5da61bbdc7f5049334cf11213945d57e5ac7d055d042b7e"
    "024aa2b2f08f0a91260805272dc51051c6e47ad4fa403b02b4510b647ae3d1770bac0326a805bbefd48056c8c121bdb8")
# The G1 generator, compressed: a valid BLS12-381 signature (proof of possession, quorum signature).
G1_POINT = bytes.fromhex("97f1d3a73197d7942695638c4fa9ac0fc3688c4f9774b905a14e3a3f171bac58"
                         "6c55e83ff97a1aeffb3af00adb22c6bb")
VALIDATOR_ADDRESS = "/ip4/127.0.0.1/tcp/9000/http"

# The field of definition of BLS12-381.
_P = int("1a0111ea397fe69a4b1ba7b6434bacd764774b84f38512bf6730d2a0f6b0f6241eabfffeb153ffffb9feffffffffaaab", 16)
_COMPRESSED, _INFINITY = 0x80, 0x40
_FLAG_BITS = 0xE0

# Metadata keys, named as the validator record of the system state names them.
ADDRESS_KEYS = ("net_address", "p2p_address", "primary_address", "proxy_address")
# Values no two validators may share.
UNIQUE_KEYS = ("protocol_pubkey", "network_pubkey", "worker_pubkey", "net_address", "p2p_address", "primary_address")


class MetadataError(ValueError):
    """A value the node refuses; `key` names the metadata entry."""

    def __init__(self, key, message):
        super().__init__(message)
        self.key = key


def _square_in_fp(n):
    return n % _P == 0 or pow(n, (_P - 1) // 2, _P) == 1


def _coordinate(raw):
    """The flagged first 48 bytes of a compressed point as a number, or None when the flags or the
    value are not those of a finite compressed point."""
    if raw[0] & _COMPRESSED == 0 or raw[0] & _INFINITY:
        return None
    x = int.from_bytes(bytes([raw[0] & ~_FLAG_BITS & 0xFF]) + raw[1:48], "big")
    return x if x < _P else None


def is_g1_point(raw):
    """48 bytes of a compressed point of y^2 = x^3 + 4 over Fp."""
    if len(raw) != 48:
        return False
    x = _coordinate(raw)
    return x is not None and _square_in_fp(x ** 3 + 4)


def is_g2_point(raw):
    """96 bytes of a compressed point of y^2 = x^3 + 4(1 + u) over Fp2 (u^2 = -1). The first 48
    bytes hold the coefficient of u. An element of Fp2 is a square exactly when its norm is a
    square in Fp."""
    if len(raw) != 96:
        return False
    x1 = _coordinate(raw)
    x0 = int.from_bytes(raw[48:], "big")
    if x1 is None or x0 >= _P:
        return False
    # x^3 for x = x0 + x1 u, then + 4 + 4u.
    c0 = (x0 ** 3 - 3 * x0 * x1 ** 2 + 4) % _P
    c1 = (3 * x0 ** 2 * x1 - x1 ** 3 + 4) % _P
    return _square_in_fp(c0 * c0 + c1 * c1)


def is_network_key(raw):
    return len(raw) == 32 and nacl.bindings.crypto_core_ed25519_is_valid_point(raw)


_PORT_PROTOCOLS = {"tcp", "udp"}
_NAME_PROTOCOLS = {"dns", "dns4", "dns6"}
_BARE_PROTOCOLS = {"http", "https", "quic", "quic-v1", "ws", "wss"}


def _valid_component(protocol, value):
    if protocol == "ip4":
        ipaddress.IPv4Address(value)
    elif protocol == "ip6":
        ipaddress.IPv6Address(value)
    elif protocol in _PORT_PROTOCOLS:
        if not value.isdigit() or int(value) > 65535:
            raise ValueError(f"bad port {value!r}")
    elif protocol in _NAME_PROTOCOLS:
        if not value:
            raise ValueError("empty name")
    else:
        raise ValueError(f"unknown protocol {protocol!r}")


def parse_multiaddr(raw):
    """The text of a multiaddr such as "/ip4/127.0.0.1/tcp/9000/http": a subset of the protocols
    clients read (addresses, names, ports and the bare transport tags)."""
    text = raw.decode("utf-8")
    parts = text.split("/")
    if len(parts) < 3 or parts[0] != "":
        raise ValueError(f"{text!r} is not a multiaddr")
    i = 1
    while i < len(parts):
        protocol = parts[i]
        if protocol in _BARE_PROTOCOLS:
            i += 1
            continue
        if i + 1 >= len(parts):
            raise ValueError(f"{protocol!r} needs a value")
        _valid_component(protocol, parts[i + 1])
        i += 2
    return text


def check_metadata(values):
    """The stored form of validator metadata given as raw bytes, keyed as ADDRESS_KEYS and the key
    names: addresses become texts, keys stay bytes. Raises MetadataError."""
    out = {}
    for key, raw in values.items():
        if key in ADDRESS_KEYS:
            try:
                out[key] = parse_multiaddr(raw)
            except ValueError as e:
                raise MetadataError(key, f"{key} is not a network address: {e}") from None
        elif key == "protocol_pubkey":
            if not is_g2_point(raw):
                raise MetadataError(key, "protocol_pubkey is not a compressed BLS12-381 G2 point")
            out[key] = raw
        elif key in ("network_pubkey", "worker_pubkey"):
            if not is_network_key(raw):
                raise MetadataError(key, f"{key} is not an Ed25519 public key")
            out[key] = raw
        elif key == "proof_of_possession":
            if raw and not is_g1_point(raw):
                raise MetadataError(key, "proof_of_possession is not a compressed BLS12-381 G1 point")
            out[key] = raw
        else:
            raise MetadataError(key, f"unknown validator metadata {key}")
    return out
