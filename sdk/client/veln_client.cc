/*
 * Builds the shared state behind the client and hands out access to the node. Exclusive users
 * receive a lease that carries the write lock with it, while owned-object listing only needs the
 * read lock long enough to copy the node client.
 */
#include "sdk/client/veln_client.h"

#include <cstring>
#include <utility>

namespace veln::sdk {

std::size_t ObjectIdHash::operator()(const types::ObjectID& id) const {
  // The IDs are hashes already; their first bytes spread well.
  std::size_t value = 0;
  // Copying the bytes avoids the alignment and aliasing trouble of a pointer cast.
  std::memcpy(&value, id.bytes().data(), sizeof value);
  return value;
}

VelnClient::VelnClient(VelnClientParts parts)
    : node_(std::make_shared<LockedNode>(std::move(parts.node))),
      faucet_(std::move(parts.faucet)),
      scoring_(std::move(parts.scoring)),
      admin_(std::move(parts.admin)),
      checkpoint_timeout_(parts.checkpoint_timeout) {}

runtime::Task<VelnClient::NodeLease> VelnClient::lease_node() const {
  std::shared_ptr<LockedNode> node = node_;
  runtime::LockGuard guard = co_await node->lock.Write();
  co_return NodeLease{std::move(guard), node->client};
}

runtime::Task<std::unique_ptr<rpc::api::client::OwnedObjects>> VelnClient::list_owned_objects(
    rpc::proto::veln::ListOwnedObjectsRequest request) const {
  std::shared_ptr<LockedNode> node = node_;
  runtime::LockGuard guard = co_await node->lock.Read();
  // The stream is made from this copy after the release, so paging through it does not block
  // writers.
  const rpc::api::client::Client copy = node->client;
  guard.Release();
  co_return copy.list_owned_objects(std::move(request));
}

}  // namespace veln::sdk
