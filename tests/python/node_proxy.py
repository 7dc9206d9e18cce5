"""A recording gRPC proxy in front of the local network's node, for the client tests: it forwards
every unary call unchanged, logs when each call started and ended and whether the caller cancelled
it, and can hold calls of chosen methods for a while first (so that an overlap or a cancellation
becomes visible)."""

import threading
import time
from concurrent import futures

import grpc


class Call:
    def __init__(self, method):
        self.method = method
        self.started = time.monotonic()
        self.ended = None
        self.cancelled = False
        self.request = None  # the request message's bytes, as the client sent them


class NodeProxy:
    def __init__(self, node_port):
        self._upstream = grpc.insecure_channel(f"127.0.0.1:{node_port}")
        self._lock = threading.Lock()
        self.calls = []
        self.delays = {}  # method name ("GetEpoch") -> seconds held before forwarding
        self.in_flight = 0
        self.most_in_flight = 0  # the most calls in progress at one time
        self._server = grpc.server(futures.ThreadPoolExecutor(max_workers=32))
        self._server.add_generic_rpc_handlers([_Handler(self)])
        self.port = self._server.add_insecure_port("127.0.0.1:0")
        self._server.start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}"

    def close(self):
        self._server.stop(grace=None)
        self._upstream.close()

    def named(self, method):
        with self._lock:
            return [c for c in self.calls if c.method == method]

    def clear(self):
        with self._lock:
            self.calls = []
            self.most_in_flight = 0
        self.delays = {}

    def _forward(self, path, request, context):
        call = Call(path.rsplit("/", 1)[-1])
        call.request = request
        context.add_callback(lambda: setattr(call, "cancelled", call.ended is None))
        with self._lock:
            self.calls.append(call)
            self.in_flight += 1
            self.most_in_flight = max(self.most_in_flight, self.in_flight)
        try:
            held = self.delays.get(call.method, 0)
            deadline = time.monotonic() + held
            while time.monotonic() < deadline and context.is_active():
                time.sleep(0.01)
            if not context.is_active():
                context.abort(grpc.StatusCode.CANCELLED, "cancelled by the client")
            forward = self._upstream.unary_unary(path)
            try:
                reply, upstream = forward.with_call(request, timeout=30)
            except grpc.RpcError as error:
                context.abort(error.code(), error.details())
            context.set_trailing_metadata(upstream.trailing_metadata() or ())
            return reply
        finally:
            call.ended = time.monotonic()
            with self._lock:
                self.in_flight -= 1


class _Handler(grpc.GenericRpcHandler):
    def __init__(self, proxy):
        self._proxy = proxy

    def service(self, details):
        path = details.method
        return grpc.unary_unary_rpc_method_handler(
            lambda request, context: self._proxy._forward(path, request, context))
