// Completion<T>: the pending end of one asynchronous step whose result arrives on a gRPC thread.
// It owns the awaiting coroutine's handler and keeps the handler's executor from running out of
// work until the result is delivered; Deliver posts the result to that executor, where the handler
// runs. Included only by the .cc files of rpc/transport/grpc (it brings in Asio's heavy headers).
//
// The initiation lambdas that make Completions inside co_await expressions capture only pointers
// and references: g++ 12 can destroy a closure temporary of a co_await expression twice, which
// with a captured shared_ptr releases a reference that is not its own.
#pragma once

#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>

namespace veln::rpc::transport::grpc::internal {

template <class T>
class Completion {
 public:
  template <class Handler>
  explicit Completion(Handler handler)
      : executor_(boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                      boost::asio::execution::outstanding_work.tracked)),
        handler_(std::move(handler)) {}

  // Makes a cancellation of the awaiting coroutine call `cancel()`. Called on the coroutine's
  // executor before the step starts; `cancel` runs there too, and may run after Deliver.
  template <class Cancel>
  void OnCancel(Cancel cancel) {
    boost::asio::cancellation_slot slot = boost::asio::get_associated_cancellation_slot(handler_);
    if (slot.is_connected()) {
      slot.emplace<Reaction<Cancel>>(std::move(cancel));
    }
  }

  // Hands the result to the handler on its executor. Called once, from any thread.
  void Deliver(T result) && {
    boost::asio::post(executor_, [handler = std::move(handler_), result = std::move(result)]() mutable {
      boost::asio::get_associated_cancellation_slot(handler).clear();
      std::move(handler)(std::move(result));
    });
    executor_ = boost::asio::any_io_executor();
  }

 private:
  template <class Cancel>
  struct Reaction {
    // The slot builds the reaction with parentheses, which clang 14 does not accept for aggregates.
    explicit Reaction(Cancel c) : cancel(std::move(c)) {}
    Cancel cancel;
    void operator()(boost::asio::cancellation_type type) {
      if (type != boost::asio::cancellation_type::none) cancel();
    }
  };

  boost::asio::any_io_executor executor_;
  boost::asio::any_completion_handler<void(T)> handler_;
};

}  // namespace veln::rpc::transport::grpc::internal
