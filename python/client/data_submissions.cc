// The data submission against a target, the claim of its rewards, and the reports on
// submissions. The data itself stays with the caller: its manifest was computed on the caller's
// thread (converters/model_submission.h), and the bond is paid from the first coin the node lists
// for the sender, whatever its balance.
#include <utility>

#include "python/client/method_rows.h"
#include "python/client/transaction_frame.h"
#include "python/converters/transaction_arguments.h"
#include "python/kit/method.h"
#include "types/tensor/tensor.h"

namespace veln::py {
namespace {

namespace kind = types::kind;
using types::TransactionKind;

Awaited<TransactionKind> SubmitDataKind(const sdk::VelnClient& client, types::VelnAddress sender,
                                        SubmitDataPayload payload) {
  auto bond = co_await fetch_bond_coin(client, sender);
  if (!bond.ok()) co_return Err(OperationFailure(bond.error()));
  co_return TransactionKind(kind::SubmitData{{payload.target_id, std::move(payload.data_manifest),
                                              payload.model_id, std::move(payload.embedding),
                                              types::VelnTensor::scalar(payload.distance_score),
                                              std::move(payload.loss_score), bond.value()}});
}

TransactionKind ClaimRewardsKind(types::ObjectID target_id) {
  return kind::ClaimRewards{{target_id}};
}

TransactionKind ReportSubmissionKind(types::ObjectID target_id) {
  return kind::ReportSubmission{target_id};
}

TransactionKind UndoReportSubmissionKind(types::ObjectID target_id) {
  return kind::UndoReportSubmission{target_id};
}

const MethodRow kRows[] = {
    {39, Method<"submit_data($self, signer, target_id, data, data_url, model_id, embedding, "
                "distance_score, loss_score)",
                "Submit data: computes commitment/checksum/size from data bytes,\n"
                "auto-selects a bond coin, signs, and executes.",
                &TransactionMethod<&ReadSubmitData, &SubmitDataKind>>()},
    {40, Method<"claim_rewards($self, signer, target_id)",
                "Claim rewards: signs and executes a ClaimRewards transaction.",
                &TransactionMethod<&ReadObjectId, &ClaimRewardsKind>>()},
    {53, Method<"report_submission($self, signer, target_id)",
                "Report a submission: signs and executes.",
                &TransactionMethod<&ReadObjectId, &ReportSubmissionKind>>()},
    {54, Method<"undo_report_submission($self, signer, target_id)",
                "Undo a submission report: signs and executes.",
                &TransactionMethod<&ReadObjectId, &UndoReportSubmissionKind>>()},
};

}  // namespace

MethodRows DataSubmissionRows() { return kRows; }

}  // namespace veln::py
