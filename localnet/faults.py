"""Switches that make the node misbehave on purpose, so that clients' error paths can be tested."""
import threading

import grpc


class Faults:
    """Set through the control service; every switch is off after start-up.

    - lock conflicts: a coin ID with a count; that many executions paying gas with the coin are
      refused with a lock-conflict status naming it.
    - missing checkpoints: executed transactions are never put into a checkpoint.
    - closed checkpoint streams: a subscription ends (with OK) where it would send its next
      checkpoint.
    - malformed replies: method names ("GetObject", ...) whose replies are bytes that do not decode.
    - error statuses: method name -> (code, message, details); the method fails with that status,
      the details travelling as a google.rpc.Status in the binary status details.
    """

    def __init__(self):
        self._lock = threading.Lock()
        self._clear()

    def _clear(self):
        self.lock_conflicts = {}
        self.missing_checkpoints = False
        self.close_checkpoint_streams = False
        self.malformed = set()
        self.errors = {}

    def take_lock_conflict(self, coin_id):
        with self._lock:
            left = self.lock_conflicts.get(coin_id, 0)
            if left <= 0:
                return False
            self.lock_conflicts[coin_id] = left - 1
            return True

    def error_for(self, method):
        with self._lock:
            return self.errors.get(method)

    def is_malformed(self, method):
        with self._lock:
            return method in self.malformed

    def configure(self, config, parse_id, build_details):
        """Applies a JSON-like config; keys that are absent keep their switch as it is."""
        with self._lock:
            if config.get("reset"):
                self._clear()
            for coin, count in config.get("lock_conflicts", {}).items():
                self.lock_conflicts[parse_id(coin)] = int(count)
            if "missing_checkpoints" in config:
                self.missing_checkpoints = bool(config["missing_checkpoints"])
            if "close_checkpoint_streams" in config:
                self.close_checkpoint_streams = bool(config["close_checkpoint_streams"])
            if "malformed" in config:
                self.malformed = set(config["malformed"])
            for method, err in config.get("errors", {}).items():
                if err is None:
                    self.errors.pop(method, None)
                    continue
                code = grpc.StatusCode[err["code"]]
                self.errors[method] = (code, err.get("message", ""), build_details(err.get("details", [])))
