/*
 * Non-template steps shared by the call templates: waiting for the transport before encoding,
 * labelling codec failures and checking a reply's size before decoding.
 */
#include "rpc/call/call.h"

namespace veln::rpc::call::detail {

boost::asio::awaitable<Status<CallStatus>> WaitUntilReady(transport::Transport& transport) {
  Status<transport::TransportError> ready = co_await transport.Connect(std::nullopt);
  if (ready.ok()) co_return Status<CallStatus>();
  co_return Err(CallStatus{
      .code = transport::StatusCode::kUnknown,
      .message = "Service was not ready: " + std::string(ready.error().message())});
}

CallStatus EncodingFailure(CallStatus codec_status) {
  // The code stays the codec's own; a message "bad field" becomes "Error encoding: bad field".
  codec_status.message.insert(0, "Error encoding: ");
  return codec_status;
}

Status<CallStatus> CheckReplySize(std::size_t size, const CallSettings& settings,
                                  const Metadata& metadata) {
  // The limit is inclusive: with 100 allowed, 100 bytes pass and 101 fail.
  if (size <= settings.max_reply_bytes) return {};
  return Err(transport::ReplyTooLarge(size, settings.max_reply_bytes, metadata));
}

}  // namespace veln::rpc::call::detail
