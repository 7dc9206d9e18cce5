"""The asyncio bridge, through the test-only module veln_sdk_bridge_testmod: results and failures
reach the loop thread in the caller's context, cancellation reaches the operation, a call without
a running loop fails at once, and an interpreter that exits with work in flight exits cleanly."""

import asyncio
import contextvars
import gc
import os
import subprocess
import sys
import threading
import tracemalloc

import pytest

import testmods

REQUEST = contextvars.ContextVar("request")


@pytest.mark.asyncio
async def test_result_and_failure_arrive_on_the_loop_thread_in_the_callers_context(bridge):
    loop_thread = threading.get_ident()
    seen = []

    def on_done(future):
        seen.append((threading.get_ident(), REQUEST.get(None)))

    REQUEST.set("first")
    resolved = bridge.resolve(42)
    failed = bridge.fail("it broke")
    REQUEST.set("later")  # the futures keep the context of the call
    assert isinstance(resolved, asyncio.Future)
    resolved.add_done_callback(on_done)
    assert await resolved == 42
    with pytest.raises(RuntimeError, match="^it broke$"):
        await failed
    assert REQUEST.get() == "later"
    assert seen == [(loop_thread, "later")]  # callbacks added by the caller run in its context


@pytest.mark.asyncio
async def test_completion_is_scheduled_in_the_copied_context(bridge):
    loop = asyncio.get_running_loop()
    scheduled = []
    original = loop.call_soon_threadsafe

    def recording(callback, *args, context=None):
        scheduled.append((context.get(REQUEST, None), context is contextvars.copy_context()))
        return original(callback, *args, context=context)

    loop.call_soon_threadsafe = recording
    try:
        REQUEST.set("at call")
        future = bridge.resolve(7)
        REQUEST.set("after call")
        assert await future == 7
    finally:
        del loop.call_soon_threadsafe
    assert scheduled == [("at call", False)]


@pytest.mark.asyncio
async def test_cancelled_awaitable_delivers_nothing_and_the_operation_sees_it(bridge):
    future = bridge.observe_cancel()
    await asyncio.sleep(0.05)
    assert not bridge.cancel_observed()
    future.cancel()
    with pytest.raises(asyncio.CancelledError):
        await future
    for _ in range(200):
        if bridge.cancel_observed():
            break
        await asyncio.sleep(0.01)
    assert bridge.cancel_observed()
    assert future.cancelled()


@pytest.mark.asyncio
async def test_cancelled_result_is_dropped(bridge, monkeypatch):
    # Cancelled while the result is on its way: a result handed to a cancelled future would fail
    # in the loop's callback or be reported as unraisable; neither may happen.
    errors = []
    unraisable = []
    asyncio.get_running_loop().set_exception_handler(lambda loop, ctx: errors.append(ctx))
    monkeypatch.setattr(sys, "unraisablehook", unraisable.append)
    futures = [bridge.resolve(i) for i in range(50)]
    for future in futures:
        future.cancel()
    await asyncio.sleep(0.2)  # the operations' 5 ms sleeps end and their completions arrive
    assert await bridge.resolve(51) == 51  # and the bridge keeps delivering
    assert errors == []
    assert unraisable == []


@pytest.mark.parametrize("call", [
    lambda b: b.resolve(1),
    lambda b: b.fail("x"),
    lambda b: b.sleep(0.0),
])
def test_without_running_loop_raises_at_once(bridge, call):
    with pytest.raises(RuntimeError, match="no running event loop"):
        call(bridge)


def test_bad_argument_raises_before_the_loop_is_consulted(bridge):
    with pytest.raises(TypeError):
        bridge.resolve("not a number")


@pytest.mark.asyncio
async def test_many_concurrent_awaitables_all_complete(bridge):
    results = await asyncio.gather(*(bridge.resolve(i) for i in range(1000)))
    assert results == list(range(1000))


def test_thread_states_of_ended_threads_are_deleted(bridge):
    held = bridge.thread_states_after_threads(0)
    assert bridge.thread_states_after_threads(8) <= held


@pytest.mark.asyncio
async def test_no_reference_leaks(bridge):
    async def round_trip():
        for _ in range(300):
            assert await bridge.resolve(5) == 5
            with pytest.raises(RuntimeError):
                await bridge.fail("leak check")
            cancelled = bridge.sleep(10.0)
            cancelled.cancel()

    await round_trip()  # warm up caches and the runtime
    await asyncio.sleep(0.1)
    gc.collect()
    tracemalloc.start()
    objects = len(gc.get_objects())
    await round_trip()
    await asyncio.sleep(0.1)
    gc.collect()
    grown, _ = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    assert len(gc.get_objects()) - objects < 50
    assert grown < 64 * 1024


def _run_script(body):
    env = dict(os.environ, PYTHONPATH=testmods.python_path("veln_sdk_bridge_testmod"))
    return subprocess.run([sys.executable, "-c", body], env=env, capture_output=True, text=True,
                          timeout=60)


def test_a_burst_of_results_is_delivered_without_a_thread_each():
    # In a fresh interpreter: threads that earlier tests started would be there to take the burst.
    body = (
        "import asyncio, os, threading, veln_sdk_bridge_testmod as m\n"
        "def threads():\n"
        "    return len(os.listdir('/proc/self/task'))\n"
        "async def main():\n"
        "    await asyncio.gather(*(m.Bridge.resolve(i) for i in range(10)))\n"
        "    before, counts, stop = threads(), [], threading.Event()\n"
        "    def sample():\n"
        "        while not stop.wait(0.0005):\n"
        "            counts.append(threads())\n"
        "    sampler = threading.Thread(target=sample)\n"
        "    sampler.start()\n"
        "    results = await asyncio.gather(*(m.Bridge.resolve(i) for i in range(3000)))\n"
        "    stop.set()\n"
        "    sampler.join()\n"
        "    assert results == list(range(3000))\n"
        "    # The sampler, and at most one more thread delivering.\n"
        "    assert max(counts) <= before + 2, (before, max(counts))\n"
        "asyncio.run(main())\n"
    )
    done = _run_script(body)
    assert done.returncode == 0, done.stderr


def test_exit_with_operation_in_flight_is_clean():
    # The sleep's result arrives after its loop closed; the script waits until it has been
    # reported (however long the machine takes), then exits with observe_cancel still pending.
    body = (
        "import asyncio, sys, threading, veln_sdk_bridge_testmod as m\n"
        "reported = threading.Event()\n"
        "def hook(unraisable, original=sys.unraisablehook):\n"
        "    original(unraisable)\n"
        "    reported.set()\n"
        "sys.unraisablehook = hook\n"
        "async def main():\n"
        "    m.Bridge.sleep(0.3)\n"
        "    m.Bridge.observe_cancel()\n"
        "    await asyncio.sleep(0.01)\n"
        "asyncio.run(main())\n"
        "assert reported.wait(50), 'the late result was never reported'\n"
    )
    done = _run_script(body)
    assert done.returncode == 0, done.stderr
    assert "Exception ignored" in done.stderr  # the late result is reported, not delivered


def test_exit_while_results_are_arriving_is_clean():
    body = (
        "import asyncio, veln_sdk_bridge_testmod as m\n"
        "loop = asyncio.new_event_loop()\n"
        "async def start():\n"
        "    return [m.Bridge.sleep(0.001 * (i % 50)) for i in range(500)]\n"
        "loop.run_until_complete(start())\n"
    )
    for _ in range(5):
        done = _run_script(body)
        assert done.returncode == 0, done.stderr
