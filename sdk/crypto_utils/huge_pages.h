// AdviseHugePages: asks the kernel to back a large buffer that is about to be written whole with
// transparent huge pages. Every 4 KiB page of fresh memory costs a page fault on its first write,
// and on outputs of many MiB those faults take most of the time; a 2 MiB page needs one. Only the
// whole pages inside the buffer are advised, and buffers of less than two huge pages are left
// alone. The advice is a hint that changes no contents: where the kernel does not follow it,
// nothing changes.
#pragma once

#include <cstdint>
#include <span>

namespace veln::sdk::crypto_utils {

void AdviseHugePages(std::span<std::uint8_t> buffer);

}  // namespace veln::sdk::crypto_utils
