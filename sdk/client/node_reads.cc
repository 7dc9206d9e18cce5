/*
 * Reads one item from the node per call, as free coroutines beside the client's own methods. Those
 * that take a VelnClient await a lease first and keep it until their result is formed; get_balance
 * takes the node itself, so it can run under a lease its caller already has. Object and checkpoint
 * reads delegate to the node's internal calls, while the rest go through a service stub, pass on a
 * failed status and turn an absent field into NotFound.
 */
#include "sdk/client/node_reads.h"

#include <optional>
#include <utility>

#include "rpc/api/error.h"
#include "rpc/proto/veln/request.h"
#include "rpc/utils/fields/field_mask_util.h"

namespace veln::sdk {
namespace {

CallStatus NotFound(const char* message) {
  return CallStatus{.code = rpc::transport::StatusCode::kNotFound, .message = message};
}

}  // namespace

runtime::Task<Result<std::string, CallStatus>> get_chain_name(const VelnClient& client) {
  VelnClient::NodeLease lease = co_await client.lease_node();
  rpc::proto::services::LedgerServiceClient stub = lease.node.ledger_client();
  auto reply = co_await stub.get_service_info(rpc::proto::veln::GetServiceInfoRequest{});
  if (!reply.ok()) co_return Err(std::move(reply).error());
  std::optional<std::string>& chain = reply.value().message.chain;
  if (!chain) co_return Err(NotFound("chain not found in service info response"));
  co_return std::move(*chain);
}

runtime::Task<Result<types::Object, CallStatus>> get_object_with_version(
    const VelnClient& client, types::ObjectID id, std::uint64_t version) {
  VelnClient::NodeLease lease = co_await client.lease_node();
  // Awaited here rather than handed back as a task: a task is lazy and would otherwise run after
  // the lease was gone.
  co_return co_await lease.node.get_object_internal(id, version);
}

runtime::Task<Result<types::CertifiedCheckpointSummary, CallStatus>> get_latest_checkpoint(
    const VelnClient& client) {
  VelnClient::NodeLease lease = co_await client.lease_node();
  // An empty sequence number selects the latest checkpoint.
  co_return co_await lease.node.get_checkpoint_internal(std::nullopt);
}

runtime::Task<Result<types::CertifiedCheckpointSummary, CallStatus>> get_checkpoint_summary(
    const VelnClient& client, std::uint64_t sequence_number) {
  VelnClient::NodeLease lease = co_await client.lease_node();
  // The number is passed on as a present value, so 0 asks for checkpoint 0 and not for the latest.
  co_return co_await lease.node.get_checkpoint_internal(sequence_number);
}

runtime::Task<Result<TransactionQueryResult, CallStatus>> get_transaction(
    const VelnClient& client, types::TransactionDigest digest) {
  VelnClient::NodeLease lease = co_await client.lease_node();
  auto request = rpc::proto::veln::GetTransactionRequest{}
                     .WithDigest(digest.to_base58())
                     .WithReadMask(rpc::utils::FieldMaskUtil::from_str(
                         "digest,effects,checkpoint,timestamp,balance_changes"));
  rpc::proto::services::LedgerServiceClient stub = lease.node.ledger_client();
  auto reply = co_await stub.get_transaction(std::move(request));
  if (!reply.ok()) co_return Err(std::move(reply).error());
  // Refers into the reply, which must therefore stay in place until the conversion below is done.
  const std::optional<rpc::proto::veln::ExecutedTransaction>& transaction =
      reply.value().message.transaction;
  if (!transaction) co_return Err(NotFound("transaction not found"));
  auto converted = transaction_query_result_try_from_proto(*transaction);
  if (!converted.ok()) {
    // Only the metadata is moved out of the reply; the error text comes from the conversion
    // result, which is separate from it.
    co_return Err(rpc::api::status_from_error_with_metadata(
        converted.error().to_string(), std::move(reply.value().metadata)));
  }
  co_return std::move(converted).value();
}

// The task keeps a reference to the node, so the node must outlive the await; the owner is copied
// in.
runtime::Task<Result<std::uint64_t, CallStatus>> get_balance(const rpc::api::client::Client& node,
                                                            types::VelnAddress owner) {
  rpc::proto::veln::GetBalanceRequest request;
  request.owner = owner.to_hex();
  rpc::proto::services::StateServiceClient stub = node.state_client();
  auto reply = co_await stub.get_balance(std::move(request));
  if (!reply.ok()) co_return Err(std::move(reply).error());
  const std::optional<std::uint64_t> balance = reply.value().message.balance;
  // Tests presence, not amount: a reported balance of 0 is returned as 0.
  if (!balance) co_return Err(NotFound("balance not found in response"));
  co_return *balance;
}

}  // namespace veln::sdk
