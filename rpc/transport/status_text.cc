#include "rpc/transport/status_text.h"

#include "rpc/transport/status_code.h"
#include "types/debug/writer.h"

namespace veln::rpc::transport {

std::string StatusText(const CallStatus& status) {
  std::string text;
  types::debug::Writer out(text);
  out.Raw("status: ").Raw(CodeName(status.code)).Raw(", message: ").QuotedText(status.message);
  out.Raw(", details: ").ByteStringLiteral(status.details).Raw(", metadata: {");
  bool first = true;
  for (const auto& [key, value] : status.metadata) {
    if (!first) out.Raw(", ");
    first = false;
    out.QuotedText(key).Raw(": ").QuotedText(value);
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
