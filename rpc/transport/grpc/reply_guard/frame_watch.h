// Watches the HTTP/2 frames of one connection between gRPC (the client) and a server, and refuses
// a reply message as soon as its five-byte gRPC prefix announces more bytes than the ceiling, so
// that gRPC never starts to gather it: gRPC assembles a whole message before it measures it.
//
// A refused message's stream ends, towards gRPC, with trailers of status OUT_OF_RANGE that carry
// the announced size under kRefusedSizeTrailer (the call turns them into its own status); towards
// the server, it is reset. A compressed message is measured by what it inflates to, as it passes:
// once that is above the ceiling, the rest of it is inflated (only to be counted) instead of
// passed on, and the stream is refused when the message ends. DATA the server sends on a stream gRPC has closed (a refused one, or
// one gRPC reset) is dropped and given back to the connection's flow-control window, as gRPC would
// discard it. A prefix split over two DATA frames is held back until it is whole, so gRPC never
// sees part of a refused message. Every other byte passes unchanged.
//
// The watch's own frames for the server (resets, window updates) go out between two of gRPC's
// frames and outside its header blocks; window updates are summed until then, so what waits stays
// small whatever the server sends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>

#include "rpc/transport/grpc/reply_guard/http2_frames.h"
#include "rpc/transport/grpc/reply_guard/message_inflater.h"

namespace veln::rpc::transport::grpc::reply_guard {

// The trailer that names the size of a refused reply message.
inline constexpr std::string_view kRefusedSizeTrailer = "veln-refused-reply-size";

class FrameWatch {
 public:
  // `ceiling`: the largest reply message let through, read when a message's prefix arrives.
  explicit FrameWatch(std::shared_ptr<const std::atomic<std::size_t>> ceiling);

  // Bytes gRPC sent, on their way to the server: appended to `to_server`.
  void FromClient(std::span<const std::uint8_t> bytes, ByteQueue& to_server);

  // Bytes the server sent: what gRPC is to receive goes to `to_client`; frames of the watch's own
  // for the server go to `to_server`, between two of gRPC's frames.
  void FromServer(std::span<const std::uint8_t> bytes, ByteQueue& to_client, ByteQueue& to_server);

 private:
  // Where a reply's messages stand on one stream gRPC opened.
  struct ReplyStream {
    std::uint64_t message_left = 0;  // bytes of the current message still to come
    ByteQueue held_prefix;           // the start of a prefix not yet passed on (at most 4 bytes)
    std::unique_ptr<MessageInflater> inflater;  // for a compressed current message
    bool draining = false;  // the current message inflates above the ceiling: it is only counted
  };

  // Reads frame headers off one direction of the connection.
  struct FrameReader {
    std::uint8_t header[kFrameHeaderSize] = {};
    std::size_t header_have = 0;
    FrameHeader frame{};
    std::uint32_t payload_left = 0;
    bool in_payload() const { return header_have == kFrameHeaderSize; }
    void Finish() { header_have = 0; }
  };

  void ClientFrameStarted();
  void ClientFrameEnded(ByteQueue& to_server);
  void ServerFrameStarted(ByteQueue& to_client);
  void ServerData(std::span<const std::uint8_t> payload, ByteQueue& to_client);
  void Drain(std::uint32_t stream_id, ReplyStream& stream, std::span<const std::uint8_t> bytes,
             bool ends, ByteQueue& to_client);
  void Refuse(std::uint32_t stream, std::uint64_t size, bool ended, ByteQueue& to_client);
  void PassOn(std::uint32_t stream, std::uint8_t flags, std::span<const std::uint8_t> data,
              ByteQueue& to_client) const;
  void ReturnWindow(std::uint32_t stream, std::uint64_t bytes);
  bool BetweenClientFrames() const;
  void SendOwnFrames(ByteQueue& to_server);

  const std::shared_ptr<const std::atomic<std::size_t>> ceiling_;

  std::size_t preface_left_ = kClientPreface.size();
  FrameReader client_;
  ByteQueue client_settings_;
  std::uint32_t client_max_frame_ = kDefaultMaxFrameSize;
  bool client_header_block_open_ = false;  // HEADERS without END_HEADERS, until its CONTINUATION
  std::uint32_t highest_stream_ = 0;       // the last stream gRPC opened

  // The watch's own frames, until they can go to the server.
  ByteQueue pending_resets_;
  std::uint64_t pending_connection_window_ = 0;
  std::unordered_map<std::uint32_t, std::uint64_t> pending_stream_windows_;

  FrameReader server_;
  bool gather_data_ = false;  // the server's current frame is a DATA frame being gathered
  ByteQueue data_;

  std::unordered_map<std::uint32_t, ReplyStream> streams_;  // the open streams gRPC waits on
};

}  // namespace veln::rpc::transport::grpc::reply_guard
