"""Starts the local network in a subprocess for tests and stops it again.

    with LocalNetProcess() as net:          # free ports
        net.node_url                        # "http://127.0.0.1:PORT"
        net.set_faults(missing_checkpoints=True)
        net.put_blob("/model/0x...", b"...")

`LocalNetProcess(preset=True)` uses the localnet chain preset's ports instead.
"""
import json
import os
import queue
import subprocess
import threading
from pathlib import Path

import grpc

PYTHON = "/usr/bin/python3"
_ROOT = Path(__file__).resolve().parent.parent
START_TIMEOUT = 30


class LocalNetError(RuntimeError):
    pass


class LocalNetProcess:
    def __init__(self, preset=False):
        self.preset = preset
        self.process = None
        self.ports = None
        self._stderr = []

    # -- lifecycle -----------------------------------------------------------------------
    def start(self):
        cmd = [PYTHON, "-m", "localnet"] + ([] if self.preset else ["--free-ports"])
        env = dict(os.environ, PYTHONPATH=str(_ROOT) + os.pathsep + os.environ.get("PYTHONPATH", ""))
        self.process = subprocess.Popen(cmd, cwd=_ROOT, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        lines = queue.Queue()
        threading.Thread(target=lambda: lines.put(self.process.stdout.readline()), daemon=True).start()
        threading.Thread(target=self._drain_stderr, daemon=True).start()
        try:
            line = lines.get(timeout=START_TIMEOUT)
        except queue.Empty:
            self.stop()
            raise LocalNetError("localnet did not report its ports in time") from None
        if not line:
            self.process.wait(timeout=10)
            raise LocalNetError(f"localnet exited with {self.process.returncode}: {''.join(self._stderr)}")
        self.ports = json.loads(line)
        return self

    def _drain_stderr(self):
        for line in self.process.stderr:
            self._stderr.append(line)

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # -- addresses -----------------------------------------------------------------------
    def url(self, service):
        return f"http://127.0.0.1:{self.ports[service]}"

    @property
    def node_url(self):
        return self.url("node")

    @property
    def faucet_url(self):
        return self.url("faucet")

    @property
    def scoring_url(self):
        return self.url("scoring")

    @property
    def admin_url(self):
        return self.url("admin")

    # -- control -------------------------------------------------------------------------
    def _control(self, method, config):
        with grpc.insecure_channel(f"127.0.0.1:{self.ports['admin']}") as channel:
            call = channel.unary_unary(f"/localnet.Control/{method}")
            return json.loads(call(json.dumps(config).encode(), timeout=10))

    def set_faults(self, **config):
        """Fault switches (see localnet.faults.Faults): lock_conflicts={"0x..": n},
        missing_checkpoints=bool, late_checkpoints=seconds, close_checkpoint_streams=bool, malformed=["GetObject", ...],
        errors={"GetObject": {"code": "UNAVAILABLE", "message": "...", "details": [...]}} (None clears one),
        empty=["GetEpoch", ...], oversized={"GetEpoch": 4194305} (None clears one),
        delays={"GetEpoch": 2.5} (None clears one), hang_ups=["GetEpoch", ...], no_message=["GetEpoch", ...],
        reset=True clears everything first."""
        self._control("SetFaults", config)

    def reset_faults(self):
        self._control("SetFaults", {"reset": True})

    def put_blob(self, path, data):
        """Serves `data` at the proxy path "/model/0x..." or "/data/0x..." on the node's port."""
        self._control("PutBlob", {"path": path, "hex": bytes(data).hex()})

    def seed_owned_coins(self, owner, count):
        """Gives `owner` ("0x...") `count` more coins that only its listing shows, cheaply enough for
        hundreds of thousands; returns how many such coins it holds now."""
        return self._control("SeedOwnedCoins", {"owner": owner, "count": count})["held"]
