/*
 * Builds the field masks from comma-separated paths; a dotted path such as
 * protocol_config.protocol_version selects one nested field instead of the whole message. A field
 * the conversions need must stay listed, or the node is not asked for it.
 */
#include "rpc/api/read_masks.h"

#include "rpc/utils/fields/field_mask_util.h"

namespace veln::rpc::api {

proto::FieldMask ObjectReadMask() {
  return utils::FieldMaskUtil::from_str(
      "object_id,version,digest,object_type,owner,contents,previous_transaction");
}

proto::FieldMask CheckpointReadMask() {
  return utils::FieldMaskUtil::from_str("summary,signature");
}

proto::FieldMask EpochReadMask() {
  return utils::FieldMaskUtil::from_str(
      "epoch,first_checkpoint,last_checkpoint,start,end,protocol_config.protocol_version");
}

}  // namespace veln::rpc::api
