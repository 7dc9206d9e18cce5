/*
 * Reads the nine-byte HTTP/2 frame header into numbers and builds whole frames at the end of a
 * byte queue. Each frame builder writes its header through AppendFrameHeader and then exactly as
 * many payload bytes as the header announced, since the receiver finds the next frame by that
 * length alone. Nothing here keeps state or checks sizes against the peer's settings, so callers
 * must pass payloads the receiver accepts.
 */
#include "rpc/transport/grpc/reply_guard/http2_frames.h"

namespace veln::rpc::transport::grpc::reply_guard {

namespace {

void AppendBigEndian(std::uint32_t value, int bytes, ByteQueue& out) {
  // Highest byte first: 16384 in three bytes goes out as 00 40 00. Bits above the requested width
  // are dropped, so a frame length must stay below 2^24.
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// A header-compression integer with a 7-bit prefix and the prefix's other bit clear (no Huffman
// coding).
void AppendPrefixedInteger(std::size_t value, ByteQueue& out) {
  constexpr std::size_t kPrefixMax = 127;
  // 127 itself takes the long form, because seven set bits mean that more bytes follow: 126 is 7e,
  // 127 is 7f 00.
  if (value < kPrefixMax) {
    out.push_back(static_cast<std::uint8_t>(value));
    return;
  }
  out.push_back(kPrefixMax);
  value -= kPrefixMax;
  // Seven bits at a time, lowest first, with the top bit set on all but the last byte. For 300,
  // 173 is left after the prefix, which gives 7f ad 01.
  while (value >= 128) {
    out.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x7f)));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

void AppendString(std::string_view text, ByteQueue& out) {
  // The length counts bytes; a 23-byte name starts with 17 hex.
  AppendPrefixedInteger(text.size(), out);
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

FrameHeader ParseFrameHeader(std::span<const std::uint8_t, kFrameHeaderSize> bytes) {
  // The stream's top bit is reserved and masked off: 00 00 04 03 00 80 00 00 05 reads as length 4,
  // type 3, no flags, stream 5.
  return FrameHeader{
      .length = (std::uint32_t{bytes[0]} << 16) | (std::uint32_t{bytes[1]} << 8) | bytes[2],
      .type = bytes[3],
      .flags = bytes[4],
      .stream = ((std::uint32_t{bytes[5]} << 24) | (std::uint32_t{bytes[6]} << 16) |
                 (std::uint32_t{bytes[7]} << 8) | bytes[8]) &
                0x7fffffff,
  };
}

void AppendFrameHeader(const FrameHeader& header, ByteQueue& out) {
  AppendBigEndian(header.length, 3, out);
  out.push_back(header.type);
  out.push_back(header.flags);
  AppendBigEndian(header.stream, 4, out);
}

void AppendDataFrame(std::uint32_t stream, std::uint8_t flags, std::span<const std::uint8_t> data,
                     ByteQueue& out) {
  // `data` must not point into `out`, which may reallocate as the header is added. `flags` must
  // not include kPadded, or the first data byte would be read as a padding length.
  AppendFrameHeader({static_cast<std::uint32_t>(data.size()),
                     static_cast<std::uint8_t>(FrameType::kData), flags, stream},
                    out);
  out.insert(out.end(), data.begin(), data.end());
}

void AppendTrailers(std::uint32_t stream,
                    const std::vector<std::pair<std::string, std::string>>& fields, ByteQueue& out) {
  // The fields are encoded apart first, because the header before them has to state their total
  // length.
  ByteQueue block;
  for (const auto& [name, value] : fields) {
    block.push_back(0x00);  // literal field, not indexed, new name
    AppendString(name, block);
    AppendString(value, block);
  }
  AppendFrameHeader({static_cast<std::uint32_t>(block.size()),
                     static_cast<std::uint8_t>(FrameType::kHeaders), kEndStream | kEndHeaders,
                     stream},
                    out);
  out.insert(out.end(), block.begin(), block.end());
}

void AppendRstStream(std::uint32_t stream, std::uint32_t code, ByteQueue& out) {
  AppendFrameHeader({4, static_cast<std::uint8_t>(FrameType::kRstStream), 0, stream}, out);
  AppendBigEndian(code, 4, out);
}

void AppendWindowUpdate(std::uint32_t stream, std::uint32_t increment, ByteQueue& out) {
  AppendFrameHeader({4, static_cast<std::uint8_t>(FrameType::kWindowUpdate), 0, stream}, out);
  // The mask cuts rather than clamps: 0x80000000 would go out as 0, which HTTP/2 treats as an
  // error. Callers keep increments between 1 and 0x7fffffff.
  AppendBigEndian(increment & 0x7fffffff, 4, out);
}

}  // namespace veln::rpc::transport::grpc::reply_guard
