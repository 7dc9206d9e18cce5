"""A loopback port in front of a service that can close: it forwards TCP connections to the
service until `close()`, which resets every connection through it and each one made after, and
forwards again after `reopen()`. The port stays held throughout, so nothing else can take it."""

import socket
import struct
import threading

_RESET = struct.pack("ii", 1, 0)  # SO_LINGER on with no time: close() sends a reset


def _reset(sock):
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, _RESET)
        sock.shutdown(socket.SHUT_RDWR)  # wakes the thread reading it
    except OSError:
        pass
    sock.close()


class PortRelay:
    def __init__(self, target_port):
        self.target = ("127.0.0.1", target_port)
        self._lock = threading.Lock()
        self._closed = False
        self._stopping = False
        self._connections = []
        self._listener = socket.socket()
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(64)
        self._listener.settimeout(0.05)
        self.port = self._listener.getsockname()[1]
        self._threads = [threading.Thread(target=self._accept, daemon=True)]
        self._threads[0].start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}"

    def close(self):
        with self._lock:
            self._closed = True
            connections, self._connections = self._connections, []
        for sock in connections:
            _reset(sock)

    def reopen(self):
        with self._lock:
            self._closed = False

    def stop(self):
        self._stopping = True
        self.close()
        for thread in self._threads:
            thread.join(timeout=5)
        self._listener.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def _accept(self):
        while not self._stopping:
            try:
                caller, _ = self._listener.accept()
            except socket.timeout:
                continue
            with self._lock:
                closed = self._closed
            if closed:
                _reset(caller)
                continue
            try:
                service = socket.create_connection(self.target)
            except OSError:
                _reset(caller)
                continue
            with self._lock:
                self._connections += [caller, service]
            for source, sink in ((caller, service), (service, caller)):
                pump = threading.Thread(target=self._pump, args=(source, sink), daemon=True)
                pump.start()

    @staticmethod
    def _pump(source, sink):
        try:
            while data := source.recv(65536):
                sink.sendall(data)
        except OSError:
            pass
        for sock in (source, sink):
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
