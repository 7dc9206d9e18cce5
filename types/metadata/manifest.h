// Manifests: where a stored blob (encrypted model weights, submitted data) is fetched and how what
// was fetched is checked: the URL, the 32-byte checksum of the blob and its size. Manifest and
// Metadata are versioned enumerations with the single version V1 (tag 0 in BCS, {"V1": ...} in the
// Python form). SubmissionManifest wraps one manifest and adds no bytes of its own.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "types/digests/checksum.h"
#include "types/metadata/manifest_url.h"
#include "types/record/declare.h"

namespace veln::types {

struct MetadataV1 {
  static constexpr std::string_view kName = "MetadataV1";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("checksum", &MetadataV1::checksum), Field("size", &MetadataV1::size)};
  }
  Checksum checksum;
  std::uint64_t size = 0;
  friend bool operator==(const MetadataV1&, const MetadataV1&) = default;
};

struct Metadata : record::Enum<"Metadata", record::NewtypeKind<"V1", MetadataV1>> {
  using Enum::Enum;
};

struct ManifestV1 {
  static constexpr std::string_view kName = "ManifestV1";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("url", &ManifestV1::url), Field("metadata", &ManifestV1::metadata)};
  }
  ManifestUrl url;
  Metadata metadata;
  friend bool operator==(const ManifestV1&, const ManifestV1&) = default;
};

struct Manifest : record::Enum<"Manifest", record::NewtypeKind<"V1", ManifestV1>> {
  using Enum::Enum;

  // Version V1 of both records.
  static Manifest create(ManifestUrl url, const Checksum& checksum, std::uint64_t size) {
    Metadata metadata(record::NewtypeKind<"V1", MetadataV1>{MetadataV1{checksum, size}});
    return Manifest(record::NewtypeKind<"V1", ManifestV1>{ManifestV1{std::move(url), metadata}});
  }
  const ManifestV1& v1() const { return std::get<0>(value).value; }
};

struct SubmissionManifest {
  static constexpr std::string_view kName = "SubmissionManifest";
  static constexpr auto kShape = record::Shape::kTuple;
  static constexpr auto kFields() {
    return std::tuple{record::Field("0", &SubmissionManifest::manifest)};
  }
  Manifest manifest;
  friend bool operator==(const SubmissionManifest&, const SubmissionManifest&) = default;
};

}  // namespace veln::types
