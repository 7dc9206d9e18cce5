// The constructor's URL rules: a chain preset ("testnet" or "localnet") or the URLs the caller
// passed, and the contradictory combinations refused. Pure C++; the constructor
// (client/client_class.cc) turns a refusal into ValueError with its text, before any event loop
// is consulted.
//
//   preset      node                   faucet                 scoring                    admin
//   testnet     build setting          build setting          the caller's, or none      none
//   localnet    http://127.0.0.1:9000  http://127.0.0.1:9123  caller's or 127.0.0.1:9124 caller's or 127.0.0.1:9125
//   (none)      rpc_url, required      as given               as given                   as given
//
// Neither preset takes an rpc_url or a faucet_url. The testnet URLs are the build options
// testnet_rpc_url and testnet_faucet_url; a build without them refuses chain="testnet".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/text_error.h"

namespace veln::py {

struct ConstructorUrls {
  std::optional<std::string_view> rpc_url{};
  std::optional<std::string_view> chain{};
  std::optional<std::string_view> scoring_url{};
  std::optional<std::string_view> admin_url{};
  std::optional<std::string_view> faucet_url{};
};

// What the construction operation connects to.
struct ClientUrls {
  std::string rpc_url;
  std::optional<std::string> scoring_url;
  std::optional<std::string> admin_url;
  std::optional<std::string> faucet_url;

  bool operator==(const ClientUrls&) const = default;
};

// The testnet preset's endpoints; empty texts when the build has none.
struct TestnetEndpoints {
  std::string_view rpc_url;
  std::string_view faucet_url;
};

// The endpoints this build was configured with.
TestnetEndpoints BuiltInTestnet();

// Why the constructor's arguments name no URLs to connect to: the text of its ValueError.
using UrlChoiceError = TextError<struct UrlChoiceErrorTag>;

// The URLs to connect to.
Result<ClientUrls, UrlChoiceError> ChooseUrls(const ConstructorUrls& given,
                                           const TestnetEndpoints& testnet);

}  // namespace veln::py
