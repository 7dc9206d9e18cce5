// A scripted full node for the SDK client's tests, on the test's own one-thread io_context: unary
// calls are answered by a handler per path (or wait, when their path is held, until the test lets
// them go), and every checkpoint subscription reads from a feed the test fills while the client
// waits. Everything sent is recorded. A waiting call or read whose task is cancelled ends with
// kCancelled, as the gRPC transport's do.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "rpc/proto/codec.h"
#include "rpc/proto/veln/response.h"
#include "tests/support/fake_transport.h"

namespace veln::tests {

namespace pv = rpc::proto::veln;
using rpc::transport::StatusCode;

// Something a task waits on until the test opens it; cancelling the task also ends the wait.
class Gate {
 public:
  explicit Gate(const boost::asio::any_io_executor& executor)
      : timer_(executor, std::chrono::steady_clock::time_point::max()) {}
  // True once opened; false when the waiting task was cancelled.
  boost::asio::awaitable<bool> Wait() {
    while (!opened_) {
      boost::system::error_code ignored;
      co_await timer_.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
      const auto state = co_await boost::asio::this_coro::cancellation_state;
      if (state.cancelled() != boost::asio::cancellation_type::none) co_return false;
      timer_.expires_at(std::chrono::steady_clock::time_point::max());
    }
    opened_ = false;
    co_return true;
  }
  void Open() {
    opened_ = true;
    timer_.cancel();
  }

 private:
  boost::asio::steady_timer timer_;
  bool opened_ = false;
};

class ScriptedNetwork : public FakeTransport {
 public:
  using Handler = std::function<Result<UnaryReply, CallStatus>(const Bytes& request)>;

  // One open checkpoint subscription: the items the feed gave it that it has not read yet.
  class Subscription : public rpc::transport::ReplyStream {
   public:
    Subscription(const boost::asio::any_io_executor& executor, std::deque<StreamItem> items)
        : gate_(executor), items_(std::move(items)) {}
    boost::asio::awaitable<StreamItem> Next() override {
      while (items_.empty()) {
        const bool opened = co_await gate_.Wait();
        if (!opened) co_return Err(CallStatus{.code = StatusCode::kCancelled});
      }
      StreamItem item = std::move(items_.front());
      items_.pop_front();
      co_return item;
    }
    void Push(StreamItem item) {
      items_.push_back(std::move(item));
      gate_.Open();
    }

   private:
    Gate gate_;
    std::deque<StreamItem> items_;
  };

  boost::asio::awaitable<Result<UnaryReply, CallStatus>> Unary(std::string path, Bytes request,
                                                               CallOptions options) override {
    sent.push_back({path, request, std::move(options)});
    if (held.contains(path)) {
      auto gate = std::make_shared<Gate>(co_await boost::asio::this_coro::executor);
      waiting_.push_back(gate);
      const bool opened = co_await gate->Wait();
      if (!opened) co_return Err(CallStatus{.code = StatusCode::kCancelled});
    }
    auto handler = handlers.find(path);
    if (handler == handlers.end()) {
      co_return Err(CallStatus{.code = StatusCode::kUnimplemented, .message = "no script for " + path});
    }
    co_return handler->second(request);
  }

  boost::asio::awaitable<Result<std::unique_ptr<rpc::transport::ReplyStream>, CallStatus>>
  ServerStream(std::string path, Bytes request, CallOptions options) override {
    sent.push_back({std::move(path), std::move(request), std::move(options)});
    if (stream_refusal) co_return Err(*stream_refusal);
    auto subscription = std::make_shared<Subscription>(co_await boost::asio::this_coro::executor,
                                                       checkpoints_before_subscribing);
    subscriptions_.push_back(subscription);
    co_return std::unique_ptr<rpc::transport::ReplyStream>(
        std::make_unique<Forwarder>(std::move(subscription)));
  }

  // ---- Script ----

  template <class M>
  void Answer(const std::string& path, M message) {
    handlers[path] = [message = std::move(message)](const Bytes&) -> Result<UnaryReply, CallStatus> {
      return UnaryReply{rpc::proto::Encode(message), {}};
    };
  }
  void Refuse(const std::string& path, CallStatus status) {
    handlers[path] = [status = std::move(status)](const Bytes&) -> Result<UnaryReply, CallStatus> {
      return Err(status);
    };
  }
  // Lets the earliest held call go on to its handler.
  void ReleaseOne() {
    if (waiting_.empty()) return;
    if (auto gate = waiting_.front().lock()) gate->Open();
    waiting_.pop_front();
  }

  // Hands every open subscription a checkpoint listing these transaction digests.
  void SendCheckpoint(const std::vector<std::string>& digests, std::uint64_t sequence = 1) {
    Feed(std::optional<Bytes>(CheckpointBytes(digests, sequence)));
  }
  // Ends every open subscription, with OK (no status) or the status.
  void EndStreams(std::optional<CallStatus> status = std::nullopt) {
    if (status) {
      Feed(Err(*status));
    } else {
      Feed(std::optional<Bytes>());
    }
  }

  static Bytes CheckpointBytes(const std::vector<std::string>& digests, std::uint64_t sequence) {
    pv::Checkpoint checkpoint;
    checkpoint.sequence_number = sequence;
    for (const std::string& digest : digests) {
      pv::ExecutedTransaction transaction;
      transaction.digest = digest;
      checkpoint.transactions.push_back(std::move(transaction));
    }
    pv::SubscribeCheckpointsResponse item;
    item.cursor = sequence;
    item.checkpoint = std::move(checkpoint);
    return rpc::proto::Encode(item);
  }

  // ---- Record ----

  std::size_t CallsTo(const std::string& path) const {
    std::size_t count = 0;
    for (const SentCall& call : sent) count += call.path == path ? 1 : 0;
    return count;
  }
  // The n-th request sent to `path`, decoded.
  template <class M>
  M Request(const std::string& path, std::size_t n = 0) const {
    for (const SentCall& call : sent) {
      if (call.path != path) continue;
      if (n-- > 0) continue;
      auto decoded = rpc::proto::Decode<M>(call.body);
      EXPECT_TRUE(decoded.ok());
      return decoded.ok() ? std::move(decoded).value() : M{};
    }
    ADD_FAILURE() << "no request " << n << " to " << path;
    return M{};
  }

  std::map<std::string, Handler> handlers;
  std::set<std::string> held;
  std::deque<StreamItem> checkpoints_before_subscribing;

 private:
  // The stream handed to the client; the network keeps the subscription to feed it.
  class Forwarder : public rpc::transport::ReplyStream {
   public:
    explicit Forwarder(std::shared_ptr<Subscription> subscription)
        : subscription_(std::move(subscription)) {}
    boost::asio::awaitable<StreamItem> Next() override { return subscription_->Next(); }

   private:
    std::shared_ptr<Subscription> subscription_;
  };

  void Feed(StreamItem item) {
    for (const auto& weak : subscriptions_) {
      if (auto subscription = weak.lock()) subscription->Push(item);
    }
  }

  // Held weakly: a wait and a subscription belong to the call that made them, and their timers
  // must go before the io_context of that call, which may end before the network does.
  std::deque<std::weak_ptr<Gate>> waiting_;
  std::vector<std::weak_ptr<Subscription>> subscriptions_;
};

}  // namespace veln::tests
