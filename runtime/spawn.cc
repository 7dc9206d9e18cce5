#include "runtime/spawn.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "runtime/runtime.h"

namespace veln::runtime {

namespace asio = boost::asio;

// Shared by the handles and the running operation. The signal and the done flag are touched only
// on the operation's strand, which is what makes cancelling from another thread safe.
struct CancelHandle::State {
  explicit State(asio::any_io_executor executor) : strand(std::move(executor)) {}

  asio::any_io_executor strand;
  asio::cancellation_signal signal;
  bool done = false;
  bool cancel_requested = false;
};

namespace {

[[noreturn]] void EscapedException(const char* what) {
  std::fprintf(stderr, "veln_sdk: internal error: exception escaped an operation: %s\n", what);
  std::abort();
}

// Absorbs the cancellation unwinding; anything else is a fault.
void CheckOutcome(const std::exception_ptr& outcome, bool cancel_requested) {
  if (!outcome || cancel_requested) return;
  try {
    std::rethrow_exception(outcome);
  } catch (const std::exception& e) {
    EscapedException(e.what());
  } catch (...) {
    EscapedException("unknown exception");
  }
}

}  // namespace

void CancelHandle::Cancel() const {
  asio::post(state_->strand, [state = state_] {
    // Once the operation has ended the signal's slot may refer to handlers of finished steps.
    if (!state->done) {
      state->cancel_requested = true;
      state->signal.emit(asio::cancellation_type::terminal);
    }
  });
}

CancelHandle Spawn(Task<void> operation) {
  auto state = std::make_shared<CancelHandle::State>(asio::make_strand(Runtime::Get().executor()));
  asio::co_spawn(
      state->strand, std::move(operation),
      asio::bind_cancellation_slot(state->signal.slot(), [state](std::exception_ptr outcome) {
        state->done = true;
        CheckOutcome(outcome, state->cancel_requested);
        // The coroutine's cancellation state lives in the signal's slot; keep it until
        // the coroutine has been torn down, after this handler returns.
        asio::post(state->strand, [state] {});
      }));
  return CancelHandle(std::move(state));
}

}  // namespace veln::runtime
