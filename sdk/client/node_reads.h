// The single reads of the node that only the Python client's queries make: the chain's name, an
// object at a version, checkpoints, a transaction look-up and an address's balance. Each holds the
// write side of the client's node lock (sdk/client/veln_client.h) for its one call and fails with
// the call's status, unchanged, or with the NotFound status it names.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"
#include "rpc/api/client.h"
#include "rpc/transport/call_status.h"
#include "runtime/task.h"
#include "sdk/client/transaction_query_result.h"
#include "sdk/client/veln_client.h"
#include "types/base/address.h"
#include "types/checkpoints/certified_checkpoint.h"
#include "types/digests/digest.h"
#include "types/object/object.h"
#include "types/object/object_id.h"

namespace veln::sdk {

// The service information's `chain` (not its chain_id); absent: NotFound "chain not found in
// service info response".
runtime::Task<Result<std::string, CallStatus>> get_chain_name(const VelnClient& client);

// The object at exactly `version`; as VelnClient::get_object otherwise.
runtime::Task<Result<types::Object, CallStatus>> get_object_with_version(
    const VelnClient& client, types::ObjectID id, std::uint64_t version);

// The latest certified checkpoint summary, or the one numbered `sequence_number`. No checkpoint in
// the reply: NotFound "no checkpoint returned".
runtime::Task<Result<types::CertifiedCheckpointSummary, CallStatus>> get_latest_checkpoint(
    const VelnClient& client);
runtime::Task<Result<types::CertifiedCheckpointSummary, CallStatus>> get_checkpoint_summary(
    const VelnClient& client, std::uint64_t sequence_number);

// The executed transaction of `digest` (read mask "digest", "effects", "checkpoint", "timestamp",
// "balance_changes"). No transaction in the reply: NotFound "transaction not found"; one that does
// not convert: Unknown with the conversion's text and the reply's metadata.
runtime::Task<Result<TransactionQueryResult, CallStatus>> get_transaction(
    const VelnClient& client, types::TransactionDigest digest);

// The balance of `owner` in shannons, asked with the owner's 64 bare hex digits. No balance in
// the reply: NotFound "balance not found in response". Takes no lock: the caller holds it.
runtime::Task<Result<std::uint64_t, CallStatus>> get_balance(const rpc::api::client::Client& node,
                                                            types::VelnAddress owner);

}  // namespace veln::sdk
