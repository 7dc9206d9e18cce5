"""Both classes' method tables, whole: every method by name, in listing order, with its text
signature, its calling convention (the method flags the interpreter was given, read from the
method records themselves) and the description lines its docstring must carry."""

import ctypes
import inspect
import types

import pytest

import veln_sdk

METH_NOARGS, METH_STATIC, METH_FASTCALL, METH_KEYWORDS = 0x0004, 0x0020, 0x0080, 0x0002
STATIC_NOARGS = METH_NOARGS | METH_STATIC
STATIC_FAST = METH_FASTCALL | METH_KEYWORDS | METH_STATIC
NOARGS = METH_NOARGS
FAST = METH_FASTCALL | METH_KEYWORDS

# (text signature, flags, description lines or None where only the manner is fixed)
KEYPAIR_TABLE = [
    ("generate()", STATIC_NOARGS, ["Generate a random Ed25519 keypair."]),
    ("from_secret_key(secret)", STATIC_FAST,
     ["Create a keypair from a 32-byte secret key (raw bytes, hex string,",
      "or Bech32-encoded ``velnprivkey1...`` string)."]),
    ("from_mnemonic(mnemonic)", STATIC_FAST, ["Derive a keypair from a BIP39 mnemonic phrase."]),
    ("from_encoded(encoded)", STATIC_FAST,
     ["Create a keypair from a Bech32-encoded private key (``velnprivkey1...``).",
      "This is the format produced by ``veln keytool export``."]),
    ("address($self)", NOARGS, ["Return the VELN address (0x-prefixed hex) for this keypair."]),
    ("sign($self, tx_data_bytes)", FAST,
     ["Sign BCS-encoded TransactionData bytes.", "Returns BCS-encoded signed Transaction bytes."]),
    ("to_secret_key($self)", NOARGS,
     ["Export the secret key as a hex string (64 hex chars = 32 bytes)."]),
    ("to_encoded($self)", NOARGS,
     ["Export as a Bech32-encoded string (``velnprivkey1...``).",
      "This format can be imported via ``veln keytool import``."]),
]

CLIENT_TABLE = [
    ("encrypt_weights(data, key=None)", STATIC_FAST,
     ["Encrypt model weights with AES-256-CTR (zero IV).", "Returns (encrypted_bytes, key_base58).",
      "Key can be raw 32 bytes or a Base58 string."]),
    ("decrypt_weights(data, key)", STATIC_FAST,
     ["Decrypt model weights with AES-256-CTR (zero IV).", "Key can be raw 32 bytes or a Base58 string."]),
    ("commitment(data)", STATIC_FAST, ["Compute the Blake2b-256 hash of data. Returns a Base58 string."]),
    ("to_shannons(veln)", STATIC_FAST, ["Convert VELN to shannons (the smallest on-chain unit)."]),
    ("to_veln(shannons)", STATIC_FAST, ["Convert shannons to VELN."]),
    ("model_manifest(url, encrypted_weights=None, checksum=None, size=None, decryption_key=None)",
     STATIC_FAST, ["Build a ModelManifest for use with ``score()``.", "", "Two forms:"]),
    ("get_chain_identifier($self)", NOARGS, None),
    ("get_server_version($self)", NOARGS, None),
    ("get_balance($self, address)", FAST, ["Get the balance (in VELN) for the given address."]),
    ("get_object($self, object_id)", FAST,
     ["Get an object by its hex ID. Returns a Python object with attribute access."]),
    ("get_protocol_version($self)", NOARGS, None),
    ("get_architecture_version($self)", NOARGS, None),
    ("get_epoch($self, epoch=None)", FAST,
     ["Get epoch info as a Python object. Pass None (or omit) for latest epoch."]),
    ("get_latest_system_state($self)", NOARGS, ["Get the latest system state as a Python object."]),
    ("execute_transaction($self, tx_bytes)", FAST,
     ["Execute a signed transaction (BCS bytes). Returns effects as a Python object."]),
    ("get_transaction($self, digest)", FAST, None),
    ("simulate_transaction($self, tx_data_bytes)", FAST,
     ["Simulate a transaction (unsigned BCS TransactionData bytes)."]),
    ("get_latest_checkpoint($self)", NOARGS, None),
    ("get_checkpoint_summary($self, sequence_number)", FAST, None),
    ("get_object_with_version($self, object_id, version)", FAST, None),
    ("list_owned_objects($self, owner, object_type=None, limit=None)", FAST, None),
    ("list_targets($self, status=None, claimable=False, epoch=None, limit=None, read_mask=None)", FAST,
     ["List targets with optional filtering."]),
    ("get_embedding_dim($self)", NOARGS, None),
    ("get_model_min_stake($self)", NOARGS,
     ["Get the minimum model stake (in shannons) from the current system parameters."]),
    ("get_model_manifests($self, model_ids_or_target)", FAST, None),
    ("check_api_version($self)", NOARGS, None),
    ("get_targets($self, status=None, claimable=False, epoch=None, limit=None)", FAST,
     ["List targets as typed Target objects."]),
    ("wait_for_next_epoch($self, timeout=120.0)", FAST,
     ["Poll until the epoch changes. Returns the new epoch number."]),
    ("get_next_epoch_timestamp($self)", NOARGS,
     ["Get the estimated UNIX timestamp (ms) when the next epoch starts.", "",
      "Computed as: epoch_start_timestamp_ms + epoch_duration_ms"]),
    ("get_following_epoch_timestamp($self)", NOARGS,
     ["Get the estimated UNIX timestamp (ms) when the epoch after next starts.", "",
      "Computed as: epoch_start_timestamp_ms + 2 * epoch_duration_ms.",
      "Useful for scheduling actions that require two epoch boundaries",
      "(e.g., claiming rewards after submitting data)."]),
    ("advance_epoch($self)", NOARGS, ["Trigger epoch advancement on localnet. Returns new epoch number."]),
    ("request_faucet($self, address)", FAST, ["Request funds from the faucet."]),
    ("fetch_model($self, model_id)", FAST, ["Fetch model weights via the fullnode proxy."]),
    ("fetch_submission_data($self, target_id)", FAST, None),
    ("score($self, data_url, models, target_embedding, data=None, data_checksum=None, data_size=None, seed=0)",
     FAST, ["Score model manifests against a data submission."]),
    ("scoring_health($self)", NOARGS, ["Health check against the scoring service."]),
    ("commit_model($self, signer, weights_url, encrypted_weights, decryption_key, embedding, commission_rate, "
     "stake_amount=None)", FAST,
     ["Commit a model: computes manifest, commitments, signs, and executes.",
      "Returns the model_id as a hex string.",
      "`stake_amount` is in VELN (e.g. `5.0`). If omitted, uses the network's minimum model stake."]),
    ("reveal_model($self, signer, model_id, decryption_key, embedding)", FAST, None),
    ("submit_data($self, signer, target_id, data, data_url, model_id, embedding, distance_score, loss_score)",
     FAST, ["Submit data: computes commitment/checksum/size from data bytes,",
            "auto-selects a bond coin, signs, and executes."]),
    ("claim_rewards($self, signer, target_id)", FAST,
     ["Claim rewards: signs and executes a ClaimRewards transaction."]),
    ("transfer_coin($self, signer, recipient, amount)", FAST,
     ["Transfer VELN to a recipient. `amount` is in VELN (e.g. `0.5`).",
      "Auto-fetches a coin, signs, and executes."]),
    ("transfer_objects($self, signer, recipient, object_ids)", FAST, None),
    ("pay_coins($self, signer, recipients, amounts)", FAST,
     ["Pay VELN to multiple recipients. `amounts` are in VELN (e.g. `[0.25, 0.25]`).",
      "Auto-fetches coins, signs, and executes."]),
    ("add_stake($self, signer, validator, amount=None)", FAST,
     ["Add stake to a validator. `amount` is in VELN (e.g. `1.0`).",
      "If omitted, stakes the entire coin. Auto-fetches a coin, signs, and executes."]),
    ("withdraw_stake($self, signer, staked_veln_id)", FAST,
     ["Withdraw stake. Accepts a staked object ID string, auto-fetches the ref, signs, and executes."]),
    ("add_stake_to_model($self, signer, model_id, amount=None)", FAST, None),
    ("commit_model_update($self, signer, model_id, weights_url, encrypted_weights, decryption_key, embedding)",
     FAST, None),
    ("reveal_model_update($self, signer, model_id, decryption_key, embedding)", FAST, None),
    ("deactivate_model($self, signer, model_id)", FAST, None),
    ("set_model_commission_rate($self, signer, model_id, new_rate)", FAST, None),
    ("report_model($self, signer, model_id)", FAST, ["Report a model: signs and executes."]),
    ("undo_report_model($self, signer, model_id)", FAST, None),
    ("report_submission($self, signer, target_id)", FAST, None),
    ("undo_report_submission($self, signer, target_id)", FAST, None),
    ("add_validator($self, signer, pubkey_bytes, network_pubkey_bytes, worker_pubkey_bytes, proof_of_possession, "
     "net_address, p2p_address, primary_address, proxy_address)", FAST, None),
    ("remove_validator($self, signer, pubkey_bytes)", FAST, None),
    ("update_validator_metadata($self, signer, next_epoch_network_address=None, next_epoch_p2p_address=None, "
     "next_epoch_primary_address=None, next_epoch_proxy_address=None, next_epoch_protocol_pubkey=None, "
     "next_epoch_worker_pubkey=None, next_epoch_network_pubkey=None, next_epoch_proof_of_possession=None)",
     FAST, None),
    ("set_validator_commission_rate($self, signer, new_rate)", FAST, None),
    ("report_validator($self, signer, reportee)", FAST, None),
    ("undo_report_validator($self, signer, reportee)", FAST, None),
]


def _name(text):
    return text[: text.index("(")]


class _MethodDef(ctypes.Structure):
    _fields_ = [("ml_name", ctypes.c_char_p), ("ml_meth", ctypes.c_void_p), ("ml_flags", ctypes.c_int),
                ("ml_doc", ctypes.c_char_p)]


# The PyMethodDef pointer follows the object header in both records the interpreter makes from a
# method table: after the descriptor's type, name and qualified name in a method descriptor, and
# right after the header in the builtin function a static method wraps.
_HEADER = 2 * ctypes.sizeof(ctypes.c_void_p)
_DESCRIPTOR_METHOD_OFFSET = _HEADER + 3 * ctypes.sizeof(ctypes.c_void_p)
_FUNCTION_METHOD_OFFSET = _HEADER


def method_record(cls, name):
    """The method record (name, flags, docstring) the class was built from, read from memory."""
    entry = vars(cls)[name]
    if isinstance(entry, staticmethod):
        target, offset = entry.__func__, _FUNCTION_METHOD_OFFSET
        assert isinstance(target, types.BuiltinFunctionType)
    else:
        target, offset = entry, _DESCRIPTOR_METHOD_OFFSET
        assert isinstance(target, types.MethodDescriptorType)
    pointer = ctypes.c_void_p.from_address(id(target) + offset).value
    record = _MethodDef.from_address(pointer)
    return record.ml_name.decode(), record.ml_flags, record.ml_doc.decode()


def registered(cls):
    return [name for name, value in vars(cls).items()
            if isinstance(value, (staticmethod, types.MethodDescriptorType))]


def python_signature(text):
    params = text[text.index("(") + 1: -1]
    if params.startswith("$self"):
        params = "self, /" + params[len("$self"):]
    return f"({params})"


def test_the_tables_have_eight_and_sixty_rows():
    assert (len(KEYPAIR_TABLE), len(CLIENT_TABLE)) == (8, 60)
    assert sum(1 for text, _, _ in CLIENT_TABLE if "$self" not in text) == 6


@pytest.mark.parametrize("cls,table", [(veln_sdk.Keypair, KEYPAIR_TABLE), (veln_sdk.VelnClient, CLIENT_TABLE)],
                         ids=["Keypair", "VelnClient"])
def test_every_method_of_the_table_is_listed_in_order(cls, table):
    assert registered(cls) == [_name(text) for text, _, _ in table]


@pytest.mark.parametrize("cls,row", [(veln_sdk.Keypair, row) for row in KEYPAIR_TABLE]
                         + [(veln_sdk.VelnClient, row) for row in CLIENT_TABLE],
                         ids=lambda v: _name(v[0]) if isinstance(v, tuple) else v.__name__)
def test_each_method_has_its_signature_convention_and_description(cls, row):
    text, flags, description = row
    name = _name(text)
    assert name in vars(cls), f"{cls.__name__}.{name} is missing"
    record_name, record_flags, doc = method_record(cls, name)
    assert (record_name, record_flags) == (name, flags)
    head, separator, body = doc.partition("\n--\n\n")
    assert (head, separator) == (text, "\n--\n\n")
    assert body.strip(), "the description is empty"
    if description is not None:
        assert body.split("\n")[: len(description)] == description
    method = getattr(cls, name)
    assert method.__text_signature__ == text[len(name):]
    assert str(inspect.signature(method)) == python_signature(text)
    assert isinstance(vars(cls)[name], staticmethod) == (flags & METH_STATIC != 0)
