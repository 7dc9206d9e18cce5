/*
 * Checks the exact texts of conversion errors and how an error keeps the cause it was built from.
 * An error is made either as missing, with a field name alone, or as invalid, with a cause that is
 * plain text, an error value or another conversion error. The cause's message becomes the
 * description inside the outer message, while the cause itself stays reachable through source().
 * The message and the debug form are separate texts, and both are compared literally, so any
 * change of wording or punctuation shows up here.
 */
#include <gtest/gtest.h>

#include "rpc/utils/errors/conversion_error.h"
#include "rpc/utils/errors/error_reason.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::utils {
namespace {

TEST(TryFromProtoError, MissingFieldShowsReasonWithoutDescription) {
  const auto error = TryFromProtoError::missing("epoch");
  EXPECT_EQ(error.message(), "error converting from protobuf: field: epoch reason: FIELD_MISSING");
  // The description is an empty string rather than absent, and the message then leaves out the
  // whole "description:" part.
  EXPECT_EQ(error.field_violation().description, "");
  EXPECT_FALSE(error.field_violation().localized_message.has_value());
  EXPECT_FALSE(error.source().has_value());
  EXPECT_EQ(error.debug_string(),
            "TryFromProtoError { field_violation: FieldViolation { field: \"epoch\", "
            "description: \"\", reason: \"FIELD_MISSING\", localized_message: None }, "
            "source: None }");
}

TEST(TryFromProtoError, InvalidFieldCarriesItsCause) {
  const auto error = TryFromProtoError::invalid("digest", "bad \"digest\"");
  EXPECT_EQ(error.message(),
            "error converting from protobuf: field: digest reason: FIELD_INVALID "
            "description: bad \"digest\"");
  ASSERT_TRUE(error.source().has_value());
  EXPECT_EQ(error.source()->message(), "bad \"digest\"");
  // A cause given as plain text has a message but no error behind it to walk to.
  EXPECT_EQ(error.source()->nested(), nullptr);
  // The debug form quotes the cause and escapes its inner quotes, while the message shows them as
  // they are.
  EXPECT_NE(error.debug_string().find("source: Some(\"bad \\\"digest\\\"\")"), std::string::npos);
}

TEST(TryFromProtoError, EmptyCauseTextShowsNoDescription) {
  // An empty cause is treated like no description: the message ends after the reason, without a
  // dangling "description: ".
  EXPECT_EQ(TryFromProtoError::invalid("x", "").message(),
            "error converting from protobuf: field: x reason: FIELD_INVALID");
}

TEST(TryFromProtoError, NestedErrorRepeatsThePrefixAndCanBeWalked) {
  const auto inner = TryFromProtoError::missing("epoch");
  const auto outer = TryFromProtoError::invalid("end_of_epoch_data", inner);
  // The inner message is inserted whole, prefix included, so each level of nesting adds one more
  // prefix.
  EXPECT_EQ(outer.message(),
            "error converting from protobuf: field: end_of_epoch_data reason: FIELD_INVALID "
            "description: error converting from protobuf: field: epoch reason: FIELD_MISSING");
  ASSERT_NE(outer.source()->nested(), nullptr);
  // Compares by value: the nested error must equal inner in content, whatever object holds it.
  EXPECT_EQ(*outer.source()->nested(), inner);
  EXPECT_NE(outer.debug_string().find("source: Some(TryFromProtoError { "), std::string::npos);
}

TEST(TryFromProtoError, ErrorValueUsesItsMessageAndDebugForm) {
  const SdkTypeConversionError cause("bad committee");
  const auto error = TryFromProtoError::invalid("committee", cause);
  EXPECT_EQ(error.field_violation().description, "bad committee");
  // The cause keeps its own debug form, type name included, although the description uses only its
  // plain message.
  EXPECT_EQ(error.source()->debug_string(), "SdkTypeConversionError(\"bad committee\")");
}

TEST(ErrorReason, Texts) {
  EXPECT_EQ(ErrorReasonText(ErrorReason::kUnknown), "ERROR_REASON_UNKNOWN");
  EXPECT_EQ(ErrorReasonText(ErrorReason::kFieldInvalid), "FIELD_INVALID");
  // Built from the number rather than a name, this ties 2 to FIELD_MISSING, so renumbering the
  // enumerators fails the test.
  EXPECT_EQ(ErrorReasonText(ErrorReason{2}), "FIELD_MISSING");
}

TEST(ConversionError, Texts) {
  using Kind = ConversionError::Kind;
  const struct {
    Kind kind;
    const char* message;
    const char* debug;
  } cases[] = {
      {Kind::kInvalidAuthorityKey, "Invalid authority key: k", "InvalidAuthorityKey(\"k\")"},
      {Kind::kInvalidProtocolKey, "Invalid protocol key: k", "InvalidProtocolKey(\"k\")"},
      {Kind::kInvalidNetworkKey, "Invalid network key: k", "InvalidNetworkKey(\"k\")"},
      {Kind::kInvalidMultiaddr, "Invalid multiaddr: k", "InvalidMultiaddr(\"k\")"},
  };
  // Each kind has two names, a spaced phrase for the message and a joined one for the debug form,
  // where the detail is also quoted: k becomes "k".
  for (const auto& c : cases) {
    const ConversionError error(c.kind, "k");
    EXPECT_EQ(error.message(), c.message);
    EXPECT_EQ(error.debug_string(), c.debug);
  }
}

}  // namespace
}  // namespace veln::rpc::utils
