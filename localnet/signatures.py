"""Checks a transaction's user signature and names the address that signed.

A single signature is an Ed25519 signature over the Blake2b-256 of the intent message; its address
is that of the key. A multisig holds member signatures of the same hash under a weighted
committee of Ed25519 keys; the signers named by the bitmap must reach the threshold. The local
network gives a multisig committee the address Blake2b-256(0x02, threshold as 2 bytes
little-endian, then per member 0x00, the 32 key bytes and the weight byte).
"""
import struct

from .crypto import address_of, blake2b256, verify_ed25519
from .errors import invalid

ED25519, MULTISIG = 0, 2
MAX_MEMBERS = 10


def multisig_address(members, threshold):
    """The committee's address; `members` are (32-byte key, weight) pairs in committee order."""
    return blake2b256(b"\x02", struct.pack("<H", threshold), *(b"\x00" + key + bytes([w]) for key, w in members))


def _simple(sig, digest):
    simple = sig.simple
    if sig.scheme != ED25519 or simple.scheme != ED25519:
        raise invalid("a single signature must use the Ed25519 scheme (0)")
    if len(simple.public_key) != 32 or len(simple.signature) != 64:
        raise invalid("Ed25519 signature must be 64 bytes with a 32-byte public key")
    if not verify_ed25519(simple.public_key, simple.signature, digest):
        raise invalid("signature verification failed: the signature does not match the transaction")
    return address_of(simple.public_key)


def _committee(committee):
    members = []
    for m in committee.members:
        key = m.public_key
        if key.scheme != ED25519 or len(key.public_key) != 32 or not 1 <= m.weight <= 255:
            raise invalid("multisig members need 32-byte Ed25519 keys and weights from 1 to 255")
        members.append((key.public_key, m.weight))
    if not 1 <= len(members) <= MAX_MEMBERS or len({k for k, _ in members}) != len(members):
        raise invalid("a multisig committee has 1 to 10 distinct keys")
    threshold = committee.threshold
    if not 1 <= threshold <= sum(w for _, w in members):
        raise invalid("multisig threshold must lie between 1 and the sum of the weights")
    return members, threshold


def _multisig(sig, digest):
    if sig.scheme != MULTISIG:
        raise invalid("a multisig must use the multisig scheme (2)")
    ms = sig.multisig
    members, threshold = _committee(ms.committee)
    signers = [i for i in range(len(members)) if ms.bitmap >> i & 1]
    if ms.bitmap >> len(members) or len(signers) != len(ms.signatures):
        raise invalid("multisig bitmap must name exactly the members that signed")
    for index, member_sig in zip(signers, ms.signatures):
        if member_sig.scheme != ED25519 or len(member_sig.signature) != 64 or \
                not verify_ed25519(members[index][0], member_sig.signature, digest):
            raise invalid(f"signature verification failed: multisig member {index} did not sign the transaction")
    if sum(members[i][1] for i in signers) < threshold:
        raise invalid("multisig signers do not reach the threshold")
    return multisig_address(members, threshold)


def signer(signatures, intent_message):
    """The address that signed, after every check; refusals are INVALID_ARGUMENT statuses."""
    if len(signatures) != 1:
        raise invalid(f"expected exactly one signature, got {len(signatures)}")
    sig = signatures[0]
    digest = blake2b256(intent_message)
    member = sig.WhichOneof("signature")
    if member == "simple":
        return _simple(sig, digest)
    if member == "multisig":
        return _multisig(sig, digest)
    raise invalid("the signature holds neither a single signature nor a multisig")
