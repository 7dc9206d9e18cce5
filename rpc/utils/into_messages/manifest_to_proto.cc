/*
 * Writes a domain manifest as a node message, nesting the V1 metadata inside the V1 manifest.
 */
#include "rpc/utils/into_messages/transaction_kind_to_proto.h"

#include "rpc/utils/into_messages/message_forms.h"

namespace veln::rpc::utils {

proto::veln::Manifest ToManifestMessage(const ::veln::types::Manifest& manifest) {
  const ::veln::types::ManifestV1& v1 = manifest.v1();
  // Both references point into the manifest argument, so the message takes copies of the URL text
  // and checksum bytes.
  const ::veln::types::MetadataV1& metadata = std::get<0>(v1.metadata.value).value;
  return proto::veln::Manifest{
      .version = proto::veln::ManifestV1{
          .url = v1.url.href(),
          .metadata = proto::veln::Metadata{
              .version = proto::veln::MetadataV1{.checksum = CopyBytes(metadata.checksum.bytes()),
                                                 .size = metadata.size}}}};
}

}  // namespace veln::rpc::utils
