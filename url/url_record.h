// UrlRecord: the parts of a URL as the parser builds them, before serialisation. Components hold
// their final, percent-encoded text. Internal to the URL module; callers use Url.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veln::url::internal {

struct UrlRecord {
  std::string scheme;  // lower case, without ':'
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised; absent for URLs without an authority
  std::optional<std::uint16_t> port;  // absent when none was given or it is the scheme's default
  // A URL whose scheme is not followed by '/' (mailto:, data:) has one opaque path text instead of
  // segments.
  bool has_opaque_path = false;
  std::string opaque_path;
  std::vector<std::string> path;
  std::optional<std::string> query;     // without '?'
  std::optional<std::string> fragment;  // without '#'
};

}  // namespace veln::url::internal
