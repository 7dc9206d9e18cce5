#include "rpc/transport/grpc/reply_guard/frame_watch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "rpc/transport/reply_status.h"

namespace veln::rpc::transport::grpc::reply_guard {

namespace {

constexpr std::size_t kMessagePrefixSize = 5;  // compressed flag, then the length (big-endian)
constexpr std::uint32_t kMaxWindowIncrement = 0x7fffffff;

// Moves bytes from `bytes` into `header` until it holds a whole frame header; the count taken.
std::size_t TakeHeader(std::span<const std::uint8_t> bytes, std::uint8_t (&header)[kFrameHeaderSize],
                       std::size_t& have) {
  const std::size_t taken = std::min(kFrameHeaderSize - have, bytes.size());
  std::memcpy(header + have, bytes.data(), taken);
  have += taken;
  return taken;
}

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

void Append(ByteQueue& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

FrameWatch::FrameWatch(std::shared_ptr<const std::atomic<std::size_t>> ceiling)
    : ceiling_(std::move(ceiling)) {}

void FrameWatch::FromClient(std::span<const std::uint8_t> bytes, ByteQueue& to_server) {
  std::size_t pos = std::min(preface_left_, bytes.size());
  preface_left_ -= pos;
  Append(to_server, bytes.first(pos));
  while (pos < bytes.size()) {
    if (!client_.in_payload()) {
      const std::size_t taken = TakeHeader(bytes.subspan(pos), client_.header, client_.header_have);
      Append(to_server, bytes.subspan(pos, taken));
      pos += taken;
      if (!client_.in_payload()) break;
      ClientFrameStarted();
      if (client_.payload_left == 0) ClientFrameEnded(to_server);
      continue;
    }
    const std::size_t taken = std::min<std::size_t>(client_.payload_left, bytes.size() - pos);
    const std::span<const std::uint8_t> piece = bytes.subspan(pos, taken);
    Append(to_server, piece);
    if (client_.frame.is(FrameType::kSettings) && !(client_.frame.flags & kAck)) {
      Append(client_settings_, piece);
    }
    client_.payload_left -= static_cast<std::uint32_t>(taken);
    pos += taken;
    if (client_.payload_left == 0) ClientFrameEnded(to_server);
  }
}

void FrameWatch::ClientFrameStarted() {
  client_.frame = ParseFrameHeader(client_.header);
  client_.payload_left = client_.frame.length;
  const FrameHeader& frame = client_.frame;
  // gRPC opens a stream with its request headers and resets the ones it gives up.
  if (frame.is(FrameType::kHeaders)) {
    streams_.try_emplace(frame.stream);
    highest_stream_ = std::max(highest_stream_, frame.stream);
  }
  if (frame.is(FrameType::kHeaders) || frame.is(FrameType::kContinuation)) {
    client_header_block_open_ = !(frame.flags & kEndHeaders);
  }
  if (frame.is(FrameType::kRstStream)) {
    if (const auto stream = streams_.find(frame.stream); stream != streams_.end()) {
      ReturnWindow(0, stream->second.held_prefix.size());
      streams_.erase(stream);
    }
  }
}

void FrameWatch::ClientFrameEnded(ByteQueue& to_server) {
  if (client_.frame.is(FrameType::kSettings)) {
    constexpr std::size_t kEntrySize = 6;
    for (std::size_t at = 0; at + kEntrySize <= client_settings_.size(); at += kEntrySize) {
      const std::uint16_t id = static_cast<std::uint16_t>((client_settings_[at] << 8) |
                                                          client_settings_[at + 1]);
      if (id == kSettingsMaxFrameSize) client_max_frame_ = BigEndian32(&client_settings_[at + 2]);
    }
    client_settings_.clear();
  }
  client_.Finish();
  SendOwnFrames(to_server);
}

void FrameWatch::FromServer(std::span<const std::uint8_t> bytes, ByteQueue& to_client,
                            ByteQueue& to_server) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (!server_.in_payload()) {
      pos += TakeHeader(bytes.subspan(pos), server_.header, server_.header_have);
      if (!server_.in_payload()) break;
      ServerFrameStarted(to_client);
    } else {
      const std::size_t taken = std::min<std::size_t>(server_.payload_left, bytes.size() - pos);
      Append(gather_data_ ? data_ : to_client, bytes.subspan(pos, taken));
      server_.payload_left -= static_cast<std::uint32_t>(taken);
      pos += taken;
    }
    if (server_.payload_left > 0) continue;
    if (gather_data_) ServerData(data_, to_client);
    data_.clear();
    gather_data_ = false;
    server_.Finish();
  }
  SendOwnFrames(to_server);
}

void FrameWatch::ServerFrameStarted(ByteQueue& to_client) {
  server_.frame = ParseFrameHeader(server_.header);
  server_.payload_left = server_.frame.length;
  const FrameHeader& frame = server_.frame;
  // DATA frames are gathered whole (a frame gRPC accepts is bounded by its own settings); a larger
  // one passes unread, and gRPC ends the connection over it.
  if (frame.is(FrameType::kData) && frame.length <= client_max_frame_) {
    gather_data_ = true;
    return;
  }
  const auto stream = streams_.find(frame.stream);
  const bool ends_stream = frame.is(FrameType::kHeaders) && (frame.flags & kEndStream);
  if (ends_stream && stream != streams_.end()) {
    // Trailers end the stream: a held-back piece of a prefix goes first, as the server sent it.
    // (Headers that do not end it leave the piece held: it is still the start of a prefix.)
    PassOn(frame.stream, 0, stream->second.held_prefix, to_client);
    stream->second.held_prefix.clear();
  }
  if (frame.is(FrameType::kRstStream) && stream != streams_.end()) {
    ReturnWindow(0, stream->second.held_prefix.size());
  }
  if (ends_stream || frame.is(FrameType::kRstStream)) streams_.erase(frame.stream);
  Append(to_client, server_.header);
}

void FrameWatch::ServerData(std::span<const std::uint8_t> payload, ByteQueue& to_client) {
  const FrameHeader frame = server_.frame;
  const bool ends = frame.flags & kEndStream;
  const auto found = streams_.find(frame.stream);
  const bool closed_by_client = found == streams_.end() && frame.stream % 2 == 1 &&
                                frame.stream <= highest_stream_;
  if (closed_by_client) {
    ReturnWindow(0, frame.length);
    return;
  }
  std::size_t padding = 0;
  if (frame.flags & kPadded) padding = payload.empty() ? 0 : std::size_t{payload[0]} + 1;
  if (found == streams_.end() || padding > payload.size()) {
    // Not a stream gRPC opened, or malformed: gRPC judges it as the server sent it.
    Append(to_client, server_.header);
    Append(to_client, payload);
    return;
  }
  ReplyStream& stream = found->second;
  const std::span<const std::uint8_t> data =
      padding > 0 ? payload.subspan(1, payload.size() - padding) : payload;
  // The bytes to judge: a held-back piece of a prefix, then this frame's data.
  ByteQueue joined;
  std::span<const std::uint8_t> bytes = data;
  const std::size_t held = stream.held_prefix.size();
  if (held > 0) {
    joined = std::move(stream.held_prefix);
    Append(joined, data);
    bytes = joined;
  }
  stream.held_prefix.clear();
  if (stream.draining) {
    ReturnWindow(0, frame.length);
    return Drain(frame.stream, stream, bytes, ends, to_client);
  }
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (stream.message_left > 0) {
      const std::size_t taken = std::min<std::uint64_t>(stream.message_left, bytes.size() - pos);
      if (stream.inflater && stream.inflater->Feed(bytes.subspan(pos, taken)) >
                                 ceiling_->load(std::memory_order_relaxed)) {
        // The rest of the message is only counted. gRPC keeps the part it has, which is less than
        // the ceiling and never whole, so it is never inflated, until the refusal ends the stream.
        PassOn(frame.stream, 0, bytes.first(pos), to_client);
        ReturnWindow(0, held + frame.length - pos);
        stream.draining = true;
        stream.message_left -= taken;
        return Drain(frame.stream, stream, bytes.subspan(pos + taken), ends, to_client);
      }
      stream.message_left -= taken;
      pos += taken;
      continue;
    }
    if (bytes.size() - pos < kMessagePrefixSize) break;
    const std::uint64_t size = BigEndian32(&bytes[pos + 1]);
    const bool compressed = bytes[pos] & 1;
    stream.inflater = compressed && size > 0 ? std::make_unique<MessageInflater>() : nullptr;
    if (size > ceiling_->load(std::memory_order_relaxed)) {
      PassOn(frame.stream, 0, bytes.first(pos), to_client);
      // The server counted this frame and the held-back bytes; gRPC counts only what it got.
      ReturnWindow(0, held + frame.length - pos);
      Refuse(frame.stream, size, ends, to_client);
      return;
    }
    stream.message_left = size;
    pos += kMessagePrefixSize;
  }
  // A piece of a prefix at the end waits for the rest, unless the stream ends here.
  const std::size_t keep = ends ? 0 : bytes.size() - pos;
  if (held == 0 && keep == 0 && padding == 0) {
    Append(to_client, server_.header);
    Append(to_client, payload);
  } else {
    PassOn(frame.stream, ends ? kEndStream : 0, bytes.first(bytes.size() - keep), to_client);
    stream.held_prefix.assign(bytes.end() - static_cast<std::ptrdiff_t>(keep), bytes.end());
    // gRPC never sees the padding, so it cannot give it back to the windows itself.
    ReturnWindow(0, padding);
    if (!ends) ReturnWindow(frame.stream, padding);
  }
  if (ends) streams_.erase(frame.stream);
}

void FrameWatch::Drain(std::uint32_t stream_id, ReplyStream& stream,
                       std::span<const std::uint8_t> bytes, bool ends, ByteQueue& to_client) {
  const std::size_t taken = std::min<std::uint64_t>(stream.message_left, bytes.size());
  const std::uint64_t inflated = stream.inflater->Feed(bytes.first(taken));
  stream.message_left -= taken;
  if (stream.message_left == 0 || ends) Refuse(stream_id, inflated, ends, to_client);
}

void FrameWatch::Refuse(std::uint32_t stream, std::uint64_t size, bool ended,
                        ByteQueue& to_client) {
  const std::size_t ceiling = ceiling_->load(std::memory_order_relaxed);
  AppendTrailers(stream,
                 {{"grpc-status", "11"},
                  {"grpc-message", ReplyTooLarge(size, ceiling, {}).message},
                  {std::string(kRefusedSizeTrailer), std::to_string(size)}},
                 to_client);
  streams_.erase(stream);
  pending_stream_windows_.erase(stream);
  if (!ended) AppendRstStream(stream, kCancelCode, pending_resets_);
}

void FrameWatch::PassOn(std::uint32_t stream, std::uint8_t flags, std::span<const std::uint8_t> data,
                        ByteQueue& to_client) const {
  if (data.empty() && !(flags & kEndStream)) return;
  // Frames of the smallest size every peer accepts: gRPC's larger size holds only once the server
  // has acknowledged it.
  while (data.size() > kDefaultMaxFrameSize) {
    AppendDataFrame(stream, 0, data.first(kDefaultMaxFrameSize), to_client);
    data = data.subspan(kDefaultMaxFrameSize);
  }
  AppendDataFrame(stream, flags, data, to_client);
}

void FrameWatch::ReturnWindow(std::uint32_t stream, std::uint64_t bytes) {
  if (bytes == 0) return;
  if (stream == 0) {
    pending_connection_window_ += bytes;
  } else {
    pending_stream_windows_[stream] += bytes;
  }
}

bool FrameWatch::BetweenClientFrames() const {
  return preface_left_ == 0 && client_.header_have == 0 && !client_header_block_open_;
}

void FrameWatch::SendOwnFrames(ByteQueue& to_server) {
  if (!BetweenClientFrames()) return;
  Append(to_server, pending_resets_);
  pending_resets_.clear();
  const auto update = [&](std::uint32_t stream, std::uint64_t bytes) {
    for (; bytes > 0;) {
      const auto increment =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, kMaxWindowIncrement));
      AppendWindowUpdate(stream, increment, to_server);
      bytes -= increment;
    }
  };
  update(0, std::exchange(pending_connection_window_, 0));
  for (const auto& [stream, bytes] : pending_stream_windows_) update(stream, bytes);
  pending_stream_windows_.clear();
}

}  // namespace veln::rpc::transport::grpc::reply_guard
