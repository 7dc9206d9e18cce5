#include "rpc/transport/grpc/internal/channel_target.h"

#include <cstdint>
#include <optional>

#include "url/url.h"

namespace veln::rpc::transport::grpc::internal {

Result<ChannelTarget, TransportError> TargetFor(std::string_view url) {
  Result<veln::url::Url, veln::url::ParseError> parsed = veln::url::Parse(url);
  if (!parsed.ok()) {
    return Err(TransportError{TransportError::Kind::kInvalidUri,
                              std::string(veln::url::Message(parsed.error()))});
  }
  const std::optional<std::string_view> host = parsed->host();
  if (!host || host->empty()) {
    return Err(TransportError{TransportError::Kind::kInvalidUri, "URL names no host"});
  }
  // The parser lower-cases the scheme, so "HTTPS://" lands here too.
  const bool tls = parsed->scheme() == "https";
  const std::uint16_t port = parsed->port().value_or(tls ? 443 : 80);
  return ChannelTarget{"dns:///" + std::string(*host) + ":" + std::to_string(port), tls};
}

}  // namespace veln::rpc::transport::grpc::internal
