// HeadersInterceptor: the extra metadata a node client adds to every request it sends, and the
// transport that applies it. The map is empty in every client the library builds itself; callers
// may fill it (Client::with_headers) to reach nodes behind a gateway that wants its own headers.
#pragma once

#include <memory>
#include <utility>

#include "rpc/transport/call_status.h"
#include "rpc/transport/transport.h"

namespace veln::rpc::api {

class HeadersInterceptor {
 public:
  HeadersInterceptor() = default;
  explicit HeadersInterceptor(transport::Metadata headers) : headers_(std::move(headers)) {}

  // The request's metadata with the map merged in (rpc/transport/metadata.h): every name the map
  // holds takes all of the map's values; other names keep theirs. Never rejects a request.
  transport::Metadata call(transport::Metadata request) const;

  const transport::Metadata& headers() const { return headers_; }
  bool empty() const { return headers_.empty(); }

 private:
  transport::Metadata headers_;
};

// The channel as a service stub sees it: `channel` itself when the interceptor adds nothing, else
// a transport that runs the interceptor on every call before handing it to the channel.
std::shared_ptr<transport::Transport> Intercepted(std::shared_ptr<transport::Transport> channel,
                                                  const HeadersInterceptor& interceptor);

}  // namespace veln::rpc::api
