// Race: runs two operations side by side until one of them finishes, then cancels the other and
// waits for it to unwind. Both run in the calling task's executor; no thread is added.
//
// When both have finished by the time the race is decided (both were ready at the same wake-up),
// the winner is drawn at random, each with even odds: neither branch is favoured by being polled
// first. A branch that only ended because it was cancelled never wins. The loser's result is
// whatever it left behind; callers read the winner's. A cancellation of the caller cancels both
// branches and is passed on once they have unwound.
//
//   std::optional<Found> found;
//   auto winner = co_await runtime::Race(Watch(found), runtime::Sleep(limit));
//   if (winner == runtime::RaceWinner::kFirst) ... *found ...
#pragma once

#include "runtime/task.h"

namespace veln::runtime {

enum class RaceWinner { kFirst, kSecond };

Task<RaceWinner> Race(Task<void> first, Task<void> second);

}  // namespace veln::runtime
