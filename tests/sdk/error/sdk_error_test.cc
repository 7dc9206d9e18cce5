// The SDK error: every kind at its index with its display text.
#include "sdk/error/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veln::sdk::error {
namespace {

// Pins down the SDK error as a tagged union: the position of a kind in the variant and the exact
// text it displays. A table of KindCase rows pairs a built error with both, and one loop checks
// them. Filled and Repeat build the digest and address values and the long texts expected for
// them. A second test covers reading a kind back and comparing errors.
struct KindCase {
  Error error;
  std::size_t index;
  std::string text;
};

// The first byte is set after the fill, which would otherwise overwrite it. Filled(0xab, 0x01)
// gives ab followed by 31 bytes of 01, which tells byte order apart in the printed address.
types::Bytes32 Filled(std::uint8_t first, std::uint8_t rest) {
  types::Bytes32 bytes{};
  bytes.fill(rest);
  bytes[0] = first;
  return bytes;
}

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(SdkError, EveryKindHasItsIndexAndText) {
  const types::TransactionDigest digest(Filled(0, 0));
  const std::string digest_text(32, '1');  // Base58 of 32 zero bytes
  // 2^64 is 18446744073709551616, so this amount prints as a number ending in 621; cut to 64 bits
  // it would print as 5.
  const unsigned __int128 above_u64 = (static_cast<unsigned __int128>(1) << 64) + 5;
  // Rpc has two rows, both with index 0: without a message the text is the code's description
  // alone, with one the message follows after a colon, its quotes unescaped.
  const std::vector<KindCase> cases = {
      {Error::Rpc{rpc::api::RpcError::from({.code = rpc::api::Code::kNotFound})}, 0,
       "Some requested entity was not found"},
      {Error::Rpc{rpc::api::RpcError::from({.code = rpc::api::Code::kUnavailable, .message = "down \"now\""})}, 0,
       "The service is currently unavailable: down \"now\""},
      {Error::Bcs{types::bcs::Error("unexpected end of input")}, 1, "unexpected end of input"},
      {Error::ConfirmationTimeout{digest, 30}, 2,
       "Failed to confirm tx status for TransactionDigest(" + digest_text + ") within 30 seconds."},
      {Error::Data{"No available gas coin for address 00ff (excluded 2 locked coins)"}, 3,
       "Data error: No available gas coin for address 00ff (excluded 2 locked coins)"},
      {Error::ApiVersionMismatch{"0.1.8", "veln-node/0.2.0"}, 4,
       "Client/Server api version mismatch, client api version : 0.1.8, server api version : "
       "veln-node/0.2.0"},
      {Error::InsufficientFund{types::VelnAddress(Filled(0xab, 0x01)), above_u64}, 5,
       "Insufficient fund for address [ab" + Repeat("01", 31) + "], requested amount: 18446744073709551621"},
      {Error::InvalidSignature{}, 6, "Invalid signature"},
      {Error::InvalidHeader{"x-key: \n"}, 7, "Invalid Header key-value pair: x-key: \n"},
      {Error::RpcClientInit{"transport error"}, 8, "Error initializing RPC client: transport error"},
      {Error::Key{"Invalid mnemonic: bad word"}, 9, "Key error: Invalid mnemonic: bad word"},
      {Error::ServiceNotConfigured{"No scoring_url was provided when creating VelnClient"}, 10,
       "Service not configured: No scoring_url was provided when creating VelnClient"},
      {Error::Grpc{"code: 'Internal error', message: \"Missing response message.\""}, 11,
       "gRPC error: code: 'Internal error', message: \"Missing response message.\""},
      {Error::TransactionFailed{"TransferCoin failed: Failure { error: InsufficientGas }"}, 12,
       "Transaction failed: TransferCoin failed: Failure { error: InsufficientGas }"},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(c.error.index(), c.index) << c.text;
    EXPECT_EQ(c.error.message(), c.text);
  }
  // Fails when a kind is added or removed, as a reminder to bring the table above into line.
  EXPECT_EQ(std::variant_size_v<Error::Kind>, 13u);
}

TEST(SdkError, KindsAreReadBack) {
  const Error error = Error::Grpc{"x"};
  // get_if gives a pointer that is null for a kind the error does not hold, so this must stop the
  // test before the next line reads through it.
  ASSERT_NE(error.get_if<Error::Grpc>(), nullptr);
  EXPECT_EQ(error.get_if<Error::Grpc>()->text, "x");
  EXPECT_EQ(error.get_if<Error::Data>(), nullptr);
  EXPECT_EQ(error, Error(Error::Grpc{"x"}));
  // Equality covers the kind as well as the payload: the same text under another kind is a
  // different error.
  EXPECT_NE(error, Error(Error::TransactionFailed{"x"}));
}

}  // namespace
}  // namespace veln::sdk::error
