// The one call path of every service client, the node's stubs and the side services alike: a
// method descriptor names the path and the codec of its request and reply (protobuf or BCS), and
// the two call bodies (unary and server streaming) run any method over a transport.
//
// A call first waits until the transport is ready (a failure is the status kUnknown "Service was
// not ready: {}" with the transport error's text), encodes the request (a failure is the codec's
// status with "Error encoding: " in front of its message), sends it on the method's path with the
// request's metadata and decodes the reply. The server's non-OK status comes back unchanged; a
// reply above the settings' size limit is kOutOfRange; a reply the codec cannot read is the
// codec's status, and one that holds no message is kInternal "Missing response message."; no
// partial reply is returned. A call never retries, times out or reconnects on its own.
//
// Adding a method is one declaration:
//   inline constexpr call::Method<ProtoCodec<GetEpochRequest, GetEpochResponse>> kGetEpoch{
//       "veln.rpc.LedgerService", "GetEpoch"};
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "common/result.h"
#include "rpc/transport/call_status.h"
#include "rpc/transport/reply_status.h"
#include "rpc/transport/transport.h"

namespace veln::rpc::call {

using transport::CallStatus;
using transport::Metadata;

// How a method's bodies are written and read. Decode gives std::nullopt for a body that holds no
// message; `metadata` is the reply's, for a codec whose failures carry it.
template <class C>
concept Codec = requires(const typename C::Request& request, std::span<const std::uint8_t> body,
                         const Metadata& metadata) {
  { C::Encode(request) } -> std::same_as<Result<transport::Bytes, CallStatus>>;
  { C::Decode(body, metadata) } -> std::same_as<Result<std::optional<typename C::Reply>, CallStatus>>;
};

// A method of a service: its service and method name and the codec of its bodies.
template <Codec C>
struct Method {
  using Codec = C;
  using Request = typename C::Request;
  using Reply = typename C::Reply;

  std::string_view service;  // full name, "veln.rpc.LedgerService"
  std::string_view method;   // "GetServiceInfo"

  // "/veln.rpc.LedgerService/GetServiceInfo"
  std::string Path() const { return "/" + std::string(service) + "/" + std::string(method); }
};

// A request message and the metadata sent with it. A bare message converts implicitly.
template <class M>
struct Request {
  Request(M message_in) : message(std::move(message_in)) {}  // NOLINT: a bare message is a request
  Request(M message_in, Metadata metadata_in)
      : message(std::move(message_in)), metadata(std::move(metadata_in)) {}

  M message;
  Metadata metadata;
};

// A decoded reply and the response metadata (headers, then trailers).
template <class M>
struct Response {
  Metadata metadata;
  M message;
};

template <class Reply>
using UnaryResult = boost::asio::awaitable<Result<Response<Reply>, CallStatus>>;

// The settings a client gives its calls.
struct CallSettings {
  // The largest reply message decoded; larger ones fail with kOutOfRange.
  std::size_t max_reply_bytes = transport::kDefaultMaxReplyBytes;
};

namespace detail {

// Waits until `transport` can take a call.
boost::asio::awaitable<Status<CallStatus>> WaitUntilReady(transport::Transport& transport);

// The codec's status with "Error encoding: " in front of its message.
CallStatus EncodingFailure(CallStatus codec_status);

// The size limit, checked again here so that no transport can hand a client more than it allows.
Status<CallStatus> CheckReplySize(std::size_t size, const CallSettings& settings,
                                  const Metadata& metadata);

template <Codec C>
Result<typename C::Reply, CallStatus> DecodeReply(std::span<const std::uint8_t> body,
                                                  const CallSettings& settings,
                                                  Metadata& metadata) {
  VELN_CHECK(CheckReplySize(body.size(), settings, metadata));
  VELN_TRY(std::optional<typename C::Reply> reply, C::Decode(body, metadata));
  if (!reply) return Err(transport::MissingResponseMessage(std::move(metadata)));
  return std::move(*reply);
}

template <Codec C>
boost::asio::awaitable<Result<transport::Bytes, CallStatus>> ReadyBody(
    transport::Transport& transport, const typename C::Request& request) {
  VELN_CO_CHECK(co_await WaitUntilReady(transport));
  Result<transport::Bytes, CallStatus> body = C::Encode(request);
  if (!body.ok()) co_return Err(EncodingFailure(std::move(body).error()));
  co_return std::move(body).value();
}

}  // namespace detail

template <class M>
UnaryResult<typename M::Reply> UnaryCall(transport::Transport& transport, M method,
                                         Request<typename M::Request> request,
                                         CallSettings settings = {}) {
  using C = typename M::Codec;
  VELN_CO_TRY(transport::Bytes body, co_await detail::ReadyBody<C>(transport, request.message));
  transport::CallOptions options{std::move(request.metadata), settings.max_reply_bytes, {}};
  VELN_CO_TRY(transport::UnaryReply reply,
              co_await transport.Unary(method.Path(), std::move(body), std::move(options)));
  VELN_CO_TRY(typename M::Reply decoded,
              detail::DecodeReply<C>(reply.message, settings, reply.metadata));
  co_return Response<typename M::Reply>{std::move(reply.metadata), std::move(decoded)};
}

// The same call for callers that use only the reply message.
template <class M>
boost::asio::awaitable<Result<typename M::Reply, CallStatus>> UnaryMessage(
    transport::Transport& transport, M method, Request<typename M::Request> request,
    CallSettings settings = {}) {
  VELN_CO_TRY(Response<typename M::Reply> reply,
              co_await UnaryCall(transport, method, std::move(request), settings));
  co_return std::move(reply.message);
}

// The decoded messages of a server-streaming call, read one at a time. A message that does not
// decode ends the stream with the codec's status; once ended, every further read gives the same
// end. Dropping the stream cancels the call if the server has not ended it.
template <Codec C>
class ResponseStream {
 public:
  using Item = typename C::Reply;

  ResponseStream(std::unique_ptr<transport::ReplyStream> replies, CallSettings settings)
      : replies_(std::move(replies)), settings_(settings) {}

  // The next message; std::nullopt once the server ended the stream with OK.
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
    Metadata no_metadata;
    Result<Item, CallStatus> item = detail::DecodeReply<C>(*next.value(), settings_, no_metadata);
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
  CallSettings settings_;
  std::optional<ItemResult> end_;
};

// The stream once the server has sent its response headers.
template <class M>
boost::asio::awaitable<Result<ResponseStream<typename M::Codec>, CallStatus>> ServerStreamCall(
    transport::Transport& transport, M method, Request<typename M::Request> request,
    CallSettings settings = {}) {
  using C = typename M::Codec;
  VELN_CO_TRY(transport::Bytes body, co_await detail::ReadyBody<C>(transport, request.message));
  transport::CallOptions options{std::move(request.metadata), settings.max_reply_bytes, {}};
  VELN_CO_TRY(std::unique_ptr<transport::ReplyStream> replies,
              co_await transport.ServerStream(method.Path(), std::move(body), std::move(options)));
  co_return ResponseStream<C>(std::move(replies), settings);
}

}  // namespace veln::rpc::call
