"""A first look at veln_sdk: a key pair, its address and export, and a transfer signed offline.

The transfer's canonical bytes are written out here by hand, to show what the library signs:
TransactionData V1 holding the TransferCoin kind, the sender and one gas coin.
"""

import hashlib
import struct

import veln_sdk

BASE58_ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def base58(data: bytes) -> str:
    number = int.from_bytes(data, "big")
    text = ""
    while number:
        number, digit = divmod(number, 58)
        text = BASE58_ALPHABET[digit] + text
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + text


def object_ref(object_id: bytes, version: int, digest: bytes) -> bytes:
    return object_id + struct.pack("<Q", version) + b"\x20" + digest


def transfer_coin(sender: bytes, coin: bytes, gas: bytes, amount: int, recipient: bytes) -> bytes:
    kind = b"\x09" + coin + b"\x01" + struct.pack("<Q", amount) + recipient
    return b"\x00" + kind + sender + b"\x01" + gas


def main() -> None:
    keypair = veln_sdk.Keypair.generate()
    print("address:", keypair.address())
    print("exported key:", keypair.to_encoded())

    sender = bytes.fromhex(keypair.address())
    coin = object_ref(bytes([1]) * 32, 7, bytes([2]) * 32)
    gas = object_ref(bytes([3]) * 32, 7, bytes([4]) * 32)
    recipient = bytes([5]) * 32
    amount = veln_sdk.VelnClient.to_shannons(0.5)
    tx_data = transfer_coin(sender, coin, gas, amount, recipient)

    signed = keypair.sign(tx_data)
    digest = hashlib.blake2b(b"TransactionData::" + tx_data, digest_size=32).digest()
    print("transfer of", amount, "shannons, signed:", len(signed), "bytes")
    print("transaction digest:", base58(digest))


if __name__ == "__main__":
    main()
