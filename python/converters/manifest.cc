/*
 * Turns a caller's URL and Base58 checksum text into a manifest. The URL is parsed before the
 * checksum, so when both are malformed the caller sees the URL error.
 */
#include "python/converters/manifest.h"

#include <span>
#include <string>
#include <utility>

#include "python/converters/base58_32.h"

namespace veln::py {

Result<types::ManifestUrl, ArgumentError> parse_manifest_url(std::string_view url) {
  auto parsed = types::ManifestUrl::Parse(url);
  if (!parsed.ok()) {
    return Err(ArgumentError{"Invalid URL: " + std::string(url::Message(parsed.error()))});
  }
  return std::move(parsed).value();
}

Result<types::Manifest, ArgumentError> build_manifest(std::string_view url,
                                                      std::string_view checksum,
                                                      std::uint64_t size) {
  VELN_TRY(types::ManifestUrl parsed, parse_manifest_url(url));
  VELN_TRY(const SecureBytes checksum_bytes, parse_base58_32(checksum, "weights-checksum"));
  // The span's fixed extent of 32 relies on parse_base58_32 succeeding only with 32 decoded bytes.
  const types::Checksum checksum_value(
      types::ToBytes32(std::span<const std::uint8_t, 32>(checksum_bytes.data(), 32)));
  return types::Manifest::create(std::move(parsed), checksum_value, size);
}

}  // namespace veln::py
