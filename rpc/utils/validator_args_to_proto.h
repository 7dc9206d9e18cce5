// The AddValidator and UpdateValidatorMetadata messages from the domain's validator arguments. The
// byte lists are copied unchanged, field by field of the same name (the message orders them
// differently from the record); an absent metadata update stays absent.
#pragma once

#include "rpc/proto/veln/transaction.h"
#include "types/transaction/payloads.h"

namespace veln::rpc::utils {

proto::veln::AddValidator ToAddValidatorMessage(const ::veln::types::AddValidatorArgs& args);

proto::veln::UpdateValidatorMetadata ToUpdateValidatorMetadataMessage(
    const ::veln::types::UpdateValidatorMetadataArgs& args);

}  // namespace veln::rpc::utils
