// Transport: what the service stubs send their calls through. A transport is one channel to one
// service (the full node, the faucet, the scoring or the admin service); it carries message bodies
// as raw bytes, so the stubs bring their own codec (protobuf or BCS). Implementations are
// thread-safe, and a transport is shared (std::shared_ptr) by every holder of the channel; calls in
// flight keep the channel open.
//
// Every operation is an Asio coroutine that completes on the awaiting coroutine's executor.
// Cancelling the awaiting coroutine (its cancellation slot: terminal, partial or total) cancels the
// call in flight: the coroutine resumes with the status kCancelled, and the next step it awaits
// ends by throwing Asio's operation_aborted. A request already sent is not recalled.
//
//   auto reply = co_await transport->Unary("/veln.rpc.LedgerService/GetObject", body, {});
//   if (!reply.ok()) ... reply.error().code, .message, .details ...
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "common/result.h"
#include "rpc/transport/call_status.h"
#include "rpc/transport/transport_error.h"

namespace veln::rpc::transport {

// The largest reply message a call accepts unless its options say otherwise: 4 MiB.
inline constexpr std::size_t kDefaultMaxReplyBytes = 4 * 1024 * 1024;

struct CallOptions {
  // Request metadata; the channel's extra headers are merged in (rpc/transport/metadata.h).
  Metadata metadata;
  // A reply message above this size fails the call with kOutOfRange.
  std::size_t max_reply_bytes = kDefaultMaxReplyBytes;
  // Time limit of the whole call; none by default. Expiry fails the call with kDeadlineExceeded.
  std::optional<std::chrono::milliseconds> timeout;
};

struct UnaryReply {
  Bytes message;
  Metadata metadata;  // response headers, then trailers
};

// The messages of a server-streaming call, read one at a time. Dropping the reader cancels the
// call if the server has not ended it.
class ReplyStream {
 public:
  virtual ~ReplyStream() = default;

  // The next message; std::nullopt when the server ended the stream with OK; the status when it
  // ended it otherwise (or the call failed). Once ended, every further call gives the same end.
  virtual boost::asio::awaitable<Result<std::optional<Bytes>, CallStatus>> Next() = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;

  // Connects now and waits until the channel is ready, at most `timeout` (none: until the
  // transport gives up on the attempt). A refused or failed connection fails with kTransport.
  virtual boost::asio::awaitable<Status<TransportError>> Connect(
      std::optional<std::chrono::milliseconds> timeout) = 0;

  // Sends `request` to the method at `path` ("/package.Service/Method") and returns the single
  // reply message. A reply without a message is the status kInternal "Missing response message.".
  virtual boost::asio::awaitable<Result<UnaryReply, CallStatus>> Unary(std::string path,
                                                                       Bytes request,
                                                                       CallOptions options) = 0;

  // Sends `request` to the server-streaming method at `path` and returns the reader once the
  // response headers have arrived; a call the server refuses at once fails with its status.
  virtual boost::asio::awaitable<Result<std::unique_ptr<ReplyStream>, CallStatus>> ServerStream(
      std::string path, Bytes request, CallOptions options) = 0;
};

}  // namespace veln::rpc::transport
