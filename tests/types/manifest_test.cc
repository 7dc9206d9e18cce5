// Manifests: the BCS layout, the wrapper that adds no bytes, the URL held as its serialisation
// (and the texts of URLs that do not parse), and the Python form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/types/sample_transactions.h"
#include "types/bcs/decode.h"
#include "types/bcs/encode.h"
#include "types/form/write.h"
#include "types/metadata/manifest.h"

namespace veln::types {
namespace {

using testing::FromHex;
using testing::ToHex;

// A checksum of one repeated byte has a text that can be written down directly, both in hex and in
// Base58.
Checksum Filled(std::uint8_t byte) {
  Bytes32 bytes;
  bytes.fill(byte);
  return Checksum(bytes);
}

// The URL result is unwrapped without a check, so callers must pass text that parses. The default
// checksum byte 0xCC matches the 64 'c' digits in ManifestHex, and a test that compares against
// that function has to keep it.
Manifest Make(std::string_view url, std::uint64_t size, std::uint8_t checksum = 0xCC) {
  return Manifest::create(ManifestUrl::Parse(url).value(), Filled(checksum), size);
}

std::string TextHex(std::string_view text) {
  return ToHex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The manifest bytes around a URL text of fewer than 128 bytes.
std::string ManifestHex(std::string_view url_text, const std::string& size_hex) {
  // Two hex digits and the terminating NUL fill the buffer. One length byte is right only below
  // 128, since larger lengths need a second byte.
  char length[3];
  std::snprintf(length, sizeof length, "%02x", static_cast<unsigned>(url_text.size()));
  // In order: the V1 tag, the URL length and text, the V1 tag of the metadata, the checksum's
  // length 0x20 (32), its bytes, and the size as eight little-endian bytes.
  return "00" + std::string(length) + TextHex(url_text) + "00" "20" + std::string(64, 'c') + size_hex;
}

TEST(Manifest, TwentyByteUrlGivesSixtyFourBytes) {
  const Manifest manifest = Make("https://example.com/", 1);
  const auto bytes = bcs::Encode(manifest).value();
  // The sum is 1 + 1 + 20 for the tag, length and URL, then 1 + 1 + 32 for the metadata tag and
  // checksum, then 8 for the size: 64.
  EXPECT_EQ(bytes.size(), 64u);
  EXPECT_EQ(ToHex(bytes), ManifestHex("https://example.com/", "0100000000000000"));
  EXPECT_EQ(bcs::Encode(SubmissionManifest{manifest}).value(), bytes);
  // The last 16 of the 128 hex digits are the eight bytes of the size, which stay present when the
  // size is zero.
  EXPECT_EQ(ToHex(bcs::Encode(Make("https://example.com/", 0)).value()).substr(128 - 16),
            std::string(16, '0'));
}

TEST(Manifest, LongUrlHasATwoByteLength) {
  // The URL has 20 + 180 = 200 bytes. The low seven bits of 200 are 0x48; with the continuation
  // bit they become c8, and the rest follows as 01.
  const std::string url = "https://example.com/" + std::string(180, 'a');
  EXPECT_EQ(ToHex(bcs::Encode(Make(url, 0)).value()).substr(0, 6), "00c801");
}

TEST(Manifest, UrlIsHeldAsItsSerialisation) {
  // Parsing lowers the case of the scheme and host and adds the missing path, so the typed
  // spelling is lost before encoding.
  const Manifest manifest = Make("HTTPS://Example.COM", 5);
  EXPECT_EQ(manifest.v1().url.href(), "https://example.com/");
  const auto bytes = bcs::Encode(manifest).value();
  auto back = bcs::Decode<Manifest>(bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(bcs::Encode(*back).value(), bytes);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores,
// and must be unique.
struct UrlCase {
  const char* name;
  std::string url_text;
  std::string error;       // empty: decodes
  std::string normalised;  // what a decoded manifest holds
};

class ManifestUrlReading : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ManifestUrlReading, DecodesOrFailsWithTheParserText) {
  const UrlCase& c = GetParam();
  auto read = bcs::Decode<Manifest>(FromHex(ManifestHex(c.url_text, "0000000000000000")));
  if (!c.error.empty()) {
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message(), c.error);
    return;
  }
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read->v1().url.href(), c.normalised);
  const bool same = c.normalised == c.url_text;
  EXPECT_EQ(ToHex(bcs::Encode(*read).value()) == ManifestHex(c.url_text, "0000000000000000"), same);
}

// Parser errors quote the URL text with its double quotes escaped. The 0xFF byte fails as
// malformed UTF-8, with no URL in the message.
INSTANTIATE_TEST_SUITE_P(
    Manifest, ManifestUrlReading,
    ::testing::Values(
        UrlCase{"normalised", "https://example.com/x", "", "https://example.com/x"},
        UrlCase{"upper_case_scheme", "HTTPS://example.com/x", "", "https://example.com/x"},
        UrlCase{"missing_path", "https://example.com", "", "https://example.com/"},
        UrlCase{"relative", "abc", "relative URL without a base: \"abc\"", ""},
        UrlCase{"empty_host", "https://", "empty host: \"https://\"", ""},
        UrlCase{"port", "http://a:99999/", "invalid port number: \"http://a:99999/\"", ""},
        UrlCase{"quote_escaped", "a\"b", "relative URL without a base: \"a\\\"b\"", ""},
        UrlCase{"not_utf8", "https://\xff/", "malformed utf8", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Manifest, PythonForm) {
  // The checksum of zero bytes appears as 32 ones in Base58. Both the manifest and its metadata
  // have a 'V1' level of their own.
  EXPECT_EQ(form::ToText(Make("https://example.com/", 7, 0x00)),
            "{'V1': {'url': 'https://example.com/', 'metadata': {'V1': {'checksum': '" +
                std::string(32, '1') + "', 'size': 7}}}}");
}

}  // namespace
}  // namespace veln::types
