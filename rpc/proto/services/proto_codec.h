// ProtoCodec: the codec of the node's methods, whose message bodies are protobuf. Encoding cannot
// fail; a body that does not decode is kInternal with the decoder's text and the reply's metadata.
// An empty body is the message with every field at its default, never a missing message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "common/result.h"
#include "rpc/call/call.h"
#include "rpc/proto/codec.h"

namespace veln::rpc::proto::services {

// kInternal with the decoder's text.
call::CallStatus UndecodableReply(const DecodeError& error, call::Metadata metadata);

template <Message RequestMessage, Message ReplyMessage>
struct ProtoCodec {
  using Request = RequestMessage;
  using Reply = ReplyMessage;

  static Result<transport::Bytes, call::CallStatus> Encode(const Request& request) {
    return proto::Encode(request);
  }

  static Result<std::optional<Reply>, call::CallStatus> Decode(std::span<const std::uint8_t> body,
                                                              const call::Metadata& metadata) {
    Result<Reply, DecodeError> decoded = proto::Decode<Reply>(body);
    if (!decoded.ok()) return Err(UndecodableReply(decoded.error(), metadata));
    return std::optional<Reply>(std::move(decoded).value());
  }
};

// A method of the full node.
template <Message RequestMessage, Message ReplyMessage>
using NodeMethod = call::Method<ProtoCodec<RequestMessage, ReplyMessage>>;

}  // namespace veln::rpc::proto::services
