// Error: the error of the SDK layer (sign-and-execute, the API-version check, the keypair, the
// side-service operations, client construction). Each kind has a fixed display text, message(),
// which is what the Python caller finally sees and what the retry logic scans. Kinds that carry a
// text carry it already rendered, not the error it was made from.
//
//   kind                  text
//   Rpc                   the RpcError's text, unchanged
//   Bcs                   the BCS error's text, unchanged
//   ConfirmationTimeout   Failed to confirm tx status for TransactionDigest(..) within 30 seconds.
//   Data                  Data error: ..
//   ApiVersionMismatch    Client/Server api version mismatch, client api version : .., server api version : ..
//   InsufficientFund      Insufficient fund for address [<64 hex digits>], requested amount: ..
//   InvalidSignature      Invalid signature
//   InvalidHeader         Invalid Header key-value pair: ..
//   RpcClientInit         Error initializing RPC client: ..
//   Key                   Key error: ..
//   ServiceNotConfigured  Service not configured: ..
//   Grpc                  gRPC error: ..
//   TransactionFailed     Transaction failed: ..
//
// The position of a kind in Error::Kind is its index (0 to 12). Errors are plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "rpc/api/error.h"
#include "types/base/address.h"
#include "types/bcs/error.h"
#include "types/digests/digest.h"
#include "types/record/fixed_string.h"

namespace veln::sdk::error {

// A kind whose payload is one finished text shown after a fixed prefix.
template <types::record::FixedString Prefix>
struct PrefixedText {
  static constexpr std::string_view kPrefix = Prefix.view();
  std::string text;
  bool operator==(const PrefixedText&) const = default;
};

class Error {
 public:
  struct Rpc {
    rpc::api::RpcError error;
    bool operator==(const Rpc&) const = default;
  };
  struct Bcs {
    types::bcs::Error error;
    bool operator==(const Bcs&) const = default;
  };
  struct ConfirmationTimeout {
    types::TransactionDigest digest;
    std::uint64_t seconds = 0;
    bool operator==(const ConfirmationTimeout&) const = default;
  };
  using Data = PrefixedText<"Data error: ">;
  struct ApiVersionMismatch {
    std::string client_version;
    std::string server_version;
    bool operator==(const ApiVersionMismatch&) const = default;
  };
  struct InsufficientFund {
    types::VelnAddress address;
    unsigned __int128 amount = 0;
    bool operator==(const InsufficientFund&) const = default;
  };
  struct InvalidSignature {
    bool operator==(const InvalidSignature&) const = default;
  };
  using InvalidHeader = PrefixedText<"Invalid Header key-value pair: ">;
  using RpcClientInit = PrefixedText<"Error initializing RPC client: ">;
  using Key = PrefixedText<"Key error: ">;
  using ServiceNotConfigured = PrefixedText<"Service not configured: ">;
  using Grpc = PrefixedText<"gRPC error: ">;
  using TransactionFailed = PrefixedText<"Transaction failed: ">;

  using Kind = std::variant<Rpc, Bcs, ConfirmationTimeout, Data, ApiVersionMismatch,
                            InsufficientFund, InvalidSignature, InvalidHeader, RpcClientInit, Key,
                            ServiceNotConfigured, Grpc, TransactionFailed>;

  template <class K, class = std::enable_if_t<std::is_constructible_v<Kind, K&&>>>
  Error(K&& kind) : kind_(std::forward<K>(kind)) {}  // NOLINT: a kind converts to its error

  const Kind& kind() const { return kind_; }
  std::size_t index() const { return kind_.index(); }
  template <class K>
  const K* get_if() const { return std::get_if<K>(&kind_); }

  std::string message() const;

  bool operator==(const Error&) const = default;

 private:
  Kind kind_;
};

}  // namespace veln::sdk::error
