// The objects an address owns as the node lists them, one page per call of
// "/veln.rpc.StateService/ListOwnedObjects", read one object at a time. The next page is fetched
// only once every object of the previous one has been read, with the previous reply's page token.
//
// The stream ends after the last object of a page that came without a next-page token, or at once
// on an empty page (even one that came with a token). A failed page call is read as one status,
// the last item; the stream ends on the read after it. Dropping the stream cancels a page call in
// flight.
#pragma once

#include <deque>
#include <optional>

#include "common/result.h"
#include "rpc/api/rpc_client.h"
#include "rpc/proto/services/node_stub.h"
#include "rpc/proto/veln/object.h"
#include "rpc/proto/veln/request.h"
#include "runtime/task.h"

namespace veln::rpc::api::rpc_client::lists {

class OwnedObjectPages {
 public:
  // Pages over `client` (a copy of the caller's, so the stream outlives it). A request without a
  // read mask asks for every field of an object; a mask the request has, even an empty one, is
  // sent unchanged. The request's own page token is where the first page starts.
  OwnedObjectPages(Client client, proto::veln::ListOwnedObjectsRequest request);

  // The next object or the status of a failed page; std::nullopt once the stream has ended.
  runtime::Task<std::optional<Result<proto::veln::Object, CallStatus>>> Next();

 private:
  // Stores what a successful page says about the next one and keeps its objects to be read.
  void TakePage(proto::veln::ListOwnedObjectsResponse page);
  // After a failed page: nothing more is fetched.
  void Stop();
  std::optional<Result<proto::veln::Object, CallStatus>> TakePending();

  Client client_;
  proto::services::Request<proto::veln::ListOwnedObjectsRequest> request_;
  std::deque<proto::veln::Object> pending_;
  bool more_pages_ = true;
};

// Creates the stream without any I/O.
OwnedObjectPages list_owned_objects(const Client& client,
                                    proto::veln::ListOwnedObjectsRequest request);

}  // namespace veln::rpc::api::rpc_client::lists
