// ExecuteAndWaitError: why submitting a signed transaction and waiting for the checkpoint that lists
// it did not succeed. The kinds, in this order (index() gives the position), and their texts:
//
//   RpcFailure              RPC error: {status text}
//   MissingTransaction      Request is missing the required transaction field
//   ConversionFailure       Failed to convert transaction: {conversion error}
//   CheckpointTimeout       Transaction executed but checkpoint wait timed out
//   CheckpointStreamFailure Transaction executed but checkpoint stream had an error: {status text}
//
// The status texts are rpc::transport::StatusText. The last two mean the node accepted and
// executed the transaction; they carry its execution response (message and metadata) for that
// reason.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "rpc/call/call.h"
#include "rpc/proto/veln/response.h"
#include "rpc/transport/call_status.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::api::rpc_client::transaction_execution {

using transport::CallStatus;

// The node's answer to ExecuteTransaction, with its response metadata.
using ExecutionResponse = call::Response<proto::veln::ExecuteTransactionResponse>;

class ExecuteAndWaitError {
 public:
  // The subscription or the execution was refused, or the channel failed.
  struct RpcFailure {
    CallStatus status;
  };
  struct MissingTransaction {};
  // The request's transaction has no digest to wait for.
  struct ConversionFailure {
    utils::TryFromProtoError error;
  };
  struct CheckpointTimeout {
    ExecutionResponse response;
  };
  // The checkpoint stream failed or ended; `status` is how it ended.
  struct CheckpointStreamFailure {
    ExecutionResponse response;
    CallStatus status;
  };

  using Kind = std::variant<RpcFailure, MissingTransaction, ConversionFailure, CheckpointTimeout,
                            CheckpointStreamFailure>;

  template <class K, class = std::enable_if_t<std::is_constructible_v<Kind, K&&>>>
  ExecuteAndWaitError(K&& kind) : kind_(std::forward<K>(kind)) {}  // NOLINT: a kind converts

  const Kind& kind() const { return kind_; }
  std::size_t index() const { return kind_.index(); }
  template <class K>
  const K* get_if() const { return std::get_if<K>(&kind_); }

  // True for the two kinds that mean the transaction was executed.
  bool executed() const {
    return get_if<CheckpointTimeout>() != nullptr || get_if<CheckpointStreamFailure>() != nullptr;
  }

  std::string message() const;

 private:
  Kind kind_;
};

}  // namespace veln::rpc::api::rpc_client::transaction_execution
