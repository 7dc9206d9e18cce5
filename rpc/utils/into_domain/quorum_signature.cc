/*
 * Parses the aggregated signature bytes and, if they are accepted, combines them with the epoch
 * and signer bitmap, which pass through unchanged.
 */
#include "rpc/utils/into_domain/checkpoint.h"

#include <utility>

namespace veln::rpc::utils {

Result<veln::types::AuthorityQuorumSignInfo, SdkTypeConversionError> try_from(
    rpc::types::crypto::validator::ValidatorAggregatedSignature signature) {
  auto parsed = veln::types::BlsSignature::from_bytes(signature.signature);
  // Only the parser's text is kept in the conversion error.
  if (!parsed.ok()) return Err(SdkTypeConversionError(parsed.error().message()));
  return veln::types::AuthorityQuorumSignInfo{signature.epoch, *parsed,
                                              std::move(signature.bitmap)};
}

}  // namespace veln::rpc::utils
