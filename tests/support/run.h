// Runs a coroutine of the transport to its end on a one-thread io_context and returns its value.
// A cancellation signal may be bound to it, to be emitted from the io_context's thread.
#pragma once

#include <exception>
#include <optional>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

namespace veln::tests {

template <class T>
boost::asio::awaitable<std::optional<T>> Optional(boost::asio::awaitable<T> task) {
  co_return co_await std::move(task);
}

template <class T>
T RunToEnd(boost::asio::io_context& io, boost::asio::awaitable<T> task,
           boost::asio::cancellation_slot slot = {}) {
  std::optional<T> result;
  std::exception_ptr failure;
  boost::asio::co_spawn(
      io, Optional(std::move(task)),
      boost::asio::bind_cancellation_slot(slot, [&](std::exception_ptr e, std::optional<T> value) {
        failure = e;
        result = std::move(value);
      }));
  io.restart();
  io.run();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

// The same on an io_context of its own.
template <class T>
T Await(boost::asio::awaitable<T> task) {
  boost::asio::io_context io;
  return RunToEnd(io, std::move(task));
}

}  // namespace veln::tests
