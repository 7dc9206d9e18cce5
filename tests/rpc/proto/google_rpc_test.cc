// The google.rpc error-detail messages: decoding the details a failed call carries, and the debug
// text of a field violation.
#include "rpc/proto/google_rpc.h"

#include <gtest/gtest.h>

#include "rpc/proto/codec.h"
#include "rpc/proto/debug_text.h"
#include "tests/rpc/proto/wire_helpers.h"

namespace veln::rpc::proto::google_rpc {
namespace {

using testing::DecodeFailure;
using testing::DecodeOk;
using testing::EncodedHex;
using testing::HexBytes;

TEST(GoogleRpc, StatusWithDetailsDecodes) {
  // The initialiser lists "b" before "a" on purpose: the map sorts its keys, so the first decoded
  // entry checked below is "a".
  const ErrorInfo info{.reason = "LOCKED", .domain = "node", .metadata = {{"b", "2"}, {"a", "1"}}};
  const Status status{
      .code = 10,
      .message = "aborted",
      .details = {Any{.type_url = std::string(ErrorInfo::kTypeUrl), .value = Encode(info)},
                  Any{.type_url = "type.googleapis.com/google.rpc.RetryInfo"}}};
  auto decoded = Decode<Status>(Encode(status));
  ASSERT_TRUE(decoded.ok());
  // Both details must survive as they were written, including the second one, whose value is empty
  // and whose type_url carries a host prefix.
  EXPECT_EQ(*decoded, status);
  ASSERT_EQ(decoded->details.size(), 2u);
  EXPECT_EQ(decoded->details[0].type_url, "/google.rpc.ErrorInfo");
  // An Any holds its message as encoded bytes, so reading a detail takes a second Decode on value,
  // with the type chosen by the caller.
  auto detail = Decode<ErrorInfo>(decoded->details[0].value);
  ASSERT_TRUE(detail.ok());
  EXPECT_EQ(detail->metadata.begin()->first, "a");
  EXPECT_EQ(*detail, info);
}

TEST(GoogleRpc, AbsentTextsReadAsEmptyAndEmptyStatusIsZeroBytes) {
  EXPECT_TRUE(Encode(Status{}).empty());
  // The key 1a is field 3, length-delimited, and 0d gives 13 bytes, the length of FIELD_MISSING.
  // Fields 1, 2 and 4 are not in the input.
  auto decoded =
      Decode<bad_request::FieldViolation>(HexBytes("1a 0d 46 49 45 4c 44 5f 4d 49 53 53 49 4e 47"));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->field, "");
  EXPECT_EQ(decoded->reason, "FIELD_MISSING");
  EXPECT_FALSE(decoded->localized_message.has_value());
}

TEST(GoogleRpc, DecodeErrorsNameTheDetailMessages) {
  // Field 4 of the violation has 2 bytes, and in them 0a 05 promises 5 bytes of locale where none
  // are left. The path in the error runs from the innermost field outwards.
  EXPECT_EQ(DecodeFailure<BadRequest>("0a 04 22 02 0a 05"),
            "failed to decode Protobuf message: LocalizedMessage.locale: "
            "FieldViolation.localized_message: BadRequest.field_violations: buffer underflow");
  // The first retry_delay (nanos 1) is complete. The second holds just the key 08, so the failure
  // comes while reading the value of seconds and is reported under that name.
  EXPECT_EQ(
      DecodeFailure<RetryInfo>("0a 02 10 01 0a 01 08"),
      "failed to decode Protobuf message: Duration.seconds: RetryInfo.retry_delay: invalid varint");
  // The one byte of type_url, c3, starts a two-byte UTF-8 sequence that never continues.
  EXPECT_EQ(
      DecodeFailure<Status>("08 01 1a 03 0a 01 c3"),
      "failed to decode Protobuf message: Any.type_url: Status.details: invalid string value: "
      "data is not UTF-8 encoded");
}

TEST(GoogleRpc, RetryDelayMergesAcrossOccurrences) {
  // The first occurrence sets seconds to 5, the second sets nanos to 7. If the later one replaced
  // the earlier, seconds would come back as 0.
  auto decoded = Decode<RetryInfo>(HexBytes("0a 02 08 05 0a 02 10 07"));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->retry_delay, (Duration{.seconds = 5, .nanos = 7}));
}

TEST(GoogleRpc, FieldViolationDebugText) {
  const bad_request::FieldViolation missing{
      .field = "digest", .description = "", .reason = "FIELD_MISSING"};
  EXPECT_EQ(DebugText(missing),
            "FieldViolation { field: \"digest\", description: \"\", reason: \"FIELD_MISSING\", "
            "localized_message: None }");
  const bad_request::FieldViolation escaped{
      .field = "a\"b\\c",
      .description = "line\none\ttab\x01\x7f é",
      .reason = "",
      .localized_message = LocalizedMessage{.locale = "en-US", .message = "\"hi\"\r\x00"}};
  EXPECT_EQ(
      DebugText(escaped),
      "FieldViolation { field: \"a\\\"b\\\\c\", description: \"line\\none\\ttab\\u{1}\\u{7f} é\", "
      "reason: \"\", localized_message: Some(LocalizedMessage { locale: \"en-US\", "
      "message: \"\\\"hi\\\"\\r\" }) }");
}

}  // namespace
}  // namespace veln::rpc::proto::google_rpc
