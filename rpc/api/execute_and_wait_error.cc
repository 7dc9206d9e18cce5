/*
 * Renders a failed execute-and-wait as one line of text: message() visits the stored variant, and
 * the overload for the kind it holds builds the string. Every alternative needs an overload here,
 * so a kind added to the variant without one stops the build at std::visit.
 */
#include "rpc/api/execute_and_wait_error.h"

#include "rpc/transport/status_text.h"

namespace veln::rpc::api::rpc_client::transaction_execution {
namespace {

struct Text {
  std::string operator()(const ExecuteAndWaitError::RpcFailure& e) const {
    return "RPC error: " + transport::StatusText(e.status);
  }
  std::string operator()(const ExecuteAndWaitError::MissingTransaction&) const {
    return "Request is missing the required transaction field";
  }
  std::string operator()(const ExecuteAndWaitError::ConversionFailure& e) const {
    return "Failed to convert transaction: " + e.error.to_string();
  }
  std::string operator()(const ExecuteAndWaitError::CheckpointTimeout&) const {
    return "Transaction executed but checkpoint wait timed out";
  }
  // The execution response held beside the status is left out of the text; a caller who needs it
  // gets it through get_if().
  std::string operator()(const ExecuteAndWaitError::CheckpointStreamFailure& e) const {
    return "Transaction executed but checkpoint stream had an error: " +
           transport::StatusText(e.status);
  }
};

}  // namespace

std::string ExecuteAndWaitError::message() const { return std::visit(Text{}, kind_); }

}  // namespace veln::rpc::api::rpc_client::transaction_execution
