"""The module's surface: its attributes, the two classes and their method tables."""

import inspect
import os
import subprocess
import sys
import types

import pytest

import veln_sdk

# Every method of each class, in table order, by its text signature.
KEYPAIR_METHODS = [
    "generate()",
    "from_secret_key(secret)",
    "from_mnemonic(mnemonic)",
    "from_encoded(encoded)",
    "address($self)",
    "sign($self, tx_data_bytes)",
    "to_secret_key($self)",
    "to_encoded($self)",
]

CLIENT_METHODS = [
    "encrypt_weights(data, key=None)",
    "decrypt_weights(data, key)",
    "commitment(data)",
    "to_shannons(veln)",
    "to_veln(shannons)",
    "model_manifest(url, encrypted_weights=None, checksum=None, size=None, decryption_key=None)",
    "get_chain_identifier($self)",
    "get_server_version($self)",
    "get_balance($self, address)",
    "get_object($self, object_id)",
    "get_protocol_version($self)",
    "get_architecture_version($self)",
    "get_epoch($self, epoch=None)",
    "get_latest_system_state($self)",
    "execute_transaction($self, tx_bytes)",
    "get_transaction($self, digest)",
    "simulate_transaction($self, tx_data_bytes)",
    "get_latest_checkpoint($self)",
    "get_checkpoint_summary($self, sequence_number)",
    "get_object_with_version($self, object_id, version)",
    "list_owned_objects($self, owner, object_type=None, limit=None)",
    "list_targets($self, status=None, claimable=False, epoch=None, limit=None, read_mask=None)",
    "get_embedding_dim($self)",
    "get_model_min_stake($self)",
    "get_model_manifests($self, model_ids_or_target)",
    "check_api_version($self)",
    "get_targets($self, status=None, claimable=False, epoch=None, limit=None)",
    "wait_for_next_epoch($self, timeout=120.0)",
    "get_next_epoch_timestamp($self)",
    "get_following_epoch_timestamp($self)",
    "advance_epoch($self)",
    "request_faucet($self, address)",
    "fetch_model($self, model_id)",
    "fetch_submission_data($self, target_id)",
    "score($self, data_url, models, target_embedding, data=None, data_checksum=None, data_size=None, seed=0)",
    "scoring_health($self)",
    "commit_model($self, signer, weights_url, encrypted_weights, decryption_key, embedding, commission_rate, stake_amount=None)",
    "reveal_model($self, signer, model_id, decryption_key, embedding)",
    "submit_data($self, signer, target_id, data, data_url, model_id, embedding, distance_score, loss_score)",
    "claim_rewards($self, signer, target_id)",
    "transfer_coin($self, signer, recipient, amount)",
    "transfer_objects($self, signer, recipient, object_ids)",
    "pay_coins($self, signer, recipients, amounts)",
    "add_stake($self, signer, validator, amount=None)",
    "withdraw_stake($self, signer, staked_veln_id)",
    "add_stake_to_model($self, signer, model_id, amount=None)",
    "commit_model_update($self, signer, model_id, weights_url, encrypted_weights, decryption_key, embedding)",
    "reveal_model_update($self, signer, model_id, decryption_key, embedding)",
    "deactivate_model($self, signer, model_id)",
    "set_model_commission_rate($self, signer, model_id, new_rate)",
    "report_model($self, signer, model_id)",
    "undo_report_model($self, signer, model_id)",
    "report_submission($self, signer, target_id)",
    "undo_report_submission($self, signer, target_id)",
    "add_validator($self, signer, pubkey_bytes, network_pubkey_bytes, worker_pubkey_bytes, proof_of_possession, net_address, p2p_address, primary_address, proxy_address)",
    "remove_validator($self, signer, pubkey_bytes)",
    "update_validator_metadata($self, signer, next_epoch_network_address=None, next_epoch_p2p_address=None, next_epoch_primary_address=None, next_epoch_proxy_address=None, next_epoch_protocol_pubkey=None, next_epoch_worker_pubkey=None, next_epoch_network_pubkey=None, next_epoch_proof_of_possession=None)",
    "set_validator_commission_rate($self, signer, new_rate)",
    "report_validator($self, signer, reportee)",
    "undo_report_validator($self, signer, reportee)",
]


def registered(cls):
    """The methods the class registers, in registration order."""
    return [
        name
        for name, value in vars(cls).items()
        if isinstance(value, (staticmethod, types.MethodDescriptorType))
    ]


def python_signature(text):
    """inspect's rendering of a text signature: "$self" is positional-only "self"."""
    params = text[text.index("(") + 1 : -1]
    if params.startswith("$self"):
        params = "self, /" + params[len("$self") :]
    return f"({params})"


def test_module_holds_the_two_classes_and_all():
    assert veln_sdk.__all__ == ["VelnClient", "Keypair"]
    own = {name for name in vars(veln_sdk) if not name.startswith("__")}
    assert own == {"VelnClient", "Keypair"}
    assert veln_sdk.__doc__ == "Python SDK for the VELN network."


@pytest.mark.parametrize("name", ["VelnClient", "Keypair"])
def test_classes_are_bare_final_and_without_dict_or_weakrefs(name):
    cls = getattr(veln_sdk, name)
    assert cls.__name__ == cls.__qualname__ == name
    assert repr(cls) == f"<class '{name}'>"
    assert cls.__bases__ == (object,)
    assert cls.__dictoffset__ == 0
    assert cls.__weakrefoffset__ == 0
    with pytest.raises(TypeError, match="not an acceptable base type"):
        type("Sub", (cls,), {})
    with pytest.raises(TypeError, match="immutable type"):
        cls.extra = 1


def test_keypair_is_not_constructible():
    with pytest.raises(TypeError):
        veln_sdk.Keypair()
    with pytest.raises(TypeError):
        veln_sdk.Keypair.__new__(veln_sdk.Keypair)


def test_class_docstrings_and_constructor_signature():
    assert veln_sdk.Keypair.__doc__ == "Ed25519 keypair for signing VELN transactions."
    assert veln_sdk.Keypair.__text_signature__ is None
    assert veln_sdk.VelnClient.__doc__ == "A client for interacting with the VELN network via gRPC."
    assert str(inspect.signature(veln_sdk.VelnClient)) == (
        "(rpc_url=None, *, chain=None, scoring_url=None, admin_url=None, faucet_url=None)"
    )


@pytest.mark.parametrize(
    "cls,table", [(veln_sdk.VelnClient, CLIENT_METHODS), (veln_sdk.Keypair, KEYPAIR_METHODS)]
)
def test_registered_methods_follow_the_table(cls, table):
    by_name = {text[: text.index("(")]: text for text in table}
    names = registered(cls)
    assert set(names) <= set(by_name)
    assert names == [name for name in by_name if name in names]
    for name in names:
        text = by_name[name]
        static = not text.startswith(f"{name}($self")
        assert isinstance(vars(cls)[name], staticmethod) == static, name
        method = getattr(cls, name)
        assert method.__text_signature__ == text[len(name) :]
        assert str(inspect.signature(method)) == python_signature(text)


IMPORT_PROBE = """
import os, threading
def state():
    threads = threading.active_count()
    return threads, len(os.listdir("/proc/self/task")), len(os.listdir("/proc/self/fd"))
before = state()
import veln_sdk
after = state()
print(before == after, before, after)
"""


def test_import_starts_no_thread_and_keeps_nothing_open():
    env = dict(os.environ, PYTHONPATH=os.path.dirname(veln_sdk.__file__))
    out = subprocess.run(
        [sys.executable, "-c", IMPORT_PROBE], env=env, capture_output=True, text=True, check=True
    ).stdout
    assert out.startswith("True "), out
