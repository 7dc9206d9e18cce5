// Fuzz-style decoding: random bytes and mutated valid encodings must never crash the decoder (run
// under ASan/UBSan by `make sanitize`). Whatever we accept, libprotobuf accepts too, with the same
// value, and it re-encodes to bytes that decode to that value again. Whatever libprotobuf accepts,
// we accept too, except for the three things our decoder refuses on purpose and libprotobuf lets
// through: a varint of more than 64 bits and a key of more than 32 (libprotobuf drops the high
// bits), and a declared field with the wrong wire type (libprotobuf keeps it as an unknown field,
// or drops it inside a map entry).
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "google_rpc.pb.h"
#include "rpc/proto/codec.h"
#include "rpc/proto/google_rpc.h"
#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/response.h"
#include "sample.pb.h"
#include "tests/rpc/proto/random_message.h"
#include "tests/rpc/proto/reflection_bridge.h"
#include "tests/rpc/proto/sample_messages.h"
#include "tests/support/hex_bytes.h"
#include "veln_rpc.pb.h"

namespace veln::rpc::proto::testing {
namespace {

std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> bytes, RandomMessages& random) {
  const std::uint64_t edits = 1 + random.Below(4);
  for (std::uint64_t e = 0; e < edits; ++e) {
    const std::uint64_t at = bytes.empty() ? 0 : random.Below(bytes.size());
    switch (random.Below(5)) {
      case 0:
        if (!bytes.empty()) bytes[at] ^= static_cast<std::uint8_t>(1u << random.Below(8));
        break;
      case 1:
        if (!bytes.empty()) bytes[at] = static_cast<std::uint8_t>(random.Below(256));
        break;
      case 2:
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     static_cast<std::uint8_t>(random.Below(256)));
        break;
      case 3:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        bytes.resize(at);
        break;
    }
  }
  return bytes;
}

// Whether libprotobuf kept, anywhere in the message, an unknown field under the number of a
// declared field.
bool HasMistypedField(const gp::Message& message) {
  const gp::Reflection* reflection = message.GetReflection();
  const gp::UnknownFieldSet& unknown = reflection->GetUnknownFields(message);
  for (int i = 0; i < unknown.field_count(); ++i) {
    if (message.GetDescriptor()->FindFieldByNumber(unknown.field(i).number()) != nullptr) {
      return true;
    }
  }
  std::vector<const FD*> fields;
  reflection->ListFields(message, &fields);
  for (const FD* field : fields) {
    if (field->cpp_type() != FD::CPPTYPE_MESSAGE) continue;
    if (!field->is_repeated()) {
      if (HasMistypedField(reflection->GetMessage(message, field))) return true;
      continue;
    }
    for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
      if (HasMistypedField(reflection->GetRepeatedMessage(message, field, i))) return true;
    }
  }
  return false;
}

bool HasMapField(const gp::Descriptor* descriptor, std::set<const gp::Descriptor*>& seen) {
  if (!seen.insert(descriptor).second) return false;
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const FD* field = descriptor->field(i);
    if (field->is_map()) return true;
    if (field->message_type() != nullptr && HasMapField(field->message_type(), seen)) return true;
  }
  return false;
}

// Whether our refusal of an input libprotobuf accepted is one of the deliberate ones.
bool IsDeliberateRefusal(const std::string& error, const gp::Message& lib) {
  if (error.ends_with("invalid varint") || error.find("invalid key value: ") != std::string::npos) {
    return true;
  }
  if (error.find("invalid wire type: ") == std::string::npos) return false;
  std::set<const gp::Descriptor*> seen;
  return HasMistypedField(lib) || HasMapField(lib.GetDescriptor(), seen);
}

template <Message M, class Lib>
void FuzzDecode(int rounds, std::uint64_t seed) {
  RandomMessages random(seed);
  int accepted = 0;
  for (int i = 0; i < rounds; ++i) {
    std::vector<std::uint8_t> input;
    if (random.Below(4) == 0) {
      input.resize(random.Below(64));
      for (auto& b : input) b = static_cast<std::uint8_t>(random.Below(256));
    } else {
      input = Mutate(Encode(random.Make<M>()), random);
    }
    auto decoded = Decode<M>(input);
    if (!decoded.ok()) {
      EXPECT_EQ(decoded.error().message().rfind("failed to decode Protobuf message: ", 0), 0u);
      Lib lib;
      if (lib.ParseFromArray(input.data(), static_cast<int>(input.size()))) {
        EXPECT_TRUE(IsDeliberateRefusal(decoded.error().message(), lib))
            << M::kName << ": we refuse what libprotobuf accepts: " << ToHex(input) << ": "
            << decoded.error().message();
      }
      continue;
    }
    ++accepted;
    Lib lib;
    ASSERT_TRUE(lib.ParseFromArray(input.data(), static_cast<int>(input.size())))
        << M::kName << ": we accept what libprotobuf refuses: " << ToHex(input);
    // Values are compared through their encodings, so a NaN float compares equal to itself.
    const ByteSink ours = Encode(*decoded);
    ASSERT_EQ(Encode(FromLib<M>(lib)), ours) << M::kName << ": values differ for " << ToHex(input);
    auto again = Decode<M>(ours);
    ASSERT_TRUE(again.ok() && Encode(*again) == ours) << ToHex(input);
  }
  EXPECT_GT(accepted, rounds / 20) << "the mutations should leave some inputs valid";
}

TEST(Fuzz, RandomAndMutatedInputs) {
  FuzzDecode<Sample, ::veln::test::Sample>(20000, 7);
  FuzzDecode<Node, ::veln::test::Node>(5000, 8);
  FuzzDecode<google_rpc::Status, google::rpc::Status>(5000, 9);
  FuzzDecode<google_rpc::BadRequest, google::rpc::BadRequest>(5000, 10);
  FuzzDecode<google_rpc::ErrorInfo, google::rpc::ErrorInfo>(5000, 11);
}

TEST(Fuzz, NodeReplies) {
  FuzzDecode<veln::GetTransactionResponse, ::veln::rpc::GetTransactionResponse>(3000, 12);
  FuzzDecode<veln::GetCheckpointResponse, ::veln::rpc::GetCheckpointResponse>(3000, 13);
  FuzzDecode<veln::GetEpochResponse, ::veln::rpc::GetEpochResponse>(3000, 14);
  FuzzDecode<veln::ListOwnedObjectsResponse, ::veln::rpc::ListOwnedObjectsResponse>(3000, 15);
  FuzzDecode<veln::ListTargetsResponse, ::veln::rpc::ListTargetsResponse>(3000, 16);
  FuzzDecode<veln::GetServiceInfoResponse, ::veln::rpc::GetServiceInfoResponse>(3000, 17);
  FuzzDecode<veln::ExecuteTransactionRequest, ::veln::rpc::ExecuteTransactionRequest>(3000, 18);
}

}  // namespace
}  // namespace veln::rpc::proto::testing
