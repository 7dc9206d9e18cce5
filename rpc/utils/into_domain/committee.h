// The next epoch's validator committee, from its checked form to the domain committee: each
// member's BLS12-381 authority key, consensus address and Ed25519 keys parsed, then the voting
// rights checked by the committee's own rules.
#pragma once

#include "common/result.h"
#include "rpc/types/checkpoint.h"
#include "rpc/utils/into_domain/committee_error.h"
#include "types/committee/committee.h"

namespace veln::rpc::utils {

// Members are taken in order and the first field that fails to parse ends the conversion, so a
// member with several bad fields is reported by the first of authority key, address, protocol key
// and network key. Members with the same authority key collapse into the last of them, and the
// voting rules apply to the merged rights.
Result<veln::types::Committee, CommitteeConversionError> try_from(
    rpc::types::checkpoint::ValidatorCommittee committee);

}  // namespace veln::rpc::utils
