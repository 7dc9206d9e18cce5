"""A small HTTP/2 server for the proxy client tests (Debian's python3-h2).

Usage: h2_server.py [--tls DIR] [--alpn PROTOCOL] [--zstd-file FILE] [--log FILE]

It listens on a free loopback port and prints "PORT <n>" once it accepts connections, or
"UNAVAILABLE <reason>" when a Python package it needs is missing. It exits when its standard input
closes, so it never outlives the test process.

Without --tls it speaks HTTP/2 in clear text with prior knowledge (the connection starts with the
client preface; an HTTP/1.1 request is a protocol error). With --tls it makes a CA and a leaf
certificate for 127.0.0.1 and localhost, writes the CA to DIR/ca.pem, and offers PROTOCOL in ALPN
(h2 by default); a client that ends up without h2 gets an HTTP/1.1 answer "h1", so a client that
accepts it is caught. With --log, each TLS connection appends "alpn <chosen protocol or None>" to
FILE, and each HTTP/1.1 request "request <request line>", before it is answered.

Routes (query strings are part of what is echoed):
  /empty            200, empty body
  /status/<code>    <code>, body "blob not found"
  /invalid-utf8     500, body b"bad \\xff\\xfe end"
  /silent           never answers
  /truncated/<code> <code>, announces 100 body bytes, sends 10 and resets the stream
  /zstd             200, content-encoding zstd, body = the bytes of --zstd-file
  /connections      200, body = how many connections the server has accepted, in decimal
  anything else     200, body = the request's :path
"""
import argparse
import datetime
import ipaddress
import os
import socket
import sys
import threading
import time

try:
    import h2.config
    import h2.connection
    import h2.events
except ImportError as error:
    print(f"UNAVAILABLE {error}", flush=True)
    sys.exit(0)


def make_certificates(directory):
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)

    def build(subject, issuer, public_key, signing_key, ca, names=None):
        builder = (
            x509.CertificateBuilder()
            .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, subject)]))
            .issuer_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, issuer)]))
            .public_key(public_key)
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - day)
            .not_valid_after(now + day)
            .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True)
        )
        if names:
            builder = builder.add_extension(x509.SubjectAlternativeName(names), critical=False)
        return builder.sign(signing_key, hashes.SHA256())

    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca = build("proxy test CA", "proxy test CA", ca_key.public_key(), ca_key, True)
    leaf_key = ec.generate_private_key(ec.SECP256R1())
    names = [x509.DNSName("localhost"), x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]
    leaf = build("localhost", "proxy test CA", leaf_key.public_key(), ca_key, False, names)

    pem = serialization.Encoding.PEM
    ca_path = os.path.join(directory, "ca.pem")
    chain_path = os.path.join(directory, "leaf.pem")
    key_path = os.path.join(directory, "leaf.key")
    with open(ca_path, "wb") as f:
        f.write(ca.public_bytes(pem))
    with open(chain_path, "wb") as f:
        f.write(leaf.public_bytes(pem))
    with open(key_path, "wb") as f:
        f.write(leaf_key.private_bytes(pem, serialization.PrivateFormat.PKCS8,
                                       serialization.NoEncryption()))
    return chain_path, key_path


accepted_connections = 0
log_path = None


def log(line):
    if log_path:
        with open(log_path, "a") as f:
            f.write(line + "\n")


def answer(path, zstd_body):
    """Gives (status, extra headers, body), or None for no answer at all."""
    if path == "/empty":
        return 200, [], b""
    if path.startswith("/status/"):
        return int(path.split("/")[2]), [], b"blob not found"
    if path == "/invalid-utf8":
        return 500, [], b"bad \xff\xfe end"
    if path == "/silent":
        return None
    if path.startswith("/truncated/"):
        return int(path.split("/")[2]), [("content-length", "100")], b"0123456789"
    if path == "/connections":
        return 200, [], str(accepted_connections).encode()
    if path == "/zstd":
        return 200, [("content-encoding", "zstd")], zstd_body
    return 200, [], path.encode()


def serve_h2(sock, zstd_body):
    config = h2.config.H2Configuration(client_side=False, header_encoding="utf-8")
    conn = h2.connection.H2Connection(config=config)
    conn.initiate_connection()
    sock.sendall(conn.data_to_send())
    while True:
        data = sock.recv(65536)
        if not data:
            return
        for event in conn.receive_data(data):
            if isinstance(event, h2.events.RequestReceived):
                path = dict(event.headers).get(":path", "")
                response = answer(path, zstd_body)
                if response is None:
                    continue
                status, headers, body = response
                if path.startswith("/truncated/"):
                    conn.send_headers(event.stream_id, [(":status", str(status))] + headers)
                    conn.send_data(event.stream_id, body)
                    sock.sendall(conn.data_to_send())
                    time.sleep(0.2)  # the client has seen the status before the reset
                    conn.reset_stream(event.stream_id)
                    continue
                conn.send_headers(event.stream_id, [(":status", str(status)),
                                                    ("content-length", str(len(body)))] + headers)
                step = conn.max_outbound_frame_size
                chunks = [body[i:i + step] for i in range(0, len(body), step)] or [b""]
                for i, chunk in enumerate(chunks):
                    conn.send_data(event.stream_id, chunk, end_stream=i == len(chunks) - 1)
        sock.sendall(conn.data_to_send())


def serve_h1(sock):
    request = b""
    while b"\r\n\r\n" not in request:
        data = sock.recv(65536)
        if not data:
            return
        request += data
    log("request " + request.split(b"\r\n", 1)[0].decode("latin-1"))
    sock.sendall(b"HTTP/1.1 200 OK\r\ncontent-length: 2\r\nconnection: close\r\n\r\nh1")


def handle(raw, tls, zstd_body):
    try:
        sock = raw
        if tls is not None:
            sock = tls.wrap_socket(raw, server_side=True)
            log(f"alpn {sock.selected_alpn_protocol()}")
            if sock.selected_alpn_protocol() != "h2":
                serve_h1(sock)
                return
        serve_h2(sock, zstd_body)
    except Exception:  # a client that hangs up or speaks something else ends its connection only
        pass
    finally:
        raw.close()


def exit_when_stdin_closes():
    sys.stdin.buffer.read()
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls")
    parser.add_argument("--alpn", default="h2")
    parser.add_argument("--zstd-file")
    parser.add_argument("--log")
    args = parser.parse_args()
    global log_path
    log_path = args.log

    tls = None
    if args.tls:
        import ssl
        try:
            chain, key = make_certificates(args.tls)
        except ImportError as error:
            print(f"UNAVAILABLE {error}", flush=True)
            return
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(chain, key)
        tls.set_alpn_protocols([args.alpn])
    zstd_body = b""
    if args.zstd_file:
        with open(args.zstd_file, "rb") as f:
            zstd_body = f.read()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    threading.Thread(target=exit_when_stdin_closes, daemon=True).start()
    print(f"PORT {listener.getsockname()[1]}", flush=True)
    global accepted_connections
    while True:
        raw, _ = listener.accept()
        accepted_connections += 1
        threading.Thread(target=handle, args=(raw, tls, zstd_body), daemon=True).start()


if __name__ == "__main__":
    main()
