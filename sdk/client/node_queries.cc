// The node queries of the SDK client: each holds the write side of the node lock for its call and
// the forming of its result.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rpc/api/error.h"
#include "rpc/utils/fields/field_mask_util.h"
#include "rpc/utils/into_domain/system_state.h"
#include "sdk/client/veln_client.h"

namespace veln::sdk {
namespace {

namespace pv = rpc::proto::veln;
using rpc::api::Code;

CallStatus Status(Code code, std::string message) {
  return CallStatus{.code = code, .message = std::move(message)};
}

// The latest epoch, asking for the given paths of it.
pv::GetEpochRequest LatestEpoch(std::string_view read_mask) {
  return pv::GetEpochRequest{}.WithReadMask(rpc::utils::FieldMaskUtil::from_str(read_mask));
}

// An unsigned decimal with an optional leading "+", nothing else, within 64 bits.
std::optional<std::uint64_t> ParseUnsignedDecimal(std::string_view text) {
  // Drops one sign at most: "+7" goes on as "7", "++7" fails in the digit loop, and a lone "+"
  // fails the empty check below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Turns away "-1", " 7" and "12a" before the conversion, so from_chars sees digits only and
  // overflow is the one failure left to it.
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 18446744073709551615 still fits; one more sets the out-of-range error and gives nullopt
  // instead of a wrapped or clamped number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

runtime::Task<Result<types::Object, CallStatus>> VelnClient::get_object(types::ObjectID id) const {
  // The lease is a local of the coroutine, so it lasts across the awaited call and is released
  // only when the coroutine ends. The other queries here also declare it first, which makes it the
  // last local destroyed, after the stub and the reply.
  NodeLease lease = co_await lease_node();
  // No version is asked for; get_object_with_version makes the same call with one.
  Result<types::Object, CallStatus> object =
      co_await lease.node.get_object_internal(id, std::nullopt);
  co_return object;
}

runtime::Task<Result<pv::ListTargetsResponse, CallStatus>> VelnClient::list_targets(
    pv::ListTargetsRequest request) const {
  NodeLease lease = co_await lease_node();
  rpc::proto::services::StateServiceClient state = lease.node.state_client();
  auto reply = co_await state.list_targets(std::move(request));
  if (!reply.ok()) co_return Err(std::move(reply).error());
  // Hands on the reply's message alone; a failed call has already left above with its own status.
  co_return std::move(reply).value().message;
}

runtime::Task<Result<std::string, CallStatus>> VelnClient::get_server_version() const {
  NodeLease lease = co_await lease_node();
  rpc::proto::services::LedgerServiceClient ledger = lease.node.ledger_client();
  auto reply = co_await ledger.get_service_info(pv::GetServiceInfoRequest{});
  if (!reply.ok()) co_return Err(std::move(reply).error());
  // A reference into the reply, so the string can be moved out below. Only absence is an error: a
  // version that is present but empty is returned as it is.
  std::optional<std::string>& version = reply.value().message.server;
  if (!version) {
    co_return Err(Status(Code::kNotFound, "server_version not found in service info response"));
  }
  co_return std::move(*version);
}

runtime::Task<Result<types::SystemState, CallStatus>> VelnClient::get_latest_system_state() const {
  NodeLease lease = co_await lease_node();
  rpc::proto::services::LedgerServiceClient ledger = lease.node.ledger_client();
  auto reply = co_await ledger.get_epoch(LatestEpoch("system_state,epoch"));
  if (!reply.ok()) co_return Err(std::move(reply).error());
  const std::optional<pv::Epoch>& epoch = reply.value().message.epoch;
  // Tested apart from system_state so that the message tells which level was missing. Both tests
  // must come before the double dereference in the conversion below.
  if (!epoch) {
    co_return Err(Status(Code::kNotFound, "epoch not found in get system state response"));
  }
  if (!epoch->system_state) {
    co_return Err(Status(Code::kNotFound, "system_state not found in get system state response"));
  }
  auto state = rpc::utils::try_from(*epoch->system_state);
  if (!state.ok()) {
    // A state that arrived but does not convert is reported as Internal, which sets it apart from
    // the NotFound of a missing one.
    co_return Err(Status(Code::kInternal,
                         "system_state could not be converted to domain type: " +
                             state.error().message()));
  }
  co_return std::move(state).value();
}

runtime::Task<Result<std::uint64_t, CallStatus>> VelnClient::get_architecture_version() const {
  NodeLease lease = co_await lease_node();
  rpc::proto::services::LedgerServiceClient ledger = lease.node.ledger_client();
  auto reply = co_await ledger.get_epoch(LatestEpoch("epoch,protocol_config"));
  if (!reply.ok()) co_return Err(std::move(reply).error());
  const std::optional<pv::Epoch>& epoch = reply.value().message.epoch;
  // The order matters: protocol_config may be read only once epoch is known to be present.
  if (!epoch || !epoch->protocol_config) {
    co_return Err(Status(Code::kNotFound, "protocol config not found"));
  }
  const auto& attributes = epoch->protocol_config->attributes;
  const auto attribute = attributes.find("model_architecture_version");
  std::optional<std::uint64_t> version;
  // Attribute values are text. "+3" gives 3, while "v3" leaves version empty and so ends in the
  // same NotFound as a missing attribute.
  if (attribute != attributes.end()) version = ParseUnsignedDecimal(attribute->second);
  if (!version) {
    co_return Err(
        Status(Code::kNotFound, "model_architecture_version not found in protocol config"));
  }
  co_return *version;
}

}  // namespace veln::sdk
