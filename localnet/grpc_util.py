"""Shared plumbing of the gRPC handlers: statuses with details, fault switches, serialisation."""
import time

import grpc

from .errors import Refused
from .schema import status_pb

STATUS_DETAILS_KEY = "grpc-status-details-bin"
# A length-delimited field 1 announcing 5 bytes of which only 2 follow: no reply type decodes it.
MALFORMED_REPLY = b"\x0a\x05ab"
# The field number of the padding of oversized replies; no reply type of the protocol uses it.
_PADDING_FIELD = 2047


def _varint(n):
    out = bytearray()
    while True:
        low, n = n & 0x7F, n >> 7
        out.append(low | (0x80 if n else 0))
        if not n:
            return bytes(out)


def padded(reply, size):
    """`reply` followed by one unknown length-delimited field, exactly `size` bytes in all."""
    tag = _varint(_PADDING_FIELD << 3 | 2)
    for width in range(1, 11):
        length = size - len(reply) - len(tag) - width
        if length >= 0 and len(_varint(length)) == width:
            return reply + tag + _varint(length) + b"\0" * length
    raise ValueError(f"a reply of {len(reply)} bytes cannot be padded to {size} bytes")


def _hold(context, seconds):
    deadline = time.monotonic() + seconds
    while context.is_active() and time.monotonic() < deadline:
        time.sleep(min(0.01, max(0.0, deadline - time.monotonic())))


def serialize(message):
    return message if isinstance(message, bytes) else message.SerializeToString()


def abort(context, code, message, details=()):
    if details:
        status = status_pb.Status(code=code.value[0], message=message, details=list(details))
        context.set_trailing_metadata(((STATUS_DETAILS_KEY, status.SerializeToString()),))
    context.abort(code, message)


def guarded(faults, method, fn):
    """Runs a unary handler under the fault switches, turning refusals into statuses."""
    def handler(request, context):
        injected = faults.error_for(method)
        if injected is not None:
            abort(context, *injected)
        _hold(context, faults.delay_of(method))
        try:
            reply = fn(request, context)
        except Refused as r:
            abort(context, r.code, r.message, r.details)
        if faults.is_malformed(method):
            return MALFORMED_REPLY
        if faults.is_empty(method):
            return b""
        size = faults.oversized_to(method)
        return reply if size is None else padded(serialize(reply), size)
    return handler


def unary(faults, method, fn, request_type):
    return grpc.unary_unary_rpc_method_handler(guarded(faults, method, fn), request_deserializer=request_type.FromString,
                                               response_serializer=serialize)
