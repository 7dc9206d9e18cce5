/*
 * Both clients share one way of choosing a coin and wording a failure. An entry point gets a coin
 * listing or an object from the client it is given; CoinListing builds the request, and
 * LargestCoin or FirstCoin reads the resulting stream, while a fetched object goes through
 * ReferenceOf. A failed call on any of these paths is turned into text by StatusError.
 */
#include "python/lookups/object_lookup.h"

#include <memory>
#include <optional>
#include <utility>

#include "rpc/transport/status_text.h"

namespace veln::py {
namespace {

// Only the text is kept, so a caller of the look-ups can no longer branch on the status itself.
LookupError StatusError(const rpc::transport::CallStatus& status) {
  return LookupError{rpc::transport::StatusText(status)};
}

// The best coin so far, kept as a reference and a balance so that the object it came from need not
// outlive its turn in the loop.
struct Candidate {
  types::ObjectRef reference;
  std::uint64_t balance;
};

}  // namespace

rpc::proto::veln::ListOwnedObjectsRequest CoinListing(const types::VelnAddress& owner,
                                                      std::uint32_t page_size) {
  rpc::proto::veln::ListOwnedObjectsRequest request;
  request.owner = owner.to_hex();
  request.page_size = page_size;
  request.object_type = "Coin";
  return request;
}

runtime::Task<Result<types::ObjectRef, LookupError>> LargestCoin(
    rpc::api::client::OwnedObjects& coins, const types::VelnAddress& owner) {
  // Starts empty rather than at balance 0, so an owner whose coins all count as 0 still gets the
  // first one. With balances 5, 9, 9 the second coin is returned: 9 > 5 replaces the first, 9 > 9
  // does not replace the second.
  std::optional<Candidate> best;
  for (;;) {
    auto item = co_await coins.Next();
    // An empty item is the end of the listing, while an item holding a status is a failure. The
    // end has to be tested first, because the next line dereferences the item.
    if (!item) break;
    // A failure discards any candidate already found: the unread rest could hold a larger coin.
    if (!item->ok()) co_return Err(StatusError(item->error()));
    const types::Object& object = item->value();
    const std::uint64_t balance = object.as_coin().value_or(0);
    if (!best || balance > best->balance) {
      // `object` refers into `item`, which is gone after this pass, so the reference is computed
      // here, and only for a coin that takes the lead.
      best = Candidate{object->compute_object_reference(), balance};
    }
  }
  if (!best) co_return Err(LookupError{"No coin found for " + owner.to_hex()});
  co_return best->reference;
}

runtime::Task<Result<types::ObjectRef, LookupError>> FirstCoin(
    rpc::api::client::OwnedObjects& coins, const types::VelnAddress& owner) {
  auto item = co_await coins.Next();
  if (!item) co_return Err(LookupError{"No bond coin found for address " + owner.to_hex()});
  if (!item->ok()) co_return Err(StatusError(item->error()));
  co_return item->value()->compute_object_reference();
}

Result<types::ObjectRef, LookupError> ReferenceOf(
    const Result<types::Object, rpc::transport::CallStatus>& fetched) {
  if (!fetched.ok()) return Err(StatusError(fetched.error()));
  return fetched.value()->compute_object_reference();
}

runtime::Task<Result<types::ObjectRef, LookupError>> auto_fetch_coin(
    const rpc::api::client::Client& node, types::VelnAddress owner) {
  // This frame owns both the listing and `owner`, which LargestCoin takes by reference. Awaiting
  // it here, instead of handing its task back, keeps both alive until it finishes.
  std::unique_ptr<rpc::api::client::OwnedObjects> coins =
      node.list_owned_objects(CoinListing(owner, kCoinPageSize));
  co_return co_await LargestCoin(*coins, owner);
}

runtime::Task<Result<types::ObjectRef, LookupError>> fetch_bond_coin(
    const rpc::api::client::Client& node, types::VelnAddress owner) {
  // Only the first item is ever read, so a larger page would fetch coins for nothing.
  std::unique_ptr<rpc::api::client::OwnedObjects> coins =
      node.list_owned_objects(CoinListing(owner, kBondCoinPageSize));
  co_return co_await FirstCoin(*coins, owner);
}

runtime::Task<Result<types::ObjectRef, LookupError>> auto_fetch_object_ref(
    const rpc::api::client::Client& node, types::ObjectID object_id) {
  const Result<types::Object, rpc::transport::CallStatus> fetched =
      co_await node.get_object_internal(object_id, std::nullopt);
  co_return ReferenceOf(fetched);
}

runtime::Task<Result<types::ObjectRef, LookupError>> auto_fetch_coin(
    const sdk::VelnClient& client, types::VelnAddress owner) {
  // Unlike the bare node client, the SDK client hands over the listing through a task, hence this
  // extra await before reading starts.
  std::unique_ptr<rpc::api::client::OwnedObjects> coins =
      co_await client.list_owned_objects(CoinListing(owner, kCoinPageSize));
  co_return co_await LargestCoin(*coins, owner);
}

runtime::Task<Result<types::ObjectRef, LookupError>> fetch_bond_coin(
    const sdk::VelnClient& client, types::VelnAddress owner) {
  std::unique_ptr<rpc::api::client::OwnedObjects> coins =
      co_await client.list_owned_objects(CoinListing(owner, kBondCoinPageSize));
  co_return co_await FirstCoin(*coins, owner);
}

runtime::Task<Result<types::ObjectRef, LookupError>> auto_fetch_object_ref(
    const sdk::VelnClient& client, types::ObjectID object_id) {
  const Result<types::Object, rpc::transport::CallStatus> fetched =
      co_await client.get_object(object_id);
  co_return ReferenceOf(fetched);
}

}  // namespace veln::py
