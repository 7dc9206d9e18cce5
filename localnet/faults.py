"""Switches that make the node misbehave on purpose, so that clients' error paths can be tested."""
import threading

import grpc


class Faults:
    """Set through the control service; every switch is off after start-up.

    - lock conflicts: a coin ID with a count; that many executions paying gas with the coin are
      refused with a lock-conflict status naming it.
    - missing checkpoints: executed transactions are never put into a checkpoint.
    - late checkpoints: seconds after its execution that a transaction's checkpoint is made (0:
      at once), so that it reaches subscribers after the execution reply.
    - closed checkpoint streams: a subscription ends (with OK) where it would send its next
      checkpoint.
    - malformed replies: method names ("GetObject", ...) whose replies are bytes that do not decode.
    - error statuses: method name -> (code, message, details); the method fails with that status,
      the details travelling as a google.rpc.Status in the binary status details.
    - empty replies: method names whose replies are zero bytes (every field at its default).
    - oversized replies: method name -> a size in bytes; the reply is padded with an unknown field
      to exactly that size.
    - slow replies: method name -> seconds the reply is held back (a caller that leaves ends it).
    - replies without a message: method names whose calls the node's public front ends with status
      OK before any reply message.
    - hang-ups: method names whose calls make the node's public front drop the caller's connection
      without an answer, as a node that stops in the middle of a call.
    """

    def __init__(self):
        self._lock = threading.Lock()
        self._clear()

    def _clear(self):
        self.lock_conflicts = {}
        self.missing_checkpoints = False
        self.late_checkpoints = 0.0
        self.close_checkpoint_streams = False
        self.malformed = set()
        self.errors = {}
        self.empty = set()
        self.oversized = {}
        self.delays = {}
        self.hang_ups = set()
        self.no_message = set()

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

    def is_empty(self, method):
        with self._lock:
            return method in self.empty

    def oversized_to(self, method):
        with self._lock:
            return self.oversized.get(method)

    def delay_of(self, method):
        with self._lock:
            return self.delays.get(method, 0)

    def hangs_up(self, method):
        with self._lock:
            return method in self.hang_ups

    def sends_no_message(self, method):
        with self._lock:
            return method in self.no_message

    def configure(self, config, parse_id, build_details):
        """Applies a JSON-like config; keys that are absent keep their switch as it is."""
        with self._lock:
            if config.get("reset"):
                self._clear()
            for coin, count in config.get("lock_conflicts", {}).items():
                self.lock_conflicts[parse_id(coin)] = int(count)
            if "missing_checkpoints" in config:
                self.missing_checkpoints = bool(config["missing_checkpoints"])
            if "late_checkpoints" in config:
                self.late_checkpoints = float(config["late_checkpoints"])
            if "close_checkpoint_streams" in config:
                self.close_checkpoint_streams = bool(config["close_checkpoint_streams"])
            if "malformed" in config:
                self.malformed = set(config["malformed"])
            if "empty" in config:
                self.empty = set(config["empty"])
            if "hang_ups" in config:
                self.hang_ups = set(config["hang_ups"])
            if "no_message" in config:
                self.no_message = set(config["no_message"])
            for method, size in config.get("oversized", {}).items():
                if size is None:
                    self.oversized.pop(method, None)
                else:
                    self.oversized[method] = int(size)
            for method, seconds in config.get("delays", {}).items():
                if seconds is None:
                    self.delays.pop(method, None)
                else:
                    self.delays[method] = float(seconds)
            for method, err in config.get("errors", {}).items():
                if err is None:
                    self.errors.pop(method, None)
                    continue
                code = grpc.StatusCode[err["code"]]
                self.errors[method] = (code, err.get("message", ""), build_details(err.get("details", [])))
