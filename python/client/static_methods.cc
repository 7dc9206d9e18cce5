/*
 * Encrypts and decrypts weights, hashes data, builds manifests and converts amounts without a
 * client: the bodies receive only arguments and return their result directly instead of an
 * awaitable. Encryption and decryption share one keystream routine. Work on large inputs may run
 * with the interpreter lock released, so Python objects are created outside those sections.
 */
#include "python/client/method_rows.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/encoding/base58.h"
#include "common/secure_bytes.h"
#include "python/amount.h"
#include "python/converters/byte_sequence.h"
#include "python/converters/weights_key.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/kit/new_value.h"
#include "python/kit/unlocked.h"
#include "python/model_manifest.h"
#include "sdk/crypto_utils/commitment.h"
#include "sdk/crypto_utils/weights_cipher.h"

namespace veln::py {
namespace {

namespace crypto = sdk::crypto_utils;

// Takes kWeightsKeyBytes from the buffer without looking at its size, so the key must be that
// long. The keys used here come from WeightsKeyArgument or NewWeightsKey.
crypto::WeightsKey AsWeightsKey(const SecureBytes& key) {
  return crypto::WeightsKey(key.data(), crypto::kWeightsKeyBytes);
}

// The keystream applied straight into a new bytes object, with the lock released for large inputs
// (a bytes object's contents never change).
PyResult ApplyKeystream(BytesView data, const SecureBytes& key) {
  // Counter mode combines the data with a keystream, so the same step encrypts and decrypts, and
  // the output is as long as the input: 5 bytes give 5 bytes, with no padding or tag.
  return NewBytesFilledBy(data.size(), [&](std::span<std::uint8_t> out) {
    RunUnlockedIfLarge(data.size(),
                       [&] { crypto::ApplyWeightsKeystream(data, out, AsWeightsKey(key)); });
  });
}

PyResult EncryptWeights(const Arguments& args) {
  VELN_TRY(const BytesView data, Extract<BytesView>(args[0]));
  SecureBytes key;
  // An argument left out and an explicit None both ask for a new key.
  if (args[1].value != nullptr && args[1].value != Py_None) {
    VELN_TRY(key, WeightsKeyArgument(args[1].value));
  } else {
    key = crypto::NewWeightsKey();
  }
  VELN_TRY(Ref ciphertext, ApplyKeystream(data, key));
  // The key is still a secret until its owner reveals it: the text copy is wiped too.
  std::string key_text = Base58Encode(key);
  // The result is kept unexamined until the text is wiped. Using VELN_TRY here would return early
  // on a failure and skip the wipe.
  PyResult key_str = NewStr(key_text);
  Wipe(key_text.data(), key_text.size());
  VELN_TRY(Ref key_object, std::move(key_str));
  // PyTuple_Pack takes its own references, so the two Refs still release theirs on return.
  return Checked(PyTuple_Pack(2, ciphertext.get(), key_object.get()));
}

// The key has no default here. A well-formed but wrong key raises nothing, since the mode carries
// no check of its own; the caller gets other bytes of the same length.
PyResult DecryptWeights(const Arguments& args) {
  VELN_TRY(const BytesView data, Extract<BytesView>(args[0]));
  VELN_TRY(const SecureBytes key, WeightsKeyArgument(args[1].value));
  return ApplyKeystream(data, key);
}

PyResult Commitment(const Arguments& args) {
  VELN_TRY(const BytesView data, Extract<BytesView>(args[0]));
  crypto::Digest32 digest;
  // The lambda touches only the view and a local digest, because the lock may be released while it
  // runs. The str is made afterwards, with the lock held.
  RunUnlockedIfLarge(data.size(), [&] { digest = crypto::Commitment(data); });
  return NewStr(Base58Encode(digest));
}

// The text fields may borrow from the arguments, so the namespace has to be built before this call
// returns. No rule about which fields go together is applied here.
PyResult ModelManifest(const Arguments& args) {
  ModelManifestFields fields;
  VELN_TRY(fields.url, Extract<std::string_view>(args[0]));
  VELN_TRY(fields.encrypted_weights, Extract<std::optional<ByteVector>>(args[1]));
  VELN_TRY(fields.checksum, Extract<std::optional<std::string_view>>(args[2]));
  VELN_TRY(fields.size, Extract<std::optional<std::size_t>>(args[3]));
  VELN_TRY(fields.decryption_key, Extract<std::optional<std::string_view>>(args[4]));
  return ModelManifestNamespace(fields);
}

// The unsigned conversion keeps amounts above 2^63 - 1 positive.
PyResult ToShannons(const Arguments& args) {
  VELN_TRY(const double veln, Extract<double>(args[0]));
  return Checked(PyLong_FromUnsignedLongLong(VelnToShannons(veln)));
}

// A float has 53 bits of precision and the input up to 64, so a large amount can come back rounded
// and need not survive a round trip through to_shannons.
PyResult ToVeln(const Arguments& args) {
  VELN_TRY(const std::uint64_t shannons, Extract<std::uint64_t>(args[0]));
  return Checked(PyFloat_FromDouble(ShannonsToVeln(shannons)));
}

// Rows 1 to 6 of the class's method listing; a method is one row here plus its body.
const MethodRow kRows[] = {
    {1, Method<"encrypt_weights(data, key=None)",
               "Encrypt model weights with AES-256-CTR (zero IV).\n"
               "Returns (encrypted_bytes, key_base58).\n"
               "Key can be raw 32 bytes or a Base58 string.",
               &EncryptWeights>()},
    {2, Method<"decrypt_weights(data, key)",
               "Decrypt model weights with AES-256-CTR (zero IV).\n"
               "Key can be raw 32 bytes or a Base58 string.",
               &DecryptWeights>()},
    {3, Method<"commitment(data)", "Compute the Blake2b-256 hash of data. Returns a Base58 string.",
               &Commitment>()},
    {4, Method<"to_shannons(veln)", "Convert VELN to shannons (the smallest on-chain unit).",
               &ToShannons>()},
    {5, Method<"to_veln(shannons)", "Convert shannons to VELN.", &ToVeln>()},
    {6, Method<"model_manifest(url, encrypted_weights=None, checksum=None, size=None, "
               "decryption_key=None)",
               "Build a ModelManifest for use with ``score()``.\n"
               "\n"
               "Two forms:\n"
               "- ``model_manifest(url, encrypted_weights=..., decryption_key=...)``\n"
               "- ``model_manifest(url, checksum=..., size=..., decryption_key=...)``",
               &ModelManifest>()},
};

}  // namespace

MethodRows StaticMethodRows() { return kRows; }

}  // namespace veln::py
