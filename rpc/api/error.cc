#include "rpc/api/error.h"

#include <utility>

#include "rpc/proto/codec.h"
#include "rpc/transport/status_code.h"

namespace veln::rpc::api {
namespace {

// Decodes the entry into `slot` when its type URL names the slot's message; a value that does not
// decode leaves the slot as it was. Returns whether the slot took the entry.
template <class M>
bool TakeDetail(const proto::Any& entry, std::optional<M>& slot) {
  if (entry.type_url != M::kTypeUrl) return false;
  auto decoded = proto::Decode<M>(entry.value);
  if (!decoded.ok()) return false;
  slot = std::move(decoded).value();
  return true;
}

}  // namespace

std::optional<ErrorDetails> ErrorDetails::from_status_details(std::vector<proto::Any> details) {
  ErrorDetails found;
  bool any = false;
  for (const proto::Any& entry : details) {
    any = TakeDetail(entry, found.error_info) || any;
    any = TakeDetail(entry, found.bad_request) || any;
    any = TakeDetail(entry, found.retry_info) || any;
  }
  if (!any) return std::nullopt;
  return found;
}

RpcError RpcError::from(CallStatus status) {
  RpcError error;
  error.code = status.code;
  if (!status.message.empty()) error.message = std::move(status.message);
  if (status.details.empty()) return error;
  auto decoded = proto::Decode<proto::google_rpc::Status>(status.details);
  if (decoded.ok()) error.details = ErrorDetails::from_status_details(std::move(decoded->details));
  return error;
}

std::string RpcError::to_string() const {
  std::string text(transport::CodeDescription(code));
  if (message) text.append(": ").append(*message);
  return text;
}

}  // namespace veln::rpc::api
