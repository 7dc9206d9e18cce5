/*
 * Turns a paged listing into a stream that is pulled one object at a time. Next() serves from a
 * queue and calls the node only when the queue is empty. The request is kept between calls and
 * only its page token is replaced, so later pages use the same mask as the first.
 */
#include "rpc/api/owned_object_pages.h"

#include <iterator>
#include <utility>

#include "rpc/api/read_masks.h"

namespace veln::rpc::api::rpc_client::lists {
namespace {

proto::veln::ListOwnedObjectsRequest WithDefaultMask(proto::veln::ListOwnedObjectsRequest request) {
  if (!request.read_mask) request.read_mask = ObjectReadMask();
  return request;
}

}  // namespace

OwnedObjectPages::OwnedObjectPages(Client client, proto::veln::ListOwnedObjectsRequest request)
    : client_(std::move(client)), request_(WithDefaultMask(std::move(request))) {}

runtime::Task<std::optional<Result<proto::veln::Object, CallStatus>>> OwnedObjectPages::Next() {
  // Tested before `more_pages_`, because the last page clears that flag while its objects are
  // still unread.
  if (!pending_.empty()) co_return TakePending();
  if (!more_pages_) co_return std::nullopt;
  proto::services::StateServiceClient stub = client_.state_client();
  auto page = co_await stub.list_owned_objects(request_);
  if (!page.ok()) {
    // Leaves the queue empty and the flag false, so the read after this error returns std::nullopt
    // instead of calling the node again.
    Stop();
    co_return Result<proto::veln::Object, CallStatus>(Err(std::move(page).error()));
  }
  TakePage(std::move(page).value().message);
  if (pending_.empty()) {
    // TakePage sets the flag when the page has a token, so it is cleared here; otherwise a read
    // after the reported end would fetch again.
    more_pages_ = false;
    co_return std::nullopt;
  }
  co_return TakePending();
}

void OwnedObjectPages::TakePage(proto::veln::ListOwnedObjectsResponse page) {
  // If a page brings two objects and a token, the flag stays true, two reads drain the queue and
  // the third sends that token.
  more_pages_ = page.next_page_token.has_value();
  request_.message.page_token = std::move(page.next_page_token);
  pending_.assign(std::make_move_iterator(page.objects.begin()),
                  std::make_move_iterator(page.objects.end()));
}

void OwnedObjectPages::Stop() {
  request_.message.page_token.reset();
  more_pages_ = false;
  pending_.clear();
}

// Requires a non-empty `pending_`, since front() on an empty deque is undefined; Next() checks
// this before both calls.
std::optional<Result<proto::veln::Object, CallStatus>> OwnedObjectPages::TakePending() {
  proto::veln::Object object = std::move(pending_.front());
  pending_.pop_front();
  return Result<proto::veln::Object, CallStatus>(std::move(object));
}

OwnedObjectPages list_owned_objects(const Client& client,
                                    proto::veln::ListOwnedObjectsRequest request) {
  return OwnedObjectPages(client, std::move(request));
}

}  // namespace veln::rpc::api::rpc_client::lists
