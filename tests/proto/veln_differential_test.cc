// Differential tests of every veln.rpc message against libprotobuf over the independently
// written test-only schema (veln_rpc.proto): each table must agree with the schema's descriptor
// (numbers, names, oneofs, presence, types), and random values must encode to libprotobuf's bytes
// and decode both ways to the same value.
#include <gtest/gtest.h>

#include "rpc/proto/veln/checkpoint.h"
#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/response.h"
#include "rpc/proto/veln/system_state.h"
#include "tests/proto/differential.h"
#include "veln_rpc.pb.h"

namespace veln::rpc::proto::testing {
namespace {

// Passed unchanged to each comparison below, so the cost of the test grows with both this number
// and the length of the list: doubling it to 300 doubles the rounds for each message type.
constexpr int kRounds = 150;

// The list is kept by hand. Nothing here walks the schema to find its messages, so a message added
// to veln_rpc.proto is not compared until it gets a line of its own. A fatal assertion inside the
// helper would return from that one call only, and the later types would still be compared.
TEST(VelnDifferential, EveryMessageAgreesWithTheSchema) {
  // The first type is the project's own message and the second is the libprotobuf class for the
  // same message. The leading :: on the second matters: plain veln is looked up from the innermost
  // namespace outward and finds the nested veln of the project's messages before the global one.
  ExpectAgreesWithLibprotobuf<veln::GetServiceInfoRequest, ::veln::rpc::GetServiceInfoRequest>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetEpochRequest, ::veln::rpc::GetEpochRequest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetObjectRequest, ::veln::rpc::GetObjectRequest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetCheckpointRequest, ::veln::rpc::GetCheckpointRequest>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetTransactionRequest, ::veln::rpc::GetTransactionRequest>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetBalanceRequest, ::veln::rpc::GetBalanceRequest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ListOwnedObjectsRequest, ::veln::rpc::ListOwnedObjectsRequest>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::ListTargetsRequest, ::veln::rpc::ListTargetsRequest>(kRounds);
  // The two types are matched only by their position in the template arguments, and no rule of the
  // language makes their names agree. When a line is copied for a new message, both names have to
  // change.
  ExpectAgreesWithLibprotobuf<veln::SubscribeCheckpointsRequest,
                              ::veln::rpc::SubscribeCheckpointsRequest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ExecuteTransactionRequest,
                              ::veln::rpc::ExecuteTransactionRequest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SimulateTransactionRequest,
                              ::veln::rpc::SimulateTransactionRequest>(kRounds);
  // Messages that may also travel as a field of a larger one are listed by themselves too. Each
  // then gets its full 150 rounds, however seldom a random larger message would happen to hold it,
  // and a failure points at the small type instead of at its container.
  ExpectAgreesWithLibprotobuf<veln::Transaction, ::veln::rpc::Transaction>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransactionKind, ::veln::rpc::TransactionKind>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::GenesisTransaction, ::veln::rpc::GenesisTransaction>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ConsensusCommitPrologue, ::veln::rpc::ConsensusCommitPrologue>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::ChangeEpoch, ::veln::rpc::ChangeEpoch>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::AddValidator, ::veln::rpc::AddValidator>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::RemoveValidator, ::veln::rpc::RemoveValidator>(kRounds);
  // Reporting and undoing a report are separate message types, here and for models, submissions
  // and challenges below. Two messages of the same shape still need two lines, because each
  // project type has its own table to compare with its own descriptor.
  ExpectAgreesWithLibprotobuf<veln::ReportValidator, ::veln::rpc::ReportValidator>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::UndoReportValidator, ::veln::rpc::UndoReportValidator>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::UpdateValidatorMetadata, ::veln::rpc::UpdateValidatorMetadata>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::SetCommissionRate, ::veln::rpc::SetCommissionRate>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransferCoin, ::veln::rpc::TransferCoin>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::PayCoins, ::veln::rpc::PayCoins>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransferObjects, ::veln::rpc::TransferObjects>(kRounds);
  // Near names mark different messages: AddStake here and AddStakeToModel further down, or
  // SetCommissionRate above and SetModelCommissionRate below. Agreement of one says nothing about
  // the other.
  ExpectAgreesWithLibprotobuf<veln::AddStake, ::veln::rpc::AddStake>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::WithdrawStake, ::veln::rpc::WithdrawStake>(kRounds);
  // Commit and reveal come in two sets, one for a model and one for a model update, which makes
  // four types with four comparisons.
  ExpectAgreesWithLibprotobuf<veln::CommitModel, ::veln::rpc::CommitModel>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::RevealModel, ::veln::rpc::RevealModel>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::CommitModelUpdate, ::veln::rpc::CommitModelUpdate>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::RevealModelUpdate, ::veln::rpc::RevealModelUpdate>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::AddStakeToModel, ::veln::rpc::AddStakeToModel>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SetModelCommissionRate, ::veln::rpc::SetModelCommissionRate>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::DeactivateModel, ::veln::rpc::DeactivateModel>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ReportModel, ::veln::rpc::ReportModel>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::UndoReportModel, ::veln::rpc::UndoReportModel>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SubmitData, ::veln::rpc::SubmitData>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ClaimRewards, ::veln::rpc::ClaimRewards>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::InitiateChallenge, ::veln::rpc::InitiateChallenge>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ReportSubmission, ::veln::rpc::ReportSubmission>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::UndoReportSubmission, ::veln::rpc::UndoReportSubmission>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::ReportChallenge, ::veln::rpc::ReportChallenge>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::UndoReportChallenge, ::veln::rpc::UndoReportChallenge>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ClaimChallengeBond, ::veln::rpc::ClaimChallengeBond>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ObjectReference, ::veln::rpc::ObjectReference>(kRounds);
  // The unversioned message and its V1 form are distinct types, and the same holds for Metadata. A
  // further version would be a new type and would need its own line next to these.
  ExpectAgreesWithLibprotobuf<veln::Manifest, ::veln::rpc::Manifest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ManifestV1, ::veln::rpc::ManifestV1>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Metadata, ::veln::rpc::Metadata>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MetadataV1, ::veln::rpc::MetadataV1>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SubmissionManifest, ::veln::rpc::SubmissionManifest>(kRounds);
  // From here the list turns from what a client sends to what the chain records: executed
  // transactions, objects, effects and balance changes.
  ExpectAgreesWithLibprotobuf<veln::ExecutedTransaction, ::veln::rpc::ExecutedTransaction>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Object, ::veln::rpc::Object>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Owner, ::veln::rpc::Owner>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ObjectSet, ::veln::rpc::ObjectSet>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransactionFee, ::veln::rpc::TransactionFee>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransactionEffects, ::veln::rpc::TransactionEffects>(kRounds);
  // Status and error are compared apart from the effects, so a wrong field number in either is
  // reported under its own name.
  ExpectAgreesWithLibprotobuf<veln::ExecutionStatus, ::veln::rpc::ExecutionStatus>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ExecutionError, ::veln::rpc::ExecutionError>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ChangedObject, ::veln::rpc::ChangedObject>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::UnchangedSharedObject, ::veln::rpc::UnchangedSharedObject>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::BalanceChange, ::veln::rpc::BalanceChange>(kRounds);
  // The checkpoint types are compared one by one, from the whole checkpoint down to its summary,
  // commitments, contents and signature.
  ExpectAgreesWithLibprotobuf<veln::Checkpoint, ::veln::rpc::Checkpoint>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::CheckpointSummary, ::veln::rpc::CheckpointSummary>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::CheckpointCommitment, ::veln::rpc::CheckpointCommitment>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::EndOfEpochData, ::veln::rpc::EndOfEpochData>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ValidatorAggregatedSignature,
                              ::veln::rpc::ValidatorAggregatedSignature>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::CheckpointContents, ::veln::rpc::CheckpointContents>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::CheckpointedTransactionInfo,
                              ::veln::rpc::CheckpointedTransactionInfo>(kRounds);
  // The committee, its member and the member's network metadata each have a line, so a change to
  // one of them in the schema is checked directly at that level.
  ExpectAgreesWithLibprotobuf<veln::ValidatorCommittee, ::veln::rpc::ValidatorCommittee>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ValidatorCommitteeMember,
                              ::veln::rpc::ValidatorCommitteeMember>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ValidatorNetworkMetadata,
                              ::veln::rpc::ValidatorNetworkMetadata>(kRounds);
  // The epoch and system state group. A field added to one of these messages needs no change here,
  // since the comparison is by type; it must be added to both the schema and the project's table,
  // or the two disagree.
  ExpectAgreesWithLibprotobuf<veln::Epoch, ::veln::rpc::Epoch>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ProtocolConfig, ::veln::rpc::ProtocolConfig>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SystemState, ::veln::rpc::SystemState>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SystemParameters, ::veln::rpc::SystemParameters>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ValidatorSet, ::veln::rpc::ValidatorSet>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Validator, ::veln::rpc::Validator>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::StakingPool, ::veln::rpc::StakingPool>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::PoolTokenExchangeRate, ::veln::rpc::PoolTokenExchangeRate>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::EmissionPool, ::veln::rpc::EmissionPool>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TargetState, ::veln::rpc::TargetState>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ModelRegistry, ::veln::rpc::ModelRegistry>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Model, ::veln::rpc::Model>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::PendingModelUpdate, ::veln::rpc::PendingModelUpdate>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ReporterSet, ::veln::rpc::ReporterSet>(kRounds);
  // The replies to the eleven request types at the top of the list, in a different order. A new
  // call of the service therefore needs two additions, its request above and its response here.
  ExpectAgreesWithLibprotobuf<veln::GetObjectResponse, ::veln::rpc::GetObjectResponse>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetTransactionResponse, ::veln::rpc::GetTransactionResponse>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::ExecuteTransactionResponse,
                              ::veln::rpc::ExecuteTransactionResponse>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SimulateTransactionResponse,
                              ::veln::rpc::SimulateTransactionResponse>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetCheckpointResponse, ::veln::rpc::GetCheckpointResponse>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetEpochResponse, ::veln::rpc::GetEpochResponse>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetBalanceResponse, ::veln::rpc::GetBalanceResponse>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::GetServiceInfoResponse, ::veln::rpc::GetServiceInfoResponse>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::ListOwnedObjectsResponse,
                              ::veln::rpc::ListOwnedObjectsResponse>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ListTargetsResponse, ::veln::rpc::ListTargetsResponse>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SubscribeCheckpointsResponse,
                              ::veln::rpc::SubscribeCheckpointsResponse>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Target, ::veln::rpc::Target>(kRounds);
  // The signature types close the list. The multisig form is spread over several messages, and
  // each is compared separately, down to the public key of a single member.
  ExpectAgreesWithLibprotobuf<veln::UserSignature, ::veln::rpc::UserSignature>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SimpleSignature, ::veln::rpc::SimpleSignature>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MultisigAggregatedSignature,
                              ::veln::rpc::MultisigAggregatedSignature>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MultisigMemberSignature, ::veln::rpc::MultisigMemberSignature>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::MultisigCommittee, ::veln::rpc::MultisigCommittee>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MultisigMember, ::veln::rpc::MultisigMember>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MultisigMemberPublicKey, ::veln::rpc::MultisigMemberPublicKey>(
      kRounds);
}

}  // namespace
}  // namespace veln::rpc::proto::testing
