"""The client's static helpers for model owners: weight encryption against python3-cryptography's
AES-256-CTR, commitments against hashlib's Blake2b-256 with a Base58 encoder written here, and the
model manifest namespace."""

import hashlib
import inspect
import os
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import pytest
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

import veln_sdk
VelnClient = veln_sdk.VelnClient

ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
INVALID_VALUE = "Invalid value was given to the function"


def base58(data: bytes) -> str:
    number = int.from_bytes(data, "big")
    digits = ""
    while number:
        number, digit = divmod(number, 58)
        digits = ALPHABET[digit] + digits
    zeros = len(data) - len(data.lstrip(b"\0"))
    return "1" * zeros + digits


def decode_base58(text: str) -> bytes:
    number = 0
    for c in text:
        number = number * 58 + ALPHABET.index(c)
    zeros = len(text) - len(text.lstrip("1"))
    body = number.to_bytes((number.bit_length() + 7) // 8, "big")
    return bytes(zeros) + body


def aes_256_ctr(key: bytes, data: bytes) -> bytes:
    encryptor = Cipher(algorithms.AES(key), modes.CTR(bytes(16))).encryptor()
    return encryptor.update(data) + encryptor.finalize()


KEY = bytes(range(1, 33))
# Lengths around the 16-byte block, and one spanning several hundred blocks.
PLAINTEXTS = [b"", b"x", bytes(15), bytes(16), bytes(17), os.urandom(4099)]


def test_base58_encoder_of_this_test():
    # Published Base58 examples (Bitcoin alphabet).
    assert base58(b"Hello World!") == "2NEpo7TZRRrLZSi2U"
    assert base58(b"\0\0\x28\x7f\xb4\xcd") == "11233QC4"


@pytest.mark.parametrize("plaintext", PLAINTEXTS, ids=len)
@pytest.mark.parametrize("form", ["bytes", "base58", "bytearray", "list"])
def test_encrypt_with_a_key_is_aes_256_ctr_from_a_zero_counter(plaintext, form):
    key = {
        "bytes": KEY,
        "base58": base58(KEY),
        "bytearray": bytearray(KEY),
        "list": list(KEY),
    }[form]
    ciphertext, key_text = VelnClient.encrypt_weights(plaintext, key)
    assert type(ciphertext) is bytes and type(key_text) is str
    assert ciphertext == aes_256_ctr(KEY, plaintext)
    assert key_text == base58(KEY)
    assert VelnClient.decrypt_weights(ciphertext, key) == plaintext


def test_counter_blocks_count_up_from_zero():
    blocks = Cipher(algorithms.AES(KEY), modes.ECB()).encryptor()
    expected = blocks.update(bytes(16) + (1).to_bytes(16, "big")) + blocks.finalize()
    assert VelnClient.encrypt_weights(bytes(32), KEY)[0] == expected


# Large inputs are encrypted in parts on several threads with the interpreter lock released; these
# sizes fall on both sides of the first splits and end inside a block.
@pytest.mark.parametrize("size", [(2 << 20) - 1, (2 << 20) + 5, (5 << 20) + 13, (17 << 20) + 3])
def test_large_inputs_are_split_without_changing_a_byte(size):
    plaintext = os.urandom(size)
    ciphertext, _ = VelnClient.encrypt_weights(plaintext, KEY)
    assert ciphertext == aes_256_ctr(KEY, plaintext)
    assert VelnClient.decrypt_weights(ciphertext, KEY) == plaintext


def test_large_inputs_from_several_python_threads_at_once():
    inputs = [os.urandom((3 << 20) + 7 * i) for i in range(6)]
    with ThreadPoolExecutor(len(inputs)) as pool:
        ciphertexts = list(pool.map(lambda data: VelnClient.encrypt_weights(data, KEY)[0], inputs))
        commitments = list(pool.map(VelnClient.commitment, inputs))
    for data, ciphertext, commitment in zip(inputs, ciphertexts, commitments):
        assert ciphertext == aes_256_ctr(KEY, data)
        assert commitment == base58(hashlib.blake2b(data, digest_size=32).digest())


@pytest.mark.parametrize(
    "call",
    [
        lambda data: VelnClient.encrypt_weights(data, KEY),
        lambda data: VelnClient.decrypt_weights(data, KEY),
        VelnClient.commitment,
    ],
    ids=["encrypt_weights", "decrypt_weights", "commitment"],
)
def test_large_inputs_let_other_python_threads_run(call):
    # Another thread is woken just before the call and needs the interpreter lock for one step; with
    # the forced switch put off, it can take that step during the call only if the call lets go of
    # the lock. A few attempts absorb a thread that is scheduled late on a busy machine.
    data = bytes(64 << 20)
    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    try:
        for _ in range(5):
            go, ran = threading.Event(), threading.Event()
            other = threading.Thread(target=lambda: (go.wait(), ran.set()))
            other.start()
            go.set()
            call(data)
            ran_during_call = ran.is_set()
            other.join()
            if ran_during_call:
                break
    finally:
        sys.setswitchinterval(interval)
    assert ran_during_call


def test_encrypt_with_the_same_key_repeats_itself():
    weights = os.urandom(100)
    first = VelnClient.encrypt_weights(weights, KEY)
    assert VelnClient.encrypt_weights(weights, key=KEY) == first
    assert VelnClient.encrypt_weights(weights, first[1]) == first


@pytest.mark.parametrize(
    "encrypt",
    [lambda w: VelnClient.encrypt_weights(w), lambda w: VelnClient.encrypt_weights(w, key=None)],
    ids=["omitted", "None"],
)
def test_encrypt_without_a_key_makes_a_fresh_one(encrypt):
    weights = os.urandom(100)
    results = [encrypt(weights) for _ in range(3)]
    key_texts = {key_text for _, key_text in results}
    assert len(key_texts) == 3
    for ciphertext, key_text in results:
        assert VelnClient.decrypt_weights(ciphertext, key_text) == weights
        assert len(ciphertext) == len(weights)
        assert ciphertext == aes_256_ctr(decode_base58(key_text), weights)


def test_a_wrong_key_gives_wrong_bytes_not_an_error():
    ciphertext, _ = VelnClient.encrypt_weights(b"weights", KEY)
    assert VelnClient.decrypt_weights(ciphertext, bytes(32)) != b"weights"


@pytest.mark.parametrize(
    "key,message",
    [
        (bytes(31), "key must be exactly 32 bytes"),
        (bytes(33), "key must be exactly 32 bytes"),
        ([1] * 31, "key must be exactly 32 bytes"),
        (base58(bytes(range(1, 32))), "key must be exactly 32 bytes"),
        (base58(b"\xff" * 33), "key must be exactly 32 bytes"),
        ("2" * 1000, "key must be exactly 32 bytes"),  # refused without decoding it
        ("", "key must be exactly 32 bytes"),
        ("0" + base58(KEY)[1:], f"Invalid base58 key: {INVALID_VALUE}"),
        (base58(KEY) + "l", f"Invalid base58 key: {INVALID_VALUE}"),
        ("\ud800", f"Invalid base58 key: {INVALID_VALUE}"),
        (7, "key must be bytes or a base58 string"),
        (None, "key must be bytes or a base58 string"),
        ([256] + [0] * 31, "key must be bytes or a base58 string"),
        (["a"] * 32, "key must be bytes or a base58 string"),
        (1.5, "key must be bytes or a base58 string"),
    ],
)
def test_key_rule(key, message):
    with pytest.raises(ValueError) as raised:
        VelnClient.decrypt_weights(b"data", key)
    assert str(raised.value) == message
    if key is not None:
        with pytest.raises(ValueError) as raised:
            VelnClient.encrypt_weights(b"data", key)
        assert str(raised.value) == message


@pytest.mark.parametrize(
    "data",
    [b"", b"abc", bytes(1000), os.urandom(77)],
    ids=["empty", "abc", "zeros", "random"],
)
def test_commitment_is_base58_of_blake2b_256(data):
    digest = hashlib.blake2b(data, digest_size=32).digest()
    text = VelnClient.commitment(data)
    assert type(text) is str
    assert text == base58(digest)
    assert decode_base58(text) == digest


def test_commitment_of_abc_is_the_published_blake2b_256_value():
    digest = bytes.fromhex("bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319")
    assert VelnClient.commitment(b"abc") == base58(digest)


class BytesSubclass(bytes):
    pass


def test_bytes_subclasses_are_data():
    assert VelnClient.commitment(BytesSubclass(b"abc")) == VelnClient.commitment(b"abc")


@pytest.mark.parametrize("data", [bytearray(b"abc"), memoryview(b"abc"), "abc", [97], None])
@pytest.mark.parametrize(
    "call",
    [
        lambda data: VelnClient.commitment(data),
        lambda data: VelnClient.encrypt_weights(data),
        lambda data: VelnClient.decrypt_weights(data, KEY),
    ],
    ids=["commitment", "encrypt_weights", "decrypt_weights"],
)
def test_data_must_be_bytes(call, data):
    with pytest.raises(TypeError, match=r"^argument 'data': must be bytes, not "):
        call(data)


def attributes(namespace):
    return list(vars(namespace).items())


def test_manifest_with_only_a_url():
    manifest = VelnClient.model_manifest("not even a url")
    assert attributes(manifest) == [("url", "not even a url")]
    assert type(manifest).__name__ == "SimpleNamespace"


def test_manifest_keeps_every_argument_as_given_in_parameter_order():
    manifest = VelnClient.model_manifest(
        decryption_key="not base58 0OIl",
        size=2**64 - 1,
        checksum="also not checked",
        encrypted_weights=[1, 2, 3],
        url="HTTP://Upper.Case",
    )
    assert attributes(manifest) == [
        ("url", "HTTP://Upper.Case"),
        ("encrypted_weights", b"\x01\x02\x03"),
        ("checksum", "also not checked"),
        ("size", 2**64 - 1),
        ("decryption_key", "not base58 0OIl"),
    ]
    assert type(manifest.encrypted_weights) is bytes


def test_manifest_none_means_absent():
    manifest = VelnClient.model_manifest("https://x", None, None, 5, None)
    assert attributes(manifest) == [("url", "https://x"), ("size", 5)]
    assert not hasattr(manifest, "checksum")


def test_manifest_copies_the_weights_into_new_bytes():
    weights = bytearray(b"abc")
    manifest = VelnClient.model_manifest("u", encrypted_weights=weights)
    weights[0] = 0
    assert manifest.encrypted_weights == b"abc"


@pytest.mark.parametrize(
    "kwargs,name",
    [
        ({"url": b"https://x"}, "url"),
        ({"url": None}, "url"),
        ({"url": "u", "encrypted_weights": "text"}, "encrypted_weights"),
        ({"url": "u", "encrypted_weights": 5}, "encrypted_weights"),
        ({"url": "u", "checksum": b"c"}, "checksum"),
        ({"url": "u", "size": 1.0}, "size"),
        ({"url": "u", "size": "1"}, "size"),
        ({"url": "u", "decryption_key": 1}, "decryption_key"),
    ],
)
def test_manifest_wrong_types_name_the_argument(kwargs, name):
    with pytest.raises(TypeError, match=rf"^argument '{name}': "):
        VelnClient.model_manifest(**kwargs)


@pytest.mark.parametrize("size", [-1, 2**64])
def test_manifest_size_out_of_range_is_overflow(size):
    with pytest.raises(OverflowError):
        VelnClient.model_manifest("u", size=size)


@pytest.mark.parametrize(
    "name,text_signature",
    [
        ("encrypt_weights", "(data, key=None)"),
        ("decrypt_weights", "(data, key)"),
        ("commitment", "(data)"),
        ("model_manifest",
         "(url, encrypted_weights=None, checksum=None, size=None, decryption_key=None)"),
    ],
)
def test_signatures(name, text_signature):
    method = getattr(VelnClient, name)
    assert str(inspect.signature(method)) == text_signature
    assert method.__text_signature__ == text_signature


def test_static_methods_come_first_in_table_order():
    names = [name for name in vars(VelnClient) if not name.startswith("__")]
    assert names[:6] == [
        "encrypt_weights",
        "decrypt_weights",
        "commitment",
        "to_shannons",
        "to_veln",
        "model_manifest",
    ]
    for name in names[:6]:
        assert isinstance(inspect.getattr_static(VelnClient, name), staticmethod)


def test_docstrings():
    assert VelnClient.encrypt_weights.__doc__ == (
        "Encrypt model weights with AES-256-CTR (zero IV).\n"
        "Returns (encrypted_bytes, key_base58).\n"
        "Key can be raw 32 bytes or a Base58 string."
    )
    assert VelnClient.decrypt_weights.__doc__ == (
        "Decrypt model weights with AES-256-CTR (zero IV).\n"
        "Key can be raw 32 bytes or a Base58 string."
    )
    assert VelnClient.commitment.__doc__ == (
        "Compute the Blake2b-256 hash of data. Returns a Base58 string."
    )
    assert VelnClient.model_manifest.__doc__.startswith(
        "Build a ModelManifest for use with ``score()``.\n\nTwo forms:\n- ``model_manifest(url, "
    )


@pytest.mark.parametrize(
    "call,message",
    [
        (lambda: VelnClient.decrypt_weights(b""), r"missing 1 required positional argument: 'key'"),
        (lambda: VelnClient.commitment(), r"missing 1 required positional argument: 'data'"),
        (lambda: VelnClient.encrypt_weights(b"", KEY, 1), r"takes 2 positional arguments but 3 were given"),
        (lambda: VelnClient.model_manifest("u", sizes=1), r"unexpected keyword argument 'sizes'"),
    ],
)
def test_binding_errors(call, message):
    with pytest.raises(TypeError, match=message):
        call()
