// EasyHandlePool: the HTTP client's connection pool. It keeps idle curl easy handles per origin
// (scheme, host and port); each handle holds at most one live connection in its own cache, so the
// number of idle handles kept for an origin bounds its idle connections. Any thread may take and
// give back handles; a handle is used by one transfer at a time.
//
// The handles are opaque here so that curl's headers stay in the .cc files.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veln::runtime::curl::internal {

struct EasyHandleCleanup {
  void operator()(void* handle) const;
};

// Owns one curl easy handle (a CURL*).
using EasyHandle = std::unique_ptr<void, EasyHandleCleanup>;

class EasyHandlePool {
 public:
  explicit EasyHandlePool(std::size_t max_idle_per_origin) : max_idle_(max_idle_per_origin) {}

  // An idle handle of the origin (no options set, its connection kept), or a new handle; null when
  // curl cannot make one.
  EasyHandle Take(const std::string& origin);

  // Resets the handle's options and keeps it for the next transfer to the origin, or closes it when
  // the origin already has as many idle handles as allowed.
  void GiveBack(const std::string& origin, EasyHandle handle);

 private:
  const std::size_t max_idle_;
  std::mutex mutex_;
  std::map<std::string, std::vector<EasyHandle>> idle_;
};

}  // namespace veln::runtime::curl::internal
