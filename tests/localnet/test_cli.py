"""The command line: port choice, the JSON line of ports, errors."""
import socket
import subprocess
from pathlib import Path

import pytest

from localnet.testing import PYTHON, LocalNetProcess

ROOT = Path(__file__).resolve().parents[2]


def _run(*args, timeout=20):
    return subprocess.run([PYTHON, "-m", "localnet", *args], cwd=ROOT, capture_output=True, text=True,
                          timeout=timeout, stdin=subprocess.DEVNULL)


@pytest.mark.parametrize("ports", ["1,2,3", "a,b,c,d", "1,2,3,70000"])
def test_bad_port_lists_are_refused(ports):
    result = _run("--ports", ports)
    assert result.returncode == 2 and "--ports" in result.stderr


def test_port_in_use_is_reported():
    with socket.socket() as busy:
        busy.bind(("127.0.0.1", 0))
        busy.listen()
        port = busy.getsockname()[1]
        result = _run("--ports", f"{port},0,0,0")
    assert result.returncode == 1 and result.stderr.startswith("localnet: ")
    assert result.stdout == ""


def test_a_second_network_on_the_same_ports_fails():
    with LocalNetProcess() as first:
        p = first.ports
        result = _run("--ports", f"0,{p['faucet']},0,0")
        assert result.returncode == 1 and str(p["faucet"]) in result.stderr


def test_free_ports_are_printed_as_one_json_line():
    with LocalNetProcess() as net:
        assert set(net.ports) == {"node", "faucet", "scoring", "admin"}
        assert len(set(net.ports.values())) == 4 and all(p > 0 for p in net.ports.values())
        with socket.create_connection(("127.0.0.1", net.ports["node"]), timeout=5):
            pass
    assert net.process.returncode == 0  # stopped cleanly by SIGTERM
