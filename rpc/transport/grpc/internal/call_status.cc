/*
 * Turns gRPC's account of a finished call into the transport's CallStatus. ResponseMetadata
 * gathers headers and trailers into one list, which FromGrpc then searches for the reply guard's
 * size trailer, so the metadata has to be collected first. A recognised refusal becomes a
 * too-large status; any other status is carried over field by field.
 */
#include "rpc/transport/grpc/internal/call_status.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "rpc/transport/grpc/reply_guard/frame_watch.h"
#include "rpc/transport/reply_status.h"

namespace veln::rpc::transport::grpc::internal {

namespace {

void Append(const std::multimap<::grpc::string_ref, ::grpc::string_ref>& map, Metadata& out) {
  for (const auto& [name, value] : map) {
    out.emplace_back(std::string(name.data(), name.size()),
                     std::string(value.data(), value.size()));
  }
}

// The size the reply guard named when it refused a message above `limit`; a trailer of that name
// from the server itself, with a size the call would accept, is left as it is.
std::optional<std::size_t> RefusedSize(const ::grpc::Status& status, const Metadata& metadata,
                                       std::size_t limit) {
  if (status.error_code() != ::grpc::StatusCode::OUT_OF_RANGE) return std::nullopt;
  const auto trailer = std::find_if(metadata.begin(), metadata.end(), [](const auto& entry) {
    return entry.first == reply_guard::kRefusedSizeTrailer;
  });
  if (trailer == metadata.end()) return std::nullopt;
  const std::string& text = trailer->second;
  std::size_t size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  // The whole text must be a decimal number above the limit: with a limit of 1000, "1500" gives
  // 1500, while "1500x", "1000" and an empty text give nothing.
  if (error != std::errc() || end != text.data() + text.size() || size <= limit) return std::nullopt;
  return size;
}

}  // namespace

Metadata ResponseMetadata(const ::grpc::ClientContext& context, bool headers_received) {
  Metadata metadata;
  // gRPC asserts that the headers have arrived before they are read, so a call that failed earlier
  // contributes its trailers alone.
  if (headers_received) Append(context.GetServerInitialMetadata(), metadata);
  Append(context.GetServerTrailingMetadata(), metadata);
  return metadata;
}

CallStatus FromGrpc(const ::grpc::Status& status, Metadata metadata, std::size_t max_reply_bytes) {
  if (std::optional<std::size_t> refused = RefusedSize(status, metadata, max_reply_bytes)) {
    // Drops every entry of that name, though RefusedSize read only the first.
    std::erase_if(metadata, [](const auto& entry) {
      return entry.first == reply_guard::kRefusedSizeTrailer;
    });
    return ReplyTooLarge(*refused, max_reply_bytes, std::move(metadata));
  }
  const std::string& details = status.error_details();
  // Both enums use the wire numbering, so a cast converts the code.
  return CallStatus{.code = static_cast<StatusCode>(status.error_code()),
                    .message = status.error_message(),
                    .details = Bytes(details.begin(), details.end()),
                    .metadata = std::move(metadata)};
}

}  // namespace veln::rpc::transport::grpc::internal
