"""The argument readers of the transaction methods: the signer rule, each argument kind, the
computed manifests, and the order in which type errors come before malformed texts."""
import hashlib
import math
import struct

import pytest

import veln_sdk

ADDRESS_ERROR = "Unable to parse AccountAddress (must be hex string of length 32)"
ID_ERROR = "ObjectID hex literal must start with 0x"
B58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
ZERO_HEX = "0" * 63


def b58(data):
    n = int.from_bytes(data, "big")
    out = ""
    while n:
        n, r = divmod(n, 58)
        out = B58[r] + out
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + out


def blake(data):
    return hashlib.blake2b(data, digest_size=32).digest()


KEY = bytes(range(32))


@pytest.fixture(scope="module")
def key(tx):
    return tx.keypair()


class Weird:
    class Inner:
        pass


@pytest.mark.parametrize("value, type_name", [
    ("0x1", "str"), (None, "NoneType"), (b"\x01" * 32, "bytes"), (Weird.Inner(), "Weird.Inner"),
    (veln_sdk.Keypair.generate(), "Keypair")])  # another module's Keypair class
def test_signer_must_be_a_keypair_and_is_checked_first(tx, value, type_name):
    with pytest.raises(TypeError) as e:
        tx.claim_rewards(value, 5)
    assert str(e.value) == f"argument 'signer': '{type_name}' object cannot be converted to 'Keypair'"


def test_the_signer_is_read_in_place(tx, key):
    assert tx.claim_rewards(key, "0x1") == (key.address(), "0x" + ZERO_HEX + "1")
    assert tx.claim_rewards(signer=key, target_id="0x1")[0] == key.address()


@pytest.mark.parametrize("amount, shannons", [
    (0.5, 500_000_000), (1, 1_000_000_000), (True, 1_000_000_000), (1.001, 1_000_999_999), (1e-10, 0),
    (-3.0, 0), (math.nan, 0), (1e10, 10**19), (1e11, 2**64 - 1)])
def test_transfer_coin_amounts(tx, key, amount, shannons):
    assert tx.transfer_coin(key, "0x2", amount) == (key.address(), ZERO_HEX + "2", shannons)


def test_type_errors_come_before_malformed_texts(tx, key):
    with pytest.raises(TypeError) as e:
        tx.transfer_coin(key, "not an address", "0.5")
    assert str(e.value).startswith("argument 'amount': ")
    with pytest.raises(ValueError) as e:
        tx.transfer_coin(key, "not an address", 0.5)
    assert str(e.value) == ADDRESS_ERROR
    with pytest.raises(ValueError) as e:
        tx.transfer_objects(key, "not an address", ["bad id"])
    assert str(e.value) == ADDRESS_ERROR
    with pytest.raises(ValueError) as e:
        tx.transfer_objects(key, "0x2", ["0x1", "1"])
    assert str(e.value) == ID_ERROR
    with pytest.raises(TypeError) as e:
        tx.submit_data(key, "bad", b"", "no url", "bad", [], "0.1", [])
    assert str(e.value).startswith("argument 'distance_score': ")


def test_lists_take_any_sequence_but_str(tx, key):
    one = ZERO_HEX + "1"
    assert tx.pay_coins(key, ["0x1", "0x1"], [0.25]) == (key.address(), [one, one], [250_000_000])
    assert tx.pay_coins(key, ("0x1",), (1,)) == (key.address(), [one], [1_000_000_000])
    assert tx.pay_coins(key, [], []) == (key.address(), [], [])
    for bad, type_name in (("0x1", "str"), (5, "int"), ({"0x1": 1}, "dict"), (iter(["0x1"]), "list_iterator")):
        with pytest.raises(TypeError) as e:
            tx.pay_coins(key, bad, [])
        assert str(e.value) == f"argument 'recipients': '{type_name}' object cannot be converted to 'Sequence'"
    with pytest.raises(TypeError) as e:
        tx.pay_coins(key, ["0x1", 1], [])
    assert str(e.value).startswith("argument 'recipients': ")
    with pytest.raises(TypeError) as e:
        tx.pay_coins(key, ["bad"], [0.5, "1"])
    assert str(e.value).startswith("argument 'amounts': ")
    duplicate = tx.transfer_objects(key, "0x2", ["0x1", "0x1"])
    assert duplicate == (key.address(), ZERO_HEX + "2", ["0x" + one] * 2)


def test_byte_arguments(tx, key):
    given = [b"a", bytearray(b"b"), [99], (100,), b"", b"f", b"g", b"h"]
    assert tx.add_validator(key, *given)[1:] == (b"a", b"b", b"c", b"d", b"", b"f", b"g", b"h")
    with pytest.raises(OverflowError):
        tx.add_validator(key, *given[:7], [300])
    with pytest.raises(TypeError) as e:
        tx.add_validator(key, *given[:7], "h")
    assert str(e.value).startswith("argument 'proxy_address': ")
    assert tx.update_validator_metadata(key) == (key.address(),) + (None,) * 8
    assert tx.update_validator_metadata(key, next_epoch_proxy_address=b"p")[4] == b"p"
    with pytest.raises(TypeError) as e:
        tx.update_validator_metadata(key, next_epoch_worker_pubkey="k")
    assert str(e.value).startswith("argument 'next_epoch_worker_pubkey': ")


def test_rates_and_optional_amounts(tx, key):
    assert tx.set_validator_commission_rate(key, 2**64 - 1)[1] == 2**64 - 1
    with pytest.raises(TypeError) as e:
        tx.set_validator_commission_rate(key, 1.5)
    assert str(e.value).startswith("argument 'new_rate': ")
    with pytest.raises(OverflowError) as e:
        tx.set_validator_commission_rate(key, -1)
    assert not str(e.value).startswith("argument")
    with pytest.raises(ValueError) as e:
        tx.set_model_commission_rate(key, "7", 1)
    assert str(e.value) == ID_ERROR
    assert tx.add_stake(key, "0x5")[2] is None
    assert tx.add_stake(key, "0x5", None)[2] is None
    assert tx.add_stake(key, "0x5", 0.0)[2] == 0


WEIGHTS = b"encrypted weights"


def test_commit_model_computes_the_manifest(tx, key):
    _, manifest, rate, stake = tx.commit_model(key, "HTTPS://Weights.EXAMPLE", WEIGHTS, b58(KEY), [1.0], 250)
    assert manifest == ("https://weights.example/", blake(WEIGHTS), len(WEIGHTS))
    assert (rate, stake) == (250, None)
    assert tx.commit_model(key, "https://w.example", WEIGHTS, b58(KEY), [1.0], 0, 5.0)[3] == 5_000_000_000
    assert tx.commit_model(key, "https://w.example", WEIGHTS, b58(KEY), [1.0], 0, -1.0)[3] == 0


@pytest.mark.parametrize("url, weights, key_text, embedding, error", [
    ("weights.bin", WEIGHTS, "0", [], (ValueError, "Invalid URL: relative URL without a base")),
    ("https://w.example", WEIGHTS, "0", [], (ValueError, "Embedding cannot be empty")),
    ("https://w.example", WEIGHTS, b58(KEY[:31]), [1.0], (ValueError, "decryption-key must be exactly 32 bytes")),
    ("https://w.example", WEIGHTS, "0", [1.0],
     (ValueError, "Invalid base58 for decryption-key: Invalid value was given to the function")),
    ("https://w.example", bytearray(WEIGHTS), "0", [], (TypeError, "argument 'encrypted_weights': ")),
    ("https://w.example", WEIGHTS, "0", "1.0", (TypeError, "argument 'embedding': ")),
])
def test_commit_model_failures_in_order(tx, key, url, weights, key_text, embedding, error):
    kind, text = error
    with pytest.raises(kind) as e:
        tx.commit_model(key, url, weights, key_text, embedding, 1)
    assert type(e.value) is kind and str(e.value).startswith(text)


def test_reveal_reads_the_key_and_rounds_the_embedding(tx, key):
    _, model, decoded, embedding = tx.reveal_model(key, "0x7", b58(KEY), [1 / 3, 2])
    assert (model, decoded) == ("0x" + ZERO_HEX + "7", KEY)
    assert embedding == [struct.unpack("<f", struct.pack("<f", 1 / 3))[0], 2.0] and embedding[0] != 1 / 3
    with pytest.raises(ValueError) as e:
        tx.reveal_model(key, "0x7", b58(b"\xff" * 33), [1.0])
    assert str(e.value) == "decryption-key must be exactly 32 bytes"


def test_submit_data(tx, key):
    data = b"submitted data"
    _, target, model, manifest, embedding, distance, loss = tx.submit_data(
        key, "0x9", data, "HTTP://Data.Example", "0x7", [0.5], 3, [])
    assert (target, model) == ("0x" + ZERO_HEX + "9", "0x" + ZERO_HEX + "7")
    assert manifest == ("http://data.example/", blake(data), len(data))
    assert (embedding, distance, loss) == ([0.5], 3.0, [])
    with pytest.raises(ValueError) as e:
        tx.submit_data(key, "0x9", data, "no url", "bad", [], 0.0, [])
    assert str(e.value) == ID_ERROR
    with pytest.raises(ValueError) as e:
        tx.submit_data(key, "0x9", data, "https://d.example", "0x7", [], 0.0, [1.0])
    assert str(e.value) == "Embedding cannot be empty"
