"""Helpers of the local network's tests: gRPC calls and hand-built, signed transactions."""
import hashlib
import struct
import sys
from pathlib import Path

import grpc
import nacl.signing

sys.path.insert(0, str(Path(__file__).resolve().parents[2]))

from localnet.schema import pb  # noqa: E402

B58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def b58(data):
    n = int.from_bytes(data, "big")
    out = ""
    while n:
        n, r = divmod(n, 58)
        out = B58[r] + out
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + out


def b58dec(text):
    n = 0
    for ch in text:
        n = n * 58 + B58.index(ch)
    return b"\0" * (len(text) - len(text.lstrip("1"))) + (n.to_bytes((n.bit_length() + 7) // 8, "big") if n else b"")


def blake(*parts):
    h = hashlib.blake2b(digest_size=32)
    for p in parts:
        h.update(p)
    return h.digest()


class Account:
    def __init__(self, seed):
        """`seed`: the 32-byte Ed25519 seed, or one byte repeated 32 times."""
        self.key = nacl.signing.SigningKey(bytes([seed]) * 32 if isinstance(seed, int) else seed)
        self.public = bytes(self.key.verify_key)
        self.address = blake(b"\x00", self.public)
        self.hex = self.address.hex()


class Node:
    """Calls the node services at their paths with the schema's messages."""

    def __init__(self, port):
        self.channel = grpc.insecure_channel(f"127.0.0.1:{port}")

    def call(self, service, method, request, reply_type, metadata=None):
        fn = self.channel.unary_unary(f"/veln.rpc.{service}/{method}", request_serializer=lambda m: m.SerializeToString(),
                                      response_deserializer=reply_type.FromString)
        return fn(request, timeout=20, metadata=metadata)

    def subscribe(self, request=None):
        fn = self.channel.unary_stream("/veln.rpc.SubscriptionService/SubscribeCheckpoints",
                                       request_serializer=lambda m: m.SerializeToString(),
                                       response_deserializer=pb.SubscribeCheckpointsResponse.FromString)
        return fn(request or pb.SubscribeCheckpointsRequest(), timeout=30)

    def obj(self, object_id):
        return self.call("LedgerService", "GetObject", pb.GetObjectRequest(object_id=object_id),
                         pb.GetObjectResponse).object

    def coins(self, owner_hex):
        return self.call("StateService", "ListOwnedObjects",
                         pb.ListOwnedObjectsRequest(owner=owner_hex, object_type="Coin", page_size=100),
                         pb.ListOwnedObjectsResponse).objects

    def execute(self, tx, signatures, read_mask=None):
        req = pb.ExecuteTransactionRequest(transaction=tx, signatures=signatures)
        if read_mask:
            req.read_mask.paths.extend(read_mask)
        return self.call("TransactionExecutionService", "ExecuteTransaction", req, pb.ExecuteTransactionResponse)


def side_call(port, path, body):
    with grpc.insecure_channel(f"127.0.0.1:{port}") as ch:
        return ch.unary_unary(path)(body, timeout=20)


# ------------------------------------------------------------------------------------------
# Hand-built canonical bytes of a TransferCoin transaction (written here independently of
# localnet's own encoder, so the two check each other).


def ref_bcs(object_id, version, digest):
    return object_id + struct.pack("<Q", version) + b"\x20" + digest


def transfer_coin_bcs(coin, amount, recipient, sender, gas):
    amount_bytes = b"\x00" if amount is None else b"\x01" + struct.pack("<Q", amount)
    return (b"\x00\x09" + ref_bcs(*coin) + amount_bytes + recipient + sender + b"\x01" + ref_bcs(*gas))


def ref_of(obj):
    return (bytes.fromhex(obj.object_id[2:]), obj.version, b58dec(obj.digest))


def ref_msg(ref):
    return pb.ObjectReference(object_id=ref[0].hex(), version=ref[1], digest=b58(ref[2]))


def signed_transfer(account, coin, amount, recipient, gas, *, sign_with=None, digest_override=None,
                    sender_override=None):
    """(Transaction message, [UserSignature]) for a TransferCoin, with optional deliberate faults."""
    sender = sender_override or account.address
    data = transfer_coin_bcs(coin, amount, recipient, sender, gas)
    digest = blake(b"TransactionData::", data)
    signer = sign_with or account
    signature = signer.key.sign(blake(b"\x00\x00\x01" + data)).signature
    kind = pb.TransferCoin(coin=ref_msg(coin), recipient=recipient.hex())
    if amount is not None:
        kind.amount = amount
    tx = pb.Transaction(digest=digest_override or b58(digest), kind=pb.TransactionKind(transfer_coin=kind),
                        sender=sender.hex(), gas_payment=[ref_msg(gas)])
    sig = pb.UserSignature(scheme=0, simple=pb.SimpleSignature(scheme=0, signature=signature,
                                                                public_key=signer.public))
    return tx, [sig]


def faucet(net, account):
    body = bytes([len(account.hex)]) + account.hex.encode()
    return side_call(net.ports["faucet"], "/faucet.Faucet/RequestGas", body)


def signed(account, kind_field, kind_msg, gas, sender=None):
    """A signed transaction of any kind; its canonical bytes come from localnet's own encoder."""
    from localnet.txcodec import read_transaction
    tx = pb.Transaction(kind=pb.TransactionKind(**{kind_field: kind_msg}), sender=(sender or account.address).hex(),
                        gas_payment=[ref_msg(gas)])
    data = read_transaction(tx)[0]
    tx.digest = b58(data.digest())
    signature = account.key.sign(blake(data.intent_message())).signature
    return tx, [pb.UserSignature(scheme=0, simple=pb.SimpleSignature(scheme=0, signature=signature,
                                                                     public_key=account.public))]


def richest_coin(node, account):
    return ref_of(max(node.coins(account.hex), key=lambda o: int.from_bytes(o.contents, "little")))


def execute_kind(node, account, field, msg):
    """The executed transaction of one kind, paying gas with the sender's largest coin as the library does."""
    tx, sigs = signed(account, field, msg, richest_coin(node, account))
    return node.execute(tx, sigs).transaction


def advance_epoch(net):
    side_call(net.ports["admin"], "/admin.Admin/AdvanceEpoch", b"")


def system_state(node):
    return node.call("LedgerService", "GetEpoch", pb.GetEpochRequest(), pb.GetEpochResponse).epoch.system_state


def h2_request(port, headers, body=b""):
    """(response headers, body, trailers) of one HTTP/2 request with prior knowledge."""
    import socket

    import h2.connection
    import h2.events
    conn = h2.connection.H2Connection()
    with socket.create_connection(("127.0.0.1", port), timeout=10) as sock:
        conn.initiate_connection()
        stream_id = conn.get_next_available_stream_id()
        conn.send_headers(stream_id, [(":scheme", "http"), (":authority", f"127.0.0.1:{port}")] + headers,
                          end_stream=not body)
        if body:
            conn.send_data(stream_id, body, end_stream=True)
        sock.sendall(conn.data_to_send())
        response, data, trailers = {}, b"", {}
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                raise ConnectionError("connection closed before the response ended")
            for event in conn.receive_data(chunk):
                if isinstance(event, h2.events.ResponseReceived):
                    response = {k.decode(): v.decode() for k, v in event.headers}
                elif isinstance(event, h2.events.TrailersReceived):
                    trailers = {k.decode(): v.decode() for k, v in event.headers}
                elif isinstance(event, h2.events.DataReceived):
                    data += event.data
                    conn.acknowledge_received_data(event.flow_controlled_length, stream_id)
                elif isinstance(event, h2.events.StreamEnded):
                    return response, data, trailers
            sock.sendall(conn.data_to_send())


def h2_get(port, path):
    """(status, body) of an HTTP/2 GET with prior knowledge, as the library's proxy client makes it."""
    response, body, _ = h2_request(port, [(":method", "GET"), (":path", path)])
    return int(response[":status"]), body
