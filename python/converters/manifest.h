// The weights manifest of the model submissions: where the encrypted weights are fetched, their
// checksum and their size, built from the caller's texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/result.h"
#include "python/converters/argument_error.h"
#include "types/metadata/manifest.h"

namespace veln::py {

// The URL in the parser's normalised form; fails with "Invalid URL: {parser message}".
Result<types::ManifestUrl, ArgumentError> parse_manifest_url(std::string_view url);

// Manifest V1 with metadata V1. The URL is kept in the parser's normalised form, the text that the
// transaction then carries. Fails with "Invalid URL: {parser message}" or with the texts of
// parse_base58_32 under the label "weights-checksum".
Result<types::Manifest, ArgumentError> build_manifest(std::string_view url,
                                                      std::string_view checksum,
                                                      std::uint64_t size);

}  // namespace veln::py
