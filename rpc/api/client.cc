/*
 * Getters build a request, await one call on a stub from ledger_client() and pass a failed call's
 * status straight on. The object and checkpoint getters then look for the record in the reply and
 * convert it, turning a missing record or a failed conversion into a status too, so callers handle
 * a single error type. The epoch getter returns the message unconverted, and the listing returns a
 * stream instead of awaiting anything.
 */
#include "rpc/api/client.h"

#include <utility>

#include "rpc/api/conversions.h"
#include "rpc/api/error.h"
#include "rpc/api/read_masks.h"

namespace veln::rpc::api::client {
namespace {

// For a call that succeeded but whose reply lacks the record. Only code and message are set, so
// the reply's metadata is not passed on, unlike after a failed conversion.
CallStatus NothingReturned(const char* message) {
  return CallStatus{.code = Code::kNotFound, .message = message};
}

// Brings a conversion's result into the getters' error type. The metadata is used only on failure,
// where it lets the caller still see what came with the reply.
template <class T>
Result<T, CallStatus> ConvertedOrStatus(Result<T, utils::TryFromProtoError> converted,
                                        transport::Metadata metadata) {
  if (!converted.ok()) {
    return Err(status_from_error_with_metadata(converted.error().message(), std::move(metadata)));
  }
  return std::move(converted).value();
}

}  // namespace

Result<Client, CallStatus> Client::New(std::string_view url) {
  VELN_TRY(rpc_client::Client client, rpc_client::Client::New(url));
  return Client(std::move(client));
}

runtime::Task<Result<veln::types::Object, CallStatus>> Client::get_object_internal(
    veln::types::ObjectID object_id, std::optional<std::uint64_t> version) const {
  proto::veln::GetObjectRequest request = proto::veln::GetObjectRequest::New(object_id.bytes());
  request.version = version;
  request.read_mask = ObjectReadMask();
  // The stub is a local of the coroutine, so it lives across the await below.
  proto::services::LedgerServiceClient stub = ledger_client();
  VELN_CO_TRY(auto reply, co_await stub.get_object(std::move(request)));
  // Refers into `reply`, so it is valid only while that local is. Moving the metadata out further
  // down leaves the message untouched.
  const std::optional<proto::veln::Object>& object = reply.message.object;
  if (!object) co_return Err(NothingReturned("no object returned"));
  co_return ConvertedOrStatus(object_try_from_proto(*object), std::move(reply.metadata));
}

runtime::Task<Result<veln::types::CertifiedCheckpointSummary, CallStatus>>
Client::get_checkpoint_internal(std::optional<std::uint64_t> sequence_number) const {
  proto::veln::GetCheckpointRequest request =
      proto::veln::GetCheckpointRequest{}.WithReadMask(CheckpointReadMask());
  // Left unset when no number is given, which is how the latest checkpoint is asked for.
  if (sequence_number) request.checkpoint_id = *sequence_number;
  proto::services::LedgerServiceClient stub = ledger_client();
  VELN_CO_TRY(auto reply, co_await stub.get_checkpoint(std::move(request)));
  const std::optional<proto::veln::Checkpoint>& checkpoint = reply.message.checkpoint;
  if (!checkpoint) co_return Err(NothingReturned("no checkpoint returned"));
  co_return ConvertedOrStatus(certified_checkpoint_summary_try_from_proto(*checkpoint),
                              std::move(reply.metadata));
}

runtime::Task<Result<proto::veln::GetEpochResponse, CallStatus>> Client::get_epoch(
    std::optional<std::uint64_t> epoch) const {
  proto::veln::GetEpochRequest request;
  request.epoch = epoch;
  // The request is moved into WithReadMask, so the result has to be assigned back before it is
  // used again; the epoch is set beforehand and travels with it.
  request = std::move(request).WithReadMask(EpochReadMask());
  proto::services::LedgerServiceClient stub = ledger_client();
  VELN_CO_TRY(auto reply, co_await stub.get_epoch(std::move(request)));
  // Only the message is returned; the reply's metadata ends here.
  co_return std::move(reply.message);
}

std::unique_ptr<OwnedObjects> Client::list_owned_objects(
    proto::veln::ListOwnedObjectsRequest request) const {
  return std::make_unique<OwnedObjects>(rpc_client::lists::list_owned_objects(*this, std::move(request)));
}

}  // namespace veln::rpc::api::client
