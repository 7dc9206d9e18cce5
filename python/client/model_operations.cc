// The model methods: commit and reveal, commit and reveal of an update, commission rate,
// deactivation and reports. Manifests, commitments, keys and tensors were computed on the caller's
// thread (converters/model_submission.h); only commit_model needs the node before it signs, for
// the architecture version and, when no stake was given, the minimum model stake.
#include <cstdint>
#include <utility>
#include <variant>

#include "python/client/method_rows.h"
#include "python/client/transaction_frame.h"
#include "python/converters/transaction_arguments.h"
#include "python/kit/method.h"

namespace veln::py {
namespace {

namespace kind = types::kind;
using types::TransactionKind;

// The stake given, or the network's minimum model stake. A given stake below the minimum is sent
// as it is; the node decides.
Awaited<std::uint64_t> StakeOf(const sdk::VelnClient& client, std::optional<std::uint64_t> given) {
  if (given) co_return *given;
  auto state = co_await client.get_latest_system_state();
  if (!state.ok()) co_return Err(OperationFailure(state.error()));
  co_return std::get<0>(state.value().value).value.parameters.model_min_stake;
}

Awaited<TransactionKind> CommitModelKind(const sdk::VelnClient& client,
                                         types::VelnAddress /*sender*/,
                                         CommitModelPayload payload) {
  auto version = co_await client.get_architecture_version();
  if (!version.ok()) co_return Err(OperationFailure(version.error()));
  auto stake = co_await StakeOf(client, payload.stake_amount);
  if (!stake.ok()) co_return Err(std::move(stake).error());
  ModelCommitment& commitment = payload.commitment;
  co_return TransactionKind(kind::CommitModel{{std::move(commitment.manifest),
                                               commitment.weights_commitment, version.value(),
                                               commitment.embedding_commitment,
                                               commitment.decryption_key_commitment, stake.value(),
                                               payload.commission_rate}});
}

TransactionKind RevealModelKind(RevealPayload payload) {
  return kind::RevealModel{{payload.model_id, std::move(payload.decryption_key),
                            std::move(payload.embedding)}};
}

TransactionKind CommitModelUpdateKind(CommitModelUpdatePayload payload) {
  ModelCommitment& commitment = payload.commitment;
  return kind::CommitModelUpdate{{payload.model_id, std::move(commitment.manifest),
                                  commitment.weights_commitment, commitment.embedding_commitment,
                                  commitment.decryption_key_commitment}};
}

TransactionKind RevealModelUpdateKind(RevealPayload payload) {
  return kind::RevealModelUpdate{{payload.model_id, std::move(payload.decryption_key),
                                  std::move(payload.embedding)}};
}

TransactionKind SetModelCommissionRateKind(ModelRate rate) {
  return kind::SetModelCommissionRate{rate.model_id, rate.new_rate};
}

TransactionKind DeactivateModelKind(types::ObjectID model_id) {
  return kind::DeactivateModel{model_id};
}

TransactionKind ReportModelKind(types::ObjectID model_id) { return kind::ReportModel{model_id}; }

TransactionKind UndoReportModelKind(types::ObjectID model_id) {
  return kind::UndoReportModel{model_id};
}

const MethodRow kRows[] = {
    {37, Method<"commit_model($self, signer, weights_url, encrypted_weights, decryption_key, "
                "embedding, commission_rate, stake_amount=None)",
                "Commit a model: computes manifest, commitments, signs, and executes.\n"
                "Returns the model_id as a hex string.\n"
                "`stake_amount` is in VELN (e.g. `5.0`). If omitted, uses the network's minimum "
                "model stake.",
                &TransactionMethod<&ReadCommitModel, &CommitModelKind>>()},
    {38, Method<"reveal_model($self, signer, model_id, decryption_key, embedding)",
                "Reveal a model: provides decryption key and embedding, signs, and executes.",
                &TransactionMethod<&ReadReveal, &RevealModelKind>>()},
    {47, Method<"commit_model_update($self, signer, model_id, weights_url, encrypted_weights, "
                "decryption_key, embedding)",
                "Commit a model update: computes manifest and commitments, signs, and executes.",
                &TransactionMethod<&ReadCommitModelUpdate, &CommitModelUpdateKind>>()},
    {48, Method<"reveal_model_update($self, signer, model_id, decryption_key, embedding)",
                "Reveal a model update: provides decryption key and embedding, signs, and "
                "executes.",
                &TransactionMethod<&ReadReveal, &RevealModelUpdateKind>>()},
    {49, Method<"deactivate_model($self, signer, model_id)",
                "Deactivate a model: signs and executes.",
                &TransactionMethod<&ReadObjectId, &DeactivateModelKind>>()},
    {50, Method<"set_model_commission_rate($self, signer, model_id, new_rate)",
                "Set a model's commission rate: signs and executes.",
                &TransactionMethod<&ReadModelRate, &SetModelCommissionRateKind>>()},
    {51, Method<"report_model($self, signer, model_id)", "Report a model: signs and executes.",
                &TransactionMethod<&ReadObjectId, &ReportModelKind>>()},
    {52, Method<"undo_report_model($self, signer, model_id)",
                "Undo a model report: signs and executes.",
                &TransactionMethod<&ReadObjectId, &UndoReportModelKind>>()},
};

}  // namespace

MethodRows ModelOperationRows() { return kRows; }

}  // namespace veln::py
