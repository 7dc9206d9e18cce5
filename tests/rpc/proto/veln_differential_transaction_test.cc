// Differential tests of the veln.rpc messages against libprotobuf over the independently written
// test-only schema (veln_rpc.proto), one file per group of messages: transactions and manifests.
#include <gtest/gtest.h>

#include "rpc/proto/veln/manifest.h"
#include "rpc/proto/veln/transaction.h"
#include "tests/rpc/proto/differential.h"
#include "veln_rpc.pb.h"

namespace veln::rpc::proto::testing {
namespace {

// Runs the libprotobuf comparison over the transaction messages, the operations and the manifest
// messages. Each line instantiates the helper for one pair of types, a codec struct and the
// generated class of the same name, and passes the shared round count. Nothing flows between the
// lines, so messages can be added or reordered freely. The test covers just the types listed, so a
// new operation needs a line of its own to be compared as a top-level message.
constexpr int kRounds = 150;

// The calls run one after another in a single test, so GoogleTest reports one pass or fail for the
// whole group. A mismatch in any of them that raises a failure marks the entire test as failed.
TEST(VelnDifferential, TransactionsManifests) {
  // The bare veln here is the codec's nested namespace, while ::veln::rpc starts at the global
  // namespace and reaches the generated classes. Dropping the leading :: would make the compiler
  // look for rpc inside the nested namespace.
  ExpectAgreesWithLibprotobuf<veln::Transaction, ::veln::rpc::Transaction>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransactionKind, ::veln::rpc::TransactionKind>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::GenesisTransaction, ::veln::rpc::GenesisTransaction>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ConsensusCommitPrologue, ::veln::rpc::ConsensusCommitPrologue>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::ChangeEpoch, ::veln::rpc::ChangeEpoch>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::AddValidator, ::veln::rpc::AddValidator>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::RemoveValidator, ::veln::rpc::RemoveValidator>(kRounds);
  // Reporting and undoing a report are distinct message types, even where their names differ by
  // one word. Agreement on one says nothing about the other, so both are listed, here and for
  // models, submissions and challenges below.
  ExpectAgreesWithLibprotobuf<veln::ReportValidator, ::veln::rpc::ReportValidator>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::UndoReportValidator, ::veln::rpc::UndoReportValidator>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::UpdateValidatorMetadata, ::veln::rpc::UpdateValidatorMetadata>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::SetCommissionRate, ::veln::rpc::SetCommissionRate>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransferCoin, ::veln::rpc::TransferCoin>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::PayCoins, ::veln::rpc::PayCoins>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransferObjects, ::veln::rpc::TransferObjects>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::AddStake, ::veln::rpc::AddStake>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::WithdrawStake, ::veln::rpc::WithdrawStake>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::CommitModel, ::veln::rpc::CommitModel>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::RevealModel, ::veln::rpc::RevealModel>(kRounds);
  // The update messages are types separate from CommitModel and RevealModel, so they need their
  // own comparisons.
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
  // From here on the types are manifests and metadata, then the executed transaction. Manifest and
  // ManifestV1 are separate messages, as are Metadata and MetadataV1, and each is compared by
  // itself.
  ExpectAgreesWithLibprotobuf<veln::Manifest, ::veln::rpc::Manifest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ManifestV1, ::veln::rpc::ManifestV1>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Metadata, ::veln::rpc::Metadata>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MetadataV1, ::veln::rpc::MetadataV1>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SubmissionManifest, ::veln::rpc::SubmissionManifest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ExecutedTransaction, ::veln::rpc::ExecutedTransaction>(kRounds);
}

}  // namespace
}  // namespace veln::rpc::proto::testing
