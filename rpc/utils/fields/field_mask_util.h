// FieldMaskUtil: read masks built from text. The node client names the fields it wants as one
// comma-separated text ("object_id,version,owner").
#pragma once

#include <string_view>

#include "rpc/proto/well_known.h"

namespace veln::rpc::utils {

struct FieldMaskUtil {
  // The pieces between commas, in order and unchanged (blanks stay part of a path); empty pieces
  // are dropped, so an empty text gives a mask without paths.
  static proto::FieldMask from_str(std::string_view text);
};

}  // namespace veln::rpc::utils
