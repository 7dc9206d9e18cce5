// The full node's reply bodies and the conversions behind them: the protobuf decoder of each reply
// message, then the conversions the client applies to it (the results of execution, simulation and
// transaction look-up, objects, checkpoints, committees, the system state, targets) and the
// google.rpc status of a failed call. No crash; whatever decodes encodes to bytes that decode to
// the same value.
#include "fuzz/fuzz_check.h"
#include "python/records/target_record.h"
#include "rpc/api/conversions.h"
#include "rpc/api/error.h"
#include "rpc/proto/codec.h"
#include "rpc/proto/google_rpc.h"
#include "rpc/proto/veln/response.h"
#include "rpc/types/checkpoint.h"
#include "rpc/utils/into_domain/checkpoint.h"
#include "rpc/utils/into_domain/system_state.h"
#include "sdk/client/simulation_result.h"
#include "sdk/client/transaction_query_result.h"

namespace {

namespace proto = veln::rpc::proto;
namespace pv = veln::rpc::proto::veln;
namespace utils = veln::rpc::utils;

// The converted result is dropped here and in the overloads below: a conversion may refuse a
// decoded message, and only a crash counts against it.
void Convert(const pv::Object& object) {
  (void)veln::rpc::api::client::object_try_from_proto(object);
}

void Convert(const pv::Checkpoint& checkpoint) {
  (void)veln::rpc::api::client::certified_checkpoint_summary_try_from_proto(checkpoint);
}

// The committee passes through two conversions, the second run only when the first succeeds,
// because value() of an error result would abort the process.
void Convert(const pv::Epoch& epoch) {
  if (epoch.committee) {
    auto committee = veln::rpc::types::checkpoint::ValidatorCommittee::try_from(*epoch.committee);
    if (committee.ok()) (void)utils::try_from(std::move(committee).value());
  }
  if (epoch.system_state) (void)utils::try_from(*epoch.system_state);
}

// An absent field is skipped. The overloads for the field types stand above this template because
// ordinary lookup of the inner Convert sees only what is declared before it.
template <class T>
void Convert(const std::optional<T>& field) {
  if (field) Convert(*field);
}

void Convert(const pv::GetObjectResponse& reply) { Convert(reply.object); }
void Convert(const pv::GetTransactionResponse& reply) {
  if (reply.transaction) (void)veln::sdk::transaction_query_result_try_from_proto(*reply.transaction);
}
void Convert(const pv::ExecuteTransactionResponse& reply) {
  (void)veln::rpc::api::rpc_client::transaction_execution::
      execute_transaction_response_try_from_proto(reply);
}
void Convert(const pv::SimulateTransactionResponse& reply) {
  (void)veln::sdk::simulation_result_try_from_proto(reply);
}
void Convert(const pv::GetCheckpointResponse& reply) { Convert(reply.checkpoint); }
void Convert(const pv::SubscribeCheckpointsResponse& reply) { Convert(reply.checkpoint); }
void Convert(const pv::GetEpochResponse& reply) { Convert(reply.epoch); }
void Convert(const pv::ListOwnedObjectsResponse& reply) {
  for (const auto& object : reply.objects) Convert(object);
}
// These replies have no conversion to exercise, but Decode calls Convert for its reply type, so
// the empty overloads are needed for it to compile.
void Convert(const pv::GetBalanceResponse&) {}
void Convert(const pv::GetServiceInfoResponse&) {}
void Convert(const pv::ListTargetsResponse& reply) {
  for (const auto& target : reply.targets) (void)veln::py::proto_target_to_obj(target);
}

template <class Reply>
void Decode(std::span<const std::uint8_t> body) {
  auto reply = proto::Decode<Reply>(body);
  if (!reply.ok()) return;
  // Compared through encodings, so a NaN float equals itself.
  const auto bytes = proto::Encode(*reply);
  // The second encoding is compared with the first, not with body, since protobuf allows several
  // encodings of one message and an accepted body need not match what Encode writes.
  auto again = proto::Decode<Reply>(bytes);
  veln::fuzz::Check(again.ok() && proto::Encode(*again) == bytes,
                    "node reply: what decodes re-encodes to the same value");
  // Conversions run only once the round trip has held, so a broken codec is reported under its own
  // property first.
  Convert(*reply);
}

// Code and message are fixed and the fuzzed bytes become the status details, so the input is spent
// on the part that carries encoded data. Printing the error exercises its formatting too.
void FailedCall(std::span<const std::uint8_t> details) {
  veln::rpc::transport::CallStatus status;
  status.code = veln::rpc::transport::StatusCode::kInvalidArgument;
  status.message = "refused";
  status.details.assign(details.begin(), details.end());
  auto error = veln::rpc::api::RpcError::from(std::move(status));
  (void)error.to_string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The count must match the cases below: a case numbered 12 or more would not be picked from a
  // first byte. Byte 23 gives 23 % 12 = 11, a failed call; empty input gives choice 12 and falls
  // to the default. Changing the count also changes which decoder a saved input reaches.
  auto [choice, rest] = veln::fuzz::Select(data, size, 12);
  switch (choice) {
    case 0: Decode<pv::GetObjectResponse>(rest); break;
    case 1: Decode<pv::GetTransactionResponse>(rest); break;
    case 2: Decode<pv::ExecuteTransactionResponse>(rest); break;
    case 3: Decode<pv::SimulateTransactionResponse>(rest); break;
    case 4: Decode<pv::GetCheckpointResponse>(rest); break;
    case 5: Decode<pv::SubscribeCheckpointsResponse>(rest); break;
    case 6: Decode<pv::GetEpochResponse>(rest); break;
    case 7: Decode<pv::ListOwnedObjectsResponse>(rest); break;
    case 8: Decode<pv::GetBalanceResponse>(rest); break;
    case 9: Decode<pv::GetServiceInfoResponse>(rest); break;
    case 10: Decode<pv::ListTargetsResponse>(rest); break;
    case 11: FailedCall(rest); break;
    default: break;
  }
  return 0;
}
