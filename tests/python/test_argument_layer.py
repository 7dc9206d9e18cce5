"""The argument layer every method shares, over each converter kind: which exceptions are named
after the argument (exact TypeErrors, with the conversion's error as __cause__), which pass
unchanged, and that no caller's object can abort the interpreter."""

import os
import subprocess
import sys
import textwrap

import pytest

import veln_sdk

VelnClient = veln_sdk.VelnClient
Keypair = veln_sdk.Keypair
KEY = bytes(range(32))


class Boom(Exception):
    pass


class Interrupt(BaseException):
    """Stands for KeyboardInterrupt, which must never be swallowed."""


class SubTypeError(TypeError):
    pass


def raising(exception):
    def method(*_):
        raise exception

    return method


class Sequence:
    """A sequence that reports `length` items and delivers `items` (then IndexError)."""

    def __init__(self, length, items=(), len_raises=None, item_raises=None):
        self.length, self.items = length, list(items)
        self.len_raises, self.item_raises = len_raises, item_raises

    def __len__(self):
        if self.len_raises:
            raise self.len_raises
        return self.length

    def __getitem__(self, index):
        if self.item_raises:
            raise self.item_raises
        if index >= len(self.items):
            raise IndexError(f"only {len(self.items)} items")
        return self.items[index]


def with_dunder(name, exception):
    return type("Odd", (), {name: raising(exception)})()


HUGE = Sequence(2**62, [1, 2, 3])

# Calls that take each converter kind, keyed by kind; each case gives the argument's value.
CALLS = {
    "text": lambda v: VelnClient.model_manifest(v),
    "float": lambda v: VelnClient.to_shannons(v),
    "u64": lambda v: VelnClient.to_veln(v),
    "size": lambda v: VelnClient.model_manifest("u", size=v),
    "bytes": lambda v: VelnClient.commitment(v),
    "byte sequence": lambda v: VelnClient.model_manifest("u", encrypted_weights=v),
    "secret key": lambda v: Keypair.from_secret_key(v),
    "weights key": lambda v: VelnClient.decrypt_weights(b"abc", v),
    "optional weights key": lambda v: VelnClient.encrypt_weights(b"abc", key=v),
}

NAMES = {"text": "url", "float": "veln", "u64": "shannons", "size": "size", "bytes": "data",
         "byte sequence": "encrypted_weights"}

NOT_SEQUENCE = "'int' object cannot be converted to 'Sequence'"
SECRET_FORMS = "secret_key must be bytes, a hex string, or a Bech32 velnprivkey1... string"
KEY_FORMS = "key must be bytes or a base58 string"

# (kind, value, exception type, exact text or None). A TypeError named after the argument is
# written as "named: <the conversion's text>".
CASES = [
    ("text", 1, TypeError, "named: must be str, not int"),
    ("float", "1", TypeError, "named: must be real number, not str"),
    ("float", None, TypeError, "named: must be real number, not NoneType"),
    ("float", with_dunder("__float__", SubTypeError("sub")), SubTypeError, "sub"),
    ("float", with_dunder("__float__", Boom("boom")), Boom, "boom"),
    ("u64", "1", TypeError, "named: 'str' object cannot be interpreted as an integer"),
    ("u64", 1.5, TypeError, "named: 'float' object cannot be interpreted as an integer"),
    ("u64", -1, OverflowError, "can't convert negative int to unsigned"),
    ("u64", 2**64, OverflowError, None),
    ("u64", with_dunder("__index__", SubTypeError("sub")), SubTypeError, "sub"),
    ("u64", with_dunder("__index__", Interrupt()), Interrupt, None),
    ("size", -1, OverflowError, "can't convert negative int to unsigned"),
    ("bytes", bytearray(b"x"), TypeError, "named: must be bytes, not bytearray"),
    ("bytes", [1], TypeError, "named: must be bytes, not list"),
    ("byte sequence", [300], OverflowError, "int out of range for a 8-bit unsigned integer"),
    ("byte sequence", (1, -1), OverflowError, "can't convert negative int to unsigned"),
    ("byte sequence", [1, "a"], TypeError, "named: 'str' object cannot be interpreted as an integer"),
    ("byte sequence", [1.0], TypeError, "named: 'float' object cannot be interpreted as an integer"),
    ("byte sequence", 5, TypeError, "named: " + NOT_SEQUENCE),
    ("byte sequence", "ab", TypeError, "named: must be a byte sequence, not str"),
    ("byte sequence", Sequence(1, len_raises=Boom("len")), Boom, "len"),
    ("byte sequence", Sequence(1, len_raises=Interrupt()), Interrupt, None),
    ("byte sequence", Sequence(1, len_raises=MemoryError()), MemoryError, None),
    ("byte sequence", Sequence(1, len_raises=TypeError("bad len")), TypeError, "named: bad len"),
    ("byte sequence", Sequence(2, item_raises=KeyError("k")), KeyError, None),
    ("byte sequence", Sequence(2**70), OverflowError, None),
    ("byte sequence", Sequence(5, [1, 2]), IndexError, "only 2 items"),
    ("byte sequence", HUGE, IndexError, "only 3 items"),
    ("secret key", HUGE, IndexError, "only 3 items"),
    ("secret key", [300] * 32, ValueError, SECRET_FORMS),
    ("secret key", ["a"] * 32, ValueError, SECRET_FORMS),
    ("secret key", Sequence(32, len_raises=TypeError("no")), ValueError, SECRET_FORMS),
    ("secret key", Sequence(32, item_raises=Interrupt()), Interrupt, None),
    ("secret key", Sequence(32, len_raises=Boom("len")), Boom, "len"),
    ("weights key", HUGE, IndexError, "only 3 items"),
    ("weights key", [256] * 32, ValueError, KEY_FORMS),
    ("weights key", Sequence(32, item_raises=Boom("item")), Boom, "item"),
    ("optional weights key", HUGE, IndexError, "only 3 items"),
    ("optional weights key", 7, ValueError, KEY_FORMS),
]


@pytest.mark.parametrize("kind,value,error,text", CASES,
                         ids=[f"{c[0]}-{i}" for i, c in enumerate(CASES)])
def test_each_converter_kind_refuses_as_the_rule_says(kind, value, error, text):
    with pytest.raises(error) as raised:
        CALLS[kind](value)
    exception = raised.value
    assert type(exception) is error
    if text is not None and text.startswith("named: "):
        inner = text[len("named: "):]
        assert str(exception) == f"argument '{NAMES[kind]}': {inner}"
        assert type(exception.__cause__) is TypeError
        assert str(exception.__cause__) == inner
    else:
        if text is not None:
            assert str(exception) == text
        assert not str(exception).startswith("argument ")


def test_to_shannons_names_the_argument_and_keeps_the_cause():
    with pytest.raises(TypeError) as raised:
        VelnClient.to_shannons("1")
    assert raised.value.__cause__ is not None
    assert raised.value.__suppress_context__


@pytest.mark.parametrize("value", [[1, 2, 3], (1, 2, 3), bytearray(b"\x01\x02\x03"),
                                   Sequence(3, [1, 2, 3]), [True, 2, 3]])
def test_byte_sequences_of_any_kind_are_read(value):
    manifest = VelnClient.model_manifest("u", encrypted_weights=value)
    assert manifest.encrypted_weights == b"\x01\x02\x03"


def test_secret_keys_from_sequences_still_work():
    expected = Keypair.from_secret_key(KEY).address()
    assert Keypair.from_secret_key(list(KEY)).address() == expected
    assert Keypair.from_secret_key(Sequence(32, list(KEY))).address() == expected
    assert VelnClient.decrypt_weights(VelnClient.encrypt_weights(b"abc", list(KEY))[0],
                                      Sequence(32, list(KEY))) == b"abc"


def run_limited(body, limit_bytes):
    """Runs `body` in a fresh interpreter whose address space is limited."""
    script = textwrap.dedent(f"""
        import resource
        resource.setrlimit(resource.RLIMIT_AS, ({limit_bytes}, {limit_bytes}))
    """) + textwrap.dedent(body)
    return subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=120, env={"PYTHONPATH": ":".join(sys.path)})


# AddressSanitizer maps terabytes of shadow memory at start, which no address-space limit allows.
@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                    reason="under AddressSanitizer, which cannot reserve its shadow memory "
                           "inside a limited address space")
def test_running_out_of_memory_is_a_memory_error_not_an_abort():
    done = run_limited("""
        import veln_sdk
        data = bytes(10**9)
        for call in (lambda: veln_sdk.VelnClient.encrypt_weights(data),
                     lambda: veln_sdk.VelnClient.decrypt_weights(data, bytes(32))):
            try:
                call()
            except MemoryError:
                print("MemoryError")
            else:
                print("no error")
    """, 1900 * 1024 * 1024)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["MemoryError", "MemoryError"]
