#include "python/keypair_class.h"

#include <string>
#include <utility>

#include "common/encoding/hex.h"
#include "common/secure_bytes.h"
#include "python/converters/secret_key.h"
#include "python/forms/errors.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/kit/new_value.h"
#include "python/kit/static_class.h"
#include "sdk/keypair/keypair.h"
#include "types/bcs/encode.h"
#include "types/transaction/decode.h"

namespace veln::py {
namespace {

using sdk::keypair::Keypair;
using KeypairInstance = Instance<Keypair>;

PyResult Wrap(Keypair key) {
  VELN_TRY(PyObject * cls, KeypairClass());
  return KeypairInstance::New(cls, std::move(key));
}

PyResult Wrap(Result<Keypair, sdk::keypair::KeyError> key) {
  if (!key.ok()) return Err(to_py_val_err(key.error()));
  return Wrap(std::move(key).value());
}

PyResult Generate() { return Wrap(Keypair::generate()); }

PyResult FromSecretKey(const Arguments& args) {
  VELN_TRY(Keypair key, KeypairFromSecretArgument(args[0].value));
  return Wrap(std::move(key));
}

PyResult FromMnemonic(const Arguments& args) {
  VELN_TRY(const std::string_view phrase, Extract<std::string_view>(args[0]));
  return Wrap(Keypair::from_mnemonic(phrase));
}

PyResult FromEncoded(const Arguments& args) {
  VELN_TRY(const std::string_view text, Extract<std::string_view>(args[0]));
  return Wrap(Keypair::from_encoded(text));
}

PyResult Address(PyObject* self) { return NewStr(KeypairInstance::Of(self).address().to_hex()); }

PyResult Sign(PyObject* self, const Arguments& args) {
  VELN_TRY(const BytesView bytes, Extract<BytesView>(args[0]));
  auto data = types::decode_transaction_data(bytes);
  if (!data.ok()) return Err(to_py_val_err(data.error()));
  auto signed_bytes =
      types::bcs::Encode(KeypairInstance::Of(self).sign_transaction(std::move(data).value()));
  if (!signed_bytes.ok()) return Err(to_py_err(signed_bytes.error()));
  return NewBytes(signed_bytes.value());
}

PyResult ToSecretKey(PyObject* self) {
  std::string text = HexEncode(KeypairInstance::Of(self).to_secret_key());
  PyResult result = NewStr(text);
  Wipe(text.data(), text.size());
  return result;
}

PyResult ToEncoded(PyObject* self) {
  std::string text = KeypairInstance::Of(self).to_encoded();
  PyResult result = NewStr(text);
  Wipe(text.data(), text.size());
  return result;
}

// In the order of the class's method listing; a method is one row here plus its body.
PyMethodDef kMethods[] = {
    Method<"generate()", "Generate a random Ed25519 keypair.", &Generate>(),
    Method<"from_secret_key(secret)",
           "Create a keypair from a 32-byte secret key (raw bytes, hex string,\n"
           "or Bech32-encoded ``velnprivkey1...`` string).",
           &FromSecretKey>(),
    Method<"from_mnemonic(mnemonic)", "Derive a keypair from a BIP39 mnemonic phrase.",
           &FromMnemonic>(),
    Method<"from_encoded(encoded)",
           "Create a keypair from a Bech32-encoded private key (``velnprivkey1...``).\n"
           "This is the format produced by ``veln keytool export``.",
           &FromEncoded>(),
    Method<"address($self)", "Return the VELN address (0x-prefixed hex) for this keypair.",
           &Address>(),
    Method<"sign($self, tx_data_bytes)",
           "Sign BCS-encoded TransactionData bytes.\n"
           "Returns BCS-encoded signed Transaction bytes.",
           &Sign>(),
    Method<"to_secret_key($self)",
           "Export the secret key as a hex string (64 hex chars = 32 bytes).", &ToSecretKey>(),
    Method<"to_encoded($self)",
           "Export as a Bech32-encoded string (``velnprivkey1...``).\n"
           "This format can be imported via ``veln keytool import``.",
           &ToEncoded>(),
    kEndOfMethods,
};

}  // namespace

Result<PyObject*, PyError> KeypairClass() {
  static StaticClass cls({.name = "Keypair",
                          .doc = "Ed25519 keypair for signing VELN transactions.",
                          .methods = kMethods,
                          .basic_size = KeypairInstance::kBasicSize,
                          .dealloc = &KeypairInstance::Dealloc});
  return cls.Get();
}

}  // namespace veln::py
