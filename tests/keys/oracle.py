"""Independent computations the key and weight-crypto tests compare against.

Usage: oracle.py REQUESTS_FILE

Each line of the file is a command and its arguments, every argument in hex (texts as their UTF-8
bytes); one line of hex results, separated by spaces, is printed per request. It uses only
Debian's libraries: python3-mnemonic for BIP-39, hmac/hashlib for SLIP-10 and Blake2b, PyNaCl for
Ed25519 public keys and python3-cryptography for AES.
"""
import hashlib
import hmac
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from mnemonic import Mnemonic
from nacl.signing import SigningKey

HARDENED = 0x80000000


def text(arg):
    return bytes.fromhex(arg).decode("utf-8")


def phrase_of(entropy):
    """The phrase of the entropy, and its seed with the empty passphrase."""
    phrase = Mnemonic("english").to_mnemonic(bytes.fromhex(entropy))
    return [phrase.encode().hex(), Mnemonic.to_seed(phrase, "").hex()]


def seed_of(phrase, passphrase):
    return [Mnemonic.to_seed(text(phrase), text(passphrase)).hex()]


def parse_path(path):
    levels = path.split("/")
    assert levels[0] == "m"
    children = []
    for level in levels[1:]:
        assert level.endswith("'"), "ed25519 derives hardened levels only"
        children.append(int(level[:-1]) | HARDENED)
    return children


def slip10(seed, path):
    """SLIP-10 Ed25519: key, chain code, public key and account address at the path."""
    digest = hmac.new(b"ed25519 seed", bytes.fromhex(seed), hashlib.sha512).digest()
    key, chain = digest[:32], digest[32:]
    for child in parse_path(text(path)):
        data = b"\x00" + key + child.to_bytes(4, "big")
        digest = hmac.new(chain, data, hashlib.sha512).digest()
        key, chain = digest[:32], digest[32:]
    public = bytes(SigningKey(key).verify_key)
    address = hashlib.blake2b(b"\x00" + public, digest_size=32).digest()
    return [key.hex(), chain.hex(), public.hex(), address.hex()]


def mnemonic_key(phrase, path="m/44'/784'/0'/0'/0'".encode().hex()):
    """The seed of a phrase (empty passphrase) and its key at the path."""
    seed = Mnemonic.to_seed(text(phrase), "").hex()
    return [seed] + slip10(seed, path)


def aes_ctr(key, data):
    encryptor = Cipher(algorithms.AES(bytes.fromhex(key)), modes.CTR(bytes(16))).encryptor()
    return [(encryptor.update(bytes.fromhex(data)) + encryptor.finalize()).hex()]


def aes_block(key, block):
    encryptor = Cipher(algorithms.AES(bytes.fromhex(key)), modes.ECB()).encryptor()
    return [(encryptor.update(bytes.fromhex(block)) + encryptor.finalize()).hex()]


def blake2b_256(data):
    return [hashlib.blake2b(bytes.fromhex(data), digest_size=32).hexdigest()]


COMMANDS = {
    "phrase-of": phrase_of,
    "seed-of": seed_of,
    "slip10": slip10,
    "mnemonic-key": mnemonic_key,
    "aes-ctr": aes_ctr,
    "aes-block": aes_block,
    "blake2b-256": blake2b_256,
}


def main(requests):
    with open(requests, encoding="ascii") as f:
        for line in f:
            command, *args = line.split()
            # An empty hex argument is written as "-".
            args = ["" if a == "-" else a for a in args]
            print(" ".join(field or "-" for field in COMMANDS[command](*args)))


if __name__ == "__main__":
    main(sys.argv[1])
