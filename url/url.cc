/*
 * Builds the immutable Url from parser output. Parse and Join both go through ParseWithBase, which
 * runs the parser, writes the record out as one string and notes where the path lies in it. The
 * Url keeps both record and string: path() slices the string, while the other component getters
 * read the record.
 */
#include "url/url.h"

#include <cstdint>
#include <utility>

#include "url/parser.h"

namespace veln::url {
namespace {

// Offsets into the serialisation are 32-bit in the formats that carry URLs; longer texts are
// refused rather than truncated.
constexpr std::size_t kMaxLength = UINT32_MAX;

// The view points into the caller's string, so it must not outlive the Url that owns it.
std::optional<std::string_view> View(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

Url::Url(internal::UrlRecord record, std::string href, std::size_t path_begin,
         std::size_t path_end)
    : record_(std::move(record)),
      href_(std::move(href)),
      path_begin_(path_begin),
      path_end_(path_end) {}

std::optional<std::string_view> Url::host() const { return View(record_.host); }
std::optional<std::string_view> Url::query() const { return View(record_.query); }
std::optional<std::string_view> Url::fragment() const { return View(record_.fragment); }

std::string_view Url::path() const {
  return std::string_view(href_).substr(path_begin_, path_end_ - path_begin_);
}

Result<Url, ParseError> Url::Join(std::string_view reference) const {
  return ParseWithBase(reference, &record_);
}

Result<Url, ParseError> Url::ParseWithBase(std::string_view input,
                                           const internal::UrlRecord* base) {
  if (input.size() > kMaxLength) return Err(ParseError::kOverflow);
  VELN_TRY(internal::UrlRecord record, internal::RunBasicParser(input, base));
  std::string href = record.scheme + ':';
  if (record.host) {
    href += "//";
    if (!record.username.empty() || !record.password.empty()) {
      href += record.username;
      if (!record.password.empty()) href += ':' + record.password;
      href += '@';
    }
    href += *record.host;
    if (record.port) href += ':' + std::to_string(*record.port);
  }
  // Without a host, a path starting with an empty segment would read as an authority.
  if (!record.host && !record.has_opaque_path && record.path.size() > 1 && record.path[0].empty()) {
    href += "/.";
  }
  // Taken after any "/." so that path() leaves it out: segments "" and "p" under "sc" give
  // "sc:/.//p" with path "//p".
  const std::size_t path_begin = href.size();
  if (record.has_opaque_path) {
    href += record.opaque_path;
  } else {
    for (const std::string& segment : record.path) href += '/' + segment;
  }
  const std::size_t path_end = href.size();
  // Tests presence, not content: an empty query still writes its '?'.
  if (record.query) href += '?' + *record.query;
  if (record.fragment) href += '#' + *record.fragment;
  // Checked again because encoding can lengthen the text, one byte becoming three characters.
  if (href.size() > kMaxLength) return Err(ParseError::kOverflow);
  return Url(std::move(record), std::move(href), path_begin, path_end);
}

Result<Url, ParseError> Parse(std::string_view input) { return Url::ParseWithBase(input, nullptr); }

}  // namespace veln::url
