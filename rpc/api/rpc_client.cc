/*
 * Builds client values and the service stubs they hand out. New() opens the channel, and the with_
 * methods copy the client and change one setting, so the copy shares the channel while the
 * original stays as it was. The four stub getters all draw on StubTransport() and StubSettings(),
 * so a setting applied there reaches every service.
 */
#include "rpc/api/rpc_client.h"

#include <utility>

#include "rpc/api/error.h"
#include "rpc/transport/grpc/channel.h"

namespace veln::rpc::api::rpc_client {
namespace {

using transport::TransportError;

// The URL parser's own text for a URL that does not parse; the kind alone for every other failure.
CallStatus OpeningFailure(const TransportError& error) {
  std::string message = error.kind == TransportError::Kind::kInvalidUri
                            ? error.detail
                            : std::string(error.message());
  return CallStatus{.code = Code::kUnknown, .message = std::move(message)};
}

}  // namespace

Result<Client, CallStatus> Client::New(std::string_view url) {
  auto channel = transport::grpc::OpenChannel(url, transport::grpc::FullNodeChannelOptions());
  if (!channel.ok()) return Err(OpeningFailure(channel.error()));
  return Client(std::string(url), std::move(channel).value());
}

// Replaces the whole header set instead of adding to it: setting a and then b leaves only b.
Client Client::with_headers(transport::Metadata headers) const {
  Client client = *this;
  client.headers_ = HeadersInterceptor(std::move(headers));
  return client;
}

// Affects stubs made from the returned client; those already handed out were built with the
// earlier settings.
Client Client::with_max_decoding_message_size(std::size_t limit) const {
  Client client = *this;
  client.decoding_limit_ = limit;
  return client;
}

std::shared_ptr<transport::Transport> Client::StubTransport() const {
  // Runs for each stub: without headers the stub uses the channel itself, with them it gets its
  // own wrapper around the shared channel.
  return Intercepted(channel_, headers_);
}

proto::services::StubSettings Client::StubSettings() const {
  // The qualified name is needed, because inside the class plain StubSettings means this method.
  proto::services::StubSettings settings;
  // Without a limit the field keeps the default that the settings type gives it, so that default
  // is not repeated here.
  if (decoding_limit_) settings.max_reply_bytes = *decoding_limit_;
  return settings;
}

proto::services::LedgerServiceClient Client::ledger_client() const {
  return proto::services::LedgerServiceClient(StubTransport(), StubSettings());
}

proto::services::StateServiceClient Client::state_client() const {
  return proto::services::StateServiceClient(StubTransport(), StubSettings());
}

proto::services::TransactionExecutionServiceClient Client::execution_client() const {
  return proto::services::TransactionExecutionServiceClient(StubTransport(), StubSettings());
}

proto::services::SubscriptionServiceClient Client::subscription_client() const {
  return proto::services::SubscriptionServiceClient(StubTransport(), StubSettings());
}

}  // namespace veln::rpc::api::rpc_client
