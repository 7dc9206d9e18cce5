// Measures a compressed gRPC message (gzip or deflate, the encodings gRPC offers besides identity)
// as its bytes pass, without keeping what it inflates: so that a small compressed reply cannot
// make gRPC inflate a huge one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace veln::rpc::transport::grpc::reply_guard {

class MessageInflater {
 public:
  MessageInflater();
  ~MessageInflater();
  MessageInflater(const MessageInflater&) = delete;
  MessageInflater& operator=(const MessageInflater&) = delete;

  // Inflates the next compressed bytes; the size inflated so far. Bytes that do not inflate stop
  // the count where it stands (gRPC refuses them itself).
  std::uint64_t Feed(std::span<const std::uint8_t> compressed);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::uint64_t inflated_ = 0;
  bool stopped_ = false;
};

}  // namespace veln::rpc::transport::grpc::reply_guard
