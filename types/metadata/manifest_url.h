// ManifestUrl: the absolute URL of a manifest, always held as the URL parser's serialisation (the
// normalised text that is written into BCS, hashed and signed). Reading it from BCS parses the
// text, so a decoded manifest holds the serialisation even when the bytes held another spelling.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "types/bcs/reader.h"
#include "types/bcs/writer.h"
#include "types/debug/writer.h"
#include "types/form/value_sink.h"
#include "url/url.h"

namespace veln::types {

class ManifestUrl {
 public:
  // An empty text; only a reader's starting value, overwritten by what it reads.
  ManifestUrl() = default;
  explicit ManifestUrl(const url::Url& url) : href_(url.href()) {}
  static Result<ManifestUrl, url::ParseError> Parse(std::string_view text);

  const std::string& href() const { return href_; }

  void BcsWrite(bcs::Writer& writer) const { writer.Text(href_); }
  // A text that does not parse fails with "{parser message}: {the text, quoted}".
  static bcs::ReadResult<ManifestUrl> BcsRead(bcs::Reader& reader);
  void WriteForm(form::ValueSink& sink) const { sink.Str(href_); }
  void WriteDebug(debug::Writer& out) const { out.QuotedText(href_); }

  friend bool operator==(const ManifestUrl&, const ManifestUrl&) = default;

 private:
  std::string href_;
};

}  // namespace veln::types
