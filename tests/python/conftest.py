"""Shared pytest configuration for the end-to-end tests of the extension module: the test-only
modules, the library's log records, and the node fixtures of the modules whose `net` fixture runs
a local network with a `node` channel to it."""

import logging

import pytest

# Imported here, before any test is collected, so that a module that cannot be imported fails the
# whole run instead of letting tests skip.
import veln_sdk  # noqa: F401

import testmods
from node_proxy import NodeProxy


@pytest.fixture(scope="session")
def testkit():
    """The test-only module that exposes the binding kit and the conversions."""
    return testmods.load("veln_sdk_testkit")


@pytest.fixture(scope="session")
def bridge():
    """Small operations on the runtime, returned through the asyncio bridge."""
    return testmods.load("veln_sdk_bridge_testmod").Bridge


@pytest.fixture(scope="session")
def tx():
    """The argument readers of the transaction methods."""
    return testmods.load("veln_sdk_txargs_testmod").TxArgs


@pytest.fixture(scope="session")
def fetches():
    """The proxy fetch operations over the test's own validators."""
    return testmods.load("veln_sdk_proxy_testmod").ProxyFetches


class _Collect(logging.Handler):
    def __init__(self):
        super().__init__()
        self.records = []

    def emit(self, record):
        self.records.append(record)


@pytest.fixture
def log_records():
    """log_records(name): the list that receives, for the rest of the test, the records the logger
    `name` and those below it log from INFO."""
    attached = []

    def collect(name):
        handler, logger = _Collect(), logging.getLogger(name)
        attached.append((logger, handler, logger.level))
        logger.addHandler(handler)
        logger.setLevel(logging.INFO)
        return handler.records

    yield collect
    for logger, handler, level in reversed(attached):
        logger.removeHandler(handler)
        logger.setLevel(level)


@pytest.fixture
def veln_log(log_records):
    """The records the library logs during the test (logger "veln_sdk" and below, from INFO)."""
    return log_records("veln_sdk")


@pytest.fixture
def node(net):
    """The module's channel to its network's node; the network's faults are reset after the test."""
    yield net.node
    net.reset_faults()


@pytest.fixture
def proxy(net):
    """A recording proxy in front of the module's network's node."""
    p = NodeProxy(net.ports["node"])
    yield p
    p.close()
