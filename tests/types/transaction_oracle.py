"""Independent oracle for the transaction tests.

Builds the sample transaction of every kind with its own small BCS encoder (written from the byte
layouts, sharing no code with the library) and hashes it with hashlib's Blake2b-256 under the
"TransactionData::" prefix. When the shared test data is present, it also signs the TransferCoin
example with PyNaCl under the RFC 8032 TEST 1 key, verifying the signature before emitting it, and
writes that key as Bech32 and Bech32m text (the reference algorithm of
tests/common/encoding_oracle.py). Writes a C++ include with the expected values.

Usage: transaction_oracle.py OUTPUT [RFC8032_JSON]
"""
import hashlib
import json
import os
import pathlib
import struct
import sys

sys.dont_write_bytecode = True  # the build must not write into the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "common"))
from encoding_oracle import BECH32, BECH32M, bech32  # noqa: E402


def uleb(n):
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def u64(n):
    return struct.pack("<Q", n)


def blob(data):
    return uleb(len(data)) + data


def seq(items):
    return uleb(len(items)) + b"".join(items)


def opt(value):
    return b"\x00" if value is None else b"\x01" + value


def b32(byte):
    return bytes([byte]) * 32


def digest(byte):
    return blob(b32(byte))


def object_ref(id_byte, version, digest_byte):
    return b32(id_byte) + u64(version) + digest(digest_byte)


def tensor(values, shape):
    data = b"".join(struct.pack("<f", v) for v in values)
    return b"\x00" + blob(data) + seq([u64(d) for d in shape])


def manifest(url, checksum_byte, size):
    return b"\x00" + blob(url.encode()) + b"\x00" + digest(checksum_byte) + u64(size)


MANIFEST = manifest("https://example.com/model.bin", 0xAB, 1234)


def genesis_object(type_tag, version, contents, owner, previous):
    return bytes([type_tag]) + u64(version) + blob(contents) + owner + digest(previous)


# (tag, name, payload bytes after the tag); the values mirror SampleKind() in the C++ test.
KINDS = [
    (0, "Genesis", seq([
        genesis_object(1, 3, b32(0x0A) + u64(1000), b"\x00" + b32(0x0B), 0x0C),
        genesis_object(2, 4, b32(0x0D), b"\x01" + u64(2), 0x0E),
        genesis_object(3, 5, b32(0x0F) + b"xy", b"\x02", 0x10),
    ])),
    (1, "ConsensusCommitPrologueV1",
     u64(1) + u64(2) + opt(u64(3)) + u64(4) + digest(0x21) + digest(0x22)),
    (2, "ChangeEpoch", u64(5) + u64(6) + u64(7) + u64(8) + blob(b"\x01\x02\x03")),
    (3, "AddValidator", b"".join(blob(x) for x in [
        b"\x01" * 96, b"\x02" * 32, b"\x03" * 32, b"\x04" * 48,
        b"/ip4/1.2.3.4/tcp/80", b"p2p", b"primary", b"proxy"])),
    (4, "RemoveValidator", blob(b"\x09" * 48)),
    (5, "ReportValidator", b32(0x31)),
    (6, "UndoReportValidator", b32(0x32)),
    (7, "UpdateValidatorMetadata",
     opt(blob(b"net")) + opt(None) + opt(None) + opt(blob(b"")) + opt(None) + opt(None)
     + opt(None) + opt(blob(b"\x05" * 48))),
    (8, "SetCommissionRate", u64(250)),
    (9, "TransferCoin", object_ref(0x11, 5, 0x22) + opt(u64(500_000_000)) + b32(0x33)),
    (10, "PayCoins", seq([object_ref(0x41, 1, 0x42), object_ref(0x43, 2, 0x44)])
     + opt(seq([u64(1), u64(2)])) + seq([b32(0x45), b32(0x46)])),
    (11, "TransferObjects", seq([object_ref(0x47, 3, 0x48)]) + b32(0x49)),
    (12, "AddStake", b32(0x4A) + object_ref(0x4B, 4, 0x4C) + opt(None)),
    (13, "WithdrawStake", object_ref(0x4D, 5, 0x4E)),
    (14, "CommitModel", MANIFEST + digest(0x51) + u64(1) + digest(0x52) + digest(0x53)
     + u64(10**12) + u64(500)),
    (15, "RevealModel", b32(0x77) + digest(0x88) + tensor([1.0, 0.5], [2])),
    (16, "CommitModelUpdate", b32(0x54) + MANIFEST + digest(0x55) + digest(0x56) + digest(0x57)),
    (17, "RevealModelUpdate", b32(0x58) + digest(0x59) + tensor([0.25], [1])),
    (18, "AddStakeToModel", b32(0x5A) + object_ref(0x5B, 6, 0x5C) + opt(u64(0))),
    (19, "SetModelCommissionRate", b32(0x5D) + u64(300)),
    (20, "DeactivateModel", b32(0x5E)),
    (21, "ReportModel", b32(0x5F)),
    (22, "UndoReportModel", b32(0x60)),
    (23, "SubmitData", b32(0x61) + MANIFEST + b32(0x62) + tensor([1.0, 2.0, 3.0], [3])
     + tensor([0.5], [1]) + tensor([0.125, 0.25], [2]) + object_ref(0x63, 7, 0x64)),
    (24, "ClaimRewards", b32(0x65)),
    (25, "ReportSubmission", b32(0x66)),
    (26, "UndoReportSubmission", b32(0x67)),
]

SENDER_AND_GAS = b32(0x44) + seq([object_ref(0x55, 7, 0x66)])
TRANSACTION_INTENT = b"\x00\x00\x01"


def transaction(tag, payload):
    return b"\x00" + uleb(tag) + payload + SENDER_AND_GAS


def tx_digest(data):
    return hashlib.blake2b(b"TransactionData::" + data, digest_size=32).digest()


def worked_signature(rfc_path):
    """The signature of the TransferCoin example under RFC 8032 TEST 1, checked by PyNaCl."""
    if not rfc_path or not os.path.isfile(rfc_path):
        return "", "", "", "", ""
    import nacl.signing

    with open(rfc_path) as f:
        test1 = next(v for v in json.load(f)["vectors"] if v["name"] == "TEST 1")
    key = nacl.signing.SigningKey(bytes.fromhex(test1["secret_key"]))
    data = transaction(*KINDS[9][::2])
    message = hashlib.blake2b(TRANSACTION_INTENT + data, digest_size=32).digest()
    signature = key.sign(message).signature
    public = bytes(key.verify_key)
    nacl.signing.VerifyKey(public).verify(message, signature)  # raises if it does not verify
    single = b"\x00" + signature + public
    signed = b"\x01" + TRANSACTION_INTENT + data + seq([blob(single)])
    key_bytes = b"\x00" + bytes.fromhex(test1["secret_key"])
    return (test1["secret_key"], single.hex(), signed.hex(),
            bech32("velnprivkey", key_bytes, BECH32), bech32("velnprivkey", key_bytes, BECH32M))


def main():
    output = sys.argv[1]
    secret, signature, signed, bech32, bech32m = worked_signature(sys.argv[2] if len(sys.argv) > 2 else None)
    lines = ["// Generated by transaction_oracle.py; do not edit.",
             "struct KindVector { int tag; const char* name; const char* bytes; const char* digest; };",
             "inline const KindVector kKindVectors[] = {"]
    for tag, name, payload in KINDS:
        data = transaction(tag, payload)
        lines.append('  {%d, "%s", "%s", "%s"},' % (tag, name, data.hex(), tx_digest(data).hex()))
    lines.append("};")
    lines.append('inline const char kRfcTest1Secret[] = "%s";' % secret)
    lines.append('inline const char kWorkedSignature[] = "%s";' % signature)
    lines.append('inline const char kWorkedSignedTransaction[] = "%s";' % signed)
    lines.append('inline const char kRfcTest1Bech32[] = "%s";' % bech32)
    lines.append('inline const char kRfcTest1Bech32m[] = "%s";' % bech32m)
    with open(output, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
