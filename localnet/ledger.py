"""The in-memory ledger: state, executed transactions, checkpoints, epochs and subscribers.

Every public method takes the ledger's lock, so the gRPC worker threads see one transaction at a
time. Each executed transaction is put into a checkpoint of its own right away, and every
subscriber's queue receives that checkpoint.
"""
import bisect
import copy
import heapq
import queue
import threading
import time

import grpc

from . import sysstate
from .crypto import b58encode, blake2b256, hex_id
from .errors import ExecFail, Refused, invalid
from .executor import Execution, refs_of
from .faults import Faults
from .objects import COIN, TYPE_NAMES, Obj, coin_rest, owner_proto
from .schema import pb
from .signatures import signer
from .state import PROTOCOL_VERSION, genesis
from .sysstate import timestamp
from .txcodec import CodecError, match_digest, read_transaction
from .validator_keys import G1_POINT

FAUCET_AMOUNT = 200 * 1_000_000_000
FAUCET_COINS = 5


def now_ms():
    return int(time.time() * 1000)


class Ledger:
    def __init__(self, chain="localnet"):
        self.lock = threading.RLock()
        self.chain = chain
        self.faults = Faults()
        start = now_ms()
        self.state = genesis(start)
        self.transactions = {}  # Base58 digest -> ExecutedTransaction
        self.checkpoints = []  # Checkpoint messages, index = sequence number
        self.epochs = [{"epoch": 0, "start": start, "end": None, "first": 0, "last": None}]
        self.subscribers = []
        self.history = {}  # (ID, version) -> Obj, every version the ledger has held
        # Owner -> coins by ID that only the owner's listing shows (see seed_owned_coins).
        self.seeded = {}
        self._remember()
        self.total_transactions = 0
        self._make_checkpoint([], start)
        self.chain_id = self.checkpoints[0].digest

    def _remember(self):
        for o in self.state.objects.values():
            self.history.setdefault((o.object_id, o.version), o.clone())

    # -- subscriptions -------------------------------------------------------------------
    def subscribe(self):
        q = queue.Queue()
        with self.lock:
            self.subscribers.append(q)
        return q

    def unsubscribe(self, q):
        with self.lock:
            if q in self.subscribers:
                self.subscribers.remove(q)

    # -- checkpoints ---------------------------------------------------------------------
    def _make_checkpoint(self, executed, ms, end_of_epoch=None):
        seq = len(self.checkpoints)
        self.total_transactions += len(executed)
        for t in executed:
            t.checkpoint = seq
        contents = pb.CheckpointContents(version=1, transactions=[
            pb.CheckpointedTransactionInfo(transaction=t.digest, effects=b58encode(blake2b256(
                b"TransactionEffects::", t.effects.SerializeToString())), signatures=t.signatures)
            for t in executed])
        contents.digest = b58encode(blake2b256(b"CheckpointContents::", contents.SerializeToString()))
        summary = pb.CheckpointSummary(epoch=self.state.epoch, sequence_number=seq,
                                       total_network_transactions=self.total_transactions,
                                       content_digest=contents.digest, timestamp=timestamp(ms),
                                       epoch_rolling_transaction_fees=pb.TransactionFee(
                                           base_fee=0, operation_fee=0, value_fee=0, total_fee=0))
        if self.checkpoints:
            summary.previous_digest = self.checkpoints[-1].digest
        if end_of_epoch is not None:
            summary.end_of_epoch_data.CopyFrom(end_of_epoch)
        summary.digest = b58encode(blake2b256(b"CheckpointSummary::", summary.SerializeToString()))
        objects = pb.ObjectSet()
        for t in executed:
            objects.objects.extend(t.objects.objects)
        cp = pb.Checkpoint(sequence_number=seq, digest=summary.digest, summary=summary, contents=contents,
                           transactions=executed, objects=objects,
                           signature=pb.ValidatorAggregatedSignature(epoch=self.state.epoch,
                                                                     signature=G1_POINT, bitmap=[0]))
        self.checkpoints.append(cp)
        for q in self.subscribers:
            q.put(cp)
        return cp

    def checkpoint(self, seq=None):
        with self.lock:
            if seq is None:
                return self.checkpoints[-1]
            if seq >= len(self.checkpoints):
                raise Refused(grpc.StatusCode.NOT_FOUND, f"checkpoint {seq} not found")
            return self.checkpoints[seq]

    # -- queries -------------------------------------------------------------------------
    def object(self, oid, version=None):
        with self.lock:
            obj = self.state.objects.get(oid) if version is None else self.history.get((oid, version))
            if obj is None:
                text = hex_id(oid) + ("" if version is None else f" at version {version}")
                raise Refused(grpc.StatusCode.NOT_FOUND, f"Object {text} not found")
            return obj.to_proto()

    def transaction(self, digest_text):
        with self.lock:
            t = self.transactions.get(digest_text)
            if t is None:
                raise Refused(grpc.StatusCode.NOT_FOUND, f"Transaction {digest_text} not found")
            return t

    def balance(self, owner):
        with self.lock:
            return sum(o.balance() for o in self.state.objects.values() if o.object_type == COIN and o.owned_by(owner))

    def owned_objects(self, owner, object_type=None, after=b"", limit=None):
        """The owner's objects in a stable order (by ID), optionally of one type, from the first ID
        above `after` on, at most `limit` of them."""
        with self.lock:
            objs = sorted((o for o in self.state.objects.values() if o.owned_by(owner) and o.object_id > after
                           and (object_type is None or o.object_type == object_type)),
                          key=lambda o: o.object_id)
            seeded = self.seeded.get(owner, []) if object_type in (None, COIN) else []
            if seeded:
                # Only the slice the page can reach, so that a page costs the same at any count.
                start = bisect.bisect_right(seeded, after, key=lambda o: o.object_id)
                end = len(seeded) if limit is None else start + limit
                objs = list(heapq.merge(objs, seeded[start:end], key=lambda o: o.object_id))
            return [o.to_proto() for o in objs[:limit]]

    def seed_owned_coins(self, owner, count):
        """Gives `owner` `count` more coins of 1 shannon each, cheaply, for measuring listings at
        scale: they are kept apart from the state, so execution never copies them, and only the
        owner's listing shows them (no look-up, balance or transaction sees them)."""
        with self.lock:
            held = self.seeded.setdefault(owner, [])
            first = len(held)
            fresh = [Obj(blake2b256(b"seeded coin", owner, i.to_bytes(8, "little")), COIN, 1, coin_rest(1),
                         ("address", owner), bytes(32)) for i in range(first, first + count)]
            held.extend(fresh)
            held.sort(key=lambda o: o.object_id)
            return len(held)

    def targets(self, status=None, epoch=None):
        """Targets by ID; the status "claimable" selects filled targets whose rewards can be claimed."""
        if status == "claimable":
            status = "filled"
        with self.lock:
            out = []
            for tid in sorted(self.state.targets):
                t = self.state.targets[tid]
                if (status is None or t.status == status) and (epoch is None or t.generation_epoch == epoch):
                    out.append(sysstate.target_proto(tid, t))
            return out

    def epoch(self, number=None):
        with self.lock:
            number = self.state.epoch if number is None else number
            if number >= len(self.epochs):
                raise Refused(grpc.StatusCode.NOT_FOUND, f"epoch {number} not found")
            return sysstate.epoch_proto(self, self.epochs[number])

    def service_info(self, version):
        with self.lock:
            latest = self.checkpoints[-1]
            return pb.GetServiceInfoResponse(
                chain_id=self.chain_id, chain=self.chain, epoch=self.state.epoch, checkpoint_height=latest.sequence_number,
                timestamp=latest.summary.timestamp, lowest_available_checkpoint=0,
                lowest_available_checkpoint_objects=0, server=version)

    # -- execution -----------------------------------------------------------------------
    def _verify(self, tx_msg, signatures):
        """The transaction the message stands for, after the digest, signature and sender checks."""
        try:
            candidates = read_transaction(tx_msg)
        except CodecError as e:
            raise invalid(f"malformed transaction: {e}") from None
        if not tx_msg.HasField("digest"):
            raise invalid("transaction digest is missing")
        tx = match_digest(candidates, tx_msg.digest)
        if tx is None:
            raise invalid(f"transaction digest {tx_msg.digest} does not match the transaction "
                          f"(computed {b58encode(candidates[0].digest())})")
        if signatures is None:
            return tx
        address = signer(signatures, tx.intent_message())
        if address != tx.sender:
            raise invalid(f"sender {tx.sender.hex()} does not match the signing key (address {address.hex()})")
        return tx

    def _lock_conflict(self, tx):
        for ref in list(tx.gas) + list(refs_of(tx.kind.fields)):
            obj = self.state.objects.get(ref.object_id)
            if obj is not None and self.faults.take_lock_conflict(ref.object_id):
                raise Refused(grpc.StatusCode.FAILED_PRECONDITION,
                              f"Transaction rejected: ObjectLockConflict: Object (0x{ref.object_id.hex()}, "
                              f"SequenceNumber({obj.version}), o#{b58encode(obj.digest())}) already locked "
                              f"by a different transaction")

    def _run(self, tx, digest):
        """Executes on a copy of the state; the copy and its execution record come back."""
        state = copy.deepcopy(self.state)
        ex = Execution(state, tx, digest)
        ex.check_inputs()
        fee = ex.charge_gas()
        failure = None
        try:
            ex.run()
        except ExecFail as f:
            failure = f
            state = copy.deepcopy(self.state)
            ex = Execution(state, tx, digest)
            ex.charge_gas()
        return state, ex, fee, failure

    def execute(self, request, simulate=False):
        with self.lock:
            tx = self._verify(request.transaction, None if simulate else list(request.signatures))
            digest_text = request.transaction.digest
            if not simulate and digest_text in self.transactions:
                return self.transactions[digest_text]
            if not simulate:
                self._lock_conflict(tx)
            digest = tx.digest()
            state, ex, fee, failure = self._run(tx, digest)
            signatures = [] if simulate else list(request.signatures)
            executed = self._record(ex, fee, failure, digest, request.transaction, signatures)
            if simulate:
                return executed
            self.state = state
            self._remember()
            self.transactions[digest_text] = executed
            if not self.faults.missing_checkpoints:
                self._checkpoint_after(self.faults.late_checkpoints, executed)
            return executed

    def _checkpoint_after(self, seconds, executed):
        if seconds <= 0:
            self._make_checkpoint([executed], now_ms())
            return

        def late():
            with self.lock:
                self._make_checkpoint([executed], now_ms())
        timer = threading.Timer(seconds, late)
        timer.daemon = True
        timer.start()

    def _record(self, ex, fee, failure, digest, tx_msg=None, signatures=()):
        """The ExecutedTransaction of a finished execution; written objects get their new version."""
        lamport = max((o.version for o in ex.before.values() if o is not None), default=0) + 1
        changed = []
        objects = pb.ObjectSet()
        deltas = {}
        for oid in sorted(ex.before):
            before, after = ex.before[oid], ex.state.objects.get(oid)
            entry = pb.ChangedObject(object_id=hex_id(oid), id_operation=1)
            if before is None:
                entry.input_state, entry.id_operation = 1, 2
            else:
                entry.input_state, entry.input_version = 2, before.version
                entry.input_digest = b58encode(before.digest())
                entry.input_owner.CopyFrom(owner_proto(before.owner))
                entry.object_type = TYPE_NAMES[before.object_type]
            if after is None:
                entry.output_state, entry.id_operation = 1, 3
            else:
                after.version, after.previous_transaction = lamport, digest
                entry.output_state, entry.output_version = 2, lamport
                entry.output_digest = b58encode(after.digest())
                entry.output_owner.CopyFrom(owner_proto(after.owner))
                entry.object_type = TYPE_NAMES[after.object_type]
                objects.objects.append(after.to_proto())
            changed.append(entry)
            for obj, sign in ((before, -1), (after, 1)):
                if obj is not None and obj.object_type == COIN and obj.owner[0] == "address":
                    deltas[obj.owner[1]] = deltas.get(obj.owner[1], 0) + sign * obj.balance()
        status = pb.ExecutionStatus(success=failure is None)
        if failure is not None:
            status.error.description = failure.description
            status.error.kind = failure.kind
            if failure.object_id is not None:
                status.error.object_id = hex_id(failure.object_id)
            elif failure.detail is not None:
                status.error.other_detail = failure.detail
        deps = sorted({b58encode(o.previous_transaction) for o in ex.before.values() if o is not None})
        effects = pb.TransactionEffects(
            status=status, epoch=self.state.epoch, transaction_digest=b58encode(digest), gas_object_index=0,
            fee=pb.TransactionFee(base_fee=fee, operation_fee=0, value_fee=0, total_fee=fee),
            dependencies=deps, lamport_version=lamport, changed_objects=changed)
        executed = pb.ExecutedTransaction(
            digest=b58encode(digest), signatures=signatures, effects=effects, timestamp=timestamp(now_ms()),
            objects=objects,
            balance_changes=[pb.BalanceChange(address=a.hex(), amount=str(d)) for a, d in sorted(deltas.items()) if d])
        if tx_msg is not None:
            executed.transaction.CopyFrom(tx_msg)
        return executed

    # -- side services -------------------------------------------------------------------
    def faucet(self, recipient):
        """Mints fresh coins for the recipient in a checkpointed transaction of its own."""
        with self.lock:
            digest = blake2b256(b"faucet", recipient, len(self.transactions).to_bytes(8, "little"),
                                now_ms().to_bytes(8, "little"))
            ex = Execution(self.state, None, digest)
            coins = [ex.mint(recipient, FAUCET_AMOUNT) for _ in range(FAUCET_COINS)]
            executed = self._record(ex, 0, None, digest)
            self.transactions[executed.digest] = executed
            self._remember()
            self._make_checkpoint([executed], now_ms())
            return [(FAUCET_AMOUNT, hex_id(c), executed.digest) for c in coins]

    def advance_epoch(self):
        with self.lock:
            ms = now_ms()
            current = self.epochs[-1]
            current["end"] = ms
            current["last"] = len(self.checkpoints)
            # The last checkpoint of the ending epoch names the committee the changes make.
            self.state.change_validators(self.state.epoch + 1)
            committee = sysstate.committee_proto(self.state)
            committee.epoch = self.state.epoch + 1
            self._make_checkpoint([], ms, pb.EndOfEpochData(next_epoch_validator_committee=committee,
                                                            next_epoch_protocol_version=PROTOCOL_VERSION))
            self.state.epoch += 1
            self.state.epoch_start_ms = ms
            self.state.hits_this_epoch = 0
            self.state.targets_generated_this_epoch = 0
            for m in self.state.models.values():
                m.commission_rate = m.next_epoch_commission_rate
            self.state.generate_targets(blake2b256(b"epoch", self.state.epoch.to_bytes(8, "little")),
                                        bytes(32))
            self._remember()
            self.epochs.append({"epoch": self.state.epoch, "start": ms, "end": None, "first": len(self.checkpoints),
                                "last": None})
            return self.state.epoch
