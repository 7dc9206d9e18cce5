// InternalFailure: the end of the process on a broken internal invariant (a primitive of libsodium,
// OpenSSL or ICU failing where it cannot fail for the inputs it is given, or a caller breaking a
// documented precondition). Never used for conditions that input can cause.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace veln::keys {

[[noreturn]] inline void InternalFailure(const char* what) {
  std::fprintf(stderr, "veln_sdk: internal error: %s\n", what);
  std::abort();
}

}  // namespace veln::keys
