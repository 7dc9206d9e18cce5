"""A gRPC server that misbehaves on purpose, for the reply guard tests (Debian's python3-h2).

Usage: hostile_grpc_server.py [--tls CERT KEY]

It listens on a free loopback port and prints "PORT <n>" once it accepts connections, or
"UNAVAILABLE <reason>" when a Python package it needs is missing. It exits when its standard input
closes. It speaks HTTP/2 itself, so it can announce and stream messages of any size without holding
them, split a message prefix over frames and pad frames. Every reply starts with the headers
":status 200", "content-type application/grpc" and "x-server-header hostile". Methods (by path):

  /test.Hostile/Huge          one message announcing 268435456 bytes, streamed as fast as flow
                              control allows, then status OK
  /test.Hostile/SplitHuge     the same, its prefix split over two DATA frames (3 and 2 bytes)
  /test.Hostile/StreamThenHuge  messages "m0", "m1", "m2", then the huge one
  /test.Hostile/GzipBomb      one message of 268435456 zero bytes, gzip-compressed (about 260 KB),
                              with "grpc-encoding gzip", then status OK
  /test.Hostile/Gzipped       one message of 100000 bytes ("z" repeated), gzip-compressed, then OK
  /test.Hostile/Padded        2000 messages of 1000 bytes ("p" repeated), each in a DATA frame
                              with 255 bytes of padding, then status OK
  /test.Hostile/FakeRefusal   status 11 "refused by the server" with the trailer
                              "veln-refused-reply-size: 5"
  /test.Hostile/Drop          closes the connection at once (in TLS, without a close alert)
  /test.Hostile/Echo          the request message back
  /test.Hostile/Request       "<:scheme> <:authority>" of the request
  /test.Hostile/Report        "resets=<n> huge_bytes=<m>": streams the client reset, and bytes of
                              huge messages sent so far
"""
import argparse
import os
import select
import socket
import struct
import sys
import threading

try:
    import h2.config
    import h2.connection
    import h2.events
    import h2.exceptions
except ImportError as error:
    print(f"UNAVAILABLE {error}", flush=True)
    sys.exit(0)

HUGE = 268435456
HEADERS = [(":status", "200"), ("content-type", "application/grpc"), ("x-server-header", "hostile")]
COUNTS = {"resets": 0, "huge_bytes": 0}
LOCK = threading.Lock()


BOMB = []


def gzip_bomb():
    if not BOMB:
        import gzip
        BOMB.append(gzip.compress(bytes(HUGE), compresslevel=9))
    return BOMB[0]


def message(payload):
    return struct.pack(">BI", 0, len(payload)) + payload


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.conn = h2.connection.H2Connection(h2.config.H2Configuration(client_side=False))
        self.requests = {}  # stream -> request body so far
        self.huge = {}  # stream -> bytes of the huge message still to send
        self.pseudo = {}  # stream -> its request's scheme and authority

    def flush(self):
        data = self.conn.data_to_send()
        if data:
            self.sock.sendall(data)

    def answer(self, stream, path, body):
        method = path.rsplit("/", 1)[-1]
        if method == "Drop":
            raise ConnectionError("dropped on purpose")
        if method == "FakeRefusal":
            self.conn.send_headers(stream, HEADERS)
            self.conn.send_headers(stream, [("grpc-status", "11"), ("grpc-message", "refused by the server"),
                                            ("veln-refused-reply-size", "5")], end_stream=True)
            return
        if method in ("GzipBomb", "Gzipped"):
            import gzip
            self.conn.send_headers(stream, HEADERS + [("grpc-encoding", "gzip")])
            bomb = gzip_bomb() if method == "GzipBomb" else gzip.compress(b"z" * 100000)
            data = struct.pack(">BI", 1, len(bomb)) + bomb
            step = self.conn.max_outbound_frame_size
            for at in range(0, len(data), step):
                self.send_when_open(stream, data[at:at + step], pad_length=0)
            self.conn.send_headers(stream, [("grpc-status", "0")], end_stream=True)
            return
        self.conn.send_headers(stream, HEADERS)
        if method == "Echo":
            request = body[5:] if len(body) >= 5 else b""
            self.finish(stream, message(request))
        elif method == "Request":
            self.finish(stream, message(self.pseudo[stream]))
        elif method == "Report":
            with LOCK:
                text = f"resets={COUNTS['resets']} huge_bytes={COUNTS['huge_bytes']}"
            self.finish(stream, message(text.encode()))
        elif method == "Padded":
            for _ in range(2000):
                self.send_when_open(stream, message(b"p" * 1000), pad_length=255)
            self.conn.send_headers(stream, [("grpc-status", "0")], end_stream=True)
        else:
            if method == "StreamThenHuge":
                for i in range(3):
                    self.conn.send_data(stream, message(f"m{i}".encode()))
            prefix = struct.pack(">BI", 0, HUGE)
            if method == "SplitHuge":
                self.conn.send_data(stream, prefix[:3])
                self.conn.send_data(stream, prefix[3:])
            else:
                self.conn.send_data(stream, prefix)
            self.huge[stream] = HUGE

    def finish(self, stream, data):
        self.send_when_open(stream, data, pad_length=0)
        self.conn.send_headers(stream, [("grpc-status", "0")], end_stream=True)

    def send_when_open(self, stream, data, pad_length):
        # Padding counts against flow control: wait for the windows to open as the client reads.
        needed = len(data) + (pad_length + 1 if pad_length else 0)
        while self.conn.local_flow_control_window(stream) < needed:
            self.flush()
            if not self.receive():
                raise ConnectionError("client went away")
        self.conn.send_data(stream, data, pad_length=pad_length)

    def push_huge(self):
        for stream, left in list(self.huge.items()):
            try:
                window = self.conn.local_flow_control_window(stream)
            except h2.exceptions.StreamClosedError:
                del self.huge[stream]
                continue
            step = min(left, window, self.conn.max_outbound_frame_size)
            if step <= 0:
                continue
            self.conn.send_data(stream, bytes(step))
            with LOCK:
                COUNTS["huge_bytes"] += step
            left -= step
            if left == 0:
                del self.huge[stream]
                self.conn.send_headers(stream, [("grpc-status", "0")], end_stream=True)
            else:
                self.huge[stream] = left

    def receive(self):
        data = self.sock.recv(65536)
        if not data:
            return False
        for event in self.conn.receive_data(data):
            if isinstance(event, h2.events.RequestReceived):
                headers = dict(event.headers)
                self.requests[event.stream_id] = [headers[b":path"].decode(), b""]
                self.pseudo[event.stream_id] = b"%s %s" % (headers[b":scheme"], headers[b":authority"])
            elif isinstance(event, h2.events.DataReceived):
                self.conn.acknowledge_received_data(event.flow_controlled_length, event.stream_id)
                self.requests[event.stream_id][1] += event.data
            elif isinstance(event, h2.events.StreamEnded):
                path, body = self.requests.pop(event.stream_id)
                self.answer(event.stream_id, path, body)
            elif isinstance(event, h2.events.StreamReset):
                self.huge.pop(event.stream_id, None)
                with LOCK:
                    COUNTS["resets"] += 1
        return True

    def serve(self):
        self.conn.initiate_connection()
        self.flush()
        while True:
            if self.huge:
                self.push_huge()
                self.flush()
            # A TLS socket may hold decrypted bytes that select cannot see.
            buffered = getattr(self.sock, "pending", lambda: 0)()
            if buffered or select.select([self.sock], [], [], 0.001 if self.huge else None)[0]:
                if not self.receive():
                    return
            self.flush()


def handle(raw, tls):
    try:
        sock = tls.wrap_socket(raw, server_side=True) if tls else raw
        Connection(sock).serve()
    except (OSError, ConnectionError, h2.exceptions.ProtocolError):
        pass
    finally:
        raw.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()
    tls = None
    if args.tls:
        import ssl
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(*args.tls)
        tls.set_alpn_protocols(["h2"])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    print(f"PORT {listener.getsockname()[1]}", flush=True)
    while True:
        raw, _ = listener.accept()
        threading.Thread(target=handle, args=(raw, tls), daemon=True).start()


if __name__ == "__main__":
    main()
