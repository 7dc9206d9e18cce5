#include "runtime/timer.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

namespace veln::runtime {

namespace asio = boost::asio;

Task<void> Sleep(Clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

namespace detail {

Task<bool> RaceAgainstTimer(Task<void> operation, Clock::duration limit) {
  const auto executor = co_await asio::this_coro::executor;
  asio::steady_timer timer(executor, limit);
  auto group = asio::experimental::make_parallel_group(
      asio::co_spawn(executor, std::move(operation), asio::deferred),
      timer.async_wait(asio::deferred));
  auto [order, operation_failure, timer_error] =
      co_await group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  if (order[0] == 0) {
    if (operation_failure) std::rethrow_exception(operation_failure);
    co_return true;
  }
  // The timer finished first. It fails only when the caller was cancelled; then the operation
  // was cancelled too and its unwinding is passed on.
  if (timer_error) {
    if (operation_failure) std::rethrow_exception(operation_failure);
    throw boost::system::system_error(timer_error);
  }
  co_return false;
}

}  // namespace detail

}  // namespace veln::runtime
