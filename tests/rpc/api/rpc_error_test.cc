// The RPC error made from a call's status: the google.rpc details it keeps, and its texts. The
// details bytes are written by libprotobuf, independently of the client's own decoder.
#include "rpc/api/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "google_rpc.pb.h"
#include "rpc/transport/status_code.h"
#include "rpc/transport/status_text.h"

namespace veln::rpc::api {
namespace {

namespace pb = ::google::rpc;
using transport::CodeDescription;
using transport::CodeFromValue;
using transport::CodeName;
using transport::ServiceStatusText;
using transport::StatusText;

// Checks how a CallStatus becomes an RpcError and which texts errors, codes and statuses print.
// Info and Retry build detail messages, AddDetail wraps their bytes in a google.rpc Status, and
// FromDetails serializes that Status into a CallStatus and converts it. The expected values
// therefore do not depend on the decoder under test. The later tests compare code names,
// descriptions and status texts with literal strings. The tests share no state, so they can run in
// any order.
std::vector<std::uint8_t> Serialized(const google::protobuf::MessageLite& message) {
  const std::string bytes = message.SerializeAsString();
  return {bytes.begin(), bytes.end()};
}

// Sets the URL and the bytes separately instead of using PackFrom, which would write the
// type.googleapis.com/ prefix that the conversion does not recognise. It also lets a test pair a
// URL with bytes that do not decode.
void AddDetail(pb::Status& status, const std::string& type_url, const std::string& value) {
  google::protobuf::Any* any = status.add_details();
  any->set_type_url(type_url);
  any->set_value(value);
}

// Only the reason varies between calls, so a test can tell from it which of several ErrorInfo
// entries was kept.
pb::ErrorInfo Info(const std::string& reason) {
  pb::ErrorInfo info;
  info.set_reason(reason);
  info.set_domain("node");
  (*info.mutable_metadata())["object"] = "0x5";
  return info;
}

// Sets whole seconds only; nanos stays at its zero default. The seconds value tells one RetryInfo
// from another.
pb::RetryInfo Retry(std::int64_t seconds) {
  pb::RetryInfo retry;
  retry.mutable_retry_delay()->set_seconds(seconds);
  return retry;
}

// The code and message here are fixed, so a test can give the Status inside the details different
// ones and see which pair reaches the error.
RpcError FromDetails(const pb::Status& details) {
  return RpcError::from({.code = Code::kAborted, .message = "locked", .details = Serialized(details)});
}

TEST(RpcErrorFromStatus, KeepsCodeAndMessageAndAnEmptyMessageIsAbsent) {
  const RpcError with = RpcError::from({.code = Code::kNotFound, .message = "no object returned"});
  EXPECT_EQ(with.code, Code::kNotFound);
  EXPECT_EQ(with.message, "no object returned");
  EXPECT_FALSE(with.details.has_value());

  // A CallStatus without a message holds an empty string. The conversion must turn that into an
  // absent optional, or the error's text would end in a colon with nothing behind it.
  const RpcError without = RpcError::from({.code = Code::kNotFound});
  EXPECT_FALSE(without.message.has_value());
  EXPECT_FALSE(without.details.has_value());
}

TEST(RpcErrorFromStatus, ReadsEveryRecognisedDetailKind) {
  pb::Status details;
  // Both values differ on purpose from the kAborted and "locked" that FromDetails sets, so a
  // conversion that read them from the details would fail the first two expectations below.
  details.set_code(3);
  details.set_message("ignored");
  AddDetail(details, "/google.rpc.ErrorInfo", Info("LOCKED").SerializeAsString());
  pb::BadRequest bad;
  pb::BadRequest::FieldViolation* violation = bad.add_field_violations();
  violation->set_field("owner");
  violation->set_description("not an address");
  // The localized message gets a locale but no text, which is enough to show that the message
  // nested two levels inside BadRequest is carried over.
  violation->mutable_localized_message()->set_locale("en");
  AddDetail(details, "/google.rpc.BadRequest", bad.SerializeAsString());
  AddDetail(details, "/google.rpc.RetryInfo", Retry(2).SerializeAsString());

  const RpcError error = FromDetails(details);
  EXPECT_EQ(error.code, Code::kAborted);  // the code and message of the details' Status are dropped
  EXPECT_EQ(error.message, "locked");
  ASSERT_TRUE(error.details.has_value());
  ASSERT_TRUE(error.details->error_info.has_value());
  EXPECT_EQ(error.details->error_info->reason, "LOCKED");
  EXPECT_EQ(error.details->error_info->domain, "node");
  EXPECT_EQ(error.details->error_info->metadata.at("object"), "0x5");
  ASSERT_TRUE(error.details->bad_request.has_value());
  ASSERT_EQ(error.details->bad_request->field_violations.size(), 1u);
  EXPECT_EQ(error.details->bad_request->field_violations[0].field, "owner");
  EXPECT_EQ(error.details->bad_request->field_violations[0].localized_message->locale, "en");
  ASSERT_TRUE(error.details->retry_info.has_value());
  EXPECT_EQ(error.details->retry_info->retry_delay->seconds, 2);
}

// The two kinds are interleaved to show that each has its own slot: RetryInfo ends at 9 and
// ErrorInfo at SECOND, whatever lies between the repeats. A kind that does not occur leaves its
// slot absent.
TEST(RpcErrorFromStatus, ALaterEntryOfTheSameKindReplacesAnEarlierOne) {
  pb::Status details;
  AddDetail(details, "/google.rpc.RetryInfo", Retry(1).SerializeAsString());
  AddDetail(details, "/google.rpc.ErrorInfo", Info("FIRST").SerializeAsString());
  AddDetail(details, "/google.rpc.RetryInfo", Retry(9).SerializeAsString());
  AddDetail(details, "/google.rpc.ErrorInfo", Info("SECOND").SerializeAsString());

  const RpcError error = FromDetails(details);
  ASSERT_TRUE(error.details.has_value());
  EXPECT_EQ(error.details->retry_info->retry_delay->seconds, 9);
  EXPECT_EQ(error.details->error_info->reason, "SECOND");
  EXPECT_FALSE(error.details->bad_request.has_value());
}

TEST(RpcErrorFromStatus, OnlyTheExactTypeUrlsCount) {
  // These bytes are a valid ErrorInfo, so the URL alone can be the reason an entry is ignored. The
  // match needs the leading slash, no host, the exact case and no trailing space.
  const std::string info = Info("LOCKED").SerializeAsString();
  for (const std::string url : {"type.googleapis.com/google.rpc.ErrorInfo", "google.rpc.ErrorInfo",
                                "/google.rpc.ErrorInfo ", "/google.rpc.errorinfo", "/google.rpc.Help",
                                ""}) {
    pb::Status details;
    AddDetail(details, url, info);
    EXPECT_FALSE(FromDetails(details).details.has_value()) << url;
  }
  // An entry with an unrecognised URL is passed over without ending the walk: the ErrorInfo behind
  // it is still read, while the retry slot stays absent.
  pb::Status exact;
  AddDetail(exact, "type.googleapis.com/google.rpc.RetryInfo", Retry(1).SerializeAsString());
  AddDetail(exact, "/google.rpc.ErrorInfo", info);
  const RpcError error = FromDetails(exact);
  ASSERT_TRUE(error.details.has_value());
  EXPECT_TRUE(error.details->error_info.has_value());
  EXPECT_FALSE(error.details->retry_info.has_value());
}

TEST(RpcErrorFromStatus, AnEntryThatDoesNotDecodeLeavesItsSlotAsItWas) {
  pb::Status details;
  AddDetail(details, "/google.rpc.ErrorInfo", Info("KEPT").SerializeAsString());
  // 0x0a is the key of field 1 with a length, and 0x05 promises five bytes that do not follow.
  // Decoding must not write into the slot directly, or the failure would damage the earlier KEPT
  // entry.
  AddDetail(details, "/google.rpc.ErrorInfo", std::string("\x0a\x05", 2));  // truncated reason
  // The retry delay claims two bytes and only one follows. No earlier RetryInfo exists, so the
  // slot remains absent.
  AddDetail(details, "/google.rpc.RetryInfo", std::string("\x0a\x02\x08", 3));
  const RpcError error = FromDetails(details);
  ASSERT_TRUE(error.details.has_value());
  EXPECT_EQ(error.details->error_info->reason, "KEPT");
  EXPECT_FALSE(error.details->retry_info.has_value());

  // With one broken entry and nothing else, no slot is filled. The details as a whole are then
  // absent, not present with three empty slots.
  pb::Status only_bad;
  AddDetail(only_bad, "/google.rpc.BadRequest", std::string("\x0a\x01", 2));
  EXPECT_FALSE(FromDetails(only_bad).details.has_value());
}

TEST(RpcErrorFromStatus, DetailsThatAreNoStatusAreDroppedWithoutError) {
  // Here the outer Status itself fails to decode. In the second row 0x1a is the key of field 3,
  // the details list, with five bytes promised and one given. In the third, 0xc3 starts a two-byte
  // character that never ends. The last row has eleven varint bytes where ten is the maximum.
  const std::vector<std::vector<std::uint8_t>> cases = {
      {0x0a},                    // a field key with nothing after it
      {0x1a, 0x05, 0x0a},        // a details entry longer than the input
      {0x12, 0x01, 0xc3},        // a message that is not UTF-8
      {0x08, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},  // varint too long
  };
  for (const auto& bytes : cases) {
    const RpcError error = RpcError::from({.code = Code::kInternal, .message = "m", .details = bytes});
    // Comparing whole errors shows that unreadable details cost nothing but the details: code and
    // message come out as if no bytes had been sent.
    EXPECT_EQ(error, RpcError::from({.code = Code::kInternal, .message = "m"}));
  }
  // A readable Status with no entries also gives absent details, so callers need not tell an empty
  // list from a missing one.
  pb::Status empty_list;
  empty_list.set_code(5);
  EXPECT_FALSE(FromDetails(empty_list).details.has_value());
}

TEST(ErrorDetails, AnEmptyListGivesNothing) {
  EXPECT_FALSE(ErrorDetails::from_status_details({}).has_value());
}

// The separator ": " appears only when there is a message. Details never show up in this text: the
// last case holds an ErrorInfo, yet prints just the description and "locked".
TEST(RpcErrorText, IsTheDescriptionThenTheMessage) {
  EXPECT_EQ(RpcError::from({.code = Code::kNotFound}).to_string(), "Some requested entity was not found");
  EXPECT_EQ(RpcError::from({.code = Code::kNotFound, .message = "no object returned"}).to_string(),
            "Some requested entity was not found: no object returned");
  pb::Status details;
  AddDetail(details, "/google.rpc.ErrorInfo", Info("LOCKED").SerializeAsString());
  EXPECT_EQ(FromDetails(details).to_string(), "The operation was aborted: locked");
}

// One row ties a numeric status value to its enumerator and to the two texts that must be found
// for it.
struct CodeCase {
  std::int64_t value;
  Code code;
  std::string_view name;
  std::string_view description;
};

TEST(Codes, NamesAndDescriptions) {
  const CodeCase cases[] = {
      {0, Code::kOk, "Ok", "The operation completed successfully"},
      {1, Code::kCancelled, "Cancelled", "The operation was cancelled"},
      {2, Code::kUnknown, "Unknown", "Unknown error"},
      {3, Code::kInvalidArgument, "InvalidArgument", "Client specified an invalid argument"},
      {4, Code::kDeadlineExceeded, "DeadlineExceeded", "Deadline expired before operation could complete"},
      {5, Code::kNotFound, "NotFound", "Some requested entity was not found"},
      {6, Code::kAlreadyExists, "AlreadyExists", "Some entity that we attempted to create already exists"},
      {7, Code::kPermissionDenied, "PermissionDenied",
       "The caller does not have permission to execute the specified operation"},
      {8, Code::kResourceExhausted, "ResourceExhausted", "Some resource has been exhausted"},
      {9, Code::kFailedPrecondition, "FailedPrecondition",
       "The system is not in a state required for the operation's execution"},
      {10, Code::kAborted, "Aborted", "The operation was aborted"},
      {11, Code::kOutOfRange, "OutOfRange", "Operation was attempted past the valid range"},
      {12, Code::kUnimplemented, "Unimplemented", "Operation is not implemented or not supported"},
      {13, Code::kInternal, "Internal", "Internal error"},
      {14, Code::kUnavailable, "Unavailable", "The service is currently unavailable"},
      {15, Code::kDataLoss, "DataLoss", "Unrecoverable data loss or corruption"},
      {16, Code::kUnauthenticated, "Unauthenticated",
       "The request does not have valid authentication credentials"},
  };
  for (const CodeCase& c : cases) {
    EXPECT_EQ(CodeFromValue(c.value), c.code) << c.value;
    EXPECT_EQ(CodeName(c.code), c.name);
    EXPECT_EQ(CodeDescription(c.code), c.description);
  }
  // 16 is the highest code in the table, so 17 is the first number past it. Numbers outside the
  // range on either side become kUnknown.
  EXPECT_EQ(CodeFromValue(17), Code::kUnknown);
  EXPECT_EQ(CodeFromValue(-1), Code::kUnknown);
  // The cast gets round CodeFromValue and makes an enumerator that does not exist; the name lookup
  // must still return a usable text for it.
  EXPECT_EQ(CodeName(static_cast<Code>(40)), "Unknown");
}

// Quotes, backslashes and newlines are escaped in the message, the detail bytes and the metadata
// alike, so the text stays on one line. The detail bytes 0a 22 41 5c print as \n, \", A and \\.
TEST(StatusText, ShowsCodeNameQuotedMessageDetailBytesAndMetadata) {
  const CallStatus status{.code = Code::kNotFound,
                          .message = "no \"object\" (0x1),\n\\ here",
                          .details = {0x0a, 0x22, 'A', '\\'},
                          .metadata = {{"content-type", "application/grpc"}, {"x", "a\"b"}}};
  EXPECT_EQ(StatusText(status),
            "status: NotFound, message: \"no \\\"object\\\" (0x1),\\n\\\\ here\", "
            "details: b\"\\n\\\"A\\\\\", metadata: {\"content-type\": \"application/grpc\", \"x\": \"a\\\"b\"}");
  // This form prints its four parts even when they are empty, unlike the service form tested
  // further down.
  EXPECT_EQ(StatusText({.code = Code::kAborted}),
            "status: Aborted, message: \"\", details: b\"\", metadata: {}");
}

TEST(StatusText, BinaryValuesShowEveryByteAndTheStatusTrailersAreNotRepeated) {
  // The three grpc-* entries repeat what code, message and details already show, so they are left
  // out and the others keep their given order. x-raw-bin has gRPC's suffix for binary values and
  // prints as a byte string. Its explicit length of 6 is needed because a leading zero byte would
  // otherwise end the literal at once.
  const CallStatus status{.code = Code::kAborted,
                          .message = "m",
                          .details = {0x08, 0x0a},
                          .metadata = {{"x-a", "1"},
                                       {"grpc-status", "10"},
                                       {"grpc-message", "m"},
                                       {"grpc-status-details-bin", std::string("\x08\x0a", 2)},
                                       {"x-raw-bin", std::string("\x00\xff\xfe a\"", 6)},
                                       {"x-b", "2"}}};
  EXPECT_EQ(StatusText(status),
            "status: Aborted, message: \"m\", details: b\"\\x08\\n\", metadata: {\"x-a\": \"1\", "
            "\"x-raw-bin\": b\"\\0\\xff\\xfe a\\\"\", \"x-b\": \"2\"}");
}

// Parts that are empty are left out together with their separator. The description stands in
// single quotes, the message in escaped double quotes, and the source is printed bare.
TEST(StatusText, ServiceFormShowsDescriptionThenMessageThenSource) {
  EXPECT_EQ(ServiceStatusText({.code = Code::kInternal, .message = "Missing response message."}),
            "code: 'Internal error', message: \"Missing response message.\"");
  EXPECT_EQ(ServiceStatusText({.code = Code::kNotFound, .message = "x"}),
            "code: 'Some requested entity was not found', message: \"x\"");
  EXPECT_EQ(ServiceStatusText({.code = Code::kUnavailable}),
            "code: 'The service is currently unavailable'");
  EXPECT_EQ(ServiceStatusText({.code = Code::kUnknown, .source = "transport error"}),
            "code: 'Unknown error', source: transport error");
}

// An error found on the client's side has no status code of its own, so it is reported as kUnknown
// while the response's metadata is kept.
TEST(StatusFromErrorWithMetadata, ReadsLikeAFailedCallWithTheResponseMetadata) {
  const CallStatus status = status_from_error_with_metadata(
      "error converting from protobuf: field: object reason: FIELD_MISSING", {{"x-epoch", "3"}});
  EXPECT_EQ(status.code, Code::kUnknown);
  // The text is stored twice, as message and as source. StatusText prints only the message, so the
  // text appears once in the output below.
  EXPECT_EQ(status.source, status.message);
  EXPECT_EQ(StatusText(status),
            "status: Unknown, message: \"error converting from protobuf: field: object reason: "
            "FIELD_MISSING\", details: b\"\", metadata: {\"x-epoch\": \"3\"}");
}

}  // namespace
}  // namespace veln::rpc::api
