// libsodium has to be initialised once per process before its random generator and primitives are
// used (it picks the implementations for this CPU and seeds the generator). EnsureSodium() does
// that on first use; later calls cost one check. Failing to initialise is not recoverable.
#pragma once

#include <sodium.h>

#include "keys/internal_failure.h"

namespace veln::keys {

inline void EnsureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) InternalFailure("libsodium could not be initialised");
}

}  // namespace veln::keys
