// The node's Target message as the target record handed to Python. Every absent field has a
// default, so the conversion cannot fail; fill_epoch and winning_model_owner are not carried.
#pragma once

#include <string>

#include "python/records/query_records.h"
#include "rpc/proto/veln/response.h"

namespace veln::py {

// Identifier texts as targets carry them: a text that starts with "0x" stays as it is, any other
// gets "0x" in front (no hexadecimal check; "" becomes "0x").
std::string WithHexPrefix(std::string text);

TargetObj proto_target_to_obj(rpc::proto::veln::Target target);

}  // namespace veln::py
