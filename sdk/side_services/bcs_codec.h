// BcsCodec: the message codec of the faucet, scoring and admin services, whose gRPC message bodies
// are the BCS bytes of a request or response record (the gRPC framing around a body stays the
// transport's). Stateless; one codec per (request, response) pair of record types.
//
// A failure is a status with code Internal whose message is the BCS error text, with no details,
// metadata or source: on encoding only a text or list longer than 2^31 - 1 ("exceeded max sequence
// length: .."); on decoding every reader text ("unexpected end of input", "remaining input",
// "malformed utf8", "expected boolean", ...). A response body must be used to its last byte.
//
// A zero-length response body is read as the record when the record has no fields; otherwise it
// is no message, which is not an error (the call then ends with "Missing response message.").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/result.h"
#include "rpc/call/call.h"
#include "rpc/transport/call_status.h"
#include "types/bcs/decode.h"
#include "types/bcs/encode.h"

namespace veln::sdk::side_services {

// The status of a body that could not be written or read.
rpc::transport::CallStatus CodecFailure(const types::bcs::Error& error);

template <class RequestRecord, class ResponseRecord>
struct BcsCodec {
  using Request = RequestRecord;
  using Reply = ResponseRecord;

  static Result<std::vector<std::uint8_t>, rpc::transport::CallStatus> Encode(
      const Request& request) {
    auto body = types::bcs::Encode(request);
    if (!body.ok()) return Err(CodecFailure(body.error()));
    return std::move(body).value();
  }

  static Result<std::optional<Reply>, rpc::transport::CallStatus> Decode(
      std::span<const std::uint8_t> body) {
    auto response = types::bcs::Decode<Reply>(body);
    if (response.ok()) return std::optional<Reply>(std::move(response).value());
    if (body.empty()) return std::optional<Reply>();
    return Err(CodecFailure(response.error()));
  }

  // The reply side of a call (rpc/call/call.h): a failure is the codec's status alone, without the
  // reply's metadata.
  static Result<std::optional<Reply>, rpc::transport::CallStatus> Decode(
      std::span<const std::uint8_t> body, const rpc::transport::Metadata& /*metadata*/) {
    return Decode(body);
  }
};

// A method of a side service.
template <class RequestRecord, class ResponseRecord>
using ServiceMethod = rpc::call::Method<BcsCodec<RequestRecord, ResponseRecord>>;

}  // namespace veln::sdk::side_services
