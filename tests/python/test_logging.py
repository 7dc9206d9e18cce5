"""The library's log events in Python's logging, through the test-only bridge module: logger names
from targets, levels, isEnabledFor asked before a message is built, a NullHandler on first use, and
silence when the application configured no logging."""

import asyncio
import logging
import os
import subprocess
import sys
import threading

import pytest

import testmods

ERROR, WARN, INFO, DEBUG, TRACE = range(5)


@pytest.mark.asyncio
@pytest.mark.parametrize("level,target,logger,python_level", [
    (INFO, "rpc::api::client", "veln_sdk.rpc.api.client", logging.INFO),
    (WARN, "sdk", "veln_sdk.sdk", logging.WARNING),
    (ERROR, "grpc", "veln_sdk.grpc", logging.ERROR),
    (INFO, "sdk::proxy_client", "veln_sdk.sdk.proxy_client", logging.INFO),
])
async def test_events_reach_the_logger_named_after_their_target(bridge, veln_log, level, target,
                                                                logger, python_level):
    assert await bridge.log(level, target, "100% done: {x}") == 1
    [record] = veln_log
    assert (record.name, record.levelno, record.getMessage()) == (logger, python_level,
                                                                  "100% done: {x}")


@pytest.mark.asyncio
async def test_disabled_levels_build_no_message(bridge, veln_log):
    assert await bridge.log(DEBUG, "rpc::api::client", "hidden") == 0
    assert await bridge.log(TRACE, "sdk", "hidden") == 0
    logging.getLogger("veln_sdk.rpc").setLevel(logging.WARNING)
    try:
        assert await bridge.log(INFO, "rpc::api::client", "hidden") == 0
        assert await bridge.log(INFO, "sdk", "shown") == 1
    finally:
        logging.getLogger("veln_sdk.rpc").setLevel(logging.NOTSET)
    assert [r.getMessage() for r in veln_log] == ["shown"]


def _run(body):
    env = dict(os.environ, PYTHONPATH=testmods.python_path("veln_sdk_bridge_testmod"))
    return subprocess.run([sys.executable, "-c", body], env=env, capture_output=True, text=True,
                          timeout=60)


@pytest.mark.asyncio
async def test_a_runtime_thread_keeps_its_python_thread_state_from_event_to_event(bridge, veln_log):
    # A handler's thread-local data lives in the thread state of the thread that emits.
    local, seen = threading.local(), {}

    class Count(logging.Handler):
        def emit(self, record):
            local.count = getattr(local, "count", 0) + 1
            seen.setdefault(threading.get_ident(), []).append(local.count)

    handler = Count()
    logging.getLogger("veln_sdk").addHandler(handler)
    try:
        for _ in range(100):
            assert await bridge.log(INFO, "sdk", "counted") == 1
    finally:
        logging.getLogger("veln_sdk").removeHandler(handler)
    assert threading.get_ident() not in seen and sum(map(len, seen.values())) == 100
    assert any(len(counts) > 1 for counts in seen.values())
    assert all(counts == list(range(1, len(counts) + 1)) for counts in seen.values())


def test_without_configuration_nothing_is_printed_and_import_adds_no_handler():
    done = _run(
        "import asyncio, logging, veln_sdk, veln_sdk_bridge_testmod as m\n"
        "assert logging.getLogger('veln_sdk').handlers == []\n"
        "async def main():\n"
        "    assert await m.Bridge.log(0, 'sdk', 'an error nobody configured') == 1\n"
        "    assert await m.Bridge.log(1, 'sdk', 'a warning nobody configured') == 1\n"
        "asyncio.run(main())\n"
        "handlers = logging.getLogger('veln_sdk').handlers\n"
        "assert [type(h) for h in handlers] == [logging.NullHandler], handlers\n"
    )
    assert done.returncode == 0, done.stderr
    assert done.stdout == "" and done.stderr == ""


def test_configured_logging_prints_the_events():
    done = _run(
        "import asyncio, logging, veln_sdk_bridge_testmod as m\n"
        "logging.basicConfig(level=logging.INFO, format='%(name)s %(levelname)s %(message)s')\n"
        "async def main():\n"
        "    await m.Bridge.log(2, 'rpc::api::client', 'listed 0x1')\n"
        "asyncio.run(main())\n"
    )
    assert done.returncode == 0, done.stderr
    assert done.stderr == "veln_sdk.rpc.api.client INFO listed 0x1\n"
