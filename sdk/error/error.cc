/*
 * Renders an error as text: message() visits the held variant and overload resolution picks the
 * TextOf for its kind. Kinds made from PrefixedText share the template, and the others have an
 * overload each. A kind added to the variant without a matching TextOf does not compile.
 */
#include "sdk/error/error.h"

#include "types/debug/write.h"
#include "types/debug/writer.h"

namespace veln::sdk::error {
namespace {

template <types::record::FixedString Prefix>
std::string TextOf(const PrefixedText<Prefix>& kind) {
  return std::string(PrefixedText<Prefix>::kPrefix) + kind.text;
}

std::string TextOf(const Error::Rpc& kind) { return kind.error.to_string(); }

std::string TextOf(const Error::Bcs& kind) { return kind.error.message(); }

std::string TextOf(const Error::ConfirmationTimeout& kind) {
  return "Failed to confirm tx status for " + types::debug::ToString(kind.digest) + " within " +
         std::to_string(kind.seconds) + " seconds.";
}

std::string TextOf(const Error::ApiVersionMismatch& kind) {
  return "Client/Server api version mismatch, client api version : " + kind.client_version +
         ", server api version : " + kind.server_version;
}

std::string TextOf(const Error::InsufficientFund& kind) {
  std::string text = "Insufficient fund for address [" + types::debug::ToString(kind.address) +
                     "], requested amount: ";
  // std::to_string has no overload for 128-bit integers, so the debug writer appends the amount to
  // the text.
  types::debug::Writer(text).Unsigned(kind.amount);
  return text;
}

std::string TextOf(const Error::InvalidSignature&) { return "Invalid signature"; }

}  // namespace

std::string Error::message() const {
  return std::visit([](const auto& kind) { return TextOf(kind); }, kind_);
}

}  // namespace veln::sdk::error
