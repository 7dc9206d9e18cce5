"""The node's public HTTP/2 front: validator-proxy GETs answered here, gRPC relayed to the node.

Clients reach one address for both: the library's proxy list is the node URL. Each HTTP/2 stream
is routed on its own: a request whose content type is application/grpc is relayed, message by
message, to the node services on an internal loopback port (status, details and metadata kept);
a GET of "/model/{id}" or "/data/{id}" is answered from the blob store.
"""
import asyncio
import base64
import re
import threading
import urllib.parse

import grpc
import h2.config
import h2.connection
import h2.errors
import h2.events
import h2.exceptions

_BLOB_PATH = re.compile(r"^/(model|data)/0x[0-9a-f]{64}$")
_STREAMING = {"/veln.rpc.SubscriptionService/SubscribeCheckpoints"}
# Headers that belong to HTTP/2 or to the gRPC framing, not to the caller's metadata.
_TRANSPORT_HEADERS = {"content-type", "te", "grpc-timeout", "grpc-encoding", "grpc-accept-encoding", "user-agent",
                      "content-length", "accept-encoding"}
_UNLIMITED = [("grpc.max_receive_message_length", -1), ("grpc.max_send_message_length", -1)]
MAX_REQUEST_BODY = 64 * 1024 * 1024  # far above any request of the protocol


class Blobs:
    """Bytes served under the proxy paths; put by tests through the control service."""

    def __init__(self):
        self._lock = threading.Lock()
        self._blobs = {}

    def put(self, path, data):
        if not _BLOB_PATH.match(path):
            raise ValueError(f"{path!r} is not /model/0x... or /data/0x... with 64 lowercase digits")
        with self._lock:
            self._blobs[path] = data

    def get(self, path):
        with self._lock:
            return self._blobs.get(path)


def _metadata_from_headers(headers):
    out = []
    for name, value in headers:
        if name.startswith(":") or name in _TRANSPORT_HEADERS:
            continue
        if name.endswith("-bin"):
            value = base64.b64decode(value + "=" * (-len(value) % 4))
            out.append((name, value))
        else:
            out.append((name, value))
    return out


def _headers_from_metadata(metadata):
    out = []
    for name, value in metadata or ():
        if name.endswith("-bin"):
            out.append((name, base64.b64encode(value).decode().rstrip("=")))
        else:
            out.append((name, value))
    return out


def _timeout(headers):
    text = dict(headers).get("grpc-timeout")
    if not text:
        return None
    units = {"H": 3600, "M": 60, "S": 1, "m": 1e-3, "u": 1e-6, "n": 1e-9}
    try:
        return int(text[:-1]) * units[text[-1]]
    except (ValueError, KeyError):
        return None


def _frame(message):
    return b"\x00" + len(message).to_bytes(4, "big") + message


class _Connection:
    def __init__(self, front, reader, writer):
        self.front = front
        self.reader = reader
        self.writer = writer
        self.conn = h2.connection.H2Connection(h2.config.H2Configuration(client_side=False, header_encoding="utf-8"))
        self.streams = {}  # stream ID -> {"headers", "body", "task"}
        self.window_open = asyncio.Event()
        self.closed = False

    def flush(self):
        data = self.conn.data_to_send()
        if data and not self.closed:
            self.writer.write(data)

    async def run(self):
        self.conn.initiate_connection()
        self.flush()
        try:
            while not self.closed:
                data = await self.reader.read(65536)
                if not data:
                    break
                try:
                    events = self.conn.receive_data(data)
                except h2.exceptions.ProtocolError:
                    self.flush()
                    break
                for event in events:
                    self.handle(event)
                self.flush()
        finally:
            self.closed = True
            self.window_open.set()
            for s in self.streams.values():
                if s.get("task"):
                    s["task"].cancel()
            self.writer.close()

    def handle(self, event):
        if isinstance(event, h2.events.RequestReceived):
            self.streams[event.stream_id] = {"headers": event.headers, "body": bytearray()}
        elif isinstance(event, h2.events.DataReceived):
            stream = self.streams.get(event.stream_id)
            if stream is not None:
                stream["body"] += event.data
                if len(stream["body"]) > MAX_REQUEST_BODY:
                    self.streams.pop(event.stream_id)
                    self.conn.reset_stream(event.stream_id, h2.errors.ErrorCodes.REFUSED_STREAM)
                    return
            self.conn.acknowledge_received_data(event.flow_controlled_length, event.stream_id)
        elif isinstance(event, h2.events.StreamEnded):
            stream = self.streams.get(event.stream_id)
            if stream is not None:
                stream["task"] = asyncio.ensure_future(self.serve(event.stream_id, stream))
        elif isinstance(event, h2.events.StreamReset):
            stream = self.streams.pop(event.stream_id, None)
            if stream and stream.get("task"):
                stream["task"].cancel()
        elif isinstance(event, h2.events.WindowUpdated):
            self.window_open.set()
        elif isinstance(event, h2.events.ConnectionTerminated):
            self.closed = True

    async def send(self, stream_id, data, end=False):
        """Sends body bytes within the flow-control windows, waiting for updates as needed."""
        while True:
            if not data:
                if end:
                    self.conn.end_stream(stream_id)
                    self.flush()
                return
            window = min(self.conn.local_flow_control_window(stream_id), self.conn.max_outbound_frame_size)
            if window <= 0:
                self.window_open.clear()
                await self.window_open.wait()
                if self.closed:
                    raise ConnectionError("connection closed")
                continue
            chunk, data = data[:window], data[window:]
            last = end and not data
            self.conn.send_data(stream_id, chunk, end_stream=last)
            self.flush()
            if last:
                return

    def respond(self, stream_id, headers, end=False):
        self.conn.send_headers(stream_id, headers, end_stream=end)
        self.flush()

    async def serve(self, stream_id, stream):
        try:
            headers = stream["headers"]
            h = dict(headers)
            if h.get("content-type", "").startswith("application/grpc"):
                await self.relay(stream_id, headers, bytes(stream["body"]))
            else:
                await self.blob(stream_id, h)
        except (asyncio.CancelledError, ConnectionError, h2.exceptions.StreamClosedError):
            pass
        except h2.exceptions.ProtocolError:
            pass
        finally:
            self.streams.pop(stream_id, None)

    async def blob(self, stream_id, h):
        path = h.get(":path", "")
        data = self.front.blobs.get(path) if h.get(":method") == "GET" else None
        if data is None:
            status = "404" if h.get(":method") == "GET" else "405"
            body, content_type = f"no blob at {path}\n".encode(), "text/plain; charset=utf-8"
        else:
            status, body, content_type = "200", data, "application/octet-stream"
        self.respond(stream_id, [(":status", status), ("content-type", content_type),
                                 ("content-length", str(len(body)))], end=not body)
        if body:
            await self.send(stream_id, body, end=True)

    def _grpc_request(self, body):
        if len(body) < 5 or body[0] != 0 or int.from_bytes(body[1:5], "big") != len(body) - 5:
            return None
        return body[5:]

    async def relay(self, stream_id, headers, body):
        path = dict(headers).get(":path", "")
        method = path.rsplit("/", 1)[-1]
        if self.front.faults.hangs_up(method):
            self.closed = True
            self.writer.transport.abort()  # no GOAWAY, no reset: the connection just ends
            return
        if self.front.faults.sends_no_message(method):
            self.trailers_only(stream_id, grpc.StatusCode.OK, "")
            return
        request = self._grpc_request(body)
        if request is None:
            self.trailers_only(stream_id, grpc.StatusCode.INTERNAL, "expected exactly one uncompressed request message")
            return
        metadata = _metadata_from_headers(headers)
        timeout = _timeout(headers)
        channel = self.front.channel
        if path in _STREAMING:
            call = channel.unary_stream(path)(request, metadata=metadata, timeout=timeout)
        else:
            call = channel.unary_unary(path)(request, metadata=metadata, timeout=timeout)
        headers_sent = False
        try:
            initial = await call.initial_metadata()
            if call.done() and await call.code() != grpc.StatusCode.OK:
                # Refused before any header (a stream the node aborts at once): trailers only, as
                # the node itself answered, so that the caller sees a refused call, not a broken one.
                self.trailers_only(stream_id, await call.code(), await call.details() or "",
                                   await call.trailing_metadata())
                return
            self.respond(stream_id, [(":status", "200"), ("content-type", "application/grpc")]
                         + _headers_from_metadata(initial))
            headers_sent = True
            if path in _STREAMING:
                async for message in call:
                    await self.send(stream_id, _frame(message))
            else:
                await self.send(stream_id, _frame(await call))
            await self.finish(stream_id, grpc.StatusCode.OK, "", await call.trailing_metadata())
        except grpc.aio.AioRpcError as e:
            if headers_sent:
                await self.finish(stream_id, e.code(), e.details() or "", e.trailing_metadata())
            else:
                self.trailers_only(stream_id, e.code(), e.details() or "", e.trailing_metadata())
        finally:
            call.cancel()

    @staticmethod
    def _status_headers(code, message, metadata):
        out = [("grpc-status", str(code.value[0]))]
        if message:
            out.append(("grpc-message", urllib.parse.quote(message, safe=" !\"#$&'()*+,-./:;<=>?@[\\]^_`{|}~")))
        return out + _headers_from_metadata(metadata)

    async def finish(self, stream_id, code, message, metadata):
        self.respond(stream_id, self._status_headers(code, message, metadata), end=True)

    def trailers_only(self, stream_id, code, message, metadata=()):
        self.respond(stream_id, [(":status", "200"), ("content-type", "application/grpc")]
                     + self._status_headers(code, message, metadata), end=True)


class Front:
    """Listens on the node's public address; relays gRPC to `backend` ("127.0.0.1:port")."""

    def __init__(self, backend, blobs, faults):
        self.backend = backend
        self.blobs = blobs
        self.faults = faults
        self.channel = None
        self.server = None

    async def start(self, host, port):
        self.channel = grpc.aio.insecure_channel(self.backend, options=_UNLIMITED)
        self.server = await asyncio.start_server(self._accept, host, port)
        return self.server.sockets[0].getsockname()[1]

    async def _accept(self, reader, writer):
        await _Connection(self, reader, writer).run()

    async def stop(self):
        if self.server is not None:
            self.server.close()
            await self.server.wait_closed()
        if self.channel is not None:
            await self.channel.close()
