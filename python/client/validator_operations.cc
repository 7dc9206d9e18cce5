// The validator methods: joining, leaving, next-epoch metadata, the commission rate and reports.
// None needs the node before it signs; the byte strings go into the kind as given.
#include <cstdint>
#include <utility>

#include "python/client/method_rows.h"
#include "python/client/transaction_frame.h"
#include "python/converters/transaction_arguments.h"
#include "python/kit/method.h"

namespace veln::py {
namespace {

namespace kind = types::kind;
using types::TransactionKind;

// The six builders here take only their payload, so the is_invocable test in BuildKind picks its
// plain branch and no client or sender reaches them. A builder given the client and sender
// parameters would silently switch to the branch that awaits it.
TransactionKind AddValidatorKind(types::AddValidatorArgs args) {
  // `args` is this function's own value, so its fields can be moved into the kind instead of
  // copied.
  return kind::AddValidator{std::move(args)};
}

TransactionKind RemoveValidatorKind(types::RemoveValidatorArgs args) {
  return kind::RemoveValidator{std::move(args)};
}

// Row 57 defaults every metadata argument to None. This builder does not look at which ones are
// set and passes the struct on whole.
TransactionKind UpdateValidatorMetadataKind(types::UpdateValidatorMetadataArgs args) {
  return kind::UpdateValidatorMetadata{std::move(args)};
}

// The rate enters the kind without scaling: a payload of 250 gives SetCommissionRate{250}.
TransactionKind SetCommissionRateKind(std::uint64_t new_rate) {
  return kind::SetCommissionRate{new_rate};
}

TransactionKind ReportValidatorKind(types::VelnAddress reportee) {
  return kind::ReportValidator{reportee};
}

// Takes the same payload type as ReportValidatorKind, and both rows read with ReadAddress. Only
// the builder named in the row tells the two apart, so swapping them would still compile.
TransactionKind UndoReportValidatorKind(types::VelnAddress reportee) {
  return kind::UndoReportValidator{reportee};
}

// A row's signature text, reader and builder must agree: the reader's payload has to fit the
// builder's parameter. The submission is labelled with the kind's own name, not the Python method
// name in the row.
const MethodRow kRows[] = {
    {55, Method<"add_validator($self, signer, pubkey_bytes, network_pubkey_bytes, "
                "worker_pubkey_bytes, proof_of_possession, net_address, p2p_address, "
                "primary_address, proxy_address)",
                "Add a validator: signs and executes.",
                &TransactionMethod<&ReadAddValidator, &AddValidatorKind>>()},
    {56, Method<"remove_validator($self, signer, pubkey_bytes)",
                "Remove a validator: signs and executes.",
                &TransactionMethod<&ReadRemoveValidator, &RemoveValidatorKind>>()},
    {57, Method<"update_validator_metadata($self, signer, next_epoch_network_address=None, "
                "next_epoch_p2p_address=None, next_epoch_primary_address=None, "
                "next_epoch_proxy_address=None, next_epoch_protocol_pubkey=None, "
                "next_epoch_worker_pubkey=None, next_epoch_network_pubkey=None, "
                "next_epoch_proof_of_possession=None)",
                "Update validator metadata: signs and executes.",
                &TransactionMethod<&ReadUpdateValidatorMetadata, &UpdateValidatorMetadataKind>>()},
    {58, Method<"set_validator_commission_rate($self, signer, new_rate)",
                "Set validator commission rate: signs and executes.",
                &TransactionMethod<&ReadRate, &SetCommissionRateKind>>()},
    {59, Method<"report_validator($self, signer, reportee)",
                "Report a validator: signs and executes.",
                &TransactionMethod<&ReadAddress, &ReportValidatorKind>>()},
    {60, Method<"undo_report_validator($self, signer, reportee)",
                "Undo a validator report: signs and executes.",
                &TransactionMethod<&ReadAddress, &UndoReportValidatorKind>>()},
};

}  // namespace

MethodRows ValidatorOperationRows() { return kRows; }

}  // namespace veln::py
