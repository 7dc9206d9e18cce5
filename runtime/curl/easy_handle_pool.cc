#include "runtime/curl/easy_handle_pool.h"

#include <curl/curl.h>

#include <utility>

namespace veln::runtime::curl::internal {

void EasyHandleCleanup::operator()(void* handle) const { curl_easy_cleanup(handle); }

EasyHandle EasyHandlePool::Take(const std::string& origin) {
  EasyHandle handle;
  {
    std::lock_guard lock(mutex_);
    if (auto it = idle_.find(origin); it != idle_.end()) {
      handle = std::move(it->second.back());
      it->second.pop_back();
      if (it->second.empty()) idle_.erase(it);
    }
  }
  return handle ? std::move(handle) : EasyHandle(curl_easy_init());
}

void EasyHandlePool::GiveBack(const std::string& origin, EasyHandle handle) {
  // The options of the finished transfer go (they point into it); the connection cache stays.
  curl_easy_reset(handle.get());
  {
    std::lock_guard lock(mutex_);
    auto it = idle_.find(origin);
    const std::size_t kept = it == idle_.end() ? 0 : it->second.size();
    if (kept < max_idle_) {
      idle_[origin].push_back(std::move(handle));
      return;
    }
  }
  // The pool is full: the handle closes its connection here, outside the lock.
}

}  // namespace veln::runtime::curl::internal
