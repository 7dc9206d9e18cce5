// The look-ups a transaction operation makes before it signs: the owner's largest coin (the coin
// spent or staked), the first coin the node lists (the bond coin of a data submission), and the
// current reference of an object. They read the node client's owned-object listing (rpc/api) and a
// fetched object, over a bare node client (locks are then the caller's business) or over the SDK
// client, which takes its node lock as its queries do. A failure is a LookupError whose text the
// operation raises as a RuntimeError (forms/errors.h: to_py_err).
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"
#include "rpc/api/client.h"
#include "rpc/api/owned_objects.h"
#include "rpc/proto/veln/request.h"
#include "runtime/task.h"
#include "sdk/client/veln_client.h"
#include "types/base/address.h"
#include "types/object/object.h"
#include "types/object/object_id.h"

namespace veln::py {

struct LookupError {
  std::string text;  // a status text (rpc/transport/status_text.h) or a "No ... found" text
  const std::string& message() const { return text; }
};

inline constexpr std::uint32_t kCoinPageSize = 100;
inline constexpr std::uint32_t kBondCoinPageSize = 1;

// The owner's coins, `page_size` per page; no page token and no read mask, so the listing's
// default mask applies.
rpc::proto::veln::ListOwnedObjectsRequest CoinListing(const types::VelnAddress& owner,
                                                      std::uint32_t page_size);

// Reads every item of `coins` and keeps the reference of the largest balance: a strictly larger
// balance replaces the candidate, so the first listed wins a tie, and an object whose balance
// cannot be read counts as 0. The first status item ends the look-up with its text; a listing with
// no object at all fails with "No coin found for {owner's 64 hex digits}".
runtime::Task<Result<types::ObjectRef, LookupError>> LargestCoin(
    rpc::api::client::OwnedObjects& coins, const types::VelnAddress& owner);

// Reads only the first item of `coins`: its reference whatever its balance, its status text, or
// "No bond coin found for address {owner's 64 hex digits}" when the listing is empty.
runtime::Task<Result<types::ObjectRef, LookupError>> FirstCoin(
    rpc::api::client::OwnedObjects& coins, const types::VelnAddress& owner);

// The reference of a fetched object, computed from its contents (its digest is not taken from
// the reply), or the status text of the fetch.
Result<types::ObjectRef, LookupError> ReferenceOf(
    const Result<types::Object, rpc::transport::CallStatus>& fetched);

// The same over a node client, with the listing and page sizes the operations use.
runtime::Task<Result<types::ObjectRef, LookupError>> auto_fetch_coin(
    const rpc::api::client::Client& node, types::VelnAddress owner);
runtime::Task<Result<types::ObjectRef, LookupError>> fetch_bond_coin(
    const rpc::api::client::Client& node, types::VelnAddress owner);
runtime::Task<Result<types::ObjectRef, LookupError>> auto_fetch_object_ref(
    const rpc::api::client::Client& node, types::ObjectID object_id);

// The same over the SDK client, with its locks: the listings take the node lock's read side only
// to copy the node client and page without it; the object fetch holds the write side for its call.
// These are what the transaction operations use.
runtime::Task<Result<types::ObjectRef, LookupError>> auto_fetch_coin(
    const sdk::VelnClient& client, types::VelnAddress owner);
runtime::Task<Result<types::ObjectRef, LookupError>> fetch_bond_coin(
    const sdk::VelnClient& client, types::VelnAddress owner);
runtime::Task<Result<types::ObjectRef, LookupError>> auto_fetch_object_ref(
    const sdk::VelnClient& client, types::ObjectID object_id);

}  // namespace veln::py
