#include "rpc/utils/into_domain/system_state.h"

#include <variant>

#include "url/parse_error.h"

namespace veln::rpc::utils {

Result<types::Manifest, TryFromProtoError> try_from(const proto::veln::Manifest& message) {
  const auto* v1 = std::get_if<proto::veln::ManifestV1>(&message.version);
  if (v1 == nullptr) return Err(TryFromProtoError::missing("manifest version"));
  if (!v1->url) return Err(TryFromProtoError::missing("url"));
  auto url = types::ManifestUrl::Parse(*v1->url);
  if (!url.ok()) {
    return Err(
        TryFromProtoError::invalid("url", ErrorCause::FromMessage(url::Message(url.error()))));
  }
  if (!v1->metadata) return Err(TryFromProtoError::missing("metadata"));
  auto metadata = try_from(*v1->metadata);
  if (!metadata.ok()) return Err(TryFromProtoError::invalid("metadata", metadata.error()));
  return types::Manifest(types::record::NewtypeKind<"V1", types::ManifestV1>{
      types::ManifestV1{std::move(url).value(), std::move(metadata).value()}});
}

Result<types::Metadata, TryFromProtoError> try_from(const proto::veln::Metadata& message) {
  const auto* v1 = std::get_if<proto::veln::MetadataV1>(&message.version);
  if (v1 == nullptr) return Err(TryFromProtoError::missing("metadata version"));
  if (!v1->checksum) return Err(TryFromProtoError::missing("checksum"));
  auto checksum = types::Checksum::from_bytes(*v1->checksum);
  if (!checksum.ok()) return Err(TryFromProtoError::invalid("checksum", checksum.error()));
  if (!v1->size) return Err(TryFromProtoError::missing("size"));
  return types::Metadata(
      types::record::NewtypeKind<"V1", types::MetadataV1>{types::MetadataV1{*checksum, *v1->size}});
}

}  // namespace veln::rpc::utils
