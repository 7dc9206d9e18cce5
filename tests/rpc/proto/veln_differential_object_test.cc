// Differential tests of the veln.rpc messages against libprotobuf over the independently written
// test-only schema (veln_rpc.proto), one file per group of messages: objects, effects and
// checkpoints.
#include <gtest/gtest.h>

#include "rpc/proto/veln/checkpoint.h"
#include "rpc/proto/veln/object.h"
#include "tests/rpc/proto/differential.h"
#include "veln_rpc.pb.h"

namespace veln::rpc::proto::testing {
namespace {

// Holds the codec's own structs to libprotobuf's behaviour, one message type at a time. Each call
// pairs a struct from the codec headers with the class generated from the test schema and hands
// both to a shared helper template with the same round count. The calls pass no state to one
// another, so their order carries no meaning. The constant has internal linkage, so changing it
// here leaves the sibling files' counts alone.
constexpr int kRounds = 150;

// GoogleTest's fatal assertions return only from the function they stand in, so one raised inside
// a call does not stop the calls after it.
TEST(VelnDifferential, ObjectsEffectsCheckpoints) {
  // The second argument needs its leading ::, because inside veln::rpc::proto a plain veln finds
  // the nested namespace veln::rpc::proto::veln first. The first argument relies on that same
  // lookup.
  ExpectAgreesWithLibprotobuf<veln::Object, ::veln::rpc::Object>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Owner, ::veln::rpc::Owner>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ObjectSet, ::veln::rpc::ObjectSet>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransactionFee, ::veln::rpc::TransactionFee>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TransactionEffects, ::veln::rpc::TransactionEffects>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ExecutionStatus, ::veln::rpc::ExecutionStatus>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ExecutionError, ::veln::rpc::ExecutionError>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ChangedObject, ::veln::rpc::ChangedObject>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::UnchangedSharedObject, ::veln::rpc::UnchangedSharedObject>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::BalanceChange, ::veln::rpc::BalanceChange>(kRounds);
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
  // A committee holds members, and a member holds network metadata. With a call for each level, a
  // mismatch in an inner message can show on its own and not just through the outer one.
  ExpectAgreesWithLibprotobuf<veln::ValidatorCommittee, ::veln::rpc::ValidatorCommittee>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ValidatorCommitteeMember,
                              ::veln::rpc::ValidatorCommitteeMember>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ValidatorNetworkMetadata,
                              ::veln::rpc::ValidatorNetworkMetadata>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Epoch, ::veln::rpc::Epoch>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ProtocolConfig, ::veln::rpc::ProtocolConfig>(kRounds);
}

}  // namespace
}  // namespace veln::rpc::proto::testing
