#include "python/client/operation_key.h"

#include <atomic>

namespace veln::py {
namespace {

std::atomic<std::uint64_t> live_keys{0};

}  // namespace

OperationKey::OperationKey(const sdk::keypair::Keypair& signer)
    : copy_(std::make_unique<sdk::keypair::Keypair>(signer.copy())) {
  live_keys.fetch_add(1, std::memory_order_relaxed);
}

OperationKey::~OperationKey() {
  if (copy_ == nullptr) return;
  copy_.reset();  // the secret is wiped here, before the count says so
  live_keys.fetch_sub(1, std::memory_order_release);
}

std::uint64_t LiveOperationKeys() { return live_keys.load(std::memory_order_acquire); }

}  // namespace veln::py

std::uint64_t veln_sdk_live_operation_keys() { return veln::py::LiveOperationKeys(); }
