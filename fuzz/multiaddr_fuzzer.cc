// Multiaddr text and bytes from outside: no crash, and the two forms agree. An address read from
// bytes prints as a text that reads back to the same bytes; an address read from text prints as a
// text that reads back to the same address.
#include <string>

#include "fuzz/fuzz_check.h"
#include "types/multiaddr/multiaddr.h"

namespace {

using veln::fuzz::Check;
using veln::types::Multiaddr;

void CheckRoundTrip(const Multiaddr& address) {
  auto from_text = Multiaddr::from_str(address.to_string());
  Check(from_text.ok() && *from_text == address, "multiaddr: text reads back to the bytes");
  auto from_bytes = Multiaddr::from_bytes(address.bytes());
  Check(from_bytes.ok() && *from_bytes == address, "multiaddr: bytes read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [choice, rest] = veln::fuzz::Select(data, size, 2);
  if (choice == 0) {
    if (auto address = Multiaddr::from_bytes(rest); address.ok()) CheckRoundTrip(*address);
  } else if (choice == 1) {
    if (auto address = Multiaddr::from_str(veln::fuzz::AsText(rest)); address.ok()) {
      CheckRoundTrip(*address);
    }
  }
  return 0;
}
