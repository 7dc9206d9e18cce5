// OnExit: fulfils a promise when destroyed, so a test can wait for a task's locals to be destroyed
// (the task ended or unwound) without looking at timings.
#pragma once

#include <future>

namespace veln::runtime::testing {

class OnExit {
 public:
  explicit OnExit(std::promise<void>& exited) : exited_(&exited) {}
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;
  ~OnExit() { exited_->set_value(); }

 private:
  std::promise<void>* exited_;
};

}  // namespace veln::runtime::testing
