/*
 * The non-template steps of a call: building the path, waiting for the transport and turning local
 * failures into a CallStatus. The call templates wait first and send nothing if that fails, then
 * check a reply's size before decoding it.
 */
#include "rpc/proto/services/call.h"

#include "rpc/transport/reply_status.h"

namespace veln::rpc::proto::services {

std::string MethodId::Path() const {
  std::string path = "/";
  path += service;
  path += '/';
  path += method;
  return path;
}

namespace call_detail {

boost::asio::awaitable<Status<CallStatus>> WaitUntilReady(transport::Transport& transport) {
  Status<transport::TransportError> ready = co_await transport.Connect(std::nullopt);
  if (ready.ok()) co_return Status<CallStatus>();
  co_return Err(CallStatus{
      .code = transport::StatusCode::kUnknown,
      .message = "Service was not ready: " + std::string(ready.error().Text())});
}

Status<CallStatus> CheckReplySize(std::size_t size, const StubSettings& settings,
                                  const Metadata& metadata) {
  // The limit is inclusive: with max_reply_bytes at 100, a body of 100 bytes passes and one of 101
  // fails.
  if (size <= settings.max_reply_bytes) return {};
  return Err(transport::ReplyTooLarge(size, settings.max_reply_bytes, metadata));
}

CallStatus UndecodableReply(const DecodeError& error, Metadata metadata) {
  return CallStatus{.code = transport::StatusCode::kInternal,
                    .message = error.Text(),
                    .metadata = std::move(metadata)};
}

}  // namespace call_detail
}  // namespace veln::rpc::proto::services
