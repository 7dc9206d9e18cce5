// Differential tests against libprotobuf: for random values of each message, our bytes equal
// libprotobuf's (deterministic, map keys in order), libprotobuf's bytes decode to the same value,
// and libprotobuf parses our bytes back to it. The tables are also checked against protoc's
// descriptors.
#include "tests/rpc/proto/differential.h"

#include <gtest/gtest.h>

#include <string>

#include "google/protobuf/any.pb.h"
#include "google/protobuf/duration.pb.h"
#include "google/protobuf/field_mask.pb.h"
#include "google/protobuf/timestamp.pb.h"
#include "google_rpc.pb.h"
#include "rpc/proto/codec.h"
#include "rpc/proto/google_rpc.h"
#include "rpc/proto/well_known.h"
#include "sample.pb.h"
#include "tests/rpc/proto/sample_messages.h"

namespace veln::rpc::proto::testing {
namespace {

TEST(Differential, EngineSampleMessages) {
  ExpectAgreesWithLibprotobuf<Sample, ::veln::test::Sample>(2000);
  ExpectAgreesWithLibprotobuf<Node, ::veln::test::Node>(200);
}

TEST(Differential, WellKnownTypes) {
  ExpectAgreesWithLibprotobuf<Timestamp, google::protobuf::Timestamp>(300);
  ExpectAgreesWithLibprotobuf<Duration, google::protobuf::Duration>(300);
  ExpectAgreesWithLibprotobuf<FieldMask, google::protobuf::FieldMask>(300);
  ExpectAgreesWithLibprotobuf<Any, google::protobuf::Any>(300);
}

TEST(Differential, GoogleRpcMessages) {
  ExpectAgreesWithLibprotobuf<google_rpc::Status, google::rpc::Status>(500);
  ExpectAgreesWithLibprotobuf<google_rpc::ErrorInfo, google::rpc::ErrorInfo>(500);
  ExpectAgreesWithLibprotobuf<google_rpc::BadRequest, google::rpc::BadRequest>(500);
  ExpectAgreesWithLibprotobuf<google_rpc::RetryInfo, google::rpc::RetryInfo>(300);
  ExpectAgreesWithLibprotobuf<google_rpc::LocalizedMessage, google::rpc::LocalizedMessage>(300);
}

}  // namespace
}  // namespace veln::rpc::proto::testing
