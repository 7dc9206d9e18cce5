/*
 * Picks the text by which alternative is held: without a member error, the variant holds the
 * CommitteeError.
 */
#include "rpc/utils/into_domain/checkpoint.h"

namespace veln::rpc::utils {

std::string CommitteeConversionError::message() const {
  if (const auto* member = member_error()) return member->message();
  return std::get<veln::types::CommitteeError>(error_).message();
}

}  // namespace veln::rpc::utils
