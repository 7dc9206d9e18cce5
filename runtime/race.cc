#include "runtime/race.h"

#include <exception>
#include <random>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

namespace veln::runtime {
namespace {

namespace asio = boost::asio;

// Runs the branch; true when it finished on its own, false when it only returned because it was
// cancelled (a step that reports cancellation as a value rather than by throwing).
Task<bool> FinishedOnItsOwn(Task<void> branch) {
  co_await std::move(branch);
  const asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
  co_return state.cancelled() == asio::cancellation_type::none;
}

bool CoinFlip() {
  thread_local std::minstd_rand generator{std::random_device{}()};
  return (generator() & 1) != 0;
}

}  // namespace

Task<RaceWinner> Race(Task<void> first, Task<void> second) {
  const auto executor = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(
      asio::co_spawn(executor, FinishedOnItsOwn(std::move(first)), asio::deferred),
      asio::co_spawn(executor, FinishedOnItsOwn(std::move(second)), asio::deferred));
  auto [order, first_failure, first_finished, second_failure, second_finished] =
      co_await group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  const bool first_won = !first_failure && first_finished;
  const bool second_won = !second_failure && second_finished;
  if (first_won && second_won) co_return CoinFlip() ? RaceWinner::kFirst : RaceWinner::kSecond;
  if (first_won) co_return RaceWinner::kFirst;
  if (second_won) co_return RaceWinner::kSecond;
  // Neither finished on its own: the caller was cancelled. Pass on how the branch that ended first
  // unwound, or the cancellation itself when both returned quietly.
  std::exception_ptr failure = order[0] == 0 ? first_failure : second_failure;
  if (!failure) failure = first_failure ? first_failure : second_failure;
  if (failure) std::rethrow_exception(failure);
  throw boost::system::system_error(asio::error::operation_aborted);
}

}  // namespace veln::runtime
