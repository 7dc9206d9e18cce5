// Test helpers over the wire engine: a message's bytes as hex, and decoding hex that must succeed
// or must fail (giving the failure's text).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "rpc/proto/codec.h"
#include "tests/support/hex_bytes.h"

namespace veln::rpc::proto::testing {

template <Message M>
std::string EncodedHex(const M& message) {
  return ToHex(Encode(message));
}

template <Message M>
M DecodeOk(const char* hex) {
  auto decoded = Decode<M>(HexBytes(hex));
  EXPECT_TRUE(decoded.ok()) << hex << ": " << decoded.error().message();
  return decoded.ok() ? *decoded : M{};
}

template <Message M>
std::string DecodeFailure(const char* hex) {
  auto decoded = Decode<M>(HexBytes(hex));
  EXPECT_FALSE(decoded.ok()) << hex;
  return decoded.ok() ? std::string() : decoded.error().message();
}

}  // namespace veln::rpc::proto::testing
