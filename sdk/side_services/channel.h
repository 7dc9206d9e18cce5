// The channel of a side-service client: opened from the service's URL and connected at once.
//
// "https" URLs get TLS trusting the compiled-in roots with the URL's host as server name; every
// other URL, and a bare "host:port", is plain-text HTTP/2 (rpc/transport/grpc/channel.h). No keep-alive, connect time-out
// of our own or per-call time-out is set. An unparsable URL (kInvalidUri) or a service that cannot
// be reached or whose TLS handshake fails (kTransport) fails the connect.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "common/result.h"
#include "rpc/transport/transport.h"
#include "rpc/transport/transport_error.h"

namespace veln::sdk::side_services {

boost::asio::awaitable<
    Result<std::shared_ptr<rpc::transport::Transport>, rpc::transport::TransportError>>
ConnectServiceChannel(std::string url);

// A client of type Client, made from the connected channel to `url`.
template <class Client>
boost::asio::awaitable<Result<Client, rpc::transport::TransportError>> ConnectClient(
    std::string url) {
  VELN_CO_TRY(auto channel, co_await ConnectServiceChannel(std::move(url)));
  co_return Client(std::move(channel));
}

}  // namespace veln::sdk::side_services
