"""Ledger objects: their canonical form, digest, references and protobuf form."""
import copy
from dataclasses import dataclass

from . import bcs
from .crypto import b58encode, blake2b256, hex_id
from .schema import pb

TYPE_NAMES = ["SystemState", "Coin", "StakedVeln", "Target"]
SYSTEM_STATE, COIN, STAKED_VELN, TARGET = range(4)

# Owners are tuples: ("address", 32 bytes), ("shared", initial version) or ("immutable",).
_OWNER_KIND = {"address": 1, "shared": 2, "immutable": 3}


@dataclass
class Obj:
    object_id: bytes
    object_type: int
    version: int
    rest: bytes  # contents after the 32-byte ID
    owner: tuple
    previous_transaction: bytes

    def contents(self):
        return self.object_id + self.rest

    def bcs(self):
        owner = self.owner
        if owner[0] == "address":
            owner_bytes = b"\x00" + owner[1]
        elif owner[0] == "shared":
            owner_bytes = b"\x01" + bcs.u64(owner[1])
        else:
            owner_bytes = b"\x02"
        return (bcs.u8(self.object_type) + bcs.u64(self.version) + bcs.byte_string(self.contents())
                + owner_bytes + b"\x20" + self.previous_transaction)

    def digest(self):
        return blake2b256(b"Object::", self.bcs())

    def owned_by(self, address):
        return self.owner == ("address", address)

    def balance(self):
        return int.from_bytes(self.rest[:8], "little") if self.object_type == COIN else 0

    def clone(self):
        return copy.copy(self)

    def to_proto(self):
        return pb.Object(object_id=hex_id(self.object_id), version=self.version, digest=b58encode(self.digest()),
                         owner=owner_proto(self.owner), object_type=TYPE_NAMES[self.object_type],
                         contents=self.rest, previous_transaction=b58encode(self.previous_transaction))


def owner_proto(owner):
    msg = pb.Owner(kind=_OWNER_KIND[owner[0]])
    if owner[0] == "address":
        msg.address = owner[1].hex()
    elif owner[0] == "shared":
        msg.version = owner[1]
    return msg


def coin_rest(balance):
    return bcs.u64(balance)


def staked_rest(pool_id, activation_epoch, principal):
    return pool_id + bcs.u64(activation_epoch) + bcs.u64(principal)


def staked_fields(obj):
    """(pool ID, activation epoch, principal) of a StakedVeln object."""
    r = obj.rest
    return r[:32], int.from_bytes(r[32:40], "little"), int.from_bytes(r[40:48], "little")
