// The error kinds of the signature library (keys, signatures, checksums built from bytes). Their
// display texts are fixed and reach users unchanged.
#pragma once

#include <cstddef>
#include <string>

namespace veln::types {

class CryptoError {
 public:
  enum class Kind { kInvalidInput, kInvalidSignature, kInputTooShort };

  static CryptoError InvalidInput() { return CryptoError(Kind::kInvalidInput, 0); }
  static CryptoError InvalidSignature() { return CryptoError(Kind::kInvalidSignature, 0); }
  static CryptoError InputTooShort(std::size_t minimum) {
    return CryptoError(Kind::kInputTooShort, minimum);
  }

  Kind kind() const { return kind_; }
  std::string message() const {
    switch (kind_) {
      case Kind::kInvalidInput: return "Invalid value was given to the function";
      case Kind::kInvalidSignature: return "Invalid signature was given to the function";
      case Kind::kInputTooShort:
        return "Expected input of length at least " + std::to_string(minimum_);
    }
    return {};
  }
  friend bool operator==(const CryptoError&, const CryptoError&) = default;

 private:
  CryptoError(Kind kind, std::size_t minimum) : kind_(kind), minimum_(minimum) {}
  Kind kind_;
  std::size_t minimum_;
};

}  // namespace veln::types
