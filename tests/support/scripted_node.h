// A scripted node for the node client's tests: the fake transport answering each unary call with
// the next reply of a queue (encoded messages or statuses), and helpers for the messages it sends.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/io_context.hpp>

#include "rpc/api/client.h"
#include "rpc/proto/codec.h"
#include "tests/support/fake_transport.h"
#include "tests/support/run.h"

namespace veln::tests {

class ScriptedNode : public FakeTransport {
 public:
  boost::asio::awaitable<Result<UnaryReply, CallStatus>> Unary(std::string path, Bytes request,
                                                               CallOptions options) override {
    sent.push_back({std::move(path), std::move(request), std::move(options)});
    if (replies.empty()) co_return Err(CallStatus{.code = rpc::transport::StatusCode::kUnavailable,
                                                  .message = "script ended"});
    Result<UnaryReply, CallStatus> reply = std::move(replies.front());
    replies.pop_front();
    co_return reply;
  }

  template <class M>
  void Reply(const M& message, rpc::transport::Metadata metadata = {}) {
    replies.push_back(UnaryReply{rpc::proto::Encode(message), std::move(metadata)});
  }
  void Fail(CallStatus status) { replies.push_back(Err(std::move(status))); }

  // The request of the n-th call, decoded.
  template <class M>
  M Sent(std::size_t n) const {
    auto decoded = rpc::proto::Decode<M>(sent.at(n).body);
    return decoded.ok() ? std::move(decoded).value() : M{};
  }

  std::deque<Result<UnaryReply, CallStatus>> replies;
};

inline rpc::api::client::Client ClientOver(std::shared_ptr<rpc::transport::Transport> node) {
  return rpc::api::client::Client(rpc::api::rpc_client::Client("http://node", std::move(node)));
}

// "0x" and 64 hexadecimal digits: `first` then zeros.
inline std::string IdText(const std::string& first) {
  return "0x" + first + std::string(64 - first.size(), '0');
}

// A coin owned by `owner` as the node sends it, with every field the client reads.
inline rpc::proto::veln::Object CoinMessage(const std::string& id, std::uint64_t version,
                                            const std::string& owner) {
  rpc::proto::veln::Object object;
  object.object_id = id;
  object.version = version;
  object.digest = "11111111111111111111111111111111";
  object.owner = rpc::proto::veln::Owner{.kind = 1, .address = owner, .version = std::nullopt};
  object.object_type = "Coin";
  object.contents = rpc::transport::Bytes{1, 0, 0, 0, 0, 0, 0, 0};
  object.previous_transaction = "11111111111111111111111111111111";
  return object;
}

}  // namespace veln::tests
