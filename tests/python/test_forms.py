"""The CPython value sink, the namespace conversion and the error conversions, through the
test-only module."""

import collections
import gc
import hashlib
import sys
import tracemalloc
import types

import pytest

NS = types.SimpleNamespace


@pytest.fixture(scope="module")
def kit(testkit):
    return testkit.Kit


SAMPLE_FORM = {
    "small": -5,
    "big": 2**64 - 1,
    "wide": 2**128 - 1,
    "negative_wide": -(2**127),
    "flag": True,
    "ratio": 0.25,
    "text": "h\u00e9llo",
    "blob": b"\x00\x01\xff",
    "raw": [7, 8],
    "absent": None,
    "present": {"b": 9},
    "pair": (3, {"b": 4}),
    "by_number": {1: {"b": 10}, 2: {"b": 20}},
    "by_name": {"0xab": 2, "x": 1},
    "events": ["Started", {"Versioned": 5}, {"Renamed": ("a", "b")}, {"Moved": {"to": 6}}],
    "owner": "0001" + "00" * 30,
    "pool": "0xab" + "00" * 31,
    "id": "0xff" + "00" * 31,
    "empty": {},
}


def same_shape(actual, expected):
    """Equal, and of the same Python types all the way down (a tuple is not a list)."""
    assert type(actual) is type(expected), (actual, expected)
    if isinstance(expected, dict):
        assert list(actual) == list(expected)
        for key in expected:
            same_shape(actual[key], expected[key])
    elif isinstance(expected, (list, tuple)):
        assert len(actual) == len(expected)
        for a, e in zip(actual, expected):
            same_shape(a, e)
    elif isinstance(expected, NS):
        same_shape(vars(actual), vars(expected))
    else:
        assert actual == expected


def test_record_form_as_python_values(kit):
    same_shape(kit.sample_form(), SAMPLE_FORM)


@pytest.mark.parametrize("method", ["sample_result", "sample_result_from_thread"])
def test_record_result_as_namespaces(kit, method):
    expected = NS(
        **{
            **SAMPLE_FORM,
            "present": NS(b=9),
            "by_number": {1: NS(b=10), 2: NS(b=20)},
            "by_name": NS(**{"0xab": 2, "x": 1}),
            "events": ["Started", NS(Versioned=5), NS(Renamed=("a", "b")), NS(Moved=NS(to=6))],
            "empty": NS(),
        }
    )
    result = getattr(kit, method)()
    same_shape(result, expected)
    assert result.pair == (3, {"b": 4}) and type(result.pair[1]) is dict
    assert getattr(result.by_name, "0xab") == 2


@pytest.mark.parametrize(
    "value,expected",
    [
        ({}, NS()),
        ({"a": {"b": 1}}, NS(a=NS(b=1))),
        ({1: {"b": 2}, "x": 3}, {1: NS(b=2), "x": 3}),
        ({"x": 3, 1: {"b": 2}}, {"x": 3, 1: NS(b=2)}),
        ([{"a": 1}, [{"b": 2}], 3], [NS(a=1), [NS(b=2)], 3]),
        ({"a": [{"b": ({"c": 1},)}]}, NS(a=[NS(b=({"c": 1},))])),
        (collections.OrderedDict(a=1), NS(a=1)),
        ({"0x" + "ab" * 32: 1}, NS(**{"0x" + "ab" * 32: 1})),
    ],
)
def test_namespace_conversion(kit, value, expected):
    before = repr(value)
    same_shape(kit.to_ns(value), expected)
    assert repr(value) == before  # the input is left as it was


def test_namespace_conversion_builds_new_containers(kit):
    data = {1: "one"}
    assert kit.to_ns(data) is not data
    items = [1, 2]
    assert kit.to_ns(items) is not items

    class Items(list):
        pass

    converted = kit.to_ns(Items([{"a": 1}]))
    assert type(converted) is list and converted == [NS(a=1)]


@pytest.mark.parametrize("value", [(1, {"a": 1}), "text", b"bytes", None, 5, 1.5, {1, 2}])
def test_namespace_conversion_returns_other_values_as_they_are(kit, value):
    assert kit.to_ns(value) is value


def test_namespace_class_is_looked_up_each_time(kit, monkeypatch):
    class Refused(Exception):
        pass

    def refuse(**kwargs):
        raise Refused(sorted(kwargs))

    monkeypatch.setattr(types, "SimpleNamespace", refuse)
    with pytest.raises(Refused) as raised:
        kit.to_ns({"a": [1]})
    assert raised.value.args == (["a"],)
    assert kit.to_ns({1: 2}) == {1: 2}


def test_deep_trees_raise_recursion_error(kit):
    deep = []
    for _ in range(100_000):
        deep = [deep]
    with pytest.raises(RecursionError):
        kit.to_ns(deep)


@pytest.mark.parametrize(
    "method,text",
    [
        (
            "broken_text_result",
            "'utf-8' codec can't decode byte 0xff in position 0: invalid start byte",
        ),
        ("unhashable_key_result", "unhashable type: 'list'"),
    ],
)
def test_sink_failure_becomes_runtime_error_with_its_text(kit, method, text):
    with pytest.raises(RuntimeError) as raised:
        getattr(kit, method)()
    assert type(raised.value) is RuntimeError
    assert raised.value.args == (text,)


@pytest.mark.parametrize(
    "call,error,text",
    [
        (lambda k: k.parse_object_id("zz"), ValueError, "ObjectID hex literal must start with 0x"),
        (lambda k: k.decode_u64(b""), ValueError, "unexpected end of input"),
        (lambda k: k.decode_u64(bytes(9)), ValueError, "remaining input"),
        (lambda k: k.failed_call('status: "x"'), RuntimeError, 'status: "x"'),
        (lambda k: k.failed_call("caf\u00e9"), RuntimeError, "caf\u00e9"),
    ],
)
def test_errors_carry_their_display_text(kit, call, error, text):
    with pytest.raises(error) as raised:
        call(kit)
    assert type(raised.value) is error
    assert raised.value.args == (text,)


def test_error_conversion_success_paths(kit):
    assert kit.parse_object_id("0x1") == "0x" + "0" * 63 + "1"
    assert kit.decode_u64(bytes([1, 0, 0, 0, 0, 0, 0, 0])) == 1


def test_conversion_keeps_reference_counts(kit):
    leaf = object()
    tree = {"a": [leaf, {"b": leaf}], 1: (leaf, {"c": leaf}), "d": {"e": leaf}}
    before = sys.getrefcount(leaf)
    for _ in range(1000):
        kit.to_ns(tree)
    assert sys.getrefcount(leaf) == before
    kept = kit.to_ns(tree)
    assert sys.getrefcount(leaf) == before + 3  # the tuple is shared, the rest copied
    del kept
    assert sys.getrefcount(leaf) == before


def raises_quietly(call):
    try:
        call()
    except Exception:
        pass


def refusing_namespace(**_):
    raise KeyError("refused")


LEAK_CASES = {
    "sample_result": lambda k: k.sample_result(),
    "sample_form": lambda k: k.sample_form(),
    "sample_object": lambda k: k.sample_object("shared"),
    "to_ns": lambda k: k.to_ns({"a": [{"b": 1}, {1: {"c": "x"}}]}),
    "broken_text": lambda k: raises_quietly(k.broken_text_result),
    "unhashable_key": lambda k: raises_quietly(k.unhashable_key_result),
    "binding_error": lambda k: raises_quietly(lambda: k.bind(1, 2, 3)),
    "extract_error": lambda k: raises_quietly(lambda: k.as_u8(1000)),
    "value_error": lambda k: raises_quietly(lambda: k.decode_u64(b"")),
}


def memory_growth(call):
    """Bytes still allocated after 3000 more calls, once the first 200 have warmed up caches."""
    tracemalloc.start()
    try:
        for _ in range(200):
            call()
        gc.collect()
        baseline = tracemalloc.get_traced_memory()[0]
        for _ in range(3000):
            call()
        gc.collect()
        return tracemalloc.get_traced_memory()[0] - baseline
    finally:
        tracemalloc.stop()


@pytest.mark.parametrize("case", sorted(LEAK_CASES))
def test_no_memory_growth(kit, case):
    growth = memory_growth(lambda: LEAK_CASES[case](kit))
    assert growth < 16 * 1024, f"{growth} bytes kept after 3000 calls"


def test_no_memory_growth_when_the_namespace_step_fails(kit, monkeypatch):
    monkeypatch.setattr(types, "SimpleNamespace", refusing_namespace)
    growth = memory_growth(lambda: raises_quietly(lambda: kit.to_ns({"a": {"b": [1, 2]}})))
    assert growth < 16 * 1024, f"{growth} bytes kept after 3000 calls"


BASE58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def base58(data):
    number = int.from_bytes(data, "big")
    text = ""
    while number:
        number, digit = divmod(number, 58)
        text = BASE58[digit] + text
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + text


OWNERS = {
    "address": (bytes([0]) + bytes([0x22]) * 32, NS(AddressOwner="22" * 32)),
    "shared": (bytes([1]) + (3).to_bytes(8, "little"), NS(Shared=NS(initial_shared_version=3))),
    "immutable": (bytes([2]), "Immutable"),
}


@pytest.mark.parametrize("owner", sorted(OWNERS))
def test_object_result_adds_its_reference(kit, owner):
    owner_bcs, owner_form = OWNERS[owner]
    contents = bytes([0x11]) * 32 + (5).to_bytes(8, "little")
    previous = bytes([0x33]) * 32
    canonical = (
        bytes([1])  # Coin
        + (7).to_bytes(8, "little")
        + bytes([len(contents)])
        + contents
        + owner_bcs
        + bytes([32])
        + previous
    )
    digest = hashlib.blake2b(b"Object::" + canonical, digest_size=32).digest()
    expected = NS(
        data=NS(object_type="Coin", version=7, contents=contents),
        owner=owner_form,
        previous_transaction=base58(previous),
        id="0x" + "11" * 32,
        version=7,
        digest=base58(digest),
    )
    same_shape(kit.sample_object(owner), expected)
