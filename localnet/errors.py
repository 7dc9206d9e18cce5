"""The two ways a transaction can fail: refused before execution, or executed with a failure."""
import grpc

# Execution error kinds as the node numbers them on the wire.
INSUFFICIENT_GAS = 1
INVALID_OWNERSHIP = 2
OBJECT_NOT_FOUND = 3
INVALID_OBJECT_TYPE = 4
INVALID_TRANSACTION_TYPE = 5
INVALID_ARGUMENTS = 6
DUPLICATE_VALIDATOR = 7
NOT_A_VALIDATOR = 8
VALIDATOR_ALREADY_REMOVED = 9
MODEL_NOT_FOUND = 11
NOT_MODEL_OWNER = 12
MODEL_NOT_ACTIVE = 13
INSUFFICIENT_COIN_BALANCE = 14
VALIDATOR_NOT_FOUND = 16
CANNOT_REPORT_ONESELF = 19
REPORT_RECORD_NOT_FOUND = 20
MODEL_NOT_PENDING = 25
MODEL_ALREADY_INACTIVE = 26
MODEL_NO_PENDING_UPDATE = 29
MODEL_ARCHITECTURE_VERSION_MISMATCH = 30
MODEL_COMMISSION_RATE_TOO_HIGH = 31
MODEL_MIN_STAKE_NOT_MET = 32
TARGET_NOT_FOUND = 34
TARGET_NOT_OPEN = 35
TARGET_NOT_FILLED = 37
TARGET_ALREADY_CLAIMED = 39
MODEL_NOT_IN_TARGET = 40
EMBEDDING_DIMENSION_MISMATCH = 41
DISTANCE_EXCEEDS_THRESHOLD = 42
INSUFFICIENT_BOND = 43
DATA_EXCEEDS_MAX_SIZE = 52
DUPLICATE_VALIDATOR_METADATA = 54
MISSING_PROOF_OF_POSSESSION = 55
INVALID_PROOF_OF_POSSESSION = 56


class Refused(Exception):
    """The node refuses the request with a gRPC status; nothing is executed."""

    def __init__(self, code, message, details=()):
        super().__init__(message)
        self.code = code
        self.message = message
        self.details = list(details)  # google.protobuf.Any values for the status details


def invalid(message):
    return Refused(grpc.StatusCode.INVALID_ARGUMENT, message)


class ExecFail(Exception):
    """The transaction executes and fails: gas is charged and the effects report this error. Its
    detail is either the object concerned or a text (a field name, for instance)."""

    def __init__(self, kind, description, object_id=None, detail=None):
        super().__init__(description)
        self.kind = kind
        self.description = description
        self.object_id = object_id
        self.detail = detail
