"""The binding kit through the test-only module: signatures, argument binding, extractors and
instance methods of a class with native state."""

import inspect

import pytest


@pytest.fixture(scope="module")
def kit(testkit):
    return testkit.Kit


@pytest.fixture(scope="module")
def probe(testkit):
    return testkit.Probe


OMITTED = object()


@pytest.mark.parametrize(
    "args,kwargs,bound",
    [
        ((1,), {"d": 4}, {"a": 1, "d": 4}),
        ((1, 2), {"d": 4}, {"a": 1, "b": 2, "d": 4}),
        ((), {"a": 1, "b": 2, "c": 3, "d": 4}, {"a": 1, "b": 2, "c": 3, "d": 4}),
        ((1,), {"d": 4, "c": 3}, {"a": 1, "c": 3, "d": 4}),
        ((None,), {"d": None}, {"a": None, "d": None}),
    ],
)
def test_binding_by_position_and_keyword(kit, args, kwargs, bound):
    assert kit.bind(*args, **kwargs) == bound


@pytest.mark.parametrize(
    "args,kwargs,message",
    [
        ((), {}, "bind() missing 1 required positional argument: 'a'"),
        ((1,), {}, "bind() missing 1 required keyword-only argument: 'd'"),
        ((1, 2, 3), {"d": 4}, "bind() takes 2 positional arguments but 3 were given"),
        ((1,), {"d": 4, "e": 5}, "bind() got an unexpected keyword argument 'e'"),
        ((1,), {"a": 1, "d": 4}, "bind() got multiple values for argument 'a'"),
    ],
)
def test_binding_errors(kit, args, kwargs, message):
    with pytest.raises(TypeError) as raised:
        kit.bind(*args, **kwargs)
    assert str(raised.value) == message


def test_keywords_must_be_text(kit):
    with pytest.raises(TypeError):
        kit.bind(1, **{1: 2})


def test_method_without_parameters(kit):
    assert kit.nothing() is None
    with pytest.raises(TypeError):
        kit.nothing(1)
    with pytest.raises(TypeError):
        kit.nothing(x=1)


def test_signatures_and_docstrings(kit, probe):
    assert str(inspect.signature(kit.bind)) == "(a, b=None, *, c=None, d)"
    assert kit.bind.__text_signature__ == "(a, b=None, *, c=None, d)"
    assert str(inspect.signature(kit.nothing)) == "()"
    assert kit.nothing.__doc__ == "Return None.\nTakes no arguments."
    assert str(inspect.signature(kit.with_default)) == "(timeout=120.0)"
    assert str(inspect.signature(kit)) == "(x, *, y=1)"
    assert kit.__doc__ == "Test helpers."
    assert str(inspect.signature(probe.label)) == "(self, /)"
    assert str(inspect.signature(probe.describe)) == "(self, /, prefix)"
    assert str(inspect.signature(probe.make("x").describe)) == "(prefix)"


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Real:
    def __float__(self):
        return 2.5


TYPE_ERROR_INT = "argument 'value': '{}' object cannot be interpreted as an integer"


@pytest.mark.parametrize(
    "method,value,expected",
    [
        ("as_u8", 0, 0),
        ("as_u8", 255, 255),
        ("as_u8", True, 1),
        ("as_u8", Index(7), 7),
        ("as_i16", -32768, -32768),
        ("as_i16", 32767, 32767),
        ("as_u64", 2**64 - 1, 2**64 - 1),
        ("as_i64", -(2**63), -(2**63)),
        ("as_i64", 2**63 - 1, 2**63 - 1),
        ("as_optional_u32", None, None),
        ("as_optional_u32", 2**32 - 1, 2**32 - 1),
        ("as_float", 1, 1.0),
        ("as_float", 0.5, 0.5),
        ("as_float", Real(), 2.5),
        ("as_float", Index(4), 4.0),
        ("as_str", "h\u00e9llo \U0001f600", "h\u00e9llo \U0001f600"),
        ("as_str", "", ""),
        ("as_bytes", b"\x00\xff", b"\x00\xff"),
    ],
)
def test_extractors_accept(kit, method, value, expected):
    result = getattr(kit, method)(value)
    assert result == expected
    assert type(result) is type(expected)


@pytest.mark.parametrize(
    "method,value,error,message",
    [
        ("as_u8", 256, OverflowError, None),
        ("as_u8", -1, OverflowError, "can't convert negative int to unsigned"),
        ("as_i16", 32768, OverflowError, None),
        ("as_i16", -32769, OverflowError, None),
        ("as_u64", 2**64, OverflowError, None),
        ("as_u64", -1, OverflowError, "can't convert negative int to unsigned"),
        ("as_i64", 2**63, OverflowError, None),
        ("as_optional_u32", 2**32, OverflowError, None),
        ("as_u8", 1.0, TypeError, TYPE_ERROR_INT.format("float")),
        ("as_u64", "1", TypeError, TYPE_ERROR_INT.format("str")),
        ("as_optional_u32", "x", TypeError, TYPE_ERROR_INT.format("str")),
        ("as_float", "1", TypeError, "argument 'value': must be real number, not str"),
        ("as_float", None, TypeError, "argument 'value': must be real number, not NoneType"),
        ("as_str", b"x", TypeError, "argument 'value': must be str, not bytes"),
        ("as_str", None, TypeError, "argument 'value': must be str, not NoneType"),
        ("as_bytes", bytearray(b"x"), TypeError, "argument 'value': must be bytes, not bytearray"),
        ("as_bytes", "x", TypeError, "argument 'value': must be bytes, not str"),
        ("as_str", "\ud800", UnicodeEncodeError, None),
    ],
)
def test_extractors_refuse(kit, method, value, error, message):
    with pytest.raises(error) as raised:
        getattr(kit, method)(value)
    assert type(raised.value) is error
    if message is not None:
        assert str(raised.value) == message


def test_bytes_subclass_is_accepted(kit):
    class Sub(bytes):
        pass

    assert kit.as_bytes(Sub(b"ab")) == b"ab"


def test_optional_and_default_when_omitted(kit):
    assert kit.as_optional_u32() is None
    assert kit.with_default() == 120.0
    assert kit.with_default(1.5) == 1.5
    assert kit.with_default(timeout=2) == 2.0


def test_instances_with_native_state(probe):
    first = probe.make("one")
    second = probe.make(label="two")
    assert type(first) is probe
    assert first.label() == "one"
    assert second.describe("#") == "#two"
    assert second.describe(prefix="") == "two"
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'prefix'"):
        first.describe()
    with pytest.raises(TypeError):
        probe.label(object())
    with pytest.raises(TypeError):
        probe()
    with pytest.raises(AttributeError):
        first.extra = 1
