"""Keypair.sign of a 222-byte transfer against libsodium's Ed25519 signing in C (the one step the
library cannot avoid: decoding, hashing and encoding are the overhead), and key derivation from a
mnemonic against python3-mnemonic with hmac."""

import hashlib
import hmac
import struct
import time

from mnemonic import Mnemonic

import veln_sdk
from harness import Figure, interleaved

TITLE = "signing and keys"
SECRET = bytes(range(1, 33))
PHRASE = "abandon " * 23 + "art"  # a published 24-word vector
PATH = [44, 784, 0, 0, 0]


def transfer():
    """The 222 BCS bytes of a TransferCoin transaction: the coin, the amount, the recipient, the
    sender and one gas coin."""
    def ref(byte, version):
        return bytes([byte]) * 32 + struct.pack("<Q", version) + b"\x20" + bytes([byte + 0x11]) * 32

    kind = b"\x09" + ref(0x11, 5) + b"\x01" + struct.pack("<Q", 500_000_000) + bytes([0x33]) * 32
    return b"\x00" + kind + bytes([0x44]) * 32 + b"\x01" + ref(0x55, 7)


def slip10_ed25519(seed):
    digest = hmac.new(b"ed25519 seed", seed, hashlib.sha512).digest()
    key, chain = digest[:32], digest[32:]
    for index in PATH:
        data = b"\x00" + key + struct.pack(">I", index | 0x80000000)
        digest = hmac.new(chain, data, hashlib.sha512).digest()
        key, chain = digest[:32], digest[32:]
    return key


def loop_time(count, call):
    start = time.perf_counter()
    for _ in range(count):
        call()
    return time.perf_counter() - start


def measure(run):
    keypair = veln_sdk.Keypair.from_secret_key(SECRET)
    tx = transfer()
    keypair.sign(tx)  # a transaction the library accepts
    # Short rounds, many of them: on a busy machine some fall between other processes' slices.
    count = 20 if run.smoke else 200
    with run.pinned(1):
        c_time, mine = interleaved(run.rounds(60), lambda: run.primitives.request("sign", count),
                                   lambda: loop_time(count, lambda: keypair.sign(tx)))
    figures = [Figure(TITLE, f"Keypair.sign {len(tx)} B: rate / C crypto_sign_detached",
                      c_time / mine, f"ours {count / mine:,.0f}/s, C {count / c_time:,.0f}/s",
                      ">= 0.8")]

    words = Mnemonic("english")

    def python_way():
        if not words.check(PHRASE):
            raise ValueError("bad phrase")
        return slip10_ed25519(Mnemonic.to_seed(PHRASE, passphrase=""))

    if python_way().hex() != veln_sdk.Keypair.from_mnemonic(PHRASE).to_secret_key():
        raise RuntimeError("the two derivations disagree")
    count = 2 if run.smoke else 50
    with run.pinned(1):
        theirs, mine = interleaved(
            run.rounds(5), lambda: loop_time(count, python_way),
            lambda: loop_time(count, lambda: veln_sdk.Keypair.from_mnemonic(PHRASE)))
    figures.append(Figure(TITLE, "Keypair.from_mnemonic: speed / python3-mnemonic + hmac",
                          theirs / mine, f"ours {count / mine:,.0f}/s, Python "
                          f"{count / theirs:,.0f}/s"))
    return figures
