// The node client with its typed queries: each getter makes one unary call on the node's ledger
// service and returns a domain record or the call's status; the listing pages through the objects
// an address owns. The getters take no lock; the SDK client serialises them behind its own.
//
//   auto object = co_await client.get_object_internal(id, std::nullopt);
//   if (!object.ok()) ... object.error() is the status (code, message, metadata) ...
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "common/result.h"
#include "rpc/api/owned_objects.h"
#include "rpc/api/rpc_client.h"
#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/response.h"
#include "runtime/task.h"
#include "types/checkpoints/certified_checkpoint.h"
#include "types/object/object.h"
#include "types/object/object_id.h"

namespace veln::rpc::api::client {

using transport::CallStatus;

class Client : public rpc_client::Client {
 public:
  static Result<Client, CallStatus> New(std::string_view url);

  explicit Client(rpc_client::Client client) : rpc_client::Client(std::move(client)) {}

  // The object, latest or at `version`. No object in the reply is NotFound "no object returned";
  // one that does not convert is Unknown with the conversion error's text and the reply's metadata.
  runtime::Task<Result<veln::types::Object, CallStatus>> get_object_internal(
      veln::types::ObjectID object_id, std::optional<std::uint64_t> version) const;

  // The certified summary of a checkpoint, the latest or the one numbered `sequence_number`. No
  // checkpoint in the reply is NotFound "no checkpoint returned"; a failed conversion is reported
  // as for objects.
  runtime::Task<Result<veln::types::CertifiedCheckpointSummary, CallStatus>>
  get_checkpoint_internal(std::optional<std::uint64_t> sequence_number) const;

  // The node's reply for an epoch, the latest or number `epoch`, as it came: the caller judges
  // missing parts. It carries the epoch's number, first and last checkpoints, start and end times
  // and protocol version.
  runtime::Task<Result<proto::veln::GetEpochResponse, CallStatus>> get_epoch(
      std::optional<std::uint64_t> epoch) const;

  // The objects the request asks for, as domain objects, fetched page by page as they are read
  // (owned_objects.h). Makes no call before the first read; the stream pages over its own copy of
  // this client, so it may outlive it.
  std::unique_ptr<OwnedObjects> list_owned_objects(proto::veln::ListOwnedObjectsRequest request) const;
};

}  // namespace veln::rpc::api::client
