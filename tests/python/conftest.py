"""Shared pytest configuration for the end-to-end tests of the extension module."""

import importlib
import logging
import pathlib
import sys

import pytest

# Imported here, before any test is collected, so that a module that cannot be imported fails the
# whole run instead of letting tests skip.
import veln_sdk


@pytest.fixture(scope="session")
def testkit():
    """The test-only extension module, built next to the in-place build of veln_sdk."""
    build = pathlib.Path(veln_sdk.__file__).resolve().parent.parent
    kit_dir = build / "tests" / "python"
    if not any(kit_dir.glob("veln_sdk_testkit*")):
        pytest.fail(f"veln_sdk_testkit is not built in {kit_dir} (an in-place test build has it)")
    sys.path.insert(0, str(kit_dir))
    return importlib.import_module("veln_sdk_testkit")


class _Collect(logging.Handler):
    def __init__(self):
        super().__init__()
        self.records = []

    def emit(self, record):
        self.records.append(record)


@pytest.fixture
def veln_log():
    """The records the library logs during the test (logger "veln_sdk" and below, from INFO)."""
    handler, logger = _Collect(), logging.getLogger("veln_sdk")
    logger.addHandler(handler)
    logger.setLevel(logging.INFO)
    yield handler.records
    logger.removeHandler(handler)
    logger.setLevel(logging.NOTSET)
