// veln_sdk_txargs_testmod: the argument readers of the transaction methods, each under the text
// signature of its method, returning what it converted as plain values, for pytest. Built with
// the tests, never installed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "python/converters/transaction_arguments.h"
#include "python/keypair_class.h"
#include "python/kit/method.h"
#include "python/kit/new_value.h"
#include "python/kit/static_class.h"
#include "tests/python/test_module.h"

namespace veln::py {
namespace {

// Plain Python values of converted arguments.
PyResult Value(const std::string& text) { return NewStr(text); }
// The overloads are chosen by the static type of the converted argument, so the Python type seen
// by a test also tells which C++ type the reader produced.
PyResult Value(std::uint64_t number) { return Checked(PyLong_FromUnsignedLongLong(number)); }
// The float is widened to double exactly, so 0.1 comes back as the nearest 32-bit value, about
// 0.10000000149, and not as Python's 0.1.
PyResult Value(float number) { return Checked(PyFloat_FromDouble(number)); }
// For a vector of bytes this beats the vector template below, since a non-template wins an equal
// match. The result is bytes and not a list of integers.
PyResult Value(const std::vector<std::uint8_t>& bytes) { return NewBytes(bytes); }
PyResult Value(const types::VelnAddress& address) { return NewStr(address.to_hex()); }
PyResult Value(const types::ObjectID& id) { return NewStr(id.to_string()); }
// The values come back as one flat list of floats; the tensor's shape is not reported.
PyResult Value(const types::VelnTensor& tensor) {
  VELN_TRY(Ref list, Checked(PyList_New(0)));
  for (float value : tensor.to_vec()) {
    VELN_TRY(const Ref item, Value(value));
    // PyList_Append takes its own reference, so the item's Ref still releases the one it holds.
    if (PyList_Append(list.get(), item.get()) < 0) return Err(PyError::Fetch());
  }
  return list;
}
PyResult Value(const types::Manifest& manifest) {
  const types::MetadataV1& metadata = std::get<0>(manifest.v1().metadata.value).value;
  // The format gives a (url, checksum, size) tuple. Variable arguments are not converted to what
  // the format expects, so the casts must match it exactly: y# takes a char pointer and a
  // Py_ssize_t length, K an unsigned long long. The explicit length of 32 keeps zero bytes in the
  // checksum from ending it.
  return Checked(Py_BuildValue("(sy#K)", manifest.v1().url.href().c_str(),
                               reinterpret_cast<const char*>(metadata.checksum.bytes().data()),
                               static_cast<Py_ssize_t>(32),
                               static_cast<unsigned long long>(metadata.size)));
}
// None stands for an empty optional, while a present but empty text or byte string keeps its own
// type. The overloads for built-in and standard types must stay above this template, because a
// later one would not be found when it calls Value.
template <class T>
PyResult Value(const std::optional<T>& value) {
  if (!value) return Ref::Borrow(Py_None);
  return Value(*value);
}
template <class T>
PyResult Value(const std::vector<T>& values) {
  VELN_TRY(Ref list, Checked(PyList_New(0)));
  // Each element goes through the overload set again, so a vector of object IDs becomes a list of
  // their texts, and an empty vector an empty list.
  for (const T& value : values) {
    VELN_TRY(const Ref item, Value(value));
    if (PyList_Append(list.get(), item.get()) < 0) return Err(PyError::Fetch());
  }
  return list;
}

template <class... T>
PyResult Tuple(const T&... values) {
  VELN_TRY(Ref tuple, Checked(PyTuple_New(sizeof...(T))));
  Py_ssize_t index = 0;
  // Remembers the first conversion error, because the lambda cannot return from Tuple itself. Once
  // it is set, the remaining values are passed over.
  std::optional<PyError> failure;
  auto put = [&](const auto& value) {
    if (failure) return;
    auto item = Value(value);
    if (!item.ok()) {
      failure = std::move(item).error();
      return;
    }
    // PyTuple_SET_ITEM steals the reference, so the item gives up its own with release. The index
    // moves on only after a successful conversion.
    PyTuple_SET_ITEM(tuple.get(), index++, std::move(item).value().release());
  };
  (put(values), ...);
  // The tuple may still have unfilled slots here. It is dropped instead of returned, and freeing a
  // tuple copes with null slots.
  if (failure) return Err(std::move(*failure));
  return tuple;
}

// The signer's address first, then the converted arguments.
template <class T, class Describe>
PyResult Report(Result<SignedArguments<T>, PyError> read, Describe describe) {
  // A failed read returns its error unchanged, so a test sees the exception that the reader
  // raised.
  if (!read.ok()) return Err(std::move(read).error());
  return describe(read->signer.key->address(), read->arguments);
}

// Each extension module holds its own Keypair class, so the signers of this module come from here.
PyResult NewKeypair() {
  VELN_TRY(PyObject * cls, KeypairClass());
  // Each call generates a new key, so a test has to compare the reported address with that of the
  // keypair it passed in.
  return Instance<sdk::keypair::Keypair>::New(cls, sdk::keypair::Keypair::generate());
}

PyResult AddValidator(const Arguments& args) {
  return Report(ReadAddValidator(args), [](const auto& signer, const types::AddValidatorArgs& a) {
    // The values follow the order of the parameters in the method's signature, so a test can match
    // them by position.
    return Tuple(signer, a.pubkey_bytes, a.network_pubkey_bytes, a.worker_pubkey_bytes,
                 a.proof_of_possession, a.net_address, a.p2p_address, a.primary_address,
                 a.proxy_address);
  });
}

PyResult UpdateValidatorMetadata(const Arguments& args) {
  return Report(ReadUpdateValidatorMetadata(args),
                [](const auto& signer, const types::UpdateValidatorMetadataArgs& a) {
                  // Here the worker key comes before the network key, the reverse of
                  // add_validator. Both agree with their signatures, so do not copy the order from
                  // one to the other.
                  return Tuple(signer, a.next_epoch_network_address, a.next_epoch_p2p_address,
                               a.next_epoch_primary_address, a.next_epoch_proxy_address,
                               a.next_epoch_protocol_pubkey, a.next_epoch_worker_pubkey,
                               a.next_epoch_network_pubkey, a.next_epoch_proof_of_possession);
                });
}

PyResult ReportValidator(const Arguments& args) {
  // This reader's arguments are a single value and not a struct, so it is passed to Tuple whole.
  return Report(ReadAddress(args),
                [](const auto& signer, const auto& a) { return Tuple(signer, a); });
}

PyResult ClaimRewards(const Arguments& args) {
  return Report(ReadObjectId(args),
                [](const auto& signer, const auto& a) { return Tuple(signer, a); });
}

PyResult SetRate(const Arguments& args) {
  // Naming the type instead of using auto fixes the overload, so the rate is reported as a Python
  // int.
  return Report(ReadRate(args),
                [](const auto& signer, std::uint64_t a) { return Tuple(signer, a); });
}

PyResult SetModelRate(const Arguments& args) {
  return Report(ReadModelRate(args), [](const auto& signer, const ModelRate& a) {
    return Tuple(signer, a.model_id, a.new_rate);
  });
}

PyResult TransferCoin(const Arguments& args) {
  return Report(ReadTransferCoin(args), [](const auto& signer, const CoinTransfer& a) {
    return Tuple(signer, a.recipient, a.amount);
  });
}

PyResult PayCoins(const Arguments& args) {
  return Report(ReadPayCoins(args), [](const auto& signer, const CoinPayments& a) {
    // Recipients and amounts come back as two separate lists, as they were passed, and not as
    // pairs.
    return Tuple(signer, a.recipients, a.amounts);
  });
}

PyResult TransferObjects(const Arguments& args) {
  return Report(ReadTransferObjects(args), [](const auto& signer, const ObjectTransfer& a) {
    return Tuple(signer, a.recipient, a.object_ids);
  });
}

PyResult AddStake(const Arguments& args) {
  return Report(ReadAddStake(args), [](const auto& signer, const ValidatorStake& a) {
    return Tuple(signer, a.validator, a.amount);
  });
}

PyResult CommitModel(const Arguments& args) {
  return Report(ReadCommitModel(args), [](const auto& signer, const CommitModelPayload& a) {
    // Six arguments follow the signer but only three values come back. The manifest is a nested
    // (url, checksum, size) tuple, and neither the decryption key nor the embedding is reported.
    return Tuple(signer, a.commitment.manifest, a.commission_rate, a.stake_amount);
  });
}

PyResult Reveal(const Arguments& args) {
  return Report(ReadReveal(args), [](const auto& signer, const RevealPayload& a) {
    const auto& key = a.decryption_key.bytes();
    // Copying the key into a byte vector selects the overload that returns Python bytes.
    return Tuple(signer, a.model_id, std::vector<std::uint8_t>(key.begin(), key.end()),
                 a.embedding);
  });
}

PyResult SubmitData(const Arguments& args) {
  return Report(ReadSubmitData(args), [](const auto& signer, const SubmitDataPayload& a) {
    // The order differs from the signature: the model ID comes before the manifest, and that one
    // manifest stands in the place of the data and data_url arguments.
    return Tuple(signer, a.target_id, a.model_id, a.data_manifest.manifest, a.embedding,
                 a.distance_score, a.loss_score);
  });
}

// The signature texts name the parameters and give the defaults, so their order has to agree with
// the order in which each reader takes its arguments. Adjacent literals are joined into one text,
// which is why the pieces end in a comma and a space.
PyMethodDef kMethods[] = {
    Method<"keypair()", "A new Keypair of this module's Keypair class.", &NewKeypair>(),
    Method<"add_validator(signer, pubkey_bytes, network_pubkey_bytes, worker_pubkey_bytes, "
           "proof_of_possession, net_address, p2p_address, primary_address, proxy_address)",
           "", &AddValidator>(),
    Method<"update_validator_metadata(signer, next_epoch_network_address=None, "
           "next_epoch_p2p_address=None, next_epoch_primary_address=None, "
           "next_epoch_proxy_address=None, next_epoch_protocol_pubkey=None, "
           "next_epoch_worker_pubkey=None, next_epoch_network_pubkey=None, "
           "next_epoch_proof_of_possession=None)",
           "", &UpdateValidatorMetadata>(),
    Method<"report_validator(signer, reportee)", "", &ReportValidator>(),
    Method<"claim_rewards(signer, target_id)", "", &ClaimRewards>(),
    Method<"set_validator_commission_rate(signer, new_rate)", "", &SetRate>(),
    Method<"set_model_commission_rate(signer, model_id, new_rate)", "", &SetModelRate>(),
    Method<"transfer_coin(signer, recipient, amount)", "", &TransferCoin>(),
    Method<"pay_coins(signer, recipients, amounts)", "", &PayCoins>(),
    Method<"transfer_objects(signer, recipient, object_ids)", "", &TransferObjects>(),
    Method<"add_stake(signer, validator, amount=None)", "", &AddStake>(),
    Method<"commit_model(signer, weights_url, encrypted_weights, decryption_key, embedding, "
           "commission_rate, stake_amount=None)",
           "", &CommitModel>(),
    Method<"reveal_model(signer, model_id, decryption_key, embedding)", "", &Reveal>(),
    Method<"submit_data(signer, target_id, data, data_url, model_id, embedding, distance_score, "
           "loss_score)",
           "", &SubmitData>(),
    kEndOfMethods,
};

// The class is created once and kept in the local static, so later calls return the same one.
Result<PyObject*, PyError> TxArgsClass() {
  static StaticClass cls({.name = "TxArgs",
                          .doc = "The argument readers of the transaction methods.",
                          .methods = kMethods});
  return cls.Get();
}

// An error from making the class passes through AddClass, so the import fails with that error.
Status<PyError> Fill(PyObject* module) { return AddClass(module, "TxArgs", TxArgsClass()); }

// Python looks for PyInit_ followed by the module's name, so a change here must be made in the
// function below too.
constexpr char kName[] = "veln_sdk_txargs_testmod";

}  // namespace
}  // namespace veln::py

PyMODINIT_FUNC PyInit_veln_sdk_txargs_testmod() {
  return veln::py::InitTestModule<veln::py::kName, &veln::py::Fill>();
}
