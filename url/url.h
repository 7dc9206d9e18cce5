// Url: a parsed absolute URL under the WHATWG URL Standard, and the parser that makes one. A Url is
// an immutable value; href() is its serialisation, the normalised text that manifests carry and
// that is hashed and signed, so two Urls are equal exactly when their serialisations are.
//
//   VELN_TRY(url::Url base, url::Parse("https://Node.Example:443/api"));
//   VELN_TRY(url::Url blob, base.Join("/model/0x2a"));
//   blob.href() == "https://node.example/model/0x2a"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "url/parse_error.h"
#include "url/url_record.h"

namespace veln::url {

class Url {
 public:
  // The serialisation.
  const std::string& href() const { return href_; }

  std::string_view scheme() const { return record_.scheme; }  // lower case, without ':'
  std::string_view username() const { return record_.username; }
  std::string_view password() const { return record_.password; }
  // The serialised host (lower-case domain, dotted IPv4, bracketed IPv6 or opaque host); absent
  // for URLs without an authority ("mailto:x", "sc:/p"). It may be empty ("file:///p").
  std::optional<std::string_view> host() const;
  // Absent when none was given or it is the scheme's default port.
  std::optional<std::uint16_t> port() const { return record_.port; }
  // The serialised path: "/a/b" for hierarchical URLs, the opaque text otherwise.
  std::string_view path() const;
  std::optional<std::string_view> query() const;     // without '?'
  std::optional<std::string_view> fragment() const;  // without '#'

  // Resolves a reference (absolute or relative: "/model/1", "../x", "?q", "#f") against this URL.
  Result<Url, ParseError> Join(std::string_view reference) const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend Result<Url, ParseError> Parse(std::string_view input);
  static Result<Url, ParseError> ParseWithBase(std::string_view input,
                                               const internal::UrlRecord* base);
  Url(internal::UrlRecord record, std::string href, std::size_t path_begin, std::size_t path_end);

  internal::UrlRecord record_;
  std::string href_;
  std::size_t path_begin_;  // the path's place in href_
  std::size_t path_end_;
};

// Parses an absolute URL. Any bytes are accepted as input: ill-formed UTF-8 is read as U+FFFD,
// leading and trailing C0 controls and spaces are dropped, tabs and newlines removed.
Result<Url, ParseError> Parse(std::string_view input);

}  // namespace veln::url
