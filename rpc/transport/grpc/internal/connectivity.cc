#include "rpc/transport/grpc/internal/connectivity.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <grpcpp/completion_queue.h>

#include "rpc/transport/grpc/internal/completion.h"

namespace veln::rpc::transport::grpc::internal {

namespace {

enum class WatchOutcome { kChanged, kExpired, kCancelled };

// One wait for a state change. gRPC's completion and a cancellation race to finish it; the first
// one delivers.
struct Watch {
  void Finish(WatchOutcome outcome) {
    std::unique_lock lock(mutex);
    std::optional<Completion<WatchOutcome>> pending = std::exchange(completion, std::nullopt);
    lock.unlock();
    if (pending) std::move(*pending).Deliver(outcome);
  }

  std::mutex mutex;
  std::optional<Completion<WatchOutcome>> completion;
};

// The tag of one watch on the watch queue: what to do when gRPC ends it (`changed`: the state
// changed before the deadline).
using WatchEnd = std::function<void(bool changed)>;

// gRPC reports state changes only through a completion queue. One queue, drained by one thread
// started on first use, serves the process; like the runtime it is never shut down.
::grpc::CompletionQueue& WatchQueue() {
  static ::grpc::CompletionQueue* const queue = [] {
    auto* created = new ::grpc::CompletionQueue();
    std::thread([created] {
      void* tag = nullptr;
      bool ok = false;
      while (created->Next(&tag, &ok)) {
        std::unique_ptr<WatchEnd> end(static_cast<WatchEnd*>(tag));
        (*end)(ok);
      }
    }).detach();
    return created;
  }();
  return *queue;
}

boost::asio::awaitable<WatchOutcome> WaitForChange(::grpc::Channel& channel,
                                                   grpc_connectivity_state last,
                                                   std::chrono::system_clock::time_point until) {
  co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                 void(WatchOutcome)>(
      [&](auto handler) {
        auto watch = std::make_shared<Watch>();
        watch->completion.emplace(std::move(handler));
        watch->completion->OnCancel([weak = std::weak_ptr<Watch>(watch)] {
          if (std::shared_ptr<Watch> live = weak.lock()) live->Finish(WatchOutcome::kCancelled);
        });
        channel.NotifyOnStateChange(last, until, &WatchQueue(), new WatchEnd([watch](bool changed) {
          watch->Finish(changed ? WatchOutcome::kChanged : WatchOutcome::kExpired);
        }));
      },
      boost::asio::use_awaitable);
}

// A cancelled wait leaves gRPC's watch pending until its deadline; short slices bound that.
constexpr std::chrono::seconds kWatchSlice{1};

// Keeps `channel` until it has left `state` (idle or connecting), or until one slice has passed
// idle: a channel asked to connect is still idle for a moment, one never asked stays idle.
void KeepWhileConnecting(std::shared_ptr<::grpc::Channel> channel, grpc_connectivity_state state) {
  ::grpc::Channel& watched = *channel;
  watched.NotifyOnStateChange(
      state, std::chrono::system_clock::now() + kWatchSlice, &WatchQueue(),
      new WatchEnd([channel = std::move(channel), state](bool changed) mutable {
        if (!changed && state == GRPC_CHANNEL_IDLE) return;
        ReleaseWhenSettled(std::move(channel));
      }));
}

}  // namespace

void ReleaseWhenSettled(std::shared_ptr<::grpc::Channel> channel) {
  const grpc_connectivity_state state = channel->GetState(/*try_to_connect=*/false);
  if (state == GRPC_CHANNEL_IDLE || state == GRPC_CHANNEL_CONNECTING) {
    KeepWhileConnecting(std::move(channel), state);
  }
}

boost::asio::awaitable<Status<TransportError>> WaitUntilReady(
    std::shared_ptr<::grpc::Channel> channel, std::optional<std::chrono::milliseconds> timeout) {
  using Clock = std::chrono::system_clock;
  const std::optional<Clock::time_point> deadline =
      timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
  for (;;) {
    const grpc_connectivity_state state = channel->GetState(/*try_to_connect=*/true);
    if (state == GRPC_CHANNEL_READY) co_return Status<TransportError>();
    if (state == GRPC_CHANNEL_TRANSIENT_FAILURE || state == GRPC_CHANNEL_SHUTDOWN) {
      co_return Err(TransportError{TransportError::Kind::kTransport, "connection failed"});
    }
    const Clock::time_point now = Clock::now();
    if (deadline && *deadline <= now) {
      co_return Err(TransportError{TransportError::Kind::kTransport, "connect timed out"});
    }
    const Clock::time_point until = deadline ? std::min(*deadline, now + kWatchSlice) : now + kWatchSlice;
    const WatchOutcome outcome = co_await WaitForChange(*channel, state, until);
    if (outcome == WatchOutcome::kCancelled) {
      co_return Err(TransportError{TransportError::Kind::kCancelled, "connect cancelled"});
    }
  }
}

}  // namespace veln::rpc::transport::grpc::internal
