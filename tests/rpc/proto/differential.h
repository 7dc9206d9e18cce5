// The differential check of one message type against libprotobuf (see differential_test.cc).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "rpc/proto/codec.h"
#include "tests/rpc/proto/random_message.h"
#include "tests/rpc/proto/reflection_bridge.h"
#include "tests/support/hex_bytes.h"

namespace veln::rpc::proto::testing {

// Compares the two codecs on random messages in both directions. The schemas are matched first,
// then each round fills a message, copies it to libprotobuf's type, and checks bytes, length and
// both decodings. The seed makes a failing round repeatable, and the trace names it. The first
// failed assertion ends the run.
template <Message M, class Lib>
void ExpectAgreesWithLibprotobuf(int rounds, std::uint64_t seed = 1) {
  ExpectSameSchema<M>(Lib::descriptor());
  RandomMessages random(seed);
  for (int i = 0; i < rounds; ++i) {
    SCOPED_TRACE(std::string(M::kName) + " round " + std::to_string(i));
    const M message = random.Make<M>();
    Lib lib;
    ToLib(message, lib);
    const std::string lib_bytes = DeterministicBytes(lib);
    const ByteSink ours = Encode(message);
    // Deterministic output is needed because libprotobuf otherwise leaves map order open. Hex
    // makes a mismatch readable.
    ASSERT_EQ(ToHex(ours), ToHex(std::vector<std::uint8_t>(lib_bytes.begin(), lib_bytes.end())));
    ASSERT_EQ(EncodedLength(message), lib.ByteSizeLong());

    auto decoded = Decode<M>(
        std::span(reinterpret_cast<const std::uint8_t*>(lib_bytes.data()), lib_bytes.size()));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message();
    ASSERT_TRUE(*decoded == message) << "our decoding of libprotobuf's bytes differs";

    Lib parsed;
    ASSERT_TRUE(parsed.ParseFromArray(ours.data(), static_cast<int>(ours.size())));
    ASSERT_TRUE(FromLib<M>(parsed) == message) << "libprotobuf's decoding of our bytes differs";
  }
}

}  // namespace veln::rpc::proto::testing
