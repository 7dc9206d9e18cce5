// VelnClientBuilder: makes a VelnClient from the node URL and the optional side-service URLs.
//
//   auto client = co_await sdk::VelnClientBuilder()
//                     .scoring_url("http://127.0.0.1:9124")
//                     .admin_url("http://127.0.0.1:9125")
//                     .build("http://127.0.0.1:9000");
//   if (!client.ok()) ... client.error().message() reads "Error initializing RPC client: ..." ...
//
// build, in this order, the first failure ending it: the node client (no connection is made, so an
// unreachable node is only noticed by the first call; a URL that does not parse fails with the
// status text), then the scoring, admin and faucet clients for the URLs given, each connected at
// once (a URL that does not parse or a service that cannot be reached fails with the transport's
// text, "invalid URI" or "transport error"). A failed build drops, and so closes, what it had
// opened. The builder's settings are copied into the task, so the builder may go at once.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "common/result.h"
#include "runtime/task.h"
#include "runtime/timer.h"
#include "sdk/client/veln_client.h"
#include "sdk/error/error.h"

namespace veln::sdk {

class VelnClientBuilder {
 public:
  VelnClientBuilder& faucet_url(std::string url);
  VelnClientBuilder& scoring_url(std::string url);
  VelnClientBuilder& admin_url(std::string url);
  // Kept with the builder's settings and never read; 60 seconds unless set.
  VelnClientBuilder& duration(std::chrono::milliseconds value);
  // How long submissions wait for their checkpoint (kCheckpointTimeout unless set); tests shorten
  // it.
  VelnClientBuilder& checkpoint_timeout(runtime::Clock::duration value);

  runtime::Task<Result<VelnClient, error::Error>> build(std::string node_url) const;

 private:
  // The body of build, on its own copy of the settings.
  static runtime::Task<Result<VelnClient, error::Error>> Build(VelnClientBuilder builder,
                                                               std::string node_url);

  std::optional<std::string> faucet_url_;
  std::optional<std::string> scoring_url_;
  std::optional<std::string> admin_url_;
  std::chrono::milliseconds duration_{std::chrono::seconds(60)};
  runtime::Clock::duration checkpoint_timeout_ = kCheckpointTimeout;
};

}  // namespace veln::sdk
