/*
 * Collects settings through chained setters and turns them into a connected client. The node
 * client is created first, then scoring, admin and faucet are connected one after another, each
 * only if its URL was set. The first failure ends the build with an initialization error, so a
 * caller gets either a client with all requested services or none.
 */
#include "sdk/client/veln_client_builder.h"

#include <utility>

#include "rpc/transport/status_text.h"
#include "sdk/side_services/guarded_client.h"

namespace veln::sdk {
namespace {

// Node and side-service failures both pass through here, so callers see one error kind for the
// whole build.
error::Error InitFailure(std::string text) { return error::Error::RpcClientInit{std::move(text)}; }

// The client of a side service, connected and behind its own mutex.
template <class Client>
runtime::Task<Result<side_services::ClientSlot<Client>, error::Error>> Connected(std::string url) {
  // The connection is awaited before a slot exists, so a non-empty slot always holds a client
  // whose connect call succeeded.
  auto client = co_await Client::connect(std::move(url));
  if (!client.ok()) co_return Err(InitFailure(std::string(client.error().message())));
  co_return side_services::MakeSlot(std::move(client).value());
}

}  // namespace

// Setting a URL, even an empty string, makes the optional non-empty, so the build will try to
// connect. A second call replaces the first value.
VelnClientBuilder& VelnClientBuilder::faucet_url(std::string url) {
  faucet_url_ = std::move(url);
  return *this;
}

VelnClientBuilder& VelnClientBuilder::scoring_url(std::string url) {
  scoring_url_ = std::move(url);
  return *this;
}

VelnClientBuilder& VelnClientBuilder::admin_url(std::string url) {
  admin_url_ = std::move(url);
  return *this;
}

VelnClientBuilder& VelnClientBuilder::duration(std::chrono::milliseconds value) {
  duration_ = value;
  return *this;
}

VelnClientBuilder& VelnClientBuilder::checkpoint_timeout(runtime::Clock::duration value) {
  checkpoint_timeout_ = value;
  return *this;
}

// Tasks are lazy, so the builder is passed by value and copied into the task right here. The task
// therefore stays valid when awaited after a temporary builder is gone, and later setter calls do
// not affect it.
runtime::Task<Result<VelnClient, error::Error>> VelnClientBuilder::build(std::string node_url) const {
  return Build(*this, std::move(node_url));
}

runtime::Task<Result<VelnClient, error::Error>> VelnClientBuilder::Build(VelnClientBuilder builder,
                                                                         std::string node_url) {
  auto node = rpc::api::client::Client::New(node_url);
  if (!node.ok()) co_return Err(InitFailure(rpc::transport::StatusText(node.error())));
  // Slots start as null, which the client's operations read as not configured; the blocks below
  // fill only the requested ones.
  VelnClientParts parts{.node = std::move(node).value(),
                        .faucet = nullptr,
                        .scoring = nullptr,
                        .admin = nullptr,
                        .checkpoint_timeout = builder.checkpoint_timeout_};
  // A failure below drops `parts`, closing every channel opened so far.
  if (builder.scoring_url_) {
    auto scoring = co_await Connected<scoring::ScoringClient>(*builder.scoring_url_);
    if (!scoring.ok()) co_return Err(std::move(scoring).error());
    parts.scoring = std::move(scoring).value();
  }
  if (builder.admin_url_) {
    auto admin = co_await Connected<admin::AdminClient>(*builder.admin_url_);
    if (!admin.ok()) co_return Err(std::move(admin).error());
    parts.admin = std::move(admin).value();
  }
  if (builder.faucet_url_) {
    auto faucet = co_await Connected<faucet::FaucetClient>(*builder.faucet_url_);
    if (!faucet.ok()) co_return Err(std::move(faucet).error());
    parts.faucet = std::move(faucet).value();
  }
  co_return VelnClient(std::move(parts));
}

}  // namespace veln::sdk
