/*
 * Makes a ManifestUrl from text or BCS through one parser, so both store the parsed href; the BCS
 * path rewraps a parse failure as a bcs::Error quoting the text.
 */
#include "types/metadata/manifest_url.h"

namespace veln::types {

Result<ManifestUrl, url::ParseError> ManifestUrl::Parse(std::string_view text) {
  VELN_TRY(url::Url parsed, url::Parse(text));
  return ManifestUrl(parsed);
}

bcs::ReadResult<ManifestUrl> ManifestUrl::BcsRead(bcs::Reader& reader) {
  VELN_TRY(std::string text, reader.Text());
  auto parsed = Parse(text);
  if (!parsed.ok()) {
    std::string message(url::Message(parsed.error()));
    message += ": ";
    debug::Writer(message).QuotedText(text);
    return Err(bcs::Error(std::move(message)));
  }
  return std::move(parsed).value();
}

}  // namespace veln::types
