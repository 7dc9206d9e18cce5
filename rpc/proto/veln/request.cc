/*
 * Builds the usual GetObjectRequest by writing a 32-byte ID as hexadecimal text.
 */
#include "rpc/proto/veln/request.h"

namespace veln::rpc::proto::veln {

GetObjectRequest GetObjectRequest::New(std::span<const std::uint8_t, 32> object_id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "0x";
  text.reserve(2 + 2 * object_id.size());
  // High digit first, leading zeros kept: byte 0x0A becomes "0a", so the text has 66 characters.
  for (std::uint8_t byte : object_id) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  GetObjectRequest request;
  request.object_id = std::move(text);
  return request;
}

}  // namespace veln::rpc::proto::veln
