// The reply guard's frame watch on what a hostile server sends, in pieces of any size: no crash,
// and no gRPC message announcing more than the ceiling reaches gRPC on a stream it waits on, read
// back from what the watch hands gRPC by a frame reader of this target's own.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>

#include "fuzz/fuzz_check.h"
#include "rpc/transport/grpc/reply_guard/frame_watch.h"
#include "rpc/transport/grpc/reply_guard/http2_frames.h"

namespace {

namespace guard = veln::rpc::transport::grpc::reply_guard;

constexpr std::size_t kCeiling = 1000;
constexpr std::uint32_t kOpened[] = {1, 3, 5};

// gRPC's side: the preface, default settings, and three requests.
guard::ByteQueue GrpcOpening() {
  guard::ByteQueue bytes(guard::kClientPreface.begin(), guard::kClientPreface.end());
  guard::AppendFrameHeader({0, static_cast<std::uint8_t>(guard::FrameType::kSettings), 0, 0}, bytes);
  for (const std::uint32_t stream : kOpened) {
    guard::AppendFrameHeader(
        {1, static_cast<std::uint8_t>(guard::FrameType::kHeaders), guard::kEndHeaders, stream}, bytes);
    bytes.push_back(0x83);
  }
  return bytes;
}

// Reads the frames gRPC gets and checks each message prefix on the opened streams, as gRPC would
// read them, up to the first frame gRPC would end the connection over.
void CheckWhatGrpcGets(std::span<const std::uint8_t> bytes) {
  std::map<std::uint32_t, std::uint64_t> message_left;
  std::map<std::uint32_t, guard::ByteQueue> prefix;
  std::set<std::uint32_t> ended;
  for (std::size_t at = 0; at + guard::kFrameHeaderSize <= bytes.size();) {
    const guard::FrameHeader frame =
        guard::ParseFrameHeader(bytes.subspan(at).first<guard::kFrameHeaderSize>());
    at += guard::kFrameHeaderSize;
    if (frame.length > guard::kDefaultMaxFrameSize || at + frame.length > bytes.size()) return;
    std::span<const std::uint8_t> payload = bytes.subspan(at, frame.length);
    at += frame.length;
    const bool opened = std::find(std::begin(kOpened), std::end(kOpened), frame.stream) != std::end(kOpened);
    if (!opened || ended.contains(frame.stream)) continue;
    if (frame.is(guard::FrameType::kHeaders) && (frame.flags & guard::kEndStream)) ended.insert(frame.stream);
    if (frame.is(guard::FrameType::kRstStream)) ended.insert(frame.stream);
    if (!frame.is(guard::FrameType::kData)) continue;
    if (frame.flags & guard::kPadded) {
      if (payload.empty() || payload[0] >= payload.size()) return;  // gRPC ends the connection
      payload = payload.subspan(1, payload.size() - 1 - payload[0]);
    }
    for (const std::uint8_t byte : payload) {
      if (message_left[frame.stream] > 0) {
        --message_left[frame.stream];
        continue;
      }
      guard::ByteQueue& piece = prefix[frame.stream];
      piece.push_back(byte);
      if (piece.size() < 5) continue;
      const std::uint64_t size = (std::uint64_t{piece[1]} << 24) | (piece[2] << 16) | (piece[3] << 8) | piece[4];
      veln::fuzz::Check(size <= kCeiling, "reply guard: no message above the ceiling reaches gRPC");
      message_left[frame.stream] = size;
      piece.clear();
    }
    if (frame.flags & guard::kEndStream) ended.insert(frame.stream);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte sets the size of the pieces the server's bytes arrive in.
  auto [piece, rest] = veln::fuzz::Select(data, size, 64);
  guard::FrameWatch watch(std::make_shared<std::atomic<std::size_t>>(kCeiling));
  guard::ByteQueue to_server;
  guard::ByteQueue to_client;
  watch.FromClient(GrpcOpening(), to_server);
  const std::size_t step = piece + 1;
  for (std::size_t at = 0; at < rest.size(); at += step) {
    watch.FromServer(rest.subspan(at, std::min(step, rest.size() - at)), to_client, to_server);
  }
  CheckWhatGrpcGets(to_client);
  return 0;
}
