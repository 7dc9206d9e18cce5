// Envelope: a value and the authority part that vouches for it. For a signed transaction the
// value is SenderSignedData and the authority part EmptySignInfo, which writes no bytes.
#pragma once

#include <string_view>
#include <tuple>

#include "types/record/declare.h"

namespace veln::types {

template <class Data, class AuthSignature>
struct Envelope {
  static constexpr std::string_view kName = "Envelope";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("data", &Envelope::data),
                      Field("auth_signature", &Envelope::auth_signature)};
  }
  Data data;
  AuthSignature auth_signature;
  friend bool operator==(const Envelope&, const Envelope&) = default;
};

// The authority part of a user-signed envelope: no fields, no bytes.
struct EmptySignInfo {
  static constexpr std::string_view kName = "EmptySignInfo";
  static constexpr auto kFields() { return std::tuple<>{}; }
  friend bool operator==(const EmptySignInfo&, const EmptySignInfo&) = default;
};

}  // namespace veln::types
