"""fetch_model and fetch_submission_data through the local network's HTTP/2 proxy on the node
port, and the same operations over validators the test describes (the test-only module): a 404,
a proxy that never answers (with a shortened time-out), two validators where one fails, the ID
texts, the log lines of each attempt, and cancellation: a cancelled fetch hangs up on its validator,
also when the interpreter exits with the fetch in flight."""

import asyncio
import contextlib
import logging
import os
import socket
import subprocess
import sys
import threading
from pathlib import Path

import pytest

import testmods
import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))

from localnet.testing import LocalNetProcess  # noqa: E402

VelnClient = veln_sdk.VelnClient
ZERO_KEY = "k#" + "0" * 192


def full_id(text):
    return "0x" + text[2:].lower().rjust(64, "0")


@pytest.fixture(scope="module")
def net():
    with LocalNetProcess() as running:
        yield running


class Listener:
    """A TCP port that counts the connections it accepts and either closes each at once or holds
    it open without ever answering. A held connection is read until the client hangs up, which
    sets `hung_up`."""

    def __init__(self, hold):
        self.accepted = 0
        self.hung_up = threading.Event()
        self._held = []
        self._sock = socket.create_server(("127.0.0.1", 0))
        self.url = f"http://127.0.0.1:{self._sock.getsockname()[1]}"
        self._hold = hold
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        with contextlib.suppress(OSError):
            while True:
                conn, _ = self._sock.accept()
                self.accepted += 1
                if self._hold:
                    self._held.append(conn)
                    threading.Thread(target=self._drain, args=(conn,), daemon=True).start()
                else:
                    conn.close()

    def _drain(self, conn):
        with contextlib.suppress(OSError):
            while conn.recv(65536):
                pass
        self.hung_up.set()

    async def wait_accepted(self, count=1, limit=10.0):
        """Whether `count` connections arrived within `limit` seconds."""
        for _ in range(int(limit / 0.01)):
            if self.accepted >= count:
                return True
            await asyncio.sleep(0.01)
        return self.accepted >= count

    def close(self):
        self._sock.close()
        for conn in self._held:
            conn.close()


@pytest.fixture
def closing():
    listener = Listener(hold=False)
    yield listener
    listener.close()


@pytest.fixture
def silent():
    listener = Listener(hold=True)
    yield listener
    listener.close()


@pytest.fixture
def proxy_log(log_records):
    return log_records("veln_sdk.sdk.proxy_client")


@pytest.mark.asyncio
@pytest.mark.parametrize("method,kind,id_text,blob", [
    ("fetch_model", "model", "0x2", b"weights" * 1000),
    ("fetch_model", "model", "0x" + "AB" * 32, b"\x00\x01"),
    ("fetch_submission_data", "data", "0x" + "cd" * 32, bytes(range(256)) * 64),
    ("fetch_submission_data", "data", "0x7", b""),
])
async def test_fetches_through_the_node_port(net, proxy_log, method, kind, id_text, blob):
    net.put_blob(f"/{kind}/{full_id(id_text)}", blob)
    client = await VelnClient(net.node_url)
    fetched = await getattr(client, method)(id_text)
    assert type(fetched) is bytes and fetched == blob
    assert [(r.levelno, r.getMessage()) for r in proxy_log] == [
        (logging.INFO, f"Successfully fetched {len(blob)} bytes from validator {ZERO_KEY}")]


@pytest.mark.asyncio
@pytest.mark.parametrize("method,kind", [("fetch_model", "model"), ("fetch_submission_data", "data")])
async def test_a_missing_blob_is_a_404_of_the_one_validator(net, proxy_log, method, kind):
    client = await VelnClient(net.node_url)
    missing = "0x" + "ee" * 32
    with pytest.raises(RuntimeError) as raised:
        await getattr(client, method)(missing)
    assert str(raised.value) == (f"All 1 validators failed, last error: Validator returned error 404: "
                                 f"no blob at /{kind}/{missing}\n")
    [warn] = proxy_log
    assert warn.levelno == logging.WARNING
    assert warn.getMessage() == f"Failed to fetch from validator {ZERO_KEY}: Validator returned error 404: " \
                                f"no blob at /{kind}/{missing}\n"


@pytest.mark.asyncio
@pytest.mark.parametrize("id_text,text", [
    ("abc", "ObjectID hex literal must start with 0x"),
    ("", "ObjectID hex literal must start with 0x"),
    ("0x" + "1" * 65, None),
    ("0xzz", None),
])
@pytest.mark.parametrize("method", ["fetch_model", "fetch_submission_data"])
async def test_an_id_that_does_not_parse_raises_at_the_await_and_fetches_nothing(fetches, closing, method,
                                                                                  id_text, text):
    pending = getattr(fetches, method)([closing.url], id_text, 5000)
    assert isinstance(pending, asyncio.Future)
    with pytest.raises(ValueError) as raised:
        await pending
    if text is not None:
        assert str(raised.value) == text
    assert closing.accepted == 0


@pytest.mark.asyncio
async def test_the_client_methods_refuse_non_text_at_the_call(net):
    client = await VelnClient(net.node_url)
    for method in (client.fetch_model, client.fetch_submission_data):
        with pytest.raises(TypeError):
            method(2)


@pytest.mark.asyncio
async def test_a_proxy_that_never_answers_times_out(fetches, silent, proxy_log):
    with pytest.raises(RuntimeError) as raised:
        await fetches.fetch_model([silent.url], "0x1", 300)
    assert str(raised.value).startswith("All 1 validators failed, last error: Network error: "), str(raised.value)
    assert silent.accepted == 1
    [warn] = proxy_log
    assert warn.getMessage().startswith(f"Failed to fetch from validator {ZERO_KEY}: Network error: ")


@pytest.mark.asyncio
async def test_of_two_validators_the_one_that_answers_wins(net, fetches, closing, proxy_log):
    net.put_blob(f"/data/{full_id('0x9')}", b"submitted")
    tried_the_failing_one_first = False
    for _ in range(40):  # each fetch shuffles; go on until the failing validator came first
        before = closing.accepted
        proxy_log.clear()
        assert await fetches.fetch_submission_data([closing.url, net.node_url], "0x9", 5000) == b"submitted"
        warns = [r for r in proxy_log if r.levelno == logging.WARNING]
        assert len(warns) == closing.accepted - before
        if warns:
            tried_the_failing_one_first = True
            assert warns[0].getMessage().startswith(f"Failed to fetch from validator {ZERO_KEY}: Network error: ")
            assert [r.levelno for r in proxy_log] == [logging.WARNING, logging.INFO]
            break
    assert tried_the_failing_one_first


@pytest.mark.asyncio
async def test_when_every_validator_fails_the_count_and_the_last_error_are_given(fetches, closing, silent):
    with pytest.raises(RuntimeError) as raised:
        await fetches.fetch_model([closing.url, silent.url, closing.url], "0x1", 300)
    assert str(raised.value).startswith("All 3 validators failed, last error: Network error: ")


@pytest.mark.asyncio
async def test_fetches_run_side_by_side(net, fetches, silent):
    """A fetch waiting on a silent validator holds back neither another fetch nor a node query."""
    net.put_blob(f"/model/{full_id('0x5')}", b"w")
    client = await VelnClient(net.node_url)
    stuck = fetches.fetch_model([silent.url], "0x5", 60_000)
    assert await client.fetch_model("0x5") == b"w"
    assert await client.get_chain_identifier() == "localnet"
    assert not stuck.done()
    stuck.cancel()


# Far below the 30 s request time-out the cancelled fetches below are given.
HANG_UP_BOUND = 10


@pytest.mark.asyncio
@pytest.mark.parametrize("method,kind", [("fetch_model", "model"), ("fetch_submission_data", "data")])
async def test_a_cancelled_fetch_hangs_up_tries_no_other_validator_and_the_next_call_proceeds(
        net, fetches, silent, proxy_log, method, kind):
    pending = getattr(fetches, method)([silent.url, silent.url], "0x1", 30_000)
    assert await silent.wait_accepted(), "the fetch never reached the validator"
    pending.cancel()
    # The done-callback that stops the fetch runs on this loop: wait off it.
    assert await asyncio.to_thread(silent.hung_up.wait, HANG_UP_BOUND), "the request stayed open"
    net.put_blob(f"/{kind}/{full_id('0x3')}", b"next")
    assert await getattr(fetches, method)([net.node_url], "0x3", 5000) == b"next"
    assert silent.accepted == 1
    assert [r for r in proxy_log if r.levelno == logging.WARNING] == []
    assert pending.cancelled()


EXIT_SCRIPT = """
import asyncio, contextlib, sys
import veln_sdk_proxy_testmod
url, how = sys.argv[1], sys.argv[2]

async def main():
    pending = veln_sdk_proxy_testmod.ProxyFetches.fetch_model([url], "0x1", 30_000)
    await asyncio.get_running_loop().run_in_executor(None, sys.stdin.readline)
    if how == "cancelled":
        with contextlib.suppress(TimeoutError):
            await asyncio.wait_for(pending, 0.01)

asyncio.run(main())
"""


@pytest.mark.parametrize("how", ["cancelled", "left pending"])
def test_an_interpreter_that_exits_with_a_fetch_in_flight_exits_promptly(fetches, silent, how):
    child = subprocess.Popen([sys.executable, "-c", EXIT_SCRIPT, silent.url, how],
                             env=dict(os.environ, PYTHONPATH=testmods.python_path("veln_sdk_proxy_testmod")),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        assert asyncio.run(silent.wait_accepted()), "the fetch never reached the validator"
        _, stderr = child.communicate(b"go\n", timeout=HANG_UP_BOUND)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, stderr.decode()
    assert stderr == b""
    assert silent.hung_up.wait(HANG_UP_BOUND)
