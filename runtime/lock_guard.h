// LockGuard: proof that its holder holds a Mutex or one side of an RwLock. The lock is released
// when the guard is destroyed (also when the holding task fails or is cancelled and unwinds) or
// when Release() is called, whichever comes first. Move-only; a moved-from guard holds nothing.
#pragma once

#include <memory>
#include <utility>

namespace veln::runtime {

class FairLock;

enum class LockMode { kShared, kExclusive };

class LockGuard {
 public:
  LockGuard() = default;
  LockGuard(std::shared_ptr<FairLock> lock, LockMode mode) : lock_(std::move(lock)), mode_(mode) {}
  LockGuard(LockGuard&& other) noexcept = default;
  LockGuard& operator=(LockGuard&& other) noexcept {
    if (this != &other) {
      Release();
      lock_ = std::move(other.lock_);
      mode_ = other.mode_;
    }
    return *this;
  }
  ~LockGuard() { Release(); }

  // Whether the guard still holds its lock.
  bool holds() const { return lock_ != nullptr; }

  // Releases the lock now; later calls do nothing.
  void Release();

 private:
  std::shared_ptr<FairLock> lock_;
  LockMode mode_ = LockMode::kExclusive;
};

}  // namespace veln::runtime
