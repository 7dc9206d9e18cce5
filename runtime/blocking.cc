#include "runtime/blocking.h"

#include <exception>

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include "runtime/blocking_pool.h"
#include "runtime/runtime.h"

namespace veln::runtime::detail {

namespace asio = boost::asio;

namespace {

// Turns a cancellation of the awaiting task into a stop request. The slot is used only on the
// task's executor (by the cancellation, and by the completion that clears it), so the reaction
// never outlives the step; the stop source lives in the task's frame, which waits for the step.
struct RequestStop {
  explicit RequestStop(std::stop_source* s) : stop(s) {}
  void operator()(asio::cancellation_type type) const {
    if (type != asio::cancellation_type::none) stop->request_stop();
  }
  std::stop_source* stop;
};

}  // namespace

Task<void> RunOnBlockingPool(BlockingCall call, std::stop_source* stop) {
  // Without a stop source no cancellation slot is connected: the awaiting task stays suspended
  // until the call has returned, because the call may use the task's locals. With one, the task
  // still waits for the call, which is expected to return soon once asked to stop.
  co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(
      [call, stop](auto handler) {
        if (stop != nullptr) {
          asio::cancellation_slot slot = asio::get_associated_cancellation_slot(handler);
          if (slot.is_connected()) slot.emplace<RequestStop>(stop);
        }
        Runtime::Get().blocking_pool().Submit(
            BlockingJob([call, stop, handler = std::move(handler)]() mutable {
              std::exception_ptr failure;
              try {
                call();
              } catch (...) {
                failure = std::current_exception();
              }
              auto executor = asio::get_associated_executor(handler);
              asio::post(executor, [handler = std::move(handler), failure, stop]() mutable {
                asio::get_associated_cancellation_slot(handler).clear();
                // A stopped call's result is not the task's to use.
                if (!failure && stop != nullptr && stop->stop_requested()) {
                  failure = std::make_exception_ptr(
                      boost::system::system_error(asio::error::operation_aborted));
                }
                std::move(handler)(failure);
              });
            }));
      },
      asio::use_awaitable);
}

}  // namespace veln::runtime::detail
