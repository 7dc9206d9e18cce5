"""The full node's four gRPC services over the ledger."""
import queue

import grpc

from . import masks
from .crypto import parse_hex32
from .errors import Refused, invalid
from .grpc_util import MALFORMED_REPLY, abort, serialize, unary
from .objects import TYPE_NAMES
from .schema import pb

API_VERSION = "0.1.8"
SERVER_VERSION = f"veln-localnet/{API_VERSION}"
DEFAULT_PAGE_SIZE = 50
MAX_PAGE_SIZE = 1000


def _hex_arg(text, name):
    try:
        return parse_hex32(text)
    except ValueError as e:
        raise invalid(f"invalid {name}: {e}") from None


def _page_request(request):
    """The page size a listing request asks for and the key its page starts after (b"": the start).

    A token is the hexadecimal text of the last key on the previous page, so it stays valid while
    objects come and go between pages, and it is readable as UTF-8 text.
    """
    size = request.page_size if request.HasField("page_size") and request.page_size else DEFAULT_PAGE_SIZE
    size = min(size, MAX_PAGE_SIZE)
    if not request.HasField("page_token"):
        return size, b""
    try:
        after = bytes.fromhex(request.page_token.decode("ascii"))
    except (UnicodeDecodeError, ValueError):
        after = b""
    if len(after) != 32:
        raise invalid("invalid page_token")
    return size, after


def _page(items, key, request):
    """One page of `items` (sorted by their 32-byte `key`) after the request's token, and the key
    of its last item when another page follows."""
    size, after = _page_request(request)
    if after:
        items = [i for i in items if key(i) > after]
    page = items[:size]
    return page, (key(page[-1]) if len(items) > size else None)


def _reply(reply_type, field, page, last_key, request):
    """A listing reply: one masked page and, when `last_key` is given, the token of the next."""
    reply = reply_type(**{field: [masks.apply(i, request) for i in page]})
    if last_key is not None:
        reply.next_page_token = last_key.hex().encode()
    return reply


def _paged_reply(reply_type, field, items, id_text, request):
    """A listing reply: one masked page of `items` (sorted by their ID texts) and its token."""
    key = lambda i: parse_hex32(id_text(i))  # noqa: E731
    page, last_key = _page(items, key, request)
    return _reply(reply_type, field, page, last_key, request)


class NodeServices:
    def __init__(self, ledger):
        self.ledger = ledger

    # LedgerService
    def get_service_info(self, request, context):
        return self.ledger.service_info(SERVER_VERSION)

    def get_object(self, request, context):
        if not request.HasField("object_id"):
            raise invalid("object_id is required")
        oid = _hex_arg(request.object_id, "object_id")
        obj = self.ledger.object(oid, request.version if request.HasField("version") else None)
        return pb.GetObjectResponse(object=masks.apply(obj, request))

    def get_transaction(self, request, context):
        if not request.HasField("digest"):
            raise invalid("digest is required")
        return pb.GetTransactionResponse(transaction=masks.apply(self.ledger.transaction(request.digest), request))

    def get_checkpoint(self, request, context):
        which = request.WhichOneof("checkpoint_id")
        if which == "digest":
            found = [c for c in self.ledger.checkpoints if c.digest == request.digest]
            if not found:
                raise Refused(grpc.StatusCode.NOT_FOUND, f"checkpoint {request.digest} not found")
            cp = found[0]
        else:
            cp = self.ledger.checkpoint(request.sequence_number if which else None)
        return pb.GetCheckpointResponse(checkpoint=masks.apply(cp, request))

    def get_epoch(self, request, context):
        epoch = self.ledger.epoch(request.epoch if request.HasField("epoch") else None)
        return pb.GetEpochResponse(epoch=masks.apply(epoch, request))

    # StateService
    def get_balance(self, request, context):
        if not request.HasField("owner"):
            raise invalid("owner is required")
        return pb.GetBalanceResponse(balance=self.ledger.balance(_hex_arg(request.owner, "owner")))

    def list_owned_objects(self, request, context):
        if not request.HasField("owner"):
            raise invalid("owner is required")
        owner = _hex_arg(request.owner, "owner")
        object_type = None
        if request.HasField("object_type"):
            if request.object_type not in TYPE_NAMES:
                raise invalid(f"Unknown object type: {request.object_type}")
            object_type = TYPE_NAMES.index(request.object_type)
        # One more than the page, which tells whether another page follows.
        size, after = _page_request(request)
        objs = self.ledger.owned_objects(owner, object_type, after, size + 1)
        last_key = parse_hex32(objs[size - 1].object_id) if len(objs) > size else None
        return _reply(pb.ListOwnedObjectsResponse, "objects", objs[:size], last_key, request)

    def list_targets(self, request, context):
        targets = self.ledger.targets(request.status if request.HasField("status") else None,
                                      request.epoch if request.HasField("epoch") else None)
        return _paged_reply(pb.ListTargetsResponse, "targets", targets, lambda t: t.id, request)

    # TransactionExecutionService
    def execute_transaction(self, request, context):
        if not request.HasField("transaction"):
            raise invalid("transaction is required")
        executed = self.ledger.execute(request)
        return pb.ExecuteTransactionResponse(transaction=masks.apply(executed, request))

    def simulate_transaction(self, request, context):
        if not request.HasField("transaction"):
            raise invalid("transaction is required")
        executed = self.ledger.execute(request, simulate=True)
        # The simulation's read mask names paths of the response ("transaction.effects").
        return masks.apply(pb.SimulateTransactionResponse(transaction=executed), request)

    # SubscriptionService
    def subscribe_checkpoints(self, request, context):
        faults = self.ledger.faults
        injected = faults.error_for("SubscribeCheckpoints")
        if injected is not None:
            abort(context, *injected)
        subscription = self.ledger.subscribe()
        context.add_callback(lambda: self.ledger.unsubscribe(subscription))
        try:
            masks.apply(pb.Checkpoint(), request)  # refuse a bad mask before streaming
        except Refused as r:
            abort(context, r.code, r.message)
        context.send_initial_metadata(())
        while context.is_active():
            try:
                cp = subscription.get(timeout=0.2)
            except queue.Empty:
                continue
            if faults.close_checkpoint_streams:
                return
            if faults.is_malformed("SubscribeCheckpoints"):
                yield MALFORMED_REPLY
            else:
                yield pb.SubscribeCheckpointsResponse(cursor=cp.sequence_number, checkpoint=masks.apply(cp, request))

    def handlers(self):
        f = self.ledger.faults
        services = {
            "veln.rpc.LedgerService": {
                "GetServiceInfo": (self.get_service_info, pb.GetServiceInfoRequest),
                "GetObject": (self.get_object, pb.GetObjectRequest),
                "GetTransaction": (self.get_transaction, pb.GetTransactionRequest),
                "GetCheckpoint": (self.get_checkpoint, pb.GetCheckpointRequest),
                "GetEpoch": (self.get_epoch, pb.GetEpochRequest)},
            "veln.rpc.StateService": {
                "GetBalance": (self.get_balance, pb.GetBalanceRequest),
                "ListTargets": (self.list_targets, pb.ListTargetsRequest),
                "ListOwnedObjects": (self.list_owned_objects, pb.ListOwnedObjectsRequest)},
            "veln.rpc.TransactionExecutionService": {
                "ExecuteTransaction": (self.execute_transaction, pb.ExecuteTransactionRequest),
                "SimulateTransaction": (self.simulate_transaction, pb.SimulateTransactionRequest)},
        }
        out = [grpc.method_handlers_generic_handler(
            service, {name: unary(f, name, fn, req) for name, (fn, req) in methods.items()})
            for service, methods in services.items()]
        out.append(grpc.method_handlers_generic_handler("veln.rpc.SubscriptionService", {
            "SubscribeCheckpoints": grpc.unary_stream_rpc_method_handler(
                self.subscribe_checkpoints, request_deserializer=pb.SubscribeCheckpointsRequest.FromString,
                response_serializer=serialize)}))
        return out
