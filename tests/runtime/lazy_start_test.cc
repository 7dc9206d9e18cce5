// The runtime starts its threads on first use and not before: loading the library, logging and
// creating locks start nothing.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "runtime/log.h"
#include "runtime/mutex.h"
#include "runtime/runtime.h"
#include "runtime/rw_lock.h"
#include "tests/runtime/run_sync.h"

namespace veln::runtime {
namespace {

std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

Task<int> Answer() { co_return 42; }

TEST(LazyStart, ThreadsStartOnFirstUseOnly) {
  // Sanitizers may run helper threads of their own (ThreadSanitizer starts one with the first
  // thread of the process), so the count is compared, not fixed.
  const std::size_t before = ThreadCount();

  Mutex mutex;
  RwLock rw_lock;
  Log(Level::kError, "veln_sdk::test", [] { return std::string("nobody listens"); });
  Task<int> not_started = Answer();
  EXPECT_EQ(ThreadCount(), before);

  Runtime& runtime = Runtime::Get();
  EXPECT_GE(runtime.worker_count(), 1u);
  EXPECT_GE(ThreadCount(), before + runtime.worker_count());
  EXPECT_EQ(&Runtime::Get(), &runtime);

  EXPECT_EQ(testing::RunSync(std::move(not_started)), 42);
}

}  // namespace
}  // namespace veln::runtime
