"""The argument kinds of the transaction methods: the signer rule, lists, 32-bit scores, and the
order in which type errors come before malformed texts."""
import importlib
import pathlib
import sys
from fractions import Fraction

import pytest

import veln_sdk

ADDRESS_ERROR = "Unable to parse AccountAddress (must be hex string of length 32)"


@pytest.fixture(scope="module")
def tx():
    build = pathlib.Path(veln_sdk.__file__).resolve().parent.parent
    sys.path.insert(0, str(build / "tests" / "python" / "txargs_testmod"))
    return importlib.import_module("veln_sdk_txargs_testmod").TxArgs


class Weird:
    class Inner:
        pass


@pytest.mark.parametrize("value, type_name", [
    ("0x1", "str"), (None, "NoneType"), (b"\x01" * 32, "bytes"), (Weird.Inner(), "Weird.Inner")])
def test_signer_must_be_a_keypair(tx, value, type_name):
    with pytest.raises(TypeError) as e:
        tx.signer_address(value)
    assert str(e.value) == f"argument 'signer': '{type_name}' object cannot be converted to 'Keypair'"


def test_signer_reads_the_keypair(tx):
    key = tx.keypair()
    assert tx.signer_address(key) == key.address()
    assert tx.signer_address(signer=key) == key.address()


def test_lists_take_any_sequence_but_str(tx):
    assert tx.texts(["a", "b"]) == ["a", "b"]
    assert tx.texts(("x",)) == ["x"]
    assert tx.texts([]) == []
    for bad, type_name in (("ab", "str"), (5, "int"), ({"a": 1}, "dict"), (iter(["a"]), "list_iterator")):
        with pytest.raises(TypeError) as e:
            tx.texts(bad)
        assert str(e.value) == f"argument 'values': '{type_name}' object cannot be converted to 'Sequence'"
    with pytest.raises(TypeError) as e:
        tx.texts(["a", 1, None])
    assert str(e.value).startswith("argument 'values': ") and "int" in str(e.value)


def test_scores_round_each_item_to_32_bits(tx):
    third = tx.scores([1 / 3])[0]
    assert third != 1 / 3 and abs(third - 1 / 3) < 1e-7
    assert tx.scores([3, True, Fraction(1, 4), 0.25]) == [3.0, 1.0, 0.25, 0.25]
    assert tx.scores([1e300]) == [float("inf")]
    with pytest.raises(TypeError) as e:
        tx.scores([0.5, "0.5"])
    assert str(e.value).startswith("argument 'values': ")


def test_type_errors_come_before_malformed_texts(tx):
    with pytest.raises(TypeError):
        tx.transfer_objects("not an address", "not a list")
    with pytest.raises(ValueError) as e:
        tx.transfer_objects("not an address", ["bad id"])
    assert str(e.value) == ADDRESS_ERROR
    with pytest.raises(ValueError) as e:
        tx.transfer_objects("0x2", ["0x1", "1"])
    assert str(e.value) == "ObjectID hex literal must start with 0x"
    assert tx.transfer_objects("0x2", ["0x1", "0x1"]) == ["0" * 63 + "2"] + ["0x" + "0" * 63 + "1"] * 2
