// VelnClient: the SDK client, the one handle through which every operation of the library reaches
// the full node and the side services. It holds
//   - the node client behind a first-come, first-served read-write lock (runtime/rw_lock.h);
//   - optionally the scoring, admin and faucet clients, each behind its own mutex
//     (sdk/side_services/guarded_client.h); a slot is empty when its URL was not given.
// Copies are cheap and share all four, with their locks and connections; the connections close
// when the last copy (and the last operation holding one) is gone. VelnClientBuilder makes one.
//
// Locks. Every node query below holds the write side from before its request is sent until its
// result is formed, so queries, executions and the checkpoint wait of a submission through one
// client (and its copies) run one at a time, in arrival order. list_owned_objects takes the read
// side only while it creates its stream; the stream pages without any lock. The side-service
// operations hold their service's mutex for the call. Every lock is released on every exit,
// including cancellation of the awaiting task.
//
// Calling. Every operation is a lazy task (runtime/task.h) that borrows the client: await it while
// the client value is alive, as an operation holding its own copy does:
//
//   sdk::VelnClient client = ...;                       // a copy owned by the operation
//   Result<types::Object, CallStatus> object = co_await client.get_object(id);
//   if (!object.ok()) ... object.error().code, .message (gRPC status, passed on unchanged) ...
//
// Node queries fail with the node's or the transport's gRPC status, unchanged, or with a status
// they make themselves (code and text given at each). The transaction and side-service operations
// fail with the SDK error (sdk/error/error.h), whose message() is the text the caller shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "common/result.h"
#include "rpc/api/client.h"
#include "rpc/api/conversions.h"
#include "rpc/api/owned_objects.h"
#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/response.h"
#include "rpc/transport/call_status.h"
#include "runtime/lock_guard.h"
#include "runtime/rw_lock.h"
#include "runtime/task.h"
#include "runtime/timer.h"
#include "sdk/client/simulation_result.h"
#include "sdk/error/error.h"
#include "sdk/keypair/keypair.h"
#include "sdk/side_services/admin_client.h"
#include "sdk/side_services/faucet_client.h"
#include "sdk/side_services/guarded_client.h"
#include "sdk/side_services/scoring_client.h"
#include "types/effects/transaction_effects.h"
#include "types/object/object.h"
#include "types/object/object_id.h"
#include "types/system_state/system_state.h"
#include "types/tensor/tensor.h"
#include "types/transaction/signed_transaction.h"
#include "types/transaction/transaction_data.h"
#include "types/transaction/transaction_kind.h"

namespace veln::sdk {

using rpc::transport::CallStatus;

// How long a submission waits for the checkpoint that lists it, counted from the execution
// response.
inline constexpr std::chrono::seconds kCheckpointTimeout{30};

// A hashed set of object IDs: the coins a submission no longer offers as gas.
struct ObjectIdHash {
  std::size_t operator()(const types::ObjectID& id) const;
};
using ExcludedCoins = std::unordered_set<types::ObjectID, ObjectIdHash>;

// Why a transaction the caller built ended without effects: its kind has no message form (a data
// submission whose distance score is not one value), so nothing was sent; or the node call's status.
using RawExecutionFailure = std::variant<types::TensorError, CallStatus>;

// What a client is made of. The builder fills it; tests may fill it over a scripted transport.
struct VelnClientParts {
  rpc::api::client::Client node;
  side_services::ClientSlot<faucet::FaucetClient> faucet;
  side_services::ClientSlot<scoring::ScoringClient> scoring;
  side_services::ClientSlot<admin::AdminClient> admin;
  runtime::Clock::duration checkpoint_timeout = kCheckpointTimeout;
};

class VelnClient {
 public:
  explicit VelnClient(VelnClientParts parts);

  // ---- Node queries (write side of the node lock) ------------------------------------------

  // The object, latest version. No object in the reply: NotFound "no object returned"; an object
  // that does not convert: Unknown with the conversion error's text.
  runtime::Task<Result<types::Object, CallStatus>> get_object(types::ObjectID id) const;

  // "/veln.rpc.StateService/ListTargets" with the caller's request unchanged; the reply message as
  // it came (targets and next_page_token), its metadata dropped.
  runtime::Task<Result<rpc::proto::veln::ListTargetsResponse, CallStatus>> list_targets(
      rpc::proto::veln::ListTargetsRequest request) const;

  // The node's server version text ("veln-node/0.1.8"). None in the reply: NotFound
  // "server_version not found in service info response".
  runtime::Task<Result<std::string, CallStatus>> get_server_version() const;

  // The system state of the latest epoch (read mask "system_state", "epoch"). NotFound "epoch not
  // found in get system state response" / "system_state not found in get system state response"
  // for the missing parts; Internal "system_state could not be converted to domain type: {}" when
  // it does not convert.
  runtime::Task<Result<types::SystemState, CallStatus>> get_latest_system_state() const;

  // The protocol attribute "model_architecture_version" of the latest epoch (read mask "epoch",
  // "protocol_config"), an unsigned decimal with an optional "+". NotFound "protocol config not
  // found" when the epoch or its configuration is missing; NotFound "model_architecture_version not
  // found in protocol config" when the attribute is absent or not such a number.
  runtime::Task<Result<std::uint64_t, CallStatus>> get_architecture_version() const;

  // ---- Owned objects (read side, only while the stream is created) -------------------------

  // The objects the request asks for (owner, page size, type filter, optional read mask), as a
  // stream of domain objects or statuses read with `co_await stream->Next()` (nullopt at the end;
  // rpc/api/owned_objects.h). Makes no call before the first read; the stream holds its own copy
  // of the node client and may outlive this client.
  runtime::Task<std::unique_ptr<rpc::api::client::OwnedObjects>> list_owned_objects(
      rpc::proto::veln::ListOwnedObjectsRequest request) const;

  // ---- Transactions ------------------------------------------------------------------------

  // Submits `kind` from `sender`, signed by `signer`, and returns the effects once a checkpoint
  // lists it and its status is Success. Each of at most four attempts takes the sender's
  // largest-balance coin not yet excluded as gas, signs, and executes under the write lock, waiting
  // for the checkpoint. A failure whose text reports an object lock ("already locked",
  // "ObjectLockConflict") excludes the coin it names, logs a WARN line (target "sdk") and tries
  // again at once; on the fourth attempt that failure is returned. Texts of the errors:
  //   "Data error: ..."         coin listing failed, or no coin left (never retried)
  //   "gRPC error: ..."         subscription, execution or checkpoint wait failed, or the
  //                             response does not convert
  //   "Transaction failed: {label} failed: Failure { error: ... }"   effects not Success
  // `label` names the operation in these texts and the log lines ("TransferCoin"). `signer` is
  // borrowed and must outlive the task. When the checkpoint wait times out or its stream fails
  // (the node accepted the transaction), a WARN line carries the transaction digest.
  runtime::Task<Result<types::TransactionEffects, error::Error>> sign_and_execute_with_retry(
      types::TransactionKind kind, const keypair::Keypair& signer, std::string label,
      types::VelnAddress sender) const;

  // The steps of sign_and_execute_with_retry, for callers that need one of them alone.
  //
  // The TransactionData V1 of `kind` from `sender`, paid by the sender's largest coin (listed 100
  // at a time; ties keep the earlier coin) that is not in `excluded`. A failed page: "Data error: "
  // and its status text; no coin: "Data error: No available gas coin for address {64 hex digits}
  // (excluded {n} locked coins)".
  runtime::Task<Result<types::TransactionData, error::Error>> build_transaction_data_excluding(
      types::VelnAddress sender, types::TransactionKind kind, const ExcludedCoins& excluded) const;

  // Signs `data` (before taking any lock), then under the write lock builds the execution request
  // (read mask "effects", "balance_changes", "objects"), executes it, waits for its checkpoint and
  // converts the response; checks the effects after the lock is released. Errors as above.
  runtime::Task<Result<types::TransactionEffects, error::Error>> sign_and_execute(
      types::TransactionData data, const keypair::Keypair& signer, std::string label) const;

  // The object named in a lock-conflict text: the hexadecimal ID after the first "Object (0x", up
  // to the next ",". None when there is no such text or it does not parse.
  static std::optional<types::ObjectID> parse_locked_object_id(std::string_view text);

  // ---- Transactions built by the caller (write side of the node lock) ----------------------

  // Executes a signed transaction as it is: no gas choice, no signing, no checkpoint wait, no
  // retry. The effects are returned whatever their status; a reply that does not convert is the
  // status Unknown with the conversion's text and the reply's metadata.
  runtime::Task<Result<rpc::api::rpc_client::transaction_execution::ExecuteTransactionResult,
                       RawExecutionFailure>>
  execute_transaction(types::SignedTransaction signed_transaction) const;
  // What the node would do with `data`; failures as for execute_transaction.
  runtime::Task<Result<SimulationResult, RawExecutionFailure>> simulate_transaction(
      types::TransactionData data) const;

  // ---- Side services (their own mutexes) ---------------------------------------------------

  // The scoring service's whole ScoreResponse. Without a scoring client: "Service not configured:
  // No scoring_url was provided when creating VelnClient". A failed call: "gRPC error: " and the
  // status in the side-service text form (rpc::transport::ServiceStatusText).
  runtime::Task<Result<scoring::ScoreResponse, error::Error>> score(
      scoring::ScoreRequest request) const;
  // The scoring service's `healthy` flag; errors as for score.
  runtime::Task<Result<bool, error::Error>> scoring_health() const;
  // The epoch after the advance. Without an admin client: "Service not configured: No admin_url
  // was provided when creating VelnClient"; a failed call as for score.
  runtime::Task<Result<std::uint64_t, error::Error>> advance_epoch() const;

  // ---- Parts ---------------------------------------------------------------------------------

  // The node client for one call under the write side of the node lock, which the lease holds
  // until it is dropped. Operations that call the node themselves go through it.
  struct NodeLease {
    runtime::LockGuard guard;
    rpc::api::client::Client node;
  };
  runtime::Task<NodeLease> lease_node() const;

  // The side-service slots; empty when the service's URL was not given.
  const side_services::ClientSlot<faucet::FaucetClient>& faucet() const { return faucet_; }
  const side_services::ClientSlot<scoring::ScoringClient>& scoring() const { return scoring_; }
  const side_services::ClientSlot<admin::AdminClient>& admin() const { return admin_; }

  runtime::Clock::duration checkpoint_timeout() const { return checkpoint_timeout_; }

 private:
  struct LockedNode {
    explicit LockedNode(rpc::api::client::Client client_in) : client(std::move(client_in)) {}
    runtime::RwLock lock;
    rpc::api::client::Client client;  // read or copied only under `lock`
  };

  std::shared_ptr<LockedNode> node_;
  side_services::ClientSlot<faucet::FaucetClient> faucet_;
  side_services::ClientSlot<scoring::ScoringClient> scoring_;
  side_services::ClientSlot<admin::AdminClient> admin_;
  runtime::Clock::duration checkpoint_timeout_;
};

}  // namespace veln::sdk
