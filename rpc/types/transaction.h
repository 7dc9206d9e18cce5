// The validator arguments of the protocol value types. They hold exactly the fields of the domain
// records, so the value types are those records: one declaration of the field list, and the
// conversion of the domain records into messages serves them unchanged.
#pragma once

#include "types/transaction/payloads.h"

namespace veln::rpc::types::transaction {

using AddValidatorArgs = veln::types::AddValidatorArgs;
using UpdateValidatorMetadataArgs = veln::types::UpdateValidatorMetadataArgs;

}  // namespace veln::rpc::types::transaction
