// GenericSignature: a transaction signature as a signed transaction carries it, either a single
// 97-byte Signature or a MultiSig. Its byte form is the 97 bytes, or 0x02 and the multisig's BCS
// bytes; in BCS it is that byte form as a byte string. It is accepted on shape alone.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "common/result.h"
#include "types/bcs/reader.h"
#include "types/bcs/writer.h"
#include "types/crypto/crypto_error.h"
#include "types/crypto/signature.h"
#include "types/multisig/multisig.h"

namespace veln::types {

class GenericSignature {
 public:
  explicit GenericSignature(Signature signature) : value_(std::move(signature)) {}
  explicit GenericSignature(MultiSig multisig) : value_(std::move(multisig)) {}

  // Empty: InputTooShort(0). Flag 0x00: a Signature of exactly 97 bytes (InvalidSignature
  // otherwise). Flag 0x02: a multisig, any refusal of which is InvalidInput. Other flags:
  // InvalidInput.
  static Result<GenericSignature, CryptoError> from_bytes(std::span<const std::uint8_t> bytes);

  std::span<const std::uint8_t> as_bytes() const;
  const Signature* signature() const { return std::get_if<Signature>(&value_); }
  const MultiSig* multisig() const { return std::get_if<MultiSig>(&value_); }

  void BcsWrite(bcs::Writer& writer) const { writer.ByteString(as_bytes()); }
  // A refusal of from_bytes becomes a decoding error with the signature library's text.
  static bcs::ReadResult<GenericSignature> BcsRead(bcs::Reader& reader);

  friend bool operator==(const GenericSignature&, const GenericSignature&) = default;

 private:
  std::variant<MultiSig, Signature> value_;
};

}  // namespace veln::types
