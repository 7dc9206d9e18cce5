// The gas coin of a submission: the sender's largest coin that is not excluded, chosen while the
// listing streams, holding only the best candidate.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "rpc/transport/status_text.h"
#include "sdk/client/veln_client.h"

namespace veln::sdk {
namespace {

constexpr std::uint32_t kCoinPageSize = 100;

rpc::proto::veln::ListOwnedObjectsRequest CoinsOf(const types::VelnAddress& sender) {
  rpc::proto::veln::ListOwnedObjectsRequest request;
  request.owner = sender.to_hex();
  request.page_size = kCoinPageSize;
  request.object_type = "Coin";
  return request;
}

error::Error NoGasCoin(const types::VelnAddress& sender, std::size_t excluded) {
  return error::Error::Data{"No available gas coin for address " + sender.to_hex() + " (excluded " +
                            std::to_string(excluded) + " locked coins)"};
}

}  // namespace

runtime::Task<Result<types::TransactionData, error::Error>>
VelnClient::build_transaction_data_excluding(types::VelnAddress sender, types::TransactionKind kind,
                                             const ExcludedCoins& excluded) const {
  std::unique_ptr<rpc::api::client::OwnedObjects> coins = co_await list_owned_objects(CoinsOf(sender));
  std::optional<types::Object> best;
  std::uint64_t best_balance = 0;
  for (;;) {
    std::optional<Result<types::Object, CallStatus>> item = co_await coins->Next();
    if (!item) break;
    if (!item->ok()) co_return Err(error::Error::Data{rpc::transport::StatusText(item->error())});
    const types::Object& coin = item->value();
    if (!excluded.empty() && excluded.contains(coin->id())) continue;
    // An object that is not readable as a coin counts as an empty one.
    const std::uint64_t balance = coin.as_coin().value_or(0);
    if (!best || balance > best_balance) {
      best = coin;
      best_balance = balance;
    }
  }
  if (!best) co_return Err(NoGasCoin(sender, excluded.size()));
  co_return types::TransactionData::create(std::move(kind), sender,
                                           {(*best)->compute_object_reference()});
}

}  // namespace veln::sdk
