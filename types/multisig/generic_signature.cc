/*
 * Reads the leading flag byte to choose between a single signature and a multisig, and hands back
 * the byte form of whichever one is held.
 */
#include "types/multisig/generic_signature.h"

namespace veln::types {

Result<GenericSignature, CryptoError> GenericSignature::from_bytes(
    std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Err(CryptoError::InputTooShort(0));
  switch (static_cast<SignatureScheme>(bytes[0])) {
    case SignatureScheme::kEd25519: {
      // Both parsers get the span with its flag byte still in place; MultiSig::from_bytes checks
      // that byte again.
      VELN_TRY(Signature signature, Signature::from_bytes(bytes));
      return GenericSignature(signature);
    }
    case SignatureScheme::kMultiSig: {
      auto multisig = MultiSig::from_bytes(bytes);
      if (!multisig.ok()) return Err(CryptoError::InvalidInput());
      return GenericSignature(std::move(multisig).value());
    }
    default: return Err(CryptoError::InvalidInput());
  }
}

std::span<const std::uint8_t> GenericSignature::as_bytes() const {
  // A null signature() means the variant holds a MultiSig, so std::get names the other
  // alternative.
  if (const Signature* single = signature()) return single->as_bytes();
  return std::get<MultiSig>(value_).as_bytes();
}

bcs::ReadResult<GenericSignature> GenericSignature::BcsRead(bcs::Reader& reader) {
  VELN_TRY(std::vector<std::uint8_t> bytes, reader.ByteString());
  auto signature = from_bytes(bytes);
  if (!signature.ok()) return Err(bcs::Error(signature.error().message()));
  return std::move(signature).value();
}

}  // namespace veln::types
