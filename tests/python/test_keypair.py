"""Keypair against independent computations: RFC 8032 keys, hashlib, PyNaCl, python3-mnemonic and
SLIP-10 written out here."""

import hashlib
import hmac
import json
import os
import struct

import nacl.signing
import pytest
from mnemonic import Mnemonic

import veln_sdk

TESTDATA = os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "testdata")
RFC8032 = os.path.join(TESTDATA, "ed25519", "rfc8032.json")

CHARSET = "qpzry9x8gf2tvdw0s3jn54khce6mua7l"


def polymod(values):
    generator = [0x3B6A57B2, 0x26508E6D, 0x1EA119FA, 0x3D4233DD, 0x2A1462B3]
    checksum = 1
    for value in values:
        top = checksum >> 25
        checksum = (checksum & 0x1FFFFFF) << 5 ^ value
        for i in range(5):
            checksum ^= generator[i] if (top >> i) & 1 else 0
    return checksum


def bech32_encode(hrp, data, constant):
    groups, accumulator, bits = [], 0, 0
    for byte in data:
        accumulator = (accumulator << 8) | byte
        bits += 8
        while bits >= 5:
            bits -= 5
            groups.append((accumulator >> bits) & 31)
    if bits:
        groups.append((accumulator << (5 - bits)) & 31)
    expanded = [ord(c) >> 5 for c in hrp] + [0] + [ord(c) & 31 for c in hrp]
    check = polymod(expanded + groups + [0] * 6) ^ constant
    groups += [(check >> 5 * (5 - i)) & 31 for i in range(6)]
    return hrp + "1" + "".join(CHARSET[g] for g in groups)


def address_of(public_key: bytes) -> str:
    return hashlib.blake2b(b"\x00" + public_key, digest_size=32).hexdigest()


def slip10_ed25519(seed: bytes, path):
    digest = hmac.new(b"ed25519 seed", seed, hashlib.sha512).digest()
    key, chain = digest[:32], digest[32:]
    for index in path:
        data = b"\x00" + key + struct.pack(">I", index | 0x80000000)
        digest = hmac.new(chain, data, hashlib.sha512).digest()
        key, chain = digest[:32], digest[32:]
    return key


@pytest.fixture(scope="module")
def rfc_test1():
    if not os.path.exists(RFC8032):
        pytest.skip("shared test data (ed25519/rfc8032.json) not found beside the project")
    with open(RFC8032) as f:
        return json.load(f)["vectors"][0]


def test_secret_key_forms_give_the_same_key(rfc_test1):
    secret = bytes.fromhex(rfc_test1["secret_key"])
    expected = address_of(bytes.fromhex(rfc_test1["public_key"]))
    for form in (secret, bytearray(secret), list(secret), secret.hex(), "0x" + secret.hex(),
                 secret.hex().upper()):
        keypair = veln_sdk.Keypair.from_secret_key(form)
        assert keypair.address() == expected
        assert keypair.to_secret_key() == secret.hex()


def test_bech32_export_round_trips_and_refuses_bech32m(rfc_test1):
    secret = bytes.fromhex(rfc_test1["secret_key"])
    keypair = veln_sdk.Keypair.from_secret_key(secret)
    encoded = keypair.to_encoded()
    assert encoded == bech32_encode("velnprivkey", b"\x00" + secret, 1)
    assert len(encoded) == 71
    assert veln_sdk.Keypair.from_encoded(encoded).address() == keypair.address()
    assert veln_sdk.Keypair.from_secret_key(encoded).address() == keypair.address()
    bech32m = bech32_encode("velnprivkey", b"\x00" + secret, 0x2BC830A3)
    with pytest.raises(ValueError, match="^Key error: Failed to decode key: "):
        veln_sdk.Keypair.from_encoded(bech32m)


@pytest.mark.parametrize(
    "secret, message",
    [
        (b"\x01" * 31, "Secret key must be exactly 32 bytes, got 31"),
        ("ab" * 33, "Secret key must be exactly 32 bytes, got 33"),
        ("abc", "Invalid hex string: Odd number of digits"),
        ("0xzz" + "00" * 31, "Invalid hex string: Invalid character 'z' at position 0"),
        (None, "secret_key must be bytes, a hex string, or a Bech32 velnprivkey1... string"),
        (12, "secret_key must be bytes, a hex string, or a Bech32 velnprivkey1... string"),
        ([1, 256], "secret_key must be bytes, a hex string, or a Bech32 velnprivkey1... string"),
    ],
)
def test_secret_key_refusals(secret, message):
    with pytest.raises(ValueError) as raised:
        veln_sdk.Keypair.from_secret_key(secret)
    assert str(raised.value) == message


@pytest.mark.parametrize("words", [12, 15, 18, 21, 24])
def test_mnemonic_derivation_matches_bip39_and_slip10(words):
    phrase = Mnemonic("english").generate(strength=words * 32 // 3)
    seed = Mnemonic.to_seed(phrase, passphrase="")
    secret = slip10_ed25519(seed, [44, 784, 0, 0, 0])
    public_key = nacl.signing.SigningKey(secret).verify_key.encode()
    keypair = veln_sdk.Keypair.from_mnemonic(phrase)
    assert keypair.address() == address_of(public_key)
    assert keypair.to_secret_key() == secret.hex()


@pytest.mark.parametrize(
    "phrase, message",
    [
        ("abandon " * 11 + "zoo", "Key error: Invalid mnemonic: InvalidChecksum"),
        ("abandon " * 11 + "qqqq", "Key error: Invalid mnemonic: InvalidWord(11)"),
    ],
)
def test_mnemonic_refusals(phrase, message):
    with pytest.raises(ValueError) as raised:
        veln_sdk.Keypair.from_mnemonic(phrase)
    assert str(raised.value) == message


def test_sign_produces_a_signature_over_the_intent_message(rfc_test1):
    secret = bytes.fromhex(rfc_test1["secret_key"])
    keypair = veln_sdk.Keypair.from_secret_key(secret)
    sender = bytes.fromhex(keypair.address())
    coin = bytes([1]) * 32 + struct.pack("<Q", 7) + b"\x20" + bytes([2]) * 32
    kind = b"\x09" + coin + b"\x00" + bytes([5]) * 32  # TransferCoin, whole coin
    tx_data = b"\x00" + kind + sender + b"\x01" + coin
    signed = keypair.sign(tx_data)
    # The signed envelope carries the intent, the data and one 97-byte signature at its end:
    # flag 0x00, the 64-byte signature and the public key.
    assert signed[:1] == b"\x01" and signed[1:4] == b"\x00\x00\x01"
    assert signed[4:4 + len(tx_data)] == tx_data
    signature = signed[-97:]
    assert signature[0] == 0 and signature[65:] == bytes.fromhex(rfc_test1["public_key"])
    message = hashlib.blake2b(b"\x00\x00\x01" + tx_data, digest_size=32).digest()
    nacl.signing.VerifyKey(signature[65:]).verify(message, signature[1:65])
    with pytest.raises(ValueError, match="^unexpected end of input$"):
        keypair.sign(b"")
    with pytest.raises(TypeError, match="tx_data_bytes"):
        keypair.sign(bytearray(tx_data))


def test_text_forms_show_no_secret(rfc_test1):
    keypair = veln_sdk.Keypair.from_secret_key(bytes.fromhex(rfc_test1["secret_key"]))
    for text in (repr(keypair), str(keypair)):
        assert rfc_test1["secret_key"] not in text
        assert "velnprivkey" not in text
