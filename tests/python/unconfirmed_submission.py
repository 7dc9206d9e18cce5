"""A transfer that the node executes and never puts into a checkpoint, on a network of its own:
the submission's outcome once its checkpoint wait has passed, a call on another client while it
waits, one queued behind it on its own client, the library's WARN lines and the live key copies
at the end, printed as one JSON object. Run as a script, in a process of its own."""

import asyncio
import json
import logging
import sys
from pathlib import Path

import veln_sdk

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT))
sys.path.insert(0, str(ROOT / "tests" / "localnet"))

from localnet.testing import LocalNetProcess  # noqa: E402
from localnet_helpers import Account, Node, faucet, pb  # noqa: E402
from process_probes import live_operation_keys  # noqa: E402

CHECKPOINT_WAIT = 30
BOUND = 30
SEED = bytes([74]) * 32
RECIPIENT = Account(75).hex


class _Warnings(logging.Handler):
    def __init__(self):
        super().__init__(logging.WARNING)
        self.lines = []

    def emit(self, record):
        self.lines.append(record.getMessage())


async def _outcome(awaitable, bound):
    try:
        return ["value", await asyncio.wait_for(awaitable, bound)]
    except asyncio.TimeoutError:
        return ["hang"]
    except Exception as error:  # noqa: BLE001 -- reported, the caller compares it
        return ["error", type(error).__name__, str(error)]


async def scenario():
    warnings = _Warnings()
    logging.getLogger("veln_sdk").addHandler(warnings)
    signer = veln_sdk.Keypair.from_secret_key(SEED)
    with LocalNetProcess() as net:
        faucet(net, Account(SEED))
        net.set_faults(missing_checkpoints=True)
        node = Node(net.ports["node"])
        waiting, other = [await veln_sdk.VelnClient(net.node_url) for _ in range(2)]
        submitted = asyncio.ensure_future(waiting.transfer_coin(signer, RECIPIENT, 0.001))
        # Executed once the recipient holds something: the wait has begun.
        while not node.call("StateService", "GetBalance", pb.GetBalanceRequest(owner=RECIPIENT),
                            pb.GetBalanceResponse).balance:
            await asyncio.sleep(0.05)
        node.channel.close()
        queued = asyncio.ensure_future(waiting.get_chain_identifier())
        during = await _outcome(other.get_chain_identifier(), BOUND)
        queued_during = queued.done() or submitted.done()
        outcome = await _outcome(submitted, CHECKPOINT_WAIT + BOUND)
        return {"outcome": outcome, "during": during, "queued_during": queued_during,
                "queued": await _outcome(queued, BOUND), "warnings": warnings.lines,
                "live_keys": live_operation_keys()}


if __name__ == "__main__":
    print(json.dumps(asyncio.run(scenario())))
