// Messages of package veln.rpc that describe stored model weights or submitted data: where they
// are (url) and what they are (checksum, size), each behind a one-member version oneof.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "rpc/proto/message.h"

namespace veln::rpc::proto::veln {

// Both members are optional and taken as received; neither the checksum's length nor the size is
// checked here.
struct MetadataV1 {
  std::optional<Bytes> checksum;
  std::optional<std::uint64_t> size;

  static constexpr std::string_view kName = "MetadataV1";
  static constexpr auto Fields() {
    return std::tuple{Field<&MetadataV1::checksum>{1, "checksum"},
                      Field<&MetadataV1::size>{2, "size"}};
  }
  bool operator==(const MetadataV1&) const = default;
};

struct Metadata {
  // Index 0, std::monostate, means no version was set. Check the alternative before std::get,
  // which throws std::bad_variant_access on the wrong one.
  std::variant<std::monostate, MetadataV1> version;

  static constexpr std::string_view kName = "Metadata";
  static constexpr auto Fields() {
    // The list has one entry for each alternative after std::monostate, in the same order:
    // MetadataV1 is index 1 and uses field number 1. A further version needs a new alternative and
    // a new entry at matching positions.
    return std::tuple{Oneof<&Metadata::version>{"version", {{{1, "v1"}}}}};
  }
  bool operator==(const Metadata&) const = default;
};

struct ManifestV1 {
  std::optional<std::string> url;
  std::optional<Metadata> metadata;

  static constexpr std::string_view kName = "ManifestV1";
  static constexpr auto Fields() {
    return std::tuple{Field<&ManifestV1::url>{1, "url"},
                      Field<&ManifestV1::metadata>{2, "metadata"}};
  }
  bool operator==(const ManifestV1&) const = default;
};

struct Manifest {
  // Follows the same pattern as Metadata::version, so std::monostate marks an unset version here
  // too.
  std::variant<std::monostate, ManifestV1> version;

  static constexpr std::string_view kName = "Manifest";
  static constexpr auto Fields() {
    return std::tuple{Oneof<&Manifest::version>{"version", {{{1, "v1"}}}}};
  }
  bool operator==(const Manifest&) const = default;
};

// Reaching a checksum from here means testing manifest, its version, metadata, its version and
// then the checksum, since each level can be empty.
struct SubmissionManifest {
  std::optional<Manifest> manifest;

  static constexpr std::string_view kName = "SubmissionManifest";
  static constexpr auto Fields() {
    return std::tuple{Field<&SubmissionManifest::manifest>{1, "manifest"}};
  }
  bool operator==(const SubmissionManifest&) const = default;
};

}  // namespace veln::rpc::proto::veln
