"""A first look at veln_sdk.

Offline: a key pair, its address and export, and a transfer signed offline, whose canonical bytes
are written out here by hand to show what the library signs (TransactionData V1 holding the
TransferCoin kind, the sender and one gas coin).

Online: the whole market on a local network started on the localnet preset's ports (and stopped
again at the end, also when a step fails): gas from the faucet, a transfer, a model committed and
revealed, data submitted against a target that lists the model, and the target's rewards claimed.
"""

import asyncio
import hashlib
import os
import struct
import sys
from pathlib import Path

from veln_sdk import Keypair, VelnClient

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT))

from localnet.testing import LocalNetProcess  # noqa: E402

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


def offline() -> None:
    keypair = Keypair.generate()
    print("address:", keypair.address())
    # The export holds the secret key: shown here only by its form, never in full.
    exported = keypair.to_encoded()
    print(f"exported key: {exported[:12]}... ({len(exported)} characters), reads back as the same address:",
          Keypair.from_encoded(exported).address() == keypair.address())

    sender = bytes.fromhex(keypair.address())
    coin = object_ref(bytes([1]) * 32, 7, bytes([2]) * 32)
    gas = object_ref(bytes([3]) * 32, 7, bytes([4]) * 32)
    recipient = bytes([5]) * 32
    amount = VelnClient.to_shannons(0.5)
    tx_data = transfer_coin(sender, coin, gas, amount, recipient)

    signed = keypair.sign(tx_data)
    digest = hashlib.blake2b(b"TransactionData::" + tx_data, digest_size=32).digest()
    print("transfer of", amount, "shannons, signed:", len(signed), "bytes")
    print("transaction digest:", base58(digest))


# ---- The market on the local network ------------------------------------------------------------


def step(text: str, result: object) -> None:
    print(f"  {text}: {result}")


async def market() -> None:
    client = await VelnClient(chain="localnet")
    step("connected to", await client.get_chain_identifier())
    owner, submitter, friend = Keypair.generate(), Keypair.generate(), Keypair.generate()

    step("faucet for the model owner", await client.request_faucet(owner.address()))
    step("faucet for the data submitter", await client.request_faucet(submitter.address()))
    step("owner's balance (VELN)", await client.get_balance(owner.address()))

    step("transfer of 2.5 VELN to a friend", await client.transfer_coin(owner, friend.address(), 2.5))
    step("friend's balance (VELN)", await client.get_balance(friend.address()))

    # The weights are encrypted before they leave the owner; the commit carries only their
    # manifest and commitments, the reveal the key and the embedding.
    encrypted, weights_key = VelnClient.encrypt_weights(os.urandom(4096))
    dimension = await client.get_embedding_dim()
    embedding = [0.25] * dimension
    step("model committed", await client.commit_model(
        owner, "https://models.example/demo/weights.bin", encrypted, weights_key, embedding, 100))
    state = await client.get_latest_system_state()
    (model_id,) = [m for m, model in vars(state.model_registry.pending_models).items()
                   if model.owner == owner.address()]
    step("pending model", model_id)
    step("model revealed", await client.reveal_model(owner, model_id, weights_key, embedding))

    # Targets of a new epoch list the active models.
    step("new epoch", await client.advance_epoch())
    target = next(t for t in await client.get_targets(status="open") if model_id in t.model_ids)
    step("target", f"{target.id} (reward pool {VelnClient.to_veln(target.reward_pool)} VELN)")
    data = b"a sample the model embeds close to the target"
    step("data submitted", await client.submit_data(
        submitter, target.id, data, "https://data.example/demo/sample.txt", model_id, target.embedding, 0.1,
        [0.5]))
    (filled,) = [t for t in await client.get_targets(claimable=True) if t.id == target.id]
    step("target filled by", filled.submitter)
    before = await client.get_balance(submitter.address())
    step("rewards claimed", await client.claim_rewards(submitter, target.id))
    step("submitter's balance (VELN)", f"{before} -> {await client.get_balance(submitter.address())}")


def main() -> None:
    print("offline:")
    offline()
    print("the market on the local network (preset ports):")
    with LocalNetProcess(preset=True):
        asyncio.run(market())


if __name__ == "__main__":
    main()
