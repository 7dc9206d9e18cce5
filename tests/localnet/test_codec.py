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
