/*
 * Renders a call status as one line of text for error messages, in two forms. Both append to a
 * local string through a debug Writer, which quotes and escapes the parts that come from outside,
 * except for the source, which goes in as it is.
 */
#include "rpc/transport/status_text.h"

#include <span>
#include <string_view>

#include "rpc/transport/status_code.h"
#include "types/debug/writer.h"

namespace veln::rpc::transport {
namespace {

// The trailers that carry the status itself; its code, message and details already show them.
bool IsStatusTrailer(std::string_view name) {
  return name == "grpc-status" || name == "grpc-message" || name == "grpc-status-details-bin";
}

// By gRPC's convention, keys ending in "-bin" carry arbitrary bytes rather than text.
bool IsBinary(std::string_view name) { return name.ends_with("-bin"); }

// A view, not a copy: it is valid only while the value's characters are.
std::span<const std::uint8_t> BytesOf(std::string_view value) {
  return {reinterpret_cast<const std::uint8_t*>(value.data()), value.size()};
}

}  // namespace

std::string StatusText(const CallStatus& status) {
  std::string text;
  types::debug::Writer out(text);
  out.Raw("status: ").Raw(CodeName(status.code)).Raw(", message: ").QuotedText(status.message);
  out.Raw(", details: ").ByteStringLiteral(status.details).Raw(", metadata: {");
  bool first = true;
  for (const auto& [key, value] : status.metadata) {
    if (IsStatusTrailer(key)) continue;
    if (!first) out.Raw(", ");
    // Cleared only once an entry is written, so a skipped grpc-status at the front leaves no stray
    // comma.
    first = false;
    out.QuotedText(key).Raw(": ");
    if (IsBinary(key)) {
      out.ByteStringLiteral(BytesOf(value));
    } else {
      out.QuotedText(value);
    }
  }
  out.Raw("}");
  return text;
}

std::string ServiceStatusText(const CallStatus& status) {
  std::string text;
  types::debug::Writer out(text);
  out.Raw("code: '").Raw(CodeDescription(status.code)).Raw("'");
  if (!status.message.empty()) out.Raw(", message: ").QuotedText(status.message);
  if (status.source) out.Raw(", source: ").Raw(*status.source);
  return text;
}

}  // namespace veln::rpc::transport
