"""Fixtures: one local network per test module and a node client per test."""
import pytest

from localnet_helpers import Node
from localnet.testing import LocalNetProcess


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        yield running


@pytest.fixture
def node(net):
    n = Node(net.ports["node"])
    yield n
    n.channel.close()
    net.reset_faults()
