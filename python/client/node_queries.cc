// The node queries: each reads one item from the full node in one call under the node client's
// write lock. Text arguments (address, object ID, digest) are parsed by the operation, before it
// takes the lock, so their errors raise at the await.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "python/client/awaitable.h"
#include "python/client/client_state.h"
#include "python/client/error_table.h"
#include "python/client/method_rows.h"
#include "python/forms/object_result.h"
#include "python/forms/result.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/records/query_records.h"
#include "rpc/api/error.h"
#include "sdk/client/node_reads.h"
#include "sdk/error/error.h"
#include "types/base/address.h"
#include "types/digests/digest.h"
#include "types/object/object_id.h"

namespace veln::py {
namespace {

using rpc::transport::CallStatus;

// The version of the node's API this client speaks.
constexpr std::string_view kClientApiVersion = "0.1.8";

template <class T, class E>
Result<T, PyError> OrFailure(Result<T, E> result) {
  if (!result.ok()) return Err(OperationFailure(result.error()));
  return std::move(result).value();
}

Result<WorkerRef, PyError> ObjectResult(const Result<types::Object, CallStatus>& object) {
  if (!object.ok()) return Err(OperationFailure(object.error()));
  return BuildOnWorker([&] { return obj_to_py_with_ref(object.value()); });
}

template <class Record>
Result<WorkerRef, PyError> RecordResult(const Result<Record, CallStatus>& record) {
  if (!record.ok()) return Err(OperationFailure(record.error()));
  return BuildOnWorker([&] { return to_py_obj(record.value()); });
}

// Milliseconds of a protobuf timestamp, in wrapping unsigned arithmetic: the seconds read as
// unsigned, the nanoseconds sign-extended and read as unsigned, divided with truncation.
std::uint64_t Milliseconds(const rpc::proto::Timestamp& timestamp) {
  const auto seconds = static_cast<std::uint64_t>(timestamp.seconds);
  const auto nanos = static_cast<std::uint64_t>(static_cast<std::int64_t>(timestamp.nanos));
  return seconds * 1000 + nanos / 1'000'000;
}

EpochInfoObj EpochInfo(const rpc::proto::veln::Epoch& epoch) {
  EpochInfoObj info;
  info.epoch = epoch.epoch.value_or(0);
  info.first_checkpoint_id = epoch.first_checkpoint.value_or(0);
  info.epoch_start_timestamp_ms = epoch.start ? Milliseconds(*epoch.start) : 0;
  if (epoch.last_checkpoint) {
    EndOfEpochInfoObj end;
    end.last_checkpoint_id = *epoch.last_checkpoint;
    if (epoch.end) end.epoch_end_timestamp_ms = Milliseconds(*epoch.end);
    info.end_of_epoch_info = end;
  }
  return info;
}

// ---- Operations ------------------------------------------------------------------------------

Awaited<std::string> ChainIdentifier(sdk::VelnClient client) {
  auto chain = co_await sdk::get_chain_name(client);
  co_return OrFailure(std::move(chain));
}

Awaited<std::string> ServerVersion(sdk::VelnClient client) {
  auto version = co_await client.get_server_version();
  co_return OrFailure(std::move(version));
}

// The text after the last "/" of the server's version must be this client's API version.
Awaited<NoValue> CheckApiVersion(sdk::VelnClient client) {
  auto version = co_await client.get_server_version();
  if (!version.ok()) {
    const sdk::error::Error error(
        sdk::error::Error::Rpc{rpc::api::RpcError::from(std::move(version).error())});
    co_return Err(OperationFailure(error));
  }
  const std::string& server = version.value();
  const std::size_t slash = server.rfind('/');
  const std::string_view api =
      slash == std::string::npos ? std::string_view(server) : std::string_view(server).substr(slash + 1);
  if (api == kClientApiVersion) co_return NoValue{};
  const sdk::error::Error mismatch(
      sdk::error::Error::ApiVersionMismatch{std::string(kClientApiVersion), server});
  co_return Err(OperationFailure(mismatch));
}

Awaited<std::uint64_t> ProtocolVersion(sdk::VelnClient client) {
  Result<rpc::proto::veln::GetEpochResponse, CallStatus> reply = Err(CallStatus{});
  {
    sdk::VelnClient::NodeLease lease = co_await client.lease_node();
    reply = co_await lease.node.get_epoch(std::nullopt);
  }
  if (!reply.ok()) co_return Err(OperationFailure(reply.error()));
  const auto& epoch = reply.value().epoch;
  if (!epoch || !epoch->protocol_config || !epoch->protocol_config->protocol_version) {
    co_return Err(OperationFailure(
        CallStatus{.code = rpc::transport::StatusCode::kNotFound, .message = "protocol version not found"}));
  }
  co_return *epoch->protocol_config->protocol_version;
}

Awaited<std::uint64_t> ArchitectureVersion(sdk::VelnClient client) {
  auto version = co_await client.get_architecture_version();
  co_return OrFailure(std::move(version));
}

Awaited<WorkerRef> Epoch(sdk::VelnClient client, std::optional<std::uint64_t> number) {
  Result<rpc::proto::veln::GetEpochResponse, CallStatus> reply = Err(CallStatus{});
  {
    sdk::VelnClient::NodeLease lease = co_await client.lease_node();
    reply = co_await lease.node.get_epoch(number);
  }
  if (!reply.ok()) co_return Err(OperationFailure(reply.error()));
  if (!reply.value().epoch) {
    co_return Err(PyError::RuntimeError("get_epoch response missing epoch data"));
  }
  const EpochInfoObj info = EpochInfo(*reply.value().epoch);
  co_return BuildOnWorker([&] { return to_py_obj(info); });
}

Awaited<double> Balance(sdk::VelnClient client, std::string address) {
  auto owner = types::VelnAddress::from_str(address);
  if (!owner.ok()) co_return Err(ArgumentFailure(owner.error()));
  Result<std::uint64_t, CallStatus> balance = Err(CallStatus{});
  {
    sdk::VelnClient::NodeLease lease = co_await client.lease_node();
    balance = co_await sdk::get_balance(lease.node, owner.value());
  }
  if (!balance.ok()) co_return Err(OperationFailure(balance.error()));
  co_return static_cast<double>(balance.value()) / 1'000'000'000.0;
}

Awaited<WorkerRef> Object(sdk::VelnClient client, std::string id_text) {
  auto id = types::ObjectID::from_str(id_text);
  if (!id.ok()) co_return Err(ArgumentFailure(id.error()));
  auto object = co_await client.get_object(id.value());
  co_return ObjectResult(object);
}

Awaited<WorkerRef> ObjectWithVersion(sdk::VelnClient client, std::string id_text,
                                     std::uint64_t version) {
  auto id = types::ObjectID::from_str(id_text);
  if (!id.ok()) co_return Err(ArgumentFailure(id.error()));
  auto object = co_await sdk::get_object_with_version(client, id.value(), version);
  co_return ObjectResult(object);
}

Awaited<WorkerRef> LatestCheckpoint(sdk::VelnClient client) {
  auto checkpoint = co_await sdk::get_latest_checkpoint(client);
  co_return RecordResult(checkpoint);
}

Awaited<WorkerRef> CheckpointSummary(sdk::VelnClient client, std::uint64_t sequence_number) {
  auto checkpoint = co_await sdk::get_checkpoint_summary(client, sequence_number);
  co_return RecordResult(checkpoint);
}

// Only the effects reach Python; the look-up's digest, checkpoint, time and balance changes are
// dropped.
Awaited<WorkerRef> Transaction(sdk::VelnClient client, std::string digest_text) {
  auto digest = types::TransactionDigest::from_str(digest_text);
  if (!digest.ok()) co_return Err(ArgumentFailure(digest.error()));
  auto found = co_await sdk::get_transaction(client, digest.value());
  if (!found.ok()) co_return Err(OperationFailure(found.error()));
  co_return BuildOnWorker([&] { return to_py_obj(found.value().effects); });
}

// ---- Synchronous halves ----------------------------------------------------------------------

const sdk::VelnClient& Sdk(PyObject* self) { return ClientOf(self).sdk; }

PyResult GetChainIdentifier(PyObject* self) { return StartAwaitable(ChainIdentifier(Sdk(self))); }
PyResult GetServerVersion(PyObject* self) { return StartAwaitable(ServerVersion(Sdk(self))); }
PyResult CheckApiVersionBody(PyObject* self) { return StartAwaitable(CheckApiVersion(Sdk(self))); }
PyResult GetProtocolVersion(PyObject* self) { return StartAwaitable(ProtocolVersion(Sdk(self))); }
PyResult GetArchitectureVersion(PyObject* self) {
  return StartAwaitable(ArchitectureVersion(Sdk(self)));
}
PyResult GetLatestCheckpoint(PyObject* self) { return StartAwaitable(LatestCheckpoint(Sdk(self))); }

PyResult GetBalance(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::string_view address, Extract<std::string_view>(args[0]));
  return StartAwaitable(Balance(Sdk(self), std::string(address)));
}

PyResult GetObject(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::string_view id, Extract<std::string_view>(args[0]));
  return StartAwaitable(Object(Sdk(self), std::string(id)));
}

PyResult GetEpoch(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::optional<std::uint64_t> epoch,
           Extract<std::optional<std::uint64_t>>(args[0]));
  return StartAwaitable(Epoch(Sdk(self), epoch));
}

PyResult GetTransaction(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::string_view digest, Extract<std::string_view>(args[0]));
  return StartAwaitable(Transaction(Sdk(self), std::string(digest)));
}

PyResult GetCheckpointSummary(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::uint64_t sequence_number, Extract<std::uint64_t>(args[0]));
  return StartAwaitable(CheckpointSummary(Sdk(self), sequence_number));
}

PyResult GetObjectWithVersion(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::string_view id, Extract<std::string_view>(args[0]));
  VELN_TRY(const std::uint64_t version, Extract<std::uint64_t>(args[1]));
  return StartAwaitable(ObjectWithVersion(Sdk(self), std::string(id), version));
}

const MethodRow kRows[] = {
    {7, Method<"get_chain_identifier($self)",
               "Get the human-readable chain name (e.g. \"testnet\", \"localnet\").",
               &GetChainIdentifier>()},
    {8, Method<"get_server_version($self)", "Get the server version.", &GetServerVersion>()},
    {9, Method<"get_balance($self, address)", "Get the balance (in VELN) for the given address.",
               &GetBalance>()},
    {10, Method<"get_object($self, object_id)",
                "Get an object by its hex ID. Returns a Python object with attribute access.",
                &GetObject>()},
    {11, Method<"get_protocol_version($self)", "Get the current protocol version.",
                &GetProtocolVersion>()},
    {12, Method<"get_architecture_version($self)", "Get the current model architecture version.",
                &GetArchitectureVersion>()},
    {13, Method<"get_epoch($self, epoch=None)",
                "Get epoch info as a Python object. Pass None (or omit) for latest epoch.",
                &GetEpoch>()},
    {16, Method<"get_transaction($self, digest)",
                "Get a transaction's effects by its digest. Returns effects as a Python object.",
                &GetTransaction>()},
    {18, Method<"get_latest_checkpoint($self)", "Get the latest checkpoint summary.",
                &GetLatestCheckpoint>()},
    {19, Method<"get_checkpoint_summary($self, sequence_number)",
                "Get a checkpoint summary by its sequence number.", &GetCheckpointSummary>()},
    {20, Method<"get_object_with_version($self, object_id, version)",
                "Get an object at a specific version.", &GetObjectWithVersion>()},
    {26, Method<"check_api_version($self)",
                "Check that the server's API version matches this client's.",
                &CheckApiVersionBody>()},
};

}  // namespace

MethodRows NodeQueryRows() { return kRows; }

}  // namespace veln::py
