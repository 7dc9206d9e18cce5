"""Shared pytest configuration for the end-to-end tests of the extension module."""

import importlib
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
