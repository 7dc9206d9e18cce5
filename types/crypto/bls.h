// BLS12-381 keys and signatures of validators, in the scheme whose public keys are 96-byte G2
// points and whose signatures are 48-byte G1 points (compressed forms). Parsing validates fully:
// the bytes must decompress to a curve point in the prime-order subgroup that is not the point at
// infinity; anything else is the signature library's invalid-input error.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <span>

#include "common/result.h"
#include "types/crypto/crypto_error.h"
#include "types/debug/writer.h"
#include "types/form/value_sink.h"

namespace veln::types {

class BlsPublicKey {
 public:
  static constexpr std::size_t kLength = 96;
  using Bytes = std::array<std::uint8_t, kLength>;

  BlsPublicKey() = default;
  static Result<BlsPublicKey, CryptoError> from_bytes(std::span<const std::uint8_t> bytes);

  const Bytes& bytes() const { return bytes_; }

  // Base64 of the 96 bytes, in both the Python form and the debug text.
  void WriteForm(form::ValueSink& sink) const;
  void WriteDebug(debug::Writer& out) const;

  friend auto operator<=>(const BlsPublicKey&, const BlsPublicKey&) = default;

 private:
  explicit BlsPublicKey(const Bytes& bytes) : bytes_(bytes) {}
  Bytes bytes_{};
};

class BlsSignature {
 public:
  static constexpr std::size_t kLength = 48;
  using Bytes = std::array<std::uint8_t, kLength>;

  BlsSignature() = default;
  static Result<BlsSignature, CryptoError> from_bytes(std::span<const std::uint8_t> bytes);

  const Bytes& bytes() const { return bytes_; }

  void WriteForm(form::ValueSink& sink) const;
  void WriteDebug(debug::Writer& out) const;

  friend auto operator<=>(const BlsSignature&, const BlsSignature&) = default;

 private:
  explicit BlsSignature(const Bytes& bytes) : bytes_(bytes) {}
  Bytes bytes_{};
};

// The 96 bytes of a validator's authority key, naming the validator; ordered byte by byte. Its
// Python form is the Base64 of the bytes, its debug text "k#" and 192 lowercase hex digits.
class AuthorityPublicKeyBytes {
 public:
  AuthorityPublicKeyBytes() = default;
  explicit AuthorityPublicKeyBytes(const BlsPublicKey::Bytes& bytes) : bytes_(bytes) {}
  explicit AuthorityPublicKeyBytes(const BlsPublicKey& key) : bytes_(key.bytes()) {}

  const BlsPublicKey::Bytes& bytes() const { return bytes_; }

  void WriteForm(form::ValueSink& sink) const;
  void WriteDebug(debug::Writer& out) const;

  friend auto operator<=>(const AuthorityPublicKeyBytes&, const AuthorityPublicKeyBytes&) = default;

 private:
  BlsPublicKey::Bytes bytes_{};
};

}  // namespace veln::types
