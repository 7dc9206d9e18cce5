// Why a validator committee from the node could not become a domain committee: a member whose
// authority key, network address or Ed25519 keys do not parse (a ConversionError), or voting
// rights that the committee's own rules refuse (no member, all weights zero, or a total other than
// 10000).
#pragma once

#include <string>
#include <variant>

#include "rpc/utils/errors/conversion_error.h"
#include "types/committee/committee.h"

namespace veln::rpc::utils {

class CommitteeConversionError {
 public:
  CommitteeConversionError(ConversionError error) : error_(std::move(error)) {}  // NOLINT
  CommitteeConversionError(veln::types::CommitteeError error)
      : error_(std::move(error)) {}  // NOLINT

  // The member's error, or null when the voting rights were refused.
  const ConversionError* member_error() const { return std::get_if<ConversionError>(&error_); }

  // The ConversionError's display text, or the committee rule's text.
  std::string message() const;

 private:
  std::variant<ConversionError, veln::types::CommitteeError> error_;
};

}  // namespace veln::rpc::utils
