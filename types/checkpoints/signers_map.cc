#include <cstdint>
#include <vector>

#include "types/checkpoints/certified_checkpoint.h"

namespace veln::types {

void PortableRoaringBytes::WriteForm(const Roaring& bitmap, form::ValueSink& sink) {
  // The size is computed first and the write fills exactly that many bytes, so the serialisation
  // has no failure of its own.
  std::vector<std::uint8_t> bytes(bitmap.getSizeInBytes(/*portable=*/true));
  bitmap.write(reinterpret_cast<char*>(bytes.data()), /*portable=*/true);
  sink.Bytes(bytes);
}

}  // namespace veln::types
