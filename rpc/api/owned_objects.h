// The owned-object listing as domain objects: the node's pages (owned_object_pages.h) with every
// object logged (INFO, target "rpc::api::client", "Getting object (gas) : " and the object's debug
// text) and then converted. An object that does not convert is read as the status Unknown with the
// conversion error's text, and the objects after it still follow; a failed page is passed on as it
// came. The stream may be moved to and read on any thread, by one reader at a time.
#pragma once

#include <optional>

#include "common/result.h"
#include "rpc/api/owned_object_pages.h"
#include "runtime/task.h"
#include "types/object/object.h"

namespace veln::rpc::api::client {

using transport::CallStatus;

class OwnedObjects {
 public:
  explicit OwnedObjects(rpc_client::lists::OwnedObjectPages pages) : pages_(std::move(pages)) {}

  // The next object or status; std::nullopt once the stream has ended.
  runtime::Task<std::optional<Result<veln::types::Object, CallStatus>>> Next();

 private:
  rpc_client::lists::OwnedObjectPages pages_;
};

}  // namespace veln::rpc::api::client
