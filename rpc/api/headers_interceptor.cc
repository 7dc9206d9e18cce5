/*
 * Adds a fixed set of headers to outgoing calls by wrapping one transport in another.
 * Intercepted() makes the choice when a stub's transport is requested, so a client without headers
 * pays for no extra layer. The wrapper changes only the call metadata; path, request bytes and
 * replies pass through as they are.
 */
#include "rpc/api/headers_interceptor.h"

#include "rpc/transport/metadata.h"

namespace veln::rpc::api {
namespace {

using transport::Bytes;
using transport::CallOptions;
using transport::CallStatus;
using transport::TransportError;

// Owns a copy of the interceptor and a share of the channel, so it stays usable after the client
// that asked for it is gone.
class InterceptingTransport : public transport::Transport {
 public:
  InterceptingTransport(std::shared_ptr<transport::Transport> channel,
                        HeadersInterceptor interceptor)
      : channel_(std::move(channel)), interceptor_(std::move(interceptor)) {}

  boost::asio::awaitable<Status<TransportError>> Connect(
      std::optional<std::chrono::milliseconds> timeout) override {
    // Connecting has no call options, so there is nothing for the interceptor to change.
    co_return co_await channel_->Connect(timeout);
  }

  boost::asio::awaitable<Result<transport::UnaryReply, CallStatus>> Unary(
      std::string path, Bytes request, CallOptions options) override {
    // Must run before `options` is moved into the channel's call. If the request has x=1 and the
    // interceptor x=2, the call goes out with x=2.
    options.metadata = interceptor_.call(std::move(options.metadata));
    co_return co_await channel_->Unary(std::move(path), std::move(request), std::move(options));
  }

  boost::asio::awaitable<Result<std::unique_ptr<transport::ReplyStream>, CallStatus>>
  ServerStream(std::string path, Bytes request, CallOptions options) override {
    // Runs once, when the stream is opened; the replies read from it later are untouched.
    options.metadata = interceptor_.call(std::move(options.metadata));
    co_return co_await channel_->ServerStream(std::move(path), std::move(request),
                                              std::move(options));
  }

 private:
  std::shared_ptr<transport::Transport> channel_;
  HeadersInterceptor interceptor_;
};

}  // namespace

transport::Metadata HeadersInterceptor::call(transport::Metadata request) const {
  // Intercepted() builds no wrapper for an empty map, so this shortcut serves those who use call()
  // directly.
  if (headers_.empty()) return request;
  return transport::MergeHeaders(std::move(request), headers_);
}

std::shared_ptr<transport::Transport> Intercepted(std::shared_ptr<transport::Transport> channel,
                                                  const HeadersInterceptor& interceptor) {
  if (interceptor.empty()) return channel;
  return std::make_shared<InterceptingTransport>(std::move(channel), interceptor);
}

}  // namespace veln::rpc::api
