"""Shared plumbing of the gRPC handlers: statuses with details, fault switches, serialisation."""
import grpc

from .errors import Refused
from .schema import status_pb

STATUS_DETAILS_KEY = "grpc-status-details-bin"
# A length-delimited field 1 announcing 5 bytes of which only 2 follow: no reply type decodes it.
MALFORMED_REPLY = b"\x0a\x05ab"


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
        try:
            reply = fn(request, context)
        except Refused as r:
            abort(context, r.code, r.message, r.details)
        return MALFORMED_REPLY if faults.is_malformed(method) else reply
    return handler


def unary(faults, method, fn, request_type):
    return grpc.unary_unary_rpc_method_handler(guarded(faults, method, fn), request_deserializer=request_type.FromString,
                                               response_serializer=serialize)
