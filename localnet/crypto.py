"""Hashes, text forms and signature checks of the chain: Blake2b-256, Base58, addresses, Ed25519."""
import hashlib

import nacl.exceptions
import nacl.signing

_B58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
ED25519_FLAG = 0


def blake2b256(*parts):
    h = hashlib.blake2b(digest_size=32)
    for p in parts:
        h.update(p)
    return h.digest()


def b58encode(data):
    n = int.from_bytes(data, "big")
    out = ""
    while n:
        n, r = divmod(n, 58)
        out = _B58[r] + out
    pad = len(data) - len(data.lstrip(b"\0"))
    return "1" * pad + out


def b58decode(text):
    n = 0
    for ch in text:
        i = _B58.find(ch)
        if i < 0:
            raise ValueError(f"invalid Base58 character {ch!r}")
        n = n * 58 + i
    pad = len(text) - len(text.lstrip("1"))
    body = n.to_bytes((n.bit_length() + 7) // 8, "big") if n else b""
    return b"\0" * pad + body


def digest_from_text(text):
    raw = b58decode(text)
    if len(raw) != 32:
        raise ValueError(f"digest {text!r} is not 32 bytes")
    return raw


def hex_id(raw):
    """Object-ID text: "0x" and 64 lowercase hexadecimal digits."""
    return "0x" + raw.hex()


def parse_hex32(text):
    """An address or object ID: "0x" and at most 64 hexadecimal digits (left-padded with zeros),
    or exactly 64 bare digits."""
    if text.startswith("0x"):
        body = text[2:].rjust(64, "0")
    else:
        body = text
    if len(body) != 64 or not all(c in "0123456789abcdefABCDEF" for c in body):
        raise ValueError(f"{text!r} is not 32 bytes of hexadecimal text")
    return bytes.fromhex(body)


def address_of(public_key):
    return blake2b256(bytes([ED25519_FLAG]), public_key)


def verify_ed25519(public_key, signature, message):
    try:
        nacl.signing.VerifyKey(public_key).verify(message, signature)
        return True
    except (nacl.exceptions.BadSignatureError, ValueError, TypeError):
        return False
