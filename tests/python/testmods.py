"""The test-only extension modules, built into the test build next to the in-place build of
veln_sdk: veln_sdk_testkit in tests/python/, each veln_sdk_<x>_testmod in its own folder."""

import importlib
import os
import pathlib
import sys

import pytest

import veln_sdk

_BUILT = pathlib.Path(veln_sdk.__file__).resolve().parent.parent / "tests" / "python"


def folder(name):
    """The folder that holds the module `name`; the test fails when the module is not built."""
    built = _BUILT if name == "veln_sdk_testkit" else _BUILT / name.removeprefix("veln_sdk_")
    if not any(built.glob(f"{name}*")):
        pytest.fail(f"{name} is not built in {built} (an in-place test build has it)")
    return built


def load(name):
    """The module `name`, imported from its folder."""
    sys.path.insert(0, str(folder(name)))
    return importlib.import_module(name)


def python_path(name):
    """A PYTHONPATH for a child interpreter that imports the module `name` and veln_sdk."""
    return os.pathsep.join([str(folder(name)), os.environ.get("PYTHONPATH", "")])
