// Differential tests of the veln.rpc messages against libprotobuf over the independently written
// test-only schema (veln_rpc.proto), one file per group of messages: the node's replies.
#include <gtest/gtest.h>

#include "rpc/proto/veln/response.h"
#include "tests/rpc/proto/differential.h"
#include "veln_rpc.pb.h"

namespace veln::rpc::proto::testing {
namespace {

// Compares the reply structs with their libprotobuf counterparts by instantiating one helper
// template per message. The type pair is fixed at compile time, so a message removed or renamed on
// either side breaks the build instead of quietly dropping out of the test. The calls are
// independent and share just the round count.
constexpr int kRounds = 150;

// The suite name is shared with the sibling files, so the test name has to stay distinct when they
// are linked into one binary.
TEST(VelnDifferential, Replies) {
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
  // Target is the element type of ListTargetsResponse and is compared here as a top-level message
  // too.
  ExpectAgreesWithLibprotobuf<veln::Target, ::veln::rpc::Target>(kRounds);
}

}  // namespace
}  // namespace veln::rpc::proto::testing
