/*
 * Builds the display and debug texts of the two conversion errors. The display text of a
 * ConversionError is a prefix chosen by kind followed by the carried text as it is, while both
 * debug texts put the quoted text in parentheses after a name. KindName and KindTemplatePrefix
 * switch over the same enumeration, so a new kind needs a case in each.
 */
#include "rpc/utils/errors/conversion_error.h"

#include "common/encoding/debug_escape.h"
#include "rpc/proto/debug_text.h"

namespace veln::rpc::utils {
namespace {

std::string_view KindName(ConversionError::Kind kind) {
  switch (kind) {
    case ConversionError::Kind::kInvalidAuthorityKey:
      return "InvalidAuthorityKey";
    case ConversionError::Kind::kInvalidProtocolKey:
      return "InvalidProtocolKey";
    case ConversionError::Kind::kInvalidNetworkKey:
      return "InvalidNetworkKey";
    case ConversionError::Kind::kInvalidMultiaddr:
      // The last kind leaves the switch for the shared return, which gives the function a result
      // on every path without a default case. A kind without a case would therefore be named
      // InvalidMultiaddr.
      break;
  }
  return "InvalidMultiaddr";
}

std::string_view KindTemplatePrefix(ConversionError::Kind kind) {
  switch (kind) {
    case ConversionError::Kind::kInvalidAuthorityKey:
      return "Invalid authority key: ";
    case ConversionError::Kind::kInvalidProtocolKey:
      return "Invalid protocol key: ";
    case ConversionError::Kind::kInvalidNetworkKey:
      return "Invalid network key: ";
    case ConversionError::Kind::kInvalidMultiaddr:
      break;
  }
  return "Invalid multiaddr: ";
}

// For the name InvalidNetworkKey and the text bad, the result is InvalidNetworkKey("bad").
std::string Wrapped(std::string_view name, std::string_view text) {
  std::string out(name);
  out += '(';
  AppendQuotedText(out, text);
  out += ')';
  return out;
}

}  // namespace

std::string ConversionError::message() const {
  return std::string(KindTemplatePrefix(kind_)) + text_;
}

std::string ConversionError::debug_string() const { return Wrapped(KindName(kind_), text_); }

std::string SdkTypeConversionError::debug_string() const {
  return Wrapped("SdkTypeConversionError", text_);
}

}  // namespace veln::rpc::utils
