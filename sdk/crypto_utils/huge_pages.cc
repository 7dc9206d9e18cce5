#include "sdk/crypto_utils/huge_pages.h"

#include <sys/mman.h>

#include <cstddef>

namespace veln::sdk::crypto_utils {

void AdviseHugePages(std::span<std::uint8_t> buffer) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  constexpr std::uintptr_t kPage = 4096;
  if (buffer.size() < 2 * kHugePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (begin + buffer.size()) & ~(kPage - 1);
  // A refusal (an old kernel, huge pages switched off) leaves the ordinary pages.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)buffer;
#endif
}

}  // namespace veln::sdk::crypto_utils
