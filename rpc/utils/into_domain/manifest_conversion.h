// Conversions of the node's Manifest and Metadata messages into the domain records. Unlike the rest
// of the system-state conversions they fail with a TryFromProtoError naming the field; a model
// record that holds a manifest turns that error into its display text.
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/manifest.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/metadata/manifest.h"

namespace veln::rpc::utils {

// Missing "manifest version", "url" or "metadata"; an invalid "url" carries the URL parser's text
// (the text must be an absolute URL, kept in its normalised form); an invalid "metadata" carries
// the metadata's own error.
Result<types::Manifest, TryFromProtoError> try_from(const proto::veln::Manifest& message);

// Missing "metadata version", "checksum" or "size"; a checksum of any length but 32 bytes is an
// invalid "checksum" with the signature library's text.
Result<types::Metadata, TryFromProtoError> try_from(const proto::veln::Metadata& message);

}  // namespace veln::rpc::utils
