// The few pieces of HTTP/2 framing the reply guard reads and writes: frame headers, and the
// frames it adds to a connection (trailers towards gRPC; a stream reset and a connection window
// update towards the server).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veln::rpc::transport::grpc::reply_guard {

using ByteQueue = std::vector<std::uint8_t>;

inline constexpr std::size_t kFrameHeaderSize = 9;
// What a client sends before its first frame.
inline constexpr std::string_view kClientPreface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
// The largest frame a peer may send until the receiver's settings allow more.
inline constexpr std::uint32_t kDefaultMaxFrameSize = 16384;

enum class FrameType : std::uint8_t {
  kData = 0x0,
  kHeaders = 0x1,
  kRstStream = 0x3,
  kSettings = 0x4,
  kWindowUpdate = 0x8,
  kContinuation = 0x9,
};

inline constexpr std::uint8_t kEndStream = 0x1;
inline constexpr std::uint8_t kAck = 0x1;  // on SETTINGS
inline constexpr std::uint8_t kEndHeaders = 0x4;
inline constexpr std::uint8_t kPadded = 0x8;
inline constexpr std::uint16_t kSettingsMaxFrameSize = 0x5;
inline constexpr std::uint32_t kCancelCode = 0x8;

struct FrameHeader {
  std::uint32_t length;
  std::uint8_t type;
  std::uint8_t flags;
  std::uint32_t stream;

  bool is(FrameType t) const { return type == static_cast<std::uint8_t>(t); }
};

FrameHeader ParseFrameHeader(std::span<const std::uint8_t, kFrameHeaderSize> bytes);
void AppendFrameHeader(const FrameHeader& header, ByteQueue& out);

// A DATA frame carrying `data`, unpadded.
void AppendDataFrame(std::uint32_t stream, std::uint8_t flags, std::span<const std::uint8_t> data,
                     ByteQueue& out);
// One HEADERS frame ending the stream, its fields as literals that no header table keeps, so the
// receiver's header compression state is left as it was.
void AppendTrailers(std::uint32_t stream,
                    const std::vector<std::pair<std::string, std::string>>& fields, ByteQueue& out);
void AppendRstStream(std::uint32_t stream, std::uint32_t code, ByteQueue& out);
void AppendWindowUpdate(std::uint32_t stream, std::uint32_t increment, ByteQueue& out);

}  // namespace veln::rpc::transport::grpc::reply_guard
