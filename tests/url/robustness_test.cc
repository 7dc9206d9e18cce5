// Hostile input: arbitrary bytes, control characters and very large texts give an error or a URL
// whose serialisation parses back to itself; inputs beyond 4 GiB are refused without being read.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "url/url.h"

namespace veln::url {
namespace {

// A parsed URL's text must parse to the same URL again, since that text is what gets stored.
// Returns whether the input parsed.
bool ExpectStable(std::string_view input) {
  const Result<Url, ParseError> url = Parse(input);
  if (!url.ok()) return false;
  const Result<Url, ParseError> again = Parse(url->href());
  EXPECT_TRUE(again.ok()) << url->href() << ": " << Message(again.error());
  if (again.ok()) {
    EXPECT_EQ(again->href(), url->href());
  }
  return true;
}

TEST(UrlRobustness, RandomBytesAfterASchemeGiveStableResults) {
  static constexpr std::array<const char*, 8> kPrefixes = {
      "http://", "https://h", "file:", "sc://", "sc:", "ws://u:p@", "http://[", ""};
  // Bytes the parser treats specially, plus controls, non-ASCII and ill-formed UTF-8.
  static constexpr std::string_view kBytes =
      "/\\?#@:[].%0123456789aAfFxX -|^`{}<>'\"\t\n\r\x01\x1f\x7f\x80\xbf\xc3\xa4\xe2\x80\x8d"
      "\xed\xa0\x80\xf0\x9f\x98\x80\xf4\x90\xff";
  std::mt19937 random(7);
  int parsed = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string input = kPrefixes[random() % kPrefixes.size()];
    const std::size_t length = random() % 24;
    for (std::size_t j = 0; j < length; ++j) input += kBytes[random() % kBytes.size()];
    SCOPED_TRACE(::testing::PrintToString(input));
    parsed += ExpectStable(input);
  }
  EXPECT_GT(parsed, 5000);
}

TEST(UrlRobustness, IllFormedUtf8IsReadAsReplacementCharacters) {
  const Result<Url, ParseError> url = Parse("http://h/\xff\xc3/?\xed\xa0\x80#\xf0\x9f");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->href(),
            "http://h/%EF%BF%BD%EF%BF%BD/?%EF%BF%BD%EF%BF%BD%EF%BF%BD#%EF%BF%BD");
  EXPECT_EQ(Parse("http://\xff/").error(), ParseError::kIdnaError);
  EXPECT_EQ(Parse(std::string_view("sc://h/\0x", 9)).value().href(), "sc://h/%00x");
}

TEST(UrlRobustness, LargeInputsParse) {
  const std::string long_path = "http://h/" + std::string(std::size_t{1} << 24, 'a');
  const Result<Url, ParseError> url = Parse(long_path);
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->href().size(), long_path.size());

  std::string climbing = "http://h";
  for (int i = 0; i < 200000; ++i) climbing += "/a/../..";
  EXPECT_EQ(Parse(climbing + "/x").value().href(), "http://h/x");

  std::string ats = "http://";
  for (int i = 0; i < 100000; ++i) ats += "u@";
  EXPECT_EQ(Parse(ats + "h/").value().host(), "h");

  std::string labels;
  for (int i = 0; i < 20000; ++i) labels += "b\xC3\xBC" "cher.";
  const Result<Url, ParseError> international = Parse("http://" + labels + "de/");
  ASSERT_TRUE(international.ok());
  EXPECT_TRUE(international->host()->starts_with("xn--bcher-kva.xn--bcher-kva."));

  const std::string huge_port = "http://h:" + std::string(1 << 20, '9') + "/";
  EXPECT_EQ(Parse(huge_port).error(), ParseError::kInvalidPort);
}

TEST(UrlRobustness, InputsBeyondFourGibibytesAreRefused) {
  const std::size_t size = (std::size_t{1} << 32) + 1;
  // Reserved address space only: the parser must refuse the length without touching the bytes.
  void* memory = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) GTEST_SKIP() << "cannot reserve 4 GiB of address space";
  const std::string_view input(static_cast<const char*>(memory), size);
  const Result<Url, ParseError> url = Parse(input);
  ASSERT_FALSE(url.ok());
  EXPECT_EQ(Message(url.error()), "URLs more than 4 GB are not supported");
  munmap(memory, size);
}

}  // namespace
}  // namespace veln::url
