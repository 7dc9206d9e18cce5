#include "rpc/transport/grpc/internal/channel_target.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "url/url.h"

namespace veln::rpc::transport::grpc::internal {

namespace {

ChannelTarget Target(std::string_view host, std::uint16_t port, bool tls) {
  return ChannelTarget{std::string(host), port, tls};
}

// "host:port" or "[v6]:port" and nothing else: no scheme, user, path, query or fragment, and an
// explicit decimal port. The host is checked and normalised as a URL's host would be.
std::optional<ChannelTarget> AuthorityTarget(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (port.empty() || !std::all_of(port.begin(), port.end(), digit)) return std::nullopt;
  const bool bracketed = host.front() == '[' && host.back() == ']';
  const std::string_view forbidden = bracketed ? "/?#@[]\\" : "/?#@[]\\:";
  const std::string_view inner = bracketed ? host.substr(1, host.size() - 2) : host;
  if (inner.find_first_of(forbidden) != std::string_view::npos) return std::nullopt;
  // As an "http" URL the parser checks the port's range and drops it when it is 80.
  Result<veln::url::Url, veln::url::ParseError> parsed =
      veln::url::Parse("http://" + std::string(text));
  if (!parsed.ok() || !parsed->host() || parsed->host()->empty()) return std::nullopt;
  return Target(*parsed->host(), parsed->port().value_or(80), /*tls=*/false);
}

}  // namespace

std::string ChannelTarget::bare_host() const {
  const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
  return bracketed ? host.substr(1, host.size() - 2) : host;
}

Result<ChannelTarget, TransportError> TargetFor(std::string_view url) {
  Result<veln::url::Url, veln::url::ParseError> parsed = veln::url::Parse(url);
  const bool has_host = parsed.ok() && parsed->host() && !parsed->host()->empty();
  if (!has_host) {
    // A text without a scheme names the service by its authority alone, in plain text.
    if (std::optional<ChannelTarget> authority = AuthorityTarget(url)) return *authority;
    if (!parsed.ok()) {
      return Err(TransportError{TransportError::Kind::kInvalidUri,
                                std::string(veln::url::Message(parsed.error()))});
    }
    return Err(TransportError{TransportError::Kind::kInvalidUri, "URL names no host"});
  }
  // The parser lower-cases the scheme, so "HTTPS://" lands here too.
  const bool tls = parsed->scheme() == "https";
  return Target(*parsed->host(), parsed->port().value_or(tls ? 443 : 80), tls);
}

}  // namespace veln::rpc::transport::grpc::internal
