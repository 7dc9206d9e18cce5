"""localnet's own canonical encoder against the published byte layouts."""
import pytest

from localnet import txcodec
from localnet.bcs import BcsError, Reader, uleb128
from localnet_helpers import b58, pb


def test_reveal_model_kind_layout():
    kind = txcodec.Kind("RevealModel", {"model_id": b"\x77" * 32, "decryption_key": b"\x88" * 32,
                                        "embedding": [1.0, 0.5]})
    data = txcodec.TxData(kind, b"\x01" * 32, []).bcs()
    assert data[:2] == b"\x00\x0f"
    assert data[2 + 65:2 + 84].hex() == "0008" + "0000803f0000003f" + "01" + "0200000000000000"


def test_scalar_tensor_and_manifest_layouts():
    assert txcodec.tensor([1.0]).hex() == "00040000803f010100000000000000"
    m = txcodec.manifest({"url": "https://example.org/", "checksum": b"\x05" * 32, "size": 1})
    assert len(m) == 20 + 44 and m[:2] == b"\x00\x14" and m[22:24] == b"\x00\x20" and m[-8:] == b"\x01" + b"\x00" * 7


@pytest.mark.parametrize("n,encoded", [(0, "00"), (127, "7f"), (128, "8001"), (300, "ac02")])
def test_uleb128(n, encoded):
    assert uleb128(n).hex() == encoded
    assert Reader(bytes.fromhex(encoded)).uleb128() == n


@pytest.mark.parametrize("raw,text", [("8000", "not minimal"), ("80", "unexpected end of input")])
def test_uleb128_reader_refuses_bad_counts(raw, text):
    with pytest.raises(BcsError, match=text):
        Reader(bytes.fromhex(raw)).uleb128()


def test_empty_pay_amounts_give_both_canonical_forms():
    coin = pb.ObjectReference(object_id="11" * 32, version=1, digest=b58(b"\x22" * 32))
    tx = pb.Transaction(kind=pb.TransactionKind(pay_coins=pb.PayCoins(coins=[coin], recipients=["33" * 32])),
                        sender="44" * 32, gas_payment=[coin])
    absent, empty = txcodec.read_transaction(tx)
    assert absent.bcs() != empty.bcs()
    tx.digest = b58(empty.digest())
    assert txcodec.match_digest([absent, empty], tx.digest) is empty


@pytest.mark.parametrize("text,ok", [("0x1", True), ("0x", True), ("ab" * 32, True), ("0x" + "AB" * 32, True),
                                     ("ab" * 31, False), ("0x" + "a" * 65, False), ("0x" + "g" * 64, False),
                                     ("0X" + "a" * 64, False)])
def test_address_and_id_texts(text, ok):
    from localnet.crypto import parse_hex32
    if ok:
        assert len(parse_hex32(text)) == 32
    else:
        with pytest.raises(ValueError):
            parse_hex32(text)


def _kind_bytes(field, msg):
    tx = pb.Transaction(kind=pb.TransactionKind(**{field: msg}), sender="44" * 32)
    data = txcodec.read_transaction(tx)[0].bcs()
    assert data[0] == 0 and data.endswith(b"\x44" * 32 + b"\x00")  # version tag; sender and empty gas list
    return data[1:-33]


MANIFEST = pb.Manifest(v1=pb.ManifestV1(url="https://e.org/", metadata=pb.Metadata(
    v1=pb.MetadataV1(checksum=b"\x09" * 32, size=3))))
MANIFEST_BYTES = b"\x00\x0ehttps://e.org/\x00\x20" + b"\x09" * 32 + b"\x03" + b"\x00" * 7


@pytest.mark.parametrize("field,msg,expected", [
    ("update_validator_metadata", pb.UpdateValidatorMetadata(), b"\x07" + b"\x00" * 8),
    ("update_validator_metadata", pb.UpdateValidatorMetadata(next_epoch_proxy_address=b"p"),
     b"\x07\x00\x00\x00\x01\x01p\x00\x00\x00\x00"),
    ("add_validator", pb.AddValidator(pubkey_bytes=b"a", network_pubkey_bytes=b"b", worker_pubkey_bytes=b"c",
                                      net_address=b"d", p2p_address=b"e", primary_address=b"f", proxy_address=b"g",
                                      proof_of_possession=b"h"),
     b"\x03" + b"".join(b"\x01" + c for c in (b"a", b"b", b"c", b"h", b"d", b"e", b"f", b"g"))),
    ("remove_validator", pb.RemoveValidator(pubkey_bytes=b"abc"), b"\x04\x03abc"),
    ("set_commission_rate", pb.SetCommissionRate(new_rate=0), b"\x08" + b"\x00" * 8),
    ("add_stake", pb.AddStake(address="55" * 32, coin_ref=pb.ObjectReference(
        object_id="66" * 32, version=2, digest=b58(b"\x77" * 32))),
     b"\x0c" + b"\x55" * 32 + b"\x66" * 32 + b"\x02" + b"\x00" * 7 + b"\x20" + b"\x77" * 32 + b"\x00"),
    ("commit_model_update", pb.CommitModelUpdate(model_id="0x" + "88" * 32, manifest=MANIFEST,
                                                 weights_commitment=b"\x01" * 32, embedding_commitment=b"\x02" * 32,
                                                 decryption_key_commitment=b"\x03" * 32),
     b"\x10" + b"\x88" * 32 + MANIFEST_BYTES + b"".join(b"\x20" + bytes([i]) * 32 for i in (1, 2, 3))),
    ("submit_data", pb.SubmitData(target_id="0x" + "99" * 32, data_manifest=pb.SubmissionManifest(manifest=MANIFEST),
                                  model_id="0x" + "aa" * 32, embedding=[1.0], distance_score=0.5, loss_score=[],
                                  bond_coin=pb.ObjectReference(object_id="bb" * 32, version=1,
                                                               digest=b58(b"\xcc" * 32))),
     b"\x17" + b"\x99" * 32 + MANIFEST_BYTES + b"\xaa" * 32 + txcodec.tensor([1.0]) + txcodec.tensor([0.5])
     + b"\x00\x00\x01" + b"\x00" * 8 + b"\xbb" * 32 + b"\x01" + b"\x00" * 7 + b"\x20" + b"\xcc" * 32),
    ("undo_report_submission", pb.UndoReportSubmission(target_id="0x" + "dd" * 32), b"\x1a" + b"\xdd" * 32),
])
def test_kind_layouts(field, msg, expected):
    assert _kind_bytes(field, msg) == expected
