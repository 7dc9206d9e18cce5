#include "rpc/transport/grpc/reply_guard/message_inflater.h"

#include <zlib.h>

namespace veln::rpc::transport::grpc::reply_guard {

struct MessageInflater::Stream {
  z_stream z{};
};

MessageInflater::MessageInflater() : stream_(std::make_unique<Stream>()) {
  // 15 + 32: a window of 32 KiB, and either a gzip or a zlib header, as gRPC's two encodings have.
  stopped_ = inflateInit2(&stream_->z, 15 + 32) != Z_OK;
}

MessageInflater::~MessageInflater() {
  if (!stopped_) inflateEnd(&stream_->z);
}

std::uint64_t MessageInflater::Feed(std::span<const std::uint8_t> compressed) {
  // What is inflated is only counted: one scratch buffer serves every message of the thread.
  static thread_local std::uint8_t scratch[64 * 1024];
  z_stream& z = stream_->z;
  z.next_in = const_cast<std::uint8_t*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  while (!stopped_ && z.avail_in > 0) {
    z.next_out = scratch;
    z.avail_out = sizeof scratch;
    const int status = inflate(&z, Z_NO_FLUSH);
    inflated_ += sizeof scratch - z.avail_out;
    if (status != Z_OK) {  // the end, bytes that do not inflate, or no way on
      inflateEnd(&z);
      stopped_ = true;
    }
  }
  return inflated_;
}

}  // namespace veln::rpc::transport::grpc::reply_guard
