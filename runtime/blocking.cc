#include "runtime/blocking.h"

#include <exception>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "runtime/blocking_pool.h"
#include "runtime/runtime.h"

namespace veln::runtime::detail {

namespace asio = boost::asio;

Task<void> RunOnBlockingPool(BlockingCall call) {
  // No cancellation slot is connected: the awaiting task stays suspended until the call has
  // returned, because the call may use the task's locals.
  co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(
      [call](auto handler) {
        Runtime::Get().blocking_pool().Submit(
            BlockingJob([call, handler = std::move(handler)]() mutable {
              std::exception_ptr failure;
              try {
                call();
              } catch (...) {
                failure = std::current_exception();
              }
              auto executor = asio::get_associated_executor(handler);
              asio::post(executor, [handler = std::move(handler), failure]() mutable {
                std::move(handler)(failure);
              });
            }));
      },
      asio::use_awaitable);
}

}  // namespace veln::runtime::detail
