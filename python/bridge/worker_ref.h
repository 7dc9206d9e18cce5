// WorkerRef: a reference to a Python object that an operation on the runtime holds, and that may
// therefore be dropped on any thread: dropping it takes the interpreter lock, unless the
// interpreter is finalising, when the object is left to the ending process.
#pragma once

#include <utility>

#include "python/bridge/interpreter_guard.h"
#include "python/kit/interpreter_lock.h"
#include "python/kit/ref.h"

namespace veln::py {

class WorkerRef {
 public:
  WorkerRef() = default;
  // Takes over `ref` (lock held).
  explicit WorkerRef(Ref ref) : ref_(std::move(ref)) {}
  WorkerRef(WorkerRef&&) noexcept = default;
  WorkerRef& operator=(WorkerRef&& other) noexcept {
    WorkerRef(std::move(other)).swap(*this);
    return *this;
  }
  ~WorkerRef() {
    if (!ref_) return;
    const InterpreterEntry entry;
    if (!entry.entered()) {
      ref_.release();
      return;
    }
    const InterpreterLock lock;
    ref_ = Ref();
  }

  PyObject* get() const { return ref_.get(); }
  // The reference, for the hand-over to the event loop (lock held).
  Ref take() && { return std::move(ref_); }

 private:
  void swap(WorkerRef& other) noexcept { std::swap(ref_, other.ref_); }
  Ref ref_;
};

}  // namespace veln::py
