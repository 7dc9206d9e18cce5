// Differential tests of the veln.rpc messages against libprotobuf over the independently written
// test-only schema (veln_rpc.proto), one file per group of messages: requests and signatures.
#include <gtest/gtest.h>

#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/signature.h"
#include "tests/rpc/proto/differential.h"
#include "veln_rpc.pb.h"

namespace veln::rpc::proto::testing {
namespace {

// Checks that request and signature structs agree with libprotobuf, using one helper call per
// message type and a common round count. Requests come first, followed by the signature messages
// from the outermost to the innermost. That order is for reading only, as no call depends on an
// earlier one. A new message gets a top-level comparison only when a line for it is added here.
constexpr int kRounds = 150;

// Both template arguments of a call must name the same message: the codec struct first, the
// generated class second.
TEST(VelnDifferential, RequestsSignatures) {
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
  ExpectAgreesWithLibprotobuf<veln::SubscribeCheckpointsRequest,
                              ::veln::rpc::SubscribeCheckpointsRequest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ExecuteTransactionRequest,
                              ::veln::rpc::ExecuteTransactionRequest>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SimulateTransactionRequest,
                              ::veln::rpc::SimulateTransactionRequest>(kRounds);
  // UserSignature carries either a SimpleSignature or a MultisigAggregatedSignature, so both
  // alternatives also get calls of their own below.
  ExpectAgreesWithLibprotobuf<veln::UserSignature, ::veln::rpc::UserSignature>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SimpleSignature, ::veln::rpc::SimpleSignature>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MultisigAggregatedSignature,
                              ::veln::rpc::MultisigAggregatedSignature>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MultisigMemberSignature, ::veln::rpc::MultisigMemberSignature>(
      kRounds);
  // The nesting goes on from here: a committee lists members, and a member holds a public key
  // message. Separate calls help to tell which level disagrees.
  ExpectAgreesWithLibprotobuf<veln::MultisigCommittee, ::veln::rpc::MultisigCommittee>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MultisigMember, ::veln::rpc::MultisigMember>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::MultisigMemberPublicKey, ::veln::rpc::MultisigMemberPublicKey>(
      kRounds);
}

}  // namespace
}  // namespace veln::rpc::proto::testing
