/*
 * Converts each domain transaction kind to its message and places that message in the oneof of
 * TransactionKind. ToTransactionKindMessage visits the variant, overload resolution picks the
 * KindMessage for the alternative held, and InOneof wraps what it returns. The overloads return a
 * plain message, except the one for SubmitData, which returns a Result because reading its
 * distance score can fail. InOneof therefore has two forms, and both end in KindResult, the single
 * return type that std::visit requires of its visitor.
 */
#include "rpc/utils/into_messages/transaction_kind_to_proto.h"

#include <utility>
#include <variant>

#include "rpc/utils/into_messages/merge.h"
#include "rpc/utils/into_messages/message_forms.h"

namespace veln::rpc::utils {
namespace {

namespace pb = proto::veln;
namespace kind = ::veln::types::kind;
using KindResult = Result<pb::TransactionKind, ::veln::types::TensorError>;

// The objects keep their order, and each goes through ToObjectMessage. A genesis without objects
// gives an empty list.
pb::GenesisTransaction KindMessage(const kind::Genesis& genesis) {
  pb::GenesisTransaction message;
  message.objects.reserve(genesis.value.objects.size());
  for (const auto& object : genesis.value.objects) {
    message.objects.push_back(ToObjectMessage(object));
  }
  return message;
}

// The domain's sub-DAG index and digests have no place in what the node accepts.
pb::ConsensusCommitPrologue KindMessage(const kind::ConsensusCommitPrologueV1& prologue) {
  const auto& p = prologue.value;
  return pb::ConsensusCommitPrologue{.epoch = p.epoch,
                                     .round = p.round,
                                     .sub_dag_index = std::nullopt,
                                     .commit_timestamp = TimestampFromMillis(p.commit_timestamp_ms),
                                     .consensus_commit_digest = std::nullopt,
                                     .additional_state_digest = std::nullopt};
}

pb::ChangeEpoch KindMessage(const kind::ChangeEpoch& change) {
  const auto& c = change.value;
  return pb::ChangeEpoch{.epoch = c.epoch,
                         .epoch_start_timestamp = TimestampFromMillis(c.epoch_start_timestamp_ms),
                         .protocol_version = c.protocol_version.value,
                         .fees = c.fees,
                         .epoch_randomness = c.epoch_randomness};
}

pb::AddValidator KindMessage(const kind::AddValidator& add) {
  return ToAddValidatorMessage(add.value);
}

pb::RemoveValidator KindMessage(const kind::RemoveValidator& remove) {
  return pb::RemoveValidator{.pubkey_bytes = remove.value.pubkey_bytes};
}

// The reportee sits directly in this kind, whereas kinds built around an argument record keep that
// record in `value`. The address is sent as hex text.
pb::ReportValidator KindMessage(const kind::ReportValidator& report) {
  return pb::ReportValidator{.reportee = report.reportee.to_hex()};
}

pb::UndoReportValidator KindMessage(const kind::UndoReportValidator& undo) {
  return pb::UndoReportValidator{.reportee = undo.reportee.to_hex()};
}

pb::UpdateValidatorMetadata KindMessage(const kind::UpdateValidatorMetadata& update) {
  return ToUpdateValidatorMetadataMessage(update.value);
}

pb::SetCommissionRate KindMessage(const kind::SetCommissionRate& set) {
  return pb::SetCommissionRate{.new_rate = set.new_rate};
}

pb::TransferCoin KindMessage(const kind::TransferCoin& transfer) {
  return pb::TransferCoin{.coin = ToObjectReferenceMessage(transfer.coin),
                          .amount = transfer.amount,
                          .recipient = transfer.recipient.to_hex()};
}

// No amounts and an empty list of amounts are the same on the wire.
pb::PayCoins KindMessage(const kind::PayCoins& pay) {
  // Absent amounts become {} here, while a list such as {5, 7} is copied in its order. The three
  // lists are converted independently, so their lengths are passed on as they are.
  return pb::PayCoins{.coins = ToObjectReferenceMessages(pay.coins),
                      .amounts = pay.amounts.value_or(std::vector<std::uint64_t>{}),
                      .recipients = AddressTexts(pay.recipients)};
}

pb::TransferObjects KindMessage(const kind::TransferObjects& transfer) {
  return pb::TransferObjects{.objects = ToObjectReferenceMessages(transfer.objects),
                             .recipient = transfer.recipient.to_hex()};
}

pb::AddStake KindMessage(const kind::AddStake& stake) {
  return pb::AddStake{.address = stake.address.to_hex(),
                      .coin_ref = ToObjectReferenceMessage(stake.coin_ref),
                      .amount = stake.amount};
}

pb::WithdrawStake KindMessage(const kind::WithdrawStake& withdraw) {
  return pb::WithdrawStake{.staked_veln = ToObjectReferenceMessage(withdraw.staked_veln)};
}

// The three commitments travel as raw bytes, unlike IDs and addresses, which other kinds send as
// text.
pb::CommitModel KindMessage(const kind::CommitModel& commit) {
  const auto& c = commit.value;
  return pb::CommitModel{
      .manifest = ToManifestMessage(c.manifest),
      .weights_commitment = CopyBytes(c.weights_commitment.bytes()),
      .architecture_version = c.architecture_version,
      .embedding_commitment = CopyBytes(c.embedding_commitment.bytes()),
      .decryption_key_commitment = CopyBytes(c.decryption_key_commitment.bytes()),
      .stake_amount = c.stake_amount,
      .commission_rate = c.commission_rate};
}

// A first reveal and the reveal of an update carry the same fields.
template <class Message, class Args>
Message RevealMessage(const Args& reveal) {
  // Both message types must declare these three fields in this order, since designated
  // initialisers have to follow declaration order. The caller names Message because it appears
  // only in the return type, while Args is deduced.
  return Message{.model_id = reveal.model_id.to_string(),
                 .decryption_key = CopyBytes(reveal.decryption_key.bytes()),
                 .embedding = reveal.embedding.to_vec()};
}

pb::RevealModel KindMessage(const kind::RevealModel& reveal) {
  return RevealMessage<pb::RevealModel>(reveal.value);
}

// Compared with CommitModel, an update names the model it applies to and carries no architecture
// version, stake amount or commission rate.
pb::CommitModelUpdate KindMessage(const kind::CommitModelUpdate& commit) {
  const auto& c = commit.value;
  return pb::CommitModelUpdate{
      .model_id = c.model_id.to_string(),
      .manifest = ToManifestMessage(c.manifest),
      .weights_commitment = CopyBytes(c.weights_commitment.bytes()),
      .embedding_commitment = CopyBytes(c.embedding_commitment.bytes()),
      .decryption_key_commitment = CopyBytes(c.decryption_key_commitment.bytes())};
}

pb::RevealModelUpdate KindMessage(const kind::RevealModelUpdate& reveal) {
  return RevealMessage<pb::RevealModelUpdate>(reveal.value);
}

pb::AddStakeToModel KindMessage(const kind::AddStakeToModel& stake) {
  return pb::AddStakeToModel{.model_id = stake.model_id.to_string(),
                             .coin_ref = ToObjectReferenceMessage(stake.coin_ref),
                             .amount = stake.amount};
}

pb::SetModelCommissionRate KindMessage(const kind::SetModelCommissionRate& set) {
  return pb::SetModelCommissionRate{.model_id = set.model_id.to_string(), .new_rate = set.new_rate};
}

pb::DeactivateModel KindMessage(const kind::DeactivateModel& deactivate) {
  return pb::DeactivateModel{.model_id = deactivate.model_id.to_string()};
}

pb::ReportModel KindMessage(const kind::ReportModel& report) {
  return pb::ReportModel{.model_id = report.model_id.to_string()};
}

pb::UndoReportModel KindMessage(const kind::UndoReportModel& undo) {
  return pb::UndoReportModel{.model_id = undo.model_id.to_string()};
}

Result<pb::SubmitData, ::veln::types::TensorError> KindMessage(const kind::SubmitData& submit) {
  const auto& s = submit.value;
  // Read before the message is built, so a failure returns at once with the tensor's error. A
  // score tensor holding the single value 0.25 gives 0.25, while one holding two values ends here.
  // The embedding and loss score are sent as lists and need no such step.
  VELN_TRY(const float distance_score, s.distance_score.as_scalar());
  return pb::SubmitData{
      .target_id = s.target_id.to_string(),
      .data_manifest =
          pb::SubmissionManifest{.manifest = ToManifestMessage(s.data_manifest.manifest)},
      .model_id = s.model_id.to_string(),
      .embedding = s.embedding.to_vec(),
      .distance_score = distance_score,
      .bond_coin = ToObjectReferenceMessage(s.bond_coin),
      .loss_score = s.loss_score.to_vec()};
}

pb::ClaimRewards KindMessage(const kind::ClaimRewards& claim) {
  return pb::ClaimRewards{.target_id = claim.value.target_id.to_string()};
}

// The domain kind names no challenger.
pb::ReportSubmission KindMessage(const kind::ReportSubmission& report) {
  return pb::ReportSubmission{.target_id = report.target_id.to_string(),
                              .challenger = std::nullopt};
}

pb::UndoReportSubmission KindMessage(const kind::UndoReportSubmission& undo) {
  return pb::UndoReportSubmission{.target_id = undo.target_id.to_string()};
}

// The type of the member alone selects the oneof alternative, so RevealModel and RevealModelUpdate
// must stay distinct message types although their fields are filled in the same way.
template <class Member>
KindResult InOneof(Member member) {
  return pb::TransactionKind{.kind = std::move(member)};
}

// More specialised than the form above, so overload resolution prefers it whenever KindMessage
// returns a Result.
template <class Member>
KindResult InOneof(Result<Member, ::veln::types::TensorError> member) {
  // The error passes through unchanged, because both Results carry a TensorError.
  if (!member.ok()) return Err(std::move(member).error());
  // The unwrapped value is a plain message, so this call picks the first form and does not
  // recurse.
  return InOneof(std::move(member).value());
}

}  // namespace

KindResult ToTransactionKindMessage(const ::veln::types::TransactionKind& kind) {
  // The generic lambda is instantiated for every alternative, so a kind added to the variant
  // without a matching KindMessage overload stops the build instead of failing at run time.
  return std::visit([](const auto& k) { return InOneof(KindMessage(k)); }, kind.value);
}

}  // namespace veln::rpc::utils
