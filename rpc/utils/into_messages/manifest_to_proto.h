// The Manifest message from a domain manifest: version v1 with the URL's normalised text and
// metadata v1 with the 32 checksum bytes and the size.
#pragma once

#include "rpc/proto/veln/manifest.h"
#include "types/metadata/manifest.h"

namespace veln::rpc::utils {

proto::veln::Manifest ToManifestMessage(const ::veln::types::Manifest& manifest);

}  // namespace veln::rpc::utils
