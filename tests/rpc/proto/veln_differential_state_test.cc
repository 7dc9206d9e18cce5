// Differential tests of the veln.rpc messages against libprotobuf over the independently written
// test-only schema (veln_rpc.proto), one file per group of messages: the system state.
#include <gtest/gtest.h>

#include "rpc/proto/veln/system_state.h"
#include "tests/rpc/proto/differential.h"
#include "veln_rpc.pb.h"

namespace veln::rpc::proto::testing {
namespace {

// Compares the system state message and the messages around it with libprotobuf, each as a
// top-level type. Every call is a separate instantiation of the same helper with the same round
// count, and none uses the result of another.
constexpr int kRounds = 150;

TEST(VelnDifferential, SystemState) {
  ExpectAgreesWithLibprotobuf<veln::SystemState, ::veln::rpc::SystemState>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::SystemParameters, ::veln::rpc::SystemParameters>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::ValidatorSet, ::veln::rpc::ValidatorSet>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Validator, ::veln::rpc::Validator>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::StakingPool, ::veln::rpc::StakingPool>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::PoolTokenExchangeRate, ::veln::rpc::PoolTokenExchangeRate>(
      kRounds);
  ExpectAgreesWithLibprotobuf<veln::EmissionPool, ::veln::rpc::EmissionPool>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::TargetState, ::veln::rpc::TargetState>(kRounds);
  // ModelRegistry keeps Model values in a map keyed by string, so Model is reached both through
  // map entries and, in the next call, directly.
  ExpectAgreesWithLibprotobuf<veln::ModelRegistry, ::veln::rpc::ModelRegistry>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::Model, ::veln::rpc::Model>(kRounds);
  ExpectAgreesWithLibprotobuf<veln::PendingModelUpdate, ::veln::rpc::PendingModelUpdate>(kRounds);
  // ReporterSet is the value type of the validator_report_records map in SystemState; this call
  // compares it outside any map entry.
  ExpectAgreesWithLibprotobuf<veln::ReporterSet, ::veln::rpc::ReporterSet>(kRounds);
}

}  // namespace
}  // namespace veln::rpc::proto::testing
