/*
 * Converts versioned manifest and metadata messages into domain records, stopping at the first
 * field that is absent or malformed. Each conversion first picks the V1 alternative, then checks
 * its fields in order, and wraps the result as a V1 record. A manifest converts its nested
 * metadata through the metadata overload, so a metadata failure surfaces as the cause of the
 * manifest's error.
 */
#include "rpc/utils/into_domain/system_state.h"

#include <string>
#include <variant>

#include "rpc/types/required.h"
#include "url/parse_error.h"

namespace veln::rpc::utils {
namespace {

namespace domain = veln::types;
using ManifestFields = proto::veln::ManifestV1;
using MetadataFields = proto::veln::MetadataV1;

// Adapts the URL parser to the field helper by turning its error code into a message-only cause.
Result<domain::ManifestUrl, ErrorCause> ParseUrl(const std::string& text) {
  auto url = domain::ManifestUrl::Parse(text);
  if (!url.ok()) return Err(ErrorCause::FromMessage(url::Message(url.error())));
  return std::move(url).value();
}

// Gives the metadata overload a name of its own, because the overloaded try_from cannot be deduced
// as a template argument.
Result<domain::Metadata, TryFromProtoError> ConvertMetadata(const proto::veln::Metadata& message) {
  return try_from(message);
}

}  // namespace

Result<domain::Manifest, TryFromProtoError> try_from(const proto::veln::Manifest& message) {
  const auto* v1 = std::get_if<ManifestFields>(&message.version);
  // The pointer is null when the variant holds anything but V1, so an unset version is reported as
  // missing.
  if (v1 == nullptr) return Err(TryFromProtoError::missing("manifest version"));
  VELN_TRY(domain::ManifestUrl url, types::ParseRequired<&ManifestFields::url>(*v1, ParseUrl));
  VELN_TRY(domain::Metadata metadata,
           types::ParseRequired<&ManifestFields::metadata>(*v1, ConvertMetadata));
  return domain::Manifest(domain::record::NewtypeKind<"V1", domain::ManifestV1>{
      domain::ManifestV1{std::move(url), std::move(metadata)}});
}

Result<domain::Metadata, TryFromProtoError> try_from(const proto::veln::Metadata& message) {
  const auto* v1 = std::get_if<MetadataFields>(&message.version);
  if (v1 == nullptr) return Err(TryFromProtoError::missing("metadata version"));
  // The checksum is checked before the size, so a message lacking both reports the checksum.
  VELN_TRY(domain::Checksum checksum,
           types::ParseRequired<&MetadataFields::checksum>(*v1, domain::Checksum::from_bytes));
  VELN_TRY(std::uint64_t size, types::Required<&MetadataFields::size>(*v1));
  return domain::Metadata(
      domain::record::NewtypeKind<"V1", domain::MetadataV1>{domain::MetadataV1{checksum, size}});
}

}  // namespace veln::rpc::utils
