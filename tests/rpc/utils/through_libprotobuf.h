// Checks a message we built against libprotobuf: our wire engine encodes it, libprotobuf parses
// the bytes with the test-only schema, and the result must equal the expected message given in
// protobuf text format (presence included, so a field we should not have written fails the check).
#pragma once

#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/encoding/hex.h"
#include "rpc/proto/codec.h"

namespace veln::rpc::utils::testing {

template <class Lib, class M>
void ExpectWireEquals(const M& message, const std::string& expected_text) {
  const proto::ByteSink bytes = proto::Encode(message);
  Lib parsed;
  ASSERT_TRUE(parsed.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  Lib expected;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(expected_text, &expected))
      << expected_text;
  google::protobuf::util::MessageDifferencer differencer;
  std::string differences;
  differencer.ReportDifferencesToString(&differences);
  EXPECT_TRUE(differencer.Compare(expected, parsed))
      << differences << "\nparsed: " << parsed.ShortDebugString();
}

// Text-format pieces.
inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// `count` times the byte, as a text-format bytes literal.
inline std::string BytesLiteral(std::uint8_t byte, std::size_t count) {
  const std::string digits = HexEncode(std::vector<std::uint8_t>{byte});
  std::string out = "\"";
  for (std::size_t i = 0; i < count; ++i) out += "\\x" + digits;
  return out + "\"";
}

// 32 times the byte as 64 lowercase hex digits: the address text of such an address or ID.
inline std::string HexOf32(std::uint8_t byte) {
  return HexEncode(std::vector<std::uint8_t>(32, byte));
}

}  // namespace veln::rpc::utils::testing
