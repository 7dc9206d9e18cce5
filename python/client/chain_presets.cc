/*
 * Decides which URLs a new client connects to, or why the combination is refused. The checks run
 * in a fixed order, so arguments with several faults report the first one only.
 */
#include "python/client/chain_presets.h"

#include "python/client/testnet_endpoints.h"

namespace veln::py {
namespace {

// ClientUrls owns its texts, so the result does not depend on the views in `given`.
std::optional<std::string> Copy(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::string Refused(std::string_view chain) {
  return "Cannot provide rpc_url or faucet_url when chain=\"" + std::string(chain) + "\"";
}

}  // namespace

TestnetEndpoints BuiltInTestnet() { return {kTestnetRpcUrl, kTestnetFaucetUrl}; }

Result<ClientUrls, UrlChoiceError> ChooseUrls(const ConstructorUrls& given,
                                           const TestnetEndpoints& testnet) {
  if (!given.chain) {
    if (!given.rpc_url) return Err(UrlChoiceError("Either rpc_url or chain must be provided"));
    return ClientUrls{std::string(*given.rpc_url), Copy(given.scoring_url), Copy(given.admin_url),
                      Copy(given.faucet_url)};
  }
  const std::string_view chain = *given.chain;
  // Tested before the URL conflict: chain "devnet" with an rpc_url is reported as an unknown
  // chain.
  if (chain != "testnet" && chain != "localnet") {
    return Err(UrlChoiceError("Unknown chain \"" + std::string(chain) +
                              "\". Supported: \"testnet\", \"localnet\""));
  }
  if (given.rpc_url || given.faucet_url) return Err(UrlChoiceError(Refused(chain)));
  if (chain == "localnet") {
    return ClientUrls{"http://127.0.0.1:9000",
                      std::string(given.scoring_url.value_or("http://127.0.0.1:9124")),
                      std::string(given.admin_url.value_or("http://127.0.0.1:9125")),
                      "http://127.0.0.1:9123"};
  }
  // One missing URL is enough to refuse the preset.
  if (testnet.rpc_url.empty() || testnet.faucet_url.empty()) {
    return Err(UrlChoiceError(
        "chain=\"testnet\" is not available in this build: it was built without the testnet "
        "URLs (the build options testnet_rpc_url and testnet_faucet_url)"));
  }
  return ClientUrls{std::string(testnet.rpc_url), Copy(given.scoring_url), std::nullopt,
                    std::string(testnet.faucet_url)};
}

}  // namespace veln::py
