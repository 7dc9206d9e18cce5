// OperationKey: the signer's key as a transaction operation owns it. A transaction method copies
// the caller's Keypair into one once its arguments are converted; the operation holds it for its
// whole life and signs with it, and whichever way the operation ends (finished, failed, cancelled,
// or never started because no event loop was running) dropping it drops the copy, whose secret
// buffer wipes itself. Move-only: a moved-from key holds nothing.
//
// The process counts the copies that are alive. A test reads the count through the exported C
// function veln_sdk_live_operation_keys() to see that every ended operation has wiped its key.
#pragma once

#include <cstdint>
#include <memory>

#include "sdk/keypair/keypair.h"

namespace veln::py {

class OperationKey {
 public:
  explicit OperationKey(const sdk::keypair::Keypair& signer);
  OperationKey(OperationKey&&) noexcept = default;
  OperationKey& operator=(OperationKey&&) = delete;
  ~OperationKey();

  const sdk::keypair::Keypair& keypair() const { return *copy_; }

 private:
  std::unique_ptr<sdk::keypair::Keypair> copy_;
};

// The operation keys alive in the process right now.
std::uint64_t LiveOperationKeys();

}  // namespace veln::py

extern "C" __attribute__((visibility("default"))) std::uint64_t veln_sdk_live_operation_keys();
