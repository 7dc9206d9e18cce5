// SecureBytes: a growable byte buffer for secrets (key bytes, decoded key text, seeds). Every block
// of memory it ever held is overwritten with zeros before it goes back to the allocator: on
// destruction, and also when the buffer grows and moves its bytes to a larger block, so no stale
// copy of a secret is left behind. It is a std::vector, so it converts to std::span like any other
// byte buffer; copying it makes an independent buffer that wipes itself too.
//
// Wiping uses libsodium; targets that include this header depend on sodium_dep (encoding_dep
// carries it).
#pragma once

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace veln {

// Overwrites `size` bytes at `data` with zeros in a way the compiler may not optimise away.
inline void Wipe(void* data, std::size_t size) { sodium_memzero(data, size); }

// A std::allocator that wipes each block before releasing it.
template <class T>
struct WipingAllocator {
  using value_type = T;

  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit

  T* allocate(std::size_t count) { return std::allocator<T>{}.allocate(count); }
  void deallocate(T* block, std::size_t count) noexcept {
    Wipe(block, count * sizeof(T));
    std::allocator<T>{}.deallocate(block, count);
  }

  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

using SecureBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

}  // namespace veln
