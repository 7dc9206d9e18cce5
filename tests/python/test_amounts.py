"""The amount rule between VELN and shannons, through the client's static methods."""

import math

import pytest

import veln_sdk
VelnClient = veln_sdk.VelnClient

MAX_U64 = 2**64 - 1


class Indexable:
    def __index__(self):
        return 3


class Floatable:
    def __float__(self):
        return 0.25


@pytest.mark.parametrize(
    "veln,shannons",
    [
        (0.5, 500_000_000),
        (1, 1_000_000_000),
        (1e10, 10**19),
        (2e10, MAX_U64),
        (1e30, MAX_U64),
        (math.inf, MAX_U64),
        (-1.0, 0),
        (-3.0, 0),
        (math.nan, 0),
        (1.9999999999e-9, 1),  # truncated toward zero
        (0.0, 0),
        (Indexable(), 3_000_000_000),
        (Floatable(), 250_000_000),
    ],
)
def test_to_shannons(veln, shannons):
    result = VelnClient.to_shannons(veln)
    assert type(result) is int
    assert result == shannons


def test_to_shannons_by_keyword():
    assert VelnClient.to_shannons(veln=2) == 2_000_000_000


@pytest.mark.parametrize("value", ["1", None, b"1"])
def test_to_shannons_refuses_non_numbers_naming_the_argument(value):
    with pytest.raises(TypeError, match=r"^argument 'veln': "):
        VelnClient.to_shannons(value)


@pytest.mark.parametrize(
    "shannons,veln",
    [(1_500_000_000, 1.5), (0, 0.0), (MAX_U64, MAX_U64 / 1e9), (True, 1e-9), (Indexable(), 3e-9)],
)
def test_to_veln(shannons, veln):
    result = VelnClient.to_veln(shannons)
    assert type(result) is float
    assert result == veln


@pytest.mark.parametrize("value", [-1, 2**64])
def test_to_veln_out_of_range_is_overflow(value):
    with pytest.raises(OverflowError):
        VelnClient.to_veln(value)


def test_to_veln_refuses_a_float():
    with pytest.raises(TypeError) as raised:
        VelnClient.to_veln(1.0)
    assert str(raised.value) == (
        "argument 'shannons': 'float' object cannot be interpreted as an integer"
    )


@pytest.mark.parametrize(
    "call,message",
    [
        (lambda: VelnClient.to_veln(), r"missing 1 required positional argument: 'shannons'"),
        (lambda: VelnClient.to_veln(1, 2), r"takes 1 positional argument but 2 were given"),
        (lambda: VelnClient.to_veln(amount=1), r"unexpected keyword argument 'amount'"),
        (lambda: VelnClient.to_veln(1, shannons=1), r"multiple values for argument 'shannons'"),
    ],
)
def test_static_method_binding_errors(call, message):
    with pytest.raises(TypeError, match=message):
        call()
