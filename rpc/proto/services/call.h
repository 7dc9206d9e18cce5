// What every service stub shares: the identity and path of a method, a request with its metadata,
// a reply with its metadata, and the two call bodies (unary and server streaming) over a transport.
//
// A call first waits until the transport is ready (a failure is the status kUnknown "Service was
// not ready: {}" with the transport error's text), sends the encoded request on the method's path
// and decodes the reply. A node's non-OK status comes back unchanged; a reply above the stub's size
// limit is kOutOfRange; a reply that does not decode is kInternal with the decoder's text, and no
// partial reply is returned. A stub never retries, times out or reconnects on its own.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "common/result.h"
#include "rpc/proto/codec.h"
#include "rpc/transport/call_status.h"
#include "rpc/transport/transport.h"

namespace veln::rpc::proto::services {

using transport::CallStatus;
using transport::Metadata;

struct MethodId {
  std::string_view service;  // full name, "veln.rpc.LedgerService"
  std::string_view method;   // "GetServiceInfo"

  // "/veln.rpc.LedgerService/GetServiceInfo"
  std::string Path() const;
};

// A request message and the metadata sent with it. A bare message converts implicitly.
template <Message M>
struct Request {
  Request(M message_in) : message(std::move(message_in)) {}  // NOLINT: a bare message is a request
  Request(M message_in, Metadata metadata_in)
      : message(std::move(message_in)), metadata(std::move(metadata_in)) {}

  M message;
  Metadata metadata;
};

// A decoded reply and the response metadata (headers, then trailers). The side services' BCS
// clients hand their records back in the same pair.
template <class M>
struct Response {
  Metadata metadata;
  M message;
};

// The settings a node client gives its stubs.
struct StubSettings {
  // The largest reply message decoded; larger ones fail with kOutOfRange.
  std::size_t max_reply_bytes = transport::kDefaultMaxReplyBytes;
};

namespace call_detail {

// Waits until `transport` can take a call.
boost::asio::awaitable<Status<CallStatus>> WaitUntilReady(transport::Transport& transport);

// The size limit, checked again here so that no transport can hand a stub more than it allows.
Status<CallStatus> CheckReplySize(std::size_t size, const StubSettings& settings,
                                  const Metadata& metadata);

// kInternal with the decoder's text.
CallStatus UndecodableReply(const DecodeError& error, Metadata metadata);

template <Message M>
Result<M, CallStatus> DecodeReply(std::span<const std::uint8_t> body, const StubSettings& settings,
                                  const Metadata& metadata) {
  VELN_CHECK(CheckReplySize(body.size(), settings, metadata));
  Result<M, DecodeError> decoded = Decode<M>(body);
  if (!decoded.ok()) return Err(UndecodableReply(decoded.error(), metadata));
  return std::move(decoded).value();
}

}  // namespace call_detail

template <Message Reply, Message M>
boost::asio::awaitable<Result<Response<Reply>, CallStatus>> UnaryCall(
    transport::Transport& transport, MethodId method, Request<M> request,
    const StubSettings& settings) {
  Status<CallStatus> ready = co_await call_detail::WaitUntilReady(transport);
  if (!ready.ok()) co_return Err(std::move(ready).error());
  transport::CallOptions options{std::move(request.metadata), settings.max_reply_bytes, {}};
  Result<transport::UnaryReply, CallStatus> reply =
      co_await transport.Unary(method.Path(), Encode(request.message), std::move(options));
  if (!reply.ok()) co_return Err(std::move(reply).error());
  Result<Reply, CallStatus> decoded =
      call_detail::DecodeReply<Reply>(reply.value().message, settings, reply.value().metadata);
  if (!decoded.ok()) co_return Err(std::move(decoded).error());
  co_return Response<Reply>{std::move(reply.value().metadata), std::move(decoded).value()};
}

// The decoded messages of a server-streaming call, read one at a time. A message that does not
// decode ends the stream with kInternal; once ended, every further read gives the same end.
// Dropping the stream cancels the call if the node has not ended it.
template <Message Item>
class ResponseStream {
 public:
  ResponseStream(std::unique_ptr<transport::ReplyStream> replies, StubSettings settings)
      : replies_(std::move(replies)), settings_(settings) {}

  // The next message; std::nullopt once the node ended the stream with OK.
  boost::asio::awaitable<Result<std::optional<Item>, CallStatus>> Next() {
    if (end_) co_return *end_;
    Result<std::optional<transport::Bytes>, CallStatus> next = co_await replies_->Next();
    co_return Settle(std::move(next));
  }

 private:
  using ItemResult = Result<std::optional<Item>, CallStatus>;

  ItemResult Settle(Result<std::optional<transport::Bytes>, CallStatus> next) {
    if (!next.ok()) return End(Err(std::move(next).error()));
    if (!next.value()) return End(std::optional<Item>());
    Result<Item, CallStatus> item = call_detail::DecodeReply<Item>(*next.value(), settings_, {});
    if (!item.ok()) return End(Err(std::move(item).error()));
    return std::optional<Item>(std::move(item).value());
  }

  // Remembers the end and lets the call go.
  ItemResult End(ItemResult end) {
    end_ = end;
    replies_.reset();
    return end;
  }

  std::unique_ptr<transport::ReplyStream> replies_;
  StubSettings settings_;
  std::optional<ItemResult> end_;
};

template <Message Item, Message M>
boost::asio::awaitable<Result<ResponseStream<Item>, CallStatus>> ServerStreamCall(
    transport::Transport& transport, MethodId method, Request<M> request,
    const StubSettings& settings) {
  Status<CallStatus> ready = co_await call_detail::WaitUntilReady(transport);
  if (!ready.ok()) co_return Err(std::move(ready).error());
  transport::CallOptions options{std::move(request.metadata), settings.max_reply_bytes, {}};
  Result<std::unique_ptr<transport::ReplyStream>, CallStatus> replies =
      co_await transport.ServerStream(method.Path(), Encode(request.message), std::move(options));
  if (!replies.ok()) co_return Err(std::move(replies).error());
  co_return ResponseStream<Item>(std::move(replies).value(), settings);
}

}  // namespace veln::rpc::proto::services
