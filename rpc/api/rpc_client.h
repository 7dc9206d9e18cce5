// The node client: the library's one connection object to a full node. It holds the node URL, a
// lazily connected HTTP/2 channel (TLS for "https"), the extra request headers and an optional
// limit on decoded reply sizes, and hands out the stubs of the node's four services over that
// channel. It makes no call itself: the getters, the listing and the SDK client do, through a stub.
//
// Copies are cheap and share the channel, so they share one connection; the connection closes
// when the last copy (and the last stub or call holding the channel) is gone. A client value is
// meant for one call at a time; callers share it behind the SDK client's lock or work on a copy.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "rpc/api/headers_interceptor.h"
#include "rpc/proto/services/ledger_service.h"
#include "rpc/proto/services/state_service.h"
#include "rpc/proto/services/subscription_service.h"
#include "rpc/proto/services/transaction_execution_service.h"
#include "rpc/transport/call_status.h"
#include "rpc/transport/transport.h"

namespace veln::rpc::api::rpc_client {

using transport::CallStatus;

class Client {
 public:
  // Opens the channel without any I/O: keep-alive pings every 5 s, connection attempts limited to
  // 5 s, TLS with the compiled-in roots for "https". A URL that does not parse is the status
  // Unknown with the URL parser's text; a failed TLS set-up is Unknown "transport error". An
  // unreachable node is only noticed by the first call.
  static Result<Client, CallStatus> New(std::string_view url);

  // A client over an open channel, with no extra headers and no decoding limit.
  Client(std::string uri, std::shared_ptr<transport::Transport> channel)
      : uri_(std::move(uri)), channel_(std::move(channel)) {}

  // The same client with these extra request headers.
  Client with_headers(transport::Metadata headers) const;
  // The same client decoding reply messages of up to `limit` bytes (4 MiB without one).
  Client with_max_decoding_message_size(std::size_t limit) const;

  proto::services::LedgerServiceClient ledger_client() const;
  proto::services::StateServiceClient state_client() const;
  proto::services::TransactionExecutionServiceClient execution_client() const;
  proto::services::SubscriptionServiceClient subscription_client() const;

  const std::string& uri() const { return uri_; }
  const HeadersInterceptor& headers() const { return headers_; }
  std::optional<std::size_t> decoding_limit() const { return decoding_limit_; }

 private:
  std::shared_ptr<transport::Transport> StubTransport() const;
  proto::services::StubSettings StubSettings() const;

  std::string uri_;
  std::shared_ptr<transport::Transport> channel_;
  HeadersInterceptor headers_;
  std::optional<std::size_t> decoding_limit_;
};

}  // namespace veln::rpc::api::rpc_client
