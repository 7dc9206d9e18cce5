// The one call shape of the faucet, scoring and admin services: one BCS request, one BCS reply.
//
// The call waits until the channel can take a request (a failure is kUnknown "Service was not
// ready: {}" with the channel's error text), sends the request's BCS bytes on the method's path
// and reads the reply's record with BcsCodec. A request that cannot be written (a text or list
// above 2^31 - 1 elements) is kInternal "Error encoding: {}" with the BCS error text. The server's
// status comes back unchanged; a reply above 4 MiB is kOutOfRange; a reply that ends without a
// message, or whose only message is an empty body for a record with fields, is kInternal "Missing
// response message."; an unreadable record is kInternal with the BCS reader's text. Nothing is
// retried and there is no time-out: a service that never answers keeps the call waiting.
#pragma once

#include <utility>

#include <boost/asio/awaitable.hpp>

#include "common/result.h"
#include "rpc/proto/services/call.h"
#include "rpc/transport/reply_status.h"
#include "rpc/transport/transport.h"
#include "sdk/side_services/bcs_codec.h"

namespace veln::sdk::side_services {

using rpc::proto::services::MethodId;
using rpc::proto::services::Response;
using rpc::transport::CallStatus;
using rpc::transport::Metadata;

// The call's status for a request the codec could not write: the codec's status with the message
// "Error encoding: " in front of the BCS error text.
inline CallStatus EncodingFailure(CallStatus codec_status) {
  codec_status.message.insert(0, "Error encoding: ");
  return codec_status;
}

template <class Record, class Request>
boost::asio::awaitable<Result<Response<Record>, CallStatus>> BcsUnaryCall(
    rpc::transport::Transport& transport, MethodId method, const Request& request) {
  Status<CallStatus> ready = co_await rpc::proto::services::call_detail::WaitUntilReady(transport);
  if (!ready.ok()) co_return Err(std::move(ready).error());
  using Codec = BcsCodec<Request, Record>;
  Result<rpc::transport::Bytes, CallStatus> body = Codec::Encode(request);
  if (!body.ok()) co_return Err(EncodingFailure(std::move(body).error()));
  Result<rpc::transport::UnaryReply, CallStatus> reply =
      co_await transport.Unary(method.Path(), std::move(body).value(), {});
  if (!reply.ok()) co_return Err(std::move(reply).error());
  Metadata metadata = std::move(reply.value().metadata);
  // Checked here as well, so that no transport can hand a client more than the limit.
  Status<CallStatus> size = rpc::proto::services::call_detail::CheckReplySize(
      reply.value().message.size(), rpc::proto::services::StubSettings{}, metadata);
  if (!size.ok()) co_return Err(std::move(size).error());
  auto record = Codec::Decode(reply.value().message);
  if (!record.ok()) co_return Err(std::move(record).error());
  if (!record.value()) co_return Err(rpc::transport::MissingResponseMessage(std::move(metadata)));
  co_return Response<Record>{std::move(metadata), std::move(*record.value())};
}

// The same call for callers that use only the record.
template <class Record, class Request>
boost::asio::awaitable<Result<Record, CallStatus>> BcsUnaryRecord(
    rpc::transport::Transport& transport, MethodId method, const Request& request) {
  Result<Response<Record>, CallStatus> reply =
      co_await BcsUnaryCall<Record>(transport, method, request);
  if (!reply.ok()) co_return Err(std::move(reply).error());
  co_return std::move(reply.value().message);
}

}  // namespace veln::sdk::side_services
