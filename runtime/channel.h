// Channel<T>: carries values from any number of producers, on any threads (tasks of the runtime or
// foreign threads such as a network library's), to one consuming task, in the order they were
// sent. It holds at most `capacity` values that the consumer has not taken yet.
//
// Close() ends the channel: the consumer receives every value sent before it, then the end, and
// later sends are refused. A channel of capacity 1 that carries one value is a one-shot.
//
// This header brings in Asio's channel; include it only where channels are used.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "runtime/runtime.h"
#include "runtime/task.h"

namespace veln::runtime {

template <class T>
class Channel {
 public:
  explicit Channel(std::size_t capacity)
      : capacity_(capacity), queue_(Runtime::Get().executor(), capacity) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // Queues the value without waiting. False, and the value is dropped, when the channel is full
  // or closed. Any thread.
  bool TrySend(T value) {
    std::lock_guard lock(mutex_);
    if (closed_ || queued_ >= capacity_) return false;
    ++queued_;
    Push(std::optional<T>(std::move(value)));
    return true;
  }

  // Ends the channel after the values already sent. Any thread; later calls do nothing.
  void Close() {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    Push(std::nullopt);
  }

  // The next value, or nullopt once the channel has ended. Only one task receives. Cancellable.
  Task<std::optional<T>> Receive() {
    if (ended_) co_return std::nullopt;
    std::optional<T> item = co_await queue_.async_receive(boost::asio::use_awaitable);
    ended_ = !item.has_value();
    if (item) {
      std::lock_guard lock(mutex_);
      --queued_;
    }
    co_return item;
  }

 private:
  // An empty optional is the end marker.
  using Queue = boost::asio::experimental::concurrent_channel<void(boost::system::error_code,
                                                                   std::optional<T>)>;

  // Hands an item to Asio's channel, which never refuses it: the capacity is enforced by the count
  // of queued values, and an item that finds no room (only the end marker can) waits in line
  // behind the earlier ones. Asio's own refusal is not relied on, because once a waiting receive
  // has been cancelled Asio 1.81 refuses sends to a buffered channel until the next receive.
  void Push(std::optional<T> item) {
    queue_.async_send(boost::system::error_code(), std::move(item), boost::asio::detached);
  }

  const std::size_t capacity_;
  std::mutex mutex_;  // orders sends against each other and against Close
  std::size_t queued_ = 0;
  bool closed_ = false;
  bool ended_ = false;  // consumer side only
  Queue queue_;
};

}  // namespace veln::runtime
